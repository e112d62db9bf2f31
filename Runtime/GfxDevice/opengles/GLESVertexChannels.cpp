/*
 * Translates a vertex channel's format and dimension into the component count and type that GL's
 * array calls take.
 */
#include "Runtime/GfxDevice/opengles/GLESVertexChannels.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

int GetVertexComponentCount(int format, int dimension)
{
    return format == kChannelFormatColor ? 4 : dimension;
}

unsigned GetVertexChannelGLType(int format, int dimension)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return GL_FLOAT;
    case kChannelFormatFloat16:
        return GL_HALF_FLOAT_OES;
    case kChannelFormatColor:
        return GL_UNSIGNED_BYTE;
    case kChannelFormatByte:
        return GL_BYTE;
    default:
        // A channel of dimension 0 carries no data, so its format is not worth an error; GL_FLOAT
        // is returned either way.
        if (dimension != 0)
            ErrorString("Vertex channel has invalid type for GLES");
        return GL_FLOAT;
    }
}
