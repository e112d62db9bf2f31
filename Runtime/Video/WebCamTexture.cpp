/*
 * Connects a texture to one device of the shared capture manager. Play looks up the stored name,
 * opens that device and sizes the frame buffer to what the camera delivers; Update then polls for
 * frames, copies them into the buffer and uploads them. The device index and the capturing flag
 * are the state that the methods share: the index says which device must be closed, the flag
 * whether frames may be polled. Stop, a failed poll and the destructor all give the device back
 * through CloseCapture.
 */
#include "Runtime/Video/WebCamTexture.h"

#include "Platform/Webcam/WebCamCapture.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(WebCamTexture)

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    CloseCapture();
}

void WebCamTexture::GetDevices(std::vector<Device>& devices, bool force)
{
    // Shared by all textures. Only the count is remembered, the names are read afresh at each
    // call. A count of 0 is never trusted, so a first camera connected later is found, while a
    // further one needs force.
    static bool listed = false;
    static int count = 0;
    WebCamCapture& capture = WebCamCapture::Get();
    if (!listed || count == 0 || force)
    {
        count = capture.EnumerateDevices();
        listed = true;
    }
    devices.clear();
    for (int i = 0; i < count; ++i)
    {
        const std::string listedName = capture.GetListedDeviceName(i);
        std::string name = listedName;
        // Compares with the names already given out, not with the raw ones, so a device really
        // called "Cam 1" cannot clash with a numbered "Cam".
        for (int number = 1;; ++number)
        {
            bool taken = false;
            for (const Device& device : devices)
                taken = taken || device.name == name;
            if (!taken)
                break;
            name = listedName + " " + std::to_string(number);
        }
        // Every device gets an entry, so a position in this list is also the manager's device
        // index, which FindDevice relies on.
        devices.push_back({name, 1});
    }
}

int WebCamTexture::FindDevice(const std::string& name)
{
    std::vector<Device> devices;
    GetDevices(devices, false);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use "
                "by other applications (like Skype).");
    return -1;
}

void WebCamTexture::StartCapture()
{
    m_DeviceIndex = FindDevice(m_DeviceName);
    if (m_DeviceIndex < 0)
        return;
    m_Capturing = false;
    WebCamCapture& capture = WebCamCapture::Get();
    // Asked for before opening, when it takes effect. The fraction is cut off, so 29.97 requests
    // 29; 0 or less requests nothing.
    if (m_RequestedFPS > 0.0f)
        capture.RequestFrameRate(m_DeviceIndex, int(m_RequestedFPS));
    if (!capture.OpenDevice(m_DeviceIndex, m_RequestedWidth, m_RequestedHeight))
    {
        // The index must not stay set after a failed opening, or CloseCapture would later close a
        // device this texture does not hold.
        m_DeviceIndex = -1;
        return;
    }
    m_Capturing = true;
    // Uses the size the manager reports, since the camera may not offer the one requested.
    InitVideoMemory(capture.GetFrameWidth(m_DeviceIndex), capture.GetFrameHeight(m_DeviceIndex));
}

void WebCamTexture::Play()
{
    // A texture that is capturing already keeps its device and merely resumes playing.
    if (!m_Capturing)
        StartCapture();
    if (m_Capturing)
        Super::Play();
}

void WebCamTexture::CloseCapture()
{
    if (m_DeviceIndex >= 0)
        WebCamCapture::Get().CloseDevice(m_DeviceIndex);
    m_DeviceIndex = -1;
    m_Capturing = false;
}

void WebCamTexture::Stop()
{
    // The buffer is freed only if a device was held; the base class is stopped either way.
    if (m_DeviceIndex >= 0)
    {
        CloseCapture();
        ReleaseVideoMemory();
    }
    Super::Stop();
}

void WebCamTexture::Update()
{
    if (!m_Capturing)
        return;
    WebCamCapture& capture = WebCamCapture::Get();
    // Above 0 a new frame is waiting, 0 means none yet, below 0 the device is lost.
    const int polled = capture.PollFrame(m_DeviceIndex);
    if (polled == 0)
        return;
    if (polled < 0)
    {
        ErrorStringObject("Error capturing camera feed. Maybe the camera has been disconnected?", GetInstanceID());
        // Clears the capturing flag, so later updates return at once and the error is logged a
        // single time.
        Stop();
        return;
    }
    // The last argument is the length of a buffer row in bytes, at four bytes a pixel. Nothing is
    // uploaded unless the copy succeeded.
    if (GetFrameBuffer() != nullptr && capture.GetPixels(m_DeviceIndex, GetFrameBuffer(), GetBufferWidth() * 4))
        UploadFrame();
}

void WebCamTexture::ReloadToGfxDevice()
{
    if (!m_Capturing)
        return;
    ReleaseVideoMemory();
    const WebCamCapture& capture = WebCamCapture::Get();
    InitVideoMemory(capture.GetFrameWidth(m_DeviceIndex), capture.GetFrameHeight(m_DeviceIndex));
    UploadFrame();
}
