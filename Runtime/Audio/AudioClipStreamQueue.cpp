// AudioClip: the PCM queue between a movie's decoder and the kit's stream thread.
#include "Runtime/Audio/AudioClip.h"

#include <cstring>

// Takes the whole block or none of it; after false the queue is unchanged. Comparing with the room
// left avoids a sum that a huge length could wrap.
bool AudioClip::QueueAudioData(const void* data, size_t length)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (length > kMaxQueuedAudioBytes - m_StreamQueue.size())
        return false;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    m_StreamQueue.insert(m_StreamQueue.end(), bytes, bytes + length);
    return true;
}

void AudioClip::ClearQueue()
{
    Mutex::AutoLock lock(m_QueueMutex);
    m_StreamQueue.clear();
}

// Hands out full requests only: with 1000 bytes queued, a request for 4096 is not ready and the
// 1000 stay.
AudioKit::Result AudioClip::ReadQueuedAudioData(void* buffer, size_t length)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_StreamQueue.size() < length)
        return AudioKit::kResultNotReady;
    if (length > 0)
        std::memcpy(buffer, m_StreamQueue.data(), length);
    // The rest moves to the front, so the oldest byte is again at data().
    m_StreamQueue.erase(m_StreamQueue.begin(), m_StreamQueue.begin() + long(length));
    return AudioKit::kResultOK;
}
