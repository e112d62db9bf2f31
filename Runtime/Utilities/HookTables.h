#pragma once
// Hook tables: the functions a lower layer calls up through, which a higher layer installs at
// start-up. A lower layer that finds its table empty carries on without it, so a table nobody installs
// goes unnoticed until what it does is missed. Each table's setter records here whether it is installed,
// and the player's start-up asks for the ones it must have (Runtime/Registration/RequiredHookTables.h).

#include <string>

// Records whether the table of that name (a string literal: it is kept, not copied) is installed now.
void RecordHookTableInstalled(const char* name, bool installed);

bool IsHookTableInstalled(const char* name);

// The names among `names` whose tables are not installed, in that order, joined by ", "; empty when
// every one is.
std::string ListHookTablesNotInstalled(const char* const* names, int count);
