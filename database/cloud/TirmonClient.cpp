#include "database/cloud/TirmonClient.h"

#include <curl/curl.h>

#include <system_error>

CTirmonClient::~CTirmonClient() {
    if (m_pCurl)
        curl_easy_cleanup(m_pCurl);
}

void CTirmonClient::CloseSession() {
    if (m_pCurl)
        curl_easy_cleanup(m_pCurl);
    m_pCurl = nullptr;
}

CTirmonCachedClient::~CTirmonCachedClient() = default;

void CTirmonCachedClient::StopWorker() {
    m_Stop.exchange(1);
    if (!m_Worker.joinable())
        return;
    if (m_Worker.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    m_Worker.join();
}
