/*
 * Holds the process-wide active color space and converts single channels between gamma and linear
 * with piecewise sRGB curves; whole colors are converted only while linear is active.
 */
#include "Runtime/Utilities/ColorSpace.h"

#include "Runtime/Math/Color.h"

#include <cmath>

namespace
{
int s_ActiveColorSpace = kUninitializedColorSpace;
} // namespace

int GetActiveColorSpace()
{
    return s_ActiveColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    s_ActiveColorSpace = colorSpace;
}

float GammaToLinearSpace(float value)
{
    // The threshold is compared in single precision, the curve evaluated in double.
    if (value <= 0.04045f)
        return static_cast<float>(static_cast<double>(value) / 12.92);
    // 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
    if (value < 1.0f)
        return static_cast<float>(std::pow((static_cast<double>(value) + 0.055) / 1.055, 2.4));
    // From 1 up a plain power continues the curve, so brighter values are not clamped: 2 gives
    // about 5.28.
    return static_cast<float>(std::pow(static_cast<double>(value), 2.4));
}

float LinearToGammaSpace(float value)
{
    // Negative input becomes 0 here, whereas GammaToLinearSpace keeps its sign.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 0.41666f) - 0.055f;
    return std::pow(value, 0.41666f);
}

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    // The copy carries alpha over unconverted.
    ColorRGBAf converted = color;
    converted.r = GammaToLinearSpace(color.r);
    converted.g = GammaToLinearSpace(color.g);
    converted.b = GammaToLinearSpace(color.b);
    return converted;
}
