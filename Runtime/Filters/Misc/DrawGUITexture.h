#pragma once
// Screen-space texture drawing: a texture into a rectangle of GUI coordinates (y down), tinted, with
// borders that keep their pixel size when the image is stretched (a nine-slice). Scripts' DrawTexture
// and the immediate-mode GUI's backgrounds, images, cursors and selections all draw through it, straight
// into the device's dynamic vertex buffer.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/BaseTypes.h"

class Material;
class Texture;

struct GUITextureBorders
{
    int left = 0, right = 0, top = 0, bottom = 0;
    bool IsEmpty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// The quad (4 vertices, 6 indices) or, with any border, the nine-slice (16, 54) of a texture of this
// data size in GUI coordinates, edges snapped to whole pixels; returns the vertex count.
int BuildGUITextureGeometry(const Rectf& screenRect, int textureWidth, int textureHeight,
                            const Rectf& sourceRect, const GUITextureBorders& borders, ColorRGBA32 color,
                            GUIVertex* vertices, UInt16* indices);

// Draws sourceRect (texture coordinates) of the texture with every pass of the material (the built-in
// GUI texture material when null). A null texture is reported and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect,
                    const GUITextureBorders& borders, ColorRGBA32 color, Material* material);
// The whole texture, without or with borders.
void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material);
void DrawGUITextureBorders(const Rectf& screenRect, Texture* texture, const GUITextureBorders& borders,
                           ColorRGBA32 color, Material* material);

// The built-in "Internal-GUITexture.shader" material, made on first use; null without that shader.
Material* GetGUITextureMaterial();

// The texture-coordinate scale for drawing the texture: the padding's share where the device stores a
// non-power-of-two texture padded, else normalScale.
Vector2f GetGUITextureScale(const Texture& texture, const Vector2f& normalScale);
