/*
 * Lets the kit read a download as if it were a file while bytes still arrive. Open guesses the
 * final size and allocates a cursor, Read copies from the bytes received and advances it, Seek
 * moves it, and Close deletes it. Open and Read hold the download's partial-data lock while they
 * look at its bytes, and the download must outlive its cursors.
 */
#include "Runtime/Audio/AudioDownloadStream.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Network/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Holds the download's partial-data lock for one callback.
class DownloadDataLock
{
public:
    explicit DownloadDataLock(WWW& download) : m_Download(download) { m_Download.LockPartialData(); }
    ~DownloadDataLock() { m_Download.UnlockPartialData(); }
    DownloadDataLock(const DownloadDataLock&) = delete;
    DownloadDataLock& operator=(const DownloadDataLock&) = delete;

private:
    WWW& m_Download;
};

// The whole size guessed from what has arrived; without progress yet, what has arrived.
unsigned EstimateDownloadSize(size_t received, float progress)
{
    // Written as a negation so that a NaN progress also lands here, as well as zero; both would
    // spoil the division.
    if (!(progress > 0.0f))
        return unsigned(received);
    // 30000 bytes at a progress of 0.25 give 120000.
    return unsigned(std::lround(double(received) / double(progress)));
}
} // namespace

AudioKit::Result AudioDownloadOpen(const char* name, unsigned* fileSize, void** handle, void*)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return AudioKit::kResultInvalidParam;
    // The name is not text: it is the download's own pointer, passed through the kit's name
    // argument.
    WWW& download = *reinterpret_cast<WWW*>(const_cast<char*>(name));
    DownloadDataLock lock(download);
    const size_t received = download.GetPartialSize();
    // Without bytes there is nothing to estimate from; no cursor is made, so nothing needs
    // closing.
    if (received == 0)
        return AudioKit::kResultNotReady;
    const unsigned estimated = EstimateDownloadSize(received, download.GetProgress());
    *handle = new AudioDownloadCursor{&download, 0, estimated};
    *fileSize = estimated;
    return AudioKit::kResultOK;
}

AudioKit::Result AudioDownloadClose(void* handle, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultInvalidParam;
    delete static_cast<AudioDownloadCursor*>(handle);
    return AudioKit::kResultOK;
}

AudioKit::Result AudioDownloadRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultInvalidParam;
    AudioDownloadCursor& cursor = *static_cast<AudioDownloadCursor*>(handle);
    DownloadDataLock lock(*cursor.download);
    const size_t received = cursor.download->GetPartialSize();
    // Checked before the subtraction below, which would wrap around if the cursor were ahead.
    if (received < cursor.position)
        return AudioKit::kResultNotReady;
    // With 1000 bytes received, the cursor at 900 and 400 wanted, 100 are copied, the cursor moves
    // to 1000 and the answer is end of file.
    const unsigned copied = unsigned(std::min<size_t>(size, received - cursor.position));
    if (copied > 0)
        std::memcpy(buffer, cursor.download->GetPartialData() + cursor.position, copied);
    cursor.position += copied;
    if (bytesRead != nullptr)
        *bytesRead = copied;
    return copied < size ? AudioKit::kResultFileEOF : AudioKit::kResultOK;
}

AudioKit::Result AudioDownloadSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultInvalidParam;
    AudioDownloadCursor& cursor = *static_cast<AudioDownloadCursor*>(handle);
    const AudioClip* clip = cursor.download->GetOwnerClip();
    if ((clip != nullptr && clip->GetStreamWhileDownloading()) || position > cursor.estimatedSize)
        return AudioKit::kResultFileCouldNotSeek;
    // May lie past the bytes received so far; reads then answer not ready until the download
    // catches up.
    cursor.position = position;
    return AudioKit::kResultOK;
}
