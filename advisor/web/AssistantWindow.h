#pragma once

#include "platform/ui/Wnd.h"

#include <json/json.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
class CAdvisorDlg;
class QWebEngineView;
namespace webengine {
class IWebView;
}

// The named texts the assistant's page receives, in the order they were added.
using AssistantParams = std::vector<std::pair<QString, QString>>;

AssistantParams MakeAssistantParams(const QString& launchSurface);
void AddQuestion(AssistantParams& p, const QString& text);
void AddAdvisorData(AssistantParams& p, const QString& text);
void AddData(AssistantParams& p, const QString& text);
void AddUser(AssistantParams& p);
void AddUserAllowedData(AssistantParams& p, bool allowed);

// "window.AppParams = {…};", each value in a template literal that gives the page exactly the
// text; empty without parameters.
QString BuildAssistantScript(const AssistantParams& params);
// The debug text: the address and every pair.
QString AssistantDebugText(const QString& url, const AssistantParams& params);
// Writes the text as "dotaz_<time stamp>.txt" in the temporary folder, readable only by the
// user, and opens it in the desktop's editor; the path.
QString DumpAssistantParams(const QString& text);
// The file itself: an older one removed, then made anew with mode 0600, never through a link;
// BOM, UTF-16LE, CR LF line ends. False when it cannot be written.
bool WriteAssistantDump(const QString& path, const QString& text);

// The data of one tree item for the assistant; records by the map when single is set.
Json::Value BuildItemAiData(I_Db* db, I_DB_TreeItem* item, bool single,
                            const std::map<const CDataCell*, int32_t>& records);
// The JSON text of the machines' data, by their paths.
QString BuildMachinesAiData(I_Db* db, const std::vector<I_DB_TreeItem*>& machines, bool single,
                            const std::map<const CDataCell*, int32_t>& records);

// The assistant's own top-level window with its web view; deletes itself when closed. Where
// no web view can run, the address goes to the desktop's browser and "Not supported" shows.
class CWebView2Child : public platform::ui::Wnd<QWidget> {
public:
    CWebView2Child(const QString& title, const QString& url, const AssistantParams& params);
    ~CWebView2Child() override;

    bool HasFailed() const { return m_nFailed != 0; }
    // The assistant's page could not be loaded (no network, no server): the window says so
    // instead of showing the engine's error page.
    bool IsUnreachable() const { return m_bUnreachable; }
    // Null where no web view runs.
    QWebEngineView* View() const;
    const QString& Script() const { return m_Script; }
    const AssistantParams& Params() const { return m_Params; }
    const QString& Url() const { return m_Url; }
    // Tests take the fallback as if the web view could not be made.
    static bool& ForceFallbackForTest();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateWebView();
    void OpenInBrowser();

    int m_nFailed = 0;
    QWidget* m_pHost = nullptr;
    QString m_Url;
    AssistantParams m_Params;
    QString m_Script;
    webengine::IWebView* m_pView = nullptr; // its widget a child of m_pHost
    bool m_bLoading = true;
    bool m_bLoaded = false;
    bool m_bUnreachable = false;
};

CWebView2Child* OpenAssistantWindow(const QString& title, const QString& url, const AssistantParams& params);
// The main frame's Pellan command.
CWebView2Child* OpenPellanHelp();
// The advisor's AI Chat button: the report and, when allowed, the analysed machines.
CWebView2Child* OpenAdvisorChat(CAdvisorDlg& dlg);
