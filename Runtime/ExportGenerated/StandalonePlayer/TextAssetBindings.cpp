// The text asset binding table: the text as a string (up to its first zero byte) and as every byte.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <iterator>

namespace
{
// Gives scripts a text asset's contents in two forms, both read from the same stored string, and
// registers the two getters with the runtime through a pair of parallel tables.
MonoString* TextAsset_Get_text(MonoObject* self)
{
    return ScriptingStringNew(ResolveSelf<TextAsset>(self).GetScriptText().c_str());
}

MonoArray* TextAsset_Get_bytes(MonoObject* self)
{
    const std::string& text = ResolveSelf<TextAsset>(self).GetScriptText();
    // Sized by the string's full length, so zero bytes inside the text are kept here.
    MonoArray* bytes = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().byteClass, text.size());
    // An empty text returns an array of length 0, not null, and there is nothing to copy.
    if (!text.empty())
        std::memcpy(GetScriptingArrayStart(bytes), text.data(), text.size());
    return bytes;
}

const char* const kTextAssetBindingNames[] = {
    "ZeltaEngine.TextAsset::get_text",
    "ZeltaEngine.TextAsset::get_bytes",
    nullptr,
};

const void* const kTextAssetBindingFunctions[] = {
    BINDING_FUNCTION(TextAsset_Get_text),
    BINDING_FUNCTION(TextAsset_Get_bytes),
    nullptr,
};
// Names and functions pair up by position; this catches a missing entry but not two swapped ones.
static_assert(std::size(kTextAssetBindingNames) == std::size(kTextAssetBindingFunctions));
} // namespace

void Export_ZeltaEngineTextAsset()
{
    RegisterInternalCallTable(kTextAssetBindingNames, kTextAssetBindingFunctions);
}
