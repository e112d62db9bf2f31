// Whether a display can be reached: shared by both backends of the window layer.
#include "Platform/Window/MessageBox.h"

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
