// The database window's advanced delete: the configuration file's template, its criteria, and
// the two passes (count, then delete) under progress dialogs.
#include "app/dbwindow/DbAdvancedDelete.h"

#include "app/DbChild.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "controls/ActionProgressDlg.h"
#include "controls/OpenWrittenFile.h"
#include "core/FileUtils.h"
#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/UnitConversion.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TaskDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <set>

using namespace platform::ui;

namespace {

// Deletes values from static cells chosen by a configuration file, which gives cell ids, value
// ranges and units per section and one time interval for them all. Reading the file turns each
// enabled section into a criterion, and the same action class then walks the criteria twice: first
// only counting, so that the user can confirm the totals, then deleting. Faults in the file are
// thrown to the command's handler, while faults in the walk are kept as text by Run and shown
// after the dialog. Each cell has its own transaction, so cells finished before a stop stay
// changed and the views are refreshed whatever the outcome.
const QString kAll = QStringLiteral("All");
const QString kAborted = QStringLiteral("The operation was aborted by the user.");

// The code decides how Run treats the exception: the default 1 marks an error, while 0, used for a
// cancel by the user, only leaves the text.
[[noreturn]] void Fail(const QString& text, int64_t code = 1) {
    throw OrvexException(code, text);
}

QString FailedKey(const QString& key, const QString& section) {
    return QStringLiteral("Failed to read key ") + key + QStringLiteral(" in section ") + section;
}

// The arguments are key names, not values, as in "In section All, the min value (DateTimeFrom) is
// greater than the max (DateTimeTo) value."
QString Reversed(const QString& section, const QString& lower, const QString& upper) {
    return QStringLiteral("In section ") + section + QStringLiteral(", the min value (") + lower +
           QStringLiteral(") is greater than the max (") + upper + QStringLiteral(") value.");
}

// The time interval of section "All" in program time.
void ReadAllInterval(const IniFile& ini, double& from, double& to) {
    SYSTEMTIME start{}, end{};
    // Both ends are required; there is no default interval, so a missing key ends the reading
    // before any section is looked at.
    if (!ini.ReadSystemTime(kAll, QStringLiteral("DateTimeFrom"), start))
        Fail(FailedKey(QStringLiteral("DateTimeFrom"), kAll));
    if (!ini.ReadSystemTime(kAll, QStringLiteral("DateTimeTo"), end))
        Fail(FailedKey(QStringLiteral("DateTimeTo"), kAll));
    from = SystemTimeToMs(start);
    to = SystemTimeToMs(end);
    // Equal ends are allowed and give an interval of a single instant.
    if (from > to)
        Fail(Reversed(kAll, QStringLiteral("DateTimeFrom"), QStringLiteral("DateTimeTo")));
}

// An empty text gives a default unit. With the user flag off, "mm/s" is looked up among the
// standard units first, and a text not found there becomes a custom unit instead of an error. With
// the flag on, the lookup is skipped even if a standard unit has the same text.
k220::PhysicalUnit CriterionUnit(const QString& text, bool user) {
    if (text.isEmpty())
        return k220::PhysicalUnit{};
    k220::PhysicalUnit unit{};
    if (!user && FindStandardUnitByText(text, &unit))
        return unit;
    return MakeCustomUnit(text);
}

// The one chosen file, or empty when the user chose none or several; a missing file throws.
QString ChooseOtherConfig(QWidget* owner, const QString& path) {
    if (ShowMessageBox(owner,
                       QStringLiteral("The configuration file was not found in the default location (") +
                           path + QStringLiteral("). Open another configuration file?"),
                       g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return {};
    // An empty result means that the user backed out, and the callers then end quietly; only a
    // chosen file that does not exist is an error.
    QStringList files;
    if (!ShowOpenFilesDialog({QStringLiteral("cfg")}, files, owner) || files.size() != 1)
        return {};
    if (!QFileInfo::exists(files.front()))
        Fail(QStringLiteral("Configuration file ") + files.front() + QStringLiteral(" not found."));
    return files.front();
}

// Answering No to the overwrite question leaves the old file untouched and unopened. Failures are
// thrown and shown by OnAdvancedDelete.
void CreateConfig(QWidget* owner, const QString& path) {
    if (QFileInfo::exists(path)) {
        if (ShowMessageBox(
                owner, QStringLiteral("The configuration file already exists. Do you wish to overwrite it?"),
                g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The old file goes first, so none of its sections can remain among those of the template.
        // If it cannot be deleted, nothing is written.
        if (!QFile::remove(path))
            Fail(QStringLiteral("Failed to delete file ") + path +
                 QStringLiteral(". Delete the file manually or rename it."));
    }
    WriteAdvDelTemplate(path);
    // Without a program to open it, the new file would stay unseen.
    if (!ShellOpenFile(path))
        ShowMessageBox(
            owner,
            QStringLiteral("The configuration file ") + path +
                QStringLiteral(" was created, but no program could open it. Open it in a text editor."),
            g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

// A file chosen in place of the default one is only opened, not remembered: the next command
// starts from the default path again and asks anew if nothing is there.
void EditConfig(QWidget* owner, const QString& path) {
    // Only opened here: the file was written before, by the user or by Create Config. File.
    if (QFileInfo::exists(path)) {
        OpenExistingFile(owner, path);
        return;
    }
    const QString other = ChooseOtherConfig(owner, path);
    if (!other.isEmpty())
        OpenExistingFile(owner, other);
}

} // namespace

QString AdvDelConfigPath() {
    return GetDataFolder() + QStringLiteral("/advance_delete.cfg");
}

// The file must exist before the keys are written into it, hence the creation ahead of IniFile.
// The first write that fails throws, so the keys after it are not attempted.
void WriteAdvDelTemplate(const QString& path) {
    if (!CreateUnicodeTextFile(path))
        Fail(QStringLiteral("Failed to create file ") + path +
             QStringLiteral(". Check that you have write permission to this location."));
    IniFile ini(path);
    const auto check = [](bool ok, const QString& key) {
        if (!ok)
            Fail(QStringLiteral("Write error (") + key + QStringLiteral(")"));
    };
    if (!ini.WriteString(
            kAll, QStringLiteral("Comment"),
            QStringLiteral("All values in the specified time interval and value interval, will be "
                           "deleted.")))
        Fail(QStringLiteral("Error writing to configuration file."));
    // Both ends get the same moment, so a fresh template passes the order check of ReadAllInterval
    // but spans no time until the user edits it.
    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    check(ini.WriteSystemTime(kAll, QStringLiteral("DateTimeFrom"), now), QStringLiteral("DateTimeFrom"));
    check(ini.WriteSystemTime(kAll, QStringLiteral("DateTimeTo"), now), QStringLiteral("DateTimeTo"));
    // The hint lists unit texts for the user to copy into ValueUnit. Like the comment key, it is
    // not looked at by ReadAdvDelConfig.
    std::vector<k220::PhysicalUnit> units;
    FillStandardUnitList(units);
    QStringList hints;
    for (const k220::PhysicalUnit& unit : units)
        hints << UnitToText(unit);
    check(ini.WriteString(kAll, QStringLiteral("UnitsHint"), hints.join(QStringLiteral(", "))),
          QStringLiteral("UnitsHint"));

    struct Group {
        QString name;
        bool enable;
        std::vector<int> ids;
        double minimum, maximum;
        QString unit;
        bool withUserFlag;
    };
    // The two groups show both states of each switch. The first is enabled and leaves out
    // ValueUnitIsUser, which then reads as false; the second is disabled, so the reader skips it,
    // and writes that key out.
    const Group groups[] = {
        {QStringLiteral("MY_SECTION_A"),
         true,
         {512, 1024, 2048, 4096, 8192},
         0.5,
         30.5,
         QStringLiteral("mm/s"),
         false},
        {QStringLiteral("MY_SECTION_B"),
         false,
         {1609, 1613, 1619, 1621, 1627},
         -1000,
         -500,
         QStringLiteral("orm"),
         true},
    };
    for (const Group& g : groups) {
        check(ini.WriteBool(g.name, QStringLiteral("Enable"), g.enable), QStringLiteral("Enable"));
        check(ini.WriteIntList(g.name, QStringLiteral("CellIds"), g.ids), QStringLiteral("CellIds"));
        check(ini.WriteDouble(g.name, QStringLiteral("ValueMin"), g.minimum), QStringLiteral("ValueMin"));
        check(ini.WriteDouble(g.name, QStringLiteral("ValueMax"), g.maximum), QStringLiteral("ValueMax"));
        check(ini.WriteString(g.name, QStringLiteral("ValueUnit"), g.unit), QStringLiteral("ValueUnit"));
        if (g.withUserFlag)
            check(ini.WriteBool(g.name, QStringLiteral("ValueUnitIsUser"), false),
                  QStringLiteral("ValueUnitIsUser"));
    }
}

// The file is read completely before any criterion is used, so a fault in its last enabled section
// still stops the run before a value is touched. The criteria keep the order of the sections. With
// no section enabled the result is empty, and the analysis then finds nothing to delete.
std::vector<AdvDelCriterion> ReadAdvDelConfig(const QString& path) {
    IniFile ini(path);
    std::vector<QString> sections;
    ini.GetSectionNames(sections);
    // Keys are read by section name, so two sections of one name could not be told apart. The
    // comparison is case-sensitive.
    std::set<QString> seen;
    for (const QString& name : sections)
        if (!seen.insert(name).second)
            Fail(QStringLiteral("There are two sections in configuration file with same name: ") + name);
    // "All" holds the interval of every group, wherever it stands in the file.
    double from = 0, to = 0;
    ReadAllInterval(ini, from, to);
    std::vector<AdvDelCriterion> criteria;
    for (const QString& section : sections) {
        if (section == kAll)
            continue;
        // Enable is required even in a section meant to be off. Once it reads false, the other
        // keys are not checked, so a disabled section may be incomplete.
        bool enable = false;
        if (!ini.ReadBool(section, QStringLiteral("Enable"), enable))
            Fail(FailedKey(QStringLiteral("Enable"), section));
        if (!enable)
            continue;
        // This key is optional; without it the unit text is first tried as a standard unit.
        bool user = false;
        if (!ini.ReadBool(section, QStringLiteral("ValueUnitIsUser"), user))
            user = false;
        // The result of this read is not checked: a unit text that stays empty is passed on and
        // becomes the default unit.
        QString unitText;
        ini.ReadString(section, QStringLiteral("ValueUnit"), unitText);
        AdvDelCriterion c;
        if (!ini.ReadDouble(section, QStringLiteral("ValueMin"), c.minimum))
            Fail(FailedKey(QStringLiteral("ValueMin"), section));
        if (!ini.ReadDouble(section, QStringLiteral("ValueMax"), c.maximum))
            Fail(FailedKey(QStringLiteral("ValueMax"), section));
        std::vector<int> ids;
        if (!ini.ReadIntList(section, QStringLiteral("CellIds"), ids))
            Fail(FailedKey(QStringLiteral("CellIds"), section));
        // Equal limits pass and select a single value. Limits of -1000 and -500 pass as well,
        // while the same two swapped are refused.
        if (c.minimum > c.maximum)
            Fail(Reversed(section, QStringLiteral("ValueMin"), QStringLiteral("ValueMax")));
        c.cellIds.assign(ids.begin(), ids.end());
        // Each criterion carries its own copy of the interval, so the walk needs nothing but the
        // criteria.
        c.from = from;
        c.to = to;
        c.unit = CriterionUnit(unitText, user);
        criteria.push_back(std::move(c));
    }
    return criteria;
}

// --- The action ---

CAdvDelAction::CAdvDelAction(CDBChild* window, std::vector<AdvDelCriterion> criteria, bool analysis)
    : m_pWnd(window), m_Criteria(std::move(criteria)), m_bAnalysis(analysis) {}

CAdvDelAction::~CAdvDelAction() = default;

// No OrvexException leaves this method: its text is kept for the window to show once the dialog
// has closed.
void CAdvDelAction::Run(IActionProgressObj* progress) {
    if (!progress)
        return;
    try {
        Walk(progress);
    } catch (const OrvexException& e) {
        // A cancel arrives here with code 0 and is not marked as an error; the window learns of it
        // from the dialog instead.
        if (e.GetCode() > 0)
            m_bError = true;
        m_strError = e.GetText();
        progress->SetPosition(100.f);
    }
}

// Visits the ids criterion by criterion and stops at the first one that is missing or not a static
// cell. The analysis makes the same checks, so such an id is normally met before anything is
// deleted. In the deletion, a stop keeps the cells already committed.
void CAdvDelAction::Walk(IActionProgressObj* progress) {
    if (!m_pWnd)
        Fail(QStringLiteral("DBChild is NULL"));
    if (!m_pWnd->GetTree())
        Fail(QStringLiteral("CDBTree is NULL"));
    // The cells are found in the database's loaded tree (no widget is touched here).
    I_Db* db = m_pWnd->GetDb();
    // The bar moves by ids, not by values: criteria with 5 and 3 ids give steps of 100 / 8 = 12.5.
    // Without ids the step is 0, which avoids a division by zero, and the loops do nothing.
    size_t ids = 0;
    for (const AdvDelCriterion& c : m_Criteria)
        ids += c.cellIds.size();
    const float step = ids ? 100.f / float(ids) : 0.f;
    const QString aborted = QStringLiteral("Deletion was aborted by the user!");
    int done = 0;
    for (const AdvDelCriterion& c : m_Criteria) {
        for (const int32_t id : c.cellIds) {
            // The count passed is that of the ids handled before this one, so the first cell
            // reports 0.
            LongWorkBound::NoteItemsDone(db, done++);
            progress->StepPosition(step);
            if (progress->IsCancelled())
                Fail(aborted, 0);
            // Without a database the lookup is skipped and the id is reported as not found.
            CDataCell* item = db ? db->FindCell(id) : nullptr;
            if (!item)
                Fail(FormatString(g_strTreeAction.TreeItemIdNotFoundFmt, FormatIntGrouped(id)));
            // The cast is the type check: a cell of another kind gives null and ends the walk with
            // a message of its own.
            auto* cell = dynamic_cast<CDataCellStatic*>(item);
            if (!cell)
                Fail(FormatString(g_strTreeAction.TreeItemIdNotStaticFmt, FormatIntGrouped(id)));
            int64_t count = 0;
            // The values and the severities they leave are one transaction: a lock met by either
            // leaves the cell as it was.
            CDbTransaction cellScope(m_bAnalysis ? nullptr : db);
            // The tree shows the cell's severity: one evaluated from values that stay is undone.
            const int32_t severityBefore = cell->GetSeverityId();
            // A lock held by another workstation, told by the database: the work ends here.
            const auto stoppedBusy = [&] {
                if (!LongWorkBound::BusyTold(db))
                    return false;
                cellScope.Rollback();
                cell->SetSeverityId(severityBefore);
                // A lock ends the walk by a plain return, not by an exception, so no error is set;
                // the window asks StoppedBusy instead.
                m_bStoppedBusy = true;
                return true;
            };
            // A write or a commit the file did not take (a full disk), told by the database: the
            // cell keeps its values and the deletion ends there with what it kept.
            const auto failed = [&] {
                cellScope.Rollback();
                cell->SetSeverityId(severityBefore);
                // This throws with the default code, so Run records an error and nothing after the
                // call is executed for this cell.
                Fail(LongWorkBound::TallyText(db));
            };
            // In the analysis, count is the number of values that match and nothing is removed. In
            // the deletion, it is judged together with the returned flag below.
            const bool deleted =
                cell->DeleteValuesInRange(c.from, c.to, c.minimum, c.maximum, c.unit, count, m_bAnalysis);
            // The lock is asked about before the flag is judged, so that a deletion stopped by a
            // lock is not reported as a failed write.
            if (stoppedBusy())
                return;
            // Values that cannot be read count none; values counted and not deleted failed.
            if (!m_bAnalysis && !deleted && count > 0)
                failed();
            // Once values are gone, a cancel waits for the cell's evaluation and is met at the
            // next cell: the severity stored must agree with the values kept.
            if (m_bAnalysis && progress->IsCancelled())
                Fail(aborted, 0);
            // Severities are evaluated again only where values were really removed. This is a
            // second chance to meet a lock, hence the second check, which also takes back the
            // deletion because the transaction is still open.
            if (count > 0 && !m_bAnalysis) {
                cell->EvaluateAlarms(nullptr, 0, 100);
                if (stoppedBusy())
                    return;
            }
            // The commit comes before the bookkeeping, so the affected cells and the total include
            // only cells whose transaction went through. The analysis passes here too, with a
            // transaction that was given no database.
            if (!cellScope.Commit())
                failed();
            // A cell without matching values is left out, so it is neither counted in the messages
            // nor has its graphs reloaded.
            if (count > 0)
                m_Affected.push_back(cell);
            m_nTotal += int32_t(count);
        }
    }
}

// --- The window's command ---

void CDBChild::OnAdvancedDelete() {
    if (!TaskDialog::IsSupported()) {
        ShowMessageBox(
            this,
            QStringLiteral("CTaskDialog is not supported for this version of Windows. This feature is "
                           "only available on Win 7 and later."),
            g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // With no active window the dialog falls back to this window as its parent.
    TaskDialog dialog(QApplication::activeWindow() ? QApplication::activeWindow() : this);
    dialog.SetWindowTitle(QStringLiteral("Advance Data Deleting"));
    dialog.SetMainInstruction(QStringLiteral("Advance Data Deleting"));
    dialog.SetContent(
        QStringLiteral("Advanced deletion of data from static data cells, control by configuration file."));
    dialog.SetMainIcon(MB_ICONINFORMATION);
    dialog.SetCommonButtons(TDCBF_CANCEL_BUTTON);
    dialog.AddCommandLink(100, QStringLiteral("Create Config. File"));
    dialog.AddCommandLink(101, QStringLiteral("Edit Config. File"));
    dialog.AddCommandLink(102, QStringLiteral("Run Advance Deleting"));
    // The choice is the id of the command link, 100 to 102; anything else, such as Cancel, reaches
    // the default case and does nothing.
    const int choice = dialog.DoModal();
    QString path = AdvDelConfigPath();
    // One handler serves all three commands, so the helpers can throw from any depth and the user
    // still sees the text.
    try {
        switch (choice) {
        case 100:
            CreateConfig(this, path);
            break;
        case 101:
            EditConfig(this, path);
            break;
        case 102: {
            if (!QFileInfo::exists(path)) {
                // The other file serves this run only, and an empty path ends the command without
                // a message.
                path = ChooseOtherConfig(this, path);
                if (path.isEmpty())
                    return;
            }
            std::vector<AdvDelCriterion> criteria = ReadAdvDelConfig(path);
            RunAdvancedDelete(std::move(criteria));
            break;
        }
        default:
            break;
        }
    } catch (const OrvexException& e) {
        ShowMessageBox(this, e.GetText(), g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
}

// Nothing is deleted until the analysis has ended without cancel or error, has found at least one
// value and the user has agreed.
void CDBChild::RunAdvancedDelete(std::vector<AdvDelCriterion> criteria) {
    const QString title = QStringLiteral("Advance Delete");
    {
        // The analysis works on a copy of the criteria, because the deletion needs them
        // afterwards. It is declared before the dialog, whose callback refers to it, and so
        // outlives it.
        CAdvDelAction analysis(this, criteria, true);
        ActionProgressDlg dialog(
            title, QStringLiteral("Analyze"), 100, [&analysis](IActionProgressObj* p) { analysis.Run(p); },
            this);
        dialog.DoModal();
        if (dialog.IsCancelled()) {
            ShowMessageBox(this, kAborted, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
            return;
        }
        // An unknown id or a cell of the wrong kind ends the command here, with the database
        // unchanged.
        if (analysis.HasError()) {
            ShowMessageBox(this, analysis.GetErrorText(), g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
        if (analysis.GetTotal() == 0) {
            ShowMessageBox(
                this, QStringLiteral("No values were found to delete according to the specified parameters."),
                g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QString question = QStringLiteral("Do you wish to delete ") +
                                 FormatIntGrouped(analysis.GetTotal()) + QStringLiteral(" values from ") +
                                 FormatIntGrouped(int32_t(analysis.GetAffected().size())) +
                                 QStringLiteral(" data cells?");
        if (ShowMessageBox(this, question, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // The ids are counted before the criteria are moved into the deletion, after which the vector
    // must not be relied on.
    size_t ids = 0;
    for (const AdvDelCriterion& c : criteria)
        ids += c.cellIds.size();
    CAdvDelAction deletion(this, std::move(criteria), false);
    // Each cell's values go in a transaction of their own.
    auto longWork = std::make_unique<LongWorkBound>(m_pDb, g_strDb.LongWorkCellsDone, int(ids));
    ActionProgressDlg dialog(
        title, QStringLiteral("Delete"), 100, [&deletion](IActionProgressObj* p) { deletion.Run(p); }, this);
    dialog.DoModal();
    // A lock met after the last cell's check was told too: no success follows it.
    const bool busy = deletion.StoppedBusy() || LongWorkBound::BusyTold(m_pDb);
    // This comes after busy has been read and before the refreshing, which is not part of the
    // counted work.
    longWork.reset();
    {
        // The views are refreshed after a cancel, a lock or an error too, since the cells
        // committed before the stop have already lost values.
        WaitCursor wait;
        for (CDataCellStatic* cell : deletion.GetAffected())
            ReloadGraphsOfCell(cell);
        RecomputeTreeSeverity();
        UpdateTabSeverityIcons();
        if (m_pDataList)
            RefreshDataList();
    }
    // The order of the cases decides which message is shown. A lost connection or a lock comes
    // first and adds no message here, then a cancel, then an error; success is reported only when
    // none of them applies.
    if (m_pDb && (m_pDb->ConnectionWasLost() || busy)) {
        // Told with what the deletion kept.
    } else if (dialog.IsCancelled()) {
        ShowMessageBox(this, kAborted, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    } else if (deletion.HasError()) {
        ShowMessageBox(this,
                       QStringLiteral("The following error occurred during the operation: ") +
                           deletion.GetErrorText(),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    } else {
        // The numbers are those of the deletion itself, not those the user confirmed, so they can
        // differ if the data changed in between.
        ShowMessageBox(this,
                       QStringLiteral("The deletion was successful. Removed ") +
                           FormatIntGrouped(deletion.GetTotal()) + QStringLiteral(" values from ") +
                           FormatIntGrouped(int32_t(deletion.GetAffected().size())) +
                           QStringLiteral(" data cells."),
                       g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    }
}
