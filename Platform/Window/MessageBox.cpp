#include "Platform/Window/MessageBox.h"

#include <SDL2/SDL.h>
#include <cstdlib>

namespace
{
bool IsSet(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}
} // namespace

bool IsDisplayAvailable()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool ShowErrorMessageBox(const char* caption, const char* text)
{
    if (!IsDisplayAvailable())
        return false;
    // May be called before (or without) SDL_Init; SDL opens what it needs for the box itself.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}
