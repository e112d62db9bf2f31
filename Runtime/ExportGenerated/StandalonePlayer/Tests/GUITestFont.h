#pragma once
// A font for GUI tests whose sizes are plain sums: every printable character the same width, on lines
// of a fixed spacing. The caller destroys it.

#include "Runtime/Filters/Misc/Font.h"

inline Font& MakeFixedWidthFontForTests(float characterWidth, float lineSpacing)
{
    Font& font = *Object::Produce<Font>();
    font.Reset();
    font.SetLineSpacing(lineSpacing);
    font.GetWritableCharacterRects().clear();
    for (int code = ' '; code < 127; ++code)
    {
        CharacterInfo record;
        record.index = code;
        record.vert = Rectf(0, 0, characterWidth, -16);
        record.width = characterWidth;
        font.GetWritableCharacterRects().push_back(record);
    }
    font.RebuildCharacterLookup();
    return font;
}
