/*
 * Sends chat requests as JSON over HTTPS and turns the answers into plain text. CreateConversation
 * sends the queued items and keeps the returned id, which RequestResponse then adds to its body;
 * GetReply runs such a request and passes the answer to ExtractReply. PostJson does the transfer
 * for both and also returns true for an answer with an "error" member, leaving that to
 * ExtractReply. Failed transfers are described in m_LastTransferError, errors reported by the
 * service in m_LastServiceError.
 */
#include "advisor/chat/ChatBotClient.h"

#include "core/CurlLibrary.h"
#include "platform/CodePage.h"
#include "settings/UserGlobalSettings.h"

#include <QByteArray>

#include <cstring>

#include <memory>
#include <sstream>

namespace {

// Curl may deliver one answer in several calls, so the data is appended; returning another count
// than the one received would make curl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

const char* RoleText(int role) {
    switch (role) {
    case kChatSystem:
        return "system";
    case kChatUser:
        return "user";
    case kChatAssistant:
        return "assistant";
    default:
        return "";
    }
}

// Gives null for a missing member and for a value that is no object, so an answer of unexpected
// shape can be searched without further checks.
const Json::Value* Member(const Json::Value& object, const char* name) {
    return object.isObject() ? object.find(name, name + std::strlen(name)) : nullptr;
}

bool IsString(const Json::Value* v, const char* text = nullptr) {
    return v && v->isString() && (!text || v->asString() == text);
}

} // namespace

ChatBotClient::ChatBotClient(const cUserGlobalSettings& settings)
    : ChatBotClient(settings.AiChatUrl.toStdString(), settings.AiChatKey.toStdString(),
                    settings.AiChatVectorStore.toStdString()) {}

ChatBotClient::ChatBotClient(std::string baseUrl, std::string apiKey, std::string vectorStore)
    : m_BaseUrl(std::move(baseUrl)), m_ApiKey(std::move(apiKey)), m_VectorStore(std::move(vectorStore)) {
    Init();
}

// The Authorization header is fixed here from m_ApiKey, so the key has to be in place before Init
// runs.
void ChatBotClient::Init() {
    // A file-search tool with an empty store id is refused by the service.
    m_bFileSearch = !m_VectorStore.empty();
    AddHeader(std::string("Content-Type"), std::string("application/json"));
    AddHeader(std::string("Authorization"), "Bearer " + m_ApiKey);
}

void ChatBotClient::AddHeader(const QString& name, const QString& value) {
    QByteArray n, v;
    platform::EncodeCodePage(CP_ACP, name, n);
    platform::EncodeCodePage(CP_ACP, value, v);
    AddHeader(n.toStdString(), v.toStdString());
}

void ChatBotClient::AddHeader(const std::string& name, const std::string& value) {
    m_Headers.push_back(name + ": " + value);
}

// The items wait for CreateConversation, which reads the queue without emptying it; a second call
// sends them again.
void ChatBotClient::QueueItem(int role, const QString& text) {
    m_Queued.push_back({role, text.toStdString()});
}

Json::Value ChatBotClient::MakeChatItem(int role, const std::string& text) {
    Json::Value item(Json::objectValue);
    item["role"] = RoleText(role);
    item["content"] = text;
    item["type"] = "message";
    return item;
}

// Empty indentation puts the JSON on one line, and emitUTF8 keeps characters outside ASCII instead
// of writing them as escapes.
std::string ChatBotClient::WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool ChatBotClient::CreateConversation() {
    Json::Value body(Json::objectValue);
    body["metadata"]["topic"] = "pellan";
    Json::Value items(Json::arrayValue);
    for (const Item& item : m_Queued)
        items.append(MakeChatItem(item.role, item.text));
    body["items"] = items;
    Json::Value reply;
    // The result needs no test: PostJson leaves reply null on failure, the id is then missing and
    // the method returns false with the old m_ConversationId kept.
    PostJson(m_BaseUrl + "/conversations", body, reply, m_nConnectTimeout, m_nTotalTimeout);
    const Json::Value* id = Member(reply, "id");
    if (!IsString(id))
        return false;
    m_ConversationId = id->asString();
    return true;
}

bool ChatBotClient::RequestResponse(int role, const QString& text, Json::Value& json) {
    Json::Value body(Json::objectValue);
    body["model"] = m_Model;
    if (!m_ConversationId.empty())
        body["conversation"] = m_ConversationId;
    Json::Value tools(Json::arrayValue);
    if (m_bFileSearch) {
        Json::Value fileSearch(Json::objectValue);
        fileSearch["type"] = "file_search";
        fileSearch["max_num_results"] = m_nMaxResults;
        fileSearch["vector_store_ids"].append(m_VectorStore);
        tools.append(fileSearch);
    }
    if (m_bWebSearch) {
        Json::Value webSearch(Json::objectValue);
        webSearch["type"] = "web_search";
        tools.append(webSearch);
    }
    body["tools"] = tools;
    // append turns the still missing member into an array, so the single message goes out as a
    // list of one.
    body["input"].append(MakeChatItem(role, text.toStdString()));
    return PostJson(m_BaseUrl + "/responses", body, json, m_nConnectTimeout, m_nTotalTimeout);
}

bool ChatBotClient::PostJson(const std::string& url, const Json::Value& body, Json::Value& json,
                             int connectTimeout, int totalTimeout) {
    json = Json::Value();
    if (!IsConfigured()) {
        m_LastTransferError = "AI chat service is not configured";
        return false;
    }
    const CurlApi* api = Curl();
    CURL* curl = api ? api->easy_init() : nullptr;
    if (!curl)
        return false;
    // Curl does not copy POSTFIELDS, so text has to live until easy_perform has returned; the
    // header list likewise is freed only afterwards.
    const std::string text = WriteJson(body);
    curl_slist* headers = nullptr;
    for (const std::string& line : m_Headers)
        headers = api->slist_append(headers, line.c_str());
    std::string received;
    // The key travels with every request: https only, never redirected.
    api->easy_setopt(curl, CURLOPT_URL, url.c_str());
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which do not go well with several threads.
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // When set and not empty, SSL_CERT_FILE replaces curl's default certificate file.
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty())
        api->easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
    // The total limit includes the time for connecting; both are in seconds.
    api->easy_setopt(curl, CURLOPT_TIMEOUT, long(totalTimeout));
    api->easy_setopt(curl, CURLOPT_POST, 1L);
    api->easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(text.size()));
    api->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const CURLcode code = api->easy_perform(curl);
    long status = 0;
    if (code == CURLE_OK)
        api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api->easy_cleanup(curl);
    api->slist_free_all(headers);
    if (code != CURLE_OK) {
        m_LastTransferError = api->easy_strerror(code);
        return false;
    }
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(received);
    Json::Value parsed;
    const bool isJson = Json::parseFromStream(reader, in, &parsed, &errors);
    if (isJson)
        json = parsed;
    // An error page of a proxy or gateway is a failure, not an empty answer; a service that
    // reports its own error does so through "error".
    if (status >= 400 && !(isJson && Member(json, "error"))) {
        m_LastTransferError = "HTTP error " + std::to_string(status);
        json = Json::Value();
        return false;
    }
    // For example, a 401 whose JSON has an "error" member arrives here with json filled, while a
    // 502 with an HTML page has already returned false.
    return true;
}

// Adds to reply without clearing it, so text already in it stays in front.
bool ChatBotClient::ExtractReply(const Json::Value& json, QString& reply, std::string& serviceError) {
    // A successful answer may carry "error" as null, so its mere presence proves nothing. The text
    // comes from "message", else from an error that is itself a string, else from the whole value
    // as JSON.
    if (const Json::Value* error = Member(json, "error"); error && !error->isNull()) {
        const Json::Value* message = Member(*error, "message");
        if (IsString(message))
            serviceError = message->asString();
        else if (error->isString())
            serviceError = error->asString();
        else
            serviceError = ChatBotClient::WriteJson(*error);
        return false;
    }
    const Json::Value* output = Member(json, "output");
    if (output && output->isArray()) {
        for (const Json::Value& element : *output) {
            if (!element.isObject() || !IsString(Member(element, "role"), "assistant"))
                continue;
            const Json::Value* content = Member(element, "content");
            if (!content || !content->isArray())
                continue;
            for (const Json::Value& part : *content) {
                const Json::Value* text = Member(part, "text");
                if (IsString(Member(part, "type"), "output_text") && IsString(text))
                    reply += QString::fromStdString(text->asString()) + QStringLiteral("\n\n");
            }
        }
    }
    // Each part was followed by a blank line: parts "A" and "B" give "A\n\nB\n\n", cut here to
    // "A\n\nB". Newlines that the last part itself ended with go as well.
    while (reply.endsWith(QLatin1Char('\n')))
        reply.chop(1);
    return true;
}

bool ChatBotClient::GetReply(int role, const QString& text, QString& reply) {
    Json::Value json;
    if (!RequestResponse(role, text, json))
        return false;
    return ExtractReply(json, reply, m_LastServiceError);
}
