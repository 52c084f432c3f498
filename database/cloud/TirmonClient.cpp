#include "database/cloud/TirmonClient.h"

#include "core/CurlLibrary.h"
#include "database/cloud/TirmonItems.h"
// --- cloud hub link ---
#include "database/cloud/CloudHub.h"
// --- end cloud hub link ---

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <memory>
#include <new>
#include <system_error>

namespace {

std::mutex g_settingsMutex;
TirmonTransferSettings g_settings;

size_t AppendReceived(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    try {
        static_cast<std::string*>(user)->append(data, bytes);
    } catch (...) {
        // Stops the transfer.
        return 0;
    }
    return bytes;
}

int ProgressCallback(void* flag, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    return CTirmonClient::AbortTransfer(flag, dlTotal, dlNow, ulTotal, ulNow);
}

std::string WriteJson(const Json::Value& value, bool compact) {
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    if (compact)
        builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool ParseJson(const std::string& text, Json::Value& out) {
    if (text.empty())
        return false;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    // The reader throws on an answer nested deeper than its limit; the upload thread that
    // reads the answers has no one to catch it.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors))
            return false;
    } catch (const Json::Exception&) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

struct HeaderList {
    const CurlApi* api;
    curl_slist* list = nullptr;
    ~HeaderList() {
        if (list)
            api->slist_free_all(list);
    }
};

struct MimeForm {
    const CurlApi* api;
    curl_mime* mime = nullptr;
    ~MimeForm() {
        if (mime)
            api->mime_free(mime);
    }
};

} // namespace

void SetTirmonTransferSettings(const TirmonTransferSettings& settings) {
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings;
}

TirmonTransferSettings GetTirmonTransferSettings() {
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

std::string EscapeUrlSegment(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

CTirmonClient::CTirmonClient() = default;

CTirmonClient::~CTirmonClient() {
    CloseHandle();
}

void CTirmonClient::CloseSession() {
    CloseHandle();
}

uint64_t CTirmonClient::GetTickMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

int CTirmonClient::AbortTransfer(void* flag, int64_t, int64_t, int64_t, int64_t) {
    return static_cast<std::atomic<uint8_t>*>(flag)->load() != 0 ? 1 : 0;
}

void CTirmonClient::SetCommonOptions(std::string& received) {
    const CurlApi* api = Curl();
    const TirmonTransferSettings settings = GetTirmonTransferSettings();
    // The password and the tokens travel with every request: never in clear, also not after a
    // redirect, which is not followed anyway.
    api->easy_setopt(m_pCurl, CURLOPT_PROTOCOLS_STR, "https");
    api->easy_setopt(m_pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api->easy_setopt(m_pCurl, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(m_pCurl, CURLOPT_NOSIGNAL, 1L);
    // A service that accepts and never answers must not hang the caller.
    api->easy_setopt(m_pCurl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    api->easy_setopt(m_pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(m_pCurl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedTimeSec);
    if (!settings.caFile.empty())
        api->easy_setopt(m_pCurl, CURLOPT_CAINFO, settings.caFile.c_str());
    api->easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, AppendReceived);
    api->easy_setopt(m_pCurl, CURLOPT_WRITEDATA, &received);
    api->easy_setopt(m_pCurl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    api->easy_setopt(m_pCurl, CURLOPT_XFERINFODATA, static_cast<void*>(&m_Abort));
    api->easy_setopt(m_pCurl, CURLOPT_NOPROGRESS, 0L);
}

bool CTirmonClient::Login() {
    std::lock_guard requestLock(m_RequestLock);
    if (m_pCurl)
        return true;
    m_Abort.exchange(0);
    const CurlApi* api = Curl();
    m_pCurl = api ? api->easy_init() : nullptr;
    if (!m_pCurl) {
        LogF(2, u"err init curl");
        return false;
    }
    Json::Value body(Json::objectValue);
    body["username"] = GetUser();
    body["password"] = GetCredential();
    Json::Value answer;
    if (!PostNoAuth(GetServer() + "/auth/token", body, answer)) {
        LogF(1, u"err post noauth - cant connect?");
        CloseHandle();
        return false;
    }
    const auto text = [&answer](const char* key) {
        const Json::Value& v = answer.isObject() ? answer[key] : Json::Value::nullSingleton();
        return v.isString() ? v.asString() : std::string();
    };
    m_LoginId = text("id");
    m_AccessToken = text("accessToken");
    m_RefreshToken = text("refreshToken");
    return true;
}

bool CTirmonClient::RefreshToken() {
    Json::Value body(Json::objectValue);
    body["refreshToken"] = m_RefreshToken;
    Json::Value answer;
    if (!PostNoAuth(GetServer() + "/auth/refresh/token", body, answer)) {
        LogF(1, u"refreshToken err");
        return false;
    }
    LogF(1, u"refreshToken refreshed");
    const auto text = [&answer](const char* key) {
        const Json::Value& v = answer.isObject() ? answer[key] : Json::Value::nullSingleton();
        return v.isString() ? v.asString() : std::string();
    };
    m_AccessToken = text("accessToken");
    m_RefreshToken = text("refreshToken");
    return true;
}

bool CTirmonClient::PostNoAuth(const std::string& url, const Json::Value& body, Json::Value& answer) {
    std::lock_guard requestLock(m_RequestLock);
    const CurlApi* api = Curl();
    // The login makes the handle; a refresh without one has nothing to send through.
    if (!api || !m_pCurl)
        return false;
    HeaderList headers{api};
    headers.list = api->slist_append(nullptr, "Content-Type: application/json");
    const std::string text = WriteJson(body, false);
    std::string received;
    SetCommonOptions(received);
    api->easy_setopt(m_pCurl, CURLOPT_URL, url.c_str());
    api->easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, headers.list);
    api->easy_setopt(m_pCurl, CURLOPT_POSTFIELDS, text.c_str());
    api->easy_setopt(m_pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
    const CURLcode result = api->easy_perform(m_pCurl);
    long status = 0;
    api->easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &status);
    LogF(0, u"RE:curl: %d response:%d", static_cast<int>(result), status);
    LogF(0, u"POST:%s", Utf8(url));
    api->easy_reset(m_pCurl);
    if (result != CURLE_OK || status != 200) {
        const uint64_t now = GetTickMs();
        if (now - m_LastConnectReportTick > 10000) {
            LogF(2, u"post noauth can't connect curl:%d, http:%d", static_cast<int>(result), status);
            m_LastConnectReportTick = now;
        }
        CloseSession();
        return false;
    }
    if (!ParseJson(received, answer)) {
        // The answer may hold the tokens: its text stays out of the log.
        LogF(1, u"post noauth err decoding buffer - %s", QString());
        return false;
    }
    return true;
}

bool CTirmonClient::Get(const std::string& url, Json::Value& answer, bool retry) {
    return Request(Verb::Get, url, nullptr, nullptr, answer, retry);
}

bool CTirmonClient::Post(const std::string& url, const Json::Value& body, Json::Value& answer, bool retry) {
    return Request(Verb::Post, url, &body, nullptr, answer, retry);
}

bool CTirmonClient::PostMultipart(const std::string& url, const std::vector<MultipartPart>& parts,
                                  Json::Value& answer, bool retry) {
    return Request(Verb::Multipart, url, nullptr, &parts, answer, retry);
}

bool CTirmonClient::Put(const std::string& url, const Json::Value& body, Json::Value& answer, bool retry) {
    return Request(Verb::Put, url, &body, nullptr, answer, retry);
}

bool CTirmonClient::Delete(const std::string& url, Json::Value& answer, bool retry) {
    return Request(Verb::Delete, url, nullptr, nullptr, answer, retry);
}

bool CTirmonClient::Request(Verb verb, const std::string& url, const Json::Value* body,
                            const std::vector<MultipartPart>* parts, Json::Value& answer, bool retry) {
    const char16_t* name = verb == Verb::Get      ? u"get"
                           : verb == Verb::Put    ? u"put"
                           : verb == Verb::Delete ? u"del"
                                                  : u"post";
    const char16_t* method = verb == Verb::Get      ? u"GET"
                             : verb == Verb::Put    ? u"PUT"
                             : verb == Verb::Delete ? u"DEL"
                                                    : u"POST";
    std::lock_guard requestLock(m_RequestLock);
    if (!Login()) {
        LogF(1, u"%s can't connect", QString::fromUtf16(name));
        return false;
    }
    const CurlApi* api = Curl();
    HeaderList headers{api};
    const std::string authorization = "Authorization: Bearer " + m_AccessToken;
    headers.list = api->slist_append(nullptr, authorization.c_str());
    if (verb != Verb::Multipart)
        headers.list = api->slist_append(headers.list, "Content-Type: application/json");
    std::string received;
    SetCommonOptions(received);
    api->easy_setopt(m_pCurl, CURLOPT_URL, url.c_str());
    api->easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, headers.list);
    std::string text;
    if (body)
        text = WriteJson(*body, true);
    MimeForm form{api};
    switch (verb) {
    case Verb::Get:
        api->easy_setopt(m_pCurl, CURLOPT_HTTPGET, 1L);
        break;
    case Verb::Post:
    case Verb::Put:
        api->easy_setopt(m_pCurl, CURLOPT_POSTFIELDS, text.c_str());
        api->easy_setopt(m_pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
        if (verb == Verb::Put)
            api->easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case Verb::Delete:
        api->easy_setopt(m_pCurl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case Verb::Multipart:
        form.mime = api->mime_init(m_pCurl);
        for (const MultipartPart& part : *parts) {
            if (part.kind == MultipartPart::File) {
                curl_mimepart* p = api->mime_addpart(form.mime);
                api->mime_name(p, "file");
                api->mime_type(p, "image/jpeg");
                api->mime_filename(p, part.value.c_str());
                api->mime_data(p, part.data.constData(), static_cast<size_t>(part.data.size()));
            } else if (part.kind == MultipartPart::Text) {
                curl_mimepart* p = api->mime_addpart(form.mime);
                api->mime_name(p, part.name.c_str());
                api->mime_data(p, part.value.c_str(), CURL_ZERO_TERMINATED);
            }
        }
        api->easy_setopt(m_pCurl, CURLOPT_MIMEPOST, form.mime);
        break;
    }
    const CURLcode result = api->easy_perform(m_pCurl);
    long status = 0;
    api->easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &status);
    // Nothing of this request survives into the next one.
    api->easy_reset(m_pCurl);
    if (verb != Verb::Get)
        LogF(0, u"%s:%s", QString::fromUtf16(method), Utf8(url));
    LogF(0, u"RE:curl: %d response:%d", static_cast<int>(result), status);
    if (verb == Verb::Get && result == CURLE_OK)
        LogF(0, u"GET:%s", Utf8(url));
    if (result != CURLE_OK) {
        LogF(1, u"%s err (%d - %s)", QString::fromUtf16(name), static_cast<int>(result), Utf8(url));
        CloseSession();
        return false;
    }
    if (body)
        LogF(0, u"RQ:%s", Utf8(text));
    if (verb != Verb::Delete)
        LogF(0, u"RE:%s", Utf8(received));

    if (status == 401) {
        if (verb == Verb::Get || verb == Verb::Delete) {
            if (retry && RefreshToken())
                return Request(verb, url, body, parts, answer, false);
            LogF(1, u"%s auth err", QString::fromUtf16(name));
            return false;
        }
        if (!retry) {
            LogF(1, u"post auth err");
            return false;
        }
        if (!RefreshToken())
            LogF(1, u"post auth err");
        return Request(verb, url, body, parts, answer, false);
    }
    if ((verb == Verb::Post || verb == Verb::Multipart) && status != 200)
        return false;
    if (ParseJson(received, answer))
        return true;
    if (verb == Verb::Post || verb == Verb::Multipart)
        LogF(1, u"post re decode err (%s)", Utf8(received));
    else if (verb == Verb::Put)
        LogF(1, u"put re decode err (%s)", Utf8(received));
    return false;
}

bool CTirmonClient::CheckResult(QStringView operation, const Json::Value& answer) {
    if (answer.isObject() && answer["success"].asBool())
        return true;
    const Json::Value& error = answer.isObject() ? answer["error"] : Json::Value::nullSingleton();
    if (!error.isObject() || !error["code"].isString() || !error["message"].isString())
        throw Json::LogicError("the answer has no error object with code and message");
    LogF(2, u"%s err - code: %s, message: %s", operation, Utf8(error["code"].asString()),
         Utf8(error["message"].asString()));
    return false;
}

std::string CTirmonClient::GetWorkspacesUrl() {
    return GetServer() + "/workspaces";
}

std::string CTirmonClient::GetProjectsUrl(const std::string& workspaceId) {
    return GetWorkspacesUrl() + "/" + EscapeUrlSegment(workspaceId) + "/projects";
}

bool CTirmonClient::GetUserMe(std::string& userId, std::string& userName,
                              std::vector<std::unique_ptr<Workspace>>& workspaces, Workspace*& active) {
    active = nullptr;
    try {
        Json::Value answer;
        if (!Get(GetServer() + "/users/me", answer)) {
            LogF(1, u"user_me err");
            return false;
        }
        if (!CheckResult(u"user_me", answer))
            return false;
        const Json::Value& data = answer["data"];
        userId = data["id"].asString();
        userName = data["username"].asString();
        const size_t first = workspaces.size();
        for (const Json::Value& item : data["workspaces"])
            workspaces.push_back(std::make_unique<Workspace>(this, item));
        const std::string activeId = data["activeWorkspaceId"].asString();
        for (size_t i = first; i < workspaces.size(); ++i)
            if (workspaces[i]->GetId() == activeId) {
                active = workspaces[i].get();
                break;
            }
        return true;
    } catch (...) {
        LogF(2, u"user_me err exc");
        return false;
    }
}

// --- workspace and project of the database ---

CTirmonClient::Workspace* CTirmonClient::GetWorkspace() {
    std::lock_guard lock(m_LookupLock);
    if (m_pKeptWorkspace)
        return m_pKeptWorkspace;
    std::string userId;
    std::string userName;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    Workspace* active = nullptr;
    if (!GetUserMe(userId, userName, workspaces, active) || !active)
        return nullptr;
    m_KeptWorkspaces = std::move(workspaces);
    m_pKeptWorkspace = active;
    return m_pKeptWorkspace;
}

CTirmonClient::TirmonServerItem* CTirmonClient::LookUpProject() {
    std::lock_guard lock(m_LookupLock);
    if (m_bProjectsRead)
        return m_pKeptProject;
    Workspace* workspace = GetWorkspace();
    if (!workspace)
        return nullptr;
    std::vector<std::unique_ptr<Workspace::Project>> projects;
    try {
        if (!workspace->GetProjects(projects))
            return nullptr;
    } catch (const Json::Exception&) {
        LogF(2, u"getProjects err exc");
        return nullptr;
    }
    m_bProjectsRead = true;
    const std::string name = GetDatabaseName();
    for (std::unique_ptr<Workspace::Project>& project : projects) {
        const Json::Value& json = project->GetJson();
        const bool match =
            !m_pKeptProject && json.isObject() && json["name"].isString() && json["name"].asString() == name;
        m_KeptProjects.push_back(std::move(project));
        if (match)
            m_pKeptProject = m_KeptProjects.back().get();
    }
    if (m_KeptProjects.empty() && !m_bProjectMissingLogged) {
        m_bProjectMissingLogged = true;
        LogF(2, u"Cloud : database %s was not found", Utf8(name));
    }
    return m_pKeptProject;
}

// --- end workspace and project ---

void CTirmonClient::CloseHandle() {
    // A handle exists only once libcurl was opened for it.
    if (m_pCurl)
        if (const CurlApi* api = Curl())
            api->easy_cleanup(m_pCurl);
    m_pCurl = nullptr;
}

CTirmonCachedClient::CTirmonCachedClient() = default;

// Owners stop the worker themselves, waking it first; this only keeps a worker that is left
// from ending the program with its thread object.
CTirmonCachedClient::~CTirmonCachedClient() {
    // --- cloud hub link ---
    try {
        StopCloudHub();
    } catch (const std::system_error&) {
        // Destroyed on the link thread: the hub lets its thread run out without a join.
    }
    // --- end cloud hub link ---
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
