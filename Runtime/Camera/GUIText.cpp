/*
 * Draws a string at its transform's position and reports the rectangle it covers on screen. Both
 * paths choose a font, get the layout from the same helper and turn its offset into a position, so
 * the placement arithmetic in the two has to stay in step. Pixel-correct text is placed on whole
 * pixels, while other text is scaled as a fraction of the view. Drawing also settles the material:
 * the element's own, the font's, or a kept copy of the default font's material that carries the
 * font's glyph texture.
 */
#include "Runtime/Camera/GUIText.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <unordered_map>

IMPLEMENT_CLASS(GUIText)

namespace
{
const int kTextMetaFlags = 0x800;
const float kUnitsPerLayoutPixel = 0.05f; // the scale of texts that are not pixel-correct

// The centre or right of the lines, which lie left of x = 0 in layout space, to the anchor's column.
float AlignmentShift(int alignment, float width, bool pixelCorrect)
{
    // Pixel-correct text must move by whole pixels: a width of 101 gives floor(51.0) = 51 instead
    // of 50.5, which would put the glyphs between pixels.
    if (alignment == 1)
        return pixelCorrect ? std::floor(width * 0.5f + 0.5f) : width * 0.5f;
    return alignment == 2 ? width : 0.0f;
}
} // namespace

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_PixelOffset(0, 0), m_FontSize(0), m_FontStyle(0), m_RichText(true)
{
    GUIText::Reset();
}

// Text, font, material, font size, font style and rich text are not reset here, which is why the
// constructor's initialiser list sets the last three itself.
void GUIText::Reset()
{
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0, 0);
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
}

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The order of these calls is the order of the stored fields. The alignment after the string
    // pads its variable length, so that the fields behind it start on an aligned offset.
    transfer.Transfer(m_Text, "m_Text", kTextMetaFlags);
    transfer.Align();
    transfer.TransferWithTypeString(m_Anchor, "m_Anchor", "SInt16", kTextMetaFlags);
    transfer.TransferWithTypeString(m_Alignment, "m_Alignment", "SInt16", kTextMetaFlags);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.TransferWithTypeString(m_FontSize, "m_FontSize", "int");
    transfer.TransferWithTypeString(m_FontStyle, "m_FontStyle", "int");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GUIText)

namespace
{
// One copy of the borrowed material per font without a material of its own, holding that font's glyphs.
// A copy, not the borrowed material with its texture swapped for the draw: the device may read the
// material's texture after the draw call returns (the threaded client).
struct GlyphMaterialCopy
{
    // Held by reference through its ID, so a copy destroyed elsewhere reads as null and is made
    // anew at the next draw.
    PPtr<Material> material;
    // The instance ID of the texture last set on the copy; 0 while none has been set.
    int glyphsInstanceID;
};

std::unordered_map<int, GlyphMaterialCopy>& GlyphMaterialCopies()
{
    static std::unordered_map<int, GlyphMaterialCopy> s_Copies;
    return s_Copies;
}

// A copy goes with its font: the copies of fonts destroyed since the last GUIText draw are destroyed.
void DestroyCopiesOfDestroyedFonts()
{
    std::unordered_map<int, GlyphMaterialCopy>& copies = GlyphMaterialCopies();
    for (auto entry = copies.begin(); entry != copies.end();)
    {
        if (Object::IDToPointer(entry->first) != nullptr)
        {
            ++entry;
            continue;
        }
        // The copy may already be gone although its entry remains; then only the entry is dropped.
        if (Material* copy = entry->second.material)
            DestroyObjectHighLevel(copy);
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        entry = copies.erase(entry);
    }
}

Material* GlyphMaterialOf(const Font& font, const Texture& glyphs, const Material& borrowed)
{
    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    // A font seen for the first time gets an empty entry here, whose null material leads into the
    // creation below.
    GlyphMaterialCopy& kept = GlyphMaterialCopies()[font.GetInstanceID()];
    Material* copy = kept.material;
    if (copy == nullptr)
    {
        copy = Material::CreateMaterialCopy(borrowed, Object::kHideAndDontSave);
        kept.material = copy;
        // Forgetting the old texture ID forces the assignment below. Without it, a copy remade for
        // an unchanged texture would keep the borrowed material's glyphs.
        kept.glyphsInstanceID = 0;
    }
    // A font given another texture draws its new glyphs.
    if (kept.glyphsInstanceID != glyphs.GetInstanceID())
    {
        copy->SetTexture(kMainTex, TextureRef::FromInstanceID(glyphs.GetInstanceID()));
        kept.glyphsInstanceID = glyphs.GetInstanceID();
    }
    return copy;
}
} // namespace

// The element's own font and material come first, then the font's material, and the built-in
// default font fills whatever is still missing. The caller gets both or neither: if the default is
// needed but can't be loaded, even a font that was found is given up and both come back null.
void GUIText::GetFontAndMaterial(Font*& font, Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return;
    Font* defaultFont = GetBuiltinDefaultFont();
    if (defaultFont == nullptr)
    {
        ErrorString("Couldn't load default font!");
        font = nullptr;
        material = nullptr;
        return;
    }
    Material* defaultMaterial = defaultFont->GetMaterial();
    if (defaultMaterial == nullptr)
    {
        ErrorString("Couldn't load default font material!");
        font = nullptr;
        material = nullptr;
        return;
    }
    if (font == nullptr)
        font = defaultFont;
    if (material == nullptr)
        material = defaultMaterial;
}

// Drawing and measuring both go through here, so they can't differ in the settings they lay the
// text out with.
TextLayout* GUIText::Layout(Font* font) const
{
    return GetTextLayout(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                         m_LineSpacing, m_RichText, m_PixelCorrect, m_FontSize, m_FontStyle);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    // Runs before the empty-text check, so copies of destroyed fonts are released even when this
    // element draws nothing.
    DestroyCopiesOfDestroyedFonts();
    if (m_Text.empty())
        return;
    Font* font;
    Material* material;
    GetFontAndMaterial(font, material);
    if (font == nullptr || material == nullptr)
        return;
    TextLayout& layout = *Layout(font);
    const float w = layout.GetBounds().width, h = layout.GetBounds().height;
    // GetScreenRect asks for the offset with the same rectangle; changing only one of them would
    // part the visible text from its hit area.
    Vector2f offset = layout.GetTextOffset(Rectf(0, 0, -w, 2 * h));
    offset.x += AlignmentShift(m_Alignment, w, m_PixelCorrect);

    GfxDevice& device = GetGfxDevice();
    // The matrices set below are for this text alone; this object's lifetime spans the draws, and
    // the device's earlier matrices come back when it ends.
    DeviceMVPMatricesState savedMatrices(device);
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    Matrix4x4f projection, view;
    if (!m_PixelCorrect)
    {
        // The view spans 0 to 1 both ways, so the transform's position is a fraction of the
        // camera's picture, with (0.5, 0.5) at its centre.
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        const Vector3f scale = transform.GetWorldScaleLossy();
        const float sx = font->GetPixelScale() * kUnitsPerLayoutPixel * scale.x;
        // Layout y runs downwards and screen y upwards, hence the negative scale. Subtracting
        // offset.y * sy below thus moves the text up: an offset of 10 with sy = -0.05 adds 0.5 to
        // the position.
        const float sy = font->GetPixelScale() * -kUnitsPerLayoutPixel * scale.y;
        view.SetTranslate(Vector3f(position.x + sx * offset.x, position.y - offset.y * sy, 0));
        Matrix4x4f scaling;
        scaling.SetScale(Vector3f(sx, sy, 1));
        view *= scaling;
    }
    else
    {
        projection.SetOrtho(0, cameraRect.width, 0, cameraRect.height, -1, 100);
        ApplyHalfTexelCorrection(device, projection, false);
        // Adding a half and taking the floor rounds to the nearest whole pixel: 801 * 0.5 = 400.5
        // becomes 401. This keeps glyph texels lined up with screen pixels.
        const float x = std::floor(cameraRect.width * position.x + m_PixelOffset.x + 0.5f);
        const float y = std::floor(cameraRect.height * position.y + m_PixelOffset.y + 0.5f);
        view.SetTranslate(Vector3f(x, y, 0));
        Matrix4x4f flip, shift;
        flip.SetScale(Vector3f(1, -1, 1));
        shift.SetTranslate(Vector3f(offset.x, -offset.y, 0));
        // Vertices meet the last factor first: they are shifted, then mirrored, then moved. A
        // layout point (vx, vy) lands at (x + offset.x + vx, y + offset.y - vy), so the order of
        // these products matters.
        view *= flip;
        view *= shift;
    }
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetViewMatrix(view.GetPtr());

    // A font without a material of its own (a bitmap font the asset tool made) borrows the default
    // font's, whose texture holds the default font's glyphs: it draws with a copy holding its own.
    const Material* fontMaterial = font->GetMaterial();
    const Texture* glyphs = font->GetTexture();
    // A material set on the element is used as it is, even if its texture does not belong to the
    // font; only a borrowed default material is replaced by a copy.
    if (static_cast<Material*>(m_Material) == nullptr && fontMaterial == nullptr && glyphs != nullptr)
        material = GlyphMaterialOf(*font, *glyphs, *material);
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, subShader, true))
            layout.Render(*channels);
}

// The camera rectangle is not used: positions are scaled by the window size, the same scale
// GUILayer::HitTest gives its point.
Rectf GUIText::GetScreenRect(const Rectf&)
{
    Font* font = m_Font;
    // Only the font falls back to the default here, since no material is needed to measure text.
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    if (m_Text.empty() || font == nullptr)
        return Rectf(0, 0, 0, 0);
    TextLayout& layout = *Layout(font);
    const float w = layout.GetBounds().width, h = layout.GetBounds().height;
    const Vector2f offset = layout.GetTextOffset(Rectf(0, 0, -w, 2 * h));
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    Rectf rect;
    if (!m_PixelCorrect)
    {
        const Vector3f scale = transform.GetWorldScaleLossy();
        const float sx = font->GetPixelScale() * kUnitsPerLayoutPixel * scale.x;
        const float sy = font->GetPixelScale() * -kUnitsPerLayoutPixel * scale.y;
        // The corner is worked out as in the drawing code and then scaled from fractions to window
        // pixels. As sy is negative for a positive scale, the height comes out negative, reaching
        // down from the top edge.
        rect =
            Rectf(window.width * (position.x + sx * offset.x), window.height * (position.y - sy * offset.y),
                  window.width * sx * w, window.height * sy * h);
    }
    else
    {
        const float px = std::floor(window.width * position.x + m_PixelOffset.x + 0.5f);
        const float py = std::floor(window.height * position.y + m_PixelOffset.y + 0.5f);
        rect = Rectf(px + offset.x, py + offset.y, w, -h);
    }
    if (rect.height < 0)
    {
        // Turns a rectangle measured down from its top into one measured up from its bottom: y =
        // 100 with height -20 becomes y = 80 with height 20. HitTest could never match a negative
        // height.
        rect.height = -rect.height;
        rect.y -= rect.height;
    }
    return rect;
}
