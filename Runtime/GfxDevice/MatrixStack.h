#pragma once
// The matrix stacks behind the script's push and pop of the device matrices. A push saves a matrix
// into the current slot and moves up; the pop that follows makes the saved matrix the top again. At
// most 15 pushes can be outstanding.

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    MatrixStack(); // depth 1, the first slot the identity

    // Logs "Matrix stack full depth reached" and changes nothing when 15 pushes are outstanding.
    void Push(const Matrix4x4f& matrix);
    // Logs "Matrix stack empty" and changes nothing when nothing was pushed.
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }
    void Reset();

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};

// The three process-wide stacks (main thread only).
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();

// Pushes the current device's view, world and projection matrices on their stacks.
void PushDeviceMatrices();
// Pops the world, view and projection stacks and sets the device's view, world and projection
// matrices to the tops.
void PopDeviceMatrices();
// Makes the current device forget its cached state while its three matrices survive.
void InvalidateDeviceStateKeepingMatrices();
