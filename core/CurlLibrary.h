#pragma once

#include <curl/curl.h>

// libcurl, opened at its first use rather than linked: a program starts without the library
// and the long chain of libraries it needs, which only its network features use.

struct CurlApi {
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    char* (*easy_escape)(CURL* handle, const char* text, int length);
    void (*free)(void* pointer);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    void (*easy_reset)(CURL* handle);
    curl_mime* (*mime_init)(CURL* handle);
    void (*mime_free)(curl_mime* mime);
    curl_mimepart* (*mime_addpart)(curl_mime* mime);
    CURLcode (*mime_name)(curl_mimepart* part, const char* name);
    CURLcode (*mime_filename)(curl_mimepart* part, const char* filename);
    CURLcode (*mime_type)(curl_mimepart* part, const char* mimetype);
    CURLcode (*mime_data)(curl_mimepart* part, const char* data, size_t size);
    const char* (*easy_strerror)(CURLcode code);
};

// The library, opened and started with curl_global_init(CURL_GLOBAL_ALL) on the first call
// from any thread; null (logged once) when it cannot be opened or started.
const CurlApi* Curl();

// Ends libcurl (curl_global_cleanup) when this table started it; the table stays, as the
// linked functions would.
void CurlCleanup();
