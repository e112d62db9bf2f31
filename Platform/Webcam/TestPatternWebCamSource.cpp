/*
 * Simulates cameras without any thread or timer of its own. Start records the sink and frame size
 * in the device's slot and returns a stream; SendFrame draws a picture of that size and passes it
 * to the sink on the caller's thread; destroying the stream clears the sink and so ends delivery.
 * m_Lock guards the slots.
 */
#include "Platform/Webcam/TestPatternWebCamSource.h"

// Refers back to its source, which must outlive it.
class TestPatternStream : public WebCamStream
{
public:
    TestPatternStream(TestPatternWebCamSource& source, int index) : m_Source(source), m_Index(index) {}
    ~TestPatternStream() override
    {
        // SendFrame delivers under the same lock, so no frame is still on its way to the sink once
        // this returns.
        std::lock_guard<std::mutex> guard(m_Source.m_Lock);
        m_Source.m_Streaming[size_t(m_Index)].sink = nullptr;
    }

private:
    TestPatternWebCamSource& m_Source;
    int m_Index;
};

std::vector<std::string> TestPatternWebCamSource::ListDevices()
{
    std::vector<std::string> names;
    for (const Device& device : m_Devices)
        names.push_back(device.name);
    return names;
}

std::vector<WebCamCapability> TestPatternWebCamSource::GetCapabilities(int index)
{
    return index >= 0 && size_t(index) < m_Devices.size() ? m_Devices[size_t(index)].capabilities
                                                          : std::vector<WebCamCapability>();
}

std::unique_ptr<WebCamStream> TestPatternWebCamSource::Start(int index, int width, int height, SInt64 frameDuration,
                                                             WebCamFrameSink& sink, std::string& error)
{
    // There are 64 slots, so a device at index 64 or above is listed but cannot start.
    if (index < 0 || size_t(index) >= m_Devices.size() || size_t(index) >= m_Streaming.size() ||
        m_Devices[size_t(index)].refuses)
    {
        error = "Could not start graph";
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    Streaming& streaming = m_Streaming[size_t(index)];
    streaming.sink = &sink;
    streaming.width = width;
    streaming.height = height;
    streaming.frameDuration = frameDuration;
    // Refused starts are not counted.
    ++streaming.starts;
    return std::make_unique<TestPatternStream>(*this, index);
}

bool TestPatternWebCamSource::SendFrame(int index)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (index < 0 || size_t(index) >= m_Streaming.size() || m_Streaming[size_t(index)].sink == nullptr)
        return false;
    Streaming& streaming = m_Streaming[size_t(index)];
    std::vector<UInt8> frame(size_t(streaming.width) * size_t(streaming.height) * 4);
    // Counted before drawing, so the first frame has red 1. Restarting does not reset it.
    ++streaming.frames;
    for (int y = 0; y < streaming.height; ++y)
        for (int x = 0; x < streaming.width; ++x)
        {
            // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
            UInt8* pixel = &frame[(size_t(y) * size_t(streaming.width) + size_t(x)) * 4];
            pixel[0] = UInt8(x);
            pixel[1] = UInt8(y);
            pixel[2] = UInt8(streaming.frames);
        }
    streaming.sink->DeliverFrame(frame.data(), frame.size());
    return true;
}

void TestPatternWebCamSource::SetRefuses(int index, bool refuses)
{
    // Affects later starts only; a running stream continues.
    if (index >= 0 && size_t(index) < m_Devices.size())
        m_Devices[size_t(index)].refuses = refuses;
}

int TestPatternWebCamSource::GetStartCount(int index) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return index >= 0 && size_t(index) < m_Streaming.size() ? m_Streaming[size_t(index)].starts : 0;
}

SInt64 TestPatternWebCamSource::GetStartedFrameDuration(int index) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Outlasts the stream, whose end clears only the sink.
    return index >= 0 && size_t(index) < m_Streaming.size() ? m_Streaming[size_t(index)].frameDuration : 0;
}
