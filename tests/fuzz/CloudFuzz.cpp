// What the cloud workspace service answers: the input is the JSON bodies of a series of
// answers, parted by a line "--", served over HTTP on loopback one answer a connection. The
// client logs in, finds its workspace and project, looks up a measurement and sends it
// readings, as the upload queue does; then reads the node tree and an image list, as the
// synchronisation does, which catches what the service objects throw. The client speaks only
// https; here it is let speak plain http to the peer, as the transport is not what is fuzzed.
#include "core/CurlLibrary.h"
#include "database/cloud/TirmonClient.h"
#include "database/cloud/TirmonItems.h"

#include "PeerSupport.h"

#include <json/value.h>

#include <cstdarg>
#include <memory>
#include <vector>

namespace {

using Project = CTirmonClient::Workspace::Project;

CURLcode (*g_setopt)(CURL*, CURLoption, ...) = nullptr;

// Every option takes one argument of a pointer's size: it is passed on as it came.
CURLcode PlainHttpSetopt(CURL* handle, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR)
        argument = const_cast<char*>("http");
    return g_setopt(handle, option, argument);
}

void AllowPlainHttp() {
    static const bool done = [] {
        auto* api = const_cast<CurlApi*>(Curl());
        if (!api)
            fuzz::Fail("no libcurl");
        g_setopt = api->easy_setopt;
        api->easy_setopt = PlainHttpSetopt;
        return true;
    }();
    (void)done;
}

class Client : public CTirmonClient {
public:
    explicit Client(uint16_t port) : m_server("http://127.0.0.1:" + std::to_string(port) + "/api") {}
    ~Client() override { CloseSession(); }
    void LogMessage(const QString& text) override { (void)text; }
    int GetLogLevel() override { return 0; } // every line is formatted and written
    bool IsEnabled() override { return true; }
    std::string GetServer() override { return m_server; }
    std::string GetUser() override { return "fuzz"; }
    std::string GetCredential() override { return "secret"; }
    std::string GetDatabaseName() override { return "Plant"; }

private:
    std::string m_server;
};

void Synchronise(Project& project) {
    try {
        std::unique_ptr<Project::CRootItem> root;
        if (!project.GetRoot(root) || !root)
            return;
        std::vector<Project::ProjectItem*> children;
        root->GetChildren(children);
        std::vector<std::pair<int32_t, std::string>> images;
        root->GetImageList(images);
    } catch (...) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::LoopbackPeer peer;
    AllowPlainHttp();
    std::vector<std::string> answers;
    for (const std::string& body : fuzz::SplitReplies(data, size, "\n--\n"))
        answers.push_back(fuzz::HttpAnswer(200, body));
    peer.Serve(std::move(answers));
    {
        Client client(peer.Port());
        if (Project* project = client.GetProject()) {
            std::unique_ptr<Project::CMeasItem> item;
            if (project->GetMeasItem(17, item) && item) {
                Json::Value readings(Json::arrayValue);
                Json::Value reading(Json::objectValue);
                reading["value"] = 1.5;
                readings.append(reading);
                item->AppendReadings(readings);
            }
            Synchronise(*project);
        }
    }
    peer.Finish();
    return 0;
}
