#pragma once
// Player preferences: small named values (integers, floats, strings) a game keeps between runs, in
// the per-user registry (Platform/Registry) under "Software\<company>\<product>", one value per
// preference. The engine keeps its screen and quality choices and rebound keys there too. Main thread.
//
// Value names and formats, as the registry has always held them: a key k is stored under
// GetPrefsValueName(k); reads fall back to the plain name k (values written without the suffix).
// An integer is a 4-byte DWORD, a float an 8-byte double stored as a DWORD, a string the UTF-8 bytes
// with a terminating zero (read back up to its first zero byte). A value of another type or size
// reads as the caller's default.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

// Where the preferences live: the player settings' company and product names; false while there
// are no player settings. The owner of the player settings installs it (null removes it); without
// it writes fail and reads give the defaults.
typedef bool (*PlayerPrefsOwnerFunc)(EngineString& companyName, EngineString& productName);
void SetPlayerPrefsOwnerFunc(PlayerPrefsOwnerFunc ownerFunc);

// k + "_h" + the unsigned decimal of a 32-bit hash of k's bytes: 5381, then for each byte b (as a
// signed 8-bit value) hash = hash * 33 ^ b. "abc" is stored as "abc_h193409669".
EngineString GetPrefsValueName(const EngineString& key);

class PlayerPrefs
{
public:
    // False when the value could not be stored (no player settings, or the write failed).
    static bool SetInt(const EngineString& key, int value);
    static bool SetFloat(const EngineString& key, float value);
    static bool SetString(const EngineString& key, const EngineString& value);

    static int GetInt(const EngineString& key, int defaultValue = 0);
    static float GetFloat(const EngineString& key, float defaultValue = 0.0f);
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());

    static bool HasKey(const EngineString& key);
    // Removes the value under both names.
    static void DeleteKey(const EngineString& key);
    // Removes every preference of the game, with any sub-keys other code stored below them.
    static void DeleteAll();
    // Every change is stored (atomically) when it is made: nothing is left to write.
    static void Save();
};
