#pragma once
// The video-capture devices of V4L2: the capturing /dev/video* nodes by number, named by their card
// name; the sizes and frame intervals of a device's first format are its capabilities, and libv4l2
// converts whatever the device delivers (YUYV, MJPEG, ...) to RGB24, which a capture thread per device
// widens into the frame sink.

#include "Platform/Webcam/WebCamSource.h"

class V4L2WebCamSource : public WebCamSource
{
public:
    std::vector<std::string> ListDevices() override;
    std::vector<WebCamCapability> GetCapabilities(int index) override;
    std::unique_ptr<WebCamStream> Start(int index, int width, int height, SInt64 frameDuration,
                                        WebCamFrameSink& sink, std::string& error) override;

private:
    std::vector<std::string> m_Paths; // of the devices ListDevices found, in index order
};
