#pragma once
// The process-wide active colour space (unset until the player settings or the graphics device
// start-up choose one) and the sRGB transfer curves between gamma and linear values.

struct ColorRGBAf;

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);

// Values above 1 stay on the power curve (HDR colours keep growing).
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// Converts r, g and b to linear only when the active colour space is linear; alpha is kept.
ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color);
