#pragma once
// Device matrix helpers of what cameras draw: a scope that saves and restores the device's world, view
// and projection matrices, the full-screen orthographic view of blits, and the pixel view scripts draw
// in.

#include "Runtime/Math/Rect.h"

class GfxDevice;
struct Matrix4x4f;

class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// A 0..1 orthographic projection with the near and far planes, and identity view and world matrices.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane);

// On devices that sample pixel centres half a pixel off, a projection in pixels is moved by half a pixel
// so that each pixel samples the centre it covers (texels one to one with pixels); flip: its y runs
// down the target. Nothing elsewhere.
void ApplyHalfTexelCorrection(const GfxDevice& device, Matrix4x4f& projection, bool flip);

// An orthographic projection whose units are the pixels of rect (y up), corrected for the half pixel;
// with setView the view matrix becomes the identity too.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView);
