/*
 * Binds libcurl at run time and hands out a table of its functions. GetCurl runs LoadCurl once,
 * which opens the library, fills the table and initialises libcurl; the outcome is kept for the
 * whole process, so a failed load is not tried again.
 */
#include "Runtime/Network/CurlLibrary.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <dlfcn.h>
#include <mutex>

namespace
{
// The name of the library that Debian's libcurl4 (the OpenSSL build) installs.
const char kCurlLibraryName[] = "libcurl.so.4";

CurlFunctions s_Curl;
bool s_CurlLoaded = false;

// Function is deduced from the table's field, so the cast takes its type from libcurl's own
// declaration.
template <typename Function> bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        ErrorString(Format("WWW: %s has no function %s", kCurlLibraryName, name));
    return function != nullptr;
}

bool LoadCurl()
{
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a transfer;
    // RTLD_LOCAL keeps libcurl's symbols from resolving those of libraries loaded later.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        ErrorString(Format("WWW: could not load %s: %s", kCurlLibraryName, reason != nullptr ? reason : "unknown"));
        return false;
    }
    CurlFunctions& curl = s_Curl;
    // The chain stops at the first missing function, so one error is logged. The table may then be
    // partly filled, but GetCurl returns null instead of it.
    const bool resolved = Resolve(library, "curl_global_init", curl.global_init) &&
                          Resolve(library, "curl_easy_init", curl.easy_init) &&
                          Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                          Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                          Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                          Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                          Resolve(library, "curl_slist_append", curl.slist_append) &&
                          Resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!resolved)
        return false;
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return true;
}
} // namespace

const CurlFunctions* GetCurl()
{
    static std::once_flag s_Once;
    // Threads arriving during the load wait here, so they read s_CurlLoaded and the table after
    // both are final.
    std::call_once(s_Once, [] { s_CurlLoaded = LoadCurl(); });
    return s_CurlLoaded ? &s_Curl : nullptr;
}
