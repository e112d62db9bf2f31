#pragma once
// WebCamTexture: a texture showing a video-capture device's frames. Play opens the device chosen by name
// (the first one without a name) at the requested size and rate through the capture manager; each frame
// of the player loop's video-texture update copies a new camera frame into the frame buffer and uploads
// it. A device that stops sending frames is reopened by the manager; when that fails the texture stops.

#include "Runtime/Graphics/VideoTexture.h"

#include <string>
#include <vector>

class WebCamTexture : public VideoTexture
{
    REGISTER_DERIVED_CLASS(WebCamTexture, VideoTexture)
public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);

    void Update() override;
    // While capturing: the buffers made afresh at the camera's size, and uploaded.
    void ReloadToGfxDevice() override;
    // Opens the device first when none is open; plays once capturing.
    void Play() override;
    // Closes the device and frees the frame buffer.
    void Stop() override;

    struct Device
    {
        std::string name; // unique in the list: a repeated name gets " 1", " 2", ... appended
        int flags;        // 1: a front-facing device (all are, here)
    };
    // The devices, listed once a process, again while none was found or when forced.
    static void GetDevices(std::vector<Device>& devices, bool force);

    // Take effect at the next opening.
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float framesPerSecond) { m_RequestedFPS = framesPerSecond; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }
    bool IsCapturing() const { return m_Capturing; }

protected:
    // A texture going away closes its device, so that another texture can open it.
    ~WebCamTexture() override;

private:
    void StartCapture();
    // The device's index, or -1 (logged) when there is none of that name or none at all.
    static int FindDevice(const std::string& name);
    void CloseCapture();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
    bool m_Capturing = false;
    int m_DeviceIndex = -1; // the open device; -1 none
};
