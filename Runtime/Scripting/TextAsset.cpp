#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(TextAsset)

namespace
{
// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF. Only such text makes a managed string.
bool IsWellFormedUTF8(const EngineString& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        if (extra < 0 || c > 0xF4 || end - p < extra)
            return false;
        unsigned codePoint = c & (0x3F >> extra);
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3F);
        }
        static const unsigned kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 1);
    transfer.Transfer(m_PathName, "m_PathName", 1);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TextAsset)

bool TextAsset::SetScriptText(const EngineString& text, bool isBinary)
{
    m_Script = text;
    // A managed string cannot hold text that is not UTF-8: such a text keeps its plain ASCII bytes.
    if (!isBinary && !IsWellFormedUTF8(text))
    {
        EngineString ascii;
        for (char c : text)
        {
            if ((unsigned char)c < 127)
                ascii.push_back(c);
        }
        m_Script = ascii;
    }
    return true;
}
