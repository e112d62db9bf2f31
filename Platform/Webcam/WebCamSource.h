#pragma once
// Where the capture manager's frames come from: a kind of video-capture device (V4L2's capturing
// nodes, or the test pattern) that lists its devices, tells each one's capabilities and streams a
// device's frames on a thread of its own into a frame sink.

#include "Runtime/Utilities/BaseTypes.h"

#include <memory>
#include <string>
#include <vector>

// A range of sizes and frame durations (100 ns units) a device delivers; a discrete size has its
// smallest equal to its largest.
struct WebCamCapability
{
    int minWidth = 0, maxWidth = 0, widthStep = 1;
    int minHeight = 0, maxHeight = 0, heightStep = 1;
    SInt64 minFrameDuration = 0, maxFrameDuration = 0;
};

// The newest frame of a device, shared between the source's thread and the main thread: a frame that
// arrives while the last one is unread is dropped.
class WebCamFrameSink
{
public:
    virtual ~WebCamFrameSink() = default;
    // width * height pixels of 4 bytes (blue, green, red, unused), the bottom row first (a texture's order).
    virtual void DeliverFrame(const UInt8* pixels, size_t length) = 0;
};

// A running stream; destroying it stops the source's thread.
class WebCamStream
{
public:
    virtual ~WebCamStream() = default;
};

class WebCamSource
{
public:
    virtual ~WebCamSource() = default;
    // The capturing devices' names, in index order.
    virtual std::vector<std::string> ListDevices() = 0;
    virtual std::vector<WebCamCapability> GetCapabilities(int index) = 0;
    // Streams the device at that size (frameDuration 0: its default rate) into the sink; null, with the
    // message of the step that failed in `error`, when it cannot.
    virtual std::unique_ptr<WebCamStream> Start(int index, int width, int height, SInt64 frameDuration,
                                                WebCamFrameSink& sink, std::string& error) = 0;
};
