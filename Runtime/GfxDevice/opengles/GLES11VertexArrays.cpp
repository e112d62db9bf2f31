/*
 * Points the ES 1.1 client arrays at one draw's geometry and switches arrays on or off by
 * comparing a bit mask of what the draw wants with the mask left by the previous one. Setup first
 * walks the channel assignment, then overrides the units that generate coordinates, then applies
 * the mask and lets the device prepare the draw. The mask mirrors GL state, so client arrays
 * enabled or disabled elsewhere would make it wrong.
 */
#include "Runtime/GfxDevice/opengles/GLES11VertexArrays.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESVertexChannels.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"

#include <algorithm>

namespace
{
// Which arrays are enabled; one GL context at a time.
UInt32 s_EnabledArraysGLES11 = 0;
// Coordinate arrays take one bit per unit from 32 upwards: unit 0 is 32, unit 2 is 128 and unit 7
// is 4096. Bit 16 is not used.
const UInt32 kPositionArrayBit = 2, kColorArrayBit = 4, kNormalArrayBit = 8, kFirstTexCoordArrayBit = 32;
const int kMaxUnitsGLES11 = 8;

int TextureUnitCount()
{
    return std::clamp(GetGraphicsCaps().maxTextureUnits, 1, kMaxUnitsGLES11);
}

// Targets other than position, colour and normal must be kVertexCompTexCoord0 or later, as the
// distance from it is the shift. The caller skips kVertexCompTexCoord for that reason.
UInt32 ArrayBit(int target)
{
    if (target == kVertexCompVertex)
        return kPositionArrayBit;
    if (target == kVertexCompColor)
        return kColorArrayBit;
    if (target == kVertexCompNormal)
        return kNormalArrayBit;
    return kFirstTexCoordArrayBit << (target - kVertexCompTexCoord0);
}

GLenum ClientState(UInt32 bit)
{
    return bit == kPositionArrayBit ? GL_VERTEX_ARRAY
           : bit == kColorArrayBit  ? GL_COLOR_ARRAY
           : bit == kNormalArrayBit ? GL_NORMAL_ARRAY
                                    : GL_TEXTURE_COORD_ARRAY;
}

// Texture arrays are chosen by the client-active unit.
void SelectClientUnit(UInt32 bit)
{
    // Does nothing for a bit that is no coordinate array. The chosen unit stays selected
    // afterwards, so code that touches a coordinate array has to select its own.
    for (int unit = 0; unit < kMaxUnitsGLES11; ++unit)
        if (bit == kFirstTexCoordArrayBit << unit)
            gGLES.glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void PointArray(UInt32 bit, const GLVertexChannel& channel, int components)
{
    const GLenum type = GetVertexChannelGLType(channel.format, channel.dimension);
    if (bit == kPositionArrayBit)
        gGLES.glVertexPointer(components, type, channel.stride, channel.pointer);
    else if (bit == kColorArrayBit)
        gGLES.glColorPointer(components, type, channel.stride, channel.pointer);
    else if (bit == kNormalArrayBit)
        gGLES.glNormalPointer(type, channel.stride, channel.pointer);
    else
    {
        SelectClientUnit(bit);
        gGLES.glTexCoordPointer(components, type, channel.stride, channel.pointer);
    }
}

void ApplyEnabledArrays(UInt32 wanted)
{
    // Only differing bits lead to GL calls. With 38 enabled (position, colour, unit 0) and 42
    // wanted (position, normal, unit 0), changed is 12: colour goes off, normal goes on and the
    // rest is left alone.
    const UInt32 changed = wanted ^ s_EnabledArraysGLES11;
    // The test for 0 ends the loop if the shift runs out of the top of the mask.
    for (UInt32 bit = kPositionArrayBit; bit != 0 && bit <= changed; bit <<= 1)
    {
        if ((changed & bit) == 0)
            continue;
        if (bit >= kFirstTexCoordArrayBit)
            SelectClientUnit(bit);
        if (wanted & bit)
            gGLES.glEnableClientState(ClientState(bit));
        else
            gGLES.glDisableClientState(ClientState(bit));
    }
    s_EnabledArraysGLES11 = wanted;
}
} // namespace

void SetupGLES11VertexArrays(GfxDeviceGLES11& device, const ChannelAssigns& channels,
                             const GLVertexChannel source[kShaderChannelCount])
{
    const UInt32 targets = channels.GetTargetMap();
    const int lastTarget = kVertexCompTexCoord0 + TextureUnitCount() - 1;
    UInt32 wanted = 0;
    for (int target = kVertexCompVertex; target <= lastTarget; ++target)
    {
        if ((targets & (1u << target)) == 0 || target == kVertexCompTexCoord)
            continue;
        const ShaderChannel channel = channels.GetSourceForTarget(VertexComponent(target));
        // A target without a source channel, or whose channel is absent from this geometry, gets
        // no bit and so ends up disabled.
        if (channel < 0 || channel >= kShaderChannelCount || source[channel].dimension == 0)
            continue;
        const UInt32 bit = ArrayBit(target);
        PointArray(bit, source[channel],
                   GetVertexComponentCount(source[channel].format, source[channel].dimension));
        wanted |= bit;
    }
    // ES 1.1 generates no coordinates: units that would are fed positions or normals, which their texture
    // matrix maps.
    for (int unit = 0; unit < TextureUnitCount(); ++unit)
    {
        // Positions win when a unit asks for both. This loop runs after the assignment loop, so
        // its pointer replaces one already set for the same unit.
        const int channel = device.IsPositionRequiredForTexGenUnit(unit) ? kShaderChannelVertex
                            : device.IsNormalRequiredForTexGenUnit(unit) ? kShaderChannelNormal
                                                                         : -1;
        if (channel < 0 || source[channel].dimension == 0)
            continue;
        const UInt32 bit = kFirstTexCoordArrayBit << unit;
        PointArray(bit, source[channel], 3);
        wanted |= bit;
    }
    ApplyEnabledArrays(wanted);
    device.BeforeDrawCall(false);
}

void DisableGLES11VertexArrays()
{
    // Disables without consulting the mask, then clears it, so the next setup enables whatever it
    // needs from a known start.
    gGLES.glDisableClientState(GL_VERTEX_ARRAY);
    gGLES.glDisableClientState(GL_COLOR_ARRAY);
    gGLES.glDisableClientState(GL_NORMAL_ARRAY);
    for (int unit = 0; unit < TextureUnitCount(); ++unit)
    {
        gGLES.glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gGLES.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    s_EnabledArraysGLES11 = 0;
}
