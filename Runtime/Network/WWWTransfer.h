#pragma once
// WWWTransfer: the kind of WWW that performs the transfer itself, with libcurl on its own thread.
// Every libcurl callback runs on that thread; the main thread polls the atomics and reads partial
// data under the lock.

#include "Runtime/Network/WWW.h"
#include "Runtime/Threads/Mutex.h"

#include <curl/curl.h>

class WWWTransfer : public WWW
{
public:
    WWWTransfer(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached,
                int version, UInt32 crc);

    const UInt8* GetData() override;
    const UInt8* GetPartialData() override { return m_Data; }
    size_t GetSize() override;
    size_t GetPartialSize() override { return m_Size; }
    double GetETA() override;
    void LockPartialData() override { m_Lock.Lock(); }
    void UnlockPartialData() override { m_Lock.Unlock(); }
    void Cancel() override;
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return m_UploadProgress; }
    EngineString GetError() override;
    void SetError(const char* text) override;
    const char* GetUrl() override { return m_URL.c_str(); }
    EngineString GetResponseHeaders() override;
    void BlockUntilDone() override;
    int GetType() override { return kWWWTypeTransfer; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() override { return !m_Thread.IsRunning(); }

    // Bytes allocated for the data.
    size_t GetCapacity();

private:
    ~WWWTransfer() override;

    static void* DownloadThread(void* request);
    void Download();
    void SetTransferOptions(CURL* curl);
    size_t Append(const void* bytes, size_t count);
    void PresizeForContentLength(UInt64 length);
    // Sets the error from a status line above 399; other lines are ignored.
    void CheckStatus(const EngineString& line);

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* request);
    static size_t HeaderCallback(char* line, size_t size, size_t count, void* request);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* request);
    static int ProgressCallback(void* request, curl_off_t downloadTotal, curl_off_t downloadDone,
                                curl_off_t uploadTotal, curl_off_t uploadDone);

    // ---- Shared with readers ----
    Mutex m_Lock;                  // buffer growth, response headers, partial-data readers, stream feeding
    size_t m_Capacity = 0;         // bytes allocated for m_Data (under m_Lock)
    UInt8* m_Data = nullptr;       // C allocator; replaced only under m_Lock
    std::atomic<size_t> m_Size{0}; // advanced after the bytes are copied, so readers see only whole bytes
    Mutex m_ErrorLock;
    char m_ErrorBuffer[256] = {}; // empty: no error (under m_ErrorLock)
    std::atomic<bool> m_Abort{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<float> m_UploadProgress{0.0f};
    std::atomic<UInt64> m_ContentLength{0}; // 0: unknown
    std::atomic<double> m_ETA;
    double m_StartTime;

    // ---- Download thread only ----
    char m_CurlErrorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* m_CurlHeaders = nullptr;
    std::vector<char> m_PostData;
    SInt64 m_PostLength = -1; // -1: no upload
    size_t m_PostPosition = 0;
    WWWHeaders m_Headers;

    Thread m_Thread;
    EngineString m_URL;
};
