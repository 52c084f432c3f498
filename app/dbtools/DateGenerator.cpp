/*
 * Makes series of times at a varying day interval, fills gaps in cells' stored data and copies
 * references from one machine's cells to another's. The date dialog works in two steps: OnOK turns
 * the controls into a first date, a frequency and a deviation, and GenerateTimes, called
 * separately, builds the series from those members. The gap filler has its three numbers before it
 * touches a cell. The machine copy chooses the target and leaves the cells to
 * CopyMatchingCellData, which sorts failures into lists that are then told together.
 */
#include "app/dbtools/DateGenerator.h"

#include "app/dbwindow/DbCellsNotStored.h"
#include "controls/DlgItemUtils.h"
#include "controls/OneParamDlg.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "database/DbTransaction.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSearch.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>

#include <chrono>
#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

constexpr int IDC_FIRST_DATE = 1747;
constexpr int IDC_FREQUENCY = 1751;
constexpr int IDC_DEVIATION = 1752;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems[] = {
    {1748, ControlKind::Static, kShown | SS_LEFT, 7, 7, 37, 8, "First date"},
    {IDC_FIRST_DATE, ControlKind::DateTime, kTab, 7, 17, 121, 15, ""},
    {1749, ControlKind::Static, kShown | SS_LEFT, 7, 42, 54, 8, "Day frequency"},
    {1750, ControlKind::Static, kShown | SS_LEFT, 74, 42, 50, 8, "Day deviation"},
    {IDC_FREQUENCY, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 52, 54, 14, ""},
    {IDC_DEVIATION, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 74, 52, 54, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 24, 84, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 78, 84, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Date generator", 0, 135, 105, "MS Shell Dlg", 8, kItems};

constexpr double kDayMs = 86'400'000.0;

// The path of the cell below its machine.
QString PathBelowMachine(CDataCell* cell) {
    return cell->GetRelativePath(cell->GetMachine());
}

bool IsMachineItem(I_DB_TreeItem* item) {
    // A null item ends as false too, since dynamic_cast of a null pointer gives null.
    auto* branch = dynamic_cast<CBranch*>(item);
    return branch && branch->IsMachine();
}

// Asks one integer; false on Cancel.
bool AskInt(QWidget* owner, const char* caption, const char* prompt, int32_t initial, int32_t lower,
            int32_t upper, int32_t& value) {
    OneIntValDlg dialog(QString::fromUtf8(caption), QString::fromUtf8(prompt), initial, lower, upper, owner);
    // On Cancel value keeps what the caller put there.
    if (dialog.DoModal() != IDOK)
        return false;
    value = dialog.m_Value;
    return true;
}

} // namespace

double ParseDayCount(const QString& text) {
    std::vector<QString> parts;
    // "7/2" splits into two parts and gives 3.5, while "1/2/3" splits into three and falls through
    // to 0. A zero divisor is not caught here: "1/0" gives infinity, which GenerateTimes turns
    // away.
    SplitFields(text, parts, QStringLiteral("/"));
    if (parts.size() == 1)
        return TextToDouble(parts[0]);
    if (parts.size() == 2)
        return TextToDouble(parts[0]) / TextToDouble(parts[1]);
    return 0;
}

GenDateTimeDlg::GenDateTimeDlg(QWidget* parent) : Dialog(&kTemplate, parent) {}

GenDateTimeDlg::~GenDateTimeDlg() = default;

bool GenDateTimeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    auto* picker = qobject_cast<QDateEdit*>(GetDlgItem(IDC_FIRST_DATE));
    SetDateTimePickerFormats(picker, nullptr);
    // The picker shows the date; the time of day of the opening goes with it.
    m_OpenedAt = MsToSystemTime(GetLocalTimeMs());
    SetDateTimePickers(picker, nullptr, SystemTimeToMs(m_OpenedAt));
    // These texts repeat the initial values of m_DayFrequency and m_DayDeviation; the members
    // themselves are not read here.
    SetDialogItemText(this, IDC_FREQUENCY, QStringLiteral("14"));
    SetDialogItemText(this, IDC_DEVIATION, QStringLiteral("4"));
    return true;
}

void GenDateTimeDlg::OnOK() {
    const SYSTEMTIME date =
        GetDateTimeFromPickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_FIRST_DATE)), nullptr);
    // The picker supplies the day and m_OpenedAt the time of day, so the series starts on the
    // chosen date at the clock time when the dialog opened.
    m_FirstDate = CombineDateAndTime(date, m_OpenedAt);
    QString text;
    GetDialogItemText(this, IDC_FREQUENCY, text);
    m_DayFrequency = ParseDayCount(text);
    GetDialogItemText(this, IDC_DEVIATION, text);
    m_DayDeviation = ParseDayCount(text);
    EndDialog(IDOK);
}

// From 0 to 32767, the range the draws were made for.
int GenDateTimeDlg::NextRandom() {
    return static_cast<int>(m_Random() & 0x7FFF);
}

void GenDateTimeDlg::GenerateTimes(int count) {
    // Cleared before any check, so a refused input leaves an empty series and not the previous
    // one.
    m_Times.clear();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Seeding on every call makes a run with SetSeed repeatable: the same seed, members and count
    // give the same times. Without a seed the current time in whole seconds is used.
    m_Random.seed(m_Seed.value_or(
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count())));
    double t = SystemTimeToMs(m_FirstDate);
    // Days to milliseconds: a frequency of 14 gives a step of 1,209,600,000.
    const double step = m_DayFrequency * 1000 * 60 * 60 * 24;
    // A deviation that is no number, or whose day count does not fit, makes no usable series.
    if (!std::isfinite(step) || !std::isfinite(m_DayDeviation) || m_DayDeviation < 0 ||
        std::trunc(m_DayDeviation) > std::numeric_limits<int32_t>::max())
        return;
    // With no deviation the times are exact multiples of the step from the first date, keep its
    // time of day and draw nothing.
    if (m_DayDeviation == 0) {
        for (int i = 0; i < count; ++i)
            m_Times.push_back(MsToSystemTime(t + i * step));
        return;
    }
    // A fraction is dropped: 4.7 counts as 4. A deviation of 0.5 becomes 0 and moves no day, yet
    // it still takes this path and so gets drawn times of day.
    const int64_t k = static_cast<int64_t>(std::trunc(m_DayDeviation));
    for (int i = 0; i < count; ++i) {
        // The first time is the first date itself, with neither its day nor its hour varied.
        if (i == 0) {
            m_Times.push_back(MsToSystemTime(t));
            continue;
        }
        // The remainder runs from 0 to 2k, so the offset runs from -k to k. For k = 4, a draw of
        // 32767 leaves 7 modulo 9 and gives 3 days later. This draw comes before those for the
        // hour, minute and second; another order would change the series a seed gives.
        const int64_t offset = NextRandom() % (2 * k + 1) - k;
        SYSTEMTIME st = MsToSystemTime(t + step + static_cast<double>(offset) * kDayMs);
        // The hour falls between 6 and 11, whatever time of day the first date has.
        st.wHour = static_cast<uint16_t>(6 + NextRandom() % 6);
        st.wMinute = static_cast<uint16_t>(NextRandom() % 60);
        st.wSecond = static_cast<uint16_t>(NextRandom() % 60);
        m_Times.push_back(st);
        // The next time is counted from this varied one, so deviations add up along the series
        // instead of scattering around a fixed grid.
        t = SystemTimeToMs(st);
    }
}

void GenerateGapData(QWidget* owner, const std::vector<CDataCell*>& cells) {
    if (!owner || cells.empty())
        return;
    int32_t staticMinutes = 0;
    int32_t dynamicMinutes = 0;
    int32_t tolerance = 0;
    // The questions come in this order and stop at the first Cancel, before any cell has been
    // changed.
    if (!AskInt(owner, "Static interval", "Interval [min]", 1, 1, 1000000, staticMinutes) ||
        !AskInt(owner, "Dynamic interval", "Interval [min]", 360, 1, 1000000, dynamicMinutes) ||
        !AskInt(owner, "Tolerance", "Tolerated time deviation [%]", 20, 0, 100, tolerance))
        return;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        // Minutes become milliseconds and percent a fraction: 360 minutes pass as 21,600,000 and
        // 20 % as 0.2. The double factor also keeps the largest interval, 60,000,000,000 ms, from
        // overflowing 32 bits. A cell that is neither static nor dynamic is left alone.
        if (cell->IsStatic())
            cell->FillDataGaps(staticMinutes * 60000.0, tolerance / 100.0, 0);
        else if (cell->IsDynamic())
            cell->FillDataGaps(dynamicMinutes * 60000.0, tolerance / 100.0, 0);
    }
}

void CopyMachineData(QWidget* owner, const std::vector<I_DB_TreeItem*>& selected) {
    if (!owner || selected.size() != 1 || !IsMachineItem(selected.front()))
        return;
    I_DB_TreeItem* machine = selected.front();
    std::vector<I_DB_TreeItem*> machines;
    CollectMachines(GetRootItem(machine), machines);
    // The source itself must go, or it could be chosen as its own target. The rest keep their
    // order, so front() below is the first other machine.
    std::erase_if(machines, [machine](I_DB_TreeItem* item) { return !item || item == machine; });
    if (machines.empty()) {
        ShowMessageBox(owner, QStringLiteral("Not found another machines"), QStringLiteral("Warning"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    int counter = 0;
    std::vector<CDataCell*> notStored;
    std::vector<CDataCell*> keptReference;
    CellsNotRead notRead;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the whole copy.
        const SaveWaitBound lockWait(machine->GetDb());
        CopyMatchingCellData(machine, machines.front(), counter, &notStored, &keptReference, &notRead.source);
        // Has to be asked while lockWait still exists; the block then ends it before the message
        // is shown.
        busy = lockWait.RanOut();
    }
    TellCellsNotChanged(owner, notStored, busy, {}, keptReference, notRead);
}

bool CopyMatchingCellData(I_DB_TreeItem* source, I_DB_TreeItem* target, int& counter,
                          std::vector<CDataCell*>* notStored, std::vector<CDataCell*>* keptReference,
                          std::vector<CDataCell*>* sourceNotRead) {
    if (!IsMachineItem(source) || !IsMachineItem(target))
        return false;
    std::vector<CDataCell*> sourceCells;
    std::vector<CDataCell*> targetCells;
    source->CollectCells(sourceCells);
    target->CollectCells(targetCells);
    int copied = 0;
    bool stored = true;
    for (CDataCell* from : sourceCells) {
        if (!from)
            return false;
        const QString path = PathBelowMachine(from);
        // An empty path names no place below the machine and would match every target cell whose
        // path is empty too.
        if (path.isEmpty())
            continue;
        // The search goes on after a match, so several target cells with the same path are all
        // tried.
        for (CDataCell* to : targetCells) {
            if (!to || PathBelowMachine(to) != path)
                continue;
            int result = 0;
            // The kind of the target cell decides the copy. A target of neither kind keeps result
            // 0, which counts as no copy and as no failure.
            if (to->IsStatic())
                result = to->CopyRefValuesFrom(from);
            else if (to->IsSpecType())
                result = to->CopyRefSpecFrom(from);
            if (result > 0) {
                // The two named codes are tested ahead of the general negative case, so that each
                // reaches its own list. A unit that does not convert leaves stored true: the
                // target keeps its reference and the function can still return true.
                ++copied;
            } else if (result == CDataCell::kRefUnitNotConverted) {
                if (keptReference)
                    keptReference->push_back(to);
            } else if (result == CDataCell::kRefSourceNotRead) {
                stored = false;
                if (sourceNotRead)
                    sourceNotRead->push_back(to);
            } else if (result < 0) {
                stored = false;
                if (notStored)
                    notStored->push_back(to);
            }
        }
    }
    // Added and not assigned, so a caller can sum over several pairs of machines.
    counter += copied;
    return stored;
}
