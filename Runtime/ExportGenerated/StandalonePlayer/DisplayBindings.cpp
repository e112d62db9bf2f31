// The display binding table: the one display's size, which is the screen manager's, and a rendering
// resolution request. The native display handle the managed side passes first is not used: the player
// drives one display.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Misc/ScreenManager.h"

#include <iterator>

namespace
{
// GetSystemExtImpl and GetRenderingExtImpl: the screen is rendered at its own size.
void Display_CUSTOM_GetExtImpl(void* /*display*/, int* width, int* height)
{
    const ScreenManager& screen = GetScreenManager();
    *width = screen.GetWidth();
    *height = screen.GetHeight();
}

// The screen's buffers have no surfaces a script could hold.
void Display_CUSTOM_GetRenderingBuffersImpl(void* /*display*/, ScriptingRenderBuffer* color,
                                            ScriptingRenderBuffer* depth)
{
    *color = ScriptingRenderBuffer{0, nullptr};
    *depth = ScriptingRenderBuffer{0, nullptr};
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* /*display*/, int width, int height)
{
    GetScreenManager().RequestResolution(width, height, true, -1);
}

const char* const kDisplayBindingNames[] = {
    "ZeltaEngine.Display::GetSystemExtImpl",
    "ZeltaEngine.Display::GetRenderingExtImpl",
    "ZeltaEngine.Display::GetRenderingBuffersImpl",
    "ZeltaEngine.Display::SetRenderingResolutionImpl",
    nullptr,
};

const void* const kDisplayBindingFunctions[] = {
    BINDING_FUNCTION(Display_CUSTOM_GetExtImpl),
    BINDING_FUNCTION(Display_CUSTOM_GetExtImpl),
    BINDING_FUNCTION(Display_CUSTOM_GetRenderingBuffersImpl),
    BINDING_FUNCTION(Display_CUSTOM_SetRenderingResolutionImpl),
    nullptr,
};
static_assert(std::size(kDisplayBindingNames) == std::size(kDisplayBindingFunctions));
} // namespace

void Export_ZeltaEngineDisplay()
{
    RegisterInternalCallTable(kDisplayBindingNames, kDisplayBindingFunctions);
}
