#pragma once
// The engine's path form: UTF-8 text with '/' as separator. Joining, extensions, parent folders,
// prefix tests and the conversion to Windows-style separators and UTF-16.

#include "Runtime/Utilities/EngineString.h"

#include <string_view>

// When one is empty, the other; otherwise exactly one separator at the seam.
EngineString JoinPath(std::string_view a, std::string_view b);
EngineString JoinPathWindows(std::string_view a, std::string_view b); // the same with '\\'

// path unchanged when extension is empty, else path + "." + extension.
EngineString AppendPathExtension(std::string_view path, std::string_view extension);
// The text after the last '.' of the last path component; empty when it has none.
EngineString GetPathExtension(std::string_view path);
// The path without that last '.' and what follows it; the whole path when there is none.
EngineString StripPathExtension(std::string_view path);
// The part before the last '/', empty when there is none.
EngineString GetParentPath(std::string_view path);
// The part after the last '/', the whole path when there is none.
EngineString GetLastPathComponent(std::string_view path);

// True when folder equals the start of path ignoring ASCII case, ending there at a component
// boundary (the same length, an empty folder, or '/' next in path).
bool IsPathPrefix(std::string_view path, std::string_view folder);

void ConvertSlashesToBackslashes(EngineString& path);

// Converts the zero-terminated UTF-8 path into buffer (bufferLength UTF-16 units including the
// terminating zero) with every '/' turned into '\\'. A path that does not fit, or is not valid UTF-8,
// gives an empty buffer and false.
bool ConvertToWindowsPathWide(const char* path, UInt16* buffer, size_t bufferLength);
