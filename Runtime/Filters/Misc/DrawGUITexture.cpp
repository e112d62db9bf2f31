/*
 * Turns a screen rectangle into a quad or nine-slice inside a chunk of the device's dynamic vertex
 * buffer, then draws that chunk once for each material pass that can be set. The two convenience
 * functions forward to DrawGUITexture, which settles the material and colour order and lets
 * BuildGUITextureGeometry write straight into the chunk's memory. The chunk has to be filled and
 * released before a pass draws it. Texture and scale are set on the material itself at each call.
 */
#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// These channels have to describe GUIVertex exactly, since the chunk's memory is cast to that
// type: position, colour, one pair of texture coordinates.
const UInt32 kGUIVertexChannels =
    (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
const int kMaterialHideFlags = 13;

// Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0, so the rounding direction
// does not change at the screen's origin.
float SnapToPixel(float value)
{
    return std::floor(value + 0.5f);
}

// Four columns and four rows of positions and texture coordinates make the nine cells.
void WriteNineSlice(const float xs[4], const float us[4], const float ys[4], const float vs[4],
                    ColorRGBA32 color, GUIVertex* vertices, UInt16* indices)
{
    // Row 0 is the bottom edge, and vertex 4 * row + column is the numbering the index loop below
    // relies on.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {xs[column], ys[row], 0, color, us[column], vs[row]};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const UInt16 b = UInt16(4 * row + column);
            // Two triangles per cell, wound like the plain quad. Row 1, column 2 has b = 6 and
            // gives 6, 10, 7 and 7, 10, 11; nine such cells make the 54 indices.
            const UInt16 cell[6] = {
                b, UInt16(b + 4), UInt16(b + 1), UInt16(b + 1), UInt16(b + 4), UInt16(b + 5)};
            for (UInt16 index : cell)
                *indices++ = index;
        }
    }
}
} // namespace

int BuildGUITextureGeometry(const Rectf& screenRect, int textureWidth, int textureHeight,
                            const Rectf& sourceRect, const GUITextureBorders& borders, ColorRGBA32 color,
                            GUIVertex* vertices, UInt16* indices)
{
    // Edges are snapped, not the size, so rectangles sharing an edge value still meet. With x 10.4
    // and width 5.3 the edges become 10 and 16.
    const float x0 = SnapToPixel(screenRect.x), x3 = SnapToPixel(screenRect.x + screenRect.width);
    const float yTop = SnapToPixel(screenRect.y), yBottom = SnapToPixel(screenRect.y + screenRect.height);
    const float u = sourceRect.x, v = sourceRect.y, w = sourceRect.width, h = sourceRect.height;
    if (borders.IsEmpty())
    {
        // GUI y points down and v points up, so the bottom edge takes v and the top edge v + h.
        vertices[0] = {x0, yBottom, 0, color, u, v};
        vertices[1] = {x3, yBottom, 0, color, u + w, v};
        vertices[2] = {x0, yTop, 0, color, u, v + h};
        vertices[3] = {x3, yTop, 0, color, u + w, v + h};
        const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, indices);
        return 4;
    }
    // Rows go from the bottom up, as the texture's v does.
    const float tw = float(textureWidth), th = float(textureHeight);
    // A border counts pixels on screen and texels in the image: 8 on a 64-wide texture covers 8
    // pixels and 0.125 of u, whatever part of the texture sourceRect selects.
    const float xs[4] = {x0, x0 + float(borders.left), x3 - float(borders.right), x3};
    const float us[4] = {u, u + float(borders.left) / tw, (u + w) - float(borders.right) / tw, u + w};
    const float ys[4] = {yBottom, yBottom - float(borders.bottom), yTop + float(borders.top), yTop};
    const float vs[4] = {v, v + float(borders.bottom) / th, (v + h) - float(borders.top) / th, v + h};
    WriteNineSlice(xs, us, ys, vs, color, vertices, indices);
    return 16;
}

Material* GetGUITextureMaterial()
{
    static Material* material = nullptr;
    if (material == nullptr)
    {
        // A failed lookup is not remembered; the next call tries again.
        if (Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-GUITexture.shader"))
            material = Material::CreateMaterial(shader, kMaterialHideFlags);
    }
    return material;
}

Vector2f GetGUITextureScale(const Texture& texture, const Vector2f& normalScale)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (texture.GetDimension() != kTexDim2D ||
        (IsPowerOfTwoTextureSize(width) && IsPowerOfTwoTextureSize(height)))
        return normalScale;
    const int support = GetGraphicsCaps().npotSupport;
    if (texture.HasMipMap() ? support >= 2 : support >= 1)
        return normalScale;
    // The limit comes from scripts and may be anything; no int shifts by more than 31.
    const int shift = texture.HasMipMap() ? std::clamp(Texture::GetMasterTextureLimit(), 0, 31) : 0;
    // Both sizes are shifted to the largest mip level in use before dividing: 100 texels stored in
    // 128 give 0.78125. A stored size shifted down to 0 yields 1 instead of a division by zero.
    const auto share = [shift](int dataSize, int deviceSize)
    {
        const int shiftedDevice = deviceSize >> shift;
        return shiftedDevice < 1 ? 1.0f : float(dataSize >> shift) / float(shiftedDevice);
    };
    const Vector2f& uvScale = texture.GetUVScale();
    return Vector2f(share(width, texture.GetGLWidth()) * uvScale.x,
                    share(height, texture.GetGLHeight()) * uvScale.y);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect,
                    const GUITextureBorders& borders, ColorRGBA32 color, Material* material)
{
    Material* builtin = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = builtin;
    if (material == nullptr)
        return;
    // The colour is a by-value copy, so the swap reaches the vertices but not the caller.
    if (GetGraphicsCaps().vertexColorsSwizzled)
        std::swap(color.r, color.b);

    // These counts must match what BuildGUITextureGeometry writes for the same borders, as it does
    // no bounds check.
    const UInt32 vertexCount = borders.IsEmpty() ? 4 : 16, indexCount = borders.IsEmpty() ? 6 : 54;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGUIVertexChannels, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles,
                      &vertices, &indices))
        return;
    BuildGUITextureGeometry(screenRect, texture->GetDataWidth(), texture->GetDataHeight(), sourceRect,
                            borders, color, static_cast<GUIVertex*>(vertices), static_cast<UInt16*>(indices));
    vbo.ReleaseChunk(vertexCount, indexCount);

    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    // The caller's material keeps this texture and scale after the call; nothing restores them.
    material->SetTexture(kMainTex, TextureRef::FromInstanceID(texture->GetInstanceID()));
    material->SetTextureScale(kMainTex, GetGUITextureScale(*texture, texture->GetUVScale()));
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no channel assignments is skipped, and the remaining passes still
        // draw the same chunk.
        if (const ChannelAssigns* channels = material->SetPass(pass, subShader, true))
            vbo.DrawChunk(*channels);
    }
}

void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), GUITextureBorders(), color, material);
}

void DrawGUITextureBorders(const Rectf& screenRect, Texture* texture, const GUITextureBorders& borders,
                           ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), borders, color, material);
}
