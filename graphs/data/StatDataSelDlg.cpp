/*
 * Offers stored values as list rows and turns the user's selection into a list of record times.
 * The list takes its texts on demand from a callback into the caller's value array, so that array
 * has to stay in place while the dialog lives. TimeOfRow is the one source of times: preselection,
 * OK and the choice by date interval go through it, which lets times match by exact comparison.
 */
#include "graphs/data/StatDataSelDlg.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/DataSelectDlg.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/RecordList.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

BEGIN_MESSAGE_MAP(CStatDataSelDlg, Dialog)
ON_BN_CLICKED(CStatDataSelDlg::IDC_SELECT_BY_DATE, OnSelectByDate)
END_MESSAGE_MAP()

CStatDataSelDlg::CStatDataSelDlg(QWidget* parent, const MeasValue* values, uint64_t count,
                                 std::vector<double>* selectedTimes, IDataProvider* provider)
    : Dialog(&DataSelectDialogTemplate(), parent), m_pValues(values), m_Count(values ? count : 0),
      m_pSelectedTimes(selectedTimes), m_pProvider(provider), m_Digits(g_UserGlobalSettings.ValPrec) {}

// Does no range check: row has to be at least 0 and below m_Count.
double CStatDataSelDlg::TimeOfRow(int row) const {
    return GetRecordTimeMs(m_pValues[row]);
}

// The cast also gives null for a null provider, and the text is then empty. In the two-part form
// the components 12 and 90 read 12/90, before the digits setting applies; if either component
// cannot be had, nothing is shown rather than half a value.
QString CStatDataSelDlg::ValueText(const MeasValue& value) const {
    auto* series = dynamic_cast<IProviderPolarData*>(m_pProvider);
    const auto form = series ? series->GetStoredValueForm() : IProviderPolarData::StoredValueForm::None;
    double first = 0, second = 0;
    switch (form) {
    case IProviderPolarData::StoredValueForm::FirstSlashSecond:
        if (!GetMeasValueComponent(value, 0, first) || !GetMeasValueComponent(value, 1, second))
            return QString();
        return FormatValueText(first, m_Digits) + QLatin1Char('/') + FormatValueText(second, m_Digits);
    case IProviderPolarData::StoredValueForm::First:
        return GetMeasValueComponent(value, 0, first) ? FormatValueText(first, m_Digits) : QString();
    default:
        return QString();
    }
}

QString CStatDataSelDlg::GetRowText(int row, int column) const {
    // Also covers a null value array, for which the constructor sets the count to 0.
    if (row < 0 || uint64_t(row) >= m_Count)
        return QString();
    const MeasValue& v = m_pValues[row];
    switch (column) {
    case 0:
        return FormatIntGrouped(row);
    case 1:
        return FormatFileTimeMs(v.time);
    case 2:
        return ValueText(v);
    case 3: {
        // The negated comparison catches NaN along with negative speeds; DBL_MAX too counts as no
        // speed.
        if (!(v.speed >= 0) || v.speed == DBL_MAX)
            return QStringLiteral("---");
        double factor = 1, offset = 0;
        // Speeds are stored in Hz and shown in the user's unit: with a factor of 60 and an offset
        // of 0, 25 Hz shows as 1500.
        if (!k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, factor, offset))
            return QStringLiteral("---");
        return FormatValueText(v.speed * factor + offset, g_UserGlobalSettings.FreqPrec);
    }
    default:
        return QString();
    }
}

// The trend interface is tried first, so a provider with both interfaces gives its axis unit. With
// neither, the brackets stay empty.
QString CStatDataSelDlg::GetValueHeading() const {
    QString unit;
    // As the trend's axis and cursor bar name it, with the amplitudes' detection.
    if (auto* series = dynamic_cast<INTrendProvider*>(m_pProvider)) {
        series->GetAxisUnitText(unit);
    } else if (auto* polar = dynamic_cast<IProviderPolar*>(m_pProvider)) {
        unit = polar->GetUnitText();
    }
    return g_strCommon.Value + QStringLiteral(" [") + unit + QStringLiteral("]");
}

bool CStatDataSelDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.DataSelect);
    m_pSelectByDate = qobject_cast<QPushButton*>(GetDlgItem(IDC_SELECT_BY_DATE));
    if (m_pSelectByDate) {
        m_pSelectByDate->setText(g_strCommon.SelByDate);
        m_pSelectByDate->show();
    }
    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CRecordList);
    // Without the list the dialog still opens, and OK then leaves the selected times empty.
    if (!m_pList)
        return true;
    m_pList->SetGridLines(true);
    const double c = m_pList->width() - 23;
    const QString speedHeading = g_strCommon.Speed + QStringLiteral(" [") +
                                 UnitToText(g_UserGlobalSettings.Speed) + QStringLiteral("]");
    m_pList->SetColumns({g_strCommon.Id, g_strCommon.Date, GetValueHeading(), speedHeading},
                        {int(c * 0.13), int(c * 0.35), int(c * 0.26), int(c * 0.26)});

    m_pList->setUpdatesEnabled(false);
    m_pList->SetRowCount(int(m_Count), [this](int row, int column) { return GetRowText(row, column); });
    if (m_pSelectedTimes && m_Count > 0) {
        const std::vector<double>& times = *m_pSelectedTimes;
        std::vector<int> rows;
        for (uint64_t i = 0; i < m_Count; ++i) {
            // The search needs the caller's times in ascending order and finds a row only when its
            // time is exactly equal.
            if (std::binary_search(times.begin(), times.end(), TimeOfRow(int(i))))
                rows.push_back(int(i));
        }
        m_pList->SelectItems(rows);
        m_pList->setUpdatesEnabled(true);
        if (!rows.empty()) {
            // The first selected row, not the last, is the one to see.
            const QModelIndex first = m_pList->model()->index(rows.front(), 0);
            // NoUpdate moves the current row without touching the selection made just above.
            m_pList->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            m_pList->scrollTo(first);
        }
    }
    // Needed when there was nothing to preselect from, as the branch above, which turns painting
    // on again itself, is then skipped.
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    return true;
}

void CStatDataSelDlg::OnOK() {
    if (m_pSelectedTimes) {
        m_pSelectedTimes->clear();
        if (m_pList) {
            for (int row : m_pList->GetSelectedItems()) {
                // A negative row turns into a huge unsigned number and fails this test as well.
                if (uint64_t(row) < m_Count)
                    m_pSelectedTimes->push_back(TimeOfRow(row));
            }
        }
    }
    EndDialog(IDOK);
}

void CStatDataSelDlg::OnSelectByDate() {
    SelectRowsInDateInterval(
        this, m_pList, int(m_Count), [this](int row) { return TimeOfRow(row); }, 0);
}
