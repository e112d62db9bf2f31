#include "Runtime/Graphics/YUVConversion.h"

#include <algorithm>

namespace
{
struct YUVTables
{
    int y[256];
    int vToRed[256];
    int vToGreen[256];
    int uToGreen[256];
    int uToBlue[256];
    UInt8 clampStorage[1024]; // indices -384 to 639
    const UInt8* clamp = clampStorage + 384;

    YUVTables()
    {
        for (int v = 0; v < 256; ++v)
        {
            // Arithmetic shifts: the negative entries round down.
            y[v] = (298 * v - 4768) >> 8;
            vToRed[v] = (409 * v - 52224) >> 8;
            vToGreen[v] = (208 * v - 26496) >> 8;
            uToGreen[v] = (100 * v - 12672) >> 8;
            uToBlue[v] = (516 * v - 65920) >> 8;
        }
        for (int i = -384; i < 640; ++i)
            clampStorage[i + 384] = UInt8(std::clamp(i, 0, 255));
    }
};

const YUVTables& GetYUVTables()
{
    static const YUVTables s_Tables;
    return s_Tables;
}
} // namespace

void ConvertYUV420ToARGB(const YUVPicture& picture, UInt8* frameBuffer, int bufferWidth, int bufferHeight)
{
    if (frameBuffer == nullptr || picture.y == nullptr || picture.u == nullptr || picture.v == nullptr)
        return;
    const YUVTables& tables = GetYUVTables();
    const int width = std::min(picture.width, bufferWidth);
    const int pitch = bufferWidth * 4;
    // Rows that would land above the buffer's top are left out.
    for (int row = std::max(0, picture.height - bufferHeight); row < picture.height; ++row)
    {
        const UInt8* luma = picture.y + (picture.yOffset + row) * picture.yStride + picture.xOffset;
        const int chromaRow = ((picture.yOffset + row) >> picture.chromaShiftY) * picture.chromaStride;
        UInt8* out = frameBuffer + (picture.height - 1 - row) * pitch;
        for (int x = 0; x < width; ++x)
        {
            const int chroma = chromaRow + ((picture.xOffset + x) >> picture.chromaShiftX);
            const int u = picture.u[chroma], v = picture.v[chroma];
            const int l = tables.y[luma[x]];
            out[4 * x + 1] = tables.clamp[l + tables.vToRed[v]];
            out[4 * x + 2] = tables.clamp[l - tables.uToGreen[u] - tables.vToGreen[v]];
            out[4 * x + 3] = tables.clamp[l + tables.uToBlue[u]];
        }
    }
}
