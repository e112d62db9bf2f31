#pragma once
// The vertex of the camera-space glows (halos, lens flares): position, a 32-bit colour in the device's
// vertex colour order and one texture coordinate, as the dynamic vertex buffer lays out channel mask 13.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <utility>

struct CameraSpaceVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

inline constexpr UInt32 kCameraSpaceVertexChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// The colour as the device takes vertex colours: r, g, b, a, or b, g, r, a where the device swaps them.
inline ColorRGBA32 ToDeviceVertexColor(ColorRGBA32 color)
{
    if (GetGraphicsCaps().vertexColorsSwizzled)
        std::swap(color.r, color.b);
    return color;
}
