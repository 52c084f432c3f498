// The record list's commands: the dispatch, adding, deleting, the instrument and time
// changes, the generated times, the copied time and the alarm evaluation after a change.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/DateGenerator.h"
#include "app/dbwindow/DataListCommandSteps.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/ListSelection.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/EditDelvanDataDlg.h"
#include "dialogs/EditValueDlg.h"
#include "dialogs/SystemTimeClipboard.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>

using namespace platform::ui;

namespace {

// The instruments offered by Change Instrument, in this order.
constexpr std::array<int32_t, 9> kListInstrumentCodes{1, 2, 6, 3, 4, 5, 7, 15, 16};

// The default machine speed of a fault-source record added by hand, Hz.
constexpr double kDelvanDefaultSpeedHz = 24.85;

// The cells whose items DeleteSelected removes through DeleteBinaryItems.
bool IsBinaryItemCell(CDataCell* cell) {
    const int32_t type = cell->GetDataType();
    return cell->IsImage() || type == CDataCellIRImg::kDataType || type == CDataCellFile::kDataType;
}

// The date and time of the numbers typed as year, month, day, hour, minute, second and
// milliseconds; none when they do not make a time of the calendar.
std::optional<SYSTEMTIME> TimeOfNumbers(const std::vector<int32_t>& n, uint16_t milliseconds) {
    if (n.size() != 6 && n.size() != 7)
        return std::nullopt;
    // A seventh number is the milliseconds; with six, the caller's value is kept.
    const int32_t ms = n.size() == 7 ? n[6] : milliseconds;
    // 1601 is the first year a FILETIME can hold. QDate refuses days the calendar lacks, such as
    // 30 February, and a leap second (60) is refused too.
    if (n[0] < 1601 || !QDate(n[0], n[1], n[2]).isValid() || n[3] > 23 || n[4] > 59 || n[5] > 59 || ms > 999)
        return std::nullopt;
    SYSTEMTIME st{};
    st.wYear = uint16_t(n[0]);
    st.wMonth = uint16_t(n[1]);
    st.wDay = uint16_t(n[2]);
    // Qt counts Monday as 1 to Sunday as 7, while SYSTEMTIME has Sunday as 0: 7 % 7 = 0, and the
    // other days keep their number.
    st.wDayOfWeek = uint16_t(QDate(n[0], n[1], n[2]).dayOfWeek() % 7);
    st.wHour = uint16_t(n[3]);
    st.wMinute = uint16_t(n[4]);
    st.wSecond = uint16_t(n[5]);
    st.wMilliseconds = uint16_t(ms);
    return st;
}

} // namespace

double DisplaySpeedToHz(double speed) {
    double hz = speed;
    // The conversion works on hz in place, so after a failure hz is set back to the entered
    // number. Zero, negative values and DBL_MAX never reach the conversion.
    if (speed > 0 && speed < DBL_MAX && !ConvertUnitValue(hz, g_UserGlobalSettings.Speed, k220::UnitHz))
        hz = speed;
    return hz;
}

// --- Dispatch and shared steps ---

void CLBDataList::OnCommand(int id) {
    // Only the low 16 bits name the command; whatever the caller has above them is ignored.
    switch (id & 0xFFFF) {
    case ID_DATALIST_CHANGE_INSTRUMENT:
        ChangeInstrument();
        break;
    case ID_DATALIST_ADD:
        AddNew();
        break;
    case ID_DATALIST_EDIT:
        EditSelected();
        break;
    case ID_DATALIST_DELETE:
        DeleteSelected();
        break;
    case ID_DATALIST_GENERATE_TIMES:
        GenerateRecordTimes();
        break;
    case ID_DATALIST_CHANGE_TIME:
        ChangeRecordTime();
        break;
    case ID_DATALIST_TEST_TWF:
        TestTimeWaveform();
        break;
    default:
        break;
    }
}

std::vector<int> CLBDataList::SelectedListRows() const {
    std::vector<int> rows;
    GetSelectedRows(this, rows);
    const int count = int(m_pModel->Rows().size());
    // Rows the model does not have are dropped, so callers may index Rows() with the result
    // without a check of their own.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    return rows;
}

// Null means that editing is not allowed or no cell is shown, and rows is then left alone. A cell
// with empty rows means that nothing is selected, which DeleteSelected treats differently.
CDataCell* CLBDataList::PrepareRowCommand(std::vector<int>& rows) {
    if (!CheckCanEditData(this) || !m_pCell)
        return nullptr;
    rows = SelectedListRows();
    return m_pCell;
}

// The pointer leads into the model's rows and is good only until they change. Take what is needed
// from it before a Refresh.
const DataListRow* CLBDataList::FirstSelectedRow() const {
    const int row = GetFirstSelectedRow(this);
    if (row < 0 || row >= int(m_pModel->Rows().size()))
        return nullptr;
    return &m_pModel->Rows()[size_t(row)];
}

void CLBDataList::EvaluateAlarmsWorker(ProgressJob* job) {
    // The argument travels as an untyped pointer, so it must have been passed as exactly a
    // CLBDataList pointer; the casts where Run is called see to that.
    auto* list = static_cast<CLBDataList*>(job->arg);
    CDataCell* cell = list ? list->GetCell() : nullptr;
    if (!cell)
        return;
    I_InfoWnd* progress = list->GetProgressWindow();
    // Resetting the states fills the first 10 percent of the progress and the evaluation the rest.
    // For other cells the progress starts at 10.
    if (cell->IsSpecType())
        cell->ResetAlarmStates(progress, 0, 10);
    cell->EvaluateAlarms(progress, 10, 100);
}

// The counterpart used after a delete: it also saves, where EvaluateAlarmsWorker only evaluates.
// The argument follows the same rule.
void CLBDataList::EvaluateAndSaveWorker(ProgressJob* job) {
    auto* list = static_cast<CLBDataList*>(job->arg);
    if (CDataCell* cell = list ? list->GetCell() : nullptr)
        cell->EvaluateAndSave(list->GetProgressWindow(), 10, 100);
}

void CLBDataList::EvaluateAlarmsIfLimits() {
    if (m_pCell && m_pCell->HasActiveLimits())
        Run(&EvaluateAlarmsWorker, static_cast<CLBDataList*>(this), g_strCommon.Evaluation, nullptr, false);
}

// --- Add ---

bool CLBDataList::AddValueThroughDialog(CDataCell* cell, MeasValue& value) {
    // The speed arrives in the display unit and is stored in Hz. DBL_MAX, which AddNew passes when
    // it knows no speed, goes through unchanged.
    if (value.speed > 0 && value.speed < DBL_MAX)
        value.speed = DisplaySpeedToHz(value.speed);
    EditValueDlg dlg(g_strCommon.AddData, 2, this);
    if (!dlg.SetValue(value, cell) || dlg.DoModal() != IDOK)
        return false;
    bool changed = false;
    // On success value holds what the user entered, and the callers read the final time from it.
    // The changed flag is not looked at: a proposal confirmed with OK as it stands is stored as
    // well.
    if (!dlg.GetValue(value, cell, changed))
        return false;
    std::vector<MeasValue> one{value};
    return cell->AppendStaticValues(one);
}

bool CLBDataList::AddStaticValue(CDataCell* cell, double time, double value, double speed) {
    MeasValue v{};
    InitMeasValue(v);
    // An APS cell's value has a second component, which starts at 0 below; other cells get the
    // type with one value.
    SetMeasValueType(v, cell->IsAPS() ? 2 : 1);
    v.speed = speed;
    SetMeasValueMain(v, value);
    SetRecordTimeMs(v, time);
    if (cell->IsAPS())
        SetMeasValueSecond(v, 0);
    if (!AddValueThroughDialog(cell, v))
        return false;
    // Taken from the value and not from the time parameter, since the dialog may have changed it.
    // AddNew uses it to find the new record.
    m_dLastAddedTime = FileTimeToMs(v.time);
    return true;
}

bool CLBDataList::AddCenterLineValue(CDataCell* cell, MeasValue& value) {
    if (!AddValueThroughDialog(cell, value))
        return false;
    m_dLastAddedTime = FileTimeToMs(value.time);
    return true;
}

bool CLBDataList::AddDelvanRecord(CDataCell* cell, double time) {
    DelvanResults block{};
    ResetDelvanValues(block);
    block.machine = 1.25;
    block.bearing = 0.1;
    block.unbalance = 0.5;
    block.misalignment = 0.1;
    block.looseness = 0.6;
    block.other = 0;
    double first = 0, second = 0;
    // The reference values are computed from the figures above and the speed, so those must be set
    // first.
    GetDelvanReferenceValues(block, kDelvanDefaultSpeedHz, first, second);
    block.secondRef = first;
    block.bearingRef = second;
    EditDelvanData_Dlg dlg(cell, time, kDelvanDefaultSpeedHz, block, 0, this);
    if (dlg.DoModal() != IDOK)
        return false;
    double speed = 0;
    // The dialog's time replaces the proposed one, and both the record and m_dLastAddedTime use
    // the edited value.
    dlg.GetEditedRecord(time, speed, block);
    DynRecordHeader hdr{};
    hdr.Time = MsToFileTime(time);
    hdr.Speed = speed;
    int32_t id = -1;
    if (!cell->InsertDelvanRecord(id, hdr, block))
        return false;
    m_dLastAddedTime = time;
    return true;
}

// Proposes a record from the first selected row, lets the method for the cell's type show its
// dialog and store the result, then brings alarms, tree, graphs and list up to date. When nothing
// was added, none of those views is touched.
bool CLBDataList::AddNew() {
    if (!CheckCanEditData(this))
        return false;
    CDataCell* cell = m_pCell;
    if (!cell)
        return false;
    const DataListRow* row = FirstSelectedRow();
    const double base = row ? row->time : GetLocalTimeMs();
    // One minute after the selected record, so 10:00:00 proposes 10:01:00; without a selection,
    // the current local time. The centre line branch starts from base instead and adds one second.
    double time = row ? row->time + 60000 : base;
    const double value = row ? row->value1 : 1;
    // DBL_MAX stands for an unknown speed; a negative one in the row counts as unknown too.
    const double speed = row && row->speed >= 0 ? row->speed : DBL_MAX;

    bool added = false;
    {
        WaitCursor wait;
        // Tested before the other kinds: such a cell takes no record by hand, and the command ends
        // without a dialog.
        if (cell->IsEccentricity()) {
            added = false;
        } else if (cell->IsCenterLine()) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 3);
            SetRecordTimeMs(v, base + 1000);
            v.speed = speed;
            // A component the row does not have is marked DBL_MAX and is proposed as 0.
            const double c0 = row && row->value1 != DBL_MAX ? row->value1 : 0;
            const double c1 = row && row->value2 != DBL_MAX ? row->value2 : 0;
            SetMeasValueComponent(v, 0, c0);
            SetMeasValueComponent(v, 1, c1);
            added = AddCenterLineValue(cell, v);
        } else if (cell->IsStatic()) {
            SYSTEMTIME copied{};
            // A time on the clipboard, such as one put there by CopySelectedTime, takes precedence
            // over the proposed one.
            if (GetSystemTimeFromClipboard(copied))
                time = SystemTimeToMs(copied);
            added = AddStaticValue(cell, time, value, speed);
        } else if (cell->IsDelvan()) {
            added = AddDelvanRecord(cell, time);
        }
    }
    if (!added)
        return false;
    const double at = m_dLastAddedTime;
    EvaluateAlarmsIfLimits();
    InvalidateTree();
    ReloadCellGraphs();
    MoveGraphCursor(at);
    Refresh();
    // The new record is found by its time, which works only once Refresh has loaded it into the
    // list.
    SelectTime(at);
    setFocus();
    return true;
}

// --- Delete ---

bool CLBDataList::DeleteStaticValues(CDataCell* cell, const std::vector<int32_t>& ids) {
    // The series is stored as a whole, so deleting means reading all values, leaving out the
    // chosen ones and storing the rest. A cell that is not static gives false.
    auto* stat = dynamic_cast<CDataCellStatic*>(cell);
    std::vector<MeasValue> values;
    if (!stat || !stat->GetStaticValues(values, 0))
        return false;
    std::vector<MeasValue> kept;
    kept.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The ids are positions in the stored series: with ids 1 and 3 out of five values, those
        // at 0, 2 and 4 are kept.
        if (std::find(ids.begin(), ids.end(), int32_t(i)) == ids.end())
            kept.push_back(values[i]);
    }
    return stat->StoreStaticValues(kept, GetProgressWindow(), 0, 100);
}

bool CLBDataList::DeleteSignalRecords(CDataCell* cell, const std::vector<int32_t>& ids) {
    I_Db* db = cell->GetDb();
    if (!db)
        return false;
    std::vector<RecordingRec> found;
    for (int32_t id : ids) {
        RecordingRec rec;
        // Records that are no longer found are passed over; the delete fails only if none is left
        // or the database refuses.
        if (db->FindRecord(cell, id, rec))
            found.push_back(rec);
    }
    return !found.empty() && db->DeleteRecordAndRefresh(cell, found, GetProgressWindow(), 0, 100);
}

bool CLBDataList::DeleteDynamicRecords(CDataCellDynamic* cell, const std::vector<int32_t>& ids) {
    I_Db* db = cell->GetDb();
    if (ids.empty() || !db)
        return false;
    // One transaction under the long work's bound: a lock held elsewhere, or a lost connection,
    // is told once, and then none of the records is gone.
    const LongWorkBound longWork(db, g_strDb.LongWorkUndone);
    // Declared after the bound and therefore destroyed before it, so the transaction ends while
    // the bound still holds.
    CDbTransaction transaction(db);
    // Record by record without one, a failure part way would keep some deletes.
    if (!db->IsInTransaction())
        return false;
    // The commit stands last in the condition, so it is reached only when the deletes succeeded,
    // no lock was reported and the connection held throughout.
    if (cell->DeleteRecords(ids) && !LongWorkBound::BusyTold(db) && !db->ConnectionWasLost() &&
        transaction.Commit())
        return true;
    // The rollback has to precede the reload of the index, which would otherwise read the state
    // without the deleted records.
    transaction.Rollback();
    // The index may have let go of records that stay.
    if (cell->IsDataIndexLoaded() && db->IsConnected())
        cell->LoadDataIndex(nullptr, 0, 0);
    return false;
}

bool CLBDataList::DeleteBinaryItems(CDataCell* cell, const std::vector<int32_t>& ids) {
    if (ids.empty() || !cell->GetDb())
        return false;
    CDbTransaction transaction(cell->GetDb());
    bool ok = true;
    // The call stands to the left of &&, so each item is tried even after one failed; a single
    // failure makes the result false.
    for (int32_t id : ids)
        ok = cell->DeleteBinaryItem(id) != 0 && ok;
    return ok;
}

bool CLBDataList::DeleteSelected() {
    std::vector<int> rows;
    CDataCell* cell = PrepareRowCommand(rows);
    if (!cell)
        return false;
    // An empty selection counts as done, and the user is not asked.
    if (rows.empty())
        return true;
    if (ShowMessageBox(this, g_strCommon.msgReallyDelete, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) !=
        IDYES)
        return false;
    const int count = int(m_pModel->Rows().size());
    int b = rows.front();
    std::vector<int32_t> ids;
    // The ids are collected before anything is deleted, because the row numbers lose their meaning
    // once the records are gone.
    for (int row : rows)
        ids.push_back(m_pModel->Rows()[size_t(row)].id);

    bool ok = false;
    // The records' delete is one transaction: a failed one changed nothing to evaluate and save.
    bool undone = false;
    {
        WaitCursor wait;
        if (cell->IsStatic()) {
            ok = DeleteStaticValues(cell, ids);
        } else if (CDataCellDynamic* dynamic = cell->AsDynamic()) {
            ok = DeleteDynamicRecords(dynamic, ids);
            // Set only for dynamic cells, where a failure takes back all deletes. The other kinds
            // may have lost some records even when ok is false, so their alarms are evaluated
            // again.
            undone = !ok;
        } else if (cell->IsRecord()) {
            ok = DeleteSignalRecords(cell, ids);
        } else if (IsBinaryItemCell(cell)) {
            ok = DeleteBinaryItems(cell, ids);
        } else {
            return false;
        }
    }
    // The list shows what is stored, whether or not the deletion went through.
    b = std::min(b, count - 1);
    if (cell->HasActiveLimits() && !undone)
        Run(&EvaluateAndSaveWorker, static_cast<CLBDataList*>(this), g_strCommon.Evaluation, nullptr, false);
    InvalidateTree();
    Refresh();
    // Selects the place of the first deleted row: after rows 3 and 4 go, row 3 is the former row
    // 5.
    SelectListRow(this, std::max(b, 0));
    // Gives the graph cursor a defined value even if the list has no selected row left.
    double x = DBL_MAX;
    GetFirstSelectedTime(x);
    ReloadCellGraphs();
    MoveGraphCursor(x);
    setFocus();
    return ok;
}

// --- Instrument, times ---

bool CLBDataList::ChangeInstrument() {
    // The cast also gives null when there is no cell, so one test covers both cases.
    auto* stat = dynamic_cast<CDataCellStatic*>(m_pCell);
    if (!stat || !CheckCanEditData(this))
        return false;
    std::vector<QString> texts;
    for (int32_t code : kListInstrumentCodes)
        texts.push_back(GetInstrumentTypeText(code));
    OneParamComboDlg dlg(QStringLiteral("Change Instrument"), QStringLiteral("Instrument"), &texts, this,
                         QString());
    if (dlg.DoModal() != IDOK)
        return false;
    // The dialog returns the chosen text, which is turned back into a code; the choices must
    // therefore come from GetInstrumentTypeText.
    const int32_t code = GetInstrumentTypeCode(dlg.m_Selected);
    const std::vector<int> rows = SelectedListRows();
    if (rows.empty())
        return true;
    std::vector<MeasValue> values;
    if (!stat->GetStaticValues(values, 0))
        return false;
    for (int row : rows) {
        // The shown row is changed along with the stored value, so a repaint is enough at the end
        // and the list keeps its selection. The row's id is the value's position in the series.
        DataListRow& r = m_pModel->Rows()[size_t(row)];
        r.instrument = code;
        if (r.id >= 0 && size_t(r.id) < values.size())
            SetMeasValueInstrType(values[size_t(r.id)], code);
    }
    const bool ok = stat->StoreStaticValues(values, GetProgressWindow(), 0, 100);
    viewport()->update();
    return ok;
}

bool CLBDataList::ChangeRecordTime() {
    CDataCellDynamic* dynamic = m_pCell ? m_pCell->AsDynamic() : nullptr;
    if (!dynamic || !CheckCanEditData(this))
        return false;
    const DataListRow* row = FirstSelectedRow();
    if (!row)
        return false;
    // Index and id are copied now because the row pointer does not outlast the Refresh below.
    const int index = GetFirstSelectedRow(this);
    const int32_t id = row->id;
    const SYSTEMTIME st = MsToSystemTime(row->SortTime());
    // The order must be the one TimeOfNumbers expects. The last number is whole milliseconds, not
    // a fraction: "9.5" at the end means 9 seconds and 5 ms.
    const QString text = FormatString(u"%d/%d/%d %d:%d:%d.%d", int(st.wYear), int(st.wMonth), int(st.wDay),
                                      int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds));
    OneParam2Dlg dlg(QStringLiteral("Date Time"), text, this);
    if (dlg.DoModal() != IDOK)
        return false;
    // If the user leaves out the milliseconds, the record keeps its own.
    const std::optional<SYSTEMTIME> entered = TimeOfNumbers(ParseIntegers(dlg.m_Text), st.wMilliseconds);
    if (!entered)
        return false;
    if (!dynamic->SetDynRecordTime(id, SystemTimeToFileTimeValue(*entered)))
        return false;
    m_pCell->InsertIntoDb();
    Refresh();
    SelectListRow(this, index);
    return true;
}

// Works on all records of the cell, whatever is selected.
bool CLBDataList::GenerateRecordTimes() {
    if (!CheckCanEditData(this))
        return false;
    bool ok = false;
    CDataCell* cell = m_pCell;
    auto* stat = dynamic_cast<CDataCellStatic*>(cell);
    CDataCellDynamic* dynamic = cell ? cell->AsDynamic() : nullptr;
    if (dynamic) {
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t n = 0;
        GenDateTimeDlg dlg(this);
        // The index is read first, so the dialog does not appear when the records cannot be read.
        if (dynamic->GetRecordIndex(entries, n, nullptr, 0, 0) && dlg.DoModal() == IDOK) {
            dlg.GenerateTimes(int(n));
            // The times are used only if there is exactly one for each record; otherwise no record
            // is changed.
            if (dlg.GetTimes().size() == n) {
                ok = true;
                // The time at position i goes to entry i of the index. A failed record does not
                // stop the others, but makes the result false.
                for (uint64_t i = 0; i < n; ++i)
                    ok = dynamic->SetDynRecordTime(entries[i].Id,
                                                   SystemTimeToFileTimeValue(dlg.GetTimes()[i])) &&
                         ok;
            }
        }
    } else if (stat) {
        std::vector<MeasValue> values;
        GenDateTimeDlg dlg(this);
        if (stat->GetStaticValues(values, 0) && dlg.DoModal() == IDOK) {
            dlg.GenerateTimes(int(values.size()));
            if (dlg.GetTimes().size() == values.size()) {
                // The new times go into the values in memory first and are then stored in one
                // call.
                for (size_t i = 0; i < values.size(); ++i)
                    SetMeasValueTimeFromSystemTime(values[i], dlg.GetTimes()[i]);
                ok = stat->StoreStaticValues(values, GetProgressWindow(), 0, 100);
            }
        }
    }
    Refresh();
    return ok;
}

// --- Clipboard ---

void CLBDataList::CopySelectedTime() {
    const std::vector<int> rows = SelectedListRows();
    std::vector<int> all;
    GetSelectedRows(this, all);
    // Both counts must be 1: a valid row selected together with one outside the model is refused,
    // although the filtered list holds a single row.
    if (rows.size() != 1 || all.size() != 1)
        return;
    const SYSTEMTIME st = MsToSystemTime(m_pModel->Rows()[size_t(rows.front())].SortTime());
    const QString text = FormatSystemTime(st, false);
    // The message appears only when both forms were copied: the time itself, which AddNew can pick
    // up, and its text.
    if (!CopySystemTimeToClipboard(st, true) || !CopyTextToClipboard(text, false))
        return;
    ShowMessageBox(this, FormatString(g_strCommon.msgCopyDateTime, text), g_strCommon.Info,
                   MB_OK | MB_ICONINFORMATION);
}
