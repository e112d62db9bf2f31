#pragma once
// A GUI test's picture as the device reads it back (ARGB, bottom row first), looked at in GUI pixels: x
// right and y down from the top left. A pixel is lit when brighter than the dark frames of the game
// skin's backgrounds.

#include "Runtime/Image/Image.h"

class GUIPicture
{
public:
    explicit GUIPicture(int size) : m_Image(size, size, kTexFormatARGB32) {}

    Image& GetImage() { return m_Image; }
    // The red, green and blue of GUI pixel (x, y).
    const UInt8* Pixel(int x, int y) const
    {
        return m_Image.GetRowPtr(m_Image.GetHeight() - 1 - y) + x * 4 + 1;
    }
    bool Lit(int x, int y) const
    {
        const UInt8* pixel = Pixel(x, y);
        return pixel[0] + pixel[1] + pixel[2] > 96;
    }
    // Whether any pixel of the columns [x0, x1) and rows [y0, y1) is lit.
    bool AnyLit(int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Lit(x, y))
                    return true;
        return false;
    }

private:
    Image m_Image;
};
