/*
 * Opens the assistant's web page in a window of its own and hands it a set of named text values.
 * The callers collect the values in a parameter list, BuildAssistantScript turns the list into a
 * script that defines window.AppParams, and CWebView2Child gives this script to the web view
 * before it loads the address. If the view cannot be created or its render process dies, the plain
 * address goes to the desktop's opener, without the values. Machine data in the list is exported
 * from the tree as JSON text.
 */
#include "advisor/web/AssistantWindow.h"

#include "advisor/AdvisorDlg.h"
#include "controls/web/WebEngineApi.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/texts/StrMenu.h"
#include "database/I_Db.h"
#include "model/cells/CellAdvisorJson.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/ScreenFit.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QPainter>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Inside a backquoted template literal: backslash, backquote and "${" are escaped.
QString TemplateLiteral(const QString& value) {
    // Unescaped, a backquote would end the literal and ${ would start an expression. A lone $
    // needs nothing: $5 stays as it is, while ${x} gets a backslash before the $.
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' || c == u'`' || (c == u'$' && i + 1 < value.size() && value[i + 1] == u'{'))
            out += u'\\';
        out += c;
    }
    return out;
}

QString CompactJson(const Json::Value& value) {
    QString text;
    JsonValueToText(value, text, false);
    return text;
}

} // namespace

AssistantParams MakeAssistantParams(const QString& launchSurface) {
    return {{QStringLiteral("pellan_version"), QStringLiteral("1.1")},
            {QStringLiteral("launch_surface"), launchSurface}};
}
void AddQuestion(AssistantParams& p, const QString& text) {
    p.emplace_back(QStringLiteral("question"), text);
}
void AddAdvisorData(AssistantParams& p, const QString& text) {
    p.emplace_back(QStringLiteral("advisor_data"), text);
}
void AddData(AssistantParams& p, const QString& text) {
    p.emplace_back(QStringLiteral("data"), text);
}
void AddUser(AssistantParams& p) {
    Json::Value user(Json::objectValue);
    user["name"] = GetWindowsUserName().toStdString();
    user["pc"] = GetComputerNameText().toStdString();
    p.emplace_back(QStringLiteral("user"), CompactJson(user));
}
void AddUserAllowedData(AssistantParams& p, bool allowed) {
    p.emplace_back(QStringLiteral("user_allowed_data"),
                   allowed ? QStringLiteral("true") : QStringLiteral("false"));
}

// Keys are written without quotes and must be valid JavaScript names. Each value becomes a string,
// so the page receives the user JSON and the true or false flag as text too. An empty list gives
// an empty script.
QString BuildAssistantScript(const AssistantParams& params) {
    QStringList members;
    for (const auto& [key, value] : params)
        members << key + QStringLiteral(": `") + TemplateLiteral(value) + QStringLiteral("`");
    if (members.isEmpty())
        return {};
    return QStringLiteral("window.AppParams = {") + members.join(QStringLiteral(", ")) + QStringLiteral("};");
}

QString AssistantDebugText(const QString& url, const AssistantParams& params) {
    QString text = QStringLiteral("Url:") + url + QStringLiteral("\r\n");
    for (const auto& [key, value] : params)
        text += QStringLiteral("==========\r\n") + key + QStringLiteral(":") + value + QStringLiteral("\r\n");
    return text;
}

QString DumpAssistantParams(const QString& text) {
    const QString path = QDir(GetSystemTempPath())
                             .filePath(QStringLiteral("dotaz_") + FormatMsTimeStamp(GetLocalTimeMs()) +
                                       QStringLiteral(".txt"));
    WriteAssistantDump(path, text);
    // Opened also when the write failed, as the editor then says so.
    platform::ShellOpen(path);
    return path;
}

bool WriteAssistantDump(const QString& path, const QString& text) {
    // The text holds user, computer and machine data in a shared folder: a file of our own,
    // never through a link planted at its name, readable by the user only.
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the open fail if the name exists, which is why an old file is removed first.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QString body = text;
    // Going through \n first keeps an existing \r\n from turning into \r\r\n.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // UTF-16 little endian: the mark FF FE, then the low byte of each unit before the high one, so
    // the letter A is written as 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : body) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    qsizetype written = 0;
    // A write may take fewer bytes than asked, so the rest is offered again. An error ends the
    // loop, and the short count then makes the function return false, with the partial file left
    // in place.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == bytes.size();
}

Json::Value BuildItemAiData(I_Db* db, I_DB_TreeItem* item, bool single,
                            const std::map<const CDataCell*, int32_t>& records) {
    Json::Value data(Json::objectValue);
    SYSTEMTIME now;
    GetLocalSystemTime(now);
    data["created_at"] = FormatSystemTime(now, false).toStdString();
    data["tree_item_type"] = "root";
    data["database"] = db ? db->GetName().toStdString() : std::string();
    Json::Value tree(Json::arrayValue);
    // An item that is null or no branch yields an empty tree array, so the member is present in
    // each case.
    if (auto* branch = dynamic_cast<CBranch*>(item)) {
        AdvisorRecordSelection selection;
        // The record map is applied just for a single machine; otherwise the default selection is
        // exported.
        if (single) {
            selection.mode = AdvisorRecordSelection::kUseMap;
            selection.records = records;
        }
        tree.append(branch->ExportTreeJson(selection));
    }
    data["tree"] = tree;
    return data;
}

QString BuildMachinesAiData(I_Db* db, const std::vector<I_DB_TreeItem*>& machines, bool single,
                            const std::map<const CDataCell*, int32_t>& records) {
    Json::Value all(Json::objectValue);
    // The lock starts empty, so a null db is accepted. Once taken, it covers the export of all
    // machines and is released on return.
    std::unique_lock<std::recursive_mutex> lock;
    if (db)
        lock = db->LockTree();
    // The path is the key: null machines are skipped, and of two machines with the same path the
    // later replaces the earlier.
    for (I_DB_TreeItem* machine : machines)
        if (machine)
            all[GetTreeItemPath(machine, false).toStdString()] =
                BuildItemAiData(db, machine, single, records);
    return CompactJson(all);
}

// --- The window ---

bool& CWebView2Child::ForceFallbackForTest() {
    // One flag for the whole process, handed out by reference so that a test can set it before
    // opening a window.
    static bool force = false;
    return force;
}

// The window deletes itself on close, so it must be created with new, and a kept pointer is
// invalid afterwards. The host has to exist before CreateWebView, which puts the view into it.
CWebView2Child::CWebView2Child(const QString& title, const QString& url, const AssistantParams& params)
    : m_Url(url), m_Params(params) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/ICON/128.svg")));
    resize(1000, 720);
    m_pHost = new QWidget(this);
    m_pHost->setObjectName(QStringLiteral("1"));
    m_pHost->setGeometry(rect());
    CreateWebView();
}

// Qt would otherwise delete the child widgets in the base class destructor, when the members used
// by the callbacks are already destroyed.
CWebView2Child::~CWebView2Child() {
    // Before this object is gone: the view's callbacks reach it.
    if (m_pView)
        delete m_pView->Widget();
    m_pView = nullptr;
}

QWebEngineView* CWebView2Child::View() const {
    return m_pView ? m_pView->View() : nullptr;
}

void CWebView2Child::CreateWebView() {
    m_Script = BuildAssistantScript(m_Params);
    if (g_UserGlobalSettings.IsAdvisorDebug())
        DumpAssistantParams(AssistantDebugText(m_Url, m_Params));
    if (ForceFallbackForTest()) {
        OpenInBrowser();
        return;
    }
    webengine::ViewSetup setup;
    // Each window its own profile that keeps nothing on disk.
    setup.ownProfile = true;
    setup.documentScript = m_Script;
    // The callbacks test m_pView because they are set up before it is assigned.
    setup.loadStarted = [this] {
        m_bLoading = false;
        if (m_pView)
            m_pView->Widget()->show();
        update();
    };
    setup.loadFinished = [this](bool ok) {
        // Only the assistant's first page: later navigations are the page's own business.
        if (ok) {
            m_bLoaded = true;
            m_bUnreachable = false;
        } else if (!m_bLoaded) {
            m_bUnreachable = true;
            if (m_pView)
                m_pView->Widget()->hide();
        }
        update();
    };
    setup.renderProcessTerminated = [this](bool abnormal) {
        if (abnormal)
            OpenInBrowser();
    };
    m_pView = ::CreateWebView(m_pHost, setup);
    if (!m_pView) {
        OpenInBrowser();
        return;
    }
    m_pView->Widget()->setGeometry(m_pHost->rect());
    // Hidden until a load starts, so that paintEvent can show its loading text meanwhile.
    m_pView->Widget()->hide();
    m_pView->Load(QUrl(m_Url));
}

void CWebView2Child::OpenInBrowser() {
    // With this set, paintEvent draws "Not supported", and that text wins over the one for an
    // unreachable page.
    m_nFailed = 1;
    if (m_pView)
        m_pView->Widget()->hide();
    // An address, not a file: straight to the desktop's opener.
    platform::GetShellLauncher().StartDetached(QStringLiteral("xdg-open"), {m_Url});
    update();
}

void CWebView2Child::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    // No layout manages the host and the view, so both are sized by hand.
    if (m_pHost)
        m_pHost->setGeometry(rect());
    if (m_pView)
        m_pView->Widget()->setGeometry(m_pHost->rect());
}

void CWebView2Child::paintEvent(QPaintEvent*) {
    if (m_pView && m_pView->Widget()->isVisible() && !m_nFailed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(200, 200, 200));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(QColor(80, 80, 80));
    if (m_bUnreachable && !m_nFailed) {
        painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("The assistant cannot be reached at %1. Check the network "
                                        "connection, then open the assistant again.")
                             .arg(QUrl(m_Url).host()));
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     m_nFailed ? QStringLiteral("Not supported") : QStringLiteral("Loading..."));
}

CWebView2Child* OpenAssistantWindow(const QString& title, const QString& url, const AssistantParams& params) {
    auto* window = new CWebView2Child(title, url, params);
    // Its size asks for 1000 x 720: a smaller screen gets a window that fits it. Placed by the
    // program, as a window manager's own placement may put its bottom below the screen.
    window->winId();
    platform::ui::CentreInWorkArea(window);
    window->show();
    // The size of the frame added by the window manager is not known until the window is shown, so
    // this correction comes after show.
    platform::ui::KeepFrameOnScreen(window);
    return window;
}

CWebView2Child* OpenPellanHelp() {
    AssistantParams p = MakeAssistantParams(QStringLiteral("orvex_help"));
    AddQuestion(p, QStringLiteral("Pellan PRO"));
    AddUser(p);
    AddUserAllowedData(p, false);
    return OpenAssistantWindow(g_strMenu.Pellan, GetAiUrlPro(g_UserGlobalSettings), p);
}

CWebView2Child* OpenAdvisorChat(CAdvisorDlg& dlg) {
    QString report = dlg.GetReportText();
    AssistantParams p = MakeAssistantParams(QStringLiteral("orvex_advisor_report_ai_chat"));
    AddQuestion(p, QStringLiteral("Pellan PRO"));
    // Only with a setting of 1 do the report and the machine data go along. Otherwise the same
    // keys are sent with empty text, so the page finds the same members either way.
    if (GetAiContext(g_UserGlobalSettings) == 1) {
        report.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
        // With one machine the export is tied to the records listed in analysedCells; with several
        // the map stays empty and is not applied.
        const bool single = dlg.machines.size() == 1;
        std::map<const CDataCell*, int32_t> records;
        if (single)
            for (const auto& [cell, id] : dlg.analysedCells)
                records[cell] = id;
        AddAdvisorData(p, report);
        AddData(p, BuildMachinesAiData(dlg.db, dlg.machines, single, records));
        AddUser(p);
        AddUserAllowedData(p, true);
    } else {
        AddAdvisorData(p, QString());
        AddData(p, QString());
        AddUser(p);
        AddUserAllowedData(p, false);
    }
    return OpenAssistantWindow(g_strMenu.Pellan + QStringLiteral(" Pro"), GetAiUrlPro(g_UserGlobalSettings),
                               p);
}
