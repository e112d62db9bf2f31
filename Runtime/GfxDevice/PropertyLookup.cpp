/*
 * Walks a fixed chain of stores for a property name and stops at the first that answers, handing
 * back a pointer into that store with a tag naming it. Floats and vectors share one template,
 * matrices add a size test, and texture environments add a test of texture and dimension plus a
 * detour through a fallback name. The global sheet and the default environments are file-level
 * pointers filled on request and emptied by CleanupGlobalProperties, so a pointer into them must
 * not be kept across that call.
 */
#include "Runtime/GfxDevice/PropertyLookup.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TextureBinding.h"

#include <algorithm>

namespace
{
// Made by GetGlobalProperties; CleanupGlobalProperties gives the reference back with Release
// instead of deleting.
ShaderPropertySheet* g_GlobalProperties = nullptr;
// Indexed by dimension; a slot stays null until GetDefaultTexEnv fills it.
TexEnv* g_DefaultTexEnvs[kTexDimCount] = {};

// Four floats, so one constant serves both a float and a vector lookup.
const float kLookupZeroValues[4] = {0, 0, 0, 0};
const float kLookupIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The device's built-in values; null without a device (then nothing is built in).
BuiltinShaderParamValues* BuiltinValues()
{
    return IsGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}

// A built-in texture environment of a tagged name (any tag) whose index lies in the table; null otherwise.
TexEnv* BuiltinTexEnv(FastPropertyName name)
{
    if (!name.IsBuiltin() || name.BuiltinIndex() >= kShaderTexEnvCount)
        return nullptr;
    BuiltinShaderParamValues* values = BuiltinValues();
    return values ? values->texEnvs[name.BuiltinIndex()] : nullptr;
}

// Null is allowed and fails, so lookup results can be passed straight in. Texture ID 0 counts as
// empty, which sends the search on to the next store.
bool IsAcceptable(const TexEnv* texEnv, int dimension)
{
    return texEnv && texEnv->assignedTextureID != 0 &&
           (dimension == kTexDimAny || texEnv->boundDimension == dimension);
}

// A float or vector from the built-in vectors, the sheet, then the global sheet.
template <class GetFunction>
ValueLookup FindValue(const ShaderPropertySheet* sheet, FastPropertyName name, GetFunction get)
{
    if (!name.IsValid())
        return {kLookupZeroValues, kPropertyUnnamed};
    // With a device a built-in name is settled here and the sheets are not asked; without one it
    // falls through to them.
    if (name.IsBuiltin())
    {
        if (BuiltinShaderParamValues* values = BuiltinValues())
            return {values->GetVectorParam(name.BuiltinIndex()), kPropertyFromBuiltin};
    }
    if (sheet)
    {
        if (const float* found = get(*sheet, name))
            return {found, kPropertyFromSheet};
    }
    if (const float* found = get(GetGlobalProperties(), name))
        return {found, kPropertyFromGlobal};
    return {kLookupZeroValues, kPropertyNotFound};
}
} // namespace

// A built-in name answers with a vector here too, so a float read from it is the first component.
ValueLookup FindFloatProperty(const ShaderPropertySheet* sheet, FastPropertyName name)
{
    return FindValue(sheet, name, [](const ShaderPropertySheet& s, FastPropertyName n) { return s.GetFloat(n); });
}

ValueLookup FindVectorProperty(const ShaderPropertySheet* sheet, FastPropertyName name)
{
    return FindValue(sheet, name, [](const ShaderPropertySheet& s, FastPropertyName n) { return s.GetVector(n); });
}

// The returned count never exceeds wantedCount, whichever store answers.
MatrixLookup FindMatrixProperty(const ShaderPropertySheet* sheet, FastPropertyName name, int wantedCount)
{
    const int identityCount = std::min(wantedCount, 16);
    if (!name.IsValid())
        return {kLookupIdentityMatrix, identityCount, kPropertyUnnamed};
    if (name.IsBuiltin() && name.BuiltinIndex() < kShaderMatCount)
    {
        if (BuiltinShaderParamValues* values = BuiltinValues())
            return {values->GetMatrixParam(name.BuiltinIndex()), identityCount, kPropertyFromBuiltin};
    }
    // A stored array shorter than wanted is no answer, unless more than a matrix is wanted.
    const ShaderPropertySheet* sheets[2] = {sheet, &GetGlobalProperties()};
    // Runs parallel to sheets: index i tags the sheet that answered.
    const PropertySource sources[2] = {kPropertyFromSheet, kPropertyFromGlobal};
    for (int i = 0; i < 2; ++i)
    {
        if (!sheets[i])
            continue;
        int stored = 0;
        const float* found = sheets[i]->GetMatrix(name, &stored);
        // Wanting 16 with 12 stored moves on to the next sheet; wanting 32 with 16 stored is
        // accepted with a count of 16; wanting 12 with 16 stored gives 12.
        if (found && (wantedCount > 16 || stored >= wantedCount))
            return {found, std::min(stored, wantedCount), sources[i]};
    }
    return {kLookupIdentityMatrix, identityCount, kPropertyNotFound};
}

TexEnvLookup FindTexEnvProperty(const ShaderPropertySheet* sheet, FastPropertyName name, int dimension)
{
    // An unsuitable built-in environment does not end the search; the sheets are asked next.
    if (TexEnv* builtin = BuiltinTexEnv(name))
    {
        if (IsAcceptable(builtin, dimension))
            return {builtin, kPropertyFromBuiltin};
    }
    TexEnv* own = sheet ? sheet->GetTexEnv(name) : nullptr;
    if (IsAcceptable(own, dimension))
        return {own, kPropertyFromSheet};
    // The sheet knows the name but has no fitting texture: its default name is tried before the
    // global value of the name itself.
    if (own && own->defaultTextureName.IsValid())
    {
        FastPropertyName fallback = own->defaultTextureName;
        // A fallback naming an existing built-in environment is judged by that alone; the global
        // sheet is asked for it just when there is none.
        if (TexEnv* builtin = BuiltinTexEnv(fallback))
        {
            if (IsAcceptable(builtin, dimension))
                return {builtin, kPropertyFromBuiltin};
        }
        else
        {
            TexEnv* global = GetGlobalProperties().GetTexEnv(fallback);
            if (IsAcceptable(global, dimension))
                return {global, kPropertyFromGlobal};
        }
    }
    TexEnv* global = GetGlobalProperties().GetTexEnv(name);
    if (IsAcceptable(global, dimension))
        return {global, kPropertyFromGlobal};
    return {&GetDefaultTexEnv(dimension), kPropertyNotFound};
}

// Buffers have neither a built-in step nor a neutral default, so a miss gives null.
BufferLookup FindBufferProperty(const ShaderPropertySheet* sheet, FastPropertyName name)
{
    if (!name.IsValid())
        return {nullptr, kPropertyUnnamed};
    if (sheet)
    {
        if (const ComputeBufferID* found = sheet->GetBuffer(name))
            return {found, kPropertyFromSheet};
    }
    if (const ComputeBufferID* found = GetGlobalProperties().GetBuffer(name))
        return {found, kPropertyFromGlobal};
    return {nullptr, kPropertyNotFound};
}

void FindTextureForBinding(const ShaderPropertySheet* sheet, FastPropertyName name, int& outDimension,
                           int& outTexGen)
{
    // Set first, so that the early returns below leave -1 in both.
    outDimension = outTexGen = -1;
    if (!name.IsValid())
        return;
    const TexEnv* found = nullptr;
    // A name inside the built-in table is answered by the device alone. No texture is required
    // here, unlike in FindTexEnvProperty: an empty environment still reports its dimension.
    if (name.IsBuiltin() && name.BuiltinIndex() < kShaderTexEnvCount)
        found = BuiltinTexEnv(name);
    else
    {
        found = sheet ? sheet->GetTexEnv(name) : nullptr;
        if (!found)
            found = GetGlobalProperties().GetTexEnv(name);
    }
    if (!found)
        return;
    outDimension = found->boundDimension;
    outTexGen = found->texGenMode;
}

TexEnv* FindTexEnvForBinding(const TextureBinding& stage, const ShaderPropertySheet* sheet)
{
    FastPropertyName name;
    name.index = stage.textureName;
    TexEnv* found = FindTexEnvProperty(sheet, name, kTexDimAny).texEnv;
    // The matrix name is written into the stored environment itself, so later users of that
    // environment see it too.
    if (stage.matrixName != -1)
    {
        found->matrixName.index = stage.matrixName;
        found->identityMatrix = false;
    }
    return found;
}

ShaderPropertySheet& GetGlobalProperties()
{
    if (!g_GlobalProperties)
        g_GlobalProperties = new ShaderPropertySheet();
    return *g_GlobalProperties;
}

TexEnv& GetDefaultTexEnv(int dimension)
{
    // An out-of-range dimension shares the slot of kTexDimAny, which keeps the index inside the
    // table.
    if (dimension < 0 || dimension >= kTexDimCount)
        dimension = kTexDimAny;
    if (!g_DefaultTexEnvs[dimension])
    {
        TexEnv* texEnv = new TexEnv();
        texEnv->declaredDimension = texEnv->boundDimension = dimension;
        g_DefaultTexEnvs[dimension] = texEnv;
    }
    return *g_DefaultTexEnvs[dimension];
}

// Pointers are nulled after freeing, so a second call does nothing and a later request builds new
// objects.
void CleanupGlobalProperties()
{
    if (g_GlobalProperties)
        g_GlobalProperties->Release();
    g_GlobalProperties = nullptr;
    for (TexEnv*& texEnv : g_DefaultTexEnvs)
    {
        delete texEnv;
        texEnv = nullptr;
    }
}
