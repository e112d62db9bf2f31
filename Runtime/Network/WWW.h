#pragma once
// WWW: one download of one URL (HTTP, HTTPS or file://), optionally with an upload body and custom
// request headers, performed on a thread of its own while the main thread polls it. When the arriving
// bytes begin with a streamed web file, a WebStream is attached and fed as they come in.
//
// Reference counted: born with one reference and its download running (or already failed, with its
// error set and progress 1); the last Release deletes it, which stops the transfer at its next
// callback and waits for the thread.

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <map>

class AudioClip;

// Custom request headers: one value per name, in ascending byte order of the name.
typedef std::map<EngineString, EngineString> WWWHeaders;

class WWW
{
public:
    enum WWWType
    {
        kWWWTypeTransfer = 0,
        kWWWTypeCached = 2
    };

    // postData null with postLength -1 is a plain download; the body and the headers are copied. cached
    // asks for an asset bundle of that version from the download cache, or downloaded into it (a
    // WWWCached; the body and headers are not sent).
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                       bool cached, int version, UInt32 crc);
    // The transfer itself; with writeToCache a streamed web file is written into the download cache as
    // it arrives.
    static WWW* CreateTransfer(const char* url, const char* postData, int postLength,
                               const WWWHeaders& headers, bool writeToCache, int version, UInt32 crc);

    void Retain() { ++m_RefCount; }
    void Release();
    // Release from any thread: another thread's (the script runtime's finalizer) is handed to the main
    // thread, which makes it in ReleaseWWWsHandedOver. The last release joins the download thread, and
    // the finalizer must not wait on other threads inside the runtime's call.
    void ReleaseFromAnyThread();

    // With a stream attached, the stream's answer; else whether the download thread has ended.
    bool IsDone();
    // Runs callback(object, userData) on the main thread once the request is done (a delayed call in
    // the passes coroutines wait in); cleanup(userData) runs when the arrangement ends.
    void CallWhenDone(DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup);
    // Probes the data received so far for a streamed web file and feeds an attached stream the new
    // bytes. Download thread.
    void FeedWebStream(bool final);

    // ---- Operations every kind of request answers ----
    virtual const UInt8* GetData() = 0;        // waits with BlockUntilDone
    virtual const UInt8* GetPartialData() = 0; // hold LockPartialData while reading
    virtual size_t GetSize() = 0;              // waits with BlockUntilDone
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text; empty when there is none.
    virtual EngineString GetError() = 0;
    virtual void SetError(const char* text);
    virtual const char* GetUrl() = 0;
    virtual EngineString GetResponseHeaders();
    // Asked by every data accessor before it reads: false (with an error logged) when the request
    // failed or is not done and reading would not block until it is.
    virtual bool HasDownloadedOrMayBlock();
    virtual void BlockUntilDone() = 0;
    // 1: access allowed.
    virtual int GetSecurityPolicy() { return 1; }
    virtual int GetType() = 0;
    virtual WebStream* GetWebStream() { return m_Stream; }
    virtual bool IsCached();
    virtual void SetThreadPriority(ThreadPriority priority);
    virtual bool IsDownloadingDone() = 0;

    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }
    // The audio clip that streams this download, if any.
    AudioClip* GetOwnerClip() const { return m_OwnerClip; }
    void SetOwnerClip(AudioClip* clip) { m_OwnerClip = clip; }

protected:
    WWW(bool cached, int version, UInt32 crc);
    virtual ~WWW();
    // Logs the error, if there is one, as the data accessors report it; true when there was one.
    bool LogDownloadError();

    std::atomic<WebStream*> m_Stream{nullptr}; // attached by the download thread, read by the main thread
    bool m_StreamDecided = false;              // download thread only
    size_t m_StreamFedBytes = 0;               // download thread only
    bool m_Cached;
    int m_Version;
    UInt32 m_CRC;
    std::atomic<ThreadPriority> m_ThreadPriority{kNormalPriority};
    EngineString m_ResponseHeaders; // every response header line so far
    std::atomic<int> m_RefCount{1};
    std::atomic<AudioClip*> m_OwnerClip{nullptr};
};

// The delayed call that polls a request of CallWhenDone: cancelling the owner's calls of it ends their
// arrangements (as stopping a behaviour's coroutines does).
void WWWPollAndCall(Object* object, void* userData);
// Main thread, once a frame: the releases other threads handed over.
void ReleaseWWWsHandedOver();

// Peer verification uses the system's certificate authorities; a file of further ones (PEM) may be
// added, as for a server whose certificate a private authority signed. Empty: none.
void SetWWWCertificateAuthorityFile(const char* path);
