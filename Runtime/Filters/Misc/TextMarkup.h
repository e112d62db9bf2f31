#pragma once
// Rich-text markup: the tags b, i, color, size, material and quad in a UTF-16 text become format
// changes, one per tag, in text order. Tags stay in the text; the layout skips their characters.
// Markup that does not nest is no markup: the list stays empty and the tags show as text.

#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>

TextFormatChanges ParseTextFormatChanges(const UInt16* text, int length);
// A colour value: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or one of the colour names; else white.
ColorRGBA32 ParseFormatColor(const std::string& value);
