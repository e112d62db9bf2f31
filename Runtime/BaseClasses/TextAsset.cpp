/*
 * Keeps a text or raw bytes in a serialized asset, with an optional installed validator deciding
 * whether text set through the checked path stays whole or is cut to its low bytes.
 */
#include "Runtime/BaseClasses/TextAsset.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/HookTables.h"

IMPLEMENT_CLASS(TextAsset)

namespace
{
ScriptTextValidator s_ScriptTextValidator = nullptr;
} // namespace

void SetScriptTextValidator(ScriptTextValidator validator)
{
    RecordHookTableInstalled("ScriptTextValidator", validator != nullptr);
    s_ScriptTextValidator = validator;
}

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

bool TextAsset::SetScriptText(const std::string& text, bool isBinary)
{
    m_Script = text;
    if (isBinary || s_ScriptTextValidator == nullptr || s_ScriptTextValidator(text))
        return true;
    // Scripts read the asset as a string: what the runtime refuses shrinks to its plain ASCII.
    m_Script.clear();
    for (char c : text)
    {
        // The cast is needed where char is signed: bytes from 128 up would be negative and pass
        // the test. The bytes 'a', 0xC3, 0xA9, 'b' become "ab"; 127 itself is dropped too.
        if (static_cast<unsigned char>(c) < 127)
            m_Script.push_back(c);
    }
    return true;
}

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TextAsset)
