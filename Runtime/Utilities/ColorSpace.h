#pragma once
// The process-wide active colour space: unset until the player settings or the graphics device
// start-up choose one.

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);
