#pragma once
// Rich-text formatting: the state a tag sets (TextFormatState, also the entry of the format stack the
// layout and the dynamic font keep) and one parsed tag (TextFormatChange).

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <vector>

struct TextFormatState
{
    int style = 0;                                   // FontStyle bits
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;                                    // 0: the font's own size
    int material = 0;                                // sub-mesh index 0 to 7
    Rectf quadRect{0.0f, 0.0f, 1.0f, 1.0f};          // an inline quad's texture coordinates
};

// What a tag changes: kind bits, and kFormatClosing for a closing tag.
enum TextFormatFlags
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000
};

struct TextFormatChange
{
    int start = 0;  // the tag's '<'
    int length = 0; // characters the tag occupies
    TextFormatState state;
    int flags = 0;
};

typedef std::vector<TextFormatChange> TextFormatChanges;
typedef std::vector<TextFormatState> TextFormatStack;

// A closing change pops the top state (never the base); any other pushes a copy of the top with the
// change's style bits, colour, size and material applied as its flags say (never the quad).
void ApplyFormatChange(TextFormatStack& stack, const TextFormatChange& change);
