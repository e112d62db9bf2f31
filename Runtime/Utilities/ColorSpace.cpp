#include "Runtime/Utilities/ColorSpace.h"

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
