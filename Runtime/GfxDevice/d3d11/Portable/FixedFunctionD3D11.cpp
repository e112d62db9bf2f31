#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Shader-model-4 opcodes used only on the shader-model-4 side (no level-9 form).
enum
{
    kOpAnd = 1,
    kOpDiv = 14,
    kOpEq = 24,
    kOpMovc = 55,
    kOpNe = 57,
};
// Shader-model-2 opcodes emitted directly on the level-9 side.
enum
{
    kOp9Slt = 12,
    kOp9Cmp = 88,
};

constexpr int kX = 1, kY = 2, kXY = 3, kZ = 4, kXYZ = 7, kW = 8, kZW = 12, kXYZW = 15;
constexpr int kXXXX = 0x00, kYYYY = 0x55, kZZZZ = 0xAA, kWWWW = 0xFF, kXYZWs = 0xE4, kXYXX = 0x04,
              kXYZX = 0x24;

// Vertex constant registers.
constexpr int kRegMVP = 0, kRegModelView = 4, kRegFFColor = 8, kRegLightModelAmbient = 9, kRegLightColor = 10,
              kRegLightPosition = 18, kRegLightAtten = 26, kRegSpotDirection = 34, kRegMatDiffuse = 42,
              kRegMatAmbient = 43, kRegMatSpecular = 44, kRegMatEmission = 45, kRegTextureMatrix = 46,
              kRegFogParams = kRegTextureMatrix + 4 * kFixedFunctionMaxStagesD3D11; // 78
constexpr int kVertexRegisterCount = kRegFogParams + 1;
static_assert(kVertexRegisterCount * 16 == kFixedFunctionVertexBufferSize, "vertex buffer layout");

// Pixel constant registers.
constexpr int kRegAlphaReference = 8, kRegFogColor = 9, kPixelRegisterCount = 10;
static_assert(kPixelRegisterCount * 16 == kFixedFunctionPixelBufferSize, "pixel buffer layout");

constexpr int kMaxStageMaskCount = 16;

UInt32 FloatBits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int GetPropertyNameId(const char* name)
{
    FastPropertyName property;
    property.SetName(name);
    return property.index;
}

void Bind(FixedFunctionParamsD3D11& params, int builtinIndex, int offset, int size = 16)
{
    params.bindings.push_back(BuiltinParamBinding{builtinIndex, offset, size});
}

void BindMatrix(BuiltinShaderParamIndices& bindings, int matrix, int offset, int bufferName)
{
    bindings.mat[matrix] = BuiltinShaderParamIndices::MatrixParamData{offset, 4, 4, bufferName};
}

// Stages in the cache key: unused stages' fields take no part.
int KeyStageCount(const FixedFunctionStateD3D11& state)
{
    return std::clamp(int(state.stageCount), 0, kMaxStageMaskCount);
}

UInt64 UsedTexGen(const FixedFunctionStateD3D11& state)
{
    const int count = KeyStageCount(state);
    return count >= 16 ? state.texGenModes : state.texGenModes & ((UInt64(1) << (4 * count)) - 1);
}

UInt32 UsedStageBits(const FixedFunctionStateD3D11& state, UInt32 mask)
{
    return mask & ((1u << KeyStageCount(state)) - 1);
}

// A register reference; the level-9 side may read a different factor swizzle.
struct Operand
{
    char letter;
    int index;
    int swizzle;
    bool negate;
};

void EmitOperand(FFShaderEmitter& e, const Operand& operand)
{
    e.Src(operand.letter, operand.index, operand.swizzle, operand.negate);
}

// The level-9 stream alone (sequences that differ between the models).
struct Level9Stream
{
    DXBCBuilder* builder;
    void Op(UInt32 opcode, bool saturate = false) { builder->EmitOp9(opcode, saturate); }
    void Dst(char letter, int index, int mask) { builder->EmitDst9(letter, index, mask); }
    void Src(char letter, int index, int swizzle = kXYZWs, bool negate = false)
    {
        builder->EmitSrc9(letter, index, swizzle, negate);
    }
    // A scalar constant defined four times, read .xxxx.
    void Scalar(float value) { Src('c', builder->DefineConstant9(value, value, value, value), kXXXX); }
};

bool RefuseState(const FixedFunctionStateD3D11& state)
{
    if (AcceptsFixedFunctionStageCountD3D11(state.stageCount) && state.lightCount >= 0 &&
        state.lightCount <= kFixedFunctionMaxLightsD3D11)
        return false;
    ErrorString(Format("Fixed function shader: %d texture stages and %d lights are more than it can draw",
                       int(state.stageCount), int(state.lightCount)));
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// State order and combiner decoding
// ---------------------------------------------------------------------------------------------------

bool operator<(const FixedFunctionStateD3D11& a, const FixedFunctionStateD3D11& b)
{
    if (a.lightingEnabled != b.lightingEnabled)
        return a.lightingEnabled < b.lightingEnabled;
    if (a.specularEnabled != b.specularEnabled)
        return a.specularEnabled < b.specularEnabled;
    if (a.lightCount != b.lightCount)
        return a.lightCount < b.lightCount;
    if (a.stageCount != b.stageCount)
        return a.stageCount < b.stageCount;
    if (UsedTexGen(a) != UsedTexGen(b))
        return UsedTexGen(a) < UsedTexGen(b);
    if (UsedStageBits(a, a.cubeStageMask) != UsedStageBits(b, b.cubeStageMask))
        return UsedStageBits(a, a.cubeStageMask) < UsedStageBits(b, b.cubeStageMask);
    if (UsedStageBits(a, a.volumeStageMask) != UsedStageBits(b, b.volumeStageMask))
        return UsedStageBits(a, a.volumeStageMask) < UsedStageBits(b, b.volumeStageMask);
    if (UsedStageBits(a, a.projectedStageMask) != UsedStageBits(b, b.projectedStageMask))
        return UsedStageBits(a, a.projectedStageMask) < UsedStageBits(b, b.projectedStageMask);
    if (a.alphaTestFunction != b.alphaTestFunction)
        return a.alphaTestFunction < b.alphaTestFunction;
    for (int i = 0; i < KeyStageCount(a); ++i)
    {
        if (a.colorCombiners[i] != b.colorCombiners[i])
            return a.colorCombiners[i] < b.colorCombiners[i];
        if (a.alphaCombiners[i] != b.alphaCombiners[i])
            return a.alphaCombiners[i] < b.alphaCombiners[i];
    }
    if (a.noVertexColor != b.noVertexColor)
        return a.noVertexColor < b.noVertexColor;
    if (a.colorMaterialMode != b.colorMaterialMode)
        return a.colorMaterialMode < b.colorMaterialMode;
    return a.fogMode < b.fogMode;
}

TextureCombinerD3D11 DecodeTextureCombiner(UInt32 combiner)
{
    static const int kThreeSourceOperations[4] = {5, 8, 10, 9};
    TextureCombinerD3D11 result;
    result.sourceKinds[0] = int((combiner >> 16) & 3);
    result.operands[0] = int((combiner >> 18) & 0x3F);
    result.sourceKinds[1] = int(combiner & 3);
    result.operands[1] = int((combiner >> 2) & 0x3F);
    if (combiner & 0x8000)
    {
        result.sourceKinds[2] = int((combiner >> 8) & 3);
        result.operands[2] = 1 + 2 * int((combiner >> 11) & 3);
        result.operation = kThreeSourceOperations[(combiner >> 13) & 3];
    }
    else
    {
        result.sourceKinds[2] = 0;
        result.operands[2] = 0;
        result.operation = int((combiner >> 8) & 0xFF);
    }
    result.scale = int(combiner >> 24);
    return result;
}

FixedFunctionParamsD3D11::FixedFunctionParamsD3D11() : bindings(kMemGfxDevice) {}

// ---------------------------------------------------------------------------------------------------
// The emitter pair
// ---------------------------------------------------------------------------------------------------

void FFShaderEmitter::Op(int opcode, bool saturate)
{
    sm4->EmitOp(opcode, saturate);
    if (level9 != nullptr && !sm4Only)
        level9->EmitOp9(GetLevel9Opcode(opcode), saturate);
}

void FFShaderEmitter::Dst(char letter, int index, int mask)
{
    sm4->EmitDst(letter, index, mask);
    if (level9 != nullptr && !sm4Only)
        level9->EmitDst9(letter, index, mask);
}

void FFShaderEmitter::Src(char letter, int index, int swizzle, bool negate)
{
    sm4->EmitSrc(letter, index, swizzle, negate); // constant buffer 0: slot 0 in the high half
    if (level9 != nullptr && !sm4Only)
        level9->EmitSrc9(letter, index, swizzle, negate);
}

void FFShaderEmitter::Imm(float value)
{
    sm4->EmitImm(FloatBits(value));
    if (level9 != nullptr && !sm4Only)
        level9->EmitSrc9('c', level9->DefineConstant9(value, value, value, value), kXXXX, false);
}

void FFShaderEmitter::Imm4(float x, float y, float z, float w)
{
    sm4->EmitImm4(FloatBits(x), FloatBits(y), FloatBits(z), FloatBits(w));
    if (level9 != nullptr && !sm4Only)
        level9->EmitSrc9('c', level9->DefineConstant9(x, y, z, w), kXYZWs, false);
}

void EmitMatrixTransform(FFShaderEmitter& e, int k, char srcLetter, int srcIndex, char dstLetter,
                         int dstIndex, int scratch, bool sourceWIsOne)
{
    e.Op(kDXBCOpMul);
    e.Dst('r', scratch, kXYZW);
    e.Src(srcLetter, srcIndex, kYYYY);
    e.Src('c', k + 1);
    e.Op(kDXBCOpMad);
    e.Dst('r', scratch, kXYZW);
    e.Src('c', k);
    e.Src(srcLetter, srcIndex, kXXXX);
    e.Src('r', scratch);
    e.Op(kDXBCOpMad);
    e.Dst('r', scratch, kXYZW);
    e.Src('c', k + 2);
    e.Src(srcLetter, srcIndex, kZZZZ);
    e.Src('r', scratch);
    if (sourceWIsOne)
    {
        e.Op(kDXBCOpAdd);
        e.Dst(dstLetter, dstIndex, kXYZW);
        e.Src('c', k + 3);
        e.Src('r', scratch);
    }
    else
    {
        e.Op(kDXBCOpMad);
        e.Dst(dstLetter, dstIndex, kXYZW);
        e.Src('c', k + 3);
        e.Src(srcLetter, srcIndex, kWWWW);
        e.Src('r', scratch);
    }
}

// ---------------------------------------------------------------------------------------------------
// Texture combiner stage
// ---------------------------------------------------------------------------------------------------

bool EmitTextureCombiner(FFShaderEmitter& e, int stage, UInt32 combiner, int channel)
{
    const TextureCombinerD3D11 c = DecodeTextureCombiner(combiner);
    if (c.operation == 6 || c.operation == 7)
    {
        if (channel == 2)
            return false;
        channel = 0;
    }
    static const int kChannelMasks[3] = {kXYZW, kXYZ, kW};
    const int mask = kChannelMasks[channel];

    // Resolve the sources first: a texture source moves the scratch temporaries past the sample in r1.
    Operand sources[3];
    int factor9[3];
    int scratch = 1;
    bool constantUsed = false;
    for (int s = 0; s < 3; ++s)
    {
        int kind = c.sourceKinds[s];
        if (kind == 0 && stage == 0)
            kind = 3; // stage 0 has no previous stage: its previous is the vertex colour
        factor9[s] = kWWWW;
        switch (kind)
        {
        case 0:
            sources[s] = Operand{'r', 0, kXYZWs, false};
            break;
        case 1:
            sources[s] = Operand{'r', 1, kXYZWs, false};
            scratch = 2;
            factor9[s] = kXXXX;
            break;
        case 2:
            sources[s] = Operand{'c', stage, kXYZWs, false};
            constantUsed = true;
            break;
        default:
            sources[s] = Operand{'v', 0, kXYZWs, false};
            break;
        }
    }
    for (int s = 0; s < 3; ++s)
    {
        const int operand = c.operands[s];
        if (operand == 2 || operand == 3)
        {
            const int t = scratch++;
            e.Op(kDXBCOpAdd);
            e.Dst('r', t, mask);
            e.Src(sources[s].letter, sources[s].index, kXYZWs, true);
            e.Imm(1.0f);
            sources[s].letter = 'r';
            sources[s].index = t;
        }
        if (operand == 1 || operand == 3)
            sources[s].swizzle = kWWWW;
    }
    const Operand& s0 = sources[0];
    const Operand& s1 = sources[1];
    Operand s1Negated = s1;
    s1Negated.negate = true;
    // The third source is read with its factor swizzle, which differs on the level-9 side for a texture.
    auto emitFactor = [&]()
    {
        e.sm4->EmitSrc(sources[2].letter, sources[2].index, kWWWW, false);
        if (e.level9 != nullptr && !e.sm4Only)
            e.level9->EmitSrc9(sources[2].letter, sources[2].index, factor9[2], false);
    };
    auto dstR0 = [&](int opcode, int writeMask)
    {
        e.Op(opcode);
        e.Dst('r', 0, writeMask);
    };
    auto addHalfBias = [&]()
    {
        dstR0(kDXBCOpAdd, mask);
        e.Src('r', 0);
        e.Imm4(-0.5f, -0.5f, -0.5f, -0.5f);
    };

    switch (c.operation)
    {
    case 0:
        dstR0(kDXBCOpMov, mask);
        EmitOperand(e, s0);
        break;
    case 1:
    case 2:
    case 3:
        dstR0(c.operation == 1 ? kDXBCOpMul : kDXBCOpAdd, mask);
        EmitOperand(e, s0);
        EmitOperand(e, s1);
        if (c.operation == 3)
            addHalfBias();
        break;
    case 4:
        dstR0(kDXBCOpAdd, mask);
        EmitOperand(e, s0);
        EmitOperand(e, s1Negated);
        break;
    case 5:
    {
        const int t = scratch++;
        e.Op(kDXBCOpAdd);
        e.Dst('r', t, mask);
        EmitOperand(e, s0);
        EmitOperand(e, s1Negated);
        dstR0(kDXBCOpMad, mask);
        e.Src('r', t);
        emitFactor();
        EmitOperand(e, s1);
        break;
    }
    case 6:
    case 7:
    {
        const int t = scratch;
        scratch += 2;
        for (int s = 0; s < 2; ++s)
        {
            e.Op(kDXBCOpAdd);
            e.Dst('r', t + s, mask);
            EmitOperand(e, sources[s]);
            e.Imm4(-0.5f, -0.5f, -0.5f, -0.5f);
        }
        const int dotMask = c.operation == 6 ? kXYZ : mask;
        dstR0(kDXBCOpDp4, dotMask);
        e.Src('r', t);
        e.Src('r', t + 1);
        dstR0(kDXBCOpMul, dotMask);
        e.Src('r', 0);
        e.Imm4(4.0f, 4.0f, 4.0f, 4.0f);
        if (c.operation == 6)
        {
            dstR0(kDXBCOpMov, kW);
            e.Src(s0.letter, s0.index, kWWWW, s0.negate);
        }
        break;
    }
    case 8:
    case 9:
    case 10:
        dstR0(kDXBCOpMad, mask);
        EmitOperand(e, s0);
        emitFactor();
        EmitOperand(e, c.operation == 9 ? s1Negated : s1);
        if (c.operation == 10)
            addHalfBias();
        break;
    default:
        break; // unknown operations write nothing
    }

    if (c.scale == 2)
    {
        dstR0(kDXBCOpAdd, mask);
        e.Src('r', 0);
        e.Src('r', 0);
    }
    else if (c.scale == 4)
    {
        dstR0(kDXBCOpMul, mask);
        e.Src('r', 0);
        e.Imm4(4.0f, 4.0f, 4.0f, 4.0f);
    }
    return constantUsed;
}

// ---------------------------------------------------------------------------------------------------
// Vertex program
// ---------------------------------------------------------------------------------------------------

namespace
{
// Per-light lighting; A, B, C are scratch temporaries past the allocated ones.
void EmitLight(FFShaderEmitter& e, Level9Stream& l9, int i, int N, int V, int L, int S,
               const Operand& diffuse, bool specular, int A, int B, int C)
{
    const int position = kRegLightPosition + i, atten = kRegLightAtten + i, color = kRegLightColor + i,
              spot = kRegSpotDirection + i;
    // Direction to the light (a directional light has w = 0), normalised; B.w keeps the squared distance.
    e.Op(kDXBCOpMad);
    e.Dst('r', A, kXYZ);
    e.Src('r', 0, kXYZX, true);
    e.Src('c', position, kWWWW);
    e.Src('c', position, kXYZX);
    e.Op(kDXBCOpDp3);
    e.Dst('r', B, kW);
    e.Src('r', A, kXYZX);
    e.Src('r', A, kXYZX);
    e.Op(kDXBCOpRsq);
    e.Dst('r', A, kW);
    e.Src('r', B, kWWWW);
    e.Op(kDXBCOpMul);
    e.Dst('r', A, kXYZ);
    e.Src('r', A, kXYZX);
    e.Src('r', A, kWWWW);
    // Spot factor.
    e.Op(kDXBCOpDp3);
    e.Dst('r', B, kZ);
    e.Src('r', A, kXYZX);
    e.Src('c', spot, kXYZX);
    e.Op(kDXBCOpMax);
    e.Dst('r', B, kZ);
    e.Src('r', B, kZZZZ);
    e.Imm(0.0f);
    e.Op(kDXBCOpAdd);
    e.Dst('r', B, kZ);
    e.Src('r', B, kZZZZ);
    e.Src('c', atten, kXXXX, true);
    e.Op(kDXBCOpMul, true);
    e.Dst('r', B, kZ);
    e.Src('r', B, kZZZZ);
    e.Src('c', atten, kYYYY);
    // Attenuation = spot factor / (1 + atten.z * d^2).
    e.Op(kDXBCOpMad);
    e.Dst('r', B, kY);
    e.Src('c', atten, kZZZZ);
    e.Src('r', B, kWWWW);
    e.Imm(1.0f);
    e.sm4Only = true;
    e.Op(kOpDiv);
    e.Dst('r', B, kY);
    e.Imm4(1.0f, 1.0f, 1.0f, 1.0f);
    e.Src('r', B, kYYYY);
    e.sm4Only = false;
    if (e.level9 != nullptr)
    {
        l9.Op(GetLevel9Opcode(kDXBCOpRcp));
        l9.Dst('r', B, kY);
        l9.Src('r', B, kYYYY);
    }
    e.Op(kDXBCOpMul);
    e.Dst('r', B, kY);
    e.Src('r', B, kYYYY);
    e.Src('r', B, kZZZZ);
    // Range cut-off: a positional light beyond the squared range in atten.w contributes nothing.
    e.sm4Only = true;
    e.Op(kDXBCOpLt);
    e.Dst('r', B, kX);
    e.Src('c', atten, kWWWW);
    e.Src('r', B, kWWWW);
    e.Op(kOpNe);
    e.Dst('r', B, kZ);
    e.Src('c', position, kWWWW);
    e.Imm(0.0f);
    e.Op(kOpAnd);
    e.Dst('r', B, kX);
    e.Src('r', B, kXXXX);
    e.Src('r', B, kZZZZ);
    e.Op(kOpMovc);
    e.Dst('r', B, kY);
    e.Src('r', B, kXXXX);
    e.Imm(0.0f);
    e.Src('r', B, kYYYY);
    e.sm4Only = false;
    if (e.level9 != nullptr)
    {
        l9.Op(kOp9Slt);
        l9.Dst('r', B, kX);
        l9.Src('c', atten, kWWWW);
        l9.Src('r', B, kWWWW);
        l9.Op(GetLevel9Opcode(kDXBCOpMul));
        l9.Dst('r', B, kZ);
        l9.Src('c', position, kWWWW);
        l9.Src('c', position, kWWWW);
        l9.Op(kOp9Slt);
        l9.Dst('r', B, kZ);
        l9.Src('r', B, kZZZZ, true);
        l9.Src('r', B, kZZZZ);
        l9.Op(GetLevel9Opcode(kDXBCOpMul));
        l9.Dst('r', B, kX);
        l9.Src('r', B, kXXXX);
        l9.Src('r', B, kZZZZ);
        l9.Op(GetLevel9Opcode(kDXBCOpMad));
        l9.Dst('r', B, kY);
        l9.Src('r', B, kXXXX);
        l9.Src('r', B, kYYYY, true);
        l9.Src('r', B, kYYYY);
    }
    // Diffuse.
    e.Op(kDXBCOpDp3);
    e.Dst('r', B, kZ);
    e.Src('r', N, kXYZX);
    e.Src('r', A, kXYZX);
    e.Op(kDXBCOpMax);
    e.Dst('r', B, kZ);
    e.Src('r', B, kZZZZ);
    e.Imm(0.0f);
    e.Op(kDXBCOpMul);
    e.Dst('r', C, kXYZ);
    e.Src('r', B, kZZZZ);
    e.Src(diffuse.letter, diffuse.index, kXYZX);
    e.Op(kDXBCOpMul);
    e.Dst('r', C, kXYZ);
    e.Src('r', C, kXYZX);
    e.Src('c', color, kXYZX);
    e.Op(kDXBCOpMul, true);
    e.Dst('r', C, kXYZ);
    e.Src('r', C, kXYZX);
    e.Src('r', B, kYYYY);
    e.Op(kDXBCOpAdd);
    e.Dst('r', L, kXYZ);
    e.Src('r', L, kXYZX);
    e.Src('r', C, kXYZX);
    if (!specular)
        return;
    // Specular from the half vector, only where N.L > 0.
    e.Op(kDXBCOpAdd);
    e.Dst('r', A, kXYZ);
    e.Src('r', A, kXYZX);
    e.Src('r', V, kXYZX);
    e.Op(kDXBCOpDp3);
    e.Dst('r', A, kW);
    e.Src('r', A, kXYZX);
    e.Src('r', A, kXYZX);
    e.Op(kDXBCOpRsq);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Op(kDXBCOpMul);
    e.Dst('r', A, kXYZ);
    e.Src('r', A, kXYZX);
    e.Src('r', A, kWWWW);
    e.Op(kDXBCOpDp3);
    e.Dst('r', A, kW);
    e.Src('r', A, kXYZX);
    e.Src('r', N, kXYZX);
    e.Op(kDXBCOpMax);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Imm(0.0f);
    e.Op(kDXBCOpLog);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Op(kDXBCOpMul);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Src('c', kRegMatSpecular, kWWWW);
    e.Op(kDXBCOpExp);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Op(kDXBCOpMin);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Imm(1.0f);
    e.Op(kDXBCOpMul);
    e.Dst('r', A, kW);
    e.Src('r', A, kWWWW);
    e.Src('r', B, kYYYY);
    e.Op(kDXBCOpMul);
    e.Dst('r', C, kXYZ);
    e.Src('r', A, kWWWW);
    e.Src('c', color, kXYZX);
    e.Op(kDXBCOpLt);
    e.Dst('r', B, kX);
    e.Imm(0.0f);
    e.Src('r', B, kZZZZ);
    e.sm4Only = true;
    e.Op(kOpAnd);
    e.Dst('r', C, kXYZ);
    e.Src('r', C, kXYZX);
    e.Src('r', B, kXXXX);
    e.sm4Only = false;
    if (e.level9 != nullptr)
    {
        l9.Op(GetLevel9Opcode(kDXBCOpMul));
        l9.Dst('r', C, kXYZ);
        l9.Src('r', C, kXYZX);
        l9.Src('r', B, kXXXX);
    }
    e.Op(kDXBCOpAdd);
    e.Dst('r', S, kXYZ);
    e.Src('r', S, kXYZX);
    e.Src('r', C, kXYZX);
}
} // namespace

UInt8* GenerateFixedFunctionVertexShader(const FixedFunctionStateD3D11& state,
                                         FixedFunctionParamsD3D11& params,
                                         BuiltinShaderParamIndices& matrixBindings, size_t& outSize)
{
    outSize = 0;
    if (RefuseState(state))
        return nullptr;
    const int bufferName = GetPropertyNameId("ZeltaFFVertex");
    params.constantBufferName = bufferName;
    params.constantBufferSize = kFixedFunctionVertexBufferSize;

    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->SetLevel9VertexConstantCount(kVertexRegisterCount);
    FFShaderEmitter e{builder, &builder->GetCodeEmitter(), false};
    Level9Stream l9{builder};
    const int stages = state.stageCount;
    const bool lighting = state.lightingEnabled;
    const bool specular = lighting && state.specularEnabled;

    bool eyeNormal = lighting && state.lightCount > 0;
    bool eyePosition = eyeNormal || state.fogMode != 0;
    bool viewDir = eyeNormal && specular;
    bool reflection = false;
    for (int i = 0; i < stages; ++i)
    {
        switch (state.GetTexGen(i))
        {
        case 10:
            eyePosition = true;
            break;
        case 12:
            eyeNormal = true;
            break;
        case 8:
        case 11:
            eyeNormal = viewDir = reflection = eyePosition = true;
            break;
        default:
            break;
        }
    }
    if (eyePosition || eyeNormal || reflection)
        BindMatrix(matrixBindings, kShaderInstanceMatMV, 16 * kRegModelView, bufferName);

    builder->DeclareConstantBuffer(0, kVertexRegisterCount);
    int nextInput = 0;
    builder->DeclareInput("POSITION", 0, nextInput++, 4);
    Operand color;
    if (state.noVertexColor)
    {
        Bind(params, kShaderVecFFColor, 16 * kRegFFColor);
        color = Operand{'c', kRegFFColor, kXYZWs, false};
    }
    else
    {
        color = Operand{'v', nextInput, kXYZWs, false};
        builder->DeclareInput("COLOR", 0, nextInput++, 4);
    }

    int nextTemp = 0;
    int N = -1, V = -1, R = -1, S = -1;
    if (eyePosition)
        EmitMatrixTransform(e, kRegModelView, 'v', 0, 'r', nextTemp++, 0, false);
    if (eyeNormal)
    {
        // Model-view applied to the normal itself, then renormalised.
        N = nextTemp++;
        const int n = nextInput++;
        builder->DeclareInput("NORMAL", 0, n, 3);
        e.Op(kDXBCOpMul);
        e.Dst('r', N, kXYZ);
        e.Src('v', n, kYYYY);
        e.Src('c', kRegModelView + 1);
        e.Op(kDXBCOpMad);
        e.Dst('r', N, kXYZ);
        e.Src('c', kRegModelView);
        e.Src('v', n, kXXXX);
        e.Src('r', N);
        e.Op(kDXBCOpMad);
        e.Dst('r', N, kXYZ);
        e.Src('c', kRegModelView + 2);
        e.Src('v', n, kZZZZ);
        e.Src('r', N);
        e.Op(kDXBCOpDp3);
        e.Dst('r', N, kW);
        e.Src('r', N, kXYZX);
        e.Src('r', N, kXYZX);
        e.Op(kDXBCOpRsq);
        e.Dst('r', N, kW);
        e.Src('r', N, kWWWW);
        e.Op(kDXBCOpMul);
        e.Dst('r', N, kXYZ);
        e.Src('r', N, kWWWW);
        e.Src('r', N, kXYZX);
    }
    if (viewDir)
    {
        V = nextTemp++;
        e.Op(kDXBCOpDp3);
        e.Dst('r', V, kW);
        e.Src('r', 0, kXYZX);
        e.Src('r', 0, kXYZX);
        e.Op(kDXBCOpRsq);
        e.Dst('r', V, kW);
        e.Src('r', V, kWWWW);
        e.Op(kDXBCOpMul);
        e.Dst('r', V, kXYZ);
        e.Src('r', V, kWWWW);
        e.Src('r', 0, kXYZX, true);
    }
    if (reflection)
    {
        R = nextTemp++;
        e.Op(kDXBCOpDp3);
        e.Dst('r', R, kW);
        e.Src('r', V, kXYZX);
        e.Src('r', N, kXYZX);
        e.Op(kDXBCOpAdd);
        e.Dst('r', R, kW);
        e.Src('r', R, kWWWW);
        e.Src('r', R, kWWWW);
        e.Op(kDXBCOpMad);
        e.Dst('r', R, kXYZ);
        e.Src('r', R, kWWWW);
        e.Src('r', N, kXYZX);
        e.Src('r', V, kXYZX, true);
    }

    if (lighting)
    {
        const Operand ambient =
            state.colorMaterialMode == 2 ? color : Operand{'c', kRegMatAmbient, kXYZWs, false};
        const Operand diffuse =
            state.colorMaterialMode == 2 ? color : Operand{'c', kRegMatDiffuse, kXYZWs, false};
        const Operand emission =
            state.colorMaterialMode == 1 ? color : Operand{'c', kRegMatEmission, kXYZWs, false};
        Bind(params, kShaderVecLightModelAmbient, 16 * kRegLightModelAmbient);
        Bind(params, kShaderVecFFMatAmbient, 16 * kRegMatAmbient);
        Bind(params, kShaderVecFFMatDiffuse, 16 * kRegMatDiffuse);
        Bind(params, kShaderVecFFMatSpecular, 16 * kRegMatSpecular);
        Bind(params, kShaderVecFFMatEmission, 16 * kRegMatEmission);

        const int L = nextTemp++;
        e.Op(kDXBCOpMad);
        e.Dst('r', L, kXYZ);
        e.Src(ambient.letter, ambient.index, kXYZX);
        e.Src('c', kRegLightModelAmbient, kXYZX);
        e.Src(emission.letter, emission.index, kXYZX);
        if (specular)
        {
            S = nextTemp++;
            e.Op(kDXBCOpMov);
            e.Dst('r', S, kXYZ);
            e.Imm4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (int i = 0; i < state.lightCount; ++i)
        {
            Bind(params, kShaderVecLightPosition0 + i, 16 * (kRegLightPosition + i));
            Bind(params, kShaderVecLightAtten0 + i, 16 * (kRegLightAtten + i));
            Bind(params, kShaderVecLightColor0 + i, 16 * (kRegLightColor + i));
            Bind(params, kShaderVecLightSpotDirection0 + i, 16 * (kRegSpotDirection + i));
            EmitLight(e, l9, i, N, V, L, S, diffuse, specular, nextTemp, nextTemp + 1, nextTemp + 2);
        }
        e.Op(kDXBCOpMov);
        e.Dst('r', L, kW);
        e.Src(diffuse.letter, diffuse.index, kWWWW);
        color = Operand{'r', L, kXYZWs, false};
        if (specular)
        {
            e.Op(kDXBCOpMul);
            e.Dst('r', S, kXYZ);
            e.Src('r', S, kXYZX);
            e.Src('c', kRegMatSpecular, kXYZX);
        }
        // The last lighting temporary is consumed by the colour outputs right below.
        --nextTemp;
    }

    int nextOutput = 0;
    builder->DeclareOutput("COLOR", 0, nextOutput, 4);
    e.Op(kDXBCOpMov, true);
    e.Dst('o', nextOutput++, kXYZW);
    e.Src(color.letter, color.index);
    if (specular)
    {
        builder->DeclareOutput("COLOR", 1, nextOutput, 3);
        e.Op(kDXBCOpMov, true);
        e.Dst('o', nextOutput++, kXYZ);
        e.Src('r', S, kXYZX);
    }

    int setRegisters[8];
    std::fill(setRegisters, setRegisters + 8, -1);
    for (int i = 0; i < stages; ++i)
    {
        BindMatrix(matrixBindings, kShaderInstanceMatTexture0 + i, 16 * (kRegTextureMatrix + 4 * i),
                   bufferName);
        const int out = nextOutput++;
        builder->DeclareOutput("TEXCOORD", i, out, 4);
        const int k = kRegTextureMatrix + 4 * i;
        const int T = nextTemp;
        const int mode = state.GetTexGen(i);
        if (mode < 8)
        {
            // A coordinate set read by several stages is one input.
            if (setRegisters[mode] < 0)
            {
                setRegisters[mode] = nextInput++;
                builder->DeclareInput("TEXCOORD", mode, setRegisters[mode], 4);
            }
            EmitMatrixTransform(e, k, 'v', setRegisters[mode], 'o', out, T, false);
        }
        else if (mode == 8)
        {
            e.Op(kDXBCOpAdd);
            e.Dst('r', T, kXYZ);
            e.Src('r', R, kXYZX);
            e.Imm4(0.0f, 0.0f, 1.0f, 0.0f);
            e.Op(kDXBCOpDp3);
            e.Dst('r', T, kW);
            e.Src('r', T, kXYZX);
            e.Src('r', T, kXYZX);
            e.Op(kDXBCOpRsq);
            e.Dst('r', T, kW);
            e.Src('r', T, kWWWW);
            e.Op(kDXBCOpMul);
            e.Dst('r', T, kW);
            e.Src('r', T, kWWWW);
            e.Imm4(0.5f, 0.5f, 0.5f, 0.5f);
            e.Op(kDXBCOpMad);
            e.Dst('r', T, kXY);
            e.Src('r', R, kXYXX);
            e.Src('r', T, kWWWW);
            e.Imm4(0.5f, 0.5f, 0.5f, 0.5f);
            EmitMatrixTransform(e, k, 'r', T, 'o', out, T + 1, true);
        }
        else if (mode == 9)
            EmitMatrixTransform(e, k, 'v', 0, 'o', out, T, false);
        else if (mode == 10)
            EmitMatrixTransform(e, k, 'r', 0, 'o', out, T, true);
        else if (mode == 11)
            EmitMatrixTransform(e, k, 'r', R, 'o', out, T, true);
        else if (mode == 12)
            EmitMatrixTransform(e, k, 'r', N, 'o', out, T, true);
    }

    if (state.fogMode != 0 && nextOutput < 8)
    {
        const int f = nextOutput++;
        builder->DeclareOutput("FOG", 0, f, 1);
        Bind(params, kShaderVecGLESFogParams, 16 * kRegFogParams);
        const int T = nextTemp;
        // Eye distance.
        e.Op(kDXBCOpDp3);
        e.Dst('r', T, kX);
        e.Src('r', 0, kXYZX);
        e.Src('r', 0, kXYZX);
        e.Op(kDXBCOpRsq);
        e.Dst('r', T, kX);
        e.Src('r', T, kXXXX);
        e.Op(kDXBCOpRcp);
        e.Dst('r', T, kX);
        e.Src('r', T, kXXXX);
        if (state.fogMode == 1)
        {
            e.Op(kDXBCOpMad, true);
            e.Dst('o', f, kX);
            e.Src('r', T, kXXXX);
            e.Src('c', kRegFogParams, kZZZZ);
            e.Src('c', kRegFogParams, kWWWW);
        }
        else if (state.fogMode == 2 || state.fogMode == 3)
        {
            // Exponential uses density/ln2 (y), squared density/sqrt(ln2) (x).
            e.Op(kDXBCOpMul);
            e.Dst('r', T, kX);
            e.Src('r', T, kXXXX);
            e.Src('c', kRegFogParams, state.fogMode == 2 ? kYYYY : kXXXX);
            if (state.fogMode == 3)
            {
                e.Op(kDXBCOpMul);
                e.Dst('r', T, kX);
                e.Src('r', T, kXXXX);
                e.Src('r', T, kXXXX);
            }
            e.Op(kDXBCOpExp, true);
            e.Dst('o', f, kX);
            e.Src('r', T, kXXXX, true);
        }
    }

    const int p = nextOutput++;
    builder->DeclareOutput("SV_POSITION", 0, p, 4);
    BindMatrix(matrixBindings, kShaderInstanceMatMVP, 16 * kRegMVP, bufferName);
    e.Op(kDXBCOpMul);
    e.Dst('r', 0, kXYZW);
    e.Src('v', 0, kYYYY);
    e.Src('c', kRegMVP + 1);
    e.Op(kDXBCOpMad);
    e.Dst('r', 0, kXYZW);
    e.Src('c', kRegMVP);
    e.Src('v', 0, kXXXX);
    e.Src('r', 0);
    e.Op(kDXBCOpMad);
    e.Dst('r', 0, kXYZW);
    e.Src('c', kRegMVP + 2);
    e.Src('v', 0, kZZZZ);
    e.Src('r', 0);
    e.Op(kDXBCOpMad);
    e.Dst('r', 0, kXYZW);
    e.Src('c', kRegMVP + 3);
    e.Src('v', 0, kWWWW);
    e.Src('r', 0);
    // Level 9: the runtime's position adjustment (half-pixel offset), in the register after the buffer.
    l9.Op(GetLevel9Opcode(kDXBCOpMad));
    l9.Dst('o', p, kXY);
    l9.Src('r', 0, kWWWW);
    l9.Src('c', builder->GetLevel9PositionAdjustRegister());
    l9.Src('r', 0);
    l9.Op(GetLevel9Opcode(kDXBCOpMov));
    l9.Dst('o', p, kZW);
    l9.Src('r', 0);
    e.sm4Only = true;
    e.Op(kDXBCOpMov);
    e.Dst('o', p, kXYZW);
    e.Src('r', 0);
    e.sm4Only = false;
    e.Op(kDXBCOpRet);

    UInt8* bytes = builder->Finish(outSize);
    DestroyDXBCBuilder(builder);
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// Pixel program
// ---------------------------------------------------------------------------------------------------

UInt8* GenerateFixedFunctionPixelShader(const FixedFunctionStateD3D11& state,
                                        FixedFunctionParamsD3D11& params, size_t& outSize)
{
    outSize = 0;
    if (RefuseState(state))
        return nullptr;
    params.constantBufferName = GetPropertyNameId("ZeltaFFPixel");
    params.constantBufferSize = kFixedFunctionPixelBufferSize;

    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    FFShaderEmitter e{builder, &builder->GetCodeEmitter(), false};
    Level9Stream l9{builder};
    const bool specular = state.lightingEnabled && state.specularEnabled;

    builder->DeclareOutput("SV_Target", 0, 0, 4);
    builder->DeclareInput("COLOR", 0, 0, 4);
    int nextInput = 1;
    if (specular)
        builder->DeclareInput("COLOR", 1, nextInput++, 3);

    if (state.stageCount == 0)
    {
        e.Op(kDXBCOpMov);
        e.Dst('r', 0, kXYZW);
        e.Src('v', 0);
    }
    for (int i = 0; i < state.stageCount; ++i)
    {
        const int v = nextInput++;
        const UInt32 bit = 1u << i;
        if (state.volumeStageMask & bit || state.cubeStageMask & bit)
        {
            builder->DeclareInput("TEXCOORD", i, v, 3);
            builder->DeclareTexture(i, (state.volumeStageMask & bit) ? kDXBCTexture3D : kDXBCTextureCube);
            e.Op(kDXBCOpSample);
            e.Dst('r', 1, kXYZW);
            e.Src('v', v, kXYZX);
        }
        else if (state.projectedStageMask & bit)
        {
            builder->DeclareInput("TEXCOORD", i, v, 4);
            builder->DeclareTexture(i, kDXBCTexture2D);
            e.Op(kDXBCOpRcp);
            e.Dst('r', 1, kW);
            e.Src('v', v, kWWWW);
            e.Op(kDXBCOpMul);
            e.Dst('r', 1, kXY);
            e.Src('v', v, kXYXX);
            e.Src('r', 1, kWWWW);
            e.Op(kDXBCOpSample);
            e.Dst('r', 1, kXYZW);
            e.Src('r', 1, kXYXX);
        }
        else
        {
            builder->DeclareInput("TEXCOORD", i, v, 2);
            builder->DeclareTexture(i, kDXBCTexture2D);
            e.Op(kDXBCOpSample);
            e.Dst('r', 1, kXYZW);
            e.Src('v', v, kXYXX);
        }
        e.Src('t', i);
        e.Dst('s', i, kXYZW);

        bool constantUsed;
        if (state.colorCombiners[i] == state.alphaCombiners[i])
            constantUsed = EmitTextureCombiner(e, i, state.colorCombiners[i], 0);
        else
        {
            constantUsed = EmitTextureCombiner(e, i, state.colorCombiners[i], 1);
            constantUsed |= EmitTextureCombiner(e, i, state.alphaCombiners[i], 2);
        }
        if (constantUsed)
            Bind(params, kShaderVecFFTextureEnvColor0 + i, 16 * i);
    }

    const int function = state.alphaTestFunction;
    if (function >= 1 && function <= 7)
    {
        Bind(params, kShaderVecFFAlphaTestReference, 16 * kRegAlphaReference, 4);
        if (function == 1)
        {
            e.sm4Only = true;
            e.Op(kDXBCOpDiscard);
            e.Imm(-1.0f);
            e.sm4Only = false;
            l9.Op(GetLevel9Opcode(kDXBCOpDiscard));
            l9.Dst('c', builder->DefineConstant9(-1.0f, -1.0f, -1.0f, -1.0f), kXYZW);
        }
        else
        {
            // Shader model 4: the comparison that discards, per function.
            static const struct
            {
                int opcode;
                bool alphaFirst;
                float a, b; // level-9 cmp constants
            } kTests[8] = {{},
                           {},
                           {kDXBCOpGe, true, 0.0f, -1.0f},
                           {kOpNe, true, 0.0f, -1.0f},
                           {kDXBCOpLt, false, -1.0f, 0.0f},
                           {kDXBCOpGe, false, 0.0f, -1.0f},
                           {kOpEq, true, -1.0f, 0.0f},
                           {kDXBCOpLt, true, -1.0f, 0.0f}};
            const auto& test = kTests[function];
            e.sm4Only = true;
            e.Op(test.opcode);
            e.Dst('r', 1, kX);
            if (test.alphaFirst)
            {
                e.Src('r', 0, kWWWW);
                e.Src('c', kRegAlphaReference, kXXXX);
            }
            else
            {
                e.Src('c', kRegAlphaReference, kXXXX);
                e.Src('r', 0, kWWWW);
            }
            e.Op(kDXBCOpDiscard);
            e.Dst('r', 1, kXYZW);
            e.sm4Only = false;

            const bool equality = function == 3 || function == 6;
            const bool negateReference = function >= 3 && function <= 6;
            l9.Op(GetLevel9Opcode(kDXBCOpAdd));
            l9.Dst('r', 1, kX);
            l9.Src('c', kRegAlphaReference, kXXXX, negateReference);
            l9.Src('r', 0, kWWWW, !negateReference);
            if (equality)
            {
                l9.Op(GetLevel9Opcode(kDXBCOpMul));
                l9.Dst('r', 1, kX);
                l9.Src('r', 1, kXXXX);
                l9.Src('r', 1, kXXXX);
            }
            l9.Op(kOp9Cmp);
            l9.Dst('r', 1, kXYZW);
            l9.Src('r', 1, kXXXX, equality);
            l9.Scalar(test.a);
            l9.Scalar(test.b);
            l9.Op(GetLevel9Opcode(kDXBCOpDiscard));
            l9.Dst('r', 1, kXYZW);
        }
    }

    if (specular)
    {
        e.Op(kDXBCOpAdd);
        e.Dst('r', 0, kXYZ);
        e.Src('r', 0, kXYZX);
        e.Src('v', 1, kXYZX);
    }

    if (state.fogMode != 0 && nextInput < 8)
    {
        const int v = nextInput++;
        builder->DeclareInput("FOG", 0, v, 1);
        Bind(params, kShaderVecGLESFogColor, 16 * kRegFogColor);
        e.Op(kDXBCOpAdd);
        e.Dst('r', 0, kXYZ);
        e.Src('r', 0, kXYZX);
        e.Src('c', kRegFogColor, kXYZX, true);
        e.Op(kDXBCOpMad);
        e.Dst('r', 0, kXYZ);
        e.Src('r', 0, kXYZX);
        e.Src('v', v, kXXXX);
        e.Src('c', kRegFogColor, kXYZX);
    }

    if (!params.bindings.empty())
        builder->DeclareConstantBuffer(0, kPixelRegisterCount);
    e.Op(kDXBCOpMov);
    e.Dst('o', 0, kXYZW);
    e.Src('r', 0);
    e.Op(kDXBCOpRet);

    UInt8* bytes = builder->Finish(outSize);
    DestroyDXBCBuilder(builder);
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// The pair and the cache
// ---------------------------------------------------------------------------------------------------

FixedFunctionProgramD3D11::FixedFunctionProgramD3D11(const FixedFunctionStateD3D11& state)
    : vertexCode(kMemGfxDevice), pixelCode(kMemGfxDevice)
{
    size_t vertexSize = 0, pixelSize = 0;
    UInt8* vertex = GenerateFixedFunctionVertexShader(state, vertexParams, matrixBindings, vertexSize);
    UInt8* pixel = GenerateFixedFunctionPixelShader(state, pixelParams, pixelSize);
    if (vertex == nullptr || pixel == nullptr)
        ErrorString("Failed to create fixed function shader pair");
    else
    {
        vertexCode.assign(vertex, vertex + vertexSize);
        pixelCode.assign(pixel, pixel + pixelSize);
    }
    std::free(vertex);
    std::free(pixel);
}

FixedFunctionProgramCacheD3D11::~FixedFunctionProgramCacheD3D11()
{
    for (auto& entry : m_Programs)
        ENGINE_DELETE(entry.second, kMemGfxDevice);
}

FixedFunctionProgramD3D11&
FixedFunctionProgramCacheD3D11::GetFixedFunctionProgram(const FixedFunctionStateD3D11& state)
{
    auto found = m_Programs.find(state);
    if (found == m_Programs.end())
        found = m_Programs.emplace(state, ENGINE_NEW(FixedFunctionProgramD3D11, kMemGfxDevice)(state)).first;
    return *found->second;
}
