/*
 * Lists the capturing video nodes, reads their sizes and rates, and runs a reading thread for each
 * started stream. ListDevices fills m_Paths, which GetCapabilities and Start look up by index, so
 * a listing has to come first and a new one can shift the indexes. Capabilities are read from the
 * bare device, while Start goes through libv4l2 for its RGB24 conversion. The descriptor Start
 * opens passes to V4L2Stream, whose thread delivers to the sink until the destructor stops it, so
 * the sink must outlive the stream.
 */
#include "Platform/Webcam/V4L2WebCamSource.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace
{
const int kHighestNodeNumber = 63;

// A signal can interrupt the call with EINTR, and without the retry the enumeration loops below
// would take that for the end of the list.
int Ioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// 100 ns units of a V4L2 fraction of a second.
SInt64 Duration(const v4l2_fract& interval)
{
    // 1/30 s becomes 1 * 10000000 / 30 = 333333; widening first keeps the product from overflowing
    // 32 bits.
    return interval.denominator != 0 ? SInt64(interval.numerator) * 10000000 / interval.denominator : 0;
}

void ReadIntervals(int fd, UInt32 format, UInt32 width, UInt32 height, WebCamCapability& capability)
{
    v4l2_frmivalenum interval = {};
    interval.pixel_format = format;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
    {
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
        {
            capability.minFrameDuration = Duration(interval.stepwise.min);
            capability.maxFrameDuration = Duration(interval.stepwise.max);
            return;
        }
        const SInt64 duration = Duration(interval.discrete);
        // The first entry sets the minimum outright, as the initial 0 would otherwise stay the
        // smallest. Intervals of 1/30 and 1/15 s give 333333 and 666666; a device that lists none
        // keeps 0 for both.
        capability.minFrameDuration = interval.index == 0 ? duration : std::min(capability.minFrameDuration, duration);
        capability.maxFrameDuration = std::max(capability.maxFrameDuration, duration);
    }
}

// Reads RGB24 frames through libv4l2 and hands them on as BGRX, the bottom row first.
class V4L2Stream : public WebCamStream
{
public:
    V4L2Stream(int fd, int width, int height, WebCamFrameSink& sink)
        : m_Fd(fd), m_Width(width), m_Height(height), m_Sink(sink), m_Thread([this] { Run(); })
    {
    }
    ~V4L2Stream() override
    {
        // Run must have ended before the descriptor is closed, or it could poll a closed number;
        // its poll gives up after 100 ms, so it soon sees the flag.
        m_Stop.store(true);
        m_Thread.join();
        v4l2_close(m_Fd);
    }

private:
    void Run()
    {
        std::vector<UInt8> rgb(size_t(m_Width) * m_Height * 3);
        std::vector<UInt8> bgrx(size_t(m_Width) * m_Height * 4);
        while (!m_Stop.load())
        {
            pollfd ready = {m_Fd, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            // The descriptor is non-blocking, so a read can fail or fall short; such a frame is
            // skipped whole.
            if (v4l2_read(m_Fd, rgb.data(), rgb.size()) != ssize_t(rgb.size()))
                continue;
            for (int y = 0; y < m_Height; ++y)
            {
                // Output row 0 comes from the last input row: with a height of 480, row 479.
                const UInt8* in = rgb.data() + size_t(m_Height - 1 - y) * m_Width * 3;
                UInt8* out = bgrx.data() + size_t(y) * m_Width * 4;
                for (int x = 0; x < m_Width; ++x, in += 3, out += 4)
                {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 0;
                }
            }
            // The length is width * height * 4 bytes, the size OpenDevice gave the record's
            // buffer; DeliverFrame refuses another length.
            m_Sink.DeliverFrame(bgrx.data(), bgrx.size());
        }
    }

    int m_Fd;
    int m_Width, m_Height;
    WebCamFrameSink& m_Sink;
    std::atomic<bool> m_Stop{false};
    // Declared last so that it is initialized last: Run reads the other members, m_Stop among
    // them, as soon as the thread starts.
    std::thread m_Thread;
};
} // namespace

std::vector<std::string> V4L2WebCamSource::ListDevices()
{
    std::vector<std::string> names;
    m_Paths.clear();
    for (int number = 0; number <= kHighestNodeNumber; ++number)
    {
        const std::string path = "/dev/video" + std::to_string(number);
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Gaps in the numbering are passed over: with only video0 and video2 capturing, video2
        // gets index 1.
        if (fd < 0)
            continue;
        v4l2_capability capability = {};
        if (Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0)
        {
            // The capabilities field covers the whole physical device, device_caps just the opened
            // node, and the latter is filled only when the flag says so.
            const UInt32 caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                                      : capability.capabilities;
            // Metadata and output nodes of the same camera are not capture devices.
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) != 0)
            {
                names.emplace_back(reinterpret_cast<const char*>(capability.card),
                                   strnlen(reinterpret_cast<const char*>(capability.card), sizeof(capability.card)));
                m_Paths.push_back(path);
            }
        }
        close(fd);
    }
    return names;
}

std::vector<WebCamCapability> V4L2WebCamSource::GetCapabilities(int index)
{
    std::vector<WebCamCapability> capabilities;
    if (index < 0 || size_t(index) >= m_Paths.size())
        return capabilities;
    const int fd = open(m_Paths[size_t(index)].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return capabilities;
    v4l2_fmtdesc format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0)
    {
        v4l2_frmsizeenum size = {};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
        {
            WebCamCapability capability;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
            {
                capability.minWidth = capability.maxWidth = int(size.discrete.width);
                capability.minHeight = capability.maxHeight = int(size.discrete.height);
            }
            else
            {
                capability.minWidth = int(size.stepwise.min_width);
                capability.maxWidth = int(size.stepwise.max_width);
                // A step of 0 would make ChooseSize pass over the whole range.
                capability.widthStep = int(std::max(1u, size.stepwise.step_width));
                capability.minHeight = int(size.stepwise.min_height);
                capability.maxHeight = int(size.stepwise.max_height);
                capability.heightStep = int(std::max(1u, size.stepwise.step_height));
            }
            ReadIntervals(fd, format.pixelformat, UInt32(capability.maxWidth), UInt32(capability.maxHeight),
                          capability);
            capabilities.push_back(capability);
            // A stepwise or continuous range is a single entry covering all sizes.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    close(fd);
    return capabilities;
}

std::unique_ptr<WebCamStream> V4L2WebCamSource::Start(int index, int width, int height, SInt64 frameDuration,
                                                      WebCamFrameSink& sink, std::string& error)
{
    const int fd = index >= 0 && size_t(index) < m_Paths.size()
                       ? v4l2_open(m_Paths[size_t(index)].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)
                       : -1;
    if (fd < 0)
    {
        error = "ERROR - Could not find specified video device";
        return nullptr;
    }
    // The driver may adjust the request to a size it supports and still succeed, so the returned
    // values are compared afterwards.
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = UInt32(width);
    format.fmt.pix.height = UInt32(height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // libv4l2 converts to RGB24 whatever the device sends; the size must be the one asked for.
    if (v4l2_ioctl(fd, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
        int(format.fmt.pix.width) != width || int(format.fmt.pix.height) != height)
    {
        v4l2_close(fd);
        error = "Couldn't config the stream!";
        return nullptr;
    }
    if (frameDuration > 0)
    {
        v4l2_streamparm parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = UInt32(frameDuration);
        parameters.parm.capture.timeperframe.denominator = 10000000;
        // The result is not checked: a device that refuses the interval streams at its own rate.
        v4l2_ioctl(fd, VIDIOC_S_PARM, &parameters);
    }
    return std::make_unique<V4L2Stream>(fd, width, height, sink);
}
