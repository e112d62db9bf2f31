#pragma once
// Flare: the asset of a lens flare, a row of textured quads (elements) laid along the line from the
// flare's place on screen through the centre of the view. All element images lie in one texture, in
// one of a few fixed layouts.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class ChannelAssigns;
class Texture;

struct FlareElement
{
    UInt32 m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the flare, 1 at the centre of the view
    float m_Size = 0.0f;
    ColorRGBAf m_Color = ColorRGBAf(0, 0, 0, 0);
    bool m_UseLightColor = false;
    bool m_Rotate = false; // turned towards the flare's direction from the view centre
    bool m_Zoom = false;   // size scales with the intensity
    bool m_Fade = true;    // with m_UseLightColor: the colour scales with the intensity too

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", 0x800);
        transfer.Transfer(m_Position, "m_Position", 0x800);
        transfer.Transfer(m_Size, "m_Size", 0x800);
        transfer.Transfer(m_Color, "m_Color", 0x800);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

// The rectangle of image index in the texture layout (0: one large and four small; 1: one large, two
// medium and eight small; n >= 2: an (n - 1) x (n - 1) grid), inset by half a texel on its inner sides.
// Indices past the layout's images give rectangles outside 0..1.
void GetFlareLayoutUV(int index, const Vector2f& halfTexel, Vector2f& uvMin, Vector2f& uvMax, int layout);

class Flare : public NamedObject
{
    REGISTER_DERIVED_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Flare(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // One element (large image, zooming, faded by the light colour), layout 0, fog on; the texture stays.
    void Reset() override;

    // Draws the elements for a flare at camera-space position p (view matrix identity) with intensity
    // and source colour, through the pass already set up for these channels.
    void Render(const Vector3f& p, float intensity, const ColorRGBAf& sourceColor, const ChannelAssigns& channels);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

protected:
    ~Flare() override = default;

private:
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog;
    Vector2f m_HalfTexel; // (-1, -1) until the first draw measures the texture
};
