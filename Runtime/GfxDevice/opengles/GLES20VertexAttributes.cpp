/*
 * Points the vertex attribute arrays at a draw's geometry and keeps the set of enabled arrays in
 * step with it. SetupGLES20VertexAttributes first walks the components the channel map targets,
 * then lets units that generate coordinates replace their texture coordinate, collecting a bit per
 * location in a mask. ApplyEnabledAttributes compares that mask with the file's record of what is
 * enabled and issues only the differences. The record is right only as long as arrays are switched
 * through these functions and in a single context.
 */
#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESVertexChannels.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include <algorithm>

namespace
{
// Which attribute arrays are enabled, by location; one GL context at a time.
UInt32 s_EnabledAttributes = 0;
const int kTexCoordLocations = 8;

// Must match the locations bound at link time: texture coordinate 2 gives 3 + 2 = 5, the location
// of "_glesMultiTexCoord2". A component without a location gives -1, which the caller skips.
int AttributeLocation(int component)
{
    switch (component)
    {
    case kVertexCompVertex:
        return 0;
    case kVertexCompColor:
        return 1;
    case kVertexCompNormal:
        return 2;
    default:
        if (component >= kVertexCompTexCoord0 && component <= kVertexCompTexCoord7)
            return 3 + component - kVertexCompTexCoord0;
        return -1;
    }
}

void ApplyEnabledAttributes(UInt32 wanted)
{
    // The exclusive or leaves only locations whose state differs. With 0 and 1 enabled and 0 and 3
    // wanted, location 1 is disabled, 3 enabled and 0 left alone. The loop stops once no higher
    // bit remains.
    const UInt32 changed = wanted ^ s_EnabledAttributes;
    for (GLuint location = 0; changed >> location != 0; ++location)
    {
        if ((changed & (1u << location)) == 0)
            continue;
        if (wanted & (1u << location))
            gGLES.glEnableVertexAttribArray(location);
        else
            gGLES.glDisableVertexAttribArray(location);
    }
    s_EnabledAttributes = wanted;
}
} // namespace

void SetupGLES20VertexAttributes(GfxDeviceGLES20& device, const ChannelAssigns& channels,
                                 const GLVertexChannel source[kShaderChannelCount])
{
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    const UInt32 targets = channels.GetTargetMap();
    UInt32 wanted = 0;
    for (int target = kVertexCompVertex; target <= kVertexCompTexCoord7; ++target)
    {
        const int location = AttributeLocation(target);
        if ((targets & (1u << target)) == 0 || location < 0 || location >= maxAttributes)
            continue;
        const ShaderChannel channel = channels.GetSourceForTarget(VertexComponent(target));
        // The range check keeps the index inside source when no channel feeds the component. A
        // component skipped here ends up with its array disabled, and the shader then reads GL's
        // constant value for that attribute.
        if (channel < 0 || channel >= kShaderChannelCount || source[channel].dimension == 0)
            continue;
        const GLVertexChannel& data = source[channel];
        const GLenum type = GetVertexChannelGLType(data.format, data.dimension);
        // Colours are always normalized, bytes of other channels too, the position never.
        const int components = GetVertexComponentCount(data.format, data.dimension);
        // Normalizing turns an unsigned byte of 255 into 1.0 instead of 255.0; for float data the
        // flag has no effect.
        const bool normalized =
            target != kVertexCompVertex &&
            (target == kVertexCompColor || type == GL_BYTE || data.format == kChannelFormatColor);
        // GL ties the pointer to the buffer bound to GL_ARRAY_BUFFER at this moment, so the
        // geometry's buffer must be bound before the call.
        gGLES.glVertexAttribPointer(GLuint(location), components, type, normalized ? GL_TRUE : GL_FALSE,
                                    data.stride, data.pointer);
        wanted |= 1u << location;
    }
    // Units generating coordinates read the position or normal at their texture coordinate's location.
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, kTexCoordLocations);
    // Runs after the first loop so that its pointer replaces the one set for the same texture
    // coordinate: unit 1 overwrites location 4. Position wins if a unit asks for both.
    for (int unit = 0; unit < units && 3 + unit < maxAttributes; ++unit)
    {
        const int channel = device.IsPositionRequiredForTexGenUnit(unit) ? kShaderChannelVertex
                            : device.IsNormalRequiredForTexGenUnit(unit) ? kShaderChannelNormal
                                                                         : -1;
        if (channel < 0 || source[channel].dimension == 0)
            continue;
        gGLES.glVertexAttribPointer(GLuint(3 + unit), source[channel].dimension,
                                    GetVertexChannelGLType(source[channel].format, source[channel].dimension),
                                    GL_FALSE, source[channel].stride, source[channel].pointer);
        wanted |= 1u << (3 + unit);
    }
    // Applied once, after both loops, so an array that both draws use is not switched off and on
    // again.
    ApplyEnabledAttributes(wanted);
    // Without colours the generated programs take the constant colour.
    const ShaderChannel colorSource = channels.GetSourceForTarget(kVertexCompColor);
    // True only when the colour component is fed by the colour channel itself and the geometry has
    // it; colour taken from another channel counts as none. The flag is set before BeforeDrawCall
    // runs.
    device.SetVertexHasColor(colorSource == kShaderChannelColor &&
                             source[kShaderChannelColor].dimension != 0);
    device.BeforeDrawCall(false);
}

// Issues the calls without consulting the record, then clears it, so the next setup enables again
// what it needs. With 8 units and 16 attributes this covers locations 0 to 10; with 4 units, 0 to
// 6.
void DisableGLES20VertexAttributes()
{
    const int units = GetGraphicsCaps().maxTextureUnits < kTexCoordLocations
                          ? GetGraphicsCaps().maxTextureUnits
                          : kTexCoordLocations;
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    for (int location = 0; location < 3 + units && location < maxAttributes; ++location)
        gGLES.glDisableVertexAttribArray(GLuint(location));
    s_EnabledAttributes = 0;
}

unsigned GetGLES20PrimitiveMode(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case kPrimitiveLines:
        return GL_LINES;
    case kPrimitiveLineStrip:
        return GL_LINE_STRIP;
    case kPrimitivePoints:
        return GL_POINTS;
    // Topologies without a case are drawn as separate triangles, so their indices must already
    // describe triangles.
    default:
        return GL_TRIANGLES;
    }
}
