#pragma once
// Typed readers of registry values for the system-information code, on top of Platform/Registry.
// Only the current user's keys are stored there; the machine-wide roots read as empty, so the readers
// that fall back through the roots end at the caller's default.

#include "Platform/Registry/Registry.h"
#include "Runtime/Utilities/EngineString.h"

// True and the number when the value is a DWORD or binary value of exactly 4 bytes.
bool ReadRegistryDWORD(RegistryRoot root, const char* keyPath, const char* valueName, UInt32& value);
// The DWORD under the current user, then the local machine, else the default.
int ReadRegistryInt(const char* keyPath, const char* valueName, int defaultValue);

// True and the text (up to its first zero byte) when the value is a non-empty string or multi-string
// of at most 2048 bytes; an expandable string has its %VARIABLE% references replaced from the
// environment (left as written when the result would pass 2048 bytes).
bool ReadRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, EngineString& value);
// The string under the current user, then the local machine, then the classes root, else the default.
EngineString ReadRegistryStringWithDefault(const char* keyPath, const char* valueName,
                                           const char* defaultValue);

// %NAME% replaced by the environment variable's value; unknown names and a lone '%' stay as they are.
// False when the result would take more than maxBytes bytes with its terminating zero.
bool ExpandEnvironmentStrings(const char* text, EngineString& expanded, size_t maxBytes);
