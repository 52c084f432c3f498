#include "controls/web/SimpleBrowser.h"

#include "controls/web/WebEngineApi.h"

#include <QResizeEvent>

#include <unistd.h>

using namespace platform::ui;

void PrepareWebEngine() {
    // No Qt::AA_ShareOpenGLContexts: it makes every start load the OpenGL driver for a context
    // that only web pages use; the engine module makes that context at the first page.
    // The engine's sandbox refuses to start as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

SimpleBrowser::SimpleBrowser() = default;

SimpleBrowser::~SimpleBrowser() {
    // Before this object is gone: the view's callbacks reach it.
    delete m_view.data();
}

bool SimpleBrowser::Create(uint32_t style, const RECT& rect, QWidget* parent, int id) {
    if (GetSafeHwnd() || !GetWebEngine() || !WndBase::Create(parent, rect, style & ~WS_VISIBLE, id))
        return false;
    // The tracking limit of the window's height.
    setMaximumHeight(5000);
    m_web = CreateWebView(this, MakeViewSetup());
    QWidget* view = m_web->Widget();
    view->setObjectName(QString::number(kViewId));
    view->setFocusPolicy(Qt::TabFocus);
    view->setGeometry(0, 0, rect.Width(), rect.Height());
    m_view = view;
    view->show();
    if (style & WS_VISIBLE)
        show();
    Navigate(QStringLiteral("about:blank"));
    return true;
}

webengine::ViewSetup SimpleBrowser::MakeViewSetup() {
    webengine::ViewSetup setup;
    // Main-frame navigations go to the browser first; those of other frames go on.
    setup.acceptNavigation = [this](const QUrl& url, bool, bool mainFrame) {
        return !mainFrame || !OnBeforeNavigate2(url.toString(), QString(), nullptr, 0, QString());
    };
    setup.loadStarted = [this] { OnDownloadBegin(); };
    setup.loadProgress = [this](int progress) { OnProgressChange(progress, 100); };
    setup.loadFinished = [this](bool) {
        const QUrl url = m_web->Url();
        if (!m_requestedUrl.isEmpty() && m_requestedUrl == url)
            OnNavigateComplete2(url.toString());
        m_requestedUrl.clear();
        OnDocumentComplete(url.toString());
        OnDownloadComplete();
    };
    setup.urlChanged = [this](const QUrl& url) {
        // The page takes a requested address at once, before the navigation is even asked
        // about: that one is committed when its load ends.
        if (m_navigating) {
            m_requestedUrl = url;
            return;
        }
        m_requestedUrl.clear();
        OnNavigateComplete2(url.toString());
    };
    setup.linkHovered = [this](const QString& text) { OnStatusTextChange(text); };
    setup.titleChanged = [this](const QString& title) { OnTitleChange(title); };
    // Nothing is printed here: the request is announced and ended at once.
    setup.printRequested = [this] {
        OnPrintTemplateInstantiation();
        OnPrintTemplateTeardown();
    };
    return setup;
}

QWebEngineView* SimpleBrowser::GetView() const {
    return m_view ? m_web->View() : nullptr;
}

bool SimpleBrowser::SetHtml(const QString& html) {
    if (!m_view)
        return false;
    m_web->SetHtml(html);
    return true;
}

void SimpleBrowser::Navigate(const QString& address) {
    if (!m_view)
        return;
    m_navigating = true;
    m_web->Load(QUrl(address));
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
