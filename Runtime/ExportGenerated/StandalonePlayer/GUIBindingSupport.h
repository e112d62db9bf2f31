#pragma once
// What the GUI binding groups share: the managed GUIContent read into a native content, and the
// conversions of the GUI's UTF-16 texts to and from managed strings.

#include "Runtime/Filters/Misc/UTF16String.h"

#include <optional>
#include <string>

struct GUIContent;
struct MonoObject;
struct MonoString;

// The content's text, image and tooltip in one temporary shared by every call (each call converts its
// own content before it draws); a null content reads as empty.
const GUIContent& ConvertScriptGUIContent(MonoObject* content);

// Null for none.
MonoString* OptionalU16ToScriptingString(const std::optional<std::u16string>& text);
UTF16String ScriptingStringToUTF16(MonoString* text);
