/*
 * Reads managed GUI content straight out of the object's memory into one reused native record, and
 * carries UTF-16 text between managed strings and native ones.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/GUIBindingSupport.h"

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The managed GUIContent keeps its three references first, in this order, after the object header.
template <class T> T ContentField(MonoObject* content, int index)
{
    // Index 2, for instance, lies two pointers past the first field, which is 16 bytes in a 64-bit
    // build.
    const char* fields = reinterpret_cast<const char*>(content) + GetNativePointerFieldOffset();
    return *reinterpret_cast<T const*>(fields + index * sizeof(void*));
}
} // namespace

UTF16String ScriptingStringToUTF16(MonoString* text)
{
    if (text == nullptr)
        return UTF16String();
    return UTF16String(GetScriptingStringChars(text), GetScriptingStringLength(text));
}

const GUIContent& ConvertScriptGUIContent(MonoObject* content)
{
    static GUIContent s_Content;
    if (content == nullptr)
    {
        // Resets the record, since it still holds the previous call's text and image.
        s_Content = GUIContent();
        return s_Content;
    }
    s_Content.text = ScriptingStringToUTF16(ContentField<MonoString*>(content, 0));
    s_Content.image = GetInstanceIDOfWrapper(ContentField<MonoObject*>(content, 1));
    s_Content.tooltip = ScriptingStringToUTF16(ContentField<MonoString*>(content, 2));
    return s_Content;
}

MonoString* OptionalU16ToScriptingString(const std::optional<std::u16string>& text)
{
    if (!text)
        return nullptr;
    // No length is passed, so the managed string ends at the first zero character.
    return ScriptingStringNewUTF16(reinterpret_cast<const UInt16*>(text->c_str()));
}
