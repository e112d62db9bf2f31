#pragma once
// Hands the script asset (Runtime/GameCode/MonoScript.h) the script host's calls: the class looked up
// in the game's assemblies by the script's names, and the class's shared cache. Called when the
// classes are registered. Also hands dynamic fonts the script callback of a rebuilt font texture, and
// the awake-from-load queue the execution order of a script behaviour's script.

void InstallMonoScriptHostHooks();
