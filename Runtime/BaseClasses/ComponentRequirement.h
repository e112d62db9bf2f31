#pragma once
// Which component classes require which others, and which may appear more than once on one game
// object. Both tables are filled on the first query after class initialization.

#include <vector>

// The sorted required class IDs of the class (empty when none).
const std::vector<int>& FindComponentRequirements(int classID);
bool DoesComponentAllowMultipleInclusion(int classID);

// Start-up pair: create / free the two tables (they are filled lazily).
void InitializeComponentRequirements();
void CleanupComponentRequirements();
