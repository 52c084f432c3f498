#include "database/cloud/TirmonClient.h"

#include "core/CurlLibrary.h"

#include <system_error>

CTirmonClient::~CTirmonClient() {
    CloseHandle();
}

void CTirmonClient::CloseSession() {
    CloseHandle();
}

void CTirmonClient::CloseHandle() {
    // A handle exists only once libcurl was opened for it.
    if (m_pCurl)
        if (const CurlApi* api = Curl())
            api->easy_cleanup(m_pCurl);
    m_pCurl = nullptr;
}

// Owners stop the worker themselves, waking it first; this only keeps a worker that is left
// from ending the program with its thread object.
CTirmonCachedClient::~CTirmonCachedClient() {
    if (!m_Worker.joinable())
        return;
    m_pWorkerState->stop.store(1);
    if (m_Worker.get_id() == std::this_thread::get_id())
        ReleaseWorkerFromItsOwnThread();
    else
        m_Worker.join();
}

bool CTirmonCachedClient::StartWorker(WorkerLoop loop) {
    if (m_Worker.joinable())
        return false;
    std::lock_guard<std::mutex> guard(m_pWorkerState->starting);
    m_Worker = std::thread([state = m_pWorkerState, loop = std::move(loop)] {
        { std::lock_guard<std::mutex> started(state->starting); }
        loop(*state);
    });
    return true;
}

void CTirmonCachedClient::StopWorker() {
    m_pWorkerState->stop.exchange(1);
    if (!m_Worker.joinable())
        return;
    if (m_Worker.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    m_Worker.join();
}

void CTirmonCachedClient::ReleaseWorkerFromItsOwnThread() {
    m_pWorkerState->clientGone.store(1);
    m_Worker.detach();
}
