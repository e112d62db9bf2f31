#pragma once
// What a control shows: a text, a tooltip and an image (a texture's instance ID, 0 for none).

#include "Runtime/Filters/Misc/UTF16String.h"

#include <string>

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int image = 0;
};

inline std::u16string ToU16String(const UTF16String& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), size_t(text.length()));
}
