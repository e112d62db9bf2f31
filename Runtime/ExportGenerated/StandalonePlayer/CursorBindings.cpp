// The Cursor binding group: the mouse cursor made from a texture.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Cursor.h"

#include <iterator>

namespace
{
// A null or destroyed texture gives the default cursor.
void Cursor_INTERNAL_CALL_SetCursor(MonoObject* texture, const Vector2f* hotspot, int cursorMode)
{
    Texture2D* cursorTexture = ResolveScriptingWrapper<Texture2D>(texture);
    SetCursor(cursorTexture != nullptr ? cursorTexture->GetInstanceID() : 0, *hotspot, cursorMode);
}

const char* const kCursorBindingNames[] = {
    "ZeltaEngine.Cursor::INTERNAL_CALL_SetCursor",
    nullptr,
};

const void* const kCursorBindingFunctions[] = {
    BINDING_FUNCTION(Cursor_INTERNAL_CALL_SetCursor),
    nullptr,
};
static_assert(std::size(kCursorBindingNames) == std::size(kCursorBindingFunctions));
} // namespace

void Export_ZeltaEngineCursor()
{
    RegisterInternalCallTable(kCursorBindingNames, kCursorBindingFunctions);
}
