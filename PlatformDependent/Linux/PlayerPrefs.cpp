/*
 * Maps each preference to one registry value below a key named after the game's company and
 * product. Writes go through WritePrefsValue and reads through ReadPrefsValue, and both ask the
 * installed owner function for the names on each call, so it has to be installed before the first
 * access. The getters check type and size before they decode the bytes, and give the caller's
 * default when either does not fit.
 */
#include "PlatformDependent/Linux/PlayerPrefs.h"

#include "Platform/Registry/Registry.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
PlayerPrefsOwnerFunc s_OwnerFunc = nullptr;

// The product's key, "Software\<company>\<product>". The names come from game data: each is made a
// single safe key (and folder) name, so a '\' or ".." in them cannot move the preferences to another
// key or outside the configuration folder.
bool GetPrefsKeyPath(EngineString& keyPath)
{
    EngineString companyName, productName;
    if (s_OwnerFunc == nullptr || !s_OwnerFunc(companyName, productName))
        return false;
    keyPath = "Software\\" + MakeSafeStorageName(companyName) + "\\" + MakeSafeStorageName(productName);
    return true;
}

// The value under the hashed name, else under the plain name.
bool ReadPrefsValue(const EngineString& key, RegistryValue& value)
{
    EngineString keyPath;
    if (!GetPrefsKeyPath(keyPath))
        return false;
    // The hashed name comes first because writes go only there; the other order would let an old
    // plain value hide a newer one.
    return RegistryReadValue(kRegistryCurrentUser, keyPath.c_str(), GetPrefsValueName(key).c_str(), value) ||
           RegistryReadValue(kRegistryCurrentUser, keyPath.c_str(), key.c_str(), value);
}

bool WritePrefsValue(const EngineString& key, RegistryValueType type, const void* data, size_t size)
{
    EngineString keyPath;
    if (!GetPrefsKeyPath(keyPath))
        return false;
    return RegistryWriteValue(kRegistryCurrentUser, keyPath.c_str(), GetPrefsValueName(key).c_str(), type,
                              data, size);
}

bool IsNumberType(RegistryValueType type)
{
    // Integers and floats share these types, so the size tells them apart: 4 bytes for an integer,
    // 8 for a float. GetFloat on a value stored by SetInt therefore gives the default.
    return type == kRegistryBinary || type == kRegistryDWORD;
}
} // namespace

void SetPlayerPrefsOwnerFunc(PlayerPrefsOwnerFunc ownerFunc)
{
    RecordHookTableInstalled("PlayerPrefsOwnerFunc", ownerFunc != nullptr);
    s_OwnerFunc = ownerFunc;
}

EngineString GetPrefsValueName(const EngineString& key)
{
    UInt32 hash = 5381;
    // For "a": 5381 * 33 = 177573, and 177573 ^ 97 = 177604, so the name is "a_h177604". Bytes
    // from 0x80 up are sign-extended and flip the upper 24 bits too; without that, non-ASCII keys
    // would get other names and their stored values would be missed.
    for (char byte : key)
        hash = (hash * 33) ^ UInt32(SInt32(SInt8(byte)));
    return key + Format("_h%u", hash);
}

bool PlayerPrefs::SetInt(const EngineString& key, int value)
{
    SInt32 stored = value;
    return WritePrefsValue(key, kRegistryDWORD, &stored, sizeof(stored));
}

bool PlayerPrefs::SetFloat(const EngineString& key, float value)
{
    // Widening to double is exact, so GetFloat's cast back returns the same float.
    double stored = value;
    return WritePrefsValue(key, kRegistryDWORD, &stored, sizeof(stored));
}

bool PlayerPrefs::SetString(const EngineString& key, const EngineString& value)
{
    // The extra byte is the terminating zero. It makes an empty string one byte long, so GetString
    // returns it as stored and not as the default.
    return WritePrefsValue(key, kRegistryString, value.c_str(), value.size() + 1);
}

int PlayerPrefs::GetInt(const EngineString& key, int defaultValue)
{
    RegistryValue value;
    if (!ReadPrefsValue(key, value) || !IsNumberType(value.type) || value.data.size() != sizeof(SInt32))
        return defaultValue;
    SInt32 stored;
    memcpy(&stored, value.data.data(), sizeof(stored));
    return stored;
}

float PlayerPrefs::GetFloat(const EngineString& key, float defaultValue)
{
    RegistryValue value;
    if (!ReadPrefsValue(key, value) || !IsNumberType(value.type) || value.data.size() != sizeof(double))
        return defaultValue;
    double stored;
    memcpy(&stored, value.data.data(), sizeof(stored));
    return float(stored);
}

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
    RegistryValue value;
    if (!ReadPrefsValue(key, value) || value.type != kRegistryString || value.data.empty())
        return defaultValue;
    const char* text = reinterpret_cast<const char*>(value.data.data());
    // The length is bounded by the data size, since a stored value may lack its terminating zero.
    return EngineString(text, strnlen(text, value.data.size()));
}

bool PlayerPrefs::HasKey(const EngineString& key)
{
    // The type is not checked: a key can exist here while a getter of another type still gives its
    // default.
    RegistryValue value;
    return ReadPrefsValue(key, value);
}

void PlayerPrefs::DeleteKey(const EngineString& key)
{
    EngineString keyPath;
    if (!GetPrefsKeyPath(keyPath))
        return;
    // Both names have to go; if the plain one stayed, the next read would fall back to it and the
    // key would seem undeleted.
    RegistryDeleteValue(kRegistryCurrentUser, keyPath.c_str(), GetPrefsValueName(key).c_str());
    RegistryDeleteValue(kRegistryCurrentUser, keyPath.c_str(), key.c_str());
}

void PlayerPrefs::DeleteAll()
{
    EngineString keyPath;
    if (GetPrefsKeyPath(keyPath))
        RegistryDeleteKeyTree(kRegistryCurrentUser, keyPath.c_str());
}

void PlayerPrefs::Save() {}
