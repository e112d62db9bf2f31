// [Textures] of GfxDeviceGL, continued: the fixed-function texture combiners. A combiner word holds
// argument B in bits 0-7, the operation in bits 8-15, argument A in bits 16-23 and the scale in bits
// 24-31; an argument is a source (bits 0-1) and an operand (the bits above). Operations of 128 and up
// are three-argument A x C +- B, with C's source in bits 0-1, its operand selector in bits 3-4 and the
// kind (lerp, multiply-add, multiply-signed-add, multiply-subtract) in bits 5-6.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <algorithm>
#include <vector>

namespace
{
// Indexed by the two source bits of an argument.
const GLenum kGLCombineSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// Bit 0 of the index chooses alpha over colour and bit 1 chooses one minus the value.
// SendCombineArgument relies on this layout when it sets bit 0 for the alpha side: 2 (one minus
// colour) becomes 3 (one minus alpha).
const GLenum kGLCombineOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// Indexed by the low three bits of an operation below 128. IsDotProduct tests for 6 and 7 by
// number, so the two dot-product entries must stay at the end.
const GLenum kGLCombineOps[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                 GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
// Indexed by the kind in bits 5-6 of a three-argument operation; the order must match that
// encoding.
const GLenum kGLThreeArgumentOps[4] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI,
                                       GL_MODULATE_SUBTRACT_ATI};

// What a TextureCombinersHandle from this device points to. The bindings are in unit order:
// element 0 drives texture unit 0.
struct TextureCombinersGL
{
    // Each stage's texture, words and constant colour, as the shader gave them.
    struct Binding
    {
        TextureBinding stage;
    };
    std::vector<Binding> bindings;
};

int CombinerOperation(UInt32 word)
{
    return int((word >> 8) & 0xFF);
}

bool IsDotProduct(UInt32 word)
{
    const int op = CombinerOperation(word);
    // The range test is needed because the low bits mean something else in a three-argument
    // operation: 0x86 also has 6 in its low three bits but is no dot product.
    return op < 128 && ((op & 7) == 6 || (op & 7) == 7);
}

bool IsCombinerWordSupportedGL(UInt32 word)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int op = CombinerOperation(word);
    if (op < 128)
        return !IsDotProduct(word) || caps.gl.hasDot3;
    const int kind = (op >> 5) & 3;
    // Interpolation (kind 0) needs no extra capability here. Multiply-add and multiply-signed-add
    // can go through either extension, while multiply-subtract (kind 3) has no form in the
    // combine4 path and so needs combine3.
    return kind == 0 || caps.gl.hasTextureEnvCombine3 || (caps.gl.hasTextureEnvCombine4 && kind != 3);
}

// The names of one side (colour or alpha) of the texture environment.
struct GLCombineNames
{
    GLenum combine, scale;
    GLenum source[4], operand[4];
    bool alpha;
};
const GLCombineNames kGLColorNames = {GL_COMBINE_RGB,
                                      GL_RGB_SCALE,
                                      {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                      {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
                                      false};
const GLCombineNames kGLAlphaNames = {GL_COMBINE_ALPHA,
                                      GL_ALPHA_SCALE,
                                      {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                      {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV},
                                      true};

void SendCombineArgument(const GLCombineNames& names, int slot, int source, int operand)
{
    if (names.alpha)
        operand |= 1; // the alpha side reads alphas only
    gGL.TexEnvi(GL_TEXTURE_ENV, names.source[slot], GLint(kGLCombineSources[source & 3]));
    gGL.TexEnvi(GL_TEXTURE_ENV, names.operand[slot], GLint(kGLCombineOperands[operand & 3]));
}

// Sends one side's word to the texture unit that is active, so the caller must activate the unit
// first. For example 0x02010103 has scale 2, argument A = 1 (texture colour), operation 1
// (modulate) and argument B = 3 (primary colour): texture times primary colour, doubled.
void SendCombinerWord(UInt32 word, const GLCombineNames& names)
{
    const int argB = int(word & 0xFF);
    const int argA = int((word >> 16) & 0xFF);
    const int op = CombinerOperation(word);
    gGL.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    if (op < 128)
    {
        gGL.TexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kGLCombineOps[op & 7]));
        SendCombineArgument(names, 0, argA & 3, argA >> 2);
        SendCombineArgument(names, 1, argB & 3, argB >> 2);
    }
    else
    {
        const int kind = (op >> 5) & 3;
        const int sourceC = op & 3;
        // C is read as an alpha whichever selector is given: 0 becomes operand 1 (alpha) and 1
        // becomes operand 3 (one minus alpha). Selectors 2 and 3 give 5 and 7, which
        // SendCombineArgument masks back to 1 and 3.
        const int operandC = 1 + 2 * ((op >> 3) & 3);
        if (kind == 0 || GetGraphicsCaps().gl.hasTextureEnvCombine3)
        {
            // These modes multiply slot 0 by slot 2 and use slot 1 as the other term, so A, B and
            // C go to slots 0, 1 and 2.
            SendCombineArgument(names, 0, argA & 3, argA >> 2);
            SendCombineArgument(names, 1, argB & 3, argB >> 2);
            SendCombineArgument(names, 2, sourceC, operandC);
            gGL.TexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kGLThreeArgumentOps[kind]));
        }
        else
        {
            // The four-argument mode computes slot 0 x slot 1 + slot 2 x slot 3. C therefore moves
            // to slot 1 and B to slot 2, unlike the order above.
            gGL.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
            SendCombineArgument(names, 0, argA & 3, argA >> 2);
            SendCombineArgument(names, 1, sourceC, operandC);
            SendCombineArgument(names, 2, argB & 3, argB >> 2);
            // On the colour side, zero read through one-minus makes the fourth argument a constant
            // 1, so the sum becomes A x C + B.
            gGL.TexEnvi(GL_TEXTURE_ENV, names.source[3], GL_ZERO);
            gGL.TexEnvi(GL_TEXTURE_ENV, names.operand[3], GL_ONE_MINUS_SRC_COLOR);
            gGL.TexEnvi(GL_TEXTURE_ENV, names.combine, kind == 1 ? GL_ADD : GL_ADD_SIGNED);
        }
    }
    // The scale byte is passed on as it stands; OpenGL accepts 1, 2 and 4.
    gGL.TexEnvi(GL_TEXTURE_ENV, names.scale, GLint((word >> 24) & 0xFF));
}
} // namespace

TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                           const ShaderPropertySheet*, bool, bool)
{
    // A count of 0 is valid even with a null array and gives an empty set of combiners, which
    // turns all units off when set. Null is returned only for a refused request.
    if (count < 0 || count > GetGraphicsCaps().maxTextureUnits || (count > 0 && texEnvs == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (!IsCombinerWordSupportedGL(texEnvs[i].colorCombiner))
            return nullptr;
    // Allocated only after the checks, so a refusal has nothing to free. The caller keeps the
    // result until it passes it to DeleteTextureCombiners.
    TextureCombinersGL* combiners = ENGINE_NEW(TextureCombinersGL, kMemGfxDevice)();
    for (int i = 0; i < count; ++i)
        combiners->bindings.push_back(TextureCombinersGL::Binding{texEnvs[i]});
    return combiners;
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersGL* combiners = static_cast<TextureCombinersGL*>(textureCombiners);
    ENGINE_DELETE(combiners, kMemGfxDevice);
    // The handle is taken by reference so that the caller's own copy is cleared as well.
    textureCombiners = nullptr;
}

// Turns off fixed-function texturing on a unit. The cached enabledTarget is 0 when nothing is
// enabled, -1 when the state is unknown, and otherwise the one GL target that is enabled.
void GfxDeviceGL::DisableTextureUnit(int unit)
{
    GLStateCache::TextureUnit& state = m_Cache.units[unit];
    if (IsShaderActive(kShaderFragment))
    {
        // With a fragment shader active no GL call is made. Marking the state unknown forces a
        // full disable the next time this runs without one.
        state.enabledTarget = -1;
        return;
    }
    if (state.enabledTarget == 0)
        return;
    ActivateTextureUnit(unit);
    // With the state unknown, each target that might be on is disabled. The capability tests
    // matter because naming an unsupported target raises a GL error.
    if (state.enabledTarget == -1)
    {
        gGL.Disable(GL_TEXTURE_1D);
        gGL.Disable(GL_TEXTURE_2D);
        if (GetGraphicsCaps().has3DTextures)
            gGL.Disable(GL_TEXTURE_3D);
        if (GetGraphicsCaps().hasCubeMaps)
            gGL.Disable(GL_TEXTURE_CUBE_MAP);
    }
    else
        gGL.Disable(GLenum(state.enabledTarget));
    state.enabledTarget = 0;
}

bool GfxDeviceGL::IsCombineModeSupported(unsigned int combiner)
{
    return IsCombinerWordSupportedGL(combiner);
}

// Evaluates everything that depends on the property sheet into local arrays, then hands these to
// SetTextureCombinersThreadable, which makes the combiner calls without needing the sheet.
void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle textureCombiners, const ShaderPropertySheet* properties)
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners);
    // Limited by kMaxUnits as well as by the hardware, since the local arrays and the cache hold
    // only that many units.
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, int(GLStateCache::kMaxUnits));
    const int count = combiners != nullptr ? std::min(int(combiners->bindings.size()), units) : 0;
    // Only the first count elements are filled. The threadable call works out the same count from
    // the same handle, so it does not read the rest.
    TexEnvUnitData data[GLStateCache::kMaxUnits];
    float colors[GLStateCache::kMaxUnits][4];
    for (int unit = 0; unit < count; ++unit)
    {
        const TextureCombinersGL::Binding& binding = combiners->bindings[size_t(unit)];
        FindTexEnvForBinding(binding.stage, properties)->PrepareData(-1, properties, data[unit]);
        binding.stage.constantColor.Evaluate(properties, colors[unit]);
    }
    SetTextureCombinersThreadable(textureCombiners, data, colors);
}

void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                const TexEnvUnitData* texUnitData, const float colors[][4])
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners);
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, int(GLStateCache::kMaxUnits));
    const int count = combiners != nullptr ? std::min(int(combiners->bindings.size()), units) : 0;
    for (int unit = 0; unit < units; ++unit)
    {
        // Units beyond the set are turned off, or textures left from an earlier set would still
        // take part. A null handle has a count of 0 and so turns off every unit.
        if (unit >= count)
        {
            DisableTextureUnit(unit);
            continue;
        }
        const TextureCombinersGL::Binding& binding = combiners->bindings[size_t(unit)];
        GLStateCache::TextureUnit& state = m_Cache.units[unit];
        ApplyTexEnvToTextureUnit(unit, -1, texUnitData[unit]);
        // The environment calls below act on whichever unit is active, so this one is selected
        // explicitly after the texture has been applied.
        ActivateTextureUnit(unit);
        gGL.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colors[unit]);
        const UInt32 colorCombiner = binding.stage.colorCombiner;
        const UInt32 alphaCombiner = binding.stage.alphaCombiner;
        // The words are cached per unit, so setting the same combiners again skips the series of
        // TexEnvi calls. Code that changes a unit's combine state elsewhere must keep these cached
        // words in step.
        if (colorCombiner != state.colorCombiner)
        {
            SendCombinerWord(colorCombiner, kGLColorNames);
            state.colorCombiner = colorCombiner;
        }
        if (alphaCombiner != state.alphaCombiner)
        {
            // A dot-product colour combine writes alpha too; its alpha word is only recorded.
            if (!IsDotProduct(colorCombiner))
                SendCombinerWord(alphaCombiner, kGLAlphaNames);
            state.alphaCombiner = alphaCombiner;
        }
    }
    // Leaves unit 0 active, whichever units were touched above.
    ActivateTextureUnit(0);
}
