#pragma once
// The engine's paths on this system: its own current directory (the data folder, against which
// relative paths resolve), absolute paths, the executable's path and the per-user data and temporary
// folders (XDG).

#include "Runtime/Utilities/EngineString.h"

// True when the first character is '/' or '\\' (a separator); false for "".
bool IsAbsoluteFilePath(const char* path);
// The path itself when absolute; the current directory for ""; else the current directory joined
// with the path.
EngineString PathToAbsolutePath(const char* path);

// The engine's current directory: set once by start-up to the data folder ('\\' stored as '/' but in
// the executable's folder, as ToSystemPath reads it), cleared at shutdown. Independent of the
// process's working directory.
void SetCurrentDirectoryPath(const char* path);
EngineString GetCurrentDirectoryPath();
void ClearCurrentDirectoryPath();

// The path that file operations hand to the system: absolute (see PathToAbsolutePath), '\\' read as
// '/' but in the executable's folder, whose name the system gave (a game installed under "a\\b").
// False, and an empty path, when the path is not valid UTF-8 or longer than 1039 UTF-16 units (the
// engine's path limit); operations then fail as for a missing file.
bool ToSystemPath(const char* path, EngineString& systemPath);

// /proc/self/exe in the engine's form, and its folder.
EngineString GetExecutablePath();
EngineString GetExecutableFolder();
// The program's own file where the process's executable is another program's (a Winelib program runs
// inside wine64): from now on GetExecutablePath answers it.
void SetExecutablePath(const EngineString& path);

// Computed on first use and kept: $XDG_DATA_HOME, else ~/.local/share (empty, and retried on the next
// call, when neither can be found).
EngineString GetUserAppDataFolder();
// Computed on first use and kept: $TMPDIR, else /tmp, always with a trailing '/'.
EngineString GetTemporaryFolder();
