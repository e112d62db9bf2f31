// [Texture combiners] of GfxDeviceGLES11. A combiner word holds argument B in bits 0-7, the operation in
// bits 8-15, argument A in bits 16-23 and the scale in bits 24-31; an argument is a source (bits 0-1) and an
// operand (the bits above). Operations of 128 and up take a third argument C: its source in bits 0-1, its
// operand selector in bits 3-4 and the kind in bits 5-6, of which ES 1.1 has interpolation (0) only.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"

#include <algorithm>
#include <vector>

namespace
{
// Indexed by the two source bits of an argument: 0 is the previous stage's result, 1 the unit's
// own texture, 2 the environment colour that SetTextureCombiners sends, 3 the interpolated vertex
// colour.
const GLenum kES11CombineSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// The order matters to SendES11CombineArgument: each odd entry is the alpha form of the colour
// entry before it, so setting bit 0 turns a colour operand into its alpha counterpart.
const GLenum kES11CombineOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_ALPHA};
// Indexed by the low three bits of an operation below 128. The dot products must stay last,
// because SetTextureCombiners takes an index of 6 or 7 for one.
const GLenum kES11CombineOps[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                   GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

struct TextureCombinersGLES11
{
    // The index is the texture unit. The bindings are copied out of the caller's array, whose
    // storage may go away after CreateTextureCombiners.
    std::vector<TextureBinding> stages;
};

int ES11CombinerOperation(UInt32 word)
{
    return int((word >> 8) & 0xFF);
}

// The names of one side (colour or alpha) of the combine environment.
struct ES11CombineNames
{
    GLenum combine, scale;
    GLenum source[3], operand[3];
    bool alpha;
};
const ES11CombineNames kES11ColorNames = {GL_COMBINE_RGB,
                                          GL_RGB_SCALE,
                                          {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                          {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                          false};
const ES11CombineNames kES11AlphaNames = {GL_COMBINE_ALPHA,
                                          GL_ALPHA_SCALE,
                                          {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                          {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                          true};

// Writes one argument into the environment of whichever texture unit is active, so the caller
// selects the unit first. Slots 0, 1 and 2 are A, B and C. On the alpha side operand 0 becomes 1
// and 2 becomes 3, which keeps the "one minus" and drops the colour.
void SendES11CombineArgument(const ES11CombineNames& names, int slot, int source, int operand)
{
    if (names.alpha)
        operand |= 1; // the alpha side reads alphas only
    gGLES.glTexEnvi(GL_TEXTURE_ENV, names.source[slot], GLint(kES11CombineSources[source & 3]));
    gGLES.glTexEnvi(GL_TEXTURE_ENV, names.operand[slot], GLint(kES11CombineOperands[operand & 3]));
}

// Unpacks one combiner word for the colour or the alpha side of the active unit. For example,
// 0x02010100 has scale 2, A = 0x01 (texture, its colour), operation 1 (modulate) and B = 0x00
// (previous, its colour), so the colour side yields texture times previous, doubled.
void SendES11CombinerWord(UInt32 word, const ES11CombineNames& names)
{
    const int argB = int(word & 0xFF);
    const int argA = int((word >> 16) & 0xFF);
    const int op = ES11CombinerOperation(word);
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SendES11CombineArgument(names, 0, argA & 3, argA >> 2);
    SendES11CombineArgument(names, 1, argB & 3, argB >> 2);
    // From 128 up the operation byte describes C instead of indexing the table. 0x89 has source 1
    // (texture) and selector 1, which becomes operand 1 + 2 * 1 = 3, one minus the texture's
    // alpha; GL then computes A * C + B * (1 - C).
    if (op < 128)
        gGLES.glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(kES11CombineOps[op & 7]));
    else
    {
        // C's selector 0 is its alpha, 1 one minus its alpha.
        SendES11CombineArgument(names, 2, op & 3, 1 + 2 * ((op >> 3) & 1));
        gGLES.glTexEnvi(GL_TEXTURE_ENV, names.combine, GL_INTERPOLATE);
    }
    // The scale goes out as it stands in the word; GL accepts 1, 2 or 4 here.
    gGLES.glTexEnvi(GL_TEXTURE_ENV, names.scale, GLint((word >> 24) & 0xFF));
}
} // namespace

TextureCombinersHandle GfxDeviceGLES11::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                               const ShaderPropertySheet*, bool, bool)
{
    // A count of zero is valid even with a null array and gives an object without stages; setting
    // it turns the enabled units off, as a null handle does.
    if (count < 0 || count > std::min(GetGraphicsCaps().maxTextureUnits, 8) ||
        (count > 0 && texEnvs == nullptr))
        return nullptr;
    // The kind is tested before anything is allocated, so a refusal has nothing to free. Operation
    // 0xA0 gives (160 >> 5) & 3 = 1 and is refused, 0x80 gives 0 and passes.
    for (int i = 0; i < count; ++i)
    {
        const int op = ES11CombinerOperation(texEnvs[i].colorCombiner);
        if (op >= 128 && ((op >> 5) & 3) != 0)
            return nullptr;
    }
    TextureCombinersGLES11* combiners = ENGINE_NEW(TextureCombinersGLES11, kMemGfxDevice)();
    combiners->stages.assign(texEnvs, texEnvs + count);
    return combiners;
}

// Takes the handle by reference and clears it, so the caller's variable does not keep pointing at
// the freed object.
void GfxDeviceGLES11::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersGLES11* combiners = static_cast<TextureCombinersGLES11*>(textureCombiners);
    ENGINE_DELETE(combiners, kMemGfxDevice);
    textureCombiners = nullptr;
}

// Works through the units in order: texture first, then the constant colour, then the combiner
// words that differ from those recorded in m_TextureUnits. Units past the last stage are switched
// off, and unit 0 is active on return.
void GfxDeviceGLES11::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                          const ShaderPropertySheet* properties)
{
    const TextureCombinersGLES11* combiners = static_cast<const TextureCombinersGLES11*>(textureCombiners);
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, 8);
    const int count = combiners != nullptr ? std::min(int(combiners->stages.size()), units) : 0;
    for (int unit = 0; unit < count; ++unit)
    {
        const TextureBinding& binding = combiners->stages[size_t(unit)];
        TexEnvUnitData data;
        FindTexEnvForBinding(binding, properties)->PrepareData(-1, properties, data);
        ApplyTexEnvToTextureUnit(unit, -1, data);
        // The environment below belongs to this unit.
        if (m_ActiveTextureUnit != unit)
        {
            gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m_ActiveTextureUnit = unit;
        }
        float color[4];
        // The colour is evaluated against the property sheet and sent on each call, unlike the
        // combiner words, since its value can change while the binding stays the same.
        binding.constantColor.Evaluate(properties, color);
        gGLES.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
        TextureUnitGLES11& state = m_TextureUnits[unit];
        bool alphaAllowed = true;
        if (binding.colorCombiner != state.colorCombiner)
        {
            SendES11CombinerWord(binding.colorCombiner, kES11ColorNames);
            state.colorCombiner = binding.colorCombiner;
            // A dot-product colour combine writes alpha too; its alpha word is only recorded.
            const int op = ES11CombinerOperation(binding.colorCombiner);
            alphaAllowed = op >= 128 || (op & 7) < 6;
        }
        if (binding.alphaCombiner != state.alphaCombiner)
        {
            if (alphaAllowed)
                SendES11CombinerWord(binding.alphaCombiner, kES11AlphaNames);
            state.alphaCombiner = binding.alphaCombiner;
        }
    }
    // With two stages on a device of four units this visits units 2 and 3. Units already off are
    // skipped, so they cost no unit switch.
    for (int unit = count; unit < units; ++unit)
    {
        TextureUnitGLES11& state = m_TextureUnits[unit];
        if (!state.enabled)
            continue;
        gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_ActiveTextureUnit = unit;
        gGLES.glDisable(GL_TEXTURE_2D);
        state.enabled = false;
        // Each mask has one bit per unit; for unit 2 the bit is 1 << 2 = 4. A unit that is off
        // must not stay marked in either of them.
        m_TexGenPositionMask &= ~(1u << unit);
        m_TexGenNormalMask &= ~(1u << unit);
    }
    if (m_ActiveTextureUnit != 0)
    {
        gGLES.glActiveTexture(GL_TEXTURE0);
        m_ActiveTextureUnit = 0;
    }
}
