#include "reports/HTMLEditor.h"

#include "core/PrivateTempDir.h"
#include "reports/ReportPage.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <functional>
#include <memory>

namespace {

// The pages of every report view of the process, in a folder only this user can read.
PrivateTempDir& ReportFolder() {
    static PrivateTempDir folder(QStringLiteral("orvex-reports-"));
    return folder;
}

} // namespace

QString GetReportTempFolder() {
    return ReportFolder().Path();
}

namespace {

int NextFileNumber() {
    static int number = 0;
    return ++number;
}

// Waits in a local loop until done() or the time is up; user input waits meanwhile.
bool WaitFor(const std::function<bool()>& done, int timeoutMs,
             const std::function<void(QEventLoop&)>& connect) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(loop);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        timer.start(int(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace

// Lets through only the view's own loads of its document file: a link, a form or the history
// never replace the report.
class HTMLEditor::Page : public QWebEnginePage {
public:
    explicit Page(QObject* parent) : QWebEnginePage(parent) {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }
    QUrl allowedUrl;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && type == NavigationTypeTyped && url == allowedUrl)
            return true;
        ++refused;
        return false;
    }

public:
    int refused = 0;
};

HTMLEditor::HTMLEditor(const QString& style, const QString& page) : m_Style(style), m_Template(page) {
    if (m_Template.isEmpty()) {
        m_Style = BuildReportStyleElement();
        m_Template = BuildReportPageTemplate(m_Style);
    }
    m_pPage = new Page(this);
    setPage(m_pPage);
    connect(this, &QWebEngineView::loadStarted, this, [this] { WatchFocusProxy(); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { OnLoadFinished(); });
}

HTMLEditor::~HTMLEditor() {
    if (m_Watched)
        m_Watched->removeEventFilter(this);
    for (const QString& file : {m_File, m_PreviousFile})
        if (!file.isEmpty())
            QFile::remove(file);
}

bool HTMLEditor::Create(QWidget* parent, const platform::ui::RECT& rect) {
    if (!WndBase::Create(parent, rect, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0))
        return false;
    m_Created = true;
    m_PageIsEmpty = true;
    return SetDocumentHTML(m_Template) == htmldoc::S_OK;
}

htmldoc::HRESULT HTMLEditor::SetDocumentHTML(const QString& text) {
    if (!m_Created)
        return htmldoc::E_NOINTERFACE;
    PrivateTempDir& folder = ReportFolder();
    if (!folder.IsValid())
        return htmldoc::E_FAIL;
    const QString path = folder.FilePath(QStringLiteral("report-%1.html").arg(NextFileNumber()));
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return htmldoc::E_FAIL;
    }
    file.close();
    // A file that never finished loading goes now; the one shown goes once this one is in.
    if (!m_PreviousFile.isEmpty())
        QFile::remove(m_PreviousFile);
    m_PreviousFile = m_File;
    m_File = path;
    m_Document = text;
    m_pPage->allowedUrl = QUrl::fromLocalFile(path);
    m_LoadPending = true;
    load(m_pPage->allowedUrl);
    return htmldoc::S_OK;
}

htmldoc::HRESULT HTMLEditor::GetDocumentHTML(QString& text) const {
    if (!m_Created)
        return htmldoc::E_NOINTERFACE;
    text = m_Document;
    return htmldoc::S_OK;
}

void HTMLEditor::OnLoadFinished() {
    // An earlier load that the newer one replaced ends too; only the newest one counts.
    if (url() != m_pPage->allowedUrl)
        return;
    m_LoadPending = false;
    if (!m_PreviousFile.isEmpty()) {
        QFile::remove(m_PreviousFile);
        m_PreviousFile.clear();
    }
    WatchFocusProxy();
    // Ahead of filters installed since, so that the editing keys never reach the engine.
    if (m_Watched)
        m_Watched->installEventFilter(this);
}

int HTMLEditor::GetRefusedNavigationCount() const {
    return m_pPage->refused;
}

bool HTMLEditor::WaitUntilReady(int seconds) {
    if (seconds <= 0 || !m_Created)
        return false;
    return WaitFor(
        [this] { return !m_LoadPending; }, seconds * 1000,
        [this](QEventLoop& loop) { connect(this, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit); });
}

bool HTMLEditor::AppendReport(const QString& html) {
    QString page;
    if (m_PageIsEmpty) {
        page = m_Template;
    } else if (GetDocumentHTML(page) != htmldoc::S_OK) {
        return false;
    }
    const qsizetype at = page.toLower().indexOf(QLatin1String("</body>"));
    page.insert(at < 0 ? 0 : at, html);
    WaitUntilReady(kReadyWaitSeconds);
    if (SetDocumentHTML(page) != htmldoc::S_OK)
        return false;
    if (!html.isEmpty())
        m_PageIsEmpty = false;
    return true;
}

htmldoc::HRESULT HTMLEditor::ResetPage() {
    WaitUntilReady(kReadyWaitSeconds);
    const htmldoc::HRESULT result = SetDocumentHTML(m_Template);
    m_PageIsEmpty = true;
    return result;
}

htmldoc::HRESULT HTMLEditor::ExecIfEnabled(int command, int requiredFlags, int option) {
    (void)option;
    if (!m_pPage || !m_Created)
        return htmldoc::E_NOINTERFACE;
    QWebEnginePage::WebAction action;
    switch (command) {
    case kCmdCopy:
        action = QWebEnginePage::Copy;
        break;
    case kCmdPaste:
        action = QWebEnginePage::Paste;
        break;
    case kCmdCut:
        action = QWebEnginePage::Cut;
        break;
    case kCmdSelectAll:
        action = QWebEnginePage::SelectAll;
        break;
    case kCmdUnselect:
        action = QWebEnginePage::Unselect;
        break;
    default:
        return htmldoc::E_FAIL; // the page is never editable: nothing to delete
    }
    // 1 supported, 2 enabled: every mapped action is supported. The engine keeps the actions'
    // states only while its own menu is up, so the page's state decides: the selection for a
    // copy, a loaded page for selecting; cut and paste only where the engine enables them, which
    // on a page that is never editable it does not.
    if (requiredFlags & 2) {
        bool enabled = m_pPage->action(action)->isEnabled();
        if (command == kCmdCopy)
            enabled = enabled || m_pPage->hasSelection();
        else if (command == kCmdSelectAll || command == kCmdUnselect)
            enabled = !m_LoadPending;
        if (!enabled)
            return htmldoc::E_FAIL;
    }
    m_pPage->triggerAction(action);
    return htmldoc::S_OK;
}

void HTMLEditor::WatchFocusProxy() {
    QWidget* proxy = focusProxy();
    if (proxy == m_Watched)
        return;
    if (m_Watched)
        m_Watched->removeEventFilter(this);
    m_Watched = proxy;
    if (proxy)
        proxy->installEventFilter(this);
}

bool HTMLEditor::event(QEvent* event) {
    const bool result = Wnd<QWebEngineView>::event(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
        event->type() == QEvent::FocusIn)
        WatchFocusProxy();
    return result;
}

bool HTMLEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Watched && event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return Wnd<QWebEngineView>::eventFilter(watched, event);
}

bool HTMLEditor::HandleKey(QKeyEvent* key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const int k = key->key();
    int command = -1;
    if (ctrl && (k == Qt::Key_C || k == Qt::Key_Insert))
        command = kCmdCopy;
    else if ((ctrl && k == Qt::Key_V) || (shift && k == Qt::Key_Insert))
        command = kCmdPaste;
    else if (ctrl && k == Qt::Key_X)
        command = kCmdCut;
    else if (shift && k == Qt::Key_Delete)
        command = kCmdCut;
    else if (k == Qt::Key_Delete)
        command = kCmdDelete;
    else if (ctrl && k == Qt::Key_A)
        command = kCmdSelectAll;
    else if (k == Qt::Key_Escape)
        command = kCmdUnselect;
    if (command < 0)
        return false;
    ExecIfEnabled(command, 3, 0);
    return true;
}

void HTMLEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(m_pPage->action(QWebEnginePage::Copy));
    menu.addAction(m_pPage->action(QWebEnginePage::SelectAll));
    menu.exec(event->globalPos());
}

QVariant HTMLEditor::EvaluateScript(const QString& script, int timeoutMs) {
    // Shared with the callback, which the engine may still call after a wait that timed out.
    struct Answer {
        bool given = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    m_pPage->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
        answer->value = v;
        answer->given = true;
    });
    WaitFor([&answer] { return answer->given; }, timeoutMs,
            [](QEventLoop& loop) {
                auto* poll = new QTimer(&loop);
                QObject::connect(poll, &QTimer::timeout, &loop, &QEventLoop::quit);
                poll->start(5);
            });
    return answer->given ? answer->value : QVariant();
}

bool HTMLEditor::PrintTo(QPrinter* printer) {
    if (!printer)
        return false;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return PrintToPdfFile(printer->outputFileName(), printer->pageLayout());
    return PrintThroughEngine(printer);
}

bool HTMLEditor::PrintToPdfFile(const QString& file, const QPageLayout& layout) {
    bool finished = false, success = false;
    QMetaObject::Connection done =
        connect(m_pPage, &QWebEnginePage::pdfPrintingFinished, this, [&](const QString&, bool ok) {
            finished = true;
            success = ok;
        });
    m_pPage->printToPdf(file, layout);
    WaitFor([&finished] { return finished; }, 120000,
            [this](QEventLoop& loop) {
                connect(m_pPage, &QWebEnginePage::pdfPrintingFinished, &loop, &QEventLoop::quit);
            });
    disconnect(done);
    return finished && success;
}

bool HTMLEditor::PrintThroughEngine(QPrinter* printer) {
    bool finished = false, success = false;
    QMetaObject::Connection done = connect(this, &QWebEngineView::printFinished, this, [&](bool ok) {
        finished = true;
        success = ok;
    });
    print(printer);
    WaitFor([&finished] { return finished; }, 120000,
            [this](QEventLoop& loop) {
                connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
            });
    disconnect(done);
    return finished && success;
}
