#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdint>

class QWebEngineView;
namespace webengine {
class IWebView;
struct ViewSetup;
} // namespace webengine

// Run before any QApplication exists, in every program that shows a browser.
void PrepareWebEngine();

// What the browser sends its parent with WM_NOTIFY (lParam, valid during the call only).
// Fields a code does not fill are empty, null and zero.
struct SimpleBrowserNotification {
    platform::ui::NMHDR hdr;
    QString url;                        // codes 0, 1, 5
    QString frame;                      // code 0
    const uint8_t* post_data = nullptr; // code 0
    int32_t post_data_size = 0;         // code 0
    QString headers;                    // code 0
    int32_t progress = 0;               // code 3
    int32_t progress_max = 0;           // code 3
    QString text;                       // codes 6, 7
};

// A child window over a web view that goes where it is told and tells its parent what the
// page does: 0 before a main-frame navigation (a non-zero answer refuses it), 1 main frame
// loaded, 2 load started, 3 progress, 4 load finished, 5 address committed, 6 status text of
// a hovered link, 7 title, 8 and 9 a print the page asked for and its end.
class SimpleBrowser : public platform::ui::Wnd<QWidget> {
public:
    static constexpr int kViewId = 0xE900;

    SimpleBrowser();
    ~SimpleBrowser() override;

    // The window, its view over the whole of it (id 0xE900) on "about:blank"; false and no
    // window when anything of it fails, the web engine too.
    bool Create(uint32_t style, const platform::ui::RECT& rect, QWidget* parent, int id);
    // Nothing before a successful Create.
    void Navigate(const QString& address);
    // Null before Create and after the window is destroyed; the view as the engine's type for
    // code that links the engine, and as a widget.
    QWebEngineView* GetView() const;
    QWidget* GetViewWidget() const { return m_view.data(); }
    // The view's page text: false before Create.
    bool SetHtml(const QString& html);

    // The base versions notify the parent. The engine gives no request body, extra headers or
    // target frame, so the navigation event carries none of them.
    virtual bool OnBeforeNavigate2(const QString& url, const QString& frame, const uint8_t* postData,
                                   int32_t postDataSize, const QString& headers);
    virtual void OnDocumentComplete(const QString& url);
    virtual void OnDownloadBegin();
    virtual void OnProgressChange(int32_t progress, int32_t progressMax);
    virtual void OnDownloadComplete();
    virtual void OnNavigateComplete2(const QString& url);
    virtual void OnStatusTextChange(const QString& text);
    virtual void OnTitleChange(const QString& text);
    virtual void OnPrintTemplateInstantiation();
    virtual void OnPrintTemplateTeardown();

protected:
    void PostNcDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sends the record with the code to the parent; its answer, 0 without a parent window.
    intptr_t Notify(int code, SimpleBrowserNotification& record);
    // The view's callbacks into the On... handlers.
    webengine::ViewSetup MakeViewSetup();

    QPointer<QWidget> m_view;
    webengine::IWebView* m_web = nullptr; // valid while m_view is
    // Inside Navigate; the address it asked for until that load ends.
    bool m_navigating = false;
    QUrl m_requestedUrl;
};
