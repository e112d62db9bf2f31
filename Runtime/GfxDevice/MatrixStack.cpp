/*
 * Saves the device's view, world and projection matrices on three stacks and sets them again
 * later. m_Depth is one more than the outstanding pushes and stays between 1 and 16, so the top
 * index is valid. Each PushDeviceMatrices needs its PopDeviceMatrices.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

MatrixStack::MatrixStack()
{
    Reset();
}

void MatrixStack::Reset()
{
    for (Matrix4x4f& matrix : m_Matrices)
        matrix.SetIdentity();
    m_Depth = 1;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // Fills the current top, not the new one: from depth 1 the matrix lands in slot 0, and the Pop
    // back to depth 1 exposes it.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

namespace
{
MatrixStack s_WorldMatrixStack;
MatrixStack s_ViewMatrixStack;
MatrixStack s_ProjectionMatrixStack;
} // namespace

MatrixStack& GetWorldMatrixStack()
{
    return s_WorldMatrixStack;
}
MatrixStack& GetViewMatrixStack()
{
    return s_ViewMatrixStack;
}
MatrixStack& GetProjectionMatrixStack()
{
    return s_ProjectionMatrixStack;
}

void PushDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    s_ViewMatrixStack.Push(Matrix4x4f(device.GetViewMatrix()));
    s_WorldMatrixStack.Push(Matrix4x4f(device.GetWorldMatrix()));
    s_ProjectionMatrixStack.Push(Matrix4x4f(device.GetProjectionMatrix()));
}

void PopDeviceMatrices()
{
    s_WorldMatrixStack.Pop();
    s_ViewMatrixStack.Pop();
    s_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(s_ViewMatrixStack.GetTop().GetPtr());
    device.SetWorldMatrix(s_WorldMatrixStack.GetTop().GetPtr());
    device.SetProjectionMatrix(s_ProjectionMatrixStack.GetTop().GetPtr());
}

void InvalidateDeviceStateKeepingMatrices()
{
    // The copies must be taken before InvalidateState, so that the restore does not depend on what
    // the device still holds.
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
}
