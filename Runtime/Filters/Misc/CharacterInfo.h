#pragma once
// CharacterInfo: one character record of a font: where its glyph lies in the font texture, its quad
// relative to the pen and the pen's advance. Size, style and the last-used frame live only in memory.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/BaseTypes.h"

struct CharacterInfo
{
    SInt32 index = -1;             // character code minus the font's first code; -1 until placed
    Rectf uv{0.0f, 0.0f, 0.0f, 0.0f};   // in texture coordinates
    Rectf vert{0.0f, 0.0f, 0.0f, 0.0f}; // pixels at the font's size; the height is negative
    float width = 0.0f;            // the pen's advance
    SInt32 size = 0;               // 0: the font's own size
    SInt32 style = 0;              // FontStyle bits
    SInt32 lastUsedFrame = 0;      // the font frame when added or last found
    bool flipped = false;          // stored turned by a quarter turn
    bool packed = false;           // placed in a dynamic texture (also when without pixels); not stored

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(index, "index", "unsigned int");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
        // Records of other versions kept no advance of their own: the quad's width served.
        if (!transfer.IsCurrentVersion())
            width = vert.width;
    }
};
