#pragma once
// Test support of the name tables, which keep every name an earlier test of the process interned.

#include "Runtime/Shaders/ShaderNames.h"

// The property-name and keyword tables as the start-up leaves them, holding only the start-up names.
// Ordinary ids carry on from the last one given (an id never comes to mean another name), so the
// start-up names get new ids, still the lowest of the table.
inline void StartShaderNameTablesOver()
{
    CleanupShaderNameTables();
    RegisterStartupShaderNames();
}
