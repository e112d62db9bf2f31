#pragma once
// The player's download cache: one per game, named after the player settings' company and product.
#include "Runtime/Utilities/EngineString.h"

// "<company>_<product>" in the current folder naming; the earlier naming when a cache folder of that
// name already exists in root (and stays a plain folder name there).
EngineString DefaultCacheName(const EngineString& root, const EngineString& company,
                              const EngineString& product);

// Opens the game's cache under the user's cache folder and switches caching on; after the global
// managers are loaded.
void StartPlayerCaching();
