#pragma once
// Names and "__info" files of the download cache: an entry folder per downloaded bundle, named after
// its URL and version, listing its member files and when it was last used; and the cache folder's own
// "__info" with the cache's expiration time.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

// The SHA-1 (40 lower-case hexadecimal digits) of the URL's last path component cut before its first
// '?', then "@" and the version when the version is not 0.
EngineString BuildCacheEntryName(const char* url, int version);

// A member name becomes a file name inside an entry folder: one that could name another place ('/',
// '\\', NUL, line feed, "." or "..", more than 255 bytes) is refused.
bool IsValidCacheMemberName(const EngineString& name);

// Writes "<folder>/__info"; the number of bytes written, 0 on failure (also when a name is refused,
// before anything is written).
size_t WriteEntryInfo(const char* folder, const std::vector<EngineString>& names, SInt64 time);
size_t WriteEntryInfoNow(const char* folder, const std::vector<EngineString>& names);
// False when the file is missing, its first line is not negative, names are missing or one is refused.
bool ReadEntryInfo(const char* folder, SInt64& time, std::vector<EngineString>& names);

// "<folder>/__info" of a whole cache: expiration time, format version 1, oldest entry's time.
bool WriteCacheInfo(const char* folder, SInt64 expiration, SInt64 oldest);
bool ReadCacheInfo(const char* folder, SInt64& expiration, SInt64& oldest);
