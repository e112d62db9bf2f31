#pragma once
// Folder listing, recursive deletion and the in-use test (paths in the engine form, see FilePaths.h).

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"

#include <set>

typedef std::set<EngineString, std::less<EngineString>, stl_allocator<EngineString, kMemFileId>> FilePathSet;

// Adds folder + '/' + name for each entry of the folder, skipping names that begin with '.' (hidden),
// equal "cvs" ignoring case, end with '~', or end with ".tmp" ignoring case. Names that no engine path
// reaches (holding '\\' or not UTF-8) are left out with a warning. No recursion. True when the whole
// folder was listed.
bool ListDirectoryContents(const char* folder, FilePathSet& paths);

// Deletes the folder with everything in it; symbolic links are removed, never followed. Goes on
// after a failure; true only when nothing failed and the folder itself is gone. A file that another
// File holds open for writing cannot be deleted.
bool DeleteDirectoryRecursive(const char* folder);
// A folder: DeleteDirectoryRecursive; anything else is unlinked (failing while open for writing).
bool DeleteFileOrDirectory(const char* path);

// A file: true when it cannot be opened for reading and writing with no sharing. A folder: true when
// any listed entry is in use (depth first, stopping at the first). Anything else: false.
bool IsFileOrDirectoryInUse(const char* path);
