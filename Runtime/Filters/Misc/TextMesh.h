#pragma once
// TextMesh (class 102): text in the world. The text is laid out by the shared text layout and copied
// into a mesh of the component's own, scaled to world units and flipped so y points up, with the
// anchor point of the text box at the object's origin; the game object's MeshRenderer draws it, one
// material per markup material index. Any property change rebuilds the mesh at once.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <string>

class Font;
class Mesh;

class TextMesh : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);

    // The "OnDidAddComponent" handler: a MeshRenderer added later receives the text mesh.
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    void ApplyToMesh();
    // The own mesh, made on first use.
    Mesh* GetMesh();
    // m_Font, else the built-in default font.
    Font* GetFont() const;
    // Gives the own mesh to the game object's MeshRenderer when the object is active.
    void SetupMeshRenderer();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetOffsetZ(float offset);
    void SetAlignment(int alignment);
    void SetAnchor(int anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool richText);
    float GetOffsetZ() const { return m_OffsetZ; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    bool GetRichText() const { return m_RichText; }

protected:
    ~TextMesh() override;

private:
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);
    template <class T> void SetAndApply(T& field, const T& value);

    std::string m_Text;
    float m_OffsetZ;
    float m_CharacterSize;
    float m_LineSpacing;
    SInt16 m_Anchor;
    SInt16 m_Alignment;
    float m_TabSize;
    SInt32 m_FontSize = 0;
    SInt32 m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    Mesh* m_Mesh = nullptr;
};

// Every loaded TextMesh rebuilds its mesh (a dynamic font's texture was rebuilt).
void RebuildAllTextMeshes();
