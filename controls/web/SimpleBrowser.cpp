#include "controls/web/SimpleBrowser.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

using namespace platform::ui;

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's sandbox refuses to start as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

namespace {

// Main-frame navigations go to the browser first; those of other frames go on.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(SimpleBrowser* browser, QObject* parent) : QWebEnginePage(parent), m_browser(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame)
            return true;
        return !m_browser->OnBeforeNavigate2(url.toString(), QString(), nullptr, 0, QString());
    }

private:
    SimpleBrowser* m_browser;
};

} // namespace

SimpleBrowser::SimpleBrowser() = default;

SimpleBrowser::~SimpleBrowser() = default;

bool SimpleBrowser::Create(uint32_t style, const RECT& rect, QWidget* parent, int id) {
    if (GetSafeHwnd() || !WndBase::Create(parent, rect, style & ~WS_VISIBLE, id))
        return false;
    // The tracking limit of the window's height.
    setMaximumHeight(5000);
    auto* view = new QWebEngineView(this);
    view->setObjectName(QString::number(kViewId));
    view->setFocusPolicy(Qt::TabFocus);
    view->setPage(new BrowserPage(this, view));
    view->setGeometry(0, 0, rect.Width(), rect.Height());
    m_view = view;
    ConnectView();
    view->show();
    if (style & WS_VISIBLE)
        show();
    Navigate(QStringLiteral("about:blank"));
    return true;
}

void SimpleBrowser::ConnectView() {
    QWebEnginePage* page = m_view->page();
    QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] { OnDownloadBegin(); });
    QObject::connect(page, &QWebEnginePage::loadProgress, m_view,
                     [this](int progress) { OnProgressChange(progress, 100); });
    QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool) {
        const QUrl url = m_view->page()->url();
        if (!m_requestedUrl.isEmpty() && m_requestedUrl == url)
            OnNavigateComplete2(url.toString());
        m_requestedUrl.clear();
        OnDocumentComplete(url.toString());
        OnDownloadComplete();
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, m_view, [this](const QUrl& url) {
        // The page takes a requested address at once, before the navigation is even asked
        // about: that one is committed when its load ends.
        if (m_navigating) {
            m_requestedUrl = url;
            return;
        }
        m_requestedUrl.clear();
        OnNavigateComplete2(url.toString());
    });
    QObject::connect(page, &QWebEnginePage::linkHovered, m_view,
                     [this](const QString& text) { OnStatusTextChange(text); });
    QObject::connect(page, &QWebEnginePage::titleChanged, m_view,
                     [this](const QString& title) { OnTitleChange(title); });
    // Nothing is printed here: the request is announced and ended at once.
    QObject::connect(m_view, &QWebEngineView::printRequested, m_view, [this] {
        OnPrintTemplateInstantiation();
        OnPrintTemplateTeardown();
    });
}

void SimpleBrowser::Navigate(const QString& address) {
    if (!m_view)
        return;
    m_navigating = true;
    m_view->setUrl(QUrl(address));
    m_navigating = false;
}

intptr_t SimpleBrowser::Notify(int code, SimpleBrowserNotification& record) {
    const HWnd parent = HandleOf(parentWidget());
    if (!parent)
        return 0;
    record.hdr.hwndFrom = GetSafeHwnd().value();
    record.hdr.idFrom = uintptr_t(GetDlgCtrlID());
    record.hdr.code = code;
    return SendMsg(parent, WM_NOTIFY, uintptr_t(GetDlgCtrlID()), reinterpret_cast<intptr_t>(&record));
}

bool SimpleBrowser::OnBeforeNavigate2(const QString& url, const QString& frame, const uint8_t* postData,
                                      int32_t postDataSize, const QString& headers) {
    SimpleBrowserNotification record;
    record.url = url;
    record.frame = frame;
    record.post_data = postData;
    record.post_data_size = postDataSize;
    record.headers = headers;
    return Notify(0, record) != 0;
}

void SimpleBrowser::OnDocumentComplete(const QString& url) {
    SimpleBrowserNotification record;
    record.url = url;
    Notify(1, record);
}

void SimpleBrowser::OnDownloadBegin() {
    SimpleBrowserNotification record;
    Notify(2, record);
}

void SimpleBrowser::OnProgressChange(int32_t progress, int32_t progressMax) {
    SimpleBrowserNotification record;
    record.progress = progress;
    record.progress_max = progressMax;
    Notify(3, record);
}

void SimpleBrowser::OnDownloadComplete() {
    SimpleBrowserNotification record;
    Notify(4, record);
}

void SimpleBrowser::OnNavigateComplete2(const QString& url) {
    SimpleBrowserNotification record;
    record.url = url;
    Notify(5, record);
}

void SimpleBrowser::OnStatusTextChange(const QString& text) {
    SimpleBrowserNotification record;
    record.text = text;
    Notify(6, record);
}

void SimpleBrowser::OnTitleChange(const QString& text) {
    SimpleBrowserNotification record;
    record.text = text;
    Notify(7, record);
}

void SimpleBrowser::OnPrintTemplateInstantiation() {
    SimpleBrowserNotification record;
    Notify(8, record);
}

void SimpleBrowser::OnPrintTemplateTeardown() {
    SimpleBrowserNotification record;
    Notify(9, record);
}

void SimpleBrowser::PostNcDestroy() {
    delete m_view.data();
}

void SimpleBrowser::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(0, 0, event->size().width(), event->size().height());
        m_view->update();
    }
}
