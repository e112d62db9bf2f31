#pragma once
// Mouse cursors and the clipboard of the window layer (SDL2).

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

struct PlatformCursor;

// The size of the cursors the layer builds (the system cursor size on Windows: 32 x 32).
void GetPlatformCursorSize(int& width, int& height);
// A colour cursor from RGBA pixels stored bottom row first (the engine's image order), hotspot in
// pixels from the top-left corner. Null when the layer cannot make one (no video, bad size).
PlatformCursor* CreatePlatformCursorFromPixels(const UInt8* rgba, int width, int height, int hotspotX,
                                               int hotspotY);
// The system's arrow; never destroyed.
PlatformCursor* GetPlatformArrowCursor();
void DestroyPlatformCursor(PlatformCursor* cursor);
// Makes the cursor current; null hides the cursor.
void ApplyPlatformCursor(PlatformCursor* cursor);
// Shows or hides the pointer over the layer's windows.
void ShowPlatformCursor(bool show);

// UTF-8 text; nothing happens without a clipboard (no video).
void SetPlatformClipboardText(const char* utf8);
// Empty when the clipboard holds no text.
std::string GetPlatformClipboardText();
