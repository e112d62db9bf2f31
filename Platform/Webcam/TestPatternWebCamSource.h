#pragma once
// A video-capture source without a device, for tests and machines without a camera: devices of given
// names and capabilities whose frames the caller sends through the same frame path as a camera's
// (pixel (x, y) of frame n: blue x, green y, red n, each modulo 256, the bottom row y 0). A device can
// refuse to start; a stall is simply no frame sent.

#include "Platform/Webcam/WebCamSource.h"

#include <mutex>

class TestPatternWebCamSource : public WebCamSource
{
public:
    struct Device
    {
        std::string name;
        std::vector<WebCamCapability> capabilities;
        bool refuses = false; // starting logs "Could not start graph"
    };
    explicit TestPatternWebCamSource(std::vector<Device> devices) : m_Devices(std::move(devices)) {}

    std::vector<std::string> ListDevices() override;
    std::vector<WebCamCapability> GetCapabilities(int index) override;
    std::unique_ptr<WebCamStream> Start(int index, int width, int height, SInt64 frameDuration,
                                        WebCamFrameSink& sink, std::string& error) override;

    // Sends the device's next frame; false when it is not streaming.
    bool SendFrame(int index);
    void SetRefuses(int index, bool refuses);
    // How often the device was started, and with what frame duration the last time.
    int GetStartCount(int index) const;
    SInt64 GetStartedFrameDuration(int index) const;

private:
    friend class TestPatternStream;
    struct Streaming
    {
        WebCamFrameSink* sink = nullptr;
        int width = 0, height = 0;
        int frames = 0;
        int starts = 0;
        SInt64 frameDuration = 0;
    };
    std::vector<Device> m_Devices;
    mutable std::mutex m_Lock;
    std::vector<Streaming> m_Streaming = std::vector<Streaming>(64);
};
