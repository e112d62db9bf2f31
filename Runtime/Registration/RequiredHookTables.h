#pragma once
// The hook tables a player must have installed before its first level loads, and the check its
// start-up makes (Runtime/Utilities/HookTables.h records what each setter installed).

#include <string>

struct HookTableNames
{
    const char* const* names;
    int count;
};

// Tables a lower layer calls up through during play: without one, what it stands for is silently
// skipped (an asset a script holds destroyed at level load, scripts woken out of their execution order ...).
HookTableNames GetRequiredHookTables();
// Tables a player whose devices are Direct3D's must have as well; one on OpenGL never calls them.
HookTableNames GetDirect3DPlayerHookTables();
// Tables whose setters look like the required ones but that a player may go without (test seams,
// hooks for other hosts, ones whose absence has a defined meaning).
HookTableNames GetOptionalHookTables();

// The required tables (with direct3DDevices, the Direct3D player's too) not installed, joined by ", "
// (a table with a member left null as "Table.member"); empty when the player has them all.
std::string ListRequiredHookTablesNotInstalled(bool direct3DDevices);
