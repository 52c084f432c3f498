#include "dialogs/cell/BumpTestDlg.h"

#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>
#include <QTimer>

#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems834[] = {
    {CBumpTestDlg::IDC_LIST_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 220, 110, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 123, 123, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 177, 123, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate834{"Bump Test", 0, 234, 144, "MS Shell Dlg", 8, kItems834};

constexpr double kFminOptionsHz[] = {1, 2, 5, 10};
constexpr double kRangeOptionsHz[] = {25, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 90000};

// A value the integer conversion can take; the largest int otherwise.
int TruncateToInt(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0)
        return value < 0 ? -2147483647 : 2147483647;
    return int(std::trunc(value));
}

} // namespace

const std::array<k220::PhysicalUnit, 10> CBumpTestDlg::kUnits = {{
    {36, 8, 4, {}, 0},  // g
    {36, 7, 4, {}, 0},  // m/s²
    {36, 5, 5, {}, 0},  // mm/s
    {36, 5, 4, {}, 0},  // m/s
    {36, 6, 4, {}, 0},  // ips
    {36, 2, 6, {}, 0},  // µm
    {36, 3, 4, {}, 0},  // in
    {36, 4, 4, {}, 0},  // mil
    {36, 12, 4, {}, 0}, // V
    {36, 12, 5, {}, 0}, // mV
}};

CBumpTestDlg::CBumpTestDlg(CBranch* parentBranch, QWidget* parent)
    : Dialog(&kTemplate834, parent), m_freqUnit(g_UserGlobalSettings.Frequency) {
    (void)parentBranch;
}

CBumpTestDlg::~CBumpTestDlg() = default;

QString CBumpTestDlg::FrequencyText(double hz) const {
    return FormatIntGrouped(TruncateToInt(GetConvertedUnitValue(hz, k220::UnitHz, m_freqUnit)));
}

int CBumpTestDlg::FrequencyTextToHz(const QString& text) const {
    double value = double(TextToInt(text));
    ConvertUnitValue(value, m_freqUnit, k220::UnitHz);
    return TruncateToInt(value);
}

bool CBumpTestDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // 1.
    setWindowTitle(g_strCommon.BumpTest);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        ok->setText(g_strCommon.OK);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        cancel->setText(g_strCommon.Cancel);

    // 2. The list stands in the hidden placeholder, without a header.
    QWidget* placeholder = GetDlgItem(IDC_LIST_FRAME);
    m_list = new CPropLB(this, placeholder, {}, {}, LVS_NOCOLUMNHEADER, true);
    m_list->setHeaderHidden(true);
    m_list->SetExtendedStyle(0);
    m_list->InsertColumn(0, QString(), 170);
    m_list->InsertColumn(1, QString(), 150);

    // 3. The rows.
    const QString unitText = UnitToText(m_freqUnit);
    m_dimensionOptions = {g_strChannelSensors.Point_1D, g_strChannelSensors.Point_2D,
                          g_strChannelSensors.Point_3D};
    m_dimension = m_dimensionOptions.front();
    m_hitsOptions = {FormatIntGrouped(1), FormatIntGrouped(2), FormatIntGrouped(4)};
    m_hits = FormatIntGrouped(4);
    m_fminOptions = {g_strCommon.None};
    for (double hz : kFminOptionsHz)
        m_fminOptions << FrequencyText(hz);
    m_fmin = FrequencyText(10);
    m_rangeOptions.clear();
    for (double hz : kRangeOptionsHz)
        m_rangeOptions << FrequencyText(hz);
    m_range = FrequencyText(400);
    m_unitTexts.clear();
    for (const k220::PhysicalUnit& unit : kUnits)
        m_unitTexts << UnitToText(unit);
    m_unit = UnitToText(g_UserGlobalSettings.UnitsSystem == 1 ? k220::UnitIps : k220::UnitMmPerS);

    m_list->AddRow(g_strCommon.Name, 1, 1);
    m_list->AddEdit(&m_name, kFloatStoreText, {}, nullptr);
    m_list->AddRow(g_strCommon.Dimension, 1, 1);
    m_list->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &m_dimensionOptions, &m_dimension, {}, nullptr);
    m_list->AddRow(g_strCommon.Hits, 1, 1);
    m_list->AddCombo(
        CBS_DROPDOWN, kFloatStoreText, &m_hitsOptions, &m_hits,
        [](QWidget* dialog, void*) { static_cast<CBumpTestDlg*>(dialog)->OnHitsChanged(); }, nullptr);
    m_list->AddRow(FormatString(g_strCommon.BandFmin, unitText), 1, 1);
    m_list->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &m_fminOptions, &m_fmin, {}, nullptr);
    m_list->AddRow(FormatString(g_strCommon.Range, unitText), 1, 1);
    m_list->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &m_rangeOptions, &m_range, {}, nullptr);
    m_list->AddRow(g_strCommon.Unit, 1, 1);
    m_list->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &m_unitTexts, &m_unit, {}, nullptr);
    m_list->AddRow(g_strCommon.NegativeAveraging, 1, 1);
    m_list->AddCheckBox(&m_negativeAveraging, 0, {}, nullptr);

    // 4. The name can be typed at once, once the list has its rows laid out.
    OpenNameEditor();
    return false;
}

void CBumpTestDlg::OpenNameEditor() {
    // Queued: the rows must be laid out, and a message box just closed gives the focus back first.
    QTimer::singleShot(0, this, [this] {
        if (m_list)
            m_list->BeginEditCell(0, 1);
    });
}

void CBumpTestDlg::OnHitsChanged() {
    int32_t hits = 0;
    if (ParseIntText(m_hits, hits) && hits >= 1 && hits <= 1000)
        return;
    ShowMessageBox(this, FormatString(g_strCommon.InvalidValue_Fmt, m_hits) + QStringLiteral(" <1, 1000>"),
                   g_strCommon.Error, MB_OK | MB_ICONWARNING);
    m_hits = QStringLiteral("4");
    if (m_list)
        m_list->RedrawAllRows();
}

void CBumpTestDlg::OnOK() {
    if (m_name.isEmpty()) {
        ShowMessageBox(this, g_strCommon.msgPleaseEnterName, g_strCommon.Error, MB_OK | MB_ICONINFORMATION);
        OpenNameEditor();
        return;
    }
    EndDialog(IDOK);
}

int CBumpTestDlg::GetDimensionKind() const {
    if (m_dimension == g_strChannelSensors.Point_2D)
        return 4;
    if (m_dimension == g_strChannelSensors.Point_3D)
        return 5;
    return 3;
}

int CBumpTestDlg::GetHits() const {
    return TextToInt(m_hits);
}

int CBumpTestDlg::GetMinFreqHz() const {
    if (m_fmin == g_strCommon.None)
        return 0;
    return FrequencyTextToHz(m_fmin);
}

int CBumpTestDlg::GetRangeHz() const {
    return FrequencyTextToHz(m_range);
}

k220::PhysicalUnit CBumpTestDlg::GetUnit() const {
    for (const k220::PhysicalUnit& unit : kUnits)
        if (UnitToText(unit) == m_unit)
            return unit;
    return k220::UnitMmPerS;
}
