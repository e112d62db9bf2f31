#pragma once
// The running executable's own symbol table, so that crash call stacks name every function of the
// engine, file-local ones too, the way a debugger does, without the executable exporting its symbols.
// The table is mapped from the executable's file before any crash; the look-up is signal-safe.

#include "Runtime/Utilities/BaseTypes.h"

// Maps the symbol table of the running executable once; true when it has one. Not signal-safe.
bool MapExecutableSymbols();

// The executable's function holding address: its (mangled) name and its start address. False when no
// function of the executable holds it or the table is not mapped.
bool FindExecutableFunction(UInt64 address, const char*& name, UInt64& start);
