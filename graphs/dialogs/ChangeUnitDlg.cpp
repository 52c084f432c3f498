/*
 * Offers the units a graph's Y axis can show and returns the chosen one, or the undefined unit for
 * the program-wide setting. OnInitDialog builds the candidates and stores each one's index as item
 * data; OnOK turns that data back into a unit. The candidate list must therefore stay as it is
 * between the two.
 */
#include "graphs/dialogs/ChangeUnitDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/UnitConversion.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>

#include <climits>

using namespace platform::ui;

namespace {

constexpr int IDC_UNIT_LIST = 1463;
constexpr int IDC_UNIT_OK = 1459;
constexpr int IDC_UNIT_CANCEL = 1460;
constexpr int IDC_UNIT_LABEL = 1462;

constexpr int32_t kFrequencyQuantity = 7;
// This marks the first entry. Candidates use their index from 0 upwards as data, so the marker
// stays apart from them.
constexpr int kGlobalItemData = INT_MAX;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems518[] = {
    {IDC_UNIT_LABEL, ControlKind::Static, kShown, 7, 7, 66, 8, "Unit"},
    {IDC_UNIT_LIST, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 18, 114, 30, ""},
    {IDC_UNIT_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 38, 54, 14, "OK"},
    {IDC_UNIT_CANCEL, ControlKind::PushButton, kTab, 67, 38, 54, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate518{"Change Unit", 0, 128, 59, "MS Shell Dlg", 8, kItems518};

} // namespace

BEGIN_MESSAGE_MAP(CChangeUnitDlg, Dialog)
ON_BN_CLICKED(IDC_UNIT_OK, OnOKButton)
ON_BN_CLICKED(IDC_UNIT_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CChangeUnitDlg::CChangeUnitDlg(const k220::PhysicalUnit& dataUnit, const k220::PhysicalUnit& currentUnit,
                               bool firstOption, bool secondOption, CDataCell* cell, int32_t speedRequest)
    : Dialog(&kTemplate518, nullptr), m_DataUnit(dataUnit), m_CurrentUnit(currentUnit),
      m_bFirstOption(firstOption), m_bSecondOption(secondOption), m_pCell(cell) {
    // The conditional binds more loosely than &&, so all three conditions together decide between
    // 1 and 0.
    m_nSpeed = !cell && speedRequest && k220::GetUnitQuantity(dataUnit) == kFrequencyQuantity ? 1 : 0;
    setWindowModality(Qt::ApplicationModal);
}

bool CChangeUnitDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.ChangeUnitY);
    SetWindowTextOf(GetDlgItem(IDC_UNIT_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDC_UNIT_CANCEL), g_strCommon.Cancel);
    SetWindowTextOf(GetDlgItem(IDC_UNIT_LABEL), g_strCommon.YAxisUnit + u':');

    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    FilterCompatibleUnits(&m_DataUnit, settings.UnitsSystem, m_Candidates, m_bFirstOption, m_bSecondOption);
    // This unit only completes the text of the first entry; choosing that entry returns the
    // undefined unit, not this one.
    const k220::PhysicalUnit global = m_nSpeed ? settings.Speed : ResolveDisplayUnit(&m_DataUnit, m_pCell);

    m_pUnitList = qobject_cast<QComboBox*>(GetDlgItem(IDC_UNIT_LIST));
    if (!m_pUnitList)
        return true;
    m_pUnitList->clear();
    m_pUnitList->insertItem(0, FormatString(g_strUnits.useFromGlobal, UnitToText(global)), kGlobalItemData);
    // Row 0 stays selected when the current unit equals no candidate, for instance because it is
    // undefined.
    int selected = 0;
    for (size_t i = 0; i < m_Candidates.size(); ++i) {
        // Candidate i sits in row i + 1 because the global entry takes row 0: candidate 2 is in
        // row 3 with data 2.
        m_pUnitList->insertItem(int(i) + 1, UnitToText(m_Candidates[i]), int(i));
        // The last equal candidate wins.
        if (k220::UnitsEqual(m_Candidates[i], m_CurrentUnit))
            selected = int(i) + 1;
    }
    m_pUnitList->setCurrentIndex(selected);
    return true;
}

void CChangeUnitDlg::OnOK() {
    if (m_pUnitList && m_pUnitList->currentIndex() >= 0) {
        const int data = m_pUnitList->currentData(Qt::UserRole).toInt();
        // The range is tested before the index is used, and data that fits no candidate counts as
        // the program-wide choice.
        if (data == kGlobalItemData || data < 0 || size_t(data) >= m_Candidates.size())
            m_ChosenUnit = k220::PhysicalUnit{};
        else
            m_ChosenUnit = m_Candidates[size_t(data)];
    }
    // The dialog closes even without a list or a selection; m_ChosenUnit then keeps the value it
    // had.
    EndDialog(IDOK);
}
