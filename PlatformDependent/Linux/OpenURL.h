#pragma once
// Opening a URL with the user's preferred application.

// Hands the URL to the desktop's opener (xdg-open, found on PATH) as its one argument, never through
// a shell, and returns at once. When the opener cannot be started, or reports failure when it ends,
// "OpenURL failed with error <n>" is printed to the log (n: the system error, or the opener's exit
// status). A URL that begins with '-' is refused the same way (it would be read as an option).
void OpenURL(const char* url);
