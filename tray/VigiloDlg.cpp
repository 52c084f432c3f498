/*
 * Shows databases and devices in two lists, colours the tray icon by their state and answers the
 * menus. A one-second timer counts up to a refresh; a worker thread then fills the shared poll
 * state and posts a message, on which the GUI thread joins it, copies the results, redraws and
 * starts the timer again. The same step may start an export on a detached thread. OnInitDialog
 * reads the settings before it makes the controls. The threads own shared state instead of using
 * the dialog, so the destructor can leave a stuck one behind.
 */
#include "tray/VigiloDlg.h"

#include "core/FileUtils.h"
#include "core/IniFile.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/gui/KeyState.h"
#include "core/gui/PostedMessage.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/MessageBox.h"
#include "tray/ReportCtrl.h"
#include "tray/TrayUtils.h"
#include "tray/VigiloApp.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QSaveFile>

#include <chrono>

using namespace platform::ui;

namespace {

constexpr int kLogLimitThousands = 300;
constexpr int kBalloonTimeoutMs = 10000;
// Ids need to differ within one menu only: 1001 is used in both, and each menu is answered by its
// own handler.
constexpr int kMenuShowHide = 1001;
constexpr int kMenuExit = 1002;
// Base of the language entries: the language at index 3 gets 2003. Fixed ids have to stay below
// it.
constexpr int kMenuLanguage = 2000;
constexpr int kMenuDownloadJson = 1001;
constexpr int kMenuAddToStartup = 1003;
constexpr int kMenuRemoveFromStartup = 1004;
constexpr int kMenuOpenStartupFolder = 1005;
const QString kSection = QStringLiteral("Vigilo");

constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;

// Template 102: the three placeholders that the lists and the status bar take the places of.
const DialogItem kItems[] = {
    {CVigiloDlg::kDatabaseListId, ControlKind::Custom, 0, 7, 7, 425, 78, ""},
    {CVigiloDlg::kDeviceListId, ControlKind::Custom, 0, 7, 92, 425, 138, ""},
    {CVigiloDlg::kStatusBarId, ControlKind::Custom, 0, 0, 237, 432, 14, ""},
};
const DialogTemplate kTemplate = {"Vigilo",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
                                      WS_VISIBLE,
                                  439,
                                  251,
                                  "MS Shell Dlg",
                                  8,
                                  kItems};

// The id travels in the action's data, where TrackMenu reads it back.
QAction* AddCommand(QMenu& menu, const QString& text, int id) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}

} // namespace

// --- the status bar ---

CTrayStatusBar::CTrayStatusBar(QWidget* parent) : QWidget(parent) {
    for (QLabel*& part : m_parts) {
        // Children of this widget, so Qt deletes them and the array holds plain pointers.
        part = new QLabel(this);
        part->setFrameShape(QFrame::Panel);
        part->setFrameShadow(QFrame::Sunken);
    }
}

void CTrayStatusBar::SetPaneText(int part, const QString& text) {
    if (part >= 0 && part < 3)
        m_parts[part]->setText(text);
}

QString CTrayStatusBar::GetPaneText(int part) const {
    return part >= 0 && part < 3 ? m_parts[part]->text() : QString();
}

void CTrayStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first two panes take 150 and 90 pixels and the third the rest from 240 on. The minimum
    // of 241 keeps that rest at 1 or more: a width of 200 gives 1, a width of 500 gives 260.
    const int right = std::max(width(), 241);
    m_parts[0]->setGeometry(0, 0, 150, height());
    m_parts[1]->setGeometry(150, 0, 90, height());
    m_parts[2]->setGeometry(240, 0, right - 240, height());
}

// --- the dialog ---

CVigiloDlg::CVigiloDlg(QWidget* parent) : Dialog(&kTemplate, parent) {
    // Filled in the order of StatusIconIndex, because SeverityImageIndex results are used as
    // positions in this vector.
    for (int i = 0; i < 4; ++i)
        m_icons.push_back(StatusIcon(i));
    m_poll->owner = this;
}

// The refresh worker ends first, then the icon goes, then the export is waited for and the log
// closed. Each of the two thread waits lasts kEndWaitMs at most, so a refresh or an export that
// hangs cannot keep the program from ending.
CVigiloDlg::~CVigiloDlg() {
    if (m_worker.joinable()) {
        std::unique_lock held(m_poll->lock);
        // Cleared under the lock that RunPoll holds while posting, so from here on no message can
        // be sent to a dialog that is going away.
        m_poll->owner = nullptr;
        const bool ended = m_poll->changed.wait_for(held, std::chrono::milliseconds(kEndWaitMs),
                                                    [this] { return !m_poll->running; });
        held.unlock();
        if (ended) {
            m_worker.join();
        } else {
            m_log.Error(QStringLiteral("Refresh did not end within %1 ms - not waited for").arg(kEndWaitMs));
            // A thread object destroyed while joinable would terminate the program. The worker
            // goes on with the poll state through its own pointer.
            m_worker.detach();
        }
    }
    if (m_trayIcon)
        m_trayIcon->Remove();
    // The export task writes to the log: it ends first, or keeps the log open for itself.
    if (WaitForExport())
        m_log.CloseFile();
}

// True also when no export was ever started. On false the destructor leaves the log open, because
// the export thread still writes to it.
bool CVigiloDlg::WaitForExport() {
    if (!m_export)
        return true;
    std::unique_lock held(m_export->lock);
    if (m_export->changed.wait_for(held, std::chrono::milliseconds(kEndWaitMs),
                                   [this] { return m_export->done; }))
        return true;
    held.unlock();
    m_log.Error(
        QStringLiteral("Export Data to File - did not end within %1 ms - not waited for").arg(kEndWaitMs));
    return false;
}

bool CVigiloDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // Runs before the language is chosen, so the banner carries the built-in title.
    SetupLog();
    QString code;
    if (!ReadLanguageSetting(code))
        code = QStringLiteral("eng");
    // When the choice fails the English defaults stay in place, so the result needs no check.
    m_texts.SelectLanguage(GetModuleDirectory(), code);
    int show = 0;
    ReadShowOnStart(show);
    // Only 1 shows the window at the start; a missing setting or another number keeps it behind
    // the icon.
    m_visible = show == 1 ? 1 : 0;
    ReadExportEnabled(m_exportEnabled);
    int seconds = 0;
    ReadExportIntervalSec(seconds);
    // 30 seconds become 30000. With no setting this stays 0, which StartExportIfDue takes as no
    // export.
    m_exportIntervalMs = seconds * 1000;
    if (!ReadExportPath(m_exportFolder))
        m_exportFolder = GetDefaultExportFolder();
    if (!ReadExportFileName(m_exportFileName))
        m_exportFileName = QStringLiteral("Vigilo");
    // Comes after the language choice, since the column titles are taken from the texts once,
    // here.
    CreateControls();
    setWindowIcon(m_icons[kIconBlue]);
    m_trayIcon = CreateTrayIcon();
    // Connected before the icon is added, so its first event already has a handler. The 1 is the
    // value OnTrayNotify asks for.
    m_trayIcon->onNotify = [this](uint32_t event) { OnTrayNotify(1, event); };
    UpdateTrayIcon(true);
    // Starts the first refresh at once instead of after a full count. The timer started next
    // already runs beside it.
    PollTick(true);
    StartPollTimer();
    if (m_dbList)
        m_dbList->setFocus();
    return false;
}

void CVigiloDlg::SetupLog() {
    // Errors only, unless the settings name another level.
    int level = CTrayLog::kLevelError;
    ReadLogLevel(level);
    // Beside the other programs' logs, whatever folder the tray's settings come from.
    m_log.Open(CombinePath(ReadDataFolder(), QStringLiteral("Log")), QStringLiteral("Vigilo"), level,
               kLogLimitThousands);
    m_log.WriteStartBanner(m_texts.m_title, QString());
}

// A list that cannot be made ends the set-up early and leaves the later members unset. That is why
// the other methods test the lists and the status bar before they use them.
void CVigiloDlg::CreateControls() {
    m_dbList = CReportCtrl::Create(this, kDatabaseListId);
    if (!m_dbList)
        return;
    m_deviceList = CReportCtrl::Create(this, kDeviceListId);
    if (!m_deviceList)
        return;
    const int w = m_dbList->GetWidth();
    m_dbList->AddColumn(m_texts.m_database, int(w * 0.4));
    m_dbList->AddColumn(m_texts.m_state, int(w * 0.45));
    // The shares add up to the whole width, less 2 pixels taken off the last column: a width of
    // 500 gives 125, 100, 125 and 148.
    const int dw = m_deviceList->GetWidth();
    m_deviceList->AddColumn(m_texts.m_deviceName, int(dw * 0.25));
    m_deviceList->AddColumn(m_texts.m_netId, int(dw * 0.2));
    m_deviceList->AddColumn(m_texts.m_state, int(dw * 0.25));
    m_deviceList->AddColumn(m_texts.m_lastDownload, int(dw * 0.3) - 2);
    m_dbList->SetIcons(m_icons);
    m_deviceList->SetIcons(m_icons);
    connect(m_dbList, &CReportCtrl::selectionChangedTo, this, [this](int id) { OnListSelectionChanged(id); });
    connect(m_deviceList, &CReportCtrl::selectionChangedTo, this,
            [this](int id) { OnListSelectionChanged(id); });
    connect(m_dbList, &CReportCtrl::rightClicked, this, [this] { OnDatabaseListRightClick(); });
    connect(m_deviceList, &CReportCtrl::rowDoubleClicked, this,
            [this](int, int row) { OnDeviceDoubleClick(row); });
    QWidget* placeholder = GetDlgItem(kStatusBarId);
    if (!placeholder)
        return;
    const QRect rect = placeholder->geometry();
    placeholder->hide();
    // Renamed because the status bar takes over this object name; with two children of one name a
    // lookup could return the hidden one.
    placeholder->setObjectName(QString::number(kStatusBarId) + QStringLiteral("-placeholder"));
    m_statusBar = new CTrayStatusBar(this);
    m_statusBar->setObjectName(QString::number(kStatusBarId));
    // Takes the top from the placeholder but reaches across the full width and down to the bottom
    // edge.
    m_statusBar->setGeometry(0, rect.y(), width(), height() - rect.y());
    m_statusBar->show();
}

// --- settings ---

QString CVigiloDlg::GetTrayDataFolder() const {
    // Gives an empty text when the program's folder is unknown, the fallback folder when paths.ini
    // or its Data value is missing, and otherwise the folder named there, created if need be. It
    // is empty again when that folder cannot be made. Worked out anew at each call, so nothing
    // here goes stale when paths.ini changes.
    const QString program = GetModuleDirectory();
    if (program.isEmpty() || !PathExistsAttr(program))
        return {};
    const QString pathsIni = program + QStringLiteral("paths.ini");
    if (!PathExistsAttr(pathsIni))
        return GetFallbackFolder();
    QString value;
    if (!IniFile(pathsIni).ReadString(QStringLiteral("Paths"), QStringLiteral("Data"), value))
        return GetFallbackFolder();
    // As the other programs read it, so that all of them find the same cfg.ini.
    const QString folder = ResolveDataFolderValue(value);
    if (!PathExistsAttr(folder))
        CreateFolderTree(folder);
    return PathExistsAttr(folder) ? folder : QString();
}

QString CVigiloDlg::GetFallbackFolder() const {
    QString documents;
    if (!GetShellFolderPath(CSIDL_PERSONAL, documents) || documents.isEmpty())
        return {};
    // The last part is the title text, which a language file may replace. The folder is neither
    // looked for nor made here.
    return CombinePath(documents, m_texts.m_title);
}

// Prefers "Temp" below the data folder and creates it when missing; the fallback folder serves
// when that does not work out.
QString CVigiloDlg::GetDefaultExportFolder() const {
    const QString data = GetTrayDataFolder();
    if (!data.isEmpty()) {
        const QString temp = CombinePath(data, QStringLiteral("Temp"));
        if (!PathExistsAttr(temp))
            CreateFolderTree(temp);
        if (PathExistsAttr(temp))
            return temp;
    }
    return GetFallbackFolder();
}

// Without a data folder or a cfg.ini the value is left as it was, so callers can put a default in
// first.
bool CVigiloDlg::ReadSetting(const QString& key, QString& value) const {
    const QString data = GetTrayDataFolder();
    if (data.isEmpty())
        return false;
    const QString cfg = CombinePath(data, QStringLiteral("cfg.ini"));
    return PathExistsAttr(cfg) && IniFile(cfg).ReadString(kSection, key, value);
}

bool CVigiloDlg::ReadIntSetting(const QString& key, int& value) const {
    const QString data = GetTrayDataFolder();
    if (data.isEmpty())
        return false;
    const QString cfg = CombinePath(data, QStringLiteral("cfg.ini"));
    return PathExistsAttr(cfg) && IniFile(cfg).ReadInt(kSection, key, value);
}

bool CVigiloDlg::ReadLanguageSetting(QString& code) const {
    if (ReadSetting(QStringLiteral("Language"), code))
        return true;
    // No language under the tray's own section: the "Param" value of the "Language" section is
    // tried instead.
    const QString data = GetTrayDataFolder();
    QString param;
    if (data.isEmpty() || !IniFile(CombinePath(data, QStringLiteral("cfg.ini")))
                               .ReadString(QStringLiteral("Language"), QStringLiteral("Param"), param))
        return false;
    // The code stands between the first semicolon and the first dot. In "x;eng.lng" they are at 1
    // and 5, so 3 characters from position 2 give "eng". "a.b;eng.lng" is refused, since its first
    // dot comes before the semicolon.
    const qsizetype semicolon = param.indexOf(u';');
    const qsizetype dot = param.indexOf(u'.');
    if (semicolon < 0 || dot < 0 || semicolon > dot)
        return false;
    const QString found = param.mid(semicolon + 1, dot - semicolon - 1);
    // The same lower bound as in SaveLanguageSetting. The caller's code is not touched until all
    // tests have passed.
    if (found.size() < 2)
        return false;
    code = found;
    return true;
}

// The folder has to exist already; only a missing cfg.ini is created. The result is that of the
// write itself, and the menu shows a message when it is false.
bool CVigiloDlg::SaveLanguageSetting(const QString& code) const {
    const QString data = GetTrayDataFolder();
    if (code.size() < 2 || data.isEmpty() || !PathExistsAttr(data))
        return false;
    const QString cfg = CombinePath(data, QStringLiteral("cfg.ini"));
    if (!PathExistsAttr(cfg))
        CreateEmptyFile(cfg);
    return IniFile(cfg).WriteString(kSection, QStringLiteral("Language"), code);
}

bool CVigiloDlg::ReadShowOnStart(int& value) const {
    return ReadIntSetting(QStringLiteral("ShowOnStart"), value);
}

bool CVigiloDlg::ReadExportEnabled(int& value) const {
    const QString data = GetTrayDataFolder();
    if (data.isEmpty())
        return false;
    const QString cfg = CombinePath(data, QStringLiteral("cfg.ini"));
    bool enabled = false;
    // Only 0 and 1 count; another number leaves the default.
    if (!PathExistsAttr(cfg) || !IniFile(cfg).ReadBool(kSection, QStringLiteral("ExpDmDat"), enabled))
        return false;
    value = enabled ? 1 : 0;
    return true;
}

bool CVigiloDlg::ReadExportIntervalSec(int& value) const {
    return ReadIntSetting(QStringLiteral("ExpIntSec"), value);
}

bool CVigiloDlg::ReadExportPath(QString& value) const {
    return ReadSetting(QStringLiteral("ExpPath"), value);
}

bool CVigiloDlg::ReadExportFileName(QString& value) const {
    return ReadSetting(QStringLiteral("ExpFileName"), value);
}

bool CVigiloDlg::ReadLogLevel(int& value) const {
    return ReadIntSetting(QStringLiteral("LogLevel"), value);
}

// --- window, tray icon and menus ---

void CVigiloDlg::setVisible(bool visible) {
    // While m_visible is 0 a request to show is refused, wherever it comes from, so the window can
    // run modally without appearing. Code that wants it on the screen sets m_visible to 1 before
    // show(). Once the end has begun the test no longer applies.
    if (visible && m_visible == 0 && !m_ending)
        return;
    if (!visible && !m_ending) {
        // Hidden behind the icon: the modal run goes on.
        QWidget::setVisible(false);
        return;
    }
    Dialog::setVisible(visible);
}

// Takes effect once, so a SIGTERM during an exit already under way changes nothing. m_ending has
// to be set before the dialog is closed, because setVisible and closeEvent would otherwise treat
// it as hiding.
void CVigiloDlg::EndRun(int code) {
    if (m_ended)
        return;
    m_ended = true;
    m_ending = true;
    // A modal run ends only through a visible dialog; it is not put on the screen for that.
    if (!isVisible()) {
        setAttribute(Qt::WA_DontShowOnScreen);
        Dialog::setVisible(true);
    }
    EndDialog(code);
}

// A close while ending is accepted. A close from the window system hides the window, or asks about
// the exit when there is no icon. With Ctrl held, or when the program itself calls close(), the
// run ends without a question.
void CVigiloDlg::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    event->ignore();
    if (event->spontaneous() && !IsCtrlKeyDown()) {
        // Without a notification area no icon brings a hidden window back, and a second start
        // gives way to this one: the close box asks to end the program instead.
        if (m_iconFailed) {
            ConfirmExit(false);
            return;
        }
        m_visible = 0;
        hide();
        return;
    }
    EndRun(IDOK);
}

bool CVigiloDlg::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType()) {
        const auto* message = static_cast<PostedMessageEvent*>(event);
        // Here the worker's result reaches the GUI thread; the worker itself must not touch
        // widgets.
        if (message->message() == CKxProcessList::kRefreshDoneMessage) {
            OnPollFinished(message->wParam(), message->lParam());
            return true;
        }
    }
    return Dialog::event(event);
}

void CVigiloDlg::ConfirmExit(bool force) {
    // The question appears only when the end is not forced and Ctrl is up. A hidden window cannot
    // serve as its parent, so none is given then.
    if (force || IsCtrlKeyDown() ||
        ShowMessageBox(isVisible() ? this : nullptr, m_texts.m_reallyClose, m_texts.m_exit,
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndRun(IDOK);
}

void CVigiloDlg::UpdateTrayIcon(bool balloon) {
    // After a failed first add no further try is made, and closeEvent stops hiding the window.
    if (!m_trayIcon || m_iconFailed)
        return;
    TrayIconData data;
    // The same mapping as for the list rows: severity 1 gives index 1, green, and severity 2 gives
    // index 0, blue.
    data.icon = m_icons[size_t(SeverityImageIndex(m_displayed.OverallSeverity()))];
    data.tip = m_texts.m_title.left(127);
    data.balloon = balloon;
    if (balloon) {
        data.balloonText = (m_texts.m_title + u' ' + m_texts.m_runInTray + u'.').left(255);
        data.balloonTitle = m_texts.m_title.left(63);
        data.balloonTimeoutMs = kBalloonTimeoutMs;
    }
    bool ok = false;
    // Remembered before the call because the two failures differ: a failed add brings up the
    // window, while a failed change is only logged and the next refresh tries again.
    const bool adding = !m_iconAdded;
    if (adding) {
        m_log.Info(QStringLiteral("Adding the Icon into Tray Area"));
        ok = m_trayIcon->Add(data);
    } else {
        ok = m_trayIcon->Modify(data);
    }
    if (ok) {
        m_iconAdded = true;
        return;
    }
    m_log.Error(QStringLiteral("Unable to Set Tray Icon (last error 0)"));
    if (adding) {
        // No notification area: the window is the only way to the program.
        m_iconFailed = true;
        // Has to be 1 before show(), which setVisible would refuse otherwise.
        m_visible = 1;
        show();
    }
}

// Goes by what is on the screen and sets m_visible to match, as setVisible decides by it.
void CVigiloDlg::ToggleWindow() {
    if (isVisible()) {
        m_visible = 0;
        hide();
        return;
    }
    m_visible = 1;
    show();
    raise();
    activateWindow();
}

void CVigiloDlg::OnTrayNotify(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 1)
        return;
    if (uint32_t(lParam) == ITrayIcon::kDoubleClick)
        ToggleWindow();
    else if (uint32_t(lParam) == ITrayIcon::kContextMenu)
        ShowTrayMenu(QCursor::pos());
}

// Blocks until the menu is closed. 0 stands for a menu dismissed without a choice, so no command
// may have that id.
int CVigiloDlg::TrackMenu(QMenu& menu, const QPoint& at) {
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

void CVigiloDlg::ShowTrayMenu(const QPoint& at) {
    QMenu menu(this);
    AddCommand(menu, m_texts.m_showHide, kMenuShowHide);
    // With one language or none there is nothing to choose, and the submenu is left out.
    if (m_texts.GetLanguageCount() > 1) {
        menu.addSeparator();
        QMenu* languages = menu.addMenu(m_texts.m_language);
        for (int i = 0; i < m_texts.GetLanguageCount(); ++i) {
            LanguageInfo language;
            m_texts.GetLanguage(i, language);
            QAction* action = AddCommand(*languages, language.fullName, kMenuLanguage + i);
            action->setCheckable(true);
            action->setChecked(m_texts.IsCurrentLanguage(language));
        }
    }
    menu.addSeparator();
    AddCommand(menu, m_texts.m_exit, kMenuExit);
    activateWindow();
    const int command = TrackMenu(menu, at);
    if (command == kMenuShowHide) {
        ToggleWindow();
    } else if (command == kMenuExit) {
        ConfirmExit(false);
    } else if (command >= kMenuLanguage && command < kMenuLanguage + m_texts.GetLanguageCount()) {
        LanguageInfo language;
        // Takes the base off again: command 2003 is the language at index 3, in the order the menu
        // was filled.
        m_texts.GetLanguage(command - kMenuLanguage, language);
        // SaveLanguageSetting refuses codes this short, so such an entry does nothing instead of
        // reporting a failed save.
        if (language.shortName.size() >= 2) {
            // A restart would come back in the old language.
            if (!SaveLanguageSetting(language.shortName)) {
                ShowMessageBox(this, m_texts.m_languageNotSaved, m_texts.m_title, MB_OK | MB_ICONERROR);
                return;
            }
            // Only the window the application runs may ask it for a restart; another one just
            // ends.
            if (CVigiloApp* app = CVigiloApp::Instance(); app && app->GetDialog() == this)
                app->RequestRestart();
            else
                ConfirmExit(true);
        }
    }
}

// The menu opens only while the key that IsOem3KeyDown tests is held; a plain right click does
// nothing.
void CVigiloDlg::OnDatabaseListRightClick() {
    if (!IsOem3KeyDown())
        return;
    QMenu menu(this);
    AddCommand(menu, m_texts.m_downloadJson, kMenuDownloadJson);
    menu.addSeparator();
    AddCommand(menu, m_texts.m_addToStartup, kMenuAddToStartup);
    AddCommand(menu, m_texts.m_removeFromStartup, kMenuRemoveFromStartup);
    AddCommand(menu, m_texts.m_openStartupFolder, kMenuOpenStartupFolder);
    menu.addSeparator();
    AddCommand(menu, m_texts.m_exit, kMenuExit);
    switch (TrackMenu(menu, QCursor::pos())) {
    case kMenuDownloadJson:
        DownloadStatusFiles();
        break;
    case kMenuAddToStartup:
        if (!AddStartupShortcut())
            ShowMessageBox(
                this,
                QStringLiteral("Failed to add shortcut to Startup folder. Make sure the application was "
                               "running as an administrator."),
                QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        break;
    case kMenuRemoveFromStartup: {
        const QString shortcut = GetStartupShortcutPath();
        // A shortcut that is not there needs no removing and brings no message.
        if (!shortcut.isEmpty() && PathExistsAttr(shortcut) && !QFile::remove(shortcut))
            ShowMessageBox(
                this,
                QStringLiteral("Failed to remove shortcut from Startup folder. Make sure the application "
                               "was running as an administrator."),
                QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        break;
    }
    case kMenuOpenStartupFolder: {
        const QString folder = GetCommonStartupFolder();
        if (!folder.isEmpty() && PathExistsAttr(folder))
            ShellOpenDefault(folder);
        break;
    }
    case kMenuExit:
        ConfirmExit(false);
        break;
    default:
        break;
    }
}

// Adding and removing both take the path from here, which is how the link is found again: the
// title "Vigilo" gives "Vigilo.desktop". A different title text leads to a different file.
QString CVigiloDlg::GetStartupShortcutPath() const {
    const QString folder = GetCommonStartupFolder();
    QString path;
    if (folder.isEmpty() || !PathExistsAttr(folder) ||
        !BuildFileName(folder, m_texts.m_title, QStringLiteral("desktop"), path))
        return {};
    return path;
}

bool CVigiloDlg::AddStartupShortcut() {
    const QString program = GetModulePath();
    if (program.isEmpty() || !PathExistsAttr(program))
        return false;
    // Without a start-up folder the path is empty and the call returns false, which the menu
    // reports.
    return CreateShortcutLink(program, GetStartupShortcutPath(), QString());
}

// --- refresh ---

void CVigiloDlg::StartPollTimer() {
    // Starts the count afresh. When the running timer cannot be stopped it simply goes on, with
    // the count it has.
    if (m_timerRunning && !KillTimer(kTimerId))
        return;
    m_tickCount = 0;
    m_timerRunning = SetTimer(kTimerId, 1000);
}

void CVigiloDlg::OnTimer(uintptr_t id) {
    if (id == kTimerId)
        PollTick(false);
}

// With m_ticksPerPoll at 10, ten ticks raise the count from 0 to 10 and the eleventh shows the
// loading text and starts the refresh. startNow skips the waiting.
void CVigiloDlg::PollTick(bool startNow) {
    if (m_statusBar)
        m_statusBar->SetPaneText(1, m_tickCount == m_ticksPerPoll ? m_texts.m_loading + QStringLiteral("..")
                                                                  : QString());
    if (m_tickCount < m_ticksPerPoll && !startNow) {
        ++m_tickCount;
        return;
    }
    // The timer rests until OnPollFinished starts it again, so the next count begins when the
    // refresh has ended. If a refresh is still going when the count is up, no second one is
    // started.
    if (m_timerRunning) {
        KillTimer(kTimerId);
        m_timerRunning = false;
    }
    // A finished worker whose results are still on their way is joined by them.
    if (!m_busy && !m_worker.joinable()) {
        m_busy = 1;
        {
            // Set before the thread exists: the destructor waits for this flag and would take an
            // unset one for a worker that has finished.
            std::lock_guard held(m_poll->lock);
            m_poll->running = true;
        }
        m_worker = std::thread([poll = m_poll] { RunPoll(*poll); });
    }
    m_tickCount = 0;
}

// Uses the poll state alone, because the dialog may be gone before it ends. The records are filled
// without the lock, as the GUI thread reads them only after the posted message and the join.
void CVigiloDlg::RunPoll(PollState& poll) {
    poll.working.RefreshProcessList();
    poll.working.RefreshAllRecords(false);
    std::lock_guard held(poll.lock);
    poll.running = false;
    // Tested and posted under one lock, so the destructor cannot clear the owner in between.
    if (poll.owner)
        PostMessageTo(poll.owner, CKxProcessList::kRefreshDoneMessage, 1, 0);
    poll.changed.notify_all();
}

void CVigiloDlg::OnPollFinished(uintptr_t, intptr_t) {
    // Joined before the records are copied, so the worker is done with them; it also leaves
    // m_worker free for the next refresh.
    if (m_worker.joinable())
        m_worker.join();
    m_busy = 0;
    // One copy serves the lists and the icon, the other is what an export starts from. The next
    // refresh works on its own set, so neither changes while it runs.
    m_displayed = m_poll->working;
    m_snapshot = m_poll->working;
    FillDatabaseList();
    if (m_statusBar) {
        SYSTEMTIME now;
        platform::GetLocalTime(now);
        m_statusBar->SetPaneText(0, QStringLiteral("   ") + FormatDateTimeText(now));
    }
    UpdateTrayIcon(false);
    StartPollTimer();
    StartExportIfDue();
}

// --- lists ---

bool CVigiloDlg::FillDatabaseList() {
    // Rows are keyed by record name, which SelectedRecord later uses to find the record.
    // Rebuilding takes place between BeginUpdate and EndUpdate, with the selection put back
    // inside.
    if (!m_dbList)
        return false;
    m_dbList->BeginUpdate();
    m_dbList->ClearRows();
    for (const KxRecord& record : m_displayed.Records()) {
        const CKxData& status = record.status;
        // A waiting record with a deadline of 30 gets " (30 sec)" after its state, an exporting
        // one its progress if there is some.
        QString state = StateText(status.m_state);
        if (status.m_state == kKxWaiting)
            state +=
                QStringLiteral(" (") + QString::number(status.m_deadlineSec) + u' ' + m_texts.m_sec + u')';
        else if (status.m_state == kKxExporting && !status.m_exportProgress.isEmpty())
            state += QStringLiteral(" (") + status.m_exportProgress + u')';
        m_dbList->AddRow(record.name, {status.m_dbName, state}, SeverityImageIndex(RecordSeverity(record)));
    }
    m_dbList->RestoreSelection();
    m_dbList->EndUpdate();
    // With no rows there is no selection to fill the device list from, so it is emptied from here.
    if (m_dbList->GetRowCount() == 0)
        FillDeviceList();
    return true;
}

// The pointer leads into m_displayed and ends with the next refresh that replaces it, so do not
// keep it. Null when nothing matches the selected key. Callers have to test m_dbList first.
const KxRecord* CVigiloDlg::SelectedRecord() const {
    const QString key = m_dbList->GetSelectedKey();
    for (const KxRecord& record : m_displayed.Records())
        if (record.name == key)
            return &record;
    return nullptr;
}

bool CVigiloDlg::FillDeviceList() {
    if (!m_dbList || !m_deviceList)
        return false;
    m_deviceList->BeginUpdate();
    m_deviceList->ClearRows();
    // No databases at all is a normal state: the device list is left empty and the result is true.
    // Rows without a selected record also leave it empty, but give false.
    if (m_dbList->GetRowCount() == 0) {
        m_deviceList->RestoreSelection();
        m_deviceList->EndUpdate();
        return true;
    }
    const KxRecord* record = SelectedRecord();
    if (!record) {
        m_deviceList->EndUpdate();
        return false;
    }
    for (const KxDevice& device : record->status.m_devices) {
        // Progress while storing data goes before an error text. The error is shown when the
        // device is in another state or has no progress.
        QString state = DeviceStateText(device.state);
        if (device.state == kDevStoringData && !device.savingProgress.isEmpty())
            state += u'(' + device.savingProgress + u')';
        else if (!device.saveError.isEmpty())
            state += u'(' + device.saveError + u')';
        m_deviceList->AddRow(device.netId,
                             {device.name, device.netId, state, FormatDateTimeText(device.lastDownload)},
                             SeverityImageIndex(DeviceStateSeverity(device.state)));
    }
    m_deviceList->RestoreSelection();
    m_deviceList->EndUpdate();
    return true;
}

void CVigiloDlg::OnListSelectionChanged(int id) {
    // Both lists report here with their id; only a change in the database list alters which
    // devices are shown.
    if (id == kDatabaseListId)
        FillDeviceList();
}

void CVigiloDlg::OnDeviceDoubleClick(int row) {
    if (!m_dbList || row < 0)
        return;
    const KxRecord* record = SelectedRecord();
    // The row number serves as an index into the devices, which holds because FillDeviceList adds
    // them in that order. The bound covers a row the record no longer has.
    if (!record || row >= int(record->status.m_devices.size()))
        return;
    const KxDevice& device = record->status.m_devices[size_t(row)];
    QString text;
    if (StartRemoteDesktop(device.netId, device.rdpPort, text))
        return;
    // The text filled in by the failed start goes to the log as well as to the user.
    m_log.Error(QStringLiteral("Remote desktop: ") + text);
    ShowMessageBox(this, text, QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

// --- export ---

bool CVigiloDlg::StartExportIfDue() {
    if (m_exportEnabled == 0 || m_exportIntervalMs <= 0)
        return false;
    // Looked at after a refresh only, so an interval of 30 seconds means the first refresh at
    // least 30000 ms after the last start.
    const int64_t now = UnixTimeMs();
    if (now - m_lastExportMs < m_exportIntervalMs)
        return false;
    if (m_export) {
        // One export at a time, as two would write the same file. The start time is not moved
        // here, so the next refresh asks again.
        std::lock_guard held(m_export->lock);
        if (!m_export->done)
            return false;
    }
    m_lastExportMs = now;
    auto run = std::make_shared<ExportRun>();
    // Records, paths and the log pointer go in by value because the detached thread may outlive
    // the dialog. It reports its end through the shared run, which WaitForExport and the next due
    // export look at in place of a join.
    std::thread([run, snapshot = m_snapshot.Records(), folder = m_exportFolder, name = m_exportFileName,
                 log = m_sharedLog] {
        ExportStatusFile(snapshot, folder, name, *log);
        std::lock_guard held(run->lock);
        run->done = true;
        run->changed.notify_all();
    }).detach();
    m_export = run;
    return true;
}

// Runs on the export thread and knows nothing of the dialog. Empty export text or a folder that
// cannot be made ends it after the START line, so a START without a DONE can mean there was
// nothing to write.
void ExportStatusFile(const std::vector<KxRecord>& snapshot, const QString& folder, const QString& fileName,
                      CTrayLog& log) {
    if (folder.isEmpty() || fileName.isEmpty())
        return;
    log.Info(QStringLiteral("Export Data to File - START"));
    const QString text = BuildExportText(snapshot);
    if (text.isEmpty())
        return;
    if (!PathExistsAttr(folder) && !CreateFolderTree(folder))
        return;
    const QString path = CombinePath(folder, fileName + QStringLiteral(".json"));
    // Written beside the export file and renamed over it.
    QSaveFile file(path);
    // Without a temporary file the open fails instead of writing over the target, so a program
    // reading the export finds either the old file or the whole new one.
    file.setDirectWriteFallback(false);
    const QByteArray bytes = text.toUtf8();
    // The tests run in order, so commit, which does the rename, is reached only with every byte
    // written. Otherwise the temporary file is dropped and the former export stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        log.Error(QStringLiteral("Export Data to File - ERR writing ") + path);
    log.Info(QStringLiteral("Export Data to File - DONE"));
}

void CVigiloDlg::DownloadStatusFiles() {
    // A list of its own, filled here on the GUI thread, so it shares nothing with the refresh
    // worker and needs no lock.
    CKxProcessList list;
    list.RefreshProcessList();
    if (list.Count() == 0)
        return;
    // The default folder, not the one set for the timed export.
    const QString folder = GetDefaultExportFolder();
    if (folder.isEmpty())
        return;
    int written = 0;
    QString lastPath;
    for (const KxRecord& record : list.Records()) {
        QString path;
        if (EnsureFolder(folder) && list.WriteRecordInfoFile(record, folder, path)) {
            ++written;
            lastPath = path;
        }
    }
    // Something is opened only when every record was written: a single file directly, several
    // through their folder.
    if (written != list.Count())
        return;
    if (written == 1)
        ShellOpenNormal(lastPath);
    else
        ShellOpenDefault(folder);
}
