/*
 * Keeps a table of 20 device records over one source and moves frames from the source's threads to
 * the polling thread. OpenDevice picks a size, sizes the record's buffer and starts the stream
 * with the record as its sink; DeliverFrame then fills the buffer under the record's lock,
 * PollFrame reports it and GetPixels copies it out and frees the slot for the next. Closing swaps
 * in a fresh record, so pointers to the old one end there. EnumerateDevices must run after
 * SetSource, as polling, reading and reopening refuse indexes at or above the listed count.
 */
#include "Platform/Webcam/WebCamCapture.h"

#include "Platform/Webcam/V4L2WebCamSource.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
const int kFreezeLimit = 60;
const int kPollsBeforeFreezeCheck = 400;
const auto kFrameWait = std::chrono::milliseconds(1000);

// The capability size nearest the wish: an exact size at once, else the smallest distance in width
// plus height over every capability; 0 x 0 wishes the first capability's largest. -1 without any.
int ChooseSize(const std::vector<WebCamCapability>& capabilities, int& width, int& height)
{
    if (capabilities.empty())
        return -1;
    if (width == 0 && height == 0)
    {
        width = capabilities[0].maxWidth;
        height = capabilities[0].maxHeight;
        return 0;
    }
    int best = -1, bestDistance = 0, bestWidth = 0, bestHeight = 0;
    for (size_t i = 0; i < capabilities.size(); ++i)
    {
        const WebCamCapability& capability = capabilities[i];
        // A step below 1 would keep the loops below from ending.
        if (capability.widthStep < 1 || capability.heightStep < 1)
            continue;
        int nearestWidth = capability.minWidth, nearestHeight = capability.minHeight;
        // Width and height are searched separately, and a strict comparison keeps the smaller of
        // two equally near values: for 1000 in steps of 16 from 160, 992 and not 1008.
        for (int w = capability.minWidth; w <= capability.maxWidth; w += capability.widthStep)
            if (std::abs(width - w) < std::abs(width - nearestWidth))
                nearestWidth = w;
        for (int h = capability.minHeight; h <= capability.maxHeight; h += capability.heightStep)
            if (std::abs(height - h) < std::abs(height - nearestHeight))
                nearestHeight = h;
        const int distance = std::abs(width - nearestWidth) + std::abs(height - nearestHeight);
        if (best < 0 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
            bestWidth = nearestWidth;
            bestHeight = nearestHeight;
        }
        if (distance == 0)
            break;
    }
    if (best >= 0)
    {
        width = bestWidth;
        height = bestHeight;
    }
    return best;
}
} // namespace

// One device's record: its open size and stream, and the newest frame with the flags the main thread
// polls. A frame that arrives while the last one is unread is dropped.
struct WebCamCapture::Device : WebCamFrameSink
{
    int width = 0, height = 0;
    bool open = false;
    SInt64 frameDuration = -1; // 100 ns units; -1: the device's default
    bool restartOnFreeze = true;
    int freezeLimit = kFreezeLimit;
    int pollCount = 0;
    // Declared before the lock and the buffer, it would be destroyed after them while its thread
    // may still deliver; CloseDevice therefore resets it explicitly first.
    std::unique_ptr<WebCamStream> stream;

    std::mutex lock;
    std::condition_variable frameCame;
    std::vector<UInt8> frame;
    // Set together with unread by DeliverFrame and cleared together with it by GetPixels;
    // PollFrame only looks at newFrame.
    bool newFrame = false;
    bool unread = false; // a delivered frame waits to be taken
    // Polls since the last frame that was stored; a dropped one does not set it back.
    int stalePolls = 0;

    void DeliverFrame(const UInt8* pixels, size_t length) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (unread)
            return;
        if (length != frame.size())
        {
            ErrorString("SampleCB() - buffer sizes do not match");
            return;
        }
        std::memcpy(frame.data(), pixels, length);
        newFrame = true;
        stalePolls = 1;
        unread = true;
        frameCame.notify_all();
    }
};

void WebCamCapture::SetSource(std::unique_ptr<WebCamSource> source)
{
    WebCamCapture& capture = Get();
    // Running streams came from the old source, so they end before it is replaced.
    for (int i = 0; i < kMaxDevices; ++i)
        capture.CloseDevice(i);
    capture.m_Source = source != nullptr ? std::move(source) : std::make_unique<V4L2WebCamSource>();
    capture.m_DeviceCount = 0;
}

WebCamCapture& WebCamCapture::Get()
{
    static WebCamCapture capture;
    return capture;
}

WebCamCapture::WebCamCapture() : m_Source(std::make_unique<V4L2WebCamSource>())
{
    for (auto& device : m_Devices)
        device = std::make_unique<Device>();
}

WebCamCapture::~WebCamCapture()
{
    for (int i = 0; i < kMaxDevices; ++i)
        CloseDevice(i);
}

WebCamCapture::Device* WebCamCapture::DeviceAt(int index) const
{
    return index >= 0 && index < kMaxDevices ? m_Devices[index].get() : nullptr;
}

int WebCamCapture::EnumerateDevices()
{
    const std::vector<std::string> names = m_Source->ListDevices();
    // The table holds 20 devices: any further one is not listed.
    m_DeviceCount = int(std::min<size_t>(names.size(), kMaxDevices));
    for (int i = 0; i < m_DeviceCount; ++i)
        m_Names[i] = names[size_t(i)].substr(0, 253);
    return m_DeviceCount;
}

const char* WebCamCapture::GetListedDeviceName(int index) const
{
    return index >= 0 && index < kMaxDevices ? m_Names[index].c_str() : nullptr;
}

void WebCamCapture::RequestFrameRate(int index, int framesPerSecond)
{
    Device* device = DeviceAt(index);
    if (device != nullptr && !device->open && framesPerSecond > 0)
        device->frameDuration = 10000000 / framesPerSecond;
}

SInt64 WebCamCapture::GetRequestedFrameDuration(int index) const
{
    const Device* device = DeviceAt(index);
    return device != nullptr ? device->frameDuration : -1;
}

bool WebCamCapture::OpenDevice(int index, int width, int height)
{
    Device* device = DeviceAt(index);
    if (device == nullptr || device->open)
        return false;
    // Listed afresh, so index refers to the devices present now; the count is used here alone and
    // m_DeviceCount stays as it was.
    const int count = int(std::min<size_t>(m_Source->ListDevices().size(), kMaxDevices));
    if (index >= count)
    {
        ErrorString("Device " + std::to_string(index) + " not found - you have " + std::to_string(count) +
                    " devices available");
        return false;
    }
    const std::vector<WebCamCapability> capabilities = m_Source->GetCapabilities(index);
    const int chosen = ChooseSize(capabilities, width, height);
    if (chosen < 0)
    {
        ErrorString("Couldn't config the stream!");
        CloseDevice(index);
        return false;
    }
    // A request of 333333 against a range starting at 400000 becomes 400000. The inner max keeps
    // the upper bound from falling below the lower, which std::clamp requires; a capability
    // without intervals has 0 for both and yields the default rate.
    SInt64 frameDuration = device->frameDuration;
    if (frameDuration > 0)
        frameDuration = std::clamp(frameDuration, capabilities[size_t(chosen)].minFrameDuration,
                                   std::max(capabilities[size_t(chosen)].minFrameDuration,
                                            capabilities[size_t(chosen)].maxFrameDuration));
    {
        // Sized before Start, because the stream may deliver at once and a frame of another length
        // is refused.
        std::lock_guard<std::mutex> guard(device->lock);
        device->frame.assign(size_t(width) * size_t(height) * 4, 0);
    }
    device->width = width;
    device->height = height;
    std::string error;
    device->stream = m_Source->Start(index, width, height, std::max<SInt64>(0, frameDuration), *device, error);
    if (device->stream == nullptr)
    {
        ErrorString(error);
        // This replaces the record, so the requested rate is gone too and device may not be used
        // afterwards.
        CloseDevice(index);
        return false;
    }
    device->open = true;
    return true;
}

void WebCamCapture::CloseDevice(int index)
{
    Device* device = DeviceAt(index);
    if (device == nullptr)
        return;
    // The stream's thread ends before its sink goes.
    device->stream.reset();
    m_Devices[index] = std::make_unique<Device>();
}

bool WebCamCapture::ReopenDevice(int index)
{
    Device* device = DeviceAt(index);
    if (device == nullptr || index >= m_DeviceCount || !device->open)
        return false;
    // Copied out because CloseDevice destroys the record. Asking for the opened size gives
    // distance 0, so the same size comes back while the device still offers it.
    const int width = device->width, height = device->height;
    const SInt64 frameDuration = device->frameDuration;
    const bool restartOnFreeze = device->restartOnFreeze;
    const int freezeLimit = device->freezeLimit;
    CloseDevice(index);
    // Set directly, as RequestFrameRate takes frames per second; it must precede OpenDevice, which
    // passes the duration to the source.
    m_Devices[index]->frameDuration = frameDuration;
    if (!OpenDevice(index, width, height))
        return false;
    if (restartOnFreeze)
    {
        m_Devices[index]->restartOnFreeze = true;
        m_Devices[index]->freezeLimit = freezeLimit;
    }
    return true;
}

int WebCamCapture::PollFrame(int index)
{
    Device* device = DeviceAt(index);
    if (device == nullptr || index >= m_DeviceCount || !device->open)
        return 0;
    // The lock must be released before ReopenDevice: closing joins a thread that may be waiting
    // for it in DeliverFrame, and then destroys the mutex. The flags are copied out because the
    // record may be gone by the time they are used.
    bool fresh = false, frozen = false;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        fresh = device->newFrame;
        // After a stored frame the first poll sees 1 and the 61st sees 61, so that one counts as
        // frozen, provided more than 400 polls came before it.
        frozen = device->pollCount > kPollsBeforeFreezeCheck && device->stalePolls > device->freezeLimit;
        ++device->stalePolls;
    }
    ++device->pollCount;
    // A failed reopening leaves the record closed, so -1 comes once and later polls return 0.
    if (frozen && device->restartOnFreeze && !ReopenDevice(index))
        return -1;
    return fresh ? 1 : 0;
}

bool WebCamCapture::GetPixels(int index, UInt8* destination, int stride)
{
    Device* device = DeviceAt(index);
    if (device == nullptr || index >= m_DeviceCount || !device->open)
        return false;
    std::unique_lock<std::mutex> guard(device->lock);
    // Returns at once when a frame already waits; otherwise the wait releases the lock so that
    // DeliverFrame can store one.
    if (!device->frameCame.wait_for(guard, kFrameWait, [device] { return device->unread; }))
        return false;
    const UInt8* source = device->frame.data();
    for (int y = 0; y < device->height; ++y)
    {
        UInt8* row = destination + size_t(y) * size_t(stride);
        for (int x = 0; x < device->width; ++x, source += 4)
        {
            row[x * 4 + 1] = source[2];
            row[x * 4 + 2] = source[1];
            row[x * 4 + 3] = source[0];
        }
    }
    device->newFrame = false;
    device->unread = false;
    return true;
}

int WebCamCapture::GetFrameWidth(int index) const
{
    const Device* device = DeviceAt(index);
    return device != nullptr && device->open ? device->width : 0;
}

int WebCamCapture::GetFrameHeight(int index) const
{
    const Device* device = DeviceAt(index);
    return device != nullptr && device->open ? device->height : 0;
}
