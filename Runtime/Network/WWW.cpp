/*
 * Holds the parts of a web request that do not depend on how the bytes are fetched: its reference
 * count, its done state, the feeding of a web stream and the callback at the end. FeedWebStream
 * inspects the first downloaded bytes and, if they form a web file header, attaches a stream and
 * passes it the data; from then on IsDone and IsCached ask that stream. References dropped on
 * other threads wait in a locked list until ReleaseWWWsHandedOver runs. CallWhenDone queues a
 * check that polls IsDone and then calls back.
 */
#include "Runtime/Network/WWW.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <strings.h>
#include <vector>

WWW::WWW(bool cached, int version, UInt32 crc) : m_Cached(cached), m_Version(version), m_CRC(crc) {}

WWW::~WWW()
{
    // Gives back the reference FeedWebStream took with Retain.
    if (WebStream* stream = m_Stream.exchange(nullptr))
        stream->Release();
}

void WWW::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

namespace
{
Mutex s_HandedOverLock;
// Never destroyed: a request handed over after the last frame stays reachable until the process ends,
// rather than be lost with the list when static objects are destroyed.
std::vector<WWW*>& HandedOver()
{
    static std::vector<WWW*>* s_HandedOver = new std::vector<WWW*>();
    return *s_HandedOver;
}
} // namespace

void WWW::ReleaseFromAnyThread()
{
    // Other threads only queue their reference, so the request stays alive and its destructor does
    // not run on them.
    if (Thread::CurrentThreadIsMainThread())
    {
        Release();
        return;
    }
    Mutex::AutoLock lock(s_HandedOverLock);
    HandedOver().push_back(this);
}

void ReleaseWWWsHandedOver()
{
    std::vector<WWW*> requests;
    {
        Mutex::AutoLock lock(s_HandedOverLock);
        // The swap empties the list under the lock, and the releases follow outside it.
        // Destructors therefore neither hold up other threads nor run while the lock is held.
        requests.swap(HandedOver());
    }
    for (WWW* request : requests)
        request->Release();
}

bool WWW::IsDone()
{
    WebStream* stream = m_Stream;
    if (stream == nullptr)
        return IsDownloadingDone();
    // A download that failed after the stream was attached never gives it its last bytes: it is done
    // all the same, with its error.
    return stream->IsDone() || (IsDownloadingDone() && !GetError().empty());
}

void WWW::SetError(const char*) {}

EngineString WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::IsCached()
{
    WebStream* stream = m_Stream;
    return stream != nullptr ? !stream->GetCacheURL().empty() : m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    // Stored first, because a stream attached later takes its priority from this field.
    m_ThreadPriority = priority;
    if (WebStream* stream = m_Stream)
        stream->SetThreadPriority(priority);
}

bool WWW::LogDownloadError()
{
    const EngineString error = GetError();
    if (error.empty())
        return false;
    ErrorString(Format("You are trying to load data from a www stream which had the following error when "
                       "downloading.\n%s",
                       error.c_str()));
    return true;
}

bool WWW::HasDownloadedOrMayBlock()
{
    if (LogDownloadError())
        return false;
    if (IsDone())
        return true;
    // Reading a file URL may block until it is complete, so it counts as available before it is
    // done.
    if (strncasecmp(GetUrl(), "file://", 7) == 0)
        return true;
    ErrorString(
        "You are trying to load data from a www stream which has not completed the download yet.\nYou "
        "need to yield the download or wait until isDone returns true.");
    return false;
}

// ---- Streamed web files -------------------------------------------------------------------------

void WWW::FeedWebStream(bool final)
{
    // While the header is incomplete, each feed parses again from byte 0. Any other result settles
    // the question for good.
    if (!m_StreamDecided)
    {
        LockPartialData();
        WebStreamHeader header;
        const UInt8* data = GetPartialData();
        const int result = WebStream::ParseHeader(header, data, data + GetPartialSize());
        UnlockPartialData();
        if (result == WebStream::kHeaderComplete)
        {
            WebStream* stream =
                m_Cached ? CreateWebStream(GetUrl(), m_Version, m_CRC) : CreateWebStream(nullptr, 0, 0);
            if (stream != nullptr)
            {
                // The stream is set up and retained before m_Stream makes it visible to the other
                // methods.
                stream->SetThreadPriority(m_ThreadPriority);
                stream->Retain();
                m_Stream = stream;
            }
        }
        m_StreamDecided = result != WebStream::kNeedMoreData;
    }
    WebStream* stream = m_Stream;
    if (stream == nullptr)
        return;
    LockPartialData();
    const size_t size = GetPartialSize();
    // Passes on only new bytes: with 3000 fed and 8000 present, 5000 bytes from offset 3000. The
    // lock stays held because the pointer leads into the download's buffer.
    stream->FeedData(GetPartialData() + m_StreamFedBytes, size - m_StreamFedBytes, final);
    m_StreamFedBytes = size;
    UnlockPartialData();
}

// ---- Calling back when done ---------------------------------------------------------------------

namespace
{
struct WWWDoneCall
{
    WWW* request;
    DelayedCall* callback;
    Object* object;
    void* userData;
    CleanupUserData* cleanup;
    int instanceID;
    // The callback may end the arrangement itself (a coroutine that stops all coroutines of its
    // behaviour): the record then outlives the clean-up until the callback has returned.
    bool calling;
    bool ended;
};

// Matches the queued check of one arrangement.
bool IsWWWDoneCall(void* callUserData, void* record)
{
    return callUserData == record;
}

void CleanupWWWDoneCall(void* userData)
{
    WWWDoneCall* call = static_cast<WWWDoneCall*>(userData);
    if (call->request != nullptr)
        call->request->Release();
    // The record can outlive this clean-up, so it must not keep a pointer to a request that may be
    // gone.
    call->request = nullptr;
    if (call->cleanup != nullptr)
        call->cleanup(call->userData);
    if (call->calling)
        call->ended = true;
    else
        delete call;
}

const int kWWWDoneCallMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
} // namespace

void WWWPollAndCall(Object* object, void* userData)
{
    WWWDoneCall* call = static_cast<WWWDoneCall*>(userData);
    if (call->request != nullptr && !call->request->IsDone())
        return;
    call->calling = true;
    call->callback(object, call->userData);
    call->calling = false;
    // If the callback cancelled the arrangement, the clean-up has already run and only the record
    // is left to delete. Otherwise cancelling runs the clean-up, which deletes the record.
    if (call->ended)
        delete call;
    else
        GetDelayedCallManager().CancelCallDelayed(call->instanceID, WWWPollAndCall, IsWWWDoneCall, call);
}

void WWW::CallWhenDone(DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup)
{
    const int instanceID = object != nullptr ? object->GetInstanceID() : 0;
    WWWDoneCall* call = new WWWDoneCall{this, callback, object, userData, cleanup, instanceID, false, false};
    // Keeps the request alive until the clean-up, even if the caller releases it meanwhile.
    Retain();
    CallDelayed(WWWPollAndCall, instanceID, 0.0f, call, -1.0f, CleanupWWWDoneCall, kWWWDoneCallMode);
}
