// Bindings of ZeltaEngine.TextMesh and ZeltaEngine.Font: a text mesh's settings (each setter rebuilds the
// mesh when the value changed) and a font's material, names and characters.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GUIBindingSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

// ---- TextMesh --------------------------------------------------------------------------------------------------

MonoString* TextMesh_Get_text(MonoObject* self)
{
    // Only a char pointer is handed over, without a length, so the managed string ends at the
    // first zero byte.
    return ScriptingStringNew(ResolveSelf<TextMesh>(self).GetText().c_str());
}

void TextMesh_Set_text(MonoObject* self, MonoString* value)
{
    // Resolved before the string is converted, so a raise for a dead wrapper happens while no
    // temporary string exists.
    TextMesh& mesh = ResolveSelf<TextMesh>(self);
    mesh.SetText(ScriptingStringToCpp(value));
}

MonoObject* TextMesh_Get_font(MonoObject* self)
{
    // The font goes back as its managed wrapper, not as a native pointer.
    return ObjectToScriptingObject(ResolveSelf<TextMesh>(self).GetFont());
}

void TextMesh_Set_font(MonoObject* self, MonoObject* value)
{
    TextMesh& mesh = ResolveSelf<TextMesh>(self);
    // The font is handed over by instance ID, and the mesh receives a PPtr reference built from it
    // instead of a raw pointer.
    mesh.SetFont(PPtr<Font>::FromInstanceID(GetInstanceIDOfWrapper(value)));
}

int TextMesh_Get_fontSize(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetFontSize();
}

void TextMesh_Set_fontSize(MonoObject* self, int value)
{
    // The number goes on as the script gave it. This binding sets no limits, so any range rule
    // belongs in SetFontSize, where native callers get it too.
    ResolveSelf<TextMesh>(self).SetFontSize(value);
}

int TextMesh_Get_fontStyle(MonoObject* self)
{
    // Style, alignment and anchor cross the boundary as plain ints, so the managed enums and the
    // engine's values must use the same numbers.
    return ResolveSelf<TextMesh>(self).GetFontStyle();
}

void TextMesh_Set_fontStyle(MonoObject* self, int value)
{
    ResolveSelf<TextMesh>(self).SetFontStyle(value);
}

float TextMesh_Get_offsetZ(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetOffsetZ();
}

void TextMesh_Set_offsetZ(MonoObject* self, float value)
{
    ResolveSelf<TextMesh>(self).SetOffsetZ(value);
}

float TextMesh_Get_characterSize(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetCharacterSize();
}

void TextMesh_Set_characterSize(MonoObject* self, float value)
{
    ResolveSelf<TextMesh>(self).SetCharacterSize(value);
}

float TextMesh_Get_lineSpacing(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetLineSpacing();
}

void TextMesh_Set_lineSpacing(MonoObject* self, float value)
{
    ResolveSelf<TextMesh>(self).SetLineSpacing(value);
}

float TextMesh_Get_tabSize(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetTabSize();
}

void TextMesh_Set_tabSize(MonoObject* self, float value)
{
    ResolveSelf<TextMesh>(self).SetTabSize(value);
}

int TextMesh_Get_alignment(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetAlignment();
}

void TextMesh_Set_alignment(MonoObject* self, int value)
{
    // No check that the int is a known alignment is made here; the same goes for the style and
    // anchor setters.
    ResolveSelf<TextMesh>(self).SetAlignment(value);
}

int TextMesh_Get_anchor(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetAnchor();
}

void TextMesh_Set_anchor(MonoObject* self, int value)
{
    ResolveSelf<TextMesh>(self).SetAnchor(value);
}

ScriptingBool TextMesh_Get_richText(MonoObject* self)
{
    return ResolveSelf<TextMesh>(self).GetRichText();
}

void TextMesh_Set_richText(MonoObject* self, ScriptingBool value)
{
    // ScriptingBool is the type used at the managed boundary, so it is turned into a C++ bool
    // before it reaches the mesh.
    ResolveSelf<TextMesh>(self).SetRichText(ScriptingBoolIsTrue(value));
}

// ---- Font -----------------------------------------------------------------------------------------------------

MonoObject* Font_Get_material(MonoObject* self)
{
    // The cast yields a plain Material pointer, which is what gets wrapped for the script.
    return ObjectToScriptingObject(static_cast<Material*>(ResolveSelf<Font>(self).GetMaterial()));
}

void Font_Set_material(MonoObject* self, MonoObject* value)
{
    Font& font = ResolveSelf<Font>(self);
    // Passed by instance ID, in the same way as a text mesh's font.
    font.SetMaterial(PPtr<Material>::FromInstanceID(GetInstanceIDOfWrapper(value)));
}

ScriptingBool Font_CUSTOM_HasCharacter(MonoObject* self, UInt16 character)
{
    // The argument is one UTF-16 unit, so a character beyond U+FFFF, which takes two units, cannot
    // be asked for in a single call.
    return ResolveSelf<Font>(self).HasCharacter(character);
}

MonoArray* Font_Get_fontNames(MonoObject* self)
{
    const Font::FontNames& names = ResolveSelf<Font>(self).GetFontNames();
    // The names are copied into a new managed array. A script that changes an element changes only
    // its copy and has to assign the array back through set_fontNames.
    return StringVectorToScriptingArray(std::vector<std::string>(names.begin(), names.end()));
}

// Only a dynamic font takes new names (the font says so otherwise).
void Font_Set_fontNames(MonoObject* self, MonoArray* names)
{
    // Resolved before the list is built, so a raise here leaves no half-filled list behind.
    Font& font = ResolveSelf<Font>(self);
    Font::FontNames converted;
    // A null array counts as empty: the loop body, which reads the array's storage, is not
    // entered, and the font is given an empty list.
    for (int i = 0; i < GetScriptingArraySizeOrZero(names); ++i)
        converted.push_back(ScriptingStringToCpp(static_cast<MonoString**>(GetScriptingArrayStart(names))[i]));
    font.SetFontNames(converted);
}

namespace
{
// The managed CharacterInfo as the runtime lays it out: the record's values in order, flipped as a
// byte padded to a 32-bit slot.
struct ScriptingCharacterInfo
{
    // Field order and sizes must match the managed struct exactly, because array elements and the
    // out parameter are read and written in place. The offsets are index 0, uv 4, vert 20, width
    // 36, size 40, style 44 and flipped 48.
    SInt32 index;
    Rectf uv;
    Rectf vert;
    float width;
    SInt32 size;
    SInt32 style;
    // One byte at offset 48; the three padding bytes after it bring the struct to a multiple of 4.
    UInt8 flipped;
};
// 4 + 16 + 16 + 4 + 4 + 4 + 1 is 49, padded to 52. A changed field size would otherwise shift
// every element after the first in a managed array.
static_assert(sizeof(ScriptingCharacterInfo) == 52);
} // namespace

MonoArray* Font_Get_characterInfo(MonoObject* self)
{
    const Font::CharacterInfos& records = ResolveSelf<Font>(self).GetCharacterRects();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().characterInfo, records.size());
    // An array of managed structs holds its elements side by side, so the storage can be filled as
    // a plain C++ array.
    auto* infos = static_cast<ScriptingCharacterInfo*>(GetScriptingArrayStart(array));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CharacterInfo& record = records[i];
        // The values are matched to fields by position, so reordering the struct means reordering
        // this list as well. The padding bytes carry no data.
        infos[i] = ScriptingCharacterInfo{record.index, record.uv,    record.vert,   record.width,
                                          record.size,  record.style, record.flipped};
    }
    return array;
}

// The records are replaced whole (a null array leaves none); the lookup is rebuilt from them.
void Font_Set_characterInfo(MonoObject* self, MonoArray* infos)
{
    // Null and empty arrays both give 0, which leads to an empty record list.
    const int count = GetScriptingArraySizeOrZero(infos);
    Font::CharacterInfos records(static_cast<size_t>(count));
    // The storage is asked for only when there is at least one element. With a count of 0 the
    // pointer stays null and the loop never reads it.
    const auto* source = count > 0 ? static_cast<const ScriptingCharacterInfo*>(GetScriptingArrayStart(infos)) : nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Copied field by field because the engine's CharacterInfo is a separate type whose layout
        // need not match the managed one.
        records[i].index = source[i].index;
        records[i].uv = source[i].uv;
        records[i].vert = source[i].vert;
        records[i].width = source[i].width;
        records[i].size = source[i].size;
        records[i].style = source[i].style;
        // Any non-zero byte counts as flipped.
        records[i].flipped = source[i].flipped != 0;
    }
    Font& font = ResolveSelf<Font>(self);
    // The swap moves the new records in without copying them; the old ones end up in the local
    // variable and are freed on return.
    font.GetWritableCharacterRects().swap(records);
    // Has to follow the swap, or the lookup would still describe the records that were just
    // replaced.
    font.RebuildCharacterLookup();
}

// False, info untouched, for a character the font lacks in that size and style.
ScriptingBool Font_CUSTOM_GetCharacterInfo(MonoObject* self, UInt16 character, ScriptingCharacterInfo* info, int size,
                                           int style)
{
    Font& font = ResolveSelf<Font>(self);
    // Asked first as a plain yes or no. Nothing is written to info before this passes, which is
    // what keeps it untouched on failure.
    if (!font.GetCharacterInfo(character, size, unsigned(style)))
        return false;
    // GetCharacterRenderInfo reports the flag through a bool, while the managed struct holds a
    // byte, so it goes through a local.
    bool flipped = false;
    // Takes vert before uv, the reverse of their order in the struct. Both are rectangles, so the
    // compiler would not notice a swap.
    font.GetCharacterRenderInfo(character, size, unsigned(style), info->vert, info->uv, flipped);
    // Index, size and style repeat what the caller asked for; the rectangles, flag and width come
    // from the font.
    info->index = character;
    info->size = size;
    info->style = style;
    info->flipped = flipped;
    info->width = font.GetCharacterWidth(character, size, unsigned(style));
    return true;
}

void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    // Resolved before the text is converted, so the converted copy does not exist yet if this
    // raises.
    Font& font = ResolveSelf<Font>(self);
    const UTF16String text = ScriptingStringToUTF16(characters);
    // The length counts UTF-16 units, not characters. The local string owns the memory that data()
    // points to, so it has to live until the call returns.
    font.RequestCharactersInTexture(text.data(), text.length(), size, unsigned(style));
}

namespace
{
// Each name is bound to the function at the same position in the table below, so an entry has to
// be added, removed or moved in both. The CUSTOM_ part of a C++ name does not appear in the
// managed name.
const char* const kTextBindingNames[] = {
    "ZeltaEngine.TextMesh::get_text",
    "ZeltaEngine.TextMesh::set_text",
    "ZeltaEngine.TextMesh::get_font",
    "ZeltaEngine.TextMesh::set_font",
    "ZeltaEngine.TextMesh::get_fontSize",
    "ZeltaEngine.TextMesh::set_fontSize",
    "ZeltaEngine.TextMesh::get_fontStyle",
    "ZeltaEngine.TextMesh::set_fontStyle",
    "ZeltaEngine.TextMesh::get_offsetZ",
    "ZeltaEngine.TextMesh::set_offsetZ",
    "ZeltaEngine.TextMesh::get_characterSize",
    "ZeltaEngine.TextMesh::set_characterSize",
    "ZeltaEngine.TextMesh::get_lineSpacing",
    "ZeltaEngine.TextMesh::set_lineSpacing",
    "ZeltaEngine.TextMesh::get_tabSize",
    "ZeltaEngine.TextMesh::set_tabSize",
    "ZeltaEngine.TextMesh::get_alignment",
    "ZeltaEngine.TextMesh::set_alignment",
    "ZeltaEngine.TextMesh::get_anchor",
    "ZeltaEngine.TextMesh::set_anchor",
    "ZeltaEngine.TextMesh::get_richText",
    "ZeltaEngine.TextMesh::set_richText",
    "ZeltaEngine.Font::get_material",
    "ZeltaEngine.Font::set_material",
    "ZeltaEngine.Font::HasCharacter",
    "ZeltaEngine.Font::get_fontNames",
    "ZeltaEngine.Font::set_fontNames",
    "ZeltaEngine.Font::get_characterInfo",
    "ZeltaEngine.Font::set_characterInfo",
    "ZeltaEngine.Font::RequestCharactersInTexture",
    "ZeltaEngine.Font::GetCharacterInfo",
    nullptr,
};

const void* const kTextBindingFunctions[] = {
    BINDING_FUNCTION(TextMesh_Get_text),
    BINDING_FUNCTION(TextMesh_Set_text),
    BINDING_FUNCTION(TextMesh_Get_font),
    BINDING_FUNCTION(TextMesh_Set_font),
    BINDING_FUNCTION(TextMesh_Get_fontSize),
    BINDING_FUNCTION(TextMesh_Set_fontSize),
    BINDING_FUNCTION(TextMesh_Get_fontStyle),
    BINDING_FUNCTION(TextMesh_Set_fontStyle),
    BINDING_FUNCTION(TextMesh_Get_offsetZ),
    BINDING_FUNCTION(TextMesh_Set_offsetZ),
    BINDING_FUNCTION(TextMesh_Get_characterSize),
    BINDING_FUNCTION(TextMesh_Set_characterSize),
    BINDING_FUNCTION(TextMesh_Get_lineSpacing),
    BINDING_FUNCTION(TextMesh_Set_lineSpacing),
    BINDING_FUNCTION(TextMesh_Get_tabSize),
    BINDING_FUNCTION(TextMesh_Set_tabSize),
    BINDING_FUNCTION(TextMesh_Get_alignment),
    BINDING_FUNCTION(TextMesh_Set_alignment),
    BINDING_FUNCTION(TextMesh_Get_anchor),
    BINDING_FUNCTION(TextMesh_Set_anchor),
    BINDING_FUNCTION(TextMesh_Get_richText),
    BINDING_FUNCTION(TextMesh_Set_richText),
    BINDING_FUNCTION(Font_Get_material),
    BINDING_FUNCTION(Font_Set_material),
    BINDING_FUNCTION(Font_CUSTOM_HasCharacter),
    BINDING_FUNCTION(Font_Get_fontNames),
    BINDING_FUNCTION(Font_Set_fontNames),
    BINDING_FUNCTION(Font_Get_characterInfo),
    BINDING_FUNCTION(Font_Set_characterInfo),
    BINDING_FUNCTION(Font_CUSTOM_RequestCharactersInTexture),
    BINDING_FUNCTION(Font_CUSTOM_GetCharacterInfo),
    nullptr,
};

// Both tables hold 31 bindings and a closing null, 32 entries each. Equal lengths do not prove
// equal order: swapping two functions would still compile and bind scripts to the wrong one.
static_assert(std::size(kTextBindingNames) == std::size(kTextBindingFunctions));
} // namespace

// Has to run before a script first calls one of these methods, since Mono looks internal calls up
// by the names registered here.
void Export_ZeltaEngineText()
{
    RegisterInternalCallTable(kTextBindingNames, kTextBindingFunctions);
}
