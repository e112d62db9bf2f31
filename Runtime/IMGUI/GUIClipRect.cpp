/*
 * Keeps the current GUI clip rect and turns it into the matrix that the clip texture is read with,
 * working out scale and offset separately for x and y.
 */
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

namespace
{
Rectf s_GUIClipRect(0, 0, 1, 1);

// The interior of the clip texture spans 14 of its 16 texels, from 1/16 on.
const float kInteriorScale = 0.875f;
const float kInteriorStart = 0.0625f;

void MapAxis(float start, float size, float& scale, float& offset)
{
    // Written as a negation so that a NaN size lands here too.
    if (!(size > 0.0f))
    {
        scale = 0.0f;
        offset = 0.0f; // texel 0 is in the transparent frame
        return;
    }
    scale = kInteriorScale / size;
    offset = kInteriorStart - start * scale;
}
} // namespace

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetZero();
    MapAxis(rect.x, rect.width, matrix.Get(0, 0), matrix.Get(0, 3));
    MapAxis(rect.y, rect.height, matrix.Get(1, 1), matrix.Get(1, 3));
    matrix.Get(2, 3) = 1.0f;
    matrix.Get(3, 3) = 1.0f;
    return matrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    s_GUIClipRect = rect;
    const Matrix4x4f matrix = CalculateGUIClipTextureMatrix(rect);
    std::memcpy(GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip), matrix.GetPtr(),
                sizeof(float) * 16);
}

const Rectf& GetGUIClipRect()
{
    return s_GUIClipRect;
}
