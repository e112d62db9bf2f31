#pragma once
// The folders the script-visible application object reports: data, streaming assets, persistent data
// and temporary cache. The per-user folders are named after the player settings' company and product.
#include "Runtime/Utilities/EngineString.h"

EngineString GetDataPath();
EngineString GetStreamingAssetsPath();
// Created with their missing parents on first use; empty when that fails.
EngineString GetPersistentDataPath();
EngineString GetTemporaryCachePath();

// The per-user folder under base for the company and product: the folder an earlier engine version
// named exists is kept, else the current naming. Created with its parents; empty when base is empty or
// the folder cannot be made.
EngineString MakeUserFolder(const EngineString& base, const EngineString& company,
                            const EngineString& product);

// The two namings of a company or product name. Current: every character that is neither an ASCII
// letter or digit nor white space becomes '_'. Compatible (earlier versions): scanning from the last
// character to the first, the character after each such character becomes '_' (a final character is
// never replaced).
EngineString ToCurrentFolderName(const EngineString& name);
EngineString ToCompatibleFolderName(const EngineString& name);
