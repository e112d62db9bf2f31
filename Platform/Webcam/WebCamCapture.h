#pragma once
// WebCamCapture: the process-wide capture manager. It lists the video-capture devices of its source
// (at most 20), opens a device at the size nearest the one asked for, keeps the newest frame each device
// delivers, hands it to the main thread on request and reopens a device whose frames stop coming.

#include "Platform/Webcam/WebCamSource.h"

#include <condition_variable>
#include <mutex>

class WebCamCapture
{
public:
    static const int kMaxDevices = 20;

    // The source is V4L2's capturing nodes unless another one is installed (null: back to V4L2).
    static void SetSource(std::unique_ptr<WebCamSource> source);
    static WebCamCapture& Get();

    // The devices' count; fills the name table.
    int EnumerateDevices();
    // Null for an index past the table.
    const char* GetListedDeviceName(int index) const;
    // While the device is closed, a rate above 0 asks for frames 10,000,000 / rate hundred nanoseconds
    // apart (integer division).
    void RequestFrameRate(int index, int framesPerSecond);
    SInt64 GetRequestedFrameDuration(int index) const;
    // Opens at the capability size nearest the wish (0 x 0: the first capability's largest); false, with
    // the failed step's message logged, when it cannot. A device already open is refused.
    bool OpenDevice(int index, int width, int height);
    void CloseDevice(int index);
    bool ReopenDevice(int index);
    // 1 a new frame, 0 none, -1 frozen and not reopened.
    int PollFrame(int index);
    // Waits up to a second for a frame, then puts it into `destination` (rows `stride` bytes apart): each
    // pixel's red, green and blue into its bytes 1, 2 and 3, byte 0 left as it was. False when none came.
    bool GetPixels(int index, UInt8* destination, int stride);
    int GetFrameWidth(int index) const;
    int GetFrameHeight(int index) const;

    ~WebCamCapture();

private:
    WebCamCapture();
    struct Device;
    Device* DeviceAt(int index) const;

    std::unique_ptr<WebCamSource> m_Source;
    int m_DeviceCount = 0;
    std::string m_Names[kMaxDevices];
    std::unique_ptr<Device> m_Devices[kMaxDevices];
};
