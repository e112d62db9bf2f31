#include "Runtime/Network/WWWTransfer.h"

#include "Runtime/Network/CurlLibrary.h"
#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <limits>

namespace
{
const char* const kWWWUserAgent = "ZeltaPlayer/4.1.3f3 (https://zelta.example)";
// An announced size (a "Content-Length" header, the progress reports, a stream's header) presizes
// the buffer only up to this; larger downloads grow with the bytes that really arrive.
const UInt64 kWWWMaxPresize = UInt64(256) << 20;
const long kWWWMaxRedirects = 20;

Mutex s_WWWCertificateLock;
EngineString s_WWWCertificateAuthorityFile;

// Only a request that found libcurl starts its download thread, so every call below has it.
const CurlFunctions& Curl()
{
    return *GetCurl();
}

// Whether the path names a file as the system reads it, byte for byte.
bool IsLiteralFile(const EngineString& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A "file://" URL is usually a local path with "file://" in front (the data folder's path, which may
// hold spaces, non-ASCII letters, '%', '#', '?' or '\\'). libcurl refuses some of those bytes and reads
// the others as URL syntax, so they are escaped before it sees them. When the path after "file://"
// names a file as written, its '%' are escaped too and libcurl reads exactly that file; otherwise escapes
// a game wrote ("%20") stay escapes. Web URLs are passed as the script wrote them.
EngineString URLForCurl(const EngineString& url)
{
    if (strncasecmp(url.c_str(), "file://", 7) != 0)
        return url;
    const bool literal = IsLiteralFile(url.substr(7));
    static const char kHexDigits[] = "0123456789ABCDEF";
    EngineString escaped(url, 0, 7);
    escaped.reserve(url.size());
    for (size_t i = 7; i < url.size(); ++i)
    {
        const char c = url[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || strchr("\"#<>?\\^`{|}", c) != nullptr || (literal && c == '%'))
        {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

// "scheme://user:password@host" is logged as "scheme://****@host".
EngineString MaskProxyCredentials(const EngineString& proxy)
{
    const size_t at = proxy.rfind('@');
    if (at == EngineString::npos)
        return proxy;
    const size_t scheme = proxy.find("://");
    const size_t userStart = scheme != EngineString::npos && scheme < at ? scheme + 3 : 0;
    return proxy.substr(0, userStart) + "****" + proxy.substr(at);
}

void ApplyWWWProxy(CURL* curl)
{
    // Without the variable libcurl's own environment proxies ("http_proxy", ...) apply.
    const char* proxy = std::getenv("ZELTA_PROXYSERVER");
    if (proxy == nullptr)
        return;
    ConsolePrintf("Setting up proxyserver from ZELTA_PROXYSERVER environment variable. Setting to: %s\n",
                  MaskProxyCredentials(proxy).c_str());
    Curl().easy_setopt(curl, CURLOPT_PROXY, proxy);
}

// A line break in a header would end it early and let the rest of the text stand as further request
// headers of the script's choosing.
bool HasLineBreakInHeaders(const WWWHeaders& headers)
{
    for (const auto& header : headers)
    {
        if (header.first.find_first_of("\r\n") != EngineString::npos ||
            header.second.find_first_of("\r\n") != EngineString::npos)
            return true;
    }
    return false;
}

double EstimateWWWETA(double done, double total, double startTime)
{
    double elapsed = GetTimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = done / elapsed;
    double remaining = total - done;
    if (remaining < 0)
        remaining = 0;
    return rate > 0 ? remaining / rate : std::numeric_limits<double>::infinity();
}
} // namespace

void SetWWWCertificateAuthorityFile(const char* path)
{
    Mutex::AutoLock lock(s_WWWCertificateLock);
    s_WWWCertificateAuthorityFile = path != nullptr ? path : "";
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                 bool cached, int version, UInt32 crc)
{
    if (cached)
        return new WWWCached(url, version, crc);
    return CreateTransfer(url, postData, postLength, headers, false, version, crc);
}

WWW* WWW::CreateTransfer(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                         bool writeToCache, int version, UInt32 crc)
{
    return new WWWTransfer(url, postData, postLength, headers, writeToCache, version, crc);
}

WWWTransfer::WWWTransfer(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                         bool cached, int version, UInt32 crc)
    : WWW(cached, version, crc), m_ETA(std::numeric_limits<double>::infinity()),
      m_StartTime(GetTimeSinceStartup()), m_URL(url != nullptr ? url : "")
{
    if (postData == nullptr && postLength > 0)
    {
        SetError("Internal error when creating request. Post data is NULL but length is larger than 0");
        m_Progress = 1.0f;
        return;
    }
    if (postData != nullptr && postLength == 0)
    {
        SetError("Error when creating request. POST request with a zero-sized post buffer is not supported.");
        m_Progress = 1.0f;
        return;
    }
    if (HasLineBreakInHeaders(headers))
    {
        SetError("Error when creating request. A header name or value contains a line break.");
        m_Progress = 1.0f;
        return;
    }
    if (GetCurl() == nullptr)
    {
        SetError("WWW: could not start the transfer");
        m_Progress = 1.0f;
        return;
    }
    m_Headers = headers;
    if (postData != nullptr && postLength >= 0)
    {
        m_PostData.assign(postData, postData + postLength);
        m_PostLength = postLength;
    }
    m_Thread.SetName("WWW");
    m_Thread.SetPriority(m_ThreadPriority);
    m_Thread.Run(DownloadThread, this);
}

WWWTransfer::~WWWTransfer()
{
    m_Abort = true;
    m_Thread.WaitForExit();
    if (WebStream* stream = m_Stream)
        stream->AbortAndWait();
    std::free(m_Data);
    if (m_CurlHeaders != nullptr)
        Curl().slist_free_all(m_CurlHeaders);
}

// ---- The download thread ------------------------------------------------------------------------

void* WWWTransfer::DownloadThread(void* request)
{
    static_cast<WWWTransfer*>(request)->Download();
    return nullptr;
}

void WWWTransfer::Download()
{
    CURL* curl = Curl().easy_init();
    if (curl == nullptr)
        SetError("WWW: could not start the transfer");
    else
    {
        SetTransferOptions(curl);
        const CURLcode result = Curl().easy_perform(curl);
        // Errors already set (an HTTP status, a cancellation) are kept.
        if (result != CURLE_OK && GetError().empty())
            SetError(m_CurlErrorBuffer[0] != 0 ? m_CurlErrorBuffer : Curl().easy_strerror(result));
        Curl().easy_cleanup(curl);
    }
    m_Progress = 1.0f;
    m_UploadProgress = 1.0f;
    m_ETA = 0.0;
    if (!m_Abort && GetError().empty())
        FeedWebStream(true);
}

void WWWTransfer::SetTransferOptions(CURL* curl)
{
    const EngineString curlURL = URLForCurl(m_URL);
    Curl().easy_setopt(curl, CURLOPT_URL, curlURL.c_str());
    // Only these schemes, and redirects only to the web ones (a redirect must not read local files).
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, this);
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        Mutex::AutoLock lock(s_WWWCertificateLock);
        if (!s_WWWCertificateAuthorityFile.empty())
            Curl().easy_setopt(curl, CURLOPT_CAINFO, s_WWWCertificateAuthorityFile.c_str());
    }
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (m_PostLength >= 0)
    {
        m_PostPosition = 0;
        Curl().easy_setopt(curl, CURLOPT_POST, 1L);
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_PostLength));
        Curl().easy_setopt(curl, CURLOPT_READDATA, this);
        Curl().easy_setopt(curl, CURLOPT_READFUNCTION, ReadCallback);
        m_Headers["Content-Length"] = Format("%lld", (long long)m_PostLength);
    }
    if (!m_Headers.empty())
    {
        if (m_CurlHeaders != nullptr)
            Curl().slist_free_all(m_CurlHeaders);
        m_CurlHeaders = nullptr;
        for (const auto& header : m_Headers)
            m_CurlHeaders = Curl().slist_append(m_CurlHeaders, (header.first + ": " + header.second).c_str());
        Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, m_CurlHeaders);
    }
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, kWWWMaxRedirects);
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, m_CurlErrorBuffer);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, kWWWUserAgent);
    Curl().easy_setopt(curl, CURLOPT_HEADERDATA, this);
    Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderCallback);
    ApplyWWWProxy(curl);
}

// ---- Data ---------------------------------------------------------------------------------------

size_t WWWTransfer::Append(const void* bytes, size_t count)
{
    if (bytes == nullptr)
        return 0;
    const size_t size = m_Size;
    if (size + count > m_Capacity)
    {
        Mutex::AutoLock lock(m_Lock);
        UInt64 knownTotal = m_ContentLength;
        WebStream* stream = m_Stream;
        if (knownTotal == 0 && stream != nullptr && stream->IsHeaderRead())
            knownTotal = stream->GetExpectedSize();
        size_t capacity;
        if (knownTotal <= kWWWMaxPresize && m_Capacity + count <= knownTotal)
            capacity = size_t(knownTotal);
        else
            capacity = size_t(1.5 * double(m_Capacity) + double(count));
        if (capacity < size + count)
            capacity = size + count;
        UInt8* grown = static_cast<UInt8*>(std::realloc(m_Data, capacity));
        if (grown == nullptr)
        {
            // The bytes so far stay readable; the transfer ends with libcurl's write error.
            ErrorString("WWW: out of memory");
            return 0;
        }
        m_Data = grown;
        m_Capacity = capacity;
    }
    std::memcpy(m_Data + size, bytes, count);
    m_Size = size + count;
    return count;
}

void WWWTransfer::PresizeForContentLength(UInt64 length)
{
    Mutex::AutoLock lock(m_Lock);
    m_ContentLength = length;
    if (length <= m_Capacity || length > kWWWMaxPresize)
        return;
    UInt8* grown = static_cast<UInt8*>(std::realloc(m_Data, size_t(length)));
    if (grown == nullptr)
    {
        ErrorString("WWW: out of memory");
        return;
    }
    m_Data = grown;
    m_Capacity = size_t(length);
}

size_t WWWTransfer::GetCapacity()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Capacity;
}

const UInt8* WWWTransfer::GetData()
{
    BlockUntilDone();
    return m_Data;
}

size_t WWWTransfer::GetSize()
{
    BlockUntilDone();
    return m_Size;
}

double WWWTransfer::GetETA()
{
    return IsDone() ? 0.0 : double(m_ETA);
}

void WWWTransfer::BlockUntilDone()
{
    m_Thread.WaitForExit(false);
    if (WebStream* stream = m_Stream)
        stream->WaitAndUpdate();
}

void WWWTransfer::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    m_Thread.SetPriority(priority);
}

// ---- Errors, headers, cancelling ----------------------------------------------------------------

void WWWTransfer::SetError(const char* text)
{
    Mutex::AutoLock lock(m_ErrorLock);
    std::strncpy(m_ErrorBuffer, text, sizeof(m_ErrorBuffer) - 1);
    m_ErrorBuffer[sizeof(m_ErrorBuffer) - 1] = 0;
}

EngineString WWWTransfer::GetError()
{
    {
        Mutex::AutoLock lock(m_ErrorLock);
        if (m_ErrorBuffer[0] != 0)
            return m_ErrorBuffer;
    }
    WebStream* stream = m_Stream;
    if (stream == nullptr || !stream->HasFailed())
        return EngineString();
    SetError((stream->GetError() + " URL: " + m_URL).c_str());
    Mutex::AutoLock lock(m_ErrorLock);
    return m_ErrorBuffer;
}

EngineString WWWTransfer::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Lock);
    return m_ResponseHeaders;
}

void WWWTransfer::Cancel()
{
    SetError("WWW request was cancelled");
    if (m_Thread.IsRunning())
        m_Abort = true;
}

// Every response of a redirect chain starts with its own status line, so each one is checked: the
// final response decides (the ones before it are redirects, never errors).
void WWWTransfer::CheckStatus(const EngineString& line)
{
    if (line.compare(0, 4, "HTTP") != 0)
        return;
    const EngineString statusLine = line.substr(0, line.find('\n'));
    const size_t blank = statusLine.find(' ');
    if (blank == EngineString::npos)
        return;
    const EngineString status = statusLine.substr(blank + 1);
    int code;
    if (std::sscanf(status.c_str(), "%d", &code) == 1 && code > 399)
        SetError(status.c_str());
}

// ---- libcurl callbacks (download thread) --------------------------------------------------------

size_t WWWTransfer::WriteCallback(char* bytes, size_t size, size_t count, void* request)
{
    WWWTransfer* self = static_cast<WWWTransfer*>(request);
    if (self->m_Abort)
        return 0;
    const size_t appended = self->Append(bytes, size * count);
    self->FeedWebStream(false);
    return appended;
}

size_t WWWTransfer::HeaderCallback(char* line, size_t size, size_t count, void* request)
{
    WWWTransfer* self = static_cast<WWWTransfer*>(request);
    if (self->m_Abort)
        return 0;
    const size_t length = size * count;
    const EngineString text(line, length);
    long long announced;
    if (std::sscanf(text.c_str(), "Content-Length:%lld", &announced) == 1 && announced > 0)
        self->PresizeForContentLength(UInt64(announced));
    {
        Mutex::AutoLock lock(self->m_Lock);
        self->m_ResponseHeaders += text;
        self->m_ResponseHeaders += "\r\n";
    }
    self->CheckStatus(text);
    return length;
}

size_t WWWTransfer::ReadCallback(char* buffer, size_t size, size_t count, void* request)
{
    WWWTransfer* self = static_cast<WWWTransfer*>(request);
    if (self->m_Abort)
        return CURL_READFUNC_ABORT;
    const size_t left = self->m_PostData.size() - self->m_PostPosition;
    const size_t copied = std::min(size * count, left);
    std::memcpy(buffer, self->m_PostData.data() + self->m_PostPosition, copied);
    self->m_PostPosition += copied;
    return copied;
}

int WWWTransfer::ProgressCallback(void* request, curl_off_t downloadTotal, curl_off_t downloadDone,
                                  curl_off_t uploadTotal, curl_off_t uploadDone)
{
    WWWTransfer* self = static_cast<WWWTransfer*>(request);
    if (self->m_Abort)
        return 1;
    if (downloadTotal > 0)
    {
        self->m_ContentLength = UInt64(downloadTotal);
        self->m_Progress = float(double(downloadDone) / double(downloadTotal));
        self->m_ETA = EstimateWWWETA(std::round(float(downloadDone)), std::round(float(downloadTotal)),
                                     self->m_StartTime);
        self->m_UploadProgress = 1.0f;
    }
    else if (uploadTotal > 0)
        self->m_UploadProgress = float(double(uploadDone) / double(uploadTotal));
    return 0;
}
