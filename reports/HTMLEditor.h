#pragma once

#include "graphs/base/GraphWndHelpers.h"
#include "platform/ui/Wnd.h"

#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QEventLoop;
class QPrinter;
class QWebEnginePage;
class QWebEngineView;
namespace webengine {
class IWebView;
}

// The folder, only this user's, that holds the report pages and their side files until the
// program ends; empty when it could not be made.
QString GetReportTempFolder();

// The view of a report page: the page template with the report fragments, shown read-only.
// The page runs no scripts of its own and follows no link; what it shows is the text the view
// loaded, which it keeps. The web view (from the web engine module) covers the whole window,
// and its focus proxy is the window's.
class HTMLEditor : public platform::ui::Wnd<QWidget> {
public:
    using HRESULT = htmldoc::HRESULT;
    // The editing commands by their numbers.
    static constexpr int kCmdCopy = 15;
    static constexpr int kCmdCut = 16;
    static constexpr int kCmdDelete = 17;
    static constexpr int kCmdPaste = 26;
    static constexpr int kCmdSelectAll = 31;
    static constexpr int kCmdUnselect = 2007;
    // The longest wait for a page before a new one is loaded all the same.
    static constexpr int kReadyWaitSeconds = 20;

    // Empty texts: the template is built from the report style.
    explicit HTMLEditor(const QString& style = QString(), const QString& page = QString());
    ~HTMLEditor() override;

    // A visible child with id 0, showing the empty template; false without the web engine.
    bool Create(QWidget* parent, const platform::ui::RECT& rect);
    // The fragment into the page; true when the new page was written for loading.
    bool AppendReport(const QString& html);
    bool AppendHtml(const QString& html) { return AppendReport(html); }
    // The empty template again.
    HRESULT ResetPage();
    HRESULT ResetDocument() { return ResetPage(); }
    // Created and no load pending; false at once for a deadline not after now.
    bool WaitUntilReady(int seconds);
    // Writes the text as the page's file and loads it: S_OK when written, E_FAIL when the file
    // could not be written, E_NOINTERFACE before Create.
    HRESULT SetDocumentHTML(const QString& text);
    HRESULT GetDocumentHTML(QString& text) const;
    // Copy, paste, cut, select all and unselect when the page allows them; E_FAIL otherwise.
    HRESULT ExecIfEnabled(int command, int requiredFlags, int option);

    // Prints and waits for the engine's end; its success.
    bool PrintTo(QPrinter* printer);
    // A PDF with text, laid out as the printer's page.
    bool PrintToPdfFile(const QString& file, const QPageLayout& layout);
    // The engine's pictures of the sheets to the printer.
    bool PrintThroughEngine(QPrinter* printer);

    // The script's result, run in the application's own world (the page's is off); an invalid
    // value when the page did not answer within the time.
    QVariant EvaluateScript(const QString& script, int timeoutMs = 10000);

    // How many navigations the page refused (links, forms, history).
    int GetRefusedNavigationCount() const { return m_Refused; }
    // The address shown; empty without the web engine.
    QUrl url() const;
    // The engine's page and view, for code that links the engine; null without the engine.
    QWebEnginePage* page() const;
    QWebEngineView* GetView() const;
    bool IsPageEmpty() const { return m_PageIsEmpty; }
    bool IsLoadPending() const { return m_LoadPending; }
    const QString& GetTemplate() const { return m_Template; }
    const QString& GetStyleElement() const { return m_Style; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateView();
    // The filter on the child that takes the keys, again when it changed.
    void WatchFocusProxy();
    bool HandleKey(QKeyEvent* key);
    // The page command of an editing key, -1 for any other key.
    static int KeyCommand(const QKeyEvent* key);
    void OnLoadFinished();
    void ShowContextMenu(const QPoint& globalPos);
    // Waits in a local loop until done() or the time is up, woken by the view's answers; user
    // input waits meanwhile.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // The scale that brings the page's widest table or picture within the sheet's width, at
    // most 1.
    double SheetScale(const QPageLayout& layout);
    // The page scaled to the sheet for a print (scaled: whether it was), the sheet turned when
    // upright it would need letters too small to read; the sheet to print on.
    QPageLayout FitToSheet(QPageLayout layout, bool& scaled);
    // The page shown as before the print.
    void EndFitToSheet(bool scaled);
    void WakeWaits();

    bool m_PageIsEmpty = true;
    QString m_Style;
    QString m_Template;
    QString m_Document;     // the text last loaded
    QString m_File;         // its file
    QString m_PreviousFile; // removed once the new one loaded
    bool m_LoadPending = false;
    bool m_Created = false;
    QPointer<QWidget> m_Watched;
    QPointer<QWidget> m_pViewWidget;
    webengine::IWebView* m_pView = nullptr; // valid while m_pViewWidget is
    QUrl m_AllowedUrl;                      // the one address the page may load
    int m_Refused = 0;
    std::vector<QEventLoop*> m_Waits;
    // The answers of the print in progress.
    bool m_PrintFinished = false;
    bool m_PrintOk = false;
};
