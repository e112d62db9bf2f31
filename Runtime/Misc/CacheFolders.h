#pragma once
// Folders of caches and per-user data: made with every missing parent.

// True when the folder exists afterwards.
bool MakeCacheFolders(const char* path);
