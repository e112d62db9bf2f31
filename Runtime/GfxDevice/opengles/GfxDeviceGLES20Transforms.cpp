/*
 * Keeps the device's world, view and projection matrices and derives their products. World and
 * projection sit in members, while the view is kept among the built-in shader values and read back
 * from there. The view-projection product is formed as soon as a view is set, from the projection
 * held at that moment. The world-view product waits until it is asked for, with dirty bits telling
 * whether a setter has run since.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstring>

void GfxDeviceGLES20::ResetTransforms()
{
    m_WorldMatrix = Matrix4x4f::identity;
    m_ProjectionMatrix = Matrix4x4f::identity;
    m_WorldViewMatrix = Matrix4x4f::identity;
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), Matrix4x4f::identity.m_Data,
                sizeof(Matrix4x4f::m_Data));
    m_MatrixDirty = kWorldDirty | kViewDirty | kProjectionDirty;
}

void GfxDeviceGLES20::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_WorldMatrix.m_Data, matrix, sizeof(m_WorldMatrix.m_Data));
    m_MatrixDirty |= kWorldDirty;
}

void GfxDeviceGLES20::SetViewMatrix(const float matrix[16])
{
    Matrix4x4f viewMatrix;
    std::memcpy(viewMatrix.m_Data, matrix, sizeof(viewMatrix.m_Data));
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), matrix, sizeof(viewMatrix.m_Data));
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(m_ProjectionMatrix, viewMatrix, viewProjection);
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj), viewProjection.m_Data,
                sizeof(viewProjection.m_Data));
    // A new view starts with the object at the origin.
    m_WorldMatrix = Matrix4x4f::identity;
    m_MatrixDirty |= kWorldDirty | kViewDirty;
}

void GfxDeviceGLES20::SetProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_ProjectionMatrix.m_Data, matrix, sizeof(m_ProjectionMatrix.m_Data));
    std::memcpy(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), matrix,
                sizeof(m_ProjectionMatrix.m_Data));
    m_MatrixDirty |= kProjectionDirty;
}

const float* GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

// Recomputes the product of view and world only if one of them was set since the last call. The
// projection bit is left as it is, because this product does not depend on the projection.
void GfxDeviceGLES20::UpdateWorldViewMatrix() const
{
    if ((m_MatrixDirty & (kWorldDirty | kViewDirty)) == 0)
        return;
    Matrix4x4f view;
    std::memcpy(view.m_Data, GetViewMatrix(), sizeof(view.m_Data));
    MultiplyMatrices4x4(view, m_WorldMatrix, m_WorldViewMatrix);
    m_MatrixDirty &= ~(kWorldDirty | kViewDirty);
}

void GfxDeviceGLES20::GetWorldViewMatrix(float outMatrix[16]) const
{
    UpdateWorldViewMatrix();
    std::memcpy(outMatrix, m_WorldViewMatrix.m_Data, sizeof(m_WorldViewMatrix.m_Data));
}
