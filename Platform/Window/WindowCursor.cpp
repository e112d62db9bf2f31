/*
 * Wraps SDL2 cursors and the clipboard for the window layer. Cursors built from pixels belong to
 * the caller until DestroyPlatformCursor, while one shared arrow is made on first request and
 * freed by ReleaseLayerCursors. The other functions that reach SDL2 check that the layer is
 * started first; without it they do nothing or return an empty result.
 */
#include "Platform/Window/WindowCursor.h"

#include "Platform/Window/WindowInternal.h"

#include <cstring>

struct PlatformCursor
{
    // Null in the arrow until SDL2 has made it; ApplyPlatformCursor hides the pointer for such a
    // cursor.
    SDL_Cursor* cursor;
    bool system; // the arrow: owned by the layer
};

namespace
{
const int kCursorSize = 32;
PlatformCursor s_Arrow = {nullptr, true};
} // namespace

void GetPlatformCursorSize(int& width, int& height)
{
    width = height = kCursorSize;
}

PlatformCursor* CreatePlatformCursorFromPixels(const UInt8* rgba, int width, int height, int hotspotX,
                                               int hotspotY)
{
    if (!IsWindowLayerStarted() || rgba == nullptr || width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return nullptr;
    // The engine's rows run bottom-up, SDL2's top-down.
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<UInt8*>(surface->pixels) + size_t(row) * surface->pitch,
                    rgba + size_t(height - 1 - row) * width * 4, size_t(width) * 4);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotspotX, hotspotY);
    // SDL2's cursor keeps its own copy of the pixels, so the surface can go whether or not the
    // creation succeeded.
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
        return nullptr;
    return new PlatformCursor{cursor, false};
}

PlatformCursor* GetPlatformArrowCursor()
{
    // A call made before the layer starts returns the arrow still empty; a later call fills it in.
    if (s_Arrow.cursor == nullptr && IsWindowLayerStarted())
        s_Arrow.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return &s_Arrow;
}

void DestroyPlatformCursor(PlatformCursor* cursor)
{
    if (cursor == nullptr || cursor->system)
        return;
    if (IsWindowLayerStarted())
        SDL_FreeCursor(cursor->cursor);
    delete cursor;
}

void ApplyPlatformCursor(PlatformCursor* cursor)
{
    if (!IsWindowLayerStarted())
        return;
    if (cursor == nullptr || cursor->cursor == nullptr)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(cursor->cursor);
}

void ShowPlatformCursor(bool show)
{
    if (IsWindowLayerStarted())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SetPlatformClipboardText(const char* utf8)
{
    if (IsWindowLayerStarted() && utf8 != nullptr)
        SDL_SetClipboardText(utf8);
}

std::string GetPlatformClipboardText()
{
    if (!IsWindowLayerStarted() || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    // SDL2 allocated the text, so SDL2's own allocator must free it.
    SDL_free(text);
    return result;
}

void ReleaseLayerCursors()
{
    if (s_Arrow.cursor != nullptr)
        SDL_FreeCursor(s_Arrow.cursor);
    // Cleared so that the next GetPlatformArrowCursor makes a new arrow instead of returning a
    // freed one.
    s_Arrow.cursor = nullptr;
}
