#pragma once
// Hands the player's own operations (levels, objects kept across loads, frame limiter, folders, the
// user's device permissions) to the script bindings of the runtime.

void InstallPlayerScriptingServices();
