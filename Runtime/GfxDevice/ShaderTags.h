#pragma once
// Shader tag names and values ("Queue", "Transparent", "LightMode" ...) interned into ids 0, 1, 2 ...
// in order of first sight. Lookup ignores ASCII letter case; the table keeps the spelling seen first.

#include <string>

int GetShaderTagID(const std::string& name);
// The stored spelling of an id; "<unknown tag>" for an id never given.
const std::string& GetShaderTagName(int id);
// Empties the table; the next id given is 0 again.
void CleanupShaderTags();
