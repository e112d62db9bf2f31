#pragma once
// libcurl, opened at the first transfer instead of being linked: the library and the two dozen it needs
// in turn (TLS, LDAP, Kerberos, SSH, IDN, ...) cost every start of a player or tool more loading time
// than its own engine start-up, and most starts never download anything.

#include <curl/curl.h>

// The libcurl functions the transfers call, named as libcurl names them without "curl_".
struct CurlFunctions
{
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// The system's libcurl, opened and globally initialised at the first call (any thread; later calls
// return at once). Null, with an error logged once, when the library or one of the functions is
// missing. The library stays open for the rest of the process.
const CurlFunctions* GetCurl();
