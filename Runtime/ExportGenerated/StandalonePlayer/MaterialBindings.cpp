// Bindings of ZeltaEngine.Material: materials scripts create (from shader text, a shader or another
// material), their named properties, keywords, tags, passes and render queue.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Drawing/ShaderPassQuality.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <iterator>
#include <string>
#include <vector>

// Connects managed material objects to the native Material. Most bindings resolve the managed
// object to its native one, turn a property name into a fast property name, forward the call and
// convert the result back for the script. Two parallel tables pair managed method names with these
// functions, and RegisterMaterialBindings hands both over. SetPass also records the material and
// its channels in the state returned here, a function-local static built on the first call and
// shared by all who ask for it.
ScriptingImmediateState& GetScriptingImmediateState()
{
    static ScriptingImmediateState s_State;
    return s_State;
}

namespace
{
// Yields a reference, so the bindings below use the result without a null test. Arguments that may
// be null go through ResolveScriptingWrapper instead, which yields a pointer.
Material& ResolveMaterial(MonoObject* self)
{
    return ResolveSelf<Material>(self);
}

MonoObject* Material_Get_shader(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveMaterial(self).GetShader());
}

void Material_Set_shader(MonoObject* self, MonoObject* shader)
{
    // Looked up as a pointer and passed on untested, so a null result reaches SetShader as null.
    Shader* resolved = ResolveScriptingWrapper<Shader>(shader);
    ResolveMaterial(self).SetShader(resolved);
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* name, const ColorRGBAf* color)
{
    // The colour arrives by address and is read without a test, so the managed side must pass a
    // valid one.
    ResolveMaterial(self).SetColor(ScriptingStringToFastPropertyName(name), *color);
}

ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, MonoString* name)
{
    return ResolveMaterial(self).GetColor(ScriptingStringToFastPropertyName(name));
}

void Material_CUSTOM_SetTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    Texture* resolved = ResolveScriptingWrapper<Texture>(texture);
    // A null texture becomes instance ID 0, so assigning null from a script still performs the
    // SetTexture call rather than reading an ID through a null pointer.
    ResolveMaterial(self).SetTexture(ScriptingStringToFastPropertyName(name),
                                     TextureRef::FromInstanceID(resolved != nullptr ? resolved->GetInstanceID() : 0));
}

MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* name)
{
    const TextureRef texture = ResolveMaterial(self).GetTexture(ScriptingStringToFastPropertyName(name));
    // The material yields a reference that is used only for its instance ID; that ID is wrapped in
    // a PPtr to find the managed object handed to the script.
    return StoredReferenceToScriptingObject(PPtr<Texture>::FromInstanceID(texture.GetInstanceID()),
                                            "m_Texture");
}

// Element first, second of a texture's placement (scale, offset, pivot, rotation); the defaults when the
// material has no such texture.
Vector2f TexturePlacement(MonoObject* self, MonoString* name, int first, const Vector2f& fallback)
{
    Material& material = ResolveMaterial(self);
    const TexEnv* texEnv = material.GetProperties().GetTexEnv(ScriptingStringToFastPropertyName(name));
    // Two neighbouring floats are read from one flat array: first = 0 gives the scale from
    // elements 0 and 1, 2 gives the offset from 2 and 3, 4 gives the pivot from 4 and 5. The index
    // is not checked, so callers must pass the start of a pair.
    return texEnv != nullptr ? Vector2f(texEnv->GetPlacement()[first], texEnv->GetPlacement()[first + 1]) : fallback;
}

void Material_CUSTOM_Internal_GetTextureOffset(MonoObject* self, MonoString* name, Vector2f* output)
{
    *output = TexturePlacement(self, name, 2, Vector2f(0, 0));
}

// The fallback is (1, 1), the neutral scale, while offset and pivot fall back to (0, 0).
void Material_CUSTOM_Internal_GetTextureScale(MonoObject* self, MonoString* name, Vector2f* output)
{
    *output = TexturePlacement(self, name, 0, Vector2f(1, 1));
}

void Material_CUSTOM_Internal_GetTexturePivot(MonoObject* self, MonoString* name, Vector2f* output)
{
    *output = TexturePlacement(self, name, 4, Vector2f(0, 0));
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name, const Vector2f* offset)
{
    ResolveMaterial(self).SetTextureOffset(ScriptingStringToFastPropertyName(name), *offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name, const Vector2f* scale)
{
    ResolveMaterial(self).SetTextureScale(ScriptingStringToFastPropertyName(name), *scale);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, MonoString* name, const Matrix4x4f* matrix)
{
    ResolveMaterial(self).SetMatrix(ScriptingStringToFastPropertyName(name), matrix->GetPtr());
}

Matrix4x4f Material_CUSTOM_GetMatrix(MonoObject* self, MonoString* name)
{
    // Filled only by the GetMatrix call below, which writes through the pointer to the matrix's
    // floats.
    Matrix4x4f matrix;
    ResolveMaterial(self).GetMatrix(ScriptingStringToFastPropertyName(name), matrix.GetPtr());
    return matrix;
}

void Material_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value)
{
    ResolveMaterial(self).SetFloat(ScriptingStringToFastPropertyName(name), value);
}

void Material_CUSTOM_SetBuffer(MonoObject* self, MonoString* name, MonoObject* buffer)
{
    // The material receives the handle taken from the managed buffer, not the managed object
    // itself.
    ResolveMaterial(self).SetBuffer(ScriptingStringToFastPropertyName(name), GetScriptingComputeBufferHandle(buffer));
}

float Material_CUSTOM_GetFloat(MonoObject* self, MonoString* name)
{
    return ResolveMaterial(self).GetFloat(ScriptingStringToFastPropertyName(name));
}

ScriptingBool Material_CUSTOM_HasProperty(MonoObject* self, MonoString* name)
{
    return ResolveMaterial(self).HasProperty(ScriptingStringToFastPropertyName(name)) ? 1 : 0;
}

MonoString* Material_CUSTOM_GetTag(MonoObject* self, MonoString* tag, ScriptingBool searchFallbacks,
                                   MonoString* defaultValue)
{
    Material& material = ResolveMaterial(self);
    // The flag is inverted because the native parameter has the opposite sense: a script passing
    // true for searchFallbacks sends false. If GetTag returns a temporary string, it lives until
    // the end of this whole expression, so the c_str pointer stays valid while the managed string
    // is made.
    return ScriptingStringNew(material
                                  .GetTag(ScriptingStringToCpp(tag), !ScriptingBoolIsTrue(searchFallbacks),
                                          ScriptingStringToCpp(defaultValue))
                                  .c_str());
}

void Material_CUSTOM_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    Material& from = ResolveMaterial(start);
    Material& to = ResolveMaterial(end);
    ResolveMaterial(self).Lerp(from, to, t); // t is clamped to 0..1 there
}

int Material_Get_passCount(MonoObject* self)
{
    return ResolveMaterial(self).GetPassCount();
}

// A negative pass is as invalid as one past the last.
ScriptingBool Material_CUSTOM_SetPass(MonoObject* self, int pass)
{
    Material& material = ResolveMaterial(self);
    const int passCount = material.GetPassCount();
    // With two passes, 0 and 1 are accepted, while -1 and 2 are logged and give 0. A material with
    // no passes refuses every index.
    if (pass < 0 || pass >= passCount)
    {
        ErrorString(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                           material.GetName(), passCount));
        return 0;
    }
    // Tested after the range check, so the pass index is already known to be valid here. A refusal
    // gives 0 without a message and, like the range failure, leaves the shared state as the
    // previous call set it.
    if (!IsShaderPassAllowed(pass, material))
        return 0;
    ScriptingImmediateState& state = GetScriptingImmediateState();
    // Written before the outcome is known: if the native SetPass yields null, the state holds this
    // material's ID together with null channels.
    state.materialInstanceID = material.GetInstanceID();
    state.channels = material.SetPass(pass, 0, true);
    // The channels pointer doubles as the success flag reported to the script.
    return state.channels != nullptr ? 1 : 0;
}

int Material_Get_renderQueue(MonoObject* self)
{
    return ResolveMaterial(self).GetRenderQueue();
}

void Material_Set_renderQueue(MonoObject* self, int queue)
{
    ResolveMaterial(self).SetRenderQueue(queue);
}

void Material_CUSTOM_Internal_CreateWithString(MonoObject* self, MonoString* contents)
{
    // Comes before creation, so that a wrapper rejected here stops the call before a material
    // exists with nothing to connect it to. The other two constructors keep the same order.
    RequireWrapperToConnect(self);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterialFromSource(ScriptingStringToCpp(contents), 0));
}

void Material_CUSTOM_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    RequireWrapperToConnect(self);
    // Resolved to a reference, unlike in the shader setter, because creation takes the address of
    // an actual shader.
    Shader& resolved = ResolveSelf<Shader>(shader);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterial(&resolved, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    RequireWrapperToConnect(self);
    // The source is resolved before the copy is made, so the new material is built from an
    // existing native one and only then connected to self.
    Material& resolved = ResolveMaterial(source);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterialCopy(resolved, 0));
}

void Material_CUSTOM_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* source)
{
    Material* resolved = ResolveScriptingWrapper<Material>(source);
    // A null source is reported and ignored. The test comes before self is resolved, so the target
    // is left unchanged.
    if (resolved == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    ResolveMaterial(self).CopyPropertiesFromMaterial(*resolved);
}

MonoArray* Material_Get_shaderKeywords(MonoObject* self)
{
    // The script gets a converted array, so editing its elements does not reach the material until
    // the array is assigned back.
    return StringVectorToScriptingArray(ResolveMaterial(self).GetShaderKeywords());
}

void Material_Set_shaderKeywords(MonoObject* self, MonoArray* keywords)
{
    Material& material = ResolveMaterial(self);
    std::vector<std::string> strings;
    // A null array counts as size 0, so assigning null hands an empty list to SetShaderKeywords,
    // just as an empty array does.
    for (int i = 0; i < GetScriptingArraySizeOrZero(keywords); ++i)
        strings.push_back(ScriptingStringToCpp(static_cast<MonoString**>(GetScriptingArrayStart(keywords))[i]));
    material.SetShaderKeywords(strings);
}

// Entry i names the method served by entry i of the function table, so an addition, removal or
// move must be made in both. The closing nullptr marks the end of the list.
const char* const kMaterialBindingNames[] = {
    "ZeltaEngine.Material::get_shader",
    "ZeltaEngine.Material::set_shader",
    "ZeltaEngine.Material::INTERNAL_CALL_SetColor",
    "ZeltaEngine.Material::GetColor",
    "ZeltaEngine.Material::SetTexture",
    "ZeltaEngine.Material::GetTexture",
    "ZeltaEngine.Material::Internal_GetTextureOffset",
    "ZeltaEngine.Material::INTERNAL_CALL_SetTextureOffset",
    "ZeltaEngine.Material::Internal_GetTextureScale",
    "ZeltaEngine.Material::INTERNAL_CALL_SetTextureScale",
    "ZeltaEngine.Material::Internal_GetTexturePivot",
    "ZeltaEngine.Material::INTERNAL_CALL_SetMatrix",
    "ZeltaEngine.Material::GetMatrix",
    "ZeltaEngine.Material::SetFloat",
    "ZeltaEngine.Material::GetFloat",
    "ZeltaEngine.Material::SetBuffer",
    "ZeltaEngine.Material::HasProperty",
    "ZeltaEngine.Material::GetTag",
    "ZeltaEngine.Material::Lerp",
    "ZeltaEngine.Material::get_passCount",
    "ZeltaEngine.Material::SetPass",
    "ZeltaEngine.Material::get_renderQueue",
    "ZeltaEngine.Material::set_renderQueue",
    "ZeltaEngine.Material::Internal_CreateWithString",
    "ZeltaEngine.Material::Internal_CreateWithShader",
    "ZeltaEngine.Material::Internal_CreateWithMaterial",
    "ZeltaEngine.Material::CopyPropertiesFromMaterial",
    "ZeltaEngine.Material::get_shaderKeywords",
    "ZeltaEngine.Material::set_shaderKeywords",
    nullptr,
};

// Follows the order of the name table, not that of the definitions above: each texture setter, for
// instance, sits right after its getter. Entries are untyped pointers, so the compiler cannot
// notice two that are swapped, and a script call would then reach a function with other
// parameters.
const void* const kMaterialBindingFunctions[] = {
    BINDING_FUNCTION(Material_Get_shader),
    BINDING_FUNCTION(Material_Set_shader),
    BINDING_FUNCTION(Material_CUSTOM_INTERNAL_CALL_SetColor),
    BINDING_FUNCTION(Material_CUSTOM_GetColor),
    BINDING_FUNCTION(Material_CUSTOM_SetTexture),
    BINDING_FUNCTION(Material_CUSTOM_GetTexture),
    BINDING_FUNCTION(Material_CUSTOM_Internal_GetTextureOffset),
    BINDING_FUNCTION(Material_CUSTOM_INTERNAL_CALL_SetTextureOffset),
    BINDING_FUNCTION(Material_CUSTOM_Internal_GetTextureScale),
    BINDING_FUNCTION(Material_CUSTOM_INTERNAL_CALL_SetTextureScale),
    BINDING_FUNCTION(Material_CUSTOM_Internal_GetTexturePivot),
    BINDING_FUNCTION(Material_CUSTOM_INTERNAL_CALL_SetMatrix),
    BINDING_FUNCTION(Material_CUSTOM_GetMatrix),
    BINDING_FUNCTION(Material_CUSTOM_SetFloat),
    BINDING_FUNCTION(Material_CUSTOM_GetFloat),
    BINDING_FUNCTION(Material_CUSTOM_SetBuffer),
    BINDING_FUNCTION(Material_CUSTOM_HasProperty),
    BINDING_FUNCTION(Material_CUSTOM_GetTag),
    BINDING_FUNCTION(Material_CUSTOM_Lerp),
    BINDING_FUNCTION(Material_Get_passCount),
    BINDING_FUNCTION(Material_CUSTOM_SetPass),
    BINDING_FUNCTION(Material_Get_renderQueue),
    BINDING_FUNCTION(Material_Set_renderQueue),
    BINDING_FUNCTION(Material_CUSTOM_Internal_CreateWithString),
    BINDING_FUNCTION(Material_CUSTOM_Internal_CreateWithShader),
    BINDING_FUNCTION(Material_CUSTOM_Internal_CreateWithMaterial),
    BINDING_FUNCTION(Material_CUSTOM_CopyPropertiesFromMaterial),
    BINDING_FUNCTION(Material_Get_shaderKeywords),
    BINDING_FUNCTION(Material_Set_shaderKeywords),
    nullptr,
};
// Catches an entry added to only one table. Equal lengths do not prove equal order, which must be
// checked by eye.
static_assert(std::size(kMaterialBindingNames) == std::size(kMaterialBindingFunctions));
} // namespace

void RegisterMaterialBindings()
{
    RegisterInternalCallTable(kMaterialBindingNames, kMaterialBindingFunctions);
}
