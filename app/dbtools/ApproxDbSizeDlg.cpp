/*
 * Estimates how much a year of stored records takes and shows it in three lines. Opening the
 * dialog puts 1 into the twelve month fields; typing into one copies its text to the later months,
 * then Recalculate reads the fields and ShowResults prints the sizes. Recalculate works on
 * m_MonthEdits, so OnInitDialog has to fill that vector first. An interval below 1 leaves the
 * previous lines on screen.
 */
#include "app/dbtools/ApproxDbSizeDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "model/cells/DataCell.h"
#include "platform/ui/GuiThread.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

// Indexed by month from 0. The ids do not run in sequence, so OnCommand finds the month by
// searching this table instead of subtracting a base id.
constexpr int kMonthIds[12] = {1914, 1915, 1921, 1922, 1923, 1924, 1925, 1916, 1917, 1918, 1919, 1920};
constexpr int IDC_MONTH_ARROW = 2007;
constexpr int IDC_MINUTE_ARROW = 2008;
constexpr int IDC_YEAR_HEADING = 1941;
constexpr int IDC_LINE_UNCOMPRESSED = 1938;
constexpr int IDC_LINE_BIT = 1939;
constexpr int IDC_LINE_INTERVAL = 1940;
constexpr int kMinutesPerDay = 1440;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// Puts the field and the label of month k in one column, 33 units apart: k = 11 starts at 7 + 363
// = 370 and ends at 397, left of the arrow texts at 408.
#define MONTH(k, label)                                                                                      \
    {kMonthIds[k], ControlKind::Edit, kEdit, 7 + 33 * (k), 17, 27, 14, ""}, {                                \
        1926 + (k), ControlKind::Static, kShown, 7 + 33 * (k), 7, 27, 8, label                               \
    }

constexpr DialogItem kItems690[] = {
    MONTH(0, "1"),
    MONTH(1, "2"),
    MONTH(2, "3"),
    MONTH(3, "4"),
    MONTH(4, "5"),
    MONTH(5, "6"),
    MONTH(6, "7"),
    MONTH(7, "8"),
    MONTH(8, "9"),
    MONTH(9, "10"),
    MONTH(10, "11"),
    MONTH(11, "12"),
    {IDC_MONTH_ARROW, ControlKind::Static, kShown, 408, 7, 38, 8, ""},
    {IDC_MINUTE_ARROW, ControlKind::Static, kShown, 408, 18, 38, 8, ""},
    {IDC_YEAR_HEADING, ControlKind::Static, kShown, 7, 42, 150, 8, ""},
    {IDC_LINE_UNCOMPRESSED, ControlKind::Static, kShown, 7, 56, 340, 8, ""},
    {IDC_LINE_BIT, ControlKind::Static, kShown, 7, 70, 340, 8, ""},
    {IDC_LINE_INTERVAL, ControlKind::Static, kShown, 7, 84, 340, 8, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 342, 100, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 396, 100, 50, 14, "Cancel"},
};
#undef MONTH
constexpr DialogTemplate kTemplate690{"DB Size", 0, 453, 121, "MS Shell Dlg", 8, kItems690};

// The label is appended after formatting, so a percent sign in it is not taken for a placeholder.
QString ResultLine(int64_t size, const QString& label) {
    return FormatString(u"%s   100x = %s   [", FormatByteSizeText(static_cast<uint64_t>(size)),
                        FormatByteSizeText(static_cast<uint64_t>(size) * 100)) +
           label + QLatin1Char(']');
}

} // namespace

ApproxDbSizeDlg::ApproxDbSizeDlg(std::vector<CDataCell*> cells, QWidget* parent)
    : Dialog(&kTemplate690, parent), m_Cells(std::move(cells)) {}

bool ApproxDbSizeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strOnline.DbSizeCalc);
    SetDialogItemText(this, IDC_YEAR_HEADING, g_strOnline.YearDbSize + QLatin1Char(':'));
    SetDialogItemText(this, IDC_MONTH_ARROW, QStringLiteral("<- ") + g_strCommon.Month);
    SetDialogItemText(this, IDC_MINUTE_ARROW, QStringLiteral("<- ") + g_strCommon.Minute);
    m_MonthEdits.clear();
    for (int id : kMonthIds) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id));
        m_MonthEdits.push_back(edit);
        edit->setText(FormatIntGrouped(1));
    }
    WaitCursor wait;
    if (Recalculate())
        ShowResults();
    return true;
}

bool ApproxDbSizeDlg::OnCommand(int id, int code) {
    if (code == EN_CHANGE) {
        for (int month = 0; month < 12; ++month) {
            if (kMonthIds[month] == id) {
                OnMonthChanged(month);
                return true;
            }
        }
    }
    return Dialog::OnCommand(id, code);
}

void ApproxDbSizeDlg::OnMonthChanged(int month) {
    // Writing the later fields below changes their texts too; they lack the focus, so such changes
    // end here and start no further round. The size check covers changes that come while
    // OnInitDialog is still filling the vector.
    if (m_MonthEdits.size() != 12 || !m_MonthEdits[month]->hasFocus())
        return;
    const QString text = m_MonthEdits[month]->text();
    for (size_t later = month + 1; later < m_MonthEdits.size(); ++later)
        m_MonthEdits[later]->setText(text);
    WaitCursor wait;
    if (Recalculate())
        ShowResults();
}

bool ApproxDbSizeDlg::Recalculate() {
    m_Intervals.clear();
    for (QLineEdit* edit : m_MonthEdits)
        m_Intervals.push_back(TextToInt(edit->text()));
    if (m_Intervals.size() != 12 || m_DaysPerMonth.size() != 12)
        return false;
    // Keeps zero and negative numbers out of the divisions below; the three sizes are still
    // untouched at this point.
    for (int32_t interval : m_Intervals)
        if (interval < 1)
            return false;
    int64_t s0 = 0, s1 = 0;
    for (CDataCell* cell : m_Cells) {
        int64_t plain = 0, packed = 0;
        // A cell counts only if both estimates succeed, so that the two sums cover the same cells
        // and stay comparable.
        if (cell && cell->EstimateRecordSize(plain, false) && cell->EstimateRecordSize(packed, true)) {
            s0 += plain;
            s1 += packed;
        }
    }
    int32_t days = 0;
    for (int32_t d : m_DaysPerMonth)
        days += d;
    // Integer division drops a partial record: 365 days * 1440 = 525600 minutes, which at an
    // interval of 7 gives 75085 records.
    const int32_t records = days * kMinutesPerDay / m_Intervals[0];
    m_SizeUncompressed = s0 * records;
    m_SizeBitCompressed = s1 * records;
    m_SizeIntervalCompressed = 0;
    // Rounds down month by month: 31 days at 60 minutes give 44640 / 60 = 744 records. With one
    // interval for all months the total can therefore fall slightly below the bit compressed size.
    for (size_t m = 0; m < 12; ++m)
        m_SizeIntervalCompressed += s1 * (m_DaysPerMonth[m] * kMinutesPerDay / m_Intervals[m]);
    return true;
}

void ApproxDbSizeDlg::ShowResults() {
    SetDialogItemText(this, IDC_LINE_UNCOMPRESSED,
                      ResultLine(m_SizeUncompressed, g_strOnline.WithoutCompress));
    SetDialogItemText(this, IDC_LINE_BIT, ResultLine(m_SizeBitCompressed, g_strOnline.BitCompress));
    SetDialogItemText(this, IDC_LINE_INTERVAL, ResultLine(m_SizeIntervalCompressed, g_strOnline.IntCompress));
}
