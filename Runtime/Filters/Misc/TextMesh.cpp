/*
 * Keeps a mesh of the component's own in step with its text and settings. The setters go through
 * SetAndApply, which calls ApplyToMesh when the value has changed; that takes a layout from the
 * shared cache, copies its mesh scaled, flipped and moved to the anchor into the component's mesh,
 * and hands the result to the renderer on the same object. Loading an active object takes the same
 * path, while the message for an added component only connects mesh and renderer.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(TextMesh, &TextMesh::InitializeClass, nullptr, nullptr)

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

TextMesh::~TextMesh()
{
    // The mesh made by GetMesh belongs to this component; layout meshes belong to their layouts
    // and are not touched here.
    if (m_Mesh != nullptr)
        DeleteObjectInternal(m_Mesh);
}

void TextMesh::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(TextMesh), kOnDidAddComponent, &TextMesh::OnDidAddComponent,
                                       kOnDidAddComponent.argumentType);
}

void TextMesh::OnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(static_cast<Component*>(receiver))->SetupMeshRenderer();
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0f;
}

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Text);
    transfer.Align();
    TRANSFER(m_OffsetZ);
    TRANSFER(m_CharacterSize);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_Anchor);
    TRANSFER(m_Alignment);
    TRANSFER(m_TabSize);
    transfer.TransferWithTypeString(m_FontSize, "m_FontSize", "int");
    transfer.TransferWithTypeString(m_FontStyle, "m_FontStyle", "int");
    TRANSFER(m_RichText);
    transfer.Align();
    TRANSFER(m_Font);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TextMesh)

void TextMesh::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    SetupMeshRenderer();
    ApplyToMesh();
}

Mesh* TextMesh::GetMesh()
{
    // Made on first use and kept, so a renderer that already holds it sees later text through the
    // same mesh.
    if (m_Mesh == nullptr)
    {
        m_Mesh = Object::Produce<Mesh>();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(Object::kHideAndDontSave);
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinDefaultFont();
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>())
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    // A wrap width of 0 turns wrapping off, so lines end only at line breaks in the text.
    TextLayout* layout = GetTextLayout(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                                       m_LineSpacing, m_RichText, false, m_FontSize, m_FontStyle);
    const float w = layout->GetBounds().width, h = layout->GetBounds().height;
    Vector2f offset = layout->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Centred lines lie from -w / 2 to w / 2 and right-aligned ones from -w to 0, so the shift
    // brings the left edge to where left-aligned text has it. With w = 30 and centring, -15
    // becomes 0.
    if (m_Alignment == 1)
        offset.x += w * 0.5f;
    else if (m_Alignment == 2)
        offset.x += w;

    const float k = m_CharacterSize * (font != nullptr ? font->GetPixelScale() : 1.0f);
    Matrix4x4f translate, scale, matrix;
    // The translation applies after the scaling, so the offset is multiplied by k here while
    // m_OffsetZ is used as it stands. The negative y scale below turns the layout's downward y
    // into upward y.
    translate.SetTranslate(Vector3f(k * offset.x, k * offset.y, m_OffsetZ));
    scale.SetScale(Vector3f(k, -k, k));
    MultiplyMatrices4x4(translate, scale, matrix);
    if (Mesh* source = layout->GetMesh())
    {
        // The layout is shared with other requests for the same text, so its mesh is only read and
        // the transformed copy goes into the component's own.
        mesh->CopyTransformed(*source, matrix);
        AABB bounds;
        TransformAABBByMatrix(source->GetBounds(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
    if (GameObject* gameObject = GetGameObjectPtr())
        if (MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>())
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

template <class T> void TextMesh::SetAndApply(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    ApplyToMesh();
}

void TextMesh::SetText(const std::string& text) { SetAndApply(m_Text, text); }
void TextMesh::SetFont(PPtr<Font> font) { SetAndApply(m_Font, font); }
// The cast gives both arguments the field's type, as SetAndApply deduces one T from the two.
void TextMesh::SetFontSize(int size) { SetAndApply(m_FontSize, SInt32(size)); }
void TextMesh::SetFontStyle(int style) { SetAndApply(m_FontStyle, SInt32(style)); }
void TextMesh::SetOffsetZ(float offset) { SetAndApply(m_OffsetZ, offset); }
void TextMesh::SetAlignment(int alignment) { SetAndApply(m_Alignment, SInt16(alignment)); }
void TextMesh::SetAnchor(int anchor) { SetAndApply(m_Anchor, SInt16(anchor)); }
void TextMesh::SetCharacterSize(float size) { SetAndApply(m_CharacterSize, size); }
void TextMesh::SetLineSpacing(float spacing) { SetAndApply(m_LineSpacing, spacing); }
void TextMesh::SetTabSize(float size) { SetAndApply(m_TabSize, size); }
void TextMesh::SetRichText(bool richText) { SetAndApply(m_RichText, richText); }

void RebuildAllTextMeshes()
{
    std::vector<Object*> textMeshes;
    Object::FindObjectsOfType(ClassID(TextMesh), &textMeshes);
    // Calls ApplyToMesh directly, since SetAndApply would skip unchanged values. Layouts still in
    // the cache are found again, so stale ones must be dropped with ClearTextMeshCache beforehand.
    for (Object* object : textMeshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}
