/*
 * Puts a colour's bytes into the device's order, gathering all four before the write so that a
 * word can be converted in place.
 */
#include "Runtime/Filters/Misc/PixelRounding.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstring>

UInt32& ToDeviceColorOrder(UInt32& destination, const ColorRGBA32& source)
{
    const ColorRGBA32 color = source;
    const UInt8 bytes[4] = {GetGraphicsCaps().vertexColorsSwizzled ? color.b : color.r, color.g,
                            GetGraphicsCaps().vertexColorsSwizzled ? color.r : color.b, color.a};
    std::memcpy(&destination, bytes, sizeof(bytes));
    return destination;
}
