// Bindings of ZeltaEngine.ProceduralMaterial and ZeltaEngine.ProceduralTexture: scripts read and set a
// procedural material's inputs by name, rebuild its textures, tune its cache and the substance
// processor, save and apply presets, list its inputs' descriptions, and read its generated textures.
// The material is resolved before a name is converted, so that a raise leaves no converted text behind.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceSystem.h"

#include <algorithm>
#include <iterator>

namespace
{
// Shared by the ProceduralMaterial bindings that take a wrapper. It returns a reference, so
// callers make no null check of their own: a wrapper that cannot be resolved raises inside
// ResolveSelf and the rest of the binding does not run.
ProceduralMaterial& ProceduralSelf(MonoObject* self)
{
    return ResolveSelf<ProceduralMaterial>(self);
}

// ---- Inputs by name ----------------------------------------------------------------------------------------

ScriptingBool ProceduralMaterial_CUSTOM_HasProceduralProperty(MonoObject* self, MonoString* name)
{
    // Resolving in a statement of its own fixes the order: the std::string made from the name does
    // not exist yet if this line raises. The other bindings that take a name follow the same
    // pattern.
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.HasProceduralProperty(ScriptingStringToCpp(name));
}

ScriptingBool ProceduralMaterial_CUSTOM_GetProceduralBoolean(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralBoolean(ScriptingStringToCpp(name));
}

void ProceduralMaterial_CUSTOM_SetProceduralBoolean(MonoObject* self, MonoString* name, ScriptingBool value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The managed flag is turned into a C++ bool by ScriptingBoolIsTrue before it reaches the
    // material, as in the other setters that take a ScriptingBool.
    material.SetProceduralBoolean(ScriptingStringToCpp(name), ScriptingBoolIsTrue(value));
}

float ProceduralMaterial_CUSTOM_GetProceduralFloat(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralFloat(ScriptingStringToCpp(name));
}

void ProceduralMaterial_CUSTOM_SetProceduralFloat(MonoObject* self, MonoString* name, float value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralFloat(ScriptingStringToCpp(name), value);
}

Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralVector(ScriptingStringToCpp(name));
}

// The vector arrives by address and is dereferenced without a check, so value must point to a live
// Vector4f for the length of the call.
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(MonoObject* self, MonoString* name,
                                                                  const Vector4f* value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralVector(ScriptingStringToCpp(name), *value);
}

ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Colours have no storage call of their own here: they are read as vectors, with x, y, z, w
    // becoming r, g, b, a. A vector (1, 0.5, 0, 1) comes back as red 1, green 0.5, blue 0, alpha
    // 1, with no scaling or clamping.
    const Vector4f value = material.GetProceduralVector(ScriptingStringToCpp(name));
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}

void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(MonoObject* self, MonoString* name,
                                                                 const ColorRGBAf* value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Mirrors the mapping in GetProceduralColor, so both must change together if the channel order
    // ever does.
    material.SetProceduralVector(ScriptingStringToCpp(name), Vector4f(value->r, value->g, value->b, value->a));
}

int ProceduralMaterial_CUSTOM_GetProceduralEnum(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralEnum(ScriptingStringToCpp(name));
}

// The index is handed on as it came; this layer does not compare it with the number of options the
// input has.
void ProceduralMaterial_CUSTOM_SetProceduralEnum(MonoObject* self, MonoString* name, int index)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralEnum(ScriptingStringToCpp(name), index);
}

MonoObject* ProceduralMaterial_CUSTOM_GetProceduralTexture(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The native texture is turned into its managed object here, so scripts never receive the raw
    // pointer.
    return ObjectToScriptingObject(material.GetProceduralTexture(ScriptingStringToCpp(name)));
}

// Only a Texture2D is taken; anything else sets null.
void ProceduralMaterial_CUSTOM_SetProceduralTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Resolved before the name is converted, like the material, so no std::string is alive while
    // wrappers are being looked up.
    Texture2D* image = ResolveScriptingWrapper<Texture2D>(texture);
    material.SetProceduralTexture(ScriptingStringToCpp(name), image);
}

// ---- Cache -------------------------------------------------------------------------------------------------

ScriptingBool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.IsProceduralPropertyCached(ScriptingStringToCpp(name));
}

void ProceduralMaterial_CUSTOM_CacheProceduralProperty(MonoObject* self, MonoString* name, ScriptingBool value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Only switches caching for the one named input; ClearCache below takes no name and acts on
    // the material's cache as a whole.
    material.CacheProceduralProperty(ScriptingStringToCpp(name), ScriptingBoolIsTrue(value));
}

void ProceduralMaterial_CUSTOM_ClearCache(MonoObject* self)
{
    ProceduralSelf(self).ClearCache();
}

// The value comes from GetGenerationCacheLevel, while the setter goes through SetCacheSize. Keep
// both in view when changing what the property means to scripts.
int ProceduralMaterial_Get_cacheSize(MonoObject* self)
{
    return ProceduralSelf(self).GetGenerationCacheLevel();
}

void ProceduralMaterial_Set_cacheSize(MonoObject* self, int value)
{
    // Passed on without a range check, so any limit on the value has to be applied by the
    // material.
    ProceduralSelf(self).SetCacheSize(value);
}

int ProceduralMaterial_Get_animationUpdateRate(MonoObject* self)
{
    return ProceduralSelf(self).GetAnimationUpdateRate();
}

void ProceduralMaterial_Set_animationUpdateRate(MonoObject* self, int value)
{
    ProceduralSelf(self).SetAnimationUpdateRate(value);
}

// ---- Rebuilds and loading ------------------------------------------------------------------------------------

void ProceduralMaterial_CUSTOM_RebuildTextures(MonoObject* self)
{
    ProceduralSelf(self).RebuildTextures();
}

void ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(MonoObject* self)
{
    ProceduralSelf(self).RebuildTexturesImmediately();
}

ScriptingBool ProceduralMaterial_Get_isProcessing(MonoObject* self)
{
    // Resolved before the system is looked up, so an unusable wrapper raises even when there is no
    // substance system. With a valid material and no system the answer is false.
    ProceduralMaterial& material = ProceduralSelf(self);
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing(&material);
}

// Every behaviour other than kDoNothing reads as true, so this boolean is a coarser view of the
// value get_loadingBehavior returns.
ScriptingBool ProceduralMaterial_Get_isLoadTimeGenerated(MonoObject* self)
{
    return ProceduralSelf(self).GetLoadingBehavior() != ProceduralMaterial::kDoNothing;
}

// Writes one of just two behaviours. A material whose behaviour is neither kDoNothing nor
// kGenerate reads as true, and writing that true back replaces its behaviour with kGenerate.
void ProceduralMaterial_Set_isLoadTimeGenerated(MonoObject* self, ScriptingBool value)
{
    ProceduralSelf(self).SetLoadingBehavior(ScriptingBoolIsTrue(value) ? ProceduralMaterial::kGenerate
                                                                 : ProceduralMaterial::kDoNothing);
}

int ProceduralMaterial_Get_loadingBehavior(MonoObject* self)
{
    // Scripts receive the enum's numeric value, so the managed enum must use the same numbers as
    // the native one.
    return ProceduralSelf(self).GetLoadingBehavior();
}

MonoString* ProceduralMaterial_Get_preset(MonoObject* self)
{
    // The text is passed as a C string within one expression, so the pointer stays valid until the
    // managed string has been made, even if GetPreset returns a temporary.
    return ScriptingStringNew(ProceduralSelf(self).GetPreset().c_str());
}

void ProceduralMaterial_Set_preset(MonoObject* self, MonoString* value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Hands over the whole preset text; parsing it and applying its values to the inputs is left
    // to the material, and nothing is reported back to the script.
    material.SetPreset(ScriptingStringToCpp(value));
}

// ---- Generated textures and readability ---------------------------------------------------------------------

MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(MonoObject* self)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    std::vector<Object*> textures;
    // Each PPtr is resolved to a plain pointer and added without filtering, so the list keeps the
    // length and order of the material's own texture list.
    for (const PPtr<ProceduralTexture>& texture : material.GetTexturePPtrs())
        textures.push_back(static_cast<ProceduralTexture*>(texture));
    // The array's element class is the base Texture class, not ProceduralTexture, so managed code
    // sees a Texture array and casts the elements when it needs the derived type.
    return ObjectListToScriptingArray(textures, ClassIDToScriptingClassFromManager(ClassID(Texture)));
}

MonoObject* ProceduralMaterial_CUSTOM_GetGeneratedTexture(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return ObjectToScriptingObject(material.GetGeneratedTexture(ScriptingStringToCpp(name)));
}

ScriptingBool ProceduralMaterial_Get_isReadable(MonoObject* self)
{
    return ProceduralSelf(self).IsReadable();
}

void ProceduralMaterial_Set_isReadable(MonoObject* self, ScriptingBool value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Only the readable flag is touched. This binding does not ask for a rebuild, so a script that
    // wants one calls RebuildTextures itself.
    if (ScriptingBoolIsTrue(value))
        material.AddFlag(ProceduralMaterial::kFlagReadable);
    else
        material.ClearFlag(ProceduralMaterial::kFlagReadable);
}

// A field of a managed object of the class, found by name.
template <class T> T* FieldOf(MonoObject* object, const char* name)
{
    // Mono returns null for a name the class does not have, and the result is used unchecked. The
    // name must therefore match a managed field exactly, and T must match that field's type.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    // For an instance of a class, Mono's field offset counts from the start of the object, header
    // included, so it is added to the object pointer itself.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + mono_field_get_offset(field));
}

// Builds one managed description per input, in the inputs' order. The object is created, its
// fields are filled by name through FieldOf, and then it is stored in the array. The range comes
// from the input as it is: minimum and maximum are copied even when the clamp flag is off, and
// hasRange tells scripts whether to heed them.
MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(MonoObject* self)
{
    // A reference to the material's own list, not a copy, so nothing in the loop may add or remove
    // inputs.
    std::vector<SubstanceInput>& inputs = ProceduralSelf(self).GetInputs();
    MonoClass* descriptionClass = GetEngineClass("ProceduralPropertyDescription");
    // A new Mono array of references starts with null elements; the loop fills every slot. A
    // material without inputs gives an empty array, not null.
    MonoArray* array = mono_array_new(mono_domain_get(), descriptionClass, inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const SubstanceInput& input = inputs[i];
        // mono_object_new allocates a zeroed object without running its managed constructor, so
        // any default set there is absent and the fields rely on the writes below.
        MonoObject* description = mono_object_new(mono_domain_get(), descriptionClass);
        // References stored into managed objects go through the write barrier so that a
        // generational collector learns of them; a plain assignment could let it miss the new
        // string. The int, bool and float fields below hold no references and are written
        // directly.
        mono_gc_wbarrier_generic_store(FieldOf<MonoObject*>(description, "name"),
                                       reinterpret_cast<MonoObject*>(ScriptingStringNew(input.name.c_str())));
        mono_gc_wbarrier_generic_store(FieldOf<MonoObject*>(description, "label"),
                                       reinterpret_cast<MonoObject*>(ScriptingStringNew(input.label.c_str())));
        mono_gc_wbarrier_generic_store(FieldOf<MonoObject*>(description, "group"),
                                       reinterpret_cast<MonoObject*>(ScriptingStringNew(input.group.c_str())));
        *FieldOf<int>(description, "type") = input.type;
        *FieldOf<ScriptingBool>(description, "hasRange") = (input.flags & kSubstanceInputClamp) != 0;
        *FieldOf<float>(description, "minimum") = input.minimum;
        *FieldOf<float>(description, "maximum") = input.maximum;
        *FieldOf<float>(description, "step") = input.step;
        // Declared inside the loop so that each input starts with an empty list; otherwise one
        // input's options would carry over to the next.
        std::vector<std::string> options;
        for (const SubstanceEnumItem& item : input.enumValues)
            options.push_back(item.text);
        // The options keep the order of enumValues. Only their texts are passed on; any number
        // tied to an item is not part of the description.
        mono_gc_wbarrier_generic_store(FieldOf<MonoObject*>(description, "enumOptions"),
                                       reinterpret_cast<MonoObject*>(StringVectorToScriptingArray(options)));
        // The slot address is the start of the array's data plus i elements, so input 2 goes to
        // the third slot. The array variant of the barrier does both the store and the notice to
        // the collector.
        mono_gc_wbarrier_set_arrayref(array, static_cast<MonoObject**>(GetScriptingArrayStart(array)) + i, description);
    }
    return array;
}

// ---- The substance processor ------------------------------------------------------------------------------------

void ProceduralMaterial_CUSTOM_StopRebuilds()
{
    // Static on the managed side, so there is no material to resolve. The queue belongs to the one
    // substance system, and clearing it is not limited to a single material's rebuilds.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ClearGenerationQueue();
}

// Constant for this player: it does not look at whether a substance system currently exists, which
// the other bindings check for themselves.
ScriptingBool ProceduralMaterial_Get_isSupported()
{
    return true;
}

int ProceduralMaterial_Get_substanceProcessorUsage()
{
    // Without a system the usage reads as 0, so a script cannot tell that case from a system whose
    // usage value is 0.
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr ? system->GetProcessorUsage() : 0;
}

void ProceduralMaterial_Set_substanceProcessorUsage(int usage)
{
    // With no system the value is dropped, not remembered for later, and the getter goes on
    // answering 0.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProcessorUsage(usage);
}

// ---- ProceduralTexture ----------------------------------------------------------------------------------------

int ProceduralTexture_CUSTOM_GetProceduralOutputType(MonoObject* self)
{
    // The ProceduralTexture bindings resolve their own type directly, since ProceduralSelf serves
    // materials only. The output type goes out as its numeric value.
    return ResolveSelf<ProceduralTexture>(self).GetType();
}

MonoObject* ProceduralTexture_CUSTOM_GetProceduralMaterial(MonoObject* self)
{
    // Leads from a generated texture back to its material, the reverse of GetGeneratedTextures.
    return ObjectToScriptingObject(ResolveSelf<ProceduralTexture>(self).GetProceduralMaterial());
}

ScriptingBool ProceduralTexture_CUSTOM_HasBeenGenerated(MonoObject* self)
{
    return ResolveSelf<ProceduralTexture>(self).HasBeenGenerated();
}

// x and y are not used: the pixels are the image's from its corner.
MonoArray* ProceduralTexture_CUSTOM_GetPixels32(MonoObject* self, int, int, int width, int height)
{
    ProceduralTexture& texture = ResolveSelf<ProceduralTexture>(self);
    // Sizes below 1 are raised to 1, so a width of 0 and a height of -5 give a 1 by 1 array with
    // one pixel. It also keeps a negative size from becoming a huge count in the size_t conversion
    // below.
    const int columns = std::max(width, 1);
    const int rows = std::max(height, 1);
    // Both factors are widened before multiplying: 65536 by 65536 is 4294967296, which does not
    // fit a 32-bit int but does fit a 64-bit size_t.
    MonoArray* colors = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color32,
                                       size_t(columns) * size_t(rows));
    // The pixels are written straight into the managed array's storage. The array must hold
    // columns times rows elements, and ColorRGBA32 must have the same layout as the managed colour
    // struct. The elements hold no references, so no write barrier is needed.
    texture.GetPixels32(columns, rows, static_cast<ColorRGBA32*>(GetScriptingArrayStart(colors)));
    return colors;
}

// Entry i here is bound to entry i of kProceduralBindingFunctions. Each text is the managed class
// and method name, so it must follow the managed declaration; the INTERNAL_CALL_ entries are the
// ones that take their value by address. The closing nullptr marks the end.
const char* const kProceduralBindingNames[] = {
    "ZeltaEngine.ProceduralMaterial::HasProceduralProperty",
    "ZeltaEngine.ProceduralMaterial::GetProceduralBoolean",
    "ZeltaEngine.ProceduralMaterial::SetProceduralBoolean",
    "ZeltaEngine.ProceduralMaterial::GetProceduralFloat",
    "ZeltaEngine.ProceduralMaterial::SetProceduralFloat",
    "ZeltaEngine.ProceduralMaterial::GetProceduralVector",
    "ZeltaEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
    "ZeltaEngine.ProceduralMaterial::GetProceduralColor",
    "ZeltaEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
    "ZeltaEngine.ProceduralMaterial::GetProceduralEnum",
    "ZeltaEngine.ProceduralMaterial::SetProceduralEnum",
    "ZeltaEngine.ProceduralMaterial::GetProceduralTexture",
    "ZeltaEngine.ProceduralMaterial::SetProceduralTexture",
    "ZeltaEngine.ProceduralMaterial::IsProceduralPropertyCached",
    "ZeltaEngine.ProceduralMaterial::CacheProceduralProperty",
    "ZeltaEngine.ProceduralMaterial::ClearCache",
    "ZeltaEngine.ProceduralMaterial::get_cacheSize",
    "ZeltaEngine.ProceduralMaterial::set_cacheSize",
    "ZeltaEngine.ProceduralMaterial::get_animationUpdateRate",
    "ZeltaEngine.ProceduralMaterial::set_animationUpdateRate",
    "ZeltaEngine.ProceduralMaterial::RebuildTextures",
    "ZeltaEngine.ProceduralMaterial::RebuildTexturesImmediately",
    "ZeltaEngine.ProceduralMaterial::get_isProcessing",
    "ZeltaEngine.ProceduralMaterial::get_isLoadTimeGenerated",
    "ZeltaEngine.ProceduralMaterial::set_isLoadTimeGenerated",
    "ZeltaEngine.ProceduralMaterial::get_loadingBehavior",
    "ZeltaEngine.ProceduralMaterial::get_preset",
    "ZeltaEngine.ProceduralMaterial::set_preset",
    "ZeltaEngine.ProceduralMaterial::GetGeneratedTextures",
    "ZeltaEngine.ProceduralMaterial::GetGeneratedTexture",
    "ZeltaEngine.ProceduralMaterial::get_isReadable",
    "ZeltaEngine.ProceduralMaterial::set_isReadable",
    "ZeltaEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
    "ZeltaEngine.ProceduralMaterial::StopRebuilds",
    "ZeltaEngine.ProceduralMaterial::get_isSupported",
    "ZeltaEngine.ProceduralMaterial::get_substanceProcessorUsage",
    "ZeltaEngine.ProceduralMaterial::set_substanceProcessorUsage",
    "ZeltaEngine.ProceduralTexture::GetProceduralOutputType",
    "ZeltaEngine.ProceduralTexture::GetProceduralMaterial",
    "ZeltaEngine.ProceduralTexture::HasBeenGenerated",
    "ZeltaEngine.ProceduralTexture::GetPixels32",
    nullptr,
};

// Must stay in the order of the names above. The entries are untyped pointers, so the compiler
// cannot notice a managed method paired with a function of another signature.
const void* const kProceduralBindingFunctions[] = {
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_HasProceduralProperty),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralBoolean),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_SetProceduralBoolean),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralFloat),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_SetProceduralFloat),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralVector),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralColor),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralEnum),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_SetProceduralEnum),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralTexture),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_SetProceduralTexture),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_IsProceduralPropertyCached),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_CacheProceduralProperty),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_ClearCache),
    BINDING_FUNCTION(ProceduralMaterial_Get_cacheSize),
    BINDING_FUNCTION(ProceduralMaterial_Set_cacheSize),
    BINDING_FUNCTION(ProceduralMaterial_Get_animationUpdateRate),
    BINDING_FUNCTION(ProceduralMaterial_Set_animationUpdateRate),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_RebuildTextures),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_RebuildTexturesImmediately),
    BINDING_FUNCTION(ProceduralMaterial_Get_isProcessing),
    BINDING_FUNCTION(ProceduralMaterial_Get_isLoadTimeGenerated),
    BINDING_FUNCTION(ProceduralMaterial_Set_isLoadTimeGenerated),
    BINDING_FUNCTION(ProceduralMaterial_Get_loadingBehavior),
    BINDING_FUNCTION(ProceduralMaterial_Get_preset),
    BINDING_FUNCTION(ProceduralMaterial_Set_preset),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetGeneratedTextures),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetGeneratedTexture),
    BINDING_FUNCTION(ProceduralMaterial_Get_isReadable),
    BINDING_FUNCTION(ProceduralMaterial_Set_isReadable),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions),
    BINDING_FUNCTION(ProceduralMaterial_CUSTOM_StopRebuilds),
    BINDING_FUNCTION(ProceduralMaterial_Get_isSupported),
    BINDING_FUNCTION(ProceduralMaterial_Get_substanceProcessorUsage),
    BINDING_FUNCTION(ProceduralMaterial_Set_substanceProcessorUsage),
    BINDING_FUNCTION(ProceduralTexture_CUSTOM_GetProceduralOutputType),
    BINDING_FUNCTION(ProceduralTexture_CUSTOM_GetProceduralMaterial),
    BINDING_FUNCTION(ProceduralTexture_CUSTOM_HasBeenGenerated),
    BINDING_FUNCTION(ProceduralTexture_CUSTOM_GetPixels32),
    nullptr,
};
// Catches an entry added to one table only; it cannot see two entries that have changed places.
static_assert(std::size(kProceduralBindingNames) == std::size(kProceduralBindingFunctions));
// 41 names and the terminator make 42 entries: 37 for ProceduralMaterial and 4 for
// ProceduralTexture. Adding or removing a binding means changing this number too, which also
// catches an entry dropped from both tables at once.
static_assert(std::size(kProceduralBindingNames) == 41 + 1, "the procedural group holds 41 names");
} // namespace

void Export_ZeltaEngineProceduralMaterial()
{
    // Scripts can reach the bindings above only after this has run, since the functions are local
    // to this file and are exposed through the two tables alone.
    RegisterInternalCallTable(kProceduralBindingNames, kProceduralBindingFunctions);
}
