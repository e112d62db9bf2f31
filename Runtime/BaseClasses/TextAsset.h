#pragma once
// TextAsset: a text or a block of bytes shipped with the game (a file a script reads). It is also the
// base of the script asset and the shader asset, which keep their own text in its storage.

#include "Runtime/BaseClasses/NamedObject.h"

#include <string>

// Tells whether a text is one the script runtime accepts as a managed string (valid UTF-8). The
// script host installs it when it starts; without it every text is accepted as it stands.
typedef bool (*ScriptTextValidator)(const std::string& text);
void SetScriptTextValidator(ScriptTextValidator validator);

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    // ---- virtual operations added by TextAsset, in slot order --------------------------------------
    virtual void SetScriptTextDefault(const std::string& text) { SetScriptText(text, false); }
    // A text the runtime cannot take as a string keeps only its bytes below 127, unless it is binary.
    // True.
    virtual bool SetScriptText(const std::string& text, bool isBinary);
    // Empty for a plain text asset; the script asset answers its class name.
    virtual std::string GetScriptClassName() const { return std::string(); }

    // Stores the text unchecked (the shader asset's text).
    void AssignScriptText(const std::string& text) { m_Script = text; }
    // The text, or the bytes with their full length.
    const std::string& GetScriptText() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    ~TextAsset() override = default;

private:
    std::string m_Script;   // any byte values
    std::string m_PathName; // the path the asset was made from
};
