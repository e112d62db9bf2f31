/*
 * Turns parsed rich-text tags into changes of a format stack; since an opening tag pushes a
 * complete state, one pop brings back the format before it.
 */
#include "Runtime/Filters/Misc/TextFormat.h"

void ApplyFormatChange(TextFormatStack& stack, const TextFormatChange& change)
{
    if ((change.flags & kFormatClosing) != 0)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // The stack needs its base entry here, as back() on an empty vector is undefined.
    TextFormatState state = stack.back();
    if ((change.flags & kFormatBold) != 0)
        state.style |= 1;
    if ((change.flags & kFormatItalic) != 0)
        state.style |= 2;
    if ((change.flags & kFormatColor) != 0)
        state.color = change.state.color;
    if ((change.flags & kFormatSize) != 0)
        state.size = change.state.size;
    if ((change.flags & kFormatMaterial) != 0)
        state.material = change.state.material;
    stack.push_back(state);
}
