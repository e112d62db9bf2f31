/*
 * Builds a matrix that turns an object-space normal into sphere-map coordinates: rotate into view
 * space, then scale and shift.
 */
#include "Runtime/GfxDevice/opengles/GLESSphereMap.h"

#include <cmath>

Matrix4x4f SphereMapTextureMatrix(const Matrix4x4f& worldView)
{
    Matrix4x4f rotation = worldView;
    rotation.m_Data[12] = rotation.m_Data[13] = rotation.m_Data[14] = 0.0f;
    const float* m = worldView.m_Data;
    // The first column's length stands for a uniform scale: at scale 2 the factor is 0.25, so a
    // unit normal still lands within 0 to 1.
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = length != 0.0f ? 0.5f / length : 0.5f;
    Matrix4x4f bias = Matrix4x4f::identity;
    bias.m_Data[0] = bias.m_Data[5] = scale;
    bias.m_Data[10] = 0.0f;
    bias.m_Data[12] = bias.m_Data[13] = 0.5f;
    return bias * rotation;
}
