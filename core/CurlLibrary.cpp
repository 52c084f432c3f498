/*
 * Loads libcurl at run time and hands out one shared table of its functions. Curl() makes a single
 * attempt through Open() and remembers the outcome in g_loaded and g_tried. CurlCleanup() takes
 * the same mutex and ends the library but frees neither the table nor the library, so pointers
 * handed out earlier still point to valid memory.
 */
#include "core/CurlLibrary.h"

#include "core/ProgramLog.h"

#include <QString>

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded {
    CurlApi api{};
    void (*globalCleanup)() = nullptr;
    bool started = false;
};

std::mutex g_mutex;
Loaded* g_loaded = nullptr;
// Tells a failed attempt from none at all, as g_loaded is null in both cases.
bool g_tried = false;

// The cast takes the type of the field being filled and nothing compares it with the library, so
// each name must be paired with its own field.
template <class F> bool Resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

Loaded* Open() {
    // The library's soname: the ABI the headers were written for.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        WriteLogText(QStringLiteral("libcurl could not be opened: ") + QString::fromLocal8Bit(::dlerror()));
        return nullptr;
    }
    auto* loaded = new Loaded;
    CurlApi& a = loaded->api;
    CURLcode (*globalInit)(long) = nullptr;
    // One missing symbol rejects the whole table, so callers need not test single entries for
    // null.
    const bool all =
        Resolve(library, "curl_global_init", globalInit) &&
        Resolve(library, "curl_global_cleanup", loaded->globalCleanup) &&
        Resolve(library, "curl_easy_init", a.easy_init) &&
        Resolve(library, "curl_easy_cleanup", a.easy_cleanup) &&
        Resolve(library, "curl_easy_setopt", a.easy_setopt) &&
        Resolve(library, "curl_easy_perform", a.easy_perform) &&
        Resolve(library, "curl_easy_getinfo", a.easy_getinfo) &&
        Resolve(library, "curl_easy_escape", a.easy_escape) && Resolve(library, "curl_free", a.free) &&
        Resolve(library, "curl_slist_append", a.slist_append) &&
        Resolve(library, "curl_slist_free_all", a.slist_free_all) &&
        Resolve(library, "curl_easy_reset", a.easy_reset) &&
        Resolve(library, "curl_mime_init", a.mime_init) && Resolve(library, "curl_mime_free", a.mime_free) &&
        Resolve(library, "curl_mime_addpart", a.mime_addpart) &&
        Resolve(library, "curl_mime_name", a.mime_name) &&
        Resolve(library, "curl_mime_filename", a.mime_filename) &&
        Resolve(library, "curl_mime_type", a.mime_type) && Resolve(library, "curl_mime_data", a.mime_data) &&
        Resolve(library, "curl_easy_strerror", a.easy_strerror);
    // globalInit is called only when all names resolved, so it is not null here.
    if (!all || globalInit(CURL_GLOBAL_ALL) != CURLE_OK) {
        WriteLogText(QStringLiteral("libcurl could not be started"));
        delete loaded;
        ::dlclose(library);
        return nullptr;
    }
    // The library stays open: handles may outlive any owner of this table.
    loaded->started = true;
    return loaded;
}

} // namespace

const CurlApi* Curl() {
    std::lock_guard lock(g_mutex);
    if (!g_tried) {
        g_tried = true;
        g_loaded = Open();
    }
    return g_loaded ? &g_loaded->api : nullptr;
}

void CurlCleanup() {
    std::lock_guard lock(g_mutex);
    // Clearing started below makes a second call do nothing.
    if (g_loaded && g_loaded->started) {
        g_loaded->globalCleanup();
        g_loaded->started = false;
    }
}
