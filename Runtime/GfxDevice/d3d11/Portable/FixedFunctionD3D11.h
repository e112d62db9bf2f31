#pragma once
// Fixed-function emulation for the Direct3D 11 device: passes written in the fixed-function style
// (per-vertex lighting, texture-coordinate generation, combiner stages, alpha test, fog) and immediate
// geometry draw through a vertex and pixel shader pair generated at run time from the fixed-function
// state, as DXBC bytecode (shader model 4 with the level-9 program beside it). The pair is generated
// once per distinct state and cached; the device creates its shader objects from the bytecode.
//
// "ZeltaFFVertex" (constant buffer 0 of the vertex program, 79 registers):
//   c0-c3 mvp, c4-c7 model-view (columns), c8 "_glesFFColor", c9 light-model ambient, c10-c17 light
//   colours, c18-c25 light positions, c26-c33 attenuations, c34-c41 spot directions, c42-c45 material
//   diffuse, ambient, specular (w: shininess), emission, c46-c77 texture matrices 0-7, c78 fog parameters.
// "ZeltaFFPixel" (10 registers): c0-c7 stage constant colours, c8.x alpha reference, c9 fog colour.
// Stages are capped at eight so that every texture matrix and constant colour has its own registers.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <map>

class DXBCBuilder;
struct DXBCCodeEmitter;

constexpr int kFixedFunctionMaxStagesD3D11 = 8;
constexpr int kFixedFunctionMaxLightsD3D11 = 8;
constexpr int kFixedFunctionVertexBufferSize = 1264; // 79 registers
constexpr int kFixedFunctionPixelBufferSize = 160;   // 10 registers

// A combiner set with more stages than this cannot be drawn by the generated shaders: the device
// refuses it and the pass falls back.
inline bool AcceptsFixedFunctionStageCountD3D11(int stageCount)
{
    return stageCount >= 0 && stageCount <= kFixedFunctionMaxStagesD3D11;
}

struct FixedFunctionStateD3D11
{
    // Four bits per stage: 0-7 texture-coordinate set n, 8 sphere map, 9 object-space position,
    // 10 eye-space position, 11 eye-space reflection, 12 eye-space normal.
    UInt64 texGenModes = 0;
    UInt32 colorCombiners[16] = {};
    UInt32 alphaCombiners[16] = {};
    UInt32 cubeStageMask = 0;
    UInt32 volumeStageMask = 0;
    UInt32 projectedStageMask = 0;
    SInt32 stageCount = 0;
    SInt32 alphaTestFunction = 0; // 0 disabled, 1 never ... 8 always
    bool noVertexColor = false;   // the colour is "_glesFFColor"
    bool lightingEnabled = false;
    bool specularEnabled = false;
    SInt32 lightCount = 0;
    SInt32 colorMaterialMode = 0; // 1 emission, 2 ambient and diffuse follow the vertex colour
    SInt32 fogMode = 0;           // 0 off, 1 linear, 2 exponential, 3 exponential squared

    int GetTexGen(int stage) const { return int((texGenModes >> (4 * stage)) & 0xF); }
    void SetTexGen(int stage, int mode)
    {
        texGenModes = (texGenModes & ~(UInt64(0xF) << (4 * stage))) | UInt64(mode & 0xF) << (4 * stage);
    }
};

// The cache order. Everything a stage beyond stageCount holds (combiners, texgen nibble, mask bits)
// takes no part: such states generate the same code and share a pair.
bool operator<(const FixedFunctionStateD3D11& a, const FixedFunctionStateD3D11& b);

struct TextureCombinerD3D11
{
    int operation;
    int sourceKinds[3]; // 0 previous, 1 texture, 2 constant colour, 3 vertex colour
    int operands[3];    // 0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha
    int scale;
};
TextureCombinerD3D11 DecodeTextureCombiner(UInt32 combiner);

// One built-in vector a program reads: index in the built-in vector table, where it goes in the
// program's constant buffer, and how many bytes.
struct BuiltinParamBinding
{
    int builtinIndex;
    int offset;
    int size;
};

// What one generated program reads: its built-in vectors and its constant buffer (name id and size).
struct FixedFunctionParamsD3D11
{
    dynamic_array<BuiltinParamBinding> bindings;
    int constantBufferName = -1;
    int constantBufferSize = 0;

    FixedFunctionParamsD3D11();
};

// Writes every instruction to the shader-model-4 stream and, unless sm4Only is set, its level-9 form.
struct FFShaderEmitter
{
    DXBCBuilder* level9; // may be null
    DXBCCodeEmitter* sm4;
    bool sm4Only;

    void Op(int opcode, bool saturate = false);
    void Dst(char letter, int index, int mask);
    // For 'c' the index is the register of constant buffer 0.
    void Src(char letter, int index, int swizzle = 0xE4, bool negate = false);
    void Imm(float value);
    void Imm4(float x, float y, float z, float w);
};

// The bytecode (malloc'd; the caller frees it) and its size, or null when the state cannot be drawn
// (too many stages or lights, reported as an error).
UInt8* GenerateFixedFunctionVertexShader(const FixedFunctionStateD3D11& state,
                                         FixedFunctionParamsD3D11& params,
                                         BuiltinShaderParamIndices& matrixBindings, size_t& outSize);
UInt8* GenerateFixedFunctionPixelShader(const FixedFunctionStateD3D11& state,
                                        FixedFunctionParamsD3D11& params, size_t& outSize);

// Channel 0 writes rgba, 1 rgb, 2 alpha. Returns whether the stage's constant colour is read.
bool EmitTextureCombiner(FFShaderEmitter& emitter, int stage, UInt32 combiner, int channel);

// dst = matrix(ck..ck+3, columns) × src, through the scratch temporary; with sourceWIsOne the w of the
// source is taken as 1.
void EmitMatrixTransform(FFShaderEmitter& emitter, int firstConstant, char srcLetter, int srcIndex,
                         char dstLetter, int dstIndex, int scratch, bool sourceWIsOne);

// The generated pair of one state: both programs' bytecode and what they read. Empty bytecode means
// generation failed ("Failed to create fixed function shader pair" was logged); the pair stays cached.
struct FixedFunctionProgramD3D11
{
    FixedFunctionParamsD3D11 vertexParams;
    FixedFunctionParamsD3D11 pixelParams;
    BuiltinShaderParamIndices matrixBindings;
    dynamic_array<UInt8> vertexCode;
    dynamic_array<UInt8> pixelCode;

    explicit FixedFunctionProgramD3D11(const FixedFunctionStateD3D11& state);
    bool IsValid() const { return !vertexCode.empty() && !pixelCode.empty(); }
};

// The device's cache: one pair per distinct state, kept until the cache is destroyed.
class FixedFunctionProgramCacheD3D11
{
public:
    FixedFunctionProgramCacheD3D11() = default;
    FixedFunctionProgramCacheD3D11(const FixedFunctionProgramCacheD3D11&) = delete;
    FixedFunctionProgramCacheD3D11& operator=(const FixedFunctionProgramCacheD3D11&) = delete;
    ~FixedFunctionProgramCacheD3D11();

    FixedFunctionProgramD3D11& GetFixedFunctionProgram(const FixedFunctionStateD3D11& state);
    size_t GetCount() const { return m_Programs.size(); }

private:
    std::map<FixedFunctionStateD3D11, FixedFunctionProgramD3D11*> m_Programs;
};
