#include "Platform/Window/MessageBox.h"

#include <SDL2/SDL.h>

bool ShowErrorMessageBox(const char* caption, const char* text)
{
    if (!IsDisplayAvailable())
        return false;
    // May be called before (or without) SDL_Init; SDL opens what it needs for the box itself.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}
