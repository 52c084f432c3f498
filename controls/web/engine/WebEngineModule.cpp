// The web engine module: the views on Qt WebEngine that the program asks for through
// controls/web/WebEngineApi.h. It links Qt alone, none of the program's libraries.
#include "controls/web/WebEngineApi.h"

#include <QAction>
#include <QOpenGLContext>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt's own setter of the global share context (exported by Qt GUI, declared only in its private
// headers); Qt makes that context at the start only under Qt::AA_ShareOpenGLContexts.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

using webengine::PageAction;
using webengine::ViewSetup;

QWebEnginePage::WebAction WebActionOf(PageAction action) {
    switch (action) {
    case PageAction::Copy:
        return QWebEnginePage::Copy;
    case PageAction::Cut:
        return QWebEnginePage::Cut;
    case PageAction::Paste:
        return QWebEnginePage::Paste;
    case PageAction::SelectAll:
        return QWebEnginePage::SelectAll;
    case PageAction::Unselect:
        return QWebEnginePage::Unselect;
    }
    return QWebEnginePage::NoWebAction;
}

// Navigations go to the program's callback first.
class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(QWebEngineProfile* profile, std::function<bool(const QUrl&, bool, bool)> accept,
                 QObject* parent)
        : QWebEnginePage(profile, parent), m_accept(std::move(accept)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return !m_accept || m_accept(url, type == NavigationTypeTyped, isMainFrame);
    }

private:
    std::function<bool(const QUrl&, bool, bool)> m_accept;
};

class WebView : public QWebEngineView, public webengine::IWebView {
public:
    WebView(QWidget* parent, const ViewSetup& setup) : QWebEngineView(parent) {
        if (setup.ownProfile)
            m_profile = new QWebEngineProfile(static_cast<QObject*>(nullptr));
        m_page = new FilteredPage(m_profile ? m_profile : QWebEngineProfile::defaultProfile(),
                                  setup.acceptNavigation, this);
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, setup.javascript);
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                         setup.localContentCanAccessRemoteUrls);
        if (!setup.documentScript.isEmpty()) {
            QWebEngineScript script;
            script.setName(QStringLiteral("AppParams"));
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setWorldId(QWebEngineScript::MainWorld);
            script.setRunsOnSubFrames(false);
            script.setSourceCode(setup.documentScript);
            m_page->scripts().insert(script);
        }
        setPage(m_page);
        Connect(setup);
    }

    ~WebView() override {
        // A page of the view's own profile goes before it.
        if (m_profile) {
            delete m_page;
            delete m_profile;
        }
    }

    QWidget* Widget() override { return this; }
    QWebEngineView* View() override { return this; }
    QWebEnginePage* Page() override { return m_page; }
    void Load(const QUrl& url) override { load(url); }
    void SetHtml(const QString& html) override { m_page->setHtml(html); }
    QUrl Url() const override { return url(); }
    QString Title() const override { return title(); }
    bool HasSelection() const override { return m_page->hasSelection(); }
    QAction* Action(PageAction action) override { return m_page->action(WebActionOf(action)); }
    void Trigger(PageAction action) override { m_page->triggerAction(WebActionOf(action)); }
    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override {
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(done));
    }
    void PrintToPdf(const QString& file, const QPageLayout& layout) override {
        m_page->printToPdf(file, layout);
    }
    void Print(QPrinter* printer) override { print(printer); }

private:
    void Connect(const ViewSetup& setup) {
        if (setup.loadStarted)
            connect(m_page, &QWebEnginePage::loadStarted, this, setup.loadStarted);
        if (setup.loadProgress)
            connect(m_page, &QWebEnginePage::loadProgress, this, setup.loadProgress);
        if (setup.loadFinished)
            connect(m_page, &QWebEnginePage::loadFinished, this, setup.loadFinished);
        if (setup.urlChanged)
            connect(m_page, &QWebEnginePage::urlChanged, this, setup.urlChanged);
        if (setup.linkHovered)
            connect(m_page, &QWebEnginePage::linkHovered, this, setup.linkHovered);
        if (setup.titleChanged)
            connect(m_page, &QWebEnginePage::titleChanged, this, setup.titleChanged);
        if (setup.printRequested)
            connect(this, &QWebEngineView::printRequested, this, setup.printRequested);
        if (setup.printFinished)
            connect(this, &QWebEngineView::printFinished, this, setup.printFinished);
        if (setup.pdfPrintingFinished)
            connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                    [done = setup.pdfPrintingFinished](const QString&, bool ok) { done(ok); });
        if (setup.renderProcessTerminated)
            connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
                    [done = setup.renderProcessTerminated](
                        QWebEnginePage::RenderProcessTerminationStatus status, int) {
                        done(status != QWebEnginePage::NormalTerminationStatus);
                    });
        if (setup.contextMenu) {
            setContextMenuPolicy(Qt::CustomContextMenu);
            connect(this, &QWidget::customContextMenuRequested, this,
                    [this, done = setup.contextMenu](const QPoint& at) { done(mapToGlobal(at)); });
        }
    }

    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
};

class WebEngine : public webengine::IWebEngine {
public:
    int Version() const override { return webengine::kInterfaceVersion; }
    webengine::IWebView* CreateView(QWidget* parent, const ViewSetup& setup) override {
        return new WebView(parent, setup);
    }
};

} // namespace

namespace {

// The engine shares its pictures with the views through the application's global OpenGL
// context, which it expects to exist. Made here, when the module loads at the first web page,
// instead of at every start: the program then loads the OpenGL driver only for web pages.
// Where the context cannot be made (no OpenGL, the offscreen platform) it is kept all the same,
// as Qt keeps its own, and the engine renders in software.
void ShareContextForTheEngine() {
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext; // for the process's life
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT webengine::IWebEngine* orvex_web_engine() {
    static WebEngine engine = [] {
        ShareContextForTheEngine();
        return WebEngine();
    }();
    return &engine;
}
