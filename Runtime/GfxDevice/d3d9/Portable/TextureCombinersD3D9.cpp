/*
 * Turns packed combiner words into something a Direct3D 9 device can run: a ps_1_1 shader where
 * possible, otherwise fixed-function texture stage states. CreateD3D9TextureCombiners drives it:
 * it first asks for a shader, which is looked up in the device's cache or generated as text and
 * compiled, and when that gives null it translates each word into an operation and arguments
 * checked against the device's capabilities. Both paths decode words with the same small helpers,
 * so a change to the word layout has to be made there. The state that outlives a call is the
 * shader cache, owned by the caller, and the counter for set ids.
 */
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureStageConstantsD3D9.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

// Index: [Words] [Pixel shader text] [Pixel shader cache] [Fixed-function stages] [Combiner sets]

// ---- [Words] ---------------------------------------------------------------------------------------

namespace
{
// The low two bits of a source byte choose the register; the other two values are flags added on
// top. 0xE is 2 + 4 + 8: one minus the alpha of the constant.
enum
{
    kSourcePrevious = 0,
    kSourceTexture = 1,
    kSourceConstant = 2,
    kSourcePrimary = 3,
    kSourceAlphaForm = 4,
    kSourceOneMinus = 8
};

int FirstSource(UInt32 word)
{
    return int((word >> 16) & 0xFF);
}
// Below 0x80 the byte is a plain operation number. From 0x80 it is a bit field: bits 5 and 6 pick
// the three-source form, bit 3 is one-minus and the low two bits name the middle source.
int Operation(UInt32 word)
{
    return int((word >> 8) & 0xFF);
}
int LastSource(UInt32 word)
{
    return int(word & 0xFF);
}

// 0, 1, 2 for scales 1, 2, 4; -1 for any other scale byte, which neither path can express.
int ScaleIndex(UInt32 word)
{
    switch (word >> 24)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

// The middle source of a three-source operation: its register bits, always the alpha form, one-minus
// from bit 3.
int MiddleSource(int op)
{
    // For 0xA9 this gives 1 | 4 | 8 = 13, one minus the texture's alpha.
    return (op & 3) | kSourceAlphaForm | (op & kSourceOneMinus);
}

bool ReadsConstant(UInt32 word)
{
    const int op = Operation(word);
    // Masking with 3 drops the alpha and one-minus flags, so 0xE counts as the constant too. The
    // operation byte is tested only from 0x80 up, because in a plain number such as 6 the low bits
    // are not a source.
    return (FirstSource(word) & 3) == kSourceConstant || (LastSource(word) & 3) == kSourceConstant ||
           (op >= 0x80 && (op & 3) == kSourceConstant);
}
} // namespace

// ---- [Pixel shader text] ---------------------------------------------------------------------------

namespace
{
// Text and swizzle stay apart because a modifier may have to go between them, as in r1_bx2.a.
struct Operand
{
    std::string text;    // "1-" prefix and register
    std::string swizzle; // ".a" or empty
};

// One instruction of one stage: the mnemonic is kept apart so that a later stage can saturate it.
struct Instruction
{
    // Stays false for a half that prints nothing, such as the alpha half after a dot product that
    // has already written all of r0.
    bool present = false;
    std::string mnemonic;
    // Begins with the scale suffix, if there is one, and the destination, so that mnemonic and
    // rest join without a separator.
    std::string rest;
};

// Constants routed through r1 by one stage: which constant fills r1's colour part and whether that copy
// must cover r1.a too, and which constant fills r1.a.
struct ScratchCopies
{
    // -1 means no copy is needed; 0 is a real constant number.
    int colorConstant = -1;
    bool colorCopiesAlpha = false;
    int alphaConstant = -1;
    bool conflict = false; // two constants wanted in one part of r1
};

// Stages are kept in this form until all are written, because a stage can still change the
// instruction of the one before it.
struct StageText
{
    ScratchCopies copies;
    Instruction color;
    Instruction alpha;
};

// Writes one half, colour or alpha, of one stage. It holds only the context of that half; results
// go to the caller's objects, and both halves of a stage share one ScratchCopies because they
// share r1.
class CombinerShaderWriter
{
public:
    CombinerShaderWriter(int stage, bool alpha, const char* primary)
        : m_Stage(stage), m_Alpha(alpha), m_Primary(primary)
    {
    }

    // False when the word cannot be written; saturatePrevious tells that the previous stage's
    // instruction of this kind must saturate its result.
    bool Write(UInt32 word, ScratchCopies& copies, Instruction& out, bool& saturatePrevious, bool& writesAll);

private:
    Operand MakeOperand(int sourceByte, bool forceAlphaForm = false) const;
    // Routes a constant operand through r1 when it is one-minus, or always when forced.
    void FixUp(Operand& operand, int sourceByte, bool force, ScratchCopies& copies) const;
    // In stage 0 the previous source stands for the primary colour, so there is no earlier
    // instruction to saturate.
    bool IsPrevious(int sourceByte) const { return m_Stage > 0 && (sourceByte & 3) == kSourcePrevious; }

    int m_Stage;
    bool m_Alpha;
    const char* m_Primary;
};

Operand CombinerShaderWriter::MakeOperand(int sourceByte, bool forceAlphaForm) const
{
    Operand operand;
    if (sourceByte & kSourceOneMinus)
        operand.text = "1-";
    switch (sourceByte & 3)
    {
    case kSourcePrevious:
        // Stage 0 has no earlier result, so source 0 reads the primary colour there and r0 in
        // later stages.
        operand.text += m_Stage > 0 ? "r0" : m_Primary;
        break;
    case kSourceTexture:
        operand.text += "t" + std::to_string(m_Stage);
        break;
    case kSourceConstant:
        // Each stage has its own constant register, numbered like the stage.
        operand.text += "c" + std::to_string(m_Stage);
        break;
    default:
        operand.text += m_Primary;
        break;
    }
    // An alpha instruction works on alpha anyway, so it gets no swizzle. Source 5 in stage 0 is
    // t0.a for colour and t0 for alpha.
    if (!m_Alpha && ((sourceByte & kSourceAlphaForm) || forceAlphaForm))
        operand.swizzle = ".a";
    return operand;
}

void CombinerShaderWriter::FixUp(Operand& operand, int sourceByte, bool force, ScratchCopies& copies) const
{
    const bool oneMinus = (sourceByte & kSourceOneMinus) != 0;
    const std::string& text = operand.text;
    // Skips the two characters of the "1-" prefix to reach the register name.
    const size_t registerStart = oneMinus ? 2 : 0;
    // The test goes by register name, so it also catches c4 when that stands in for the primary
    // colour, not only source 2.
    if (text.compare(registerStart, 1, "c") != 0 || (!oneMinus && !force))
        return;
    // For "1-c4" the number starts at position 3 and gives 4.
    const int constant = std::atoi(text.c_str() + registerStart + 1);
    if (m_Alpha)
    {
        // Using the same constant twice is fine, since one copy serves both operands. Only a
        // different one is a conflict, which the caller checks once the stage is done.
        if (copies.alphaConstant >= 0 && copies.alphaConstant != constant)
            copies.conflict = true;
        copies.alphaConstant = constant;
    }
    else
    {
        if (copies.colorConstant >= 0 && copies.colorConstant != constant)
            copies.conflict = true;
        copies.colorConstant = constant;
        // A colour instruction reading the constant's alpha needs r1.a filled as well.
        copies.colorCopiesAlpha |= !operand.swizzle.empty();
    }
    // Only the register changes. The swizzle stays, so a colour operand that read the constant's
    // alpha now reads r1.a.
    operand.text = oneMinus ? "1-r1" : "r1";
}

bool CombinerShaderWriter::Write(UInt32 word, ScratchCopies& copies, Instruction& out, bool& saturatePrevious,
                                 bool& writesAll)
{
    saturatePrevious = false;
    writesAll = false;
    const int scale = ScaleIndex(word);
    if (scale < 0)
        return false;
    const int op = Operation(word);
    const int first = FirstSource(word);
    const int last = LastSource(word);
    static const char* const kColorDest[3] = {" r0.rgb", "_x2 r0.rgb", "_x4 r0.rgb"};
    static const char* const kAlphaDest[3] = {" r0.a", "_x2 r0.a", "_x4 r0.a"};
    static const char* const kAllDest[3] = {" r0", "_x2 r0", "_x4 r0"};
    const bool dot = op == 6 || op == 7;
    // Operation 7 writes all four channels of r0 from the colour instruction, so it takes the
    // destination without a mask.
    const std::string dest = op == 7 ? kAllDest[scale] : (m_Alpha ? kAlphaDest[scale] : kColorDest[scale]);

    Operand a = MakeOperand(first);
    Operand b = MakeOperand(last);
    // These are the operations that put _bias or _bx2 on the last source. A constant in that place
    // is moved to r1 even without one-minus.
    const bool constantToScratch = dot || op == 3 || (op >= 0xC0 && op < 0xE0);
    // Only the dot products put a modifier on the first source, so only they force it through r1.
    FixUp(a, first, dot, copies);
    FixUp(b, last, constantToScratch, copies);
    const std::string aText = a.text + a.swizzle;

    out.present = true;
    if (op >= 0x80)
    {
        const int middle = MiddleSource(op);
        Operand m = MakeOperand(middle, true);
        FixUp(m, middle, false, copies);
        const std::string mText = m.text + m.swizzle;
        // Bits 5 and 6 choose the form: 0x80 interpolates, 0xA0 multiplies and adds, 0xC0 adds
        // with a bias and 0xE0 subtracts the last source.
        switch (op & 0x60)
        {
        case 0x00:
            out.mnemonic = "lrp";
            // lrp takes the blend factor first: the result is middle * first + (1 - middle) *
            // last, so the operands are not in word order.
            out.rest = dest + ", " + mText + ", " + aText + ", " + b.text + b.swizzle;
            saturatePrevious = IsPrevious(middle);
            break;
        case 0x20:
            out.mnemonic = "mad";
            out.rest = dest + ", " + aText + ", " + mText + ", " + b.text + b.swizzle;
            break;
        case 0x40:
            out.mnemonic = "mad";
            // The bias subtracts 0.5, giving first * middle + last - 0.5.
            out.rest = dest + ", " + aText + ", " + mText + ", " + b.text + "_bias" + b.swizzle;
            saturatePrevious = IsPrevious(last);
            break;
        default:
            out.mnemonic = "mad";
            out.rest = dest + ", " + aText + ", " + mText + ", -" + b.text + b.swizzle;
            break;
        }
        return true;
    }
    switch (op)
    {
    case 0:
        out.mnemonic = "mov";
        out.rest = dest + ", " + aText;
        return true;
    case 1:
    case 2:
    case 4:
        out.mnemonic = op == 1 ? "mul" : (op == 2 ? "add" : "sub");
        out.rest = dest + ", " + aText + ", " + b.text + b.swizzle;
        return true;
    case 3:
        out.mnemonic = "add";
        out.rest = dest + ", " + aText + ", " + b.text + "_bias" + b.swizzle;
        saturatePrevious = IsPrevious(last);
        return true;
    case 5:
        // Prints nothing for this half but still counts as success, so r0 keeps what it held;
        // returning false would reject the whole shader.
        out.present = false;
        return true;
    case 6:
    case 7:
        writesAll = op == 7;
        // Operation 6 is a dot product for the colour half only; the alpha half just copies its
        // first source.
        if (m_Alpha && op == 6)
        {
            out.mnemonic = "mov";
            out.rest = dest + ", " + aText;
            return true;
        }
        out.mnemonic = "dp3";
        // _bx2 expands 0 to 1 into -1 to 1, so 0.5 becomes 0. The last source's swizzle must
        // follow the modifier.
        out.rest = dest + ", " + aText + "_bx2, " + b.text + "_bx2" + b.swizzle;
        return true;
    default:
        return false;
    }
}

void Saturate(Instruction& instruction)
{
    // A half without an instruction has nothing to saturate, and asking twice must not add the
    // suffix twice.
    if (instruction.present && instruction.mnemonic.find("_sat") == std::string::npos)
        instruction.mnemonic += "_sat";
}

// The copies into r1 come first because the stage's own instructions read them.
void AppendStage(const StageText& stage, std::string& text)
{
    const ScratchCopies& copies = stage.copies;
    if (copies.colorConstant >= 0)
    {
        text += copies.colorCopiesAlpha ? "mov_sat r1, c" : "mov_sat r1.rgb, c";
        text += std::to_string(copies.colorConstant) + "\n";
    }
    // The alpha copy pairs with the colour copy; alone it must not pair with the previous stage's
    // instructions. A colour copy that filled r1.a with the same constant already did its work.
    const bool alphaDone = copies.colorCopiesAlpha && copies.alphaConstant == copies.colorConstant;
    if (copies.alphaConstant >= 0 && !alphaDone)
    {
        text +=
            copies.colorConstant >= 0 && !copies.colorCopiesAlpha ? "+mov_sat r1.a, c" : "mov_sat r1.a, c";
        text += std::to_string(copies.alphaConstant) + "\n";
    }
    if (stage.color.present)
        text += stage.color.mnemonic + stage.color.rest + "\n";
    // The plus sign pairs the alpha instruction with the colour one above it, so both work from
    // the r0 left by the stage before.
    if (stage.alpha.present)
        text += "+" + stage.alpha.mnemonic + stage.alpha.rest + "\n";
}
} // namespace

bool GenerateCombinerPixelShaderText(int count, const TextureBinding* bindings, bool hasVertexColor,
                                     bool addSpecular, std::string& outText)
{
    // The stage array below has a fixed size, so this test must come before any write to it.
    if (count < 1 || count > kCombinerShaderMaxStagesD3D9)
        return false;
    const char* primary = hasVertexColor ? "v0" : "c4";
    StageText stages[kCombinerShaderMaxStagesD3D9];
    for (int s = 0; s < count; ++s)
    {
        StageText& stage = stages[s];
        // Writes one half of the stage, saturating the previous stage's same half when asked.
        auto writeHalf = [&](bool alpha, UInt32 word, Instruction& out, bool& writesAll)
        {
            bool saturatePrevious = false;
            if (!CombinerShaderWriter(s, alpha, primary)
                     .Write(word, stage.copies, out, saturatePrevious, writesAll))
                return false;
            // Changing the earlier stage is still possible here because no text has been put
            // together yet.
            if (saturatePrevious && s > 0)
                Saturate(alpha ? stages[s - 1].alpha : stages[s - 1].color);
            return true;
        };
        bool writesAll = false;
        if (!writeHalf(false, bindings[s].colorCombiner, stage.color, writesAll))
            return false;
        bool unused = false;
        // After a colour instruction that wrote all of r0 the alpha word is skipped altogether,
        // not even checked for validity.
        if (!writesAll && !writeHalf(true, bindings[s].alphaCombiner, stage.alpha, unused))
            return false;
        // r1 holds one constant per part; an instruction wanting two cannot be written.
        const ScratchCopies& copies = stage.copies;
        // The second half of the test covers a colour instruction that filled all of r1, say from
        // c0, while the alpha half wants c4 in r1.a.
        if (copies.conflict || (copies.colorCopiesAlpha && copies.alphaConstant >= 0 &&
                                copies.alphaConstant != copies.colorConstant))
            return false;
    }

    // The output is first touched here, after the last possible failure, so a caller's string is
    // unchanged when the result is false.
    outText = "ps_1_1\n";
    // ps_1_1 requires all texture instructions before the first arithmetic one, so these lines
    // cannot be mixed in with the stages.
    for (int s = 0; s < count; ++s)
        outText += "tex t" + std::to_string(s) + "\n";
    for (int s = 0; s < count; ++s)
        AppendStage(stages[s], outText);
    if (addSpecular)
        outText += "add r0.rgb, r0, v1";
    return true;
}

// ---- [Pixel shader cache] --------------------------------------------------------------------------

const CombinerPixelShaderCacheD3D9::Entry* CombinerPixelShaderCacheD3D9::Find(int count,
                                                                              const TextureBinding* bindings,
                                                                              bool hasVertexColor,
                                                                              bool addSpecular) const
{
    // The list is already chosen by stage count and vertex colour, so only specular and the first
    // count words are left to compare. The returned pointer is into a vector and holds only until
    // the next Add or Release.
    for (const Entry& entry : m_Lists[ListIndex(count, hasVertexColor)])
    {
        if (entry.addSpecular != addSpecular)
            continue;
        bool same = true;
        for (int s = 0; s < count && same; ++s)
            same = entry.colorWords[s] == bindings[s].colorCombiner &&
                   entry.alphaWords[s] == bindings[s].alphaCombiner;
        if (same)
            return &entry;
    }
    return nullptr;
}

// Does not look for an existing entry, so call Find first. A null shader is accepted and records
// that these words have no usable shader.
void CombinerPixelShaderCacheD3D9::Add(int count, const TextureBinding* bindings, bool hasVertexColor,
                                       bool addSpecular, IDirect3DPixelShader9* shader)
{
    Entry entry;
    for (int s = 0; s < count; ++s)
    {
        entry.colorWords[s] = bindings[s].colorCombiner;
        entry.alphaWords[s] = bindings[s].alphaCombiner;
    }
    entry.shader = shader;
    entry.addSpecular = addSpecular;
    m_Lists[ListIndex(count, hasVertexColor)].push_back(entry);
}

void CombinerPixelShaderCacheD3D9::Release(const std::function<void(IDirect3DPixelShader9*)>& release)
{
    for (std::vector<Entry>& list : m_Lists)
    {
        for (const Entry& entry : list)
        {
            // Entries recorded as failures have nothing to release. The lists are emptied whether
            // or not a callback was given, so later requests build their shaders anew.
            if (entry.shader != nullptr && release)
                release(entry.shader);
        }
        list.clear();
    }
}

IDirect3DPixelShader9* CreateCombinerPixelShader(int count, const TextureBinding* bindings,
                                                 bool hasVertexColor, bool addSpecular,
                                                 const CombinerDeviceD3D9& device)
{
    // The count must be checked before the cache is touched, because it selects the list and
    // bounds the word arrays of an entry.
    if (!device.pixelShadersUsable || count < 1 || count > kCombinerShaderMaxStagesD3D9 ||
        device.cache == nullptr)
        return nullptr;
    if (const CombinerPixelShaderCacheD3D9::Entry* hit =
            device.cache->Find(count, bindings, hasVertexColor, addSpecular))
        return hit->shader;

    IDirect3DPixelShader9* shader = nullptr;
    std::string text;
    if (GenerateCombinerPixelShaderText(count, bindings, hasVertexColor, addSpecular, text))
    {
        // Calling an empty std::function throws, so a device without a creation callback is
        // treated like a failed creation.
        shader = device.createPixelShader ? device.createPixelShader(text) : nullptr;
        if (shader == nullptr)
            ErrorString("D3D9 Combiners: failed to create pixel shader representation: " + text);
    }
    // Stored even when null, whether the text could not be written or the device refused it, so
    // each combination is tried once until the cache is released.
    device.cache->Add(count, bindings, hasVertexColor, addSpecular, shader);
    return shader;
}

// ---- [Fixed-function stages] -----------------------------------------------------------------------

namespace
{
// Operation by scale index and operation byte; 0 where no operation exists.
const UInt32 kFixedFunctionOps[3][8] = {
    {kD3D9TopSelectArg1, kD3D9TopModulate, kD3D9TopAdd, kD3D9TopAddSigned, kD3D9TopSubtract, kD3D9TopLerp,
     kD3D9TopDotProduct3, kD3D9TopDotProduct3},
    {kD3D9TopAdd, kD3D9TopModulate2x, 0, kD3D9TopAddSigned2x, 0, 0, 0, 0},
    {0, kD3D9TopModulate4x, 0, 0, 0, 0, 0, 0},
};

bool DeviceCan(UInt32 op, UInt32 textureOpCaps)
{
    // Zero marks a missing operation and is ruled out before a capability bit is worked out for
    // it.
    return op != 0 && (textureOpCaps & TextureOpCapD3D9(op)) != 0;
}

UInt32 SourceArgument(int sourceByte, bool alpha, UInt32 primaryArg)
{
    // The last slot is a filler: source 3 is taken from primaryArg, which depends on whether there
    // are vertex colours.
    static const UInt32 kSources[4] = {kD3D9TaCurrent, kD3D9TaTexture, kD3D9TaTFactor, 0};
    UInt32 arg = (sourceByte & 3) == kSourcePrimary ? primaryArg : kSources[sourceByte & 3];
    if (!alpha && (sourceByte & kSourceAlphaForm))
        arg |= kD3D9TaAlphaReplicate;
    if (sourceByte & kSourceOneMinus)
        arg |= kD3D9TaComplement;
    return arg;
}
} // namespace

// Fills out with the operation, argument 1, argument 2 and argument 0, in that order. On failure
// out is left as it was.
bool TranslateCombinerWordD3D9(UInt32 word, bool alpha, UInt32 primaryArg, UInt32 textureOpCaps,
                               UInt32 out[4])
{
    const int scale = ScaleIndex(word);
    const int op = Operation(word);
    if (scale < 0)
        return false;
    const UInt32 first = SourceArgument(FirstSource(word), alpha, primaryArg);
    const UInt32 last = SourceArgument(LastSource(word), alpha, primaryArg);
    UInt32 values[4] = {0, first, last, kD3D9TaCurrent}; // operation, argument 1, 2, 0
    if (op < 0x80)
    {
        values[0] = op < 8 ? kFixedFunctionOps[scale][op] : 0;
        // A plain copy reads one source, but at scale 2 it becomes an addition, so argument 2 must
        // repeat the first source.
        if (op == 0)
            values[2] = first;
    }
    else if (scale == 0)
    {
        const UInt32 middle = SourceArgument(MiddleSource(op), alpha, primaryArg);
        // Signed and subtracting multiply-adds (0xC0, 0xE0) have no stage operation.
        if ((op & 0x60) == 0x00)
        {
            // The Direct3D lerp takes its blend factor from argument 0, while first and last stay
            // where they are.
            values[0] = kD3D9TopLerp;
            values[3] = middle;
        }
        else if ((op & 0x60) == 0x20)
        {
            // Multiply-add computes argument 0 + argument 1 * argument 2, so the last source moves
            // to argument 0 and the middle one takes its place.
            values[0] = kD3D9TopMultiplyAdd;
            values[2] = middle;
            values[3] = last;
        }
    }
    // Also catches a three-source word at scale 2 or 4 and the forms without a stage operation,
    // since the operation is still zero for them.
    if (!DeviceCan(values[0], textureOpCaps))
        return false;
    std::copy(values, values + 4, out);
    return true;
}

// ---- [Combiner sets] -------------------------------------------------------------------------------

namespace
{
// Atomic so that sets created on different threads get different ids. The first id is 1, and a set
// that is later discarded uses one up too.
std::atomic<int> s_CombinerIds{0};

bool TexturesSupported(int count, const TextureBinding* bindings, const ShaderPropertySheet* sheet)
{
    // Without a property sheet there are no textures to look up, so the check passes.
    if (sheet == nullptr)
        return true;
    for (int s = 0; s < count; ++s)
    {
        int dimension = -1, texGen = -1;
        FastPropertyName name;
        name.index = bindings[s].textureName;
        FindTextureForBinding(sheet, name, dimension, texGen);
        if (!IsTextureDimensionSupported(dimension))
            return false;
    }
    return true;
}

void DisableStage(UInt32* stage)
{
    stage[kStageColorOp] = kD3D9TopDisable;
    stage[kStageAlphaOp] = kD3D9TopDisable;
}
} // namespace

TextureCombinersD3D9* CreateD3D9TextureCombiners(int count, const TextureBinding* bindings,
                                                 const ShaderPropertySheet* sheet, bool hasVertexColor,
                                                 bool addSpecular, const CombinerDeviceD3D9& device)
{
    // A null binding array is accepted only for zero stages.
    if (count < 0 || count > kCombinerMaxStagesD3D9 || (count > 0 && bindings == nullptr))
        return nullptr;
    if (!TexturesSupported(count, bindings, sheet))
        return nullptr;
    const UInt32 primaryArg = hasVertexColor ? kD3D9TaDiffuse : kD3D9TaTFactor;

    // Must be freed through DeleteD3D9TextureCombiners, which uses the same memory label. The
    // early exits below do so too.
    TextureCombinersD3D9* combiners = ENGINE_NEW(TextureCombinersD3D9, kMemGfxDevice)();
    combiners->uniqueId = ++s_CombinerIds;
    combiners->stageCount = count;
    // Keeps the caller's pointer, so the array has to live as long as anything reads it through
    // the set.
    combiners->bindings = bindings;

    if (count == 0)
    {
        // With no stages the primary colour is passed straight through, which needs one real stage
        // followed by a disabled one.
        UInt32* stage = combiners->stages[0];
        stage[kStageColorOp] = stage[kStageAlphaOp] = kD3D9TopSelectArg1;
        stage[kStageColorArg1] = stage[kStageColorArg2] = stage[kStageColorArg0] = primaryArg;
        stage[kStageAlphaArg1] = stage[kStageAlphaArg2] = stage[kStageAlphaArg0] = primaryArg;
        DisableStage(combiners->stages[1]);
        combiners->stagesUsed = 1;
        return combiners;
    }

    combiners->pixelShader = CreateCombinerPixelShader(count, bindings, hasVertexColor, addSpecular, device);
    if (combiners->pixelShader != nullptr)
    {
        // With a shader the stage table is not filled in here, so check pixelShader before reading
        // stages.
        combiners->stagesUsed = count;
        return combiners;
    }

    // The device's blend stage limit matters only for stage states, which is why it is tested
    // after the shader attempt.
    if (count > device.maxTextureBlendStages)
    {
        DeleteD3D9TextureCombiners(combiners);
        return nullptr;
    }
    for (int s = 0; s < count; ++s)
    {
        UInt32* stage = combiners->stages[s];
        // Each call writes four neighbouring entries, so the colour and alpha constants must each
        // keep the order operation, argument 1, argument 2, argument 0.
        if (!TranslateCombinerWordD3D9(bindings[s].colorCombiner, false, primaryArg, device.textureOpCaps,
                                       &stage[kStageColorOp]) ||
            !TranslateCombinerWordD3D9(bindings[s].alphaCombiner, true, primaryArg, device.textureOpCaps,
                                       &stage[kStageAlphaOp]))
        {
            DeleteD3D9TextureCombiners(combiners);
            return nullptr;
        }
        // Direct3D 9 has a single texture factor for all stages, so one stage has to supply its
        // colour; a later reader replaces an earlier one.
        if (ReadsConstant(bindings[s].colorCombiner) || ReadsConstant(bindings[s].alphaCombiner))
            combiners->constantColorStage = s;
    }
    // Writes one row past the stages in use, so the table needs a spare row when the count is at
    // its maximum.
    DisableStage(combiners->stages[count]);
    combiners->stagesUsed = count;
    return combiners;
}

void DeleteD3D9TextureCombiners(TextureCombinersD3D9* combiners)
{
    // The pixel shader belongs to the cache, which may have given it to several sets, and is let
    // go through the cache's Release.
    ENGINE_DELETE(combiners, kMemGfxDevice);
}
