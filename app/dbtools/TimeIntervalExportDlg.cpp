#include "app/dbtools/TimeIntervalExportDlg.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "controls/DlgItemUtils.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTimeIntervalExportDlg.h"
#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/ReadingTimeBounds.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeSearch.h"
#include "platform/ui/App.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

using D = CTimeIntervalExportDlg;

constexpr DialogItem kItems17120[] = {
    {1604, ControlKind::Static, kShown | SS_LEFT, 7, 7, 246, 8, "Export From Tree:"},
    {D::IDC_SOURCE_NAME, ControlKind::Edit, kEdit | WS_DISABLED, 7, 17, 246, 14, ""},
    {1493, ControlKind::Static, kShown | SS_LEFT, 7, 38, 120, 8, "From"},
    {D::IDC_FROM_DATE, ControlKind::DateTime, kTab, 7, 48, 120, 15, ""},
    {D::IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 133, 48, 120, 15, ""},
    {1495, ControlKind::Static, kShown | SS_LEFT, 7, 68, 120, 8, "To"},
    {D::IDC_TO_DATE, ControlKind::DateTime, kTab, 7, 78, 120, 15, ""},
    {D::IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 133, 78, 120, 15, ""},
    {1602, ControlKind::Static, kShown | SS_LEFT, 7, 100, 246, 8, "Exported Tree Name"},
    {D::IDC_EXPORT_NAME, ControlKind::Edit, kEdit, 7, 110, 246, 14, ""},
    {1603, ControlKind::Static, kShown | SS_LEFT, 7, 130, 246, 8, "Exported Tree Location"},
    {D::IDC_EXPORT_PATH, ControlKind::Edit, kEdit, 7, 140, 222, 14, ""},
    {D::IDC_BROWSE, ControlKind::PushButton, kTab, 233, 140, 20, 14, "..."},
    {D::IDC_DELETE_EXPORTED, ControlKind::CheckBox, kCheck, 7, 162, 246, 10, "Delete Exported Data"},
    {D::IDC_SELECTED_ONLY, ControlKind::CheckBox, kCheck, 7, 175, 246, 10, "Export selected items only"},
    {D::IDC_KEEP_EMPTY, ControlKind::CheckBox, kCheck, 7, 188, 246, 10, "Keep empty data cells"},
    {D::IDC_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 149, 206, 50, 14, "OK"},
    {D::IDC_CANCEL, ControlKind::PushButton, kTab, 203, 206, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17120{"Time Interval Export", 0, 260, 227, "MS Shell Dlg", 8, kItems17120};

CDbList* AppDbList() {
    CPallixApp* app = GetPallixApp();
    return app ? app->GetDbList() : nullptr;
}

CMainFrame* AppMainFrame() {
    App* app = App::Instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

// "yyyymmddhhmmss" of the program time.
QString Stamp(double ms) {
    const SYSTEMTIME st = MsToSystemTime(ms);
    return FormatString(u"%04d%02d%02d%02d%02d%02d", int(st.wYear), int(st.wMonth), int(st.wDay),
                        int(st.wHour), int(st.wMinute), int(st.wSecond));
}

// The same day and time a year earlier; 29 February becomes the 28th.
double OneYearBefore(double ms) {
    SYSTEMTIME st = MsToSystemTime(ms);
    st.wYear = uint16_t(st.wYear - 1);
    if (st.wMonth == 2 && st.wDay == 29)
        st.wDay = 28;
    return SystemTimeToMs(st);
}

// The pickers' moment in whole seconds.
double ReadPickers(const QDateEdit* date, const QTimeEdit* time) {
    SYSTEMTIME st = GetDateTimeFromPickers(date, time);
    st.wMilliseconds = 0;
    return SystemTimeToMs(st);
}

// The interval that takes every reading below the items: the first one's time rounded down and
// the last one's rounded up to whole seconds, as the pickers hold them. Static values are exported
// after the interval's start only, so the start lies a whole second before the first of them.
// Only the stored time bounds are read, never the values.
struct ReadingsSpan {
    double start = DBL_MAX;
    double end = -DBL_MAX;

    bool IsEmpty() const { return start > end; }
    // The rounding keeps the order of times: the bounds' extremes round to the cells' extremes.
    explicit ReadingsSpan(const ReadingTimeBounds& b) {
        if (b.firstStatic != DBL_MAX)
            start = (std::ceil(b.firstStatic / 1000) - 1) * 1000;
        if (b.firstOther != DBL_MAX)
            start = std::min(start, std::floor(b.firstOther / 1000) * 1000);
        if (b.last != -DBL_MAX)
            end = std::ceil(b.last / 1000) * 1000;
    }
};

// The items whose readings the export takes: the tree window's selection with everything below
// it, the root alone when nothing is selected or the selection does not restrict the export.
// Null without a database or a tree.
I_Db* ExportedItems(CDBTree* tree, bool selectedOnly, std::vector<I_DB_TreeItem*>& items, bool& wholeTree) {
    items.clear();
    wholeTree = true;
    I_Db* db = tree ? tree->GetDatabase() : nullptr;
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    if (!db || !root)
        return nullptr;
    if (selectedOnly)
        tree->GetSelectedDbItems(items);
    wholeTree = items.empty() || std::find(items.begin(), items.end(), root) != items.end();
    if (wholeTree)
        items = {root};
    return db;
}

ReadingsSpan ReadingsOfItems(I_Db* db, const std::vector<I_DB_TreeItem*>& items, bool wholeTree) {
    ReadingTimeBounds bounds;
    if (!db)
        return ReadingsSpan(bounds);
    // Each cell once, also where a selected item lies below another.
    std::vector<CDataCell*> cells;
    CollectCellsOfItems(items, cells);
    db->ReadReadingTimeBounds(cells, wholeTree, bounds);
    return ReadingsSpan(bounds);
}

// The readings of what the export takes.
ReadingsSpan ReadingsOfSelection(CDBTree* tree, bool selectedOnly) {
    std::vector<I_DB_TreeItem*> items;
    bool wholeTree = true;
    I_Db* db = ExportedItems(tree, selectedOnly, items, wholeTree);
    return ReadingsOfItems(db, items, wholeTree);
}

// A database made by the export and not kept: its file, its section and the object go.
void DeleteCreatedDatabase(I_Db* db) {
    if (db && !db->DeleteDatabase(nullptr))
        delete db;
}

} // namespace

BEGIN_MESSAGE_MAP(CTimeIntervalExportDlg, Dialog)
ON_EN_CHANGE(CTimeIntervalExportDlg::IDC_EXPORT_NAME, OnNameChanged)
ON_BN_CLICKED(CTimeIntervalExportDlg::IDC_BROWSE, OnBrowseFile)
ON_BN_CLICKED(CTimeIntervalExportDlg::IDC_OK, OnClickedOk)
ON_BN_CLICKED(CTimeIntervalExportDlg::IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

CTimeIntervalExportDlg::CTimeIntervalExportDlg(CDBTree* tree, QWidget* parent)
    : Dialog(&kTemplate17120, parent), m_pTree(tree), m_pDb(tree ? tree->GetDatabase() : nullptr) {}

CTimeIntervalExportDlg::~CTimeIntervalExportDlg() = default;

bool CTimeIntervalExportDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_SourceName = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SOURCE_NAME));
    m_FromDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_FROM_DATE));
    m_FromTime = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FROM_TIME));
    m_ToDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_TO_DATE));
    m_ToTime = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TO_TIME));
    m_ExportName = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EXPORT_NAME));
    m_ExportPath = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EXPORT_PATH));
    m_DeleteExported = qobject_cast<QCheckBox*>(GetDlgItem(IDC_DELETE_EXPORTED));
    m_SelectedOnly = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SELECTED_ONLY));
    m_KeepEmpty = qobject_cast<QCheckBox*>(GetDlgItem(IDC_KEEP_EMPTY));

    const strTimeIntervalExportDlg& t = g_strTimeIntervalExportDlg;
    SetWindowText(t.Title);
    SetDialogItemText(this, 1604, t.ExportFromTree);
    SetDialogItemText(this, 1493, t.From);
    SetDialogItemText(this, 1495, t.To);
    SetDialogItemText(this, 1602, t.ExportedTreeName);
    SetDialogItemText(this, 1603, t.ExportedTreeLocation);
    SetDialogItemText(this, IDC_DELETE_EXPORTED, t.DeleteExportedData);
    SetDialogItemText(this, IDC_SELECTED_ONLY, t.ExportSelectedItemsOnly);
    SetDialogItemText(this, IDC_KEEP_EMPTY, t.ExportKeepEmptyCells);
    SetDialogItemText(this, IDC_OK, g_strCommon.OK);
    SetDialogItemText(this, IDC_CANCEL, g_strCommon.Cancel);

    SetDateTimePickerFormats(m_FromDate, m_FromTime);
    SetDateTimePickerFormats(m_ToDate, m_ToTime);
    ProposeIntervalInPickers();
    for (QDateTimeEdit* picker :
         {static_cast<QDateTimeEdit*>(m_FromDate), static_cast<QDateTimeEdit*>(m_FromTime),
          static_cast<QDateTimeEdit*>(m_ToDate), static_cast<QDateTimeEdit*>(m_ToTime)})
        if (picker)
            connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { OnIntervalChanged(); });
    // What the export takes changes with the box: so does the proposal, until the user set dates.
    if (m_SelectedOnly)
        connect(m_SelectedOnly, &QCheckBox::toggled, this, [this] {
            if (!m_bIntervalTyped)
                ProposeIntervalInPickers();
        });

    SetDialogItemText(this, IDC_SOURCE_NAME, m_pDb ? m_pDb->GetName() : QString());
    SetDialogItemText(this, IDC_EXPORT_NAME, MakeDefaultExportName());
    // An unchanged text raises no change: the path is made either way.
    UpdateFileName();
    return true;
}

void CTimeIntervalExportDlg::ProposeIntervalInPickers() {
    // The proposal takes every reading that the export takes; without any, the year up to now:
    // an interval of no length would export nothing.
    double start = 0, end = 0;
    if (!ProposeIntervalOnce(IsButtonChecked(m_SelectedOnly), start, end)) {
        end = GetLocalTimeMs();
        start = OneYearBefore(end);
    }
    const bool typed = m_bIntervalTyped;
    SetDateTimePickers(m_FromDate, m_FromTime, start);
    SetDateTimePickers(m_ToDate, m_ToTime, end);
    m_bIntervalTyped = typed;
    // The pickers raise no change where they held the proposal already.
    OnIntervalChanged();
    m_bIntervalTyped = typed;
}

bool CTimeIntervalExportDlg::ProposeInterval(CDBTree* tree, bool selectedOnly, double& start, double& end) {
    const ReadingsSpan readings = ReadingsOfSelection(tree, selectedOnly);
    if (readings.IsEmpty())
        return false;
    start = readings.start;
    end = readings.end;
    return true;
}

bool CTimeIntervalExportDlg::ProposeIntervalOnce(bool selectedOnly, double& start, double& end) {
    std::vector<I_DB_TreeItem*> items;
    bool wholeTree = true;
    I_Db* db = ExportedItems(m_pTree, selectedOnly, items, wholeTree);
    Proposal& kept = m_Proposals[wholeTree ? 0 : 1];
    if (!kept.read) {
        const ReadWaitBound bound(db);
        const ReadingsSpan readings = ReadingsOfItems(db, items, wholeTree);
        kept = {true, !readings.IsEmpty(), readings.start, readings.end};
        // The proposal then takes the year up to now; why is told once an opening.
        QString why;
        if (db && db->ConnectionWasLost() && db->ClaimLostNotice())
            why = QString(g_strDb.ReadingsNotReadLost) + QStringLiteral("\n\n") + db->LostClosedText();
        else if (bound.RanOut())
            why = g_strDb.ReadingsNotReadBusy;
        if (!why.isEmpty())
            kept.found = false;
        if (!why.isEmpty() && !m_bReadFailureTold) {
            m_bReadFailureTold = true;
            ShowMessageBox(this, why.trimmed(), g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        }
    }
    if (!kept.found)
        return false;
    start = kept.start;
    end = kept.end;
    return true;
}

double CTimeIntervalExportDlg::GetIntervalStart() const {
    return ReadPickers(m_FromDate, m_FromTime);
}

double CTimeIntervalExportDlg::GetIntervalEnd() const {
    return ReadPickers(m_ToDate, m_ToTime);
}

QString CTimeIntervalExportDlg::MakeDefaultExportName(const QString& sourceName, double start, double end) {
    QString from = Stamp(start);
    QString to = Stamp(end);
    if (from.size() > 2 && to.size() > 2 && from.endsWith(u"00") && to.endsWith(u"00")) {
        from.chop(2);
        to.chop(2);
    }
    return FormatString(u"%s_%s-%s", sourceName, from, to);
}

QString CTimeIntervalExportDlg::MakeDefaultExportName() const {
    return MakeDefaultExportName(m_pDb ? m_pDb->GetName() : QString(), GetIntervalStart(), GetIntervalEnd());
}

void CTimeIntervalExportDlg::UpdateFileName() {
    if (!m_ExportName || !m_ExportPath)
        return;
    const QString name = m_ExportName->text();
    const QString safeName = MakeSafeFileName(name);
    const QString current = m_ExportPath->text();
    QString path;
    if (!current.isEmpty()) {
        QString drive, folder, title, extension;
        if (SplitPath(current, drive, folder, title, extension))
            path = FormatString(u"%s%s%s%s", drive, folder, safeName, extension);
        else
            path = FormatString(u"%s/%s.vxb", GetDatabaseFolder(), MakeDefaultExportName());
    } else {
        path = FormatString(u"%s/%s.vxb", GetDatabaseFolder(),
                            name.isEmpty() ? MakeDefaultExportName() : safeName);
    }
    m_ExportPath->setText(path);
}

void CTimeIntervalExportDlg::OnIntervalChanged() {
    m_bIntervalTyped = true;
    if (m_ExportName)
        m_ExportName->setText(MakeDefaultExportName());
}

void CTimeIntervalExportDlg::OnNameChanged() {
    UpdateFileName();
}

void CTimeIntervalExportDlg::OnBrowseFile() {
    QString path;
    if (ShowSaveFileDialog(this, MakeDefaultExportName(), QStringLiteral("vxb"), path) && m_ExportPath)
        m_ExportPath->setText(path);
}

bool CTimeIntervalExportDlg::IsFileOfKnownDatabase(const QString& path) const {
    if (CDbList* list = AppDbList(); list && list->HoldsDatabaseFile(path))
        return true;
    return m_pDb && m_pDb->GetStorageIdentity() == DB_SQLite::StorageIdentityOfFile(path);
}

void CTimeIntervalExportDlg::OnClickedOk() {
    const QString name = m_ExportName ? m_ExportName->text() : QString();
    const QString path = m_ExportPath ? m_ExportPath->text() : QString();
    const bool deleteData = IsButtonChecked(m_DeleteExported);
    WriteLog(QStringLiteral("Export data interval RQ - '%s' - '%s' - '%d'"), GetWindowsUserName(),
             MakeDefaultExportName(), deleteData ? 1 : 0);
    // A new database of a listed name would take over that database's configuration; asked
    // before a file is deleted for it.
    if (CDbList* list = AppDbList(); list && list->FindByName(name)) {
        ShowMessageBox(this, g_strDb.AlreadyExists, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }

    if (FileExists(path)) {
        const QString question = QStringLiteral("File ") + path +
                                 QStringLiteral(" already exists. Do you want overwrite the file?");
        if (ShowMessageBox(this, question, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        // The file of an open or configured database is never deleted under it.
        if (IsFileOfKnownDatabase(path) || !QFile::remove(path) || FileExists(path)) {
            ShowMessageBox(this,
                           QStringLiteral("Failed to delete file. Either you don't have permission to delete "
                                          "the file or there is another problem."),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
    }

    const double start = GetIntervalStart();
    const double end = GetIntervalEnd();
    bool told = false;
    if (!RunExport(name, path, start, end, deleteData, told)) {
        if (!told)
            ShowMessageBox(this, QStringLiteral("Export failed!"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}

bool CTimeIntervalExportDlg::RunExport(const QString& name, const QString& path, double start, double end,
                                       bool deleteData, bool& told) {
    told = false;
    if (!m_pTree || !m_pTree->GetRootItem())
        return false;
    I_Db* created = DB_SQLite::CreateDatabaseAt(name, path);
    if (!created)
        return false;
    if (!created->IsReady() && !created->Open(ToHostWindow(HandleOf(this)))) {
        DeleteCreatedDatabase(created);
        return false;
    }
    CMainFrame* frame = AppMainFrame();
    CDBChild* window = nullptr;
    {
        COpenDbDlg opener;
        if (OpenDatabaseWindow(&opener, created, true) && frame)
            window = frame->FindDbChild(created);
    }
    if (!window || !window->GetTree()) {
        DiscardExport(window, created);
        return false;
    }
    window->hide();

    I_DB_TreeItem* sourceRoot = m_pTree->GetRootItem();
    I_DB_TreeItem* targetRoot = created->GetTreeRoot();
    TreeCopyJob job;
    for (uint64_t i = 0; i < sourceRoot->GetChildCount(); ++i)
        job.pairs.emplace_back(sourceRoot->GetDbChild(i), targetRoot);
    if (IsButtonChecked(m_SelectedOnly))
        m_pTree->GetSelectedDbItems(job.filter);
    job.targetWindow = window;
    job.sourceWindow = nullptr;
    job.noChildren = false;
    job.copyData = true;
    job.result = 1;
    job.selectionMode = 0;
    job.from = start;
    job.to = end;
    job.time = DBL_MAX;
    job.move = deleteData;
    job.onlyWithData = !IsButtonChecked(m_KeepEmpty);
    // The copy's own result does not count once it ran, but what it could not read does: an
    // export that left readings out is never told as done.
    window->GetTree()->RunCopyJob(job);
    const QString notWhole = CopyNotWholeText(job, m_pDb);
    // The program keeps the new file open: its log goes into it now, so that a copy of the
    // file holds the export.
    if (auto* file = dynamic_cast<CSqliteDb*>(created))
        file->Checkpoint();
    // The root had no children when the window opened: it shows the copied ones expanded, as
    // an opened database does.
    window->GetTree()->ExpandItem(targetRoot, false, true);

    if (CDbList* list = AppDbList())
        list->AddOpened(created);
    if (frame)
        frame->RebuildOpenDatabaseMenu();
    // Shown as it is: the frame's windows keep their maximised state.
    window->show();
    if (targetRoot->GetChildCount() == 0) {
        DiscardExport(window, created);
        if (frame)
            frame->RebuildOpenDatabaseMenu();
        // What could not be read is not an interval without values: the dialog stays for
        // another attempt.
        if (!notWhole.isEmpty() || job.sourceLost) {
            if (!notWhole.isEmpty())
                ShowMessageBox(this, notWhole, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
            told = true;
            return false;
        }
        ShowMessageBox(this, g_strTimeIntervalExportDlg.ValuesWereNotFoundInDefinedInterval, g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
    } else if (!notWhole.isEmpty()) {
        ShowMessageBox(this, notWhole, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
    return true;
}

void CTimeIntervalExportDlg::DiscardExport(CDBChild* window, I_Db* db) {
    if (QPointer<CDBChild> shown = window) {
        SendMsg(shown->GetSafeHwnd(), WM_CLOSE, 0, 0);
        // A later deletion of the window would close the database deleted below.
        if (shown && !shown->GetSafeHwnd())
            delete shown.data();
        // A window that stays open still shows the database: it stays too.
        if (shown)
            return;
    }
    DeleteCreatedDatabase(db);
}
