// [Fixed function] of GfxDeviceGLES20: the state of passes without a program of their own (lighting,
// material, constant colour, texture stages with their combiners and coordinate generation), turned into
// the key of a generated program before each such draw, with the values that program reads.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionProgramsGLES20.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESSphereMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The stages of a fixed-function pass, as the pass gave them.
struct TextureCombinersGLES20
{
    // The index is the texture unit. Bindings keep their property references unresolved, and
    // SetTextureCombiners evaluates them, so one object can be set again with another property
    // sheet.
    std::vector<TextureBinding> stages;
};

// Texture-coordinate generation modes.
enum
{
    // Modes arrive as plain ints through SetTextureTransform and go into the program key as
    // numbers, so these values must stay in step with the callers and with the program generator.
    kGenNone = 0,
    kGenSphereMap = 1,
    kGenObject = 2,
    kGenEyeLinear = 3,
    kGenCubeReflect = 4,
    kGenCubeNormal = 5
};

void CopyVector(float* out, const float* in)
{
    std::copy(in, in + 4, out);
}

// Length of the matrix's first column, its x axis. It stands for the scale of the whole matrix
// only where the scale is uniform: a uniform scale of 2 gives 2.
float AxisLength(const Matrix4x4f& m)
{
    return std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
}
} // namespace

// Only records the state; ApplyFixedFunctionProgram folds it into the key at the next draw. Color
// material mode 0 means none, 1 emission, 2 ambient and diffuse; another value is reported there,
// not here.
void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    m_FFLighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterialMode;
}

// Writes straight into the built-in vectors, from which ApplyFixedFunctionProgram uploads them.
// Diffuse alone keeps the caller's alpha; the other three colours get alpha 1.
void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    const float opaque[3][4] = {{ambient[0], ambient[1], ambient[2], 1.0f},
                                {specular[0], specular[1], specular[2], 1.0f},
                                {emissive[0], emissive[1], emissive[2], 1.0f}};
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFMatAmbient), opaque[0]);
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFMatDiffuse), diffuse);
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFMatSpecular), opaque[1]);
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFMatEmission), opaque[2]);
    // Shininess is a fraction of the largest exponent, 128: 0.5 gives 64, and 1.7 is clamped to 1
    // and gives 128.
    const float exponent = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
    const float shine[4] = {exponent, exponent, exponent, exponent};
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFMatShininess), shine);
}

// The colour is kept twice: m_FFColor becomes a program value at the next fixed-function draw,
// while the immediate colour goes into listed vertices, which carry their own.
void GfxDeviceGLES20::SetColor(const float color[4])
{
    CopyVector(m_FFColor, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                               const ShaderPropertySheet*, bool, bool)
{
    // The limit is the smaller of the hardware's units and the fixed size of the per-unit arrays.
    // A count of zero with a null array passes and yields an object without stages; a rejected
    // request returns null, which the setters treat as no stages.
    if (count < 0 || count > std::min(GetGraphicsCaps().maxTextureUnits, int(kMaxTextureUnits)) ||
        (count > 0 && texEnvs == nullptr))
        return nullptr;
    TextureCombinersGLES20* combiners = ENGINE_NEW(TextureCombinersGLES20, kMemGfxDevice)();
    combiners->stages.assign(texEnvs, texEnvs + count);
    return combiners;
}

// Takes the handle by reference so that the caller's copy is null afterwards. The object must have
// come from CreateTextureCombiners, whose memory label is repeated here.
void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersGLES20* combiners = static_cast<TextureCombinersGLES20*>(textureCombiners);
    ENGINE_DELETE(combiners, kMemGfxDevice);
    textureCombiners = nullptr;
}

// Resolves the bindings against the property sheet, then hands the plain values to
// SetTextureCombinersThreadable, which does the state changes for both entry points.
void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                          const ShaderPropertySheet* properties)
{
    const TextureCombinersGLES20* combiners = static_cast<const TextureCombinersGLES20*>(textureCombiners);
    const int count =
        combiners != nullptr ? std::min(int(combiners->stages.size()), int(kMaxTextureUnits)) : 0;
    // Only the first count entries are filled. The threadable call reads no further, because its
    // stage count is bounded by the same list size and by a unit limit no larger than this one.
    TexEnvUnitData data[kMaxTextureUnits];
    float colors[kMaxTextureUnits][4];
    for (int unit = 0; unit < count; ++unit)
    {
        const TextureBinding& binding = combiners->stages[size_t(unit)];
        FindTexEnvForBinding(binding, properties)->PrepareData(-1, properties, data[unit]);
        binding.constantColor.Evaluate(properties, colors[unit]);
    }
    SetTextureCombinersThreadable(textureCombiners, data, colors);
    // Has to follow the threadable call, which resets this pointer to null. The sheet is not
    // copied and is read when the program's values are uploaded, so it must outlive the draws that
    // use it.
    m_FixedFunctionProperties = properties;
}

// Behind the device client the stages come prepared, and no property sheet outlives the call: the
// generated programs then read global properties only.
void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                    const TexEnvUnitData* texUnitData,
                                                    const float colors[][4])
{
    const TextureCombinersGLES20* combiners = static_cast<const TextureCombinersGLES20*>(textureCombiners);
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, int(kMaxTextureUnits));
    // A null handle gives zero stages. Entries of m_Stages past the count keep their old contents,
    // so readers must stop at m_StageCount.
    m_StageCount = combiners != nullptr ? std::min(int(combiners->stages.size()), units) : 0;
    for (int unit = 0; unit < m_StageCount; ++unit)
    {
        const TextureBinding& binding = combiners->stages[size_t(unit)];
        ApplyTexEnvToTextureUnit(unit, -1, texUnitData[unit]);
        TextureStage& stage = m_Stages[unit];
        std::memcpy(stage.constantColor, colors[unit], sizeof(stage.constantColor));
        stage.colorCombiner = binding.colorCombiner;
        stage.alphaCombiner = binding.alphaCombiner;
    }
    // A combiner pass is fixed-function.
    m_UserProgram = nullptr;
    m_FixedFunctionProperties = nullptr;
    // Leaves unit 0 active after the loop has worked on several units. The cached number and the
    // GL state have to change together, or later comparisons would skip a needed switch.
    if (m_ActiveTextureUnit != 0)
    {
        gGLES.glActiveTexture(GL_TEXTURE0);
        m_ActiveTextureUnit = 0;
    }
}

// Stores the transform without touching GL. All 16 floats are copied even when identity is set, so
// the matrix pointer must be valid in either case; a unit out of range is ignored.
void GfxDeviceGLES20::SetTextureTransform(int unit, int, int texGenMode, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    TextureStage& stage = m_Stages[unit];
    // Negative modes mean no generation and become kGenNone.
    stage.texGen = texGenMode < 0 ? 0 : texGenMode;
    stage.identity = identity;
    std::memcpy(stage.matrix.m_Data, matrix, sizeof(stage.matrix.m_Data));
}

// Gives the matrix that turns the mode's source, a coordinate, position or normal, into the
// texture coordinate. The unit is not checked here, so callers must pass one below
// kMaxTextureUnits.
Matrix4x4f GfxDeviceGLES20::TextureGenerationMatrix(int unit) const
{
    const TextureStage& stage = m_Stages[unit];
    switch (stage.texGen)
    {
    case kGenNone:
    case kGenObject:
        return stage.identity ? Matrix4x4f::identity : stage.matrix;
    // The right-hand factor applies first: the vertex goes to eye space, then through the stage's
    // own matrix.
    case kGenEyeLinear:
        return stage.matrix * m_WorldViewMatrix;
    case kGenSphereMap:
        return stage.matrix * SphereMapTextureMatrix(m_WorldViewMatrix);
    case kGenCubeReflect:
    case kGenCubeNormal:
    {
        // Cube lookups take a direction, so the world-view matrix is reduced to its rotation, and
        // the stage's matrix plays no part. With a world scale of 2, dividing the first three
        // columns by 2 restores unit axes, provided the view adds no scale. A zero length divides
        // by 1 instead.
        Matrix4x4f rotation = m_WorldViewMatrix;
        const float length = AxisLength(m_WorldMatrix);
        for (int i = 0; i < 12; ++i)
            rotation.m_Data[i] /= length != 0.0f ? length : 1.0f;
        // Elements 12 to 14 are the translation; left in, they would make the lookup depend on
        // where the object stands.
        rotation.m_Data[12] = rotation.m_Data[13] = rotation.m_Data[14] = 0.0f;
        return rotation;
    }
    default:
        ErrorString(Format("Unknown TexGen mode %d", stage.texGen));
        return stage.matrix;
    }
}

// Gathers the state into a key, fetches and binds the program for it, then uploads its values. The
// built-in vectors must be filled before the upload loop, which reads them back.
void GfxDeviceGLES20::ApplyFixedFunctionProgram()
{
    FixedFunctionStateGLES20 key;
    // Without lighting the light fields keep their defaults, so changing lights does not select
    // another program for unlit passes.
    if (m_FFLighting)
    {
        key.lighting = true;
        key.lightCount = SInt8(std::clamp(m_LightCount, 0, int(kMaxLights)));
        // Starts true, so zero lights stay zero. One point light is rounded up, (1 + 3) / 4 * 4 =
        // 4, and four remain four. The extra slots add nothing because DisableLights has set their
        // colours to black.
        key.onlyDirectionalLights = true;
        for (int i = 0; i < key.lightCount; ++i)
            key.onlyDirectionalLights = key.onlyDirectionalLights && m_LightTypes[i] == kLightDirectional;
        // With a point or spot light four lights are evaluated, so that programs are shared.
        if (!key.onlyDirectionalLights)
            key.lightCount = SInt8((key.lightCount + 3) / 4 * 4);
        key.separateSpecular = m_SeparateSpecular;
        if (m_ColorMaterial == 1)
            key.colorMaterialEmission = true;
        else if (m_ColorMaterial == 2)
            key.colorMaterialAmbientDiffuse = true;
        else if (m_ColorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    // Geometry without a colour stream needs a program that takes the constant colour, stored
    // below from m_FFColor.
    key.constantColor = !m_VertexHasColor;
    key.textureUnitCount = m_StageCount;
    for (int unit = 0; unit < m_StageCount; ++unit)
    {
        key.cubeUnits[unit] = m_TextureUnits[unit].dimension == kTexDimCube;
        key.colorCombiners[unit] = m_Stages[unit].colorCombiner;
        key.alphaCombiners[unit] = m_Stages[unit].alphaCombiner;
        key.texGen[unit] = m_Stages[unit].texGen;
        // The constant colour is a value and not part of the key, so passes that differ only in it
        // share a program.
        CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFTextureEnvColor0 + unit),
                   m_Stages[unit].constantColor);
    }
    key.fogMode = SInt8(m_FogParams.mode > 0 ? m_FogParams.mode : 0);
    // "Always" and no test need no test; "never" stays, so that its programs discard every pixel.
    key.alphaTest = SInt8(m_AlphaFunc == kFuncAlways || m_AlphaFunc < 0 ? 0 : m_AlphaFunc);
    CopyVector(m_BuiltinParamValues.GetVectorParam(kShaderVecFFColor), m_FFColor);

    FixedFunctionProgramGLES20& program = GetFixedFunctionProgram(key);
    SetCurrentProgram(program.program);
    SetBuiltinParamIndices(kShaderVertex, &program.params.GetBuiltinParams());
    // With no program bound, glUniform calls would raise GL_INVALID_OPERATION, so the upload is
    // skipped.
    if (program.program == 0)
        return;
    // Every generated uniform that is no built-in matrix is a device value or a property.
    for (const GpuProgramParameters::ValueParameter& param : program.params.GetValueParams())
    {
        // The source depends on the name and shape: built-in vectors come from the device, one-row
        // parameters from float or vector properties, and the rest from 16-float matrix
        // properties.
        const float* values = nullptr;
        if (param.m_Name.IsBuiltinVector())
            values = m_BuiltinParamValues.GetVectorParam(param.m_Name.BuiltinIndex());
        else if (param.m_RowCount == 1)
            values = (param.m_ColCount == 1 ? FindFloatProperty(m_FixedFunctionProperties, param.m_Name)
                                            : FindVectorProperty(m_FixedFunctionProperties, param.m_Name))
                         .values;
        else
            values = FindMatrixProperty(m_FixedFunctionProperties, param.m_Name, 16).values;
        // A property that is not found leaves the uniform as it was: GL keeps uniform values per
        // program object, starting from zero at link time.
        if (values == nullptr)
            continue;
        if (param.m_RowCount == 1)
            SetGLES20VectorUniform(param.m_Index, param.m_ColCount, values);
        else if (param.m_RowCount == 4)
            gGLES.glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, values);
    }
}

// Sphere maps and the cube generations read normals; object and eye linear generation read positions.
bool GfxDeviceGLES20::IsPositionRequiredForTexGenUnit(int unit) const
{
    // The stage count is checked first, because stages beyond it may still hold a mode from an
    // earlier pass.
    return unit >= 0 && unit < m_StageCount &&
           (m_Stages[unit].texGen == kGenObject || m_Stages[unit].texGen == kGenEyeLinear);
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < m_StageCount &&
           (m_Stages[unit].texGen == kGenSphereMap || m_Stages[unit].texGen == kGenCubeReflect ||
            m_Stages[unit].texGen == kGenCubeNormal);
}

// One stage that needs positions is enough, so the search stops at the first.
bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const
{
    for (int unit = 0; unit < m_StageCount; ++unit)
        if (IsPositionRequiredForTexGenUnit(unit))
            return true;
    return false;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const
{
    for (int unit = 0; unit < m_StageCount; ++unit)
        if (IsNormalRequiredForTexGenUnit(unit))
            return true;
    return false;
}
