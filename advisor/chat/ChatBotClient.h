#pragma once

#include <QString>

#include <json/json.h>

#include <string>
#include <vector>

class cUserGlobalSettings;

// Roles of a chat item.
inline constexpr int kChatSystem = 1;
inline constexpr int kChatUser = 2;
inline constexpr int kChatAssistant = 3;

// The assistant's persona: the first system instruction of every conversation.
QString PellanPersonaInstruction();

// The client of the hosted language-model service: one conversation seeded with system
// instructions, then one response request per input. Over https only; no body, header or key
// is ever logged. Called from one worker at a time.
class ChatBotClient {
public:
    // The address, key and vector store from the settings.
    explicit ChatBotClient(const cUserGlobalSettings& settings);
    ChatBotClient(std::string baseUrl, std::string apiKey, std::string vectorStore);

    int m_nTotalTimeout = 30;   // s
    int m_nConnectTimeout = 15; // s
    std::vector<std::string> m_Headers;
    std::string m_LastTransferError;
    std::string m_BaseUrl;
    std::string m_ApiKey;
    std::string m_Model = "gpt-4o-mini";
    std::string m_VectorStore;
    int m_nMaxResults = 8;
    bool m_bFileSearch = true;
    bool m_bWebSearch = true;
    struct Item {
        int role;
        std::string text;
    };
    std::vector<Item> m_Queued;
    std::string m_ConversationId;
    std::string m_LastServiceError;

    void AddHeader(const QString& name, const QString& value);
    void AddHeader(const std::string& name, const std::string& value);
    void QueueItem(int role, const QString& text);
    bool CreateConversation();
    // Appends the assistant's text to reply.
    bool GetReply(int role, const QString& text, QString& reply);
    bool RequestResponse(int role, const QString& text, Json::Value& json);
    bool PostJson(const std::string& url, const Json::Value& body, Json::Value& json, int connectTimeout,
                  int totalTimeout);

    bool IsConfigured() const { return !m_BaseUrl.empty() && !m_ApiKey.empty(); }
    static Json::Value MakeChatItem(int role, const std::string& text);
    static std::string WriteJson(const Json::Value& value);
    // The assistant's texts of a reply; false (with the service's message) for an error reply.
    static bool ExtractReply(const Json::Value& json, QString& reply, std::string& serviceError);

private:
    void Init();
};
