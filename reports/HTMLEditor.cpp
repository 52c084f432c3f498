#include "reports/HTMLEditor.h"

#include "controls/web/WebEngineApi.h"
#include "core/PrivateTempDir.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/GuiThread.h"
#include "reports/ReportPage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// How often a wait for the page looks whether the program's end was asked.
constexpr qint64 kEndAskedPollMs = 50;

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

} // namespace

HTMLEditor::HTMLEditor(const QString& style, const QString& page) : m_Style(style), m_Template(page) {
    if (m_Template.isEmpty()) {
        m_Style = BuildReportStyleElement();
        m_Template = BuildReportPageTemplate(m_Style);
    }
    CreateView();
}

HTMLEditor::~HTMLEditor() {
    if (m_Watched)
        m_Watched->removeEventFilter(this);
    // Before this object is gone: the view's callbacks reach it.
    delete m_pViewWidget.data();
    for (const QString& file : {m_File, m_PreviousFile})
        if (!file.isEmpty())
            QFile::remove(file);
}

void HTMLEditor::CreateView() {
    webengine::ViewSetup setup;
    setup.javascript = false;
    setup.localContentCanAccessRemoteUrls = false;
    // Only the view's own loads of its document file: a link, a form or the history never
    // replace the report.
    setup.acceptNavigation = [this](const QUrl& url, bool typed, bool mainFrame) {
        if (mainFrame && typed && url == m_AllowedUrl)
            return true;
        ++m_Refused;
        return false;
    };
    setup.loadStarted = [this] { WatchFocusProxy(); };
    setup.loadFinished = [this](bool) {
        OnLoadFinished();
        WakeWaits();
    };
    const auto printed = [this](bool ok) {
        m_PrintFinished = true;
        m_PrintOk = ok;
        WakeWaits();
    };
    setup.printFinished = printed;
    setup.pdfPrintingFinished = printed;
    setup.contextMenu = [this](const QPoint& at) { ShowContextMenu(at); };
    m_pView = CreateWebView(this, setup);
    if (!m_pView)
        return;
    m_pViewWidget = m_pView->Widget();
    m_pViewWidget->setGeometry(rect());
    // Its focus proxy, the child that takes the keys, comes and changes with its pages.
    m_pViewWidget->installEventFilter(this);
}

bool HTMLEditor::Create(QWidget* parent, const platform::ui::RECT& rect) {
    if (!m_pViewWidget ||
        !WndBase::Create(parent, rect, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0))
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
    m_AllowedUrl = QUrl::fromLocalFile(path);
    m_LoadPending = true;
    m_pView->Load(m_AllowedUrl);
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
    if (url() != m_AllowedUrl)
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

QUrl HTMLEditor::url() const {
    return m_pViewWidget ? m_pView->Url() : QUrl();
}

QWebEnginePage* HTMLEditor::page() const {
    return m_pViewWidget ? m_pView->Page() : nullptr;
}

QWebEngineView* HTMLEditor::GetView() const {
    return m_pViewWidget ? m_pView->View() : nullptr;
}

bool HTMLEditor::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    // The page's caller waits on the stack: no window it uses may close or go meanwhile.
    platform::ui::CloseHold hold;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_Waits.push_back(&loop);
    QElapsedTimer clock;
    clock.start();
    bool result = true;
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        // A termination signal does not wait for the page: the program's end has a bound.
        if (left <= 0 || platform::ProcessEndAsked()) {
            result = false;
            break;
        }
        timer.start(int(std::min<qint64>(left, kEndAskedPollMs)));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_Waits.erase(std::find(m_Waits.begin(), m_Waits.end(), &loop));
    return result;
}

void HTMLEditor::WakeWaits() {
    for (QEventLoop* loop : m_Waits)
        loop->quit();
}

bool HTMLEditor::WaitUntilReady(int seconds) {
    if (seconds <= 0 || !m_Created)
        return false;
    return WaitFor([this] { return !m_LoadPending; }, seconds * 1000);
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
    if (!m_pViewWidget || !m_Created)
        return htmldoc::E_NOINTERFACE;
    using webengine::PageAction;
    PageAction action;
    switch (command) {
    case kCmdCopy:
        action = PageAction::Copy;
        break;
    case kCmdPaste:
        action = PageAction::Paste;
        break;
    case kCmdCut:
        action = PageAction::Cut;
        break;
    case kCmdSelectAll:
        action = PageAction::SelectAll;
        break;
    case kCmdUnselect:
        action = PageAction::Unselect;
        break;
    default:
        return htmldoc::E_FAIL; // the page is never editable: nothing to delete
    }
    // 1 supported, 2 enabled: every mapped action is supported. The engine keeps the actions'
    // states only while its own menu is up, so the page's state decides: the selection for a
    // copy, a loaded page for selecting; cut and paste only where the engine enables them, which
    // on a page that is never editable it does not.
    if (requiredFlags & 2) {
        bool enabled = m_pView->Action(action)->isEnabled();
        if (command == kCmdCopy)
            enabled = enabled || m_pView->HasSelection();
        else if (command == kCmdSelectAll || command == kCmdUnselect)
            enabled = !m_LoadPending;
        if (!enabled)
            return htmldoc::E_FAIL;
    }
    m_pView->Trigger(action);
    return htmldoc::S_OK;
}

void HTMLEditor::WatchFocusProxy() {
    QWidget* proxy = m_pViewWidget ? m_pViewWidget->focusProxy() : nullptr;
    if (proxy && focusProxy() != proxy)
        setFocusProxy(proxy);
    if (proxy == m_Watched)
        return;
    if (m_Watched)
        m_Watched->removeEventFilter(this);
    m_Watched = proxy;
    if (proxy)
        proxy->installEventFilter(this);
}

bool HTMLEditor::event(QEvent* event) {
    const bool result = Wnd<QWidget>::event(event);
    if (event->type() == QEvent::FocusIn)
        WatchFocusProxy();
    return result;
}

bool HTMLEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Watched && event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    // Copy and select all, the page menu's commands, come to the page even where the window
    // has a shortcut on their keys.
    if (watched == m_Watched && event->type() == QEvent::ShortcutOverride) {
        const int command = KeyCommand(static_cast<QKeyEvent*>(event));
        if (command == kCmdCopy || command == kCmdSelectAll) {
            event->accept();
            return true;
        }
    }
    if (watched == m_pViewWidget &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
         event->type() == QEvent::FocusIn))
        WatchFocusProxy();
    return Wnd<QWidget>::eventFilter(watched, event);
}

void HTMLEditor::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    if (m_pViewWidget)
        m_pViewWidget->setGeometry(rect());
}

int HTMLEditor::KeyCommand(const QKeyEvent* key) {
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
    return command;
}

bool HTMLEditor::HandleKey(QKeyEvent* key) {
    const int command = KeyCommand(key);
    if (command < 0)
        return false;
    ExecIfEnabled(command, 3, 0);
    return true;
}

void HTMLEditor::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void HTMLEditor::ShowContextMenu(const QPoint& globalPos) {
    if (!m_pViewWidget)
        return;
    QMenu menu(this);
    menu.addAction(m_pView->Action(webengine::PageAction::Copy));
    menu.addAction(m_pView->Action(webengine::PageAction::SelectAll));
    menu.exec(globalPos);
}

QVariant HTMLEditor::EvaluateScript(const QString& script, int timeoutMs) {
    if (!m_pViewWidget)
        return QVariant();
    // Shared with the callback, which the engine may still call after a wait that timed out.
    struct Answer {
        bool given = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    const QPointer<HTMLEditor> self(this);
    m_pView->RunScript(script, [answer, self](const QVariant& v) {
        answer->value = v;
        answer->given = true;
        if (self)
            self->WakeWaits();
    });
    WaitFor([&answer] { return answer->given; }, timeoutMs);
    return answer->given ? answer->value : QVariant();
}

namespace {

// Below this scale the letters of a report (16 pixels) get too small to read on a sheet.
constexpr double kReadableScale = 0.6;

// The CSS pixels (96 an inch) across the printable part of the sheet.
double SheetWidthPixels(const QPageLayout& layout) {
    return layout.paintRect(QPageLayout::Inch).width() * 96;
}

} // namespace

double HTMLEditor::SheetScale(const QPageLayout& layout) {
    const double sheet = SheetWidthPixels(layout);
    // The page laid out as wide as the sheet: how far its tables and pictures reach, with the
    // body's right margin; the page is left as it was.
    const QString script = QStringLiteral(
        "(function (w) { var r = document.documentElement; var s = r.getAttribute('style');"
        " r.style.width = w + 'px'; var left = r.getBoundingClientRect().left; var m = 0;"
        " document.querySelectorAll('table, img').forEach(function (e) {"
        " m = Math.max(m, e.getBoundingClientRect().right - left); });"
        " if (document.body) m += parseFloat(getComputedStyle(document.body).marginRight) || 0;"
        " if (s === null) r.removeAttribute('style'); else r.setAttribute('style', s);"
        " return m; })(%1)")
                               .arg(sheet, 0, 'f', 1);
    bool ok = false;
    const double reach = EvaluateScript(script).toDouble(&ok);
    // A pixel to spare for the rounding of the scaled layout.
    return ok && reach + 1 > sheet ? sheet / (reach + 1) : 1.0;
}

QPageLayout HTMLEditor::FitToSheet(QPageLayout layout, bool& scaled) {
    scaled = false;
    double scale = SheetScale(layout);
    if (scale < kReadableScale && layout.orientation() == QPageLayout::Portrait) {
        QPageLayout turned = layout;
        turned.setOrientation(QPageLayout::Landscape);
        const double across = SheetScale(turned);
        if (across > scale) {
            layout = turned;
            scale = across;
        }
    }
    // Every column on the sheet rather than cut at its edge: the whole page scaled down for the
    // print only, by a rule of the print medium that goes again once the print is done.
    if (scale < 1)
        scaled = EvaluateScript(
                     QStringLiteral("(function (z) { var rule = document.createElement('style');"
                                    " rule.media = 'print'; rule.textContent = 'html { zoom: ' + z + ' }';"
                                    " (document.head || document.documentElement).appendChild(rule);"
                                    " document.documentElement.keptPrintFit = rule; return true; })(%1)")
                         .arg(scale, 0, 'f', 4))
                     .toBool();
    return layout;
}

void HTMLEditor::EndFitToSheet(bool scaled) {
    if (scaled)
        EvaluateScript(
            QStringLiteral("(function () { var r = document.documentElement; var rule = r.keptPrintFit;"
                           " if (rule && rule.parentNode) rule.parentNode.removeChild(rule);"
                           " delete r.keptPrintFit; return true; })()"));
}

bool HTMLEditor::PrintTo(QPrinter* printer) {
    if (!printer)
        return false;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return PrintToPdfFile(printer->outputFileName(), printer->pageLayout());
    return PrintThroughEngine(printer);
}

bool HTMLEditor::PrintToPdfFile(const QString& file, const QPageLayout& layout) {
    if (!m_pViewWidget)
        return false;
    bool scaled = false;
    const QPageLayout sheet = FitToSheet(layout, scaled);
    m_PrintFinished = m_PrintOk = false;
    m_pView->PrintToPdf(file, sheet);
    WaitFor([this] { return m_PrintFinished; }, 120000);
    EndFitToSheet(scaled);
    return m_PrintFinished && m_PrintOk;
}

bool HTMLEditor::PrintThroughEngine(QPrinter* printer) {
    if (!m_pViewWidget)
        return false;
    bool scaled = false;
    const QPageLayout::Orientation orientation = printer->pageLayout().orientation();
    printer->setPageOrientation(FitToSheet(printer->pageLayout(), scaled).orientation());
    m_PrintFinished = m_PrintOk = false;
    m_pView->Print(printer);
    WaitFor([this] { return m_PrintFinished; }, 120000);
    EndFitToSheet(scaled);
    printer->setPageOrientation(orientation);
    return m_PrintFinished && m_PrintOk;
}
