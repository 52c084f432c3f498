/*
 * Lets the user choose records from a list, by hand, by a date interval or by matching the times
 * of another data cell. The dialog works on the caller's header array by row number: list row,
 * header index and selection flag are the same index throughout. Both helper buttons only change
 * the selection in the list; the flags that IsSelected reads are written when OK is pressed. The
 * caller's arrays must therefore stay alive and unchanged while the dialog is open.
 */
#include "graphs/data/DataSelectDlg.h"

#include "controls/DateIntervalDlgs.h"
#include "controls/OneParamDlg.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/RecordList.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>

#include <cfloat>
#include <memory>
#include <unordered_set>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The two selection buttons lack WS_VISIBLE and stay hidden until OnInitDialog shows them, the
// second one only if the caller asked for it.
constexpr DialogItem kItems525[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 182, 252, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 239, 252, 50, 14, "Cancel"},
    {CDataSelectDlg::IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 282, 237, ""},
    {CDataSelectDlg::IDC_SELECT_BY_DATE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 7, 252, 66, 14,
     "Select by Date"},
    {CDataSelectDlg::IDC_SELECT_BY_CELL, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 80, 252, 66, 14,
     "Select By Cell"},
};

// Fixed service texts, shown as they stand.
const char* const kNotFoundCell = "Not found data cell with ID %d";
const char* const kNoMatch = "No match was found";

double HeaderTimeMs(const DynRecordIndexEntry& e) {
    return GetRecordTimeMs(e.Header);
}

} // namespace

// The template and its items have static storage, so the returned reference stays valid for any
// dialog built on it.
const DialogTemplate& DataSelectDialogTemplate() {
    static constexpr DialogTemplate kTemplate525{"Dialog", 0, 296, 274, "MS Shell Dlg", 8, kItems525};
    return kTemplate525;
}

// Rows must be in ascending time order for the dialog to be offered the full span, since only the
// first and last are asked for their time. The filter itself tests every row and does not depend
// on the order.
bool SelectRowsInDateInterval(QWidget* parent, CRecordList* list, int count,
                              const std::function<double(int)>& timeOf, double endExtension) {
    if (count <= 0 || !list)
        return false;
    DateIntervalDlg dialog(timeOf(0), timeOf(count - 1), g_strCommon.DateInt, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    WaitCursor wait;
    const double s = dialog.GetFrom();
    // Widens the end so that the whole last unit is included: with 999, an end of 12:00:05.000
    // also takes a row at 12:00:05.998.
    const double e = dialog.GetTo() + endExtension;
    // Reached only after OK, so cancelling leaves the old selection. An interval without rows
    // clears the selection and still returns true.
    list->DeselectAll();
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        const double t = timeOf(i);
        if (s <= t && t <= e)
            rows.push_back(i);
    }
    list->SelectItems(rows);
    list->viewport()->update();
    return true;
}

BEGIN_MESSAGE_MAP(CDataSelectDlg, Dialog)
ON_BN_CLICKED(CDataSelectDlg::IDC_SELECT_BY_DATE, OnSelectByDate)
ON_BN_CLICKED(CDataSelectDlg::IDC_SELECT_BY_CELL, OnSelectByCell)
END_MESSAGE_MAP()

CDataSelectDlg::CDataSelectDlg(QWidget* parent, CDataCell* cell, const DynRecordIndexEntry* headers,
                               uint64_t count, const RecordIndexEntry* current, uint64_t currentCount,
                               int32_t showSelectByCell)
    : Dialog(&DataSelectDialogTemplate(), parent), m_pCell(cell), m_pHeaders(headers),
      m_Count(headers ? count : 0), m_pCurrent(current), m_CurrentCount(current ? currentCount : 0),
      m_Selected(size_t(m_Count), 0), m_ShowSelectByCell(showSelectByCell) {}

QString CDataSelectDlg::GetRowText(int row, int column) const {
    // The sign is tested before the cast, because a negative row would become a huge unsigned
    // number.
    if (row < 0 || uint64_t(row) >= m_Count)
        return QString();
    const DynRecordIndexEntry& h = m_pHeaders[row];
    switch (column) {
    case 0:
        return FormatIntGrouped(row);
    case 1:
        return FormatFileTimeMs(h.Header.Time);
    case 2: {
        // DBL_MAX marks a record without a speed; it must be caught before the conversion, which
        // would turn it into a meaningless number. Other speeds are stored in Hz and shown in the
        // user's unit.
        if (h.Header.Speed == DBL_MAX)
            return QStringLiteral("---");
        double speed = h.Header.Speed;
        ConvertUnitValue(speed, k220::UnitHz, g_UserGlobalSettings.Speed);
        return FormatValueText(speed, g_UserGlobalSettings.ValPrec);
    }
    default:
        return QString();
    }
}

bool CDataSelectDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.DataSelect);
    m_pSelectByDate = qobject_cast<QPushButton*>(GetDlgItem(IDC_SELECT_BY_DATE));
    m_pSelectByCell = qobject_cast<QPushButton*>(GetDlgItem(IDC_SELECT_BY_CELL));
    if (m_pSelectByDate) {
        m_pSelectByDate->setText(g_strCommon.SelByDate);
        m_pSelectByDate->show();
    }
    if (m_pSelectByCell) {
        m_pSelectByCell->setText(g_strTreeFilterDlg.SelectByCell);
        m_pSelectByCell->setVisible(m_ShowSelectByCell != 0);
    }
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        ok->setText(g_strCommon.OK);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        cancel->setText(g_strCommon.Cancel);

    // The list over our own model, so that only the rows on screen are asked for texts.
    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CRecordList);
    // The dialog still opens without the list; the handlers that use m_pList cope with null.
    if (!m_pList)
        return true;
    m_pList->SetGridLines(true);
    // The widths are shares of the control's width, cut to whole pixels: 300 gives 30, 150 and
    // 100, which leaves 20 unused.
    const int w = m_pList->width();
    const QString speedHeading = g_strUnits.Speed + QStringLiteral(" [") +
                                 UnitToText(g_UserGlobalSettings.Speed) + QStringLiteral("]");
    m_pList->SetColumns({g_strCommon.Id, g_strCommon.Date, speedHeading},
                        {w / 6 - 20, (w / 6) * 3, (w / 6) * 2});

    // Painting is held back until the rows and the preselection are both in place.
    m_pList->setUpdatesEnabled(false);
    m_pList->SetRowCount(int(m_Count), [this](int row, int column) { return GetRowText(row, column); });
    // The caller's records are matched by id. Collecting the ids in a set first means that one
    // pass over the headers is enough, even with many preselected records.
    std::unordered_set<int32_t> ids;
    for (uint64_t i = 0; i < m_CurrentCount; ++i)
        ids.insert(m_pCurrent[i].Header.Id);
    std::vector<int> rows;
    // With nothing to preselect the loop ends at once.
    for (uint64_t i = 0; i < m_Count && !ids.empty(); ++i) {
        if (ids.count(m_pHeaders[i].Id))
            rows.push_back(int(i));
    }
    m_pList->SelectItems(rows);
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    return true;
}

// Copies the list's selection into the flags before closing, so that IsSelected does not need the
// list afterwards. Until this runs every flag is 0, so a cancelled dialog reports no selected row.
void CDataSelectDlg::OnOK() {
    std::fill(m_Selected.begin(), m_Selected.end(), 0);
    if (m_pList) {
        for (int row : m_pList->GetSelectedItems()) {
            // The cast also rejects a negative row, which becomes larger than any count.
            if (uint64_t(row) < m_Count)
                m_Selected[size_t(row)] = 1;
        }
    }
    EndDialog(IDOK);
}

void CDataSelectDlg::OnSelectByDate() {
    // The end's last second counts whole: the dialog gives no milliseconds.
    SelectRowsInDateInterval(
        this, m_pList, int(m_Count), [this](int row) { return HeaderTimeMs(m_pHeaders[row]); }, 999);
}

// The other cell must not be null. A failed read gives an empty result, the same as no match, and
// a row can appear twice when two of the other cell's records share a time.
std::vector<int> CDataSelectDlg::CollectRowsOfCell(CDataCell* other) const {
    std::vector<int> rows;
    if (m_Count == 0)
        return rows;
    // Stored values are looked up one by one among the headers, over the inclusive range from 0 to
    // the last row; a negative result means no header for that time.
    if (other->IsStatic()) {
        std::vector<MeasValue> values;
        I_Db* db = other->GetDb();
        if (!db || !db->ReadAllStatValues(other, values))
            return rows;
        for (const MeasValue& v : values) {
            const int row =
                FindHeaderByTimestamp(m_pHeaders, m_Count, GetRecordDateTime(v), 0, int(m_Count) - 1);
            if (row >= 0)
                rows.push_back(row);
        }
    } else if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(other)) {
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!dynamic->GetRecordIndex(index, count, nullptr, 0, 0))
            return rows;
        for (uint64_t j = 0; j < count; ++j) {
            const double t = HeaderTimeMs(index[j]);
            for (uint64_t i = 0; i < m_Count; ++i) {
                // The times must be equal to the millisecond value, without tolerance, and only
                // the first row with that time is taken.
                if (HeaderTimeMs(m_pHeaders[i]) == t) {
                    rows.push_back(int(i));
                    break;
                }
            }
        }
    }
    return rows;
}

void CDataSelectDlg::Warn(const QString& text) {
    ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

void CDataSelectDlg::OnSelectByCell() {
    I_Db* db = m_pCell ? m_pCell->GetDb() : nullptr;
    if (!db || !m_pList)
        return;
    // Asks again after each warning until a cell yields rows or the user cancels.
    for (;;) {
        OneParam2Dlg dialog(g_strCommon.DataCellID, m_EnteredId, this);
        if (dialog.DoModal() != IDOK)
            return;
        int32_t id = 0;
        if (!dialog.GetInt(id) || id <= 0) {
            Warn(g_strTreeFilterDlg.IdNotValid);
            continue;
        }
        // Remembered once the number is valid, even if no such cell exists, so the next prompt
        // opens with it ready to correct.
        m_EnteredId = FormatIntGrouped(id);
        CDataCell* other = db->FindCell(id);
        if (!other) {
            Warn(FormatString(QString::fromLatin1(kNotFoundCell), id));
            continue;
        }
        std::vector<int> rows;
        {
            // The inner block ends the wait cursor before a message box can appear.
            WaitCursor wait;
            rows = CollectRowsOfCell(other);
        }
        if (!rows.empty()) {
            // The old selection is dropped only now that there is something to replace it; a
            // failed search leaves it alone.
            m_pList->DeselectAll();
            m_pList->SelectItems(rows);
            m_pList->viewport()->update();
            return;
        }
        Warn(QString::fromLatin1(kNoMatch));
    }
}
