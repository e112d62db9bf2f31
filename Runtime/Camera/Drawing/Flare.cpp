/*
 * Stores a lens flare's settings and draws its elements as one batch of camera-space quads. Render
 * derives each quad from the flare's position: the centre slides along the line through the view
 * centre, the size follows the depth, and the image rectangle comes from GetFlareLayoutUV. The
 * half-texel inset is measured at the first draw and cached; loading and changing the texture both
 * mark it stale with -1. All elements share one texture and vertex format, so a flare needs a
 * single chunk and a single draw.
 */
#include "Runtime/Camera/Drawing/Flare.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Drawing/CameraSpaceVertex.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"

#include <cmath>

IMPLEMENT_CLASS(Flare)

void GetFlareLayoutUV(int index, const Vector2f& halfTexel, Vector2f& uvMin, Vector2f& uvMax, int layout)
{
    const float hx = halfTexel.x, hy = halfTexel.y;
    if (layout == 0)
    {
        if (index == 0)
        {
            uvMin = Vector2f(hx, hy);
            uvMax = Vector2f(1.0f - hx, 0.5f - hy);
            return;
        }
        // Small images fill the lower half in two columns, row by row. Index 4 gives column 1, row
        // 1, which is u 0.5 to 1 and v 0.75 to 1 before the inset.
        const int j = index - 1, column = j % 2, row = j / 2;
        uvMin = Vector2f(hx + 0.5f * column, hy + 0.5f + 0.25f * row);
        uvMax = Vector2f(0.5f * (column + 1) - hx, 0.5f + 0.25f * (row + 1) - hy);
        return;
    }
    if (layout == 1)
    {
        if (index < 3)
        {
            const float top[3] = {0.0f, 0.5f, 0.75f}, bottom[3] = {0.5f, 0.75f, 1.0f};
            uvMin = Vector2f(0.0f, top[index]);
            uvMax = Vector2f((index == 0 ? 1.0f : 0.5f) - hx, bottom[index] - hy);
            return;
        }
        // The eight small images share the lower right quarter, two per row. Index 10 gives column
        // 1, row 3: u 0.75 to 1 and v 0.875 to 1 before the inset.
        const int j = index - 3, column = j % 2, row = j / 2;
        uvMin = Vector2f(hx + 0.5f + 0.25f * column, hy + 0.5f + 0.125f * row);
        uvMax = Vector2f(0.5f + 0.25f * (column + 1) - hx, 0.5f + 0.125f * (row + 1) - hy);
        return;
    }
    // Layouts 0 and 1 have returned by now, so from layout 2 up k is at least 1. Layout 5 is a 4 x
    // 4 grid, where index 6 falls in column 2, row 1.
    const int k = layout - 1, column = index % k, row = index / k;
    const float w = 1.0f / float(k);
    uvMin = Vector2f(hx + column * w, hy + row * w);
    uvMax = Vector2f((column + 1) * w - hx, (row + 1) * w - hy);
}

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TextureLayout(0), m_UseFog(true), m_HalfTexel(-1.0f, -1.0f)
{
}

void Flare::Reset()
{
    Super::Reset();
    FlareElement element;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1, 1, 1, 0);
    element.m_UseLightColor = true;
    element.m_Zoom = true;
    m_Elements.assign(1, element);
    m_TextureLayout = 0;
    m_UseFog = true;
}

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", 0x800);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", 0x800);
    transfer.Transfer(m_Elements, "m_Elements", 0x800);
    transfer.Transfer(m_UseFog, "m_UseFog");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Flare)

void Flare::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Loaded data may bring another texture, so the cached inset is dropped and measured again at
    // the next draw.
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

void Flare::Render(const Vector3f& p, float intensity, const ColorRGBAf& sourceColor, const ChannelAssigns& channels)
{
    if (m_HalfTexel.x == -1.0f)
    {
        const Texture* texture = GetTexture();
        m_HalfTexel = texture != nullptr ? texture->GetTexelSize() * 0.5f : Vector2f(0.0f, 0.0f);
    }
    // A flare at the centre of the view has no direction, so rotated elements use the x axis there
    // instead of dividing by zero.
    float dx = 1.0f, dy = 0.0f;
    const float lengthSquared = p.x * p.x + p.y * p.y;
    if (lengthSquared > 0.00001f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = p.x / length;
        dy = p.y / length;
    }
    if (m_UseFog)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
            intensity *= 1.0f - settings->CalcFogFactor(p.z);
    }

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* chunk = nullptr;
    const UInt32 vertexCount = UInt32(m_Elements.size() * 4);
    // Without a chunk there is nothing to write, release or draw.
    if (!vbo.GetChunk(kCameraSpaceVertexChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &chunk, nullptr))
        return;
    CameraSpaceVertex* out = static_cast<CameraSpaceVertex*>(chunk);
    for (const FlareElement& e : m_Elements)
    {
        Vector2f uvMin, uvMax;
        GetFlareLayoutUV(int(e.m_ImageIndex), m_HalfTexel, uvMin, uvMax, m_TextureLayout);
        // The layout counts v downwards from the top of the image, so it is flipped here: the
        // range 0 to 0.5 becomes 1 to 0.5.
        const float vMin = 1.0f - uvMin.y, vMax = 1.0f - uvMax.y;
        // Scaling by depth cancels the perspective divide, which keeps the size on screen
        // constant. Size 50 at a depth of magnitude 2 gives a half-width of magnitude 1, or 0.5
        // with zoom at intensity 0.5.
        const float s = e.m_Size * p.z * (e.m_Zoom ? 0.01f * intensity : 0.01f);
        // a and b are the components of the half diagonal. Equal values give an upright square;
        // when rotated, 1.4 stands in for the square root of 2, so the quad keeps about the same
        // size while a corner points along the flare's direction.
        const float a = e.m_Rotate ? 1.4f * s * dx : s;
        const float b = e.m_Rotate ? 1.4f * s * dy : s;
        // Positions above 1 land on the far side of the centre: with p.x 4, position 1.5 gives -2.
        const float cx = p.x * (1.0f - e.m_Position), cy = p.y * (1.0f - e.m_Position);
        ColorRGBAf color = e.m_Color * intensity;
        // m_Fade matters only together with the light colour; an element using its own colour is
        // scaled by intensity regardless.
        if (e.m_UseLightColor)
            color = e.m_Fade ? e.m_Color * sourceColor * intensity : e.m_Color * sourceColor;
        const ColorRGBA32 bytes = ToDeviceVertexColor(ColorRGBA32(color));
        *out++ = CameraSpaceVertex{Vector3f(cx - a, cy - b, p.z), bytes, uvMin.x, vMax};
        *out++ = CameraSpaceVertex{Vector3f(cx + b, cy - a, p.z), bytes, uvMax.x, vMax};
        *out++ = CameraSpaceVertex{Vector3f(cx + a, cy + b, p.z), bytes, uvMax.x, vMin};
        *out++ = CameraSpaceVertex{Vector3f(cx - b, cy + a, p.z), bytes, uvMin.x, vMin};
    }
    // The loop wrote four vertices per element, which matches the count reserved, and the chunk is
    // released before it is drawn.
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}
