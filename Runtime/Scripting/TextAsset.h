#pragma once
// TextAsset: a text or a block of bytes shipped with the game; also the base of the script and shader
// assets, which keep their own text in it.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/EngineString.h"

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    virtual void SetScriptTextDefault(const EngineString& text) { m_Script = text; }
    // Stores the text; a text that is not valid UTF-8 and not marked binary keeps only its bytes below
    // 127. Always true.
    virtual bool SetScriptText(const EngineString& text, bool isBinary);
    // Empty for a plain text asset.
    virtual EngineString GetScriptClassName() const { return EngineString(); }

    // Stores the text unchecked.
    void AssignScriptText(const EngineString& text) { m_Script = text; }
    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }

protected:
    ~TextAsset() override = default;

    EngineString m_Script;   // the text or the bytes, full length
    EngineString m_PathName; // the path the asset was made from
};
