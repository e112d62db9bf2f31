// Bindings of ZeltaEngine.PlayerPrefs: the game's preferences in the per-user store. A null key names
// no preference: sets answer false, gets the default, deletes do nothing.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
EngineString ToEngineString(MonoString* text)
{
    const std::string utf8 = ScriptingStringToCpp(text);
    return EngineString(utf8.begin(), utf8.end());
}

ScriptingBool PlayerPrefs_TrySetInt(MonoString* key, int value)
{
    return key != nullptr && PlayerPrefs::SetInt(ToEngineString(key), value);
}

ScriptingBool PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return key != nullptr && PlayerPrefs::SetFloat(ToEngineString(key), value);
}

// A null value is stored as the empty text.
ScriptingBool PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    return key != nullptr && PlayerPrefs::SetString(ToEngineString(key), ToEngineString(value));
}

int PlayerPrefs_GetInt(MonoString* key, int defaultValue)
{
    return key != nullptr ? PlayerPrefs::GetInt(ToEngineString(key), defaultValue) : defaultValue;
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return key != nullptr ? PlayerPrefs::GetFloat(ToEngineString(key), defaultValue) : defaultValue;
}

// The default itself (null included) when the key has no text stored.
MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    if (key == nullptr || !PlayerPrefs::HasKey(ToEngineString(key)))
        return defaultValue;
    const EngineString value = PlayerPrefs::GetString(ToEngineString(key), ToEngineString(defaultValue));
    return ScriptingStringNewWithLength(value.c_str(), int(value.size()));
}

ScriptingBool PlayerPrefs_HasKey(MonoString* key)
{
    return key != nullptr && PlayerPrefs::HasKey(ToEngineString(key));
}

void PlayerPrefs_DeleteKey(MonoString* key)
{
    if (key != nullptr)
        PlayerPrefs::DeleteKey(ToEngineString(key));
}

void PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

// Every set is written through to the store at once: nothing is left to save.
void PlayerPrefs_Save() {}

const char* const kPlayerPrefsBindingNames[] = {
    "ZeltaEngine.PlayerPrefs::TrySetInt",
    "ZeltaEngine.PlayerPrefs::TrySetFloat",
    "ZeltaEngine.PlayerPrefs::TrySetSetString",
    "ZeltaEngine.PlayerPrefs::GetInt",
    "ZeltaEngine.PlayerPrefs::GetFloat",
    "ZeltaEngine.PlayerPrefs::GetString",
    "ZeltaEngine.PlayerPrefs::HasKey",
    "ZeltaEngine.PlayerPrefs::DeleteKey",
    "ZeltaEngine.PlayerPrefs::DeleteAll",
    "ZeltaEngine.PlayerPrefs::Save",
    nullptr,
};

const void* const kPlayerPrefsBindingFunctions[] = {
    BINDING_FUNCTION(PlayerPrefs_TrySetInt),
    BINDING_FUNCTION(PlayerPrefs_TrySetFloat),
    BINDING_FUNCTION(PlayerPrefs_TrySetSetString),
    BINDING_FUNCTION(PlayerPrefs_GetInt),
    BINDING_FUNCTION(PlayerPrefs_GetFloat),
    BINDING_FUNCTION(PlayerPrefs_GetString),
    BINDING_FUNCTION(PlayerPrefs_HasKey),
    BINDING_FUNCTION(PlayerPrefs_DeleteKey),
    BINDING_FUNCTION(PlayerPrefs_DeleteAll),
    BINDING_FUNCTION(PlayerPrefs_Save),
    nullptr,
};
static_assert(std::size(kPlayerPrefsBindingNames) == std::size(kPlayerPrefsBindingFunctions));
} // namespace

void RegisterPlayerPrefsBindings()
{
    RegisterInternalCallTable(kPlayerPrefsBindingNames, kPlayerPrefsBindingFunctions);
}
