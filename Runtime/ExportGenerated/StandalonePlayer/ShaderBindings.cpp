// Bindings of ZeltaEngine.Shader: finding shaders, their level of detail and render queue, and the
// global shader state (keywords and the global property sheet) that every material sees.

#include "Runtime/Camera/Drawing/ShaderWarmup.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>

namespace
{
// Looks the shader up by name through the script mapper, unlike FindBuiltin, which asks the
// builtin resources.
MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    // The mapper can be absent; a script then gets null, as if there were no such shader, and
    // nothing is raised.
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? ObjectToScriptingObject(mapper->FindShader(ScriptingStringToCpp(name))) : nullptr;
}

MonoObject* Shader_CUSTOM_FindBuiltin(MonoString* name)
{
    return ObjectToScriptingObject(GetBuiltinResourceManager().GetResource<Shader>(ScriptingStringToCpp(name)));
}

// The answer is turned into exactly 1 or 0 for the managed side.
ScriptingBool Shader_Get_isSupported(MonoObject* self)
{
    return ResolveSelf<Shader>(self).IsSupported() ? 1 : 0;
}

// Changes the one global keyword set. The name is first mapped to an index, and DisableKeyword
// maps it the same way, so a pair of calls with the same name acts on the same keyword.
void Shader_CUSTOM_EnableKeyword(MonoString* keyword)
{
    // The converted string is a temporary that lives until the whole statement ends, which keeps
    // the c_str pointer valid during the lookup.
    EnableShaderKeyword(g_ShaderKeywords, GetShaderKeywordIndex(ScriptingStringToCpp(keyword).c_str()));
}

void Shader_CUSTOM_DisableKeyword(MonoString* keyword)
{
    DisableShaderKeyword(g_ShaderKeywords, GetShaderKeywordIndex(ScriptingStringToCpp(keyword).c_str()));
}

int Shader_Get_maximumLOD(MonoObject* self)
{
    return ResolveSelf<Shader>(self).GetMaximumLOD();
}

// Limits this shader alone; the global variant below takes no shader and sets a separate, shared
// limit.
void Shader_Set_maximumLOD(MonoObject* self, int lod)
{
    ResolveSelf<Shader>(self).SetMaximumLOD(lod);
}

int Shader_Get_globalMaximumLOD()
{
    return GetGlobalMaximumLOD();
}

void Shader_Set_globalMaximumLOD(int lod)
{
    SetGlobalMaximumLOD(lod);
}

// Reads the queue from the parsed form, not from the shader object itself.
int Shader_Get_renderQueue(MonoObject* self)
{
    Shader& shader = ResolveSelf<Shader>(self);
    // Must come first: the parsed form is dereferenced on the next line without a check.
    shader.EnsureParsed();
    return shader.GetParsedForm()->GetRenderQueue();
}

// The color arrives by pointer, as the INTERNAL_CALL form passes structs, and is stored as a plain
// vector property. No color conversion happens here.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(MonoString* name, const ColorRGBAf* color)
{
    GetGlobalProperties().SetVector(ScriptingStringToFastPropertyName(name), color->GetPtr());
}

void Shader_CUSTOM_SetGlobalFloat(MonoString* name, float value)
{
    GetGlobalProperties().SetFloat(ScriptingStringToFastPropertyName(name), value);
}

// A null argument, or one that is no texture, is ignored: the property keeps the texture it had,
// so this call cannot clear it.
void Shader_CUSTOM_SetGlobalTexture(MonoString* name, MonoObject* texture)
{
    if (Texture* resolved = ResolveScriptingWrapper<Texture>(texture))
        GetGlobalProperties().SetTexture(ScriptingStringToFastPropertyName(name), resolved);
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(MonoString* name, const Matrix4x4f* matrix)
{
    GetGlobalProperties().SetMatrix(ScriptingStringToFastPropertyName(name), 1, matrix->GetPtr());
}

// The texture environment is created when the name has none yet, so the mode may be set before any
// texture is.
void Shader_CUSTOM_SetGlobalTexGenMode(MonoString* name, int mode)
{
    GetGlobalProperties().GetOrCreateTexEnv(ScriptingStringToFastPropertyName(name)).texEnv->SetTexGen(mode);
}

// Ties a texture property to the name of the matrix property that transforms its coordinates.
// Empty names are logged and refused without raising an exception.
void Shader_CUSTOM_SetGlobalTextureMatrixName(MonoString* propertyName, MonoString* matrixName)
{
    // Both names are checked before GetOrCreateTexEnv, so a refused call leaves no new entry in
    // the global sheet.
    if (GetScriptingStringLength(propertyName) == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (GetScriptingStringLength(matrixName) == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    TexEnv& texEnv = *GetGlobalProperties().GetOrCreateTexEnv(ScriptingStringToFastPropertyName(propertyName)).texEnv;
    // Only the name is stored, not a matrix; the matrix's value is set separately, under that
    // name.
    texEnv.matrixName = ScriptingStringToFastPropertyName(matrixName);
}

// The sheet receives the handle taken from the managed buffer, not the managed object.
void Shader_CUSTOM_SetGlobalBuffer(MonoString* name, MonoObject* buffer)
{
    GetGlobalProperties().SetBuffer(ScriptingStringToFastPropertyName(name), GetScriptingComputeBufferHandle(buffer));
}

// Returns the index inside the property name, made by the same conversion the setters above use,
// so a name and its ID stand for the same property.
int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    return ScriptingStringToFastPropertyName(name).index;
}

void Shader_CUSTOM_WarmupAllShaders()
{
    WarmupAllShaders();
}

// The names are those the managed class declares, so they lack the CUSTOM part of the C++ names.
// Order matters: each entry belongs to the function at the same index in the next table.
const char* const kShaderBindingNames[] = {
    "ZeltaEngine.Shader::Find",
    "ZeltaEngine.Shader::FindBuiltin",
    "ZeltaEngine.Shader::get_isSupported",
    "ZeltaEngine.Shader::EnableKeyword",
    "ZeltaEngine.Shader::DisableKeyword",
    "ZeltaEngine.Shader::get_maximumLOD",
    "ZeltaEngine.Shader::set_maximumLOD",
    "ZeltaEngine.Shader::get_globalMaximumLOD",
    "ZeltaEngine.Shader::set_globalMaximumLOD",
    "ZeltaEngine.Shader::get_renderQueue",
    "ZeltaEngine.Shader::INTERNAL_CALL_SetGlobalColor",
    "ZeltaEngine.Shader::SetGlobalFloat",
    "ZeltaEngine.Shader::SetGlobalTexture",
    "ZeltaEngine.Shader::INTERNAL_CALL_SetGlobalMatrix",
    "ZeltaEngine.Shader::SetGlobalTexGenMode",
    "ZeltaEngine.Shader::SetGlobalTextureMatrixName",
    "ZeltaEngine.Shader::SetGlobalBuffer",
    "ZeltaEngine.Shader::PropertyToID",
    "ZeltaEngine.Shader::WarmupAllShaders",
    nullptr,
};

const void* const kShaderBindingFunctions[] = {
    BINDING_FUNCTION(Shader_CUSTOM_Find),
    BINDING_FUNCTION(Shader_CUSTOM_FindBuiltin),
    BINDING_FUNCTION(Shader_Get_isSupported),
    BINDING_FUNCTION(Shader_CUSTOM_EnableKeyword),
    BINDING_FUNCTION(Shader_CUSTOM_DisableKeyword),
    BINDING_FUNCTION(Shader_Get_maximumLOD),
    BINDING_FUNCTION(Shader_Set_maximumLOD),
    BINDING_FUNCTION(Shader_Get_globalMaximumLOD),
    BINDING_FUNCTION(Shader_Set_globalMaximumLOD),
    BINDING_FUNCTION(Shader_Get_renderQueue),
    BINDING_FUNCTION(Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor),
    BINDING_FUNCTION(Shader_CUSTOM_SetGlobalFloat),
    BINDING_FUNCTION(Shader_CUSTOM_SetGlobalTexture),
    BINDING_FUNCTION(Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix),
    BINDING_FUNCTION(Shader_CUSTOM_SetGlobalTexGenMode),
    BINDING_FUNCTION(Shader_CUSTOM_SetGlobalTextureMatrixName),
    BINDING_FUNCTION(Shader_CUSTOM_SetGlobalBuffer),
    BINDING_FUNCTION(Shader_CUSTOM_PropertyToID),
    BINDING_FUNCTION(Shader_CUSTOM_WarmupAllShaders),
    nullptr,
};
// Catches an entry added to one table only; it cannot notice entries in a different order.
static_assert(std::size(kShaderBindingNames) == std::size(kShaderBindingFunctions));
} // namespace

void RegisterShaderBindings()
{
    RegisterInternalCallTable(kShaderBindingNames, kShaderBindingFunctions);
}
