#pragma once
// The per-user registry the engine keeps its settings in: keys named by '\\'-separated paths such as
// "Software\\<company>\\<product>\\Sub", holding named, typed values (DWORD, string, binary).
//
// Only the current user's keys under "Software\\<company>" are stored. Each product key (and every
// key below it) lives in one file, <config>/<company>/<product>/registry.dat; the values kept directly
// under "Software\\<company>" live in <config>/<company>/registry.dat. <config> is $XDG_CONFIG_HOME
// when it is an absolute path, else ~/.config. Company and product become folder names through
// MakeSafeStorageName. Every change rewrites its file atomically (temporary file, fsync, rename) under
// an exclusive lock of the folder, so a crash leaves the old or the new file and two processes never
// lose each other's changes. A file that cannot be understood is reported through the log and read
// as empty; the next change replaces it.
//
// Key paths and value names compare ignoring ASCII case, as the Windows registry's do; the spelling
// of the first write is kept. (Folder names follow the file system and keep their case.) Keys of the
// other roots are never stored: reads find nothing there and writes fail.
//
// Every operation opens, reads (and rewrites) the file itself and keeps nothing between calls, so
// the functions may be called from any thread.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string_view>

enum RegistryRoot
{
    kRegistryCurrentUser = 0,  // HKEY_CURRENT_USER: the only root that is stored
    kRegistryLocalMachine = 1, // HKEY_LOCAL_MACHINE: always empty here
    kRegistryClassesRoot = 2   // HKEY_CLASSES_ROOT: always empty here
};

// Value types, numbered as the registry's own (REG_SZ ...). The data of a value is kept as the raw
// bytes it was written with, whatever its type: callers check the size they expect (an integer
// preference is a 4-byte DWORD, a float preference an 8-byte double stored as a DWORD).
enum RegistryValueType : UInt32
{
    kRegistryNone = 0,
    kRegistryString = 1,       // REG_SZ: text with its terminating zero
    kRegistryExpandString = 2, // REG_EXPAND_SZ: text with %VARIABLE% references
    kRegistryBinary = 3,       // REG_BINARY
    kRegistryDWORD = 4,        // REG_DWORD
    kRegistryMultiString = 7,  // REG_MULTI_SZ
    kRegistryQWORD = 11        // REG_QWORD
};

// One value as read back: its type and its bytes.
struct RegistryValue
{
    RegistryValueType type = kRegistryNone;
    dynamic_array<UInt8> data;
};

// True and the value when the key holds a value of that name; false when the root is not stored, the
// key or the value does not exist, or the file cannot be read (reported) or is corrupt (reported).
bool RegistryReadValue(RegistryRoot root, const char* keyPath, const char* valueName, RegistryValue& value);

// Stores the value, creating the key and its file as needed, replacing any value of that name.
// False (with an error in the log) when the key cannot be stored or the file cannot be written.
bool RegistryWriteValue(RegistryRoot root, const char* keyPath, const char* valueName, RegistryValueType type,
                        const void* data, size_t size);

// Removes one value. True when it existed and is gone.
bool RegistryDeleteValue(RegistryRoot root, const char* keyPath, const char* valueName);

// Removes a key with all its values and sub-keys. keyPath must name a product key or a key below one
// ("Software\\<company>\\<product>[\\...]"); a product key's file is removed. True when the key
// existed and is gone.
bool RegistryDeleteKeyTree(RegistryRoot root, const char* keyPath);

// The name as it may stand as one folder name of a storage path: '/', '\\' and control characters
// become '_', every ".." becomes "__", and an empty name or "." becomes "_".
EngineString MakeSafeStorageName(std::string_view name);

// Tests only: called inside a change after the temporary file is written and synced and before it
// replaces the old file (null removes it). A hook that ends the process shows what a crash leaves.
typedef void (*RegistryBeforeReplaceHook)(const char* temporaryPath);
void SetRegistryBeforeReplaceHook(RegistryBeforeReplaceHook hook);
