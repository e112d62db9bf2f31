/*
 * Generates vertex and pixel shader bytecode that reproduces fixed-function rendering for a given
 * state, and caches the resulting pairs by state. An emitter sends an instruction to a
 * shader-model-4 stream and a level-9 stream at once; where the models differ, helpers write to
 * one side alone. The vertex generator builds lighting, texture coordinates, fog and position, and
 * the pixel generator runs the combiners, alpha test, specular and fog over r0. Both number their
 * linked registers in the same order and decide on specular and fog by matching conditions, so the
 * two must be changed together.
 */
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <tuple>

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

// Write masks have one bit per component, x being 1 and w being 8, while swizzles use two bits per
// component, x in the lowest pair. 0x24 is 00 10 01 00 in binary and so reads x, y, z, x.
constexpr int kX = 1, kY = 2, kXY = 3, kZ = 4, kXYZ = 7, kW = 8, kZW = 12, kXYZW = 15;
constexpr int kXXXX = 0x00, kYYYY = 0x55, kZZZZ = 0xAA, kWWWW = 0xFF, kXYZWs = 0xE4, kXYXX = 0x04,
              kXYZX = 0x24;

// Vertex constant registers.
constexpr int kRegMVP = 0, kRegModelView = 4, kRegFFColor = 8, kRegLightModelAmbient = 9, kRegLightColor = 10,
              kRegLightPosition = 18, kRegLightAtten = 26, kRegSpotDirection = 34, kRegMatDiffuse = 42,
              kRegMatAmbient = 43, kRegMatSpecular = 44, kRegMatEmission = 45, kRegTextureMatrix = 46,
              kRegFogParams = kRegTextureMatrix + 4 * kFixedFunctionMaxStagesD3D11; // 78
// One past the last register: 46 + 4 * 8 = 78 for the fog parameters gives 79 registers, or 1264
// bytes. The assertion ties this to the size the vertex generator reports in params.
constexpr int kVertexRegisterCount = kRegFogParams + 1;
static_assert(kVertexRegisterCount * 16 == kFixedFunctionVertexBufferSize, "vertex buffer layout");

// Pixel constant registers.
constexpr int kRegAlphaReference = 8, kRegFogColor = 9, kPixelRegisterCount = 10;
// Registers 0 to 7 are left for the stage colours, bound at 16 * stage; with the two above that
// makes 160 bytes.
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
    // Clamping keeps the shifts in the two functions below within range even for a state that the
    // generators will refuse.
    return std::clamp(int(state.stageCount), 0, kMaxStageMaskCount);
}

UInt64 UsedTexGen(const FixedFunctionStateD3D11& state)
{
    const int count = KeyStageCount(state);
    // Each stage takes four bits: three stages keep the low 12 bits. Sixteen stages fill the word
    // and would need a shift by 64, which is undefined, so that case takes the value whole.
    return count >= 16 ? state.texGenModes : state.texGenModes & ((UInt64(1) << (4 * count)) - 1);
}

UInt32 UsedStageBits(const FixedFunctionStateD3D11& state, UInt32 mask)
{
    return mask & ((1u << KeyStageCount(state)) - 1);
}

// ---------------------------------------------------------------------------------------------------
// Instructions as one call each
// ---------------------------------------------------------------------------------------------------

// An operand: a register with its destination mask or source swizzle (a source may read another swizzle
// on the level-9 side), or an immediate of one or four floats.
struct Arg
{
    char letter; // 0: immediate
    int index;
    int select;
    bool negate;
    int select9; // -1: as select
    int immediateCount;
    float values[4];
};

// select is a swizzle for a source and a mask for a destination. The default is the xyzw swizzle,
// so a destination must be given its mask explicitly.
Arg R(int index, int select = kXYZWs)
{
    return Arg{'r', index, select, false, -1, 0, {}};
}
Arg C(int index, int select = kXYZWs)
{
    return Arg{'c', index, select, false, -1, 0, {}};
}
Arg V(int index, int select = kXYZWs)
{
    return Arg{'v', index, select, false, -1, 0, {}};
}
Arg O(int index, int mask)
{
    return Arg{'o', index, mask, false, -1, 0, {}};
}
Arg Neg(Arg arg)
{
    arg.negate = true;
    return arg;
}
Arg Swizzled(Arg arg, int select)
{
    arg.select = select;
    return arg;
}
Arg Imm(float value)
{
    return Arg{0, 0, 0, false, -1, 1, {value, value, value, value}};
}
Arg Imm4(float x, float y, float z, float w)
{
    return Arg{0, 0, 0, false, -1, 4, {x, y, z, w}};
}

void EmitSource(FFShaderEmitter& e, const Arg& source)
{
    if (source.letter == 0 && source.immediateCount == 1)
        e.Imm(source.values[0]);
    else if (source.letter == 0)
        e.Imm4(source.values[0], source.values[1], source.values[2], source.values[3]);
    else if (source.select9 < 0 || e.level9 == nullptr || e.sm4Only)
        e.Src(source.letter, source.index, source.select, source.negate);
    else
    {
        e.sm4->EmitSrc(source.letter, source.index, source.select, source.negate);
        e.level9->EmitSrc9(source.letter, source.index, source.select9, source.negate);
    }
}

// One instruction on both models (or the shader-model-4 one only while sm4Only is set).
void Emit(FFShaderEmitter& e, int opcode, const Arg& dst, std::initializer_list<Arg> sources,
          bool saturate = false)
{
    e.Op(opcode, saturate);
    e.Dst(dst.letter, dst.index, dst.select);
    for (const Arg& source : sources)
        EmitSource(e, source);
}

void EmitSM4(FFShaderEmitter& e, int opcode, const Arg& dst, std::initializer_list<Arg> sources)
{
    const bool was = e.sm4Only;
    e.sm4Only = true;
    Emit(e, opcode, dst, sources);
    e.sm4Only = was;
}

// One instruction on the level-9 side alone (sequences that differ between the models); an immediate is
// a scalar constant defined four times and read .xxxx.
void Emit9(FFShaderEmitter& e, UInt32 opcode, const Arg& dst, std::initializer_list<Arg> sources)
{
    DXBCBuilder* builder = e.level9;
    if (builder == nullptr)
        return;
    builder->EmitOp9(opcode, false);
    builder->EmitDst9(dst.letter, dst.index, dst.select);
    for (const Arg& source : sources)
    {
        if (source.letter == 0)
        {
            const float value = source.values[0];
            builder->EmitSrc9('c', builder->DefineConstant9(value, value, value, value), kXXXX, false);
        }
        else
            builder->EmitSrc9(source.letter, source.index, source.select, source.negate);
    }
}

UInt32 Op9(int opcode)
{
    return GetLevel9Opcode(opcode);
}

bool RefuseState(const FixedFunctionStateD3D11& state)
{
    // Returns true when the state is refused. Both generators ask before they create a builder, so
    // their early return has nothing to release.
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
    // This is the key order of the program cache. Fields of stages past stageCount are masked out,
    // so leftovers there do not produce a second program for the same shaders. A field that a
    // generator starts to read must be added here, or two states that need different shaders would
    // share one.
    const auto head = [](const FixedFunctionStateD3D11& s)
    {
        return std::make_tuple(s.lightingEnabled, s.specularEnabled, s.lightCount, s.stageCount,
                               UsedTexGen(s), UsedStageBits(s, s.cubeStageMask),
                               UsedStageBits(s, s.volumeStageMask), UsedStageBits(s, s.projectedStageMask),
                               s.alphaTestFunction);
    };
    const auto headA = head(a), headB = head(b);
    if (headA != headB)
        return headA < headB;
    // Equal heads mean equal stage counts, so the count of a covers b too.
    for (int i = 0; i < KeyStageCount(a); ++i)
    {
        if (a.colorCombiners[i] != b.colorCombiners[i])
            return a.colorCombiners[i] < b.colorCombiners[i];
        if (a.alphaCombiners[i] != b.alphaCombiners[i])
            return a.alphaCombiners[i] < b.alphaCombiners[i];
    }
    return std::tie(a.noVertexColor, a.colorMaterialMode, a.fogMode) <
           std::tie(b.noVertexColor, b.colorMaterialMode, b.fogMode);
}

// Sources 0 and 1 are packed as a two-bit kind with a six-bit operand above it, source 1 from bit
// 0 and source 0 from bit 16. The scale is the top byte. For 0x02010103 that gives source 0 = kind
// 1, source 1 = kind 3, operation 1 and scale 2: the texture sample times the vertex colour,
// doubled.
TextureCombinerD3D11 DecodeTextureCombiner(UInt32 combiner)
{
    static const int kThreeSourceOperations[4] = {5, 8, 10, 9};
    TextureCombinerD3D11 result;
    result.sourceKinds[0] = int((combiner >> 16) & 3);
    result.operands[0] = int((combiner >> 18) & 0x3F);
    result.sourceKinds[1] = int(combiner & 3);
    result.operands[1] = int((combiner >> 2) & 0x3F);
    // Bit 15 marks a three-source operation, whose number comes from the table through bits 13 and
    // 14 and whose third source shares the byte that otherwise holds the operation.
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
    // The shader-model-4 stream gets the token in any case; the level-9 stream is skipped when
    // absent or while sm4Only is set. The four operand functions below follow the same rule, so
    // the streams stay in step.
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
    // Level 9 has no inline immediate operand, so the value is defined as a constant register and
    // read from there.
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
    const Arg source{srcLetter, srcIndex, kXYZWs, false, -1, 0, {}};
    const Arg dst{dstLetter, dstIndex, kXYZW, false, -1, 0, {}};
    // Adds up y times register k + 1, x times k, z times k + 2 and w times k + 3. The source must
    // not be the scratch register, which the first instruction overwrites. dst is written once, at
    // the end, so it may be an output or the scratch register itself.
    Emit(e, kDXBCOpMul, R(scratch, kXYZW), {Swizzled(source, kYYYY), C(k + 1)});
    Emit(e, kDXBCOpMad, R(scratch, kXYZW), {C(k), Swizzled(source, kXXXX), R(scratch)});
    Emit(e, kDXBCOpMad, R(scratch, kXYZW), {C(k + 2), Swizzled(source, kZZZZ), R(scratch)});
    // Several callers keep other values in the w of their source, such as a reciprocal length, and
    // so ask for w to be taken as 1.
    if (sourceWIsOne)
        Emit(e, kDXBCOpAdd, dst, {C(k + 3), R(scratch)});
    else
        Emit(e, kDXBCOpMad, dst, {C(k + 3), Swizzled(source, kWWWW), R(scratch)});
}

// ---------------------------------------------------------------------------------------------------
// Texture combiner stage
// ---------------------------------------------------------------------------------------------------

bool EmitTextureCombiner(FFShaderEmitter& e, int stage, UInt32 combiner, int channel)
{
    // r0 carries the result from stage to stage and r1 holds this stage's sample. channel 0 writes
    // rgba, 1 rgb and 2 alpha. The return value tells the caller whether the stage colour constant
    // has to be bound.
    const TextureCombinerD3D11 c = DecodeTextureCombiner(combiner);
    if (c.operation == 6 || c.operation == 7)
    {
        // For a dot product the colour combiner writes the alpha too, through the full mask, so a
        // separate alpha combiner of this kind emits nothing.
        if (channel == 2)
            return false;
        channel = 0;
    }
    static const int kChannelMasks[3] = {kXYZW, kXYZ, kW};
    const int mask = kChannelMasks[channel];

    // Scratch temporaries start past the stage's sample in r1, which the other channel's combiner may
    // still read when this one does not.
    Arg sources[3];
    int factor9[3];
    int scratch = 2;
    bool constantUsed = false;
    for (int s = 0; s < 3; ++s)
    {
        int kind = c.sourceKinds[s];
        if (kind == 0 && stage == 0)
            kind = 3; // stage 0 has no previous stage: its previous is the vertex colour
        factor9[s] = kWWWW;
        if (kind == 0)
            sources[s] = R(0);
        else if (kind == 1)
        {
            sources[s] = R(1);
            factor9[s] = kXXXX;
        }
        else if (kind == 2)
        {
            sources[s] = C(stage);
            constantUsed = true;
        }
        else
            sources[s] = V(0);
    }
    for (int s = 0; s < 3; ++s)
    {
        const int operand = c.operands[s];
        // Operands 2 and 3 use the complement, 1 and 3 the alpha. Replacing the source resets its
        // swizzle, so the alpha swizzle is set afterwards.
        if (operand == 2 || operand == 3)
        {
            // One minus alpha is read from .w, so w is written even when the stage writes only rgb.
            const int t = scratch++;
            Emit(e, kDXBCOpAdd, R(t, operand == 3 ? mask | kW : mask), {Neg(sources[s]), Imm(1.0f)});
            sources[s] = R(t);
        }
        if (operand == 1 || operand == 3)
            sources[s].select = kWWWW;
    }
    const Arg& s0 = sources[0];
    const Arg& s1 = sources[1];
    // The third source is read with its factor swizzle, which differs on the level-9 side for a texture.
    Arg factor = Swizzled(sources[2], kWWWW);
    factor.select9 = factor9[2];
    const Arg r0 = R(0, mask);
    const Arg half = Imm4(-0.5f, -0.5f, -0.5f, -0.5f), four = Imm4(4.0f, 4.0f, 4.0f, 4.0f);

    switch (c.operation)
    {
    case 0:
        Emit(e, kDXBCOpMov, r0, {s0});
        break;
    case 1:
        Emit(e, kDXBCOpMul, r0, {s0, s1});
        break;
    case 2:
    case 3:
        Emit(e, kDXBCOpAdd, r0, {s0, s1});
        if (c.operation == 3)
            Emit(e, kDXBCOpAdd, r0, {R(0), half});
        break;
    case 4:
        Emit(e, kDXBCOpAdd, r0, {s0, Neg(s1)});
        break;
    case 5:
        // Interpolates from s1 to s0: with s0 = 1, s1 = 0.2 and factor 0.5 the result is 0.8 * 0.5
        // + 0.2 = 0.6. The difference goes to a scratch register because s1 or the factor may be
        // r0.
        Emit(e, kDXBCOpAdd, R(scratch, mask), {s0, Neg(s1)});
        Emit(e, kDXBCOpMad, r0, {R(scratch), factor, s1});
        break;
    case 6:
    case 7:
    {
        // Signed dot product of both sources; dot3 colour keeps source 0's alpha.
        Emit(e, kDXBCOpAdd, R(scratch, mask), {s0, half});
        Emit(e, kDXBCOpAdd, R(scratch + 1, mask), {s1, half});
        const Arg dot = R(0, c.operation == 6 ? kXYZ : mask);
        Emit(e, kDXBCOpDp4, dot, {R(scratch), R(scratch + 1)});
        // For inputs from 0 to 1 the shifted values lie in -0.5 to 0.5, so a product reaches 0.25
        // at most, and the factor 4 brings that back to 1.
        Emit(e, kDXBCOpMul, dot, {R(0), four});
        // When source 0 is r0, its alpha is still intact here, because the dot product wrote rgb
        // alone.
        if (c.operation == 6)
            Emit(e, kDXBCOpMov, R(0, kW), {Swizzled(s0, kWWWW)});
        break;
    }
    case 8:
    case 9:
    case 10:
        // One expression serves s0 * factor + s1, with s1 subtracted for operation 9 and 0.5 taken
        // off for operation 10.
        Emit(e, kDXBCOpMad, r0, {s0, factor, c.operation == 9 ? Neg(s1) : s1});
        if (c.operation == 10)
            Emit(e, kDXBCOpAdd, r0, {R(0), half});
        break;
    default:
        break; // unknown operations write nothing
    }

    if (c.scale == 2)
        Emit(e, kDXBCOpAdd, r0, {R(0), R(0)});
    else if (c.scale == 4)
        Emit(e, kDXBCOpMul, r0, {R(0), four});
    return constantUsed;
}

// ---------------------------------------------------------------------------------------------------
// Vertex program
// ---------------------------------------------------------------------------------------------------

namespace
{
// Per-light lighting into the lit colour (and the specular sum); A, B and scratchC are scratch temporaries
// past the allocated ones.
void EmitLight(FFShaderEmitter& e, int i, int normal, int view, int lit, int specularSum, const Arg& diffuse,
               bool specular, int A, int B, int scratchC)
{
    const Arg position = C(kRegLightPosition + i), atten = C(kRegLightAtten + i),
              color = C(kRegLightColor + i, kXYZX), spot = C(kRegSpotDirection + i, kXYZX);
    // These name registers, not values, so each use sees the latest write. A holds the light
    // direction and later the half vector; in B, w is the squared distance, y the attenuation, and
    // x and z are reused between steps. The specular part still reads y and the N.L left in z, so
    // nothing in between may overwrite them.
    const Arg a = R(A, kXYZX), aw = R(A, kWWWW), bx = R(B, kXXXX), by = R(B, kYYYY), bz = R(B, kZZZZ),
              bw = R(B, kWWWW), cc = R(scratchC, kXYZX);
    // Direction to the light (a directional light has w = 0), normalised; B.w keeps the squared distance.
    Emit(e, kDXBCOpMad, R(A, kXYZ), {Neg(R(0, kXYZX)), Swizzled(position, kWWWW), Swizzled(position, kXYZX)});
    Emit(e, kDXBCOpDp3, R(B, kW), {a, a});
    Emit(e, kDXBCOpRsq, R(A, kW), {bw});
    Emit(e, kDXBCOpMul, R(A, kXYZ), {a, aw});
    // Spot factor.
    Emit(e, kDXBCOpDp3, R(B, kZ), {a, spot});
    Emit(e, kDXBCOpMax, R(B, kZ), {bz, Imm(0.0f)});
    Emit(e, kDXBCOpAdd, R(B, kZ), {bz, Neg(Swizzled(atten, kXXXX))});
    // Maps the cosine to a ramp clamped to 0 to 1: with atten.x = 0.8 and atten.y = 10, a cosine
    // of 0.85 gives 0.5.
    Emit(e, kDXBCOpMul, R(B, kZ), {bz, Swizzled(atten, kYYYY)}, true);
    // Attenuation = spot factor / (1 + atten.z * d^2).
    Emit(e, kDXBCOpMad, R(B, kY), {Swizzled(atten, kZZZZ), bw, Imm(1.0f)});
    // Shader model 4 divides; level 9 takes a reciprocal for the same 1 / y. For atten.z = 0.25
    // and a squared distance of 4 that is 1 / 2.
    EmitSM4(e, kOpDiv, R(B, kY), {Imm4(1.0f, 1.0f, 1.0f, 1.0f), by});
    Emit9(e, Op9(kDXBCOpRcp), R(B, kY), {by});
    Emit(e, kDXBCOpMul, R(B, kY), {by, bz});
    // Range cut-off: a positional light beyond the squared range in atten.w contributes nothing.
    EmitSM4(e, kDXBCOpLt, R(B, kX), {Swizzled(atten, kWWWW), bw});
    // Comparisons yield a mask of all ones or zeros here, so And joins the two conditions and Movc
    // picks zero or the attenuation. B.z is free again, since the spot factor went into B.y just
    // above.
    EmitSM4(e, kOpNe, R(B, kZ), {Swizzled(position, kWWWW), Imm(0.0f)});
    EmitSM4(e, kOpAnd, R(B, kX), {bx, bz});
    EmitSM4(e, kOpMovc, R(B, kY), {bx, Imm(0.0f), by});
    // Level-9 comparisons yield 1.0 or 0.0, so a product stands in for And. With the square of
    // position.w, the test -z < z is true for either sign of w and false for zero. The last step
    // computes y - x * y: an attenuation of 0.4 becomes 0 when x is 1 and stays 0.4 when x is 0.
    Emit9(e, kOp9Slt, R(B, kX), {Swizzled(atten, kWWWW), bw});
    Emit9(e, Op9(kDXBCOpMul), R(B, kZ), {Swizzled(position, kWWWW), Swizzled(position, kWWWW)});
    Emit9(e, kOp9Slt, R(B, kZ), {Neg(bz), bz});
    Emit9(e, Op9(kDXBCOpMul), R(B, kX), {bx, bz});
    Emit9(e, Op9(kDXBCOpMad), R(B, kY), {bx, Neg(by), by});
    // Diffuse.
    Emit(e, kDXBCOpDp3, R(B, kZ), {R(normal, kXYZX), a});
    Emit(e, kDXBCOpMax, R(B, kZ), {bz, Imm(0.0f)});
    Emit(e, kDXBCOpMul, R(scratchC, kXYZ), {bz, Swizzled(diffuse, kXYZX)});
    Emit(e, kDXBCOpMul, R(scratchC, kXYZ), {cc, color});
    // Saturating per light caps one light's share at 1; the sum of the lights is clamped later, at
    // the colour output.
    Emit(e, kDXBCOpMul, R(scratchC, kXYZ), {cc, by}, true);
    Emit(e, kDXBCOpAdd, R(lit, kXYZ), {R(lit, kXYZX), cc});
    if (!specular)
        return;
    // Specular from the half vector, only where N.L > 0.
    Emit(e, kDXBCOpAdd, R(A, kXYZ), {a, R(view, kXYZX)});
    Emit(e, kDXBCOpDp3, R(A, kW), {a, a});
    Emit(e, kDXBCOpRsq, R(A, kW), {aw});
    Emit(e, kDXBCOpMul, R(A, kXYZ), {a, aw});
    Emit(e, kDXBCOpDp3, R(A, kW), {a, R(normal, kXYZX)});
    Emit(e, kDXBCOpMax, R(A, kW), {aw, Imm(0.0f)});
    // Raises N.H to the power in the w of the specular register through a base-2 logarithm and
    // exponential: 0.5 to the power 3 is 2 to the power -1 * 3, or 0.125.
    Emit(e, kDXBCOpLog, R(A, kW), {aw});
    Emit(e, kDXBCOpMul, R(A, kW), {aw, C(kRegMatSpecular, kWWWW)});
    Emit(e, kDXBCOpExp, R(A, kW), {aw});
    Emit(e, kDXBCOpMin, R(A, kW), {aw, Imm(1.0f)});
    Emit(e, kDXBCOpMul, R(A, kW), {aw, by});
    Emit(e, kDXBCOpMul, R(scratchC, kXYZ), {aw, color});
    // The result is a bit mask in shader model 4 and 1.0 or 0.0 on level 9, hence And on one side
    // and a multiplication on the other.
    Emit(e, kDXBCOpLt, R(B, kX), {Imm(0.0f), bz});
    EmitSM4(e, kOpAnd, R(scratchC, kXYZ), {cc, bx});
    Emit9(e, Op9(kDXBCOpMul), R(scratchC, kXYZ), {cc, bx});
    Emit(e, kDXBCOpAdd, R(specularSum, kXYZ), {R(specularSum, kXYZX), cc});
}
} // namespace

// The caller releases the returned bytes with std::free; a refused state gives null and outSize 0.
// params and matrixBindings receive the constants to upload with their byte offsets.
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
    const int stages = state.stageCount;
    const bool lighting = state.lightingEnabled;
    const bool specular = lighting && state.specularEnabled;

    // Works out which eye-space values are needed, because each costs instructions and a
    // temporary. Lights need position and normal, fog the position, and the view direction serves
    // specular and reflection.
    bool eyeNormal = lighting && state.lightCount > 0;
    bool eyePosition = eyeNormal || state.fogMode != 0;
    bool viewDir = eyeNormal && specular;
    bool reflection = false;
    for (int i = 0; i < stages; ++i)
    {
        const int mode = state.GetTexGen(i);
        if (mode == 10)
            eyePosition = true;
        else if (mode == 12)
            eyeNormal = true;
        else if (mode == 8 || mode == 11)
            eyeNormal = viewDir = reflection = eyePosition = true;
    }
    if (eyePosition || eyeNormal || reflection)
        BindMatrix(matrixBindings, kShaderInstanceMatMV, 16 * kRegModelView, bufferName);

    builder->DeclareConstantBuffer(0, kVertexRegisterCount);
    int nextInput = 0;
    builder->DeclareInput("POSITION", 0, nextInput++, 4);
    Arg color;
    if (state.noVertexColor)
    {
        Bind(params, kShaderVecFFColor, 16 * kRegFFColor);
        color = C(kRegFFColor);
    }
    else
    {
        color = V(nextInput);
        builder->DeclareInput("COLOR", 0, nextInput++, 4);
    }

    int nextTemp = 0;
    int normal = -1, view = -1, reflected = -1, specularSum = -1;
    // Must be the first temporary: lighting, the view direction, fog and coordinate mode 10 read
    // the eye position as r0.
    if (eyePosition)
        EmitMatrixTransform(e, kRegModelView, 'v', 0, 'r', nextTemp++, 0, false);
    if (eyeNormal)
    {
        // Model-view applied to the normal itself, then renormalised.
        normal = nextTemp++;
        const int n = nextInput++;
        builder->DeclareInput("NORMAL", 0, n, 3);
        Emit(e, kDXBCOpMul, R(normal, kXYZ), {V(n, kYYYY), C(kRegModelView + 1)});
        Emit(e, kDXBCOpMad, R(normal, kXYZ), {C(kRegModelView), V(n, kXXXX), R(normal)});
        Emit(e, kDXBCOpMad, R(normal, kXYZ), {C(kRegModelView + 2), V(n, kZZZZ), R(normal)});
        Emit(e, kDXBCOpDp3, R(normal, kW), {R(normal, kXYZX), R(normal, kXYZX)});
        Emit(e, kDXBCOpRsq, R(normal, kW), {R(normal, kWWWW)});
        Emit(e, kDXBCOpMul, R(normal, kXYZ), {R(normal, kWWWW), R(normal, kXYZX)});
    }
    if (viewDir)
    {
        view = nextTemp++;
        Emit(e, kDXBCOpDp3, R(view, kW), {R(0, kXYZX), R(0, kXYZX)});
        Emit(e, kDXBCOpRsq, R(view, kW), {R(view, kWWWW)});
        Emit(e, kDXBCOpMul, R(view, kXYZ), {R(view, kWWWW), Neg(R(0, kXYZX))});
    }
    if (reflection)
    {
        reflected = nextTemp++;
        // R = 2 (V.N) N - V. With N = (0, 0, 1) and V = (0.6, 0, 0.8) the doubled dot product is
        // 1.6 and R = (-0.6, 0, 0.8).
        Emit(e, kDXBCOpDp3, R(reflected, kW), {R(view, kXYZX), R(normal, kXYZX)});
        Emit(e, kDXBCOpAdd, R(reflected, kW), {R(reflected, kWWWW), R(reflected, kWWWW)});
        Emit(e, kDXBCOpMad, R(reflected, kXYZ), {R(reflected, kWWWW), R(normal, kXYZX), Neg(R(view, kXYZX))});
    }

    if (lighting)
    {
        // Mode 2 lets the vertex colour stand for ambient and diffuse, mode 1 for emission; other
        // values use the material registers throughout.
        const Arg ambient = state.colorMaterialMode == 2 ? color : C(kRegMatAmbient);
        const Arg diffuse = state.colorMaterialMode == 2 ? color : C(kRegMatDiffuse);
        const Arg emission = state.colorMaterialMode == 1 ? color : C(kRegMatEmission);
        Bind(params, kShaderVecLightModelAmbient, 16 * kRegLightModelAmbient);
        Bind(params, kShaderVecFFMatAmbient, 16 * kRegMatAmbient);
        Bind(params, kShaderVecFFMatDiffuse, 16 * kRegMatDiffuse);
        Bind(params, kShaderVecFFMatSpecular, 16 * kRegMatSpecular);
        Bind(params, kShaderVecFFMatEmission, 16 * kRegMatEmission);

        const int lit = nextTemp++;
        Emit(e, kDXBCOpMad, R(lit, kXYZ),
             {Swizzled(ambient, kXYZX), C(kRegLightModelAmbient, kXYZX), Swizzled(emission, kXYZX)});
        if (specular)
        {
            specularSum = nextTemp++;
            Emit(e, kDXBCOpMov, R(specularSum, kXYZ), {Imm4(0.0f, 0.0f, 0.0f, 0.0f)});
        }
        for (int i = 0; i < state.lightCount; ++i)
        {
            Bind(params, kShaderVecLightPosition0 + i, 16 * (kRegLightPosition + i));
            Bind(params, kShaderVecLightAtten0 + i, 16 * (kRegLightAtten + i));
            Bind(params, kShaderVecLightColor0 + i, 16 * (kRegLightColor + i));
            Bind(params, kShaderVecLightSpotDirection0 + i, 16 * (kRegSpotDirection + i));
            // The three scratch temporaries lie past the allocated ones and are not reserved, so
            // each light reuses them.
            EmitLight(e, i, normal, view, lit, specularSum, diffuse, specular, nextTemp, nextTemp + 1,
                      nextTemp + 2);
        }
        Emit(e, kDXBCOpMov, R(lit, kW), {Swizzled(diffuse, kWWWW)});
        color = R(lit);
        if (specular)
            Emit(e, kDXBCOpMul, R(specularSum, kXYZ), {R(specularSum, kXYZX), C(kRegMatSpecular, kXYZX)});
        // The last lighting temporary is consumed by the colour outputs right below.
        --nextTemp;
    }

    // Colour outputs have to precede the coordinates. With r0 to r2 in use for position, normal
    // and lit colour, nextTemp is now 2, and the coordinate code below uses r2 as scratch.
    int nextOutput = 0;
    builder->DeclareOutput("COLOR", 0, nextOutput, 4);
    Emit(e, kDXBCOpMov, O(nextOutput++, kXYZW), {color}, true);
    if (specular)
    {
        builder->DeclareOutput("COLOR", 1, nextOutput, 3);
        Emit(e, kDXBCOpMov, O(nextOutput++, kXYZ), {R(specularSum, kXYZX)}, true);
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
            // Sphere mapping: xy = R.xy * 0.5 / length(R + (0, 0, 1)) + 0.5. For R = (1, 0, 0) the
            // length is 1.414, so x becomes 0.354 + 0.5 = 0.854.
            const Arg half = Imm4(0.5f, 0.5f, 0.5f, 0.5f);
            Emit(e, kDXBCOpAdd, R(T, kXYZ), {R(reflected, kXYZX), Imm4(0.0f, 0.0f, 1.0f, 0.0f)});
            Emit(e, kDXBCOpDp3, R(T, kW), {R(T, kXYZX), R(T, kXYZX)});
            Emit(e, kDXBCOpRsq, R(T, kW), {R(T, kWWWW)});
            Emit(e, kDXBCOpMul, R(T, kW), {R(T, kWWWW), half});
            Emit(e, kDXBCOpMad, R(T, kXY), {R(reflected, kXYXX), R(T, kWWWW), half});
            // T + 1 is the scratch register, because T itself is the source here.
            EmitMatrixTransform(e, k, 'r', T, 'o', out, T + 1, true);
        }
        else if (mode == 9)
            EmitMatrixTransform(e, k, 'v', 0, 'o', out, T, false);
        else if (mode == 10)
            EmitMatrixTransform(e, k, 'r', 0, 'o', out, T, true);
        else if (mode == 11)
            EmitMatrixTransform(e, k, 'r', reflected, 'o', out, T, true);
        else if (mode == 12)
            EmitMatrixTransform(e, k, 'r', normal, 'o', out, T, true);
    }

    // Colour, specular and six stages already fill eight outputs, and fog is then left out. The
    // pixel generator counts its inputs in the same way and drops fog for the same states.
    if (state.fogMode != 0 && nextOutput < 8)
    {
        const int f = nextOutput++;
        builder->DeclareOutput("FOG", 0, f, 1);
        Bind(params, kShaderVecGLESFogParams, 16 * kRegFogParams);
        const Arg t = R(nextTemp, kXXXX), tx = R(nextTemp, kX);
        // Eye distance.
        Emit(e, kDXBCOpDp3, tx, {R(0, kXYZX), R(0, kXYZX)});
        // The reciprocal of the reciprocal square root is the distance: 25 gives 0.2, then 5.
        Emit(e, kDXBCOpRsq, tx, {t});
        Emit(e, kDXBCOpRcp, tx, {t});
        // Linear fog is distance * z + w, clamped: with z = -0.01 and w = 1, a distance of 50
        // gives 0.5. The output is the share of the unfogged colour, 1 meaning no fog.
        if (state.fogMode == 1)
            Emit(e, kDXBCOpMad, O(f, kX), {t, C(kRegFogParams, kZZZZ), C(kRegFogParams, kWWWW)}, true);
        else if (state.fogMode == 2 || state.fogMode == 3)
        {
            // Exponential uses density/ln2 (y), squared density/sqrt(ln2) (x).
            Emit(e, kDXBCOpMul, tx, {t, C(kRegFogParams, state.fogMode == 2 ? kYYYY : kXXXX)});
            if (state.fogMode == 3)
                Emit(e, kDXBCOpMul, tx, {t, t});
            Emit(e, kDXBCOpExp, O(f, kX), {Neg(t)}, true);
        }
    }

    // Position comes last so that the registers of colour, coordinates and fog match the pixel
    // shader's input numbering from 0.
    const int p = nextOutput++;
    builder->DeclareOutput("SV_POSITION", 0, p, 4);
    BindMatrix(matrixBindings, kShaderInstanceMatMVP, 16 * kRegMVP, bufferName);
    // Overwriting r0 is fine here, since the outputs that depend on the eye position have been
    // written.
    Emit(e, kDXBCOpMul, R(0, kXYZW), {V(0, kYYYY), C(kRegMVP + 1)});
    Emit(e, kDXBCOpMad, R(0, kXYZW), {C(kRegMVP), V(0, kXXXX), R(0)});
    Emit(e, kDXBCOpMad, R(0, kXYZW), {C(kRegMVP + 2), V(0, kZZZZ), R(0)});
    Emit(e, kDXBCOpMad, R(0, kXYZW), {C(kRegMVP + 3), V(0, kWWWW), R(0)});
    // Level 9: the runtime's position adjustment (half-pixel offset), in the register after the buffer.
    Emit9(e, Op9(kDXBCOpMad), O(p, kXY), {R(0, kWWWW), C(builder->GetLevel9PositionAdjustRegister()), R(0)});
    Emit9(e, Op9(kDXBCOpMov), O(p, kZW), {R(0)});
    EmitSM4(e, kDXBCOpMov, O(p, kXYZW), {R(0)});
    e.Op(kDXBCOpRet);

    UInt8* bytes = builder->Finish(outSize);
    DestroyDXBCBuilder(builder);
    return bytes;
}

// ---------------------------------------------------------------------------------------------------
// Pixel program
// ---------------------------------------------------------------------------------------------------

namespace
{
// The pixel is discarded when the comparison of the function holds (2-7; 1 discards every pixel).
void EmitAlphaTest(FFShaderEmitter& e, int function)
{
    const Arg reference = C(kRegAlphaReference, kXXXX), alpha = R(0, kWWWW);
    if (function == 1)
    {
        // Shader model 4 discards on a non-zero operand, level 9 on a negative component; -1
        // satisfies both.
        e.sm4Only = true;
        e.Op(kDXBCOpDiscard);
        EmitSource(e, Imm(-1.0f));
        e.sm4Only = false;
        Emit9(e, Op9(kDXBCOpDiscard), C(e.level9->DefineConstant9(-1.0f, -1.0f, -1.0f, -1.0f), kXYZW), {});
        return;
    }
    // opcode and alphaFirst drive shader model 4. On level 9 cmp picks a when its source is at
    // least 0 and b otherwise, and a pick of -1 discards the pixel. Entry 0 is unused because the
    // caller passes 1 to 7, and entry 1 is handled above.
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
    if (test.alphaFirst)
        EmitSM4(e, test.opcode, R(1, kX), {alpha, reference});
    else
        EmitSM4(e, test.opcode, R(1, kX), {reference, alpha});
    EmitSM4(e, kDXBCOpDiscard, R(1, kXYZW), {});

    // Level 9: the signed difference (squared for the equality tests), cmp to -1 or 0, texkill.
    const bool equality = function == 3 || function == 6;
    const bool negateReference = function >= 3 && function <= 6;
    Emit9(e, Op9(kDXBCOpAdd), R(1, kX),
          {negateReference ? Neg(reference) : reference, negateReference ? alpha : Neg(alpha)});
    if (equality)
        Emit9(e, Op9(kDXBCOpMul), R(1, kX), {R(1, kXXXX), R(1, kXXXX)});
    // Negating the square makes it at least 0 just when both values are equal. Function 3 with
    // alpha 0.5 and reference 0.25 gives -0.0625, picks b = -1 and discards; equal values pick a =
    // 0 and the pixel stays.
    Emit9(e, kOp9Cmp, R(1, kXYZW), {equality ? Neg(R(1, kXXXX)) : R(1, kXXXX), Imm(test.a), Imm(test.b)});
    Emit9(e, Op9(kDXBCOpDiscard), R(1, kXYZW), {});
}
} // namespace

// Inputs must be declared in the order of the vertex outputs: colour, specular, one coordinate per
// stage, fog. The caller releases the returned bytes with std::free.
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
    const bool specular = state.lightingEnabled && state.specularEnabled;

    builder->DeclareOutput("SV_Target", 0, 0, 4);
    builder->DeclareInput("COLOR", 0, 0, 4);
    int nextInput = 1;
    if (specular)
        builder->DeclareInput("COLOR", 1, nextInput++, 3);

    // Without stages nothing else would fill r0, which the later steps read.
    if (state.stageCount == 0)
        Emit(e, kDXBCOpMov, R(0, kXYZW), {V(0)});
    for (int i = 0; i < state.stageCount; ++i)
    {
        const int v = nextInput++;
        const UInt32 bit = 1u << i;
        Arg coordinate = V(v, kXYXX);
        // A stage flagged as both volume and cube is declared as a volume texture, and either flag
        // wins over projection.
        if (state.volumeStageMask & bit || state.cubeStageMask & bit)
        {
            builder->DeclareInput("TEXCOORD", i, v, 3);
            builder->DeclareTexture(i, (state.volumeStageMask & bit) ? kDXBCTexture3D : kDXBCTextureCube);
            coordinate = V(v, kXYZX);
        }
        else if (state.projectedStageMask & bit)
        {
            builder->DeclareInput("TEXCOORD", i, v, 4);
            builder->DeclareTexture(i, kDXBCTexture2D);
            // Projection divides by w before sampling. r1 can hold the quotient because the sample
            // reads it and then overwrites it.
            Emit(e, kDXBCOpRcp, R(1, kW), {V(v, kWWWW)});
            Emit(e, kDXBCOpMul, R(1, kXY), {V(v, kXYXX), R(1, kWWWW)});
            coordinate = R(1, kXYXX);
        }
        else
        {
            builder->DeclareInput("TEXCOORD", i, v, 2);
            builder->DeclareTexture(i, kDXBCTexture2D);
        }
        Emit(e, kDXBCOpSample, R(1, kXYZW), {coordinate, Arg{'t', i, kXYZWs, false, -1, 0, {}}});
        // The sampler is the last operand of the sample instruction, so nothing may be emitted
        // between these two statements.
        e.Dst('s', i, kXYZW);

        bool constantUsed;
        if (state.colorCombiners[i] == state.alphaCombiners[i])
            constantUsed = EmitTextureCombiner(e, i, state.colorCombiners[i], 0);
        else
        {
            // Colour goes first and, apart from dot products, writes rgb alone, so the alpha
            // combiner still finds the previous alpha in r0.w.
            constantUsed = EmitTextureCombiner(e, i, state.colorCombiners[i], 1);
            constantUsed |= EmitTextureCombiner(e, i, state.alphaCombiners[i], 2);
            // A dot3 alpha combiner writes nothing: the alpha stays the previous one, which at stage 0
            // is the vertex colour's (r0.w would be unwritten), unless a dot3 colour wrote it already.
            const int colorOperation = DecodeTextureCombiner(state.colorCombiners[i]).operation;
            const int alphaOperation = DecodeTextureCombiner(state.alphaCombiners[i]).operation;
            if (i == 0 && (alphaOperation == 6 || alphaOperation == 7) && colorOperation != 6 &&
                colorOperation != 7)
                Emit(e, kDXBCOpMov, R(0, kW), {Swizzled(V(0), kWWWW)});
        }
        if (constantUsed)
            Bind(params, kShaderVecFFTextureEnvColor0 + i, 16 * i);
    }

    // Functions outside 1 to 7 emit no test. Specular and fog below change rgb alone, so the
    // tested alpha is the final one.
    if (state.alphaTestFunction >= 1 && state.alphaTestFunction <= 7)
    {
        Bind(params, kShaderVecFFAlphaTestReference, 16 * kRegAlphaReference, 4);
        EmitAlphaTest(e, state.alphaTestFunction);
    }

    if (specular)
        Emit(e, kDXBCOpAdd, R(0, kXYZ), {R(0, kXYZX), V(1, kXYZX)});

    if (state.fogMode != 0 && nextInput < 8)
    {
        const int v = nextInput++;
        builder->DeclareInput("FOG", 0, v, 1);
        Bind(params, kShaderVecGLESFogColor, 16 * kRegFogColor);
        // Blends as fog + (colour - fog) * factor: colour 0.8, fog 0.2 and factor 0.5 give 0.5.
        Emit(e, kDXBCOpAdd, R(0, kXYZ), {R(0, kXYZX), Neg(C(kRegFogColor, kXYZX))});
        Emit(e, kDXBCOpMad, R(0, kXYZ), {R(0, kXYZX), V(v, kXXXX), C(kRegFogColor, kXYZX)});
    }

    // Decided at the end, once the stages, the alpha test and fog have recorded the constants they
    // need.
    if (!params.bindings.empty())
        builder->DeclareConstantBuffer(0, kPixelRegisterCount);
    Emit(e, kDXBCOpMov, O(0, kXYZW), {R(0)});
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
    // Both generators refuse the same states, so the two are refused together, and the code arrays
    // then stay empty.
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

// Creates the program on first use. One that failed is stored as well, with empty code, so the
// failure is reported on the first request alone and callers must check for empty code. The
// program lives behind a pointer, so later insertions do not move it.
FixedFunctionProgramD3D11&
FixedFunctionProgramCacheD3D11::GetFixedFunctionProgram(const FixedFunctionStateD3D11& state)
{
    auto found = m_Programs.find(state);
    if (found == m_Programs.end())
        found = m_Programs.emplace(state, ENGINE_NEW(FixedFunctionProgramD3D11, kMemGfxDevice)(state)).first;
    return *found->second;
}
