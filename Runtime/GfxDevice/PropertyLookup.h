#pragma once
// Property lookup: where render state, program parameters and devices find a property's value, in the
// order built-in device value, the given sheet, the global sheet, a neutral default. Each lookup tells
// where the value came from, so that a recorded display list knows which values to look up again.
//
// Also here: the global property sheet (values set for all shaders at once) and the default texture
// environment of each dimension, used where nothing acceptable is found.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
class TexEnv;
struct TextureBinding;

enum PropertySource
{
    kPropertyFromSheet = 0,
    kPropertyFromGlobal = 1,
    kPropertyFromBuiltin = 2,
    kPropertyUnnamed = 3, // the name is -1
    kPropertyNotFound = 4
};

// values points at the stored floats (1 for a float, 4 for a vector), or at a neutral constant.
struct ValueLookup
{
    const float* values;
    PropertySource source;
};
struct MatrixLookup
{
    const float* values;
    int count; // usable floats
    PropertySource source;
};
struct TexEnvLookup
{
    TexEnv* texEnv; // never null: the default environment of the dimension when nothing fits
    PropertySource source;
};
struct BufferLookup
{
    const ComputeBufferID* buffer; // null when none
    PropertySource source;
};

// sheet may be null (only the built-in values and the global sheet are asked).
ValueLookup FindFloatProperty(const ShaderPropertySheet* sheet, FastPropertyName name);
ValueLookup FindVectorProperty(const ShaderPropertySheet* sheet, FastPropertyName name);
MatrixLookup FindMatrixProperty(const ShaderPropertySheet* sheet, FastPropertyName name, int wantedCount);
// dimension 5 (any) accepts every environment that has a texture assigned.
TexEnvLookup FindTexEnvProperty(const ShaderPropertySheet* sheet, FastPropertyName name, int dimension);
BufferLookup FindBufferProperty(const ShaderPropertySheet* sheet, FastPropertyName name);
// The bound dimension and texgen mode of a property's environment; -1 and -1 when there is none.
void FindTextureForBinding(const ShaderPropertySheet* sheet, FastPropertyName name, int& outDimension,
                           int& outTexGen);

// The environment a fixed-function texture stage samples (any dimension); a stage that names a matrix
// property gives the environment that matrix property.
TexEnv* FindTexEnvForBinding(const TextureBinding& stage, const ShaderPropertySheet* sheet);

// The global sheet, made on first use.
ShaderPropertySheet& GetGlobalProperties();
// The environment with no texture declaring and holding one dimension (0-5).
TexEnv& GetDefaultTexEnv(int dimension);
// Frees the global sheet and the default environments (shader-table shutdown).
void CleanupGlobalProperties();
