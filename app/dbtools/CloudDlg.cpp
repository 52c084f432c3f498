/*
 * Edits a private copy of the database's cloud settings in a property list and runs the cloud
 * commands with that copy. OnInitDialog makes the copy and binds the list rows to its fields by
 * pointer, so typing changes the copy at once, while the database's own settings change only in
 * OnOK. Each command handler returns at once when there is no copy. Otherwise it passes a
 * SyncResult through RunCommand to a CTirmonSync worker and reports what the worker left in it. A
 * command therefore uses values that are typed but not yet stored.
 */
#include "app/dbtools/CloudDlg.h"
#include "app/dbtools/InfoSaveMessage.h"

#include "core/DbSecrets.h"

#include "controls/DlgItemUtils.h"
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/FormatString.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOrvexDb.h"
#include "database/DbInfoXml.h"
#include "database/I_Db.h"
#include "database/cloud/TirmonSync.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

constexpr int IDC_SETTINGS = 1026;
constexpr int IDC_SYNCHRONIZE = 2317;
constexpr int IDC_DELETE_DATABASE = 1012;
constexpr int IDC_ERASE_ALL = 1532;
constexpr int IDC_ERASE_SELECTED = 1533;
// The buttons that OnInitDialog disables together when no settings were read. A new cloud command
// has to be listed here too, or its button stays enabled in that case.
constexpr int kCommandIds[] = {IDC_SYNCHRONIZE, IDC_DELETE_DATABASE, IDC_ERASE_ALL, IDC_ERASE_SELECTED};

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The English captions last only until OnInitDialog sets the program's texts. IDC_SETTINGS has no
// text of its own and is handed to CPropLB there.
constexpr DialogItem kItems832[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 253, 171, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 253, 153, 50, 14, "Cancel"},
    {IDC_SETTINGS, ControlKind::Custom, WS_CHILD, 7, 7, 296, 139, ""},
    {IDC_SYNCHRONIZE, ControlKind::PushButton, kTab, 7, 151, 98, 14, "Synchronize Tree"},
    {IDC_DELETE_DATABASE, ControlKind::PushButton, kTab, 7, 171, 97, 14, "Delete Database"},
    {IDC_ERASE_ALL, ControlKind::PushButton, kTab, 109, 171, 90, 14, "Erase All Data"},
    {IDC_ERASE_SELECTED, ControlKind::PushButton, kTab, 109, 151, 90, 14, "Erase Selected Readings"},
};
constexpr DialogTemplate kTemplate832{"Tirmon", 0, 310, 192, "MS Shell Dlg", 8, kItems832};

// LogLvl 0, 1 and 2 are the choices from last to first.
constexpr int kLogLevelCount = 3;

} // namespace

BEGIN_MESSAGE_MAP(CCloudDlg, Dialog)
ON_BN_CLICKED(IDC_SYNCHRONIZE, OnSynchronize)
ON_BN_CLICKED(IDC_DELETE_DATABASE, OnDeleteDatabase)
ON_BN_CLICKED(IDC_ERASE_ALL, OnEraseAllReadings)
ON_BN_CLICKED(IDC_ERASE_SELECTED, OnEraseSelectedReadings)
END_MESSAGE_MAP()

CCloudDlg::CCloudDlg(I_Db* db, SelectionSource selection, QWidget* parent)
    : Dialog(&kTemplate832, parent), m_pDb(db),
      m_Selection(std::move(selection)), m_LogLevels{QStringLiteral("Normal"), QStringLiteral("Advanced"),
                                                     QStringLiteral("Debug")} {}

// Defined here because the header only forward-declares XmlCloud, and unique_ptr needs the
// complete type to delete it.
CCloudDlg::~CCloudDlg() = default;

bool CCloudDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strCloud& t = g_strCloud;
    SetWindowText(t.Title);
    SetDialogItemText(this, IDC_SYNCHRONIZE, t.SynchronizeDatabase);
    SetDialogItemText(this, IDC_DELETE_DATABASE, t.DeleteDatabase);
    SetDialogItemText(this, IDC_ERASE_SELECTED, t.EraseSelectedReadings);
    SetDialogItemText(this, IDC_ERASE_ALL, t.EraseAllReadings);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    m_pList = new CPropLB(this, GetDlgItem(IDC_SETTINGS), {}, {}, 0, true);
    m_pList->SetExtendedStyle(0);
    m_pList->InsertColumn(0, QString(), 170);
    // The value column takes what the first column leaves, less 5 pixels: a list 400 wide gives
    // 170 and 225.
    m_pList->InsertColumn(1, QString(), m_pList->width() - 175);

    XmlDbInfoParams* params = m_pDb ? m_pDb->GetInfoParams() : nullptr;
    if (!params || !m_pDb->IsInfoParamsRead()) {
        // Without stored settings the commands could not log in.
        for (int id : kCommandIds)
            EnableDialogItem(this, id, false);
        // m_pSettings stays null on this path. The command handlers test for that, and OK then
        // closes the dialog without saving.
        return true;
    }
    // The rows added below keep pointers into this object, so it must not be replaced while the
    // list exists. Cancel simply drops it.
    m_pSettings = std::make_unique<XmlCloud>();
    params->Cloud->CopyTo(m_pSettings.get());
    XmlCloud& s = *m_pSettings;
    // The default server is filled in only when all three fields are blank. A blank server beside
    // a stored user or password is shown as it is.
    if (s.Srvr.isEmpty() && s.Usr.isEmpty() && s.Pwd.isEmpty())
        s.Srvr = g_UserGlobalSettings.GetCloudDefPath();

    const strCommon& c = g_strCommon;
    auto onEnabled = [](QWidget* dialog, void*) { static_cast<CCloudDlg*>(dialog)->UpdateRowStates(); };
    auto nothing = [](QWidget*, void*) {};
    m_pList->AddRow(c.Use, 1, 1);
    m_pList->AddCheckBox(&s.Enabled, 0, onEnabled, nullptr);
    const std::pair<QString, QString*> texts[] = {
        {c.Server, &s.Srvr}, {c.User, &s.Usr}, {c.Password, &s.Pwd}};
    // The address of the field, not its label, tells the password row apart, so translated labels
    // don't affect the masking.
    for (const auto& [label, value] : texts) {
        m_pList->AddRow(label, 1, 1);
        m_pList->AddEdit(value, kFloatStoreText | (value == &s.Pwd ? kPropMasked : 0), nothing, nullptr);
        // Remembers the editor just added for UpdateRowStates. The Use and Log Level rows are not
        // collected and stay editable while the cloud is switched off.
        m_SwitchedRows.push_back(m_pList->Rows().back()->editors.back());
        // A password this program cannot turn back is kept as stored until a new one is typed.
        if (value == &s.Pwd && s.IsPwdOfAnotherKey())
            static_cast<CPropEdit*>(m_SwitchedRows.back())->SetPlaceholder(DbSecretKeys::OtherKeyHint());
    }
    // The list runs opposite to the stored number: LogLvl 0 gives index 2, "Debug", and LogLvl 2
    // gives index 0, "Normal". A stored value outside 0 to 2 leaves the text empty and is kept
    // until a level is chosen.
    if (s.LogLvl >= 0 && s.LogLvl < kLogLevelCount)
        m_LogLevelText = m_LogLevels[kLogLevelCount - 1 - s.LogLvl];
    m_pList->AddRow(QStringLiteral("Log Level"), 1, 1);
    m_pList->AddCombo(
        CBS_DROPDOWNLIST, kFloatStoreText, &m_LogLevels, &m_LogLevelText,
        [](QWidget* dialog, void*) { static_cast<CCloudDlg*>(dialog)->OnLogLevelChosen(); }, nullptr);
    UpdateRowStates();
    return true;
}

// Reverses the mapping made in OnInitDialog: "Advanced" is index 1 and stores 1, "Debug" is index
// 2 and stores 0. A text that is not in the list gives -1 and changes nothing.
void CCloudDlg::OnLogLevelChosen() {
    const int index = int(m_LogLevels.indexOf(m_LogLevelText));
    if (m_pSettings && index >= 0)
        m_pSettings->LogLvl = kLogLevelCount - 1 - index;
}

// Runs once when the rows are built and again whenever the Use box changes. Only the read-only bit
// is switched, so the other flags of a row survive.
void CCloudDlg::UpdateRowStates() {
    if (!m_pSettings || !m_pList)
        return;
    const bool on = m_pSettings->Enabled != 0;
    for (CProp* row : m_SwitchedRows)
        row->SetFlags(on ? row->GetFlags() & ~kPropReadOnly : row->GetFlags() | kPropReadOnly);
    m_pList->RedrawAllRows();
}

// A server of blanks alone counts as missing. While the cloud is switched off, the check is
// skipped and an empty server can be stored.
void CCloudDlg::OnOK() {
    // In use without a server, the collector could only fail to connect at every post.
    if (m_pSettings && m_pSettings->Enabled != 0 && m_pSettings->Srvr.trimmed().isEmpty()) {
        ShowMessageBox(this, g_strOrvexDb.Msg_EmptSrvrName, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_pSettings && m_pDb && m_pDb->IsInfoParamsRead()) {
        XmlDbInfoParams* params = m_pDb->GetInfoParams();
        // Stamped with the program time as it is written. Not saved: the dialog stays open
        // with what was typed.
        const auto edit = [this](XmlDbInfoParams& p) { m_pSettings->CopyTo(p.Cloud); };
        // Only a return value of 1 counts as stored.
        if (!TellInfoSave(this, m_pDb, m_pDb->SaveInfoParams(params, {}, edit) == 1))
            return;
    }
    Dialog::OnOK();
}

// The context lives in this stack frame and the result in the caller's, so the worker may use both
// only until Run returns.
bool CCloudDlg::RunCommand(ProgressWorkerFn worker, const QString& title, bool cancellable, void* result) {
    TirmonSyncContext context{this, m_pSettings.get(), m_pDb};
    return Run(worker, &context, title, result, cancellable);
}

void CCloudDlg::OnSynchronize() {
    if (!m_pSettings)
        return;
    const strCloud& t = g_strCloud;
    SyncResult result;
    // A cancelled run is reported as not completed whatever the worker had set, but its counts of
    // added and removed items are still shown.
    if (!RunCommand(&CTirmonSync::RunSynchronize, t.SynchronizeDatabase, true, &result)) {
        result.ok = false;
        result.text = t.Canceled;
    }
    QString text = FormatString(u"%s\r\n%s: %d\r\n%s: %d", result.ok ? t.Completed : t.NotCompleted,
                                t.AddedItems, result.added, t.RemovedItems, result.removed);
    if (result.ok) {
        ShowMessageBox(this, text, g_strCommon.Info, MB_OK);
        return;
    }
    if (!result.text.isEmpty())
        text += QStringLiteral(": ") + result.text;
    ShowMessageBox(this, text, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

// The failure format must hold exactly one %s, because the reason is the only argument passed.
void CCloudDlg::ShowOutcome(const SyncResult& result, const QString& done, const char16_t* failure) {
    if (result.ok)
        ShowMessageBox(this, done, QString(), MB_OK);
    else
        ShowMessageBox(this, FormatString(failure, result.text), g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void CCloudDlg::OnDeleteDatabase() {
    if (!m_pSettings)
        return;
    if (ShowMessageBox(this, g_strCommon.Confirm, g_strCommon.Title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SyncResult result;
    // The return value is not needed, as this run cannot be cancelled; result.ok alone decides
    // which message appears.
    RunCommand(&CTirmonSync::RunDeleteDatabase, g_strCloud.DeleteDatabase, false, &result);
    ShowOutcome(result, g_strCloud.DatabaseWasDeleted, u"Err deleting database\r\nResult:%s");
}

void CCloudDlg::OnEraseAllReadings() {
    if (!m_pSettings)
        return;
    SyncResult result;
    RunCommand(&CTirmonSync::RunEraseAll, g_strCloud.EraseAllReadings, false, &result);
    ShowOutcome(result, g_strCloud.AllReadingsWereErased, u"Err erasing all data!!\r\nResult:%s");
}

void CCloudDlg::OnEraseSelectedReadings() {
    if (!m_pSettings)
        return;
    // The result carries data both ways: the cells to erase go in with it, and the number erased
    // comes back in it.
    SyncResult result;
    // Calling an empty std::function would throw, so a dialog made without a selection source
    // counts as having nothing selected. Of five selected cells, two with export value 2, only
    // those two are passed on.
    if (m_Selection)
        for (CDataCell* cell : m_Selection())
            if (cell && cell->GetCloudExport() == 2)
                result.cells.push_back(cell);
    // With no cells left after the filter, the worker is not started.
    if (result.cells.empty()) {
        ShowMessageBox(this, g_strCloud.NoCellsFromCloudDatabaseWereSelected, g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Cancelling ends here without a message or a count.
    if (!RunCommand(&CTirmonSync::RunEraseSelected, g_strCloud.EraseSelectedReadings, true, &result))
        return;
    ShowOutcome(result, FormatString(u"%s(%d)", g_strCloud.SelectedReadingsWereErased, result.erased),
                u"Err erasing data!!\r\nResult:%s");
}
