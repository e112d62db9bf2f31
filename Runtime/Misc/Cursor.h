#pragma once
// The mouse cursor: the default cursor from the player settings, cursors made from textures (hardware
// cursors built from the texture's pixels, or software cursors the engine draws itself), the system
// clipboard as UTF-8 text.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

struct PlatformCursor;

enum CursorMode
{
    kCursorModeAuto = 0,         // a hardware cursor is built from the texture
    kCursorModeForceSoftware = 1 // the engine draws the texture over the frame
};

// What the cursor needs from areas above it: textures (by instance ID, 0 for none), the drawing of
// software cursors, and the platform's cursors. Every member may be null: a texture that cannot be
// read gives an empty image, and nothing is drawn.
struct CursorServices
{
    // The texture's pixels as RGBA32, bottom row first; false when they cannot be read.
    bool (*readTexturePixels)(int textureID, std::vector<UInt8>& rgba, int& width, int& height);
    bool (*isTextureAlive)(int textureID);
    // Draws the whole texture into the rectangle (x, y, width, -height) in window pixels, tinted grey.
    void (*drawTexture)(int textureID, float x, float y);
    PlatformCursor* (*createCursor)(const UInt8* rgba, int width, int height, int hotspotX, int hotspotY);
    void (*destroyCursor)(PlatformCursor* cursor);
    void (*applyCursor)(PlatformCursor* cursor);
};
// Defaults: no textures, no drawing, the window layer's cursors.
void SetCursorServices(const CursorServices& services);

void SetDefaultCursor(int textureID, const Vector2f& hotspot);
void SetCursor(int textureID, const Vector2f& hotspot, int mode);
// Makes the current cursor the window's, unless the screen manager keeps the cursor as it is.
void ApplyCursor();
// The current software cursor's texture (0 for a hardware cursor) and hotspot.
int GetCursorTexture();
Vector2f GetCursorHotspot();
// Draws the current software cursor at the mouse when the screen shows the cursor.
void DrawSoftwareCursor();
// Frees every cursor built and the manager (engine shutdown).
void CleanupCursors();

void SetClipboardText(const std::string& utf8);
std::string GetClipboardText();
