#include "Runtime/Animation/MuscleClip.h"

#include <algorithm>

ClipMuscleConstant::ClipMuscleConstant()
{
    // -1: no curve of the clip drives that human value.
    std::fill(std::begin(m_IndexArray), std::end(m_IndexArray), -1);
}
