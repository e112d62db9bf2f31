/*
 * Saves, replaces and restores the device's transform matrices. The scope object copies all three
 * when built and writes them back when destroyed, so the loaders below can overwrite them in
 * between; the device must outlive it. LoadPixelMatrix corrects its projection for the half texel
 * before handing it to the device.
 */
#include "Runtime/GfxDevice/DeviceMatrices.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device) : m_Device(device)
{
    std::memcpy(m_World, device.GetWorldMatrix(), sizeof(m_World));
    std::memcpy(m_View, device.GetViewMatrix(), sizeof(m_View));
    std::memcpy(m_Projection, device.GetProjectionMatrix(), sizeof(m_Projection));
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(ortho.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
}

void ApplyHalfTexelCorrection(const GfxDevice& device, Matrix4x4f& projection, bool flip)
{
    if (!device.UsesHalfTexelOffset())
        return;
    // Render textures are drawn upside down on such devices: their rows run the other way.
    float yShift = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
    if (flip)
        yShift = -yShift;
    // The diagonal holds clip units per pixel, so half of it is half a pixel. For a 200 by 100
    // rect, x moves by -0.01 * 0.5 = -0.005, and y by +0.01 without a render texture or -0.01 with
    // one.
    projection.Get(0, 3) -= projection.Get(0, 0) * 0.5f;
    projection.Get(1, 3) -= projection.Get(1, 1) * yShift;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    ApplyHalfTexelCorrection(device, ortho, false);
    device.SetProjectionMatrix(ortho.GetPtr());
    // The world matrix is left as it was.
    if (setView)
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}
