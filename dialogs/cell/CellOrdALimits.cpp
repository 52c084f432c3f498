/*
 * Runs a dialog page that edits copies of one cell's limit packs and writes them back when they
 * differ. OnInitDialog loads the copies and gives a list row to each whose order lies in the
 * cell's range; the row carries a raw pointer to its pack. SelectPack moves values between the
 * selected pack and the controls, committing the old pack before showing the next. Next to each
 * rounded text the page keeps the exact number, so looking at a pack or switching the detection
 * type does not change it. For saving, PrepareSave must read the controls first; Save then works
 * without them.
 */
#include "dialogs/cell/CellOrdALimits.h"

#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCell.h"
#include "model/cells/ValueArrayConversion.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr int kCheckColumnWidth = 30;

// The editor frame has no WS_VISIBLE: it is a placeholder whose rectangle tells OnInitDialog where
// to put the limit editor. The English label texts are replaced there too.
constexpr DialogItem kItems17124[] = {
    {CellOrdALimits::IDC_ORDER_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 109, 8, "Order"},
    {CellOrdALimits::IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 17, 110, 127, ""},
    {CellOrdALimits::IDC_AMPLITUDE_LABEL, ControlKind::Static, kShown | SS_LEFT, 125, 18, 62, 8, "Amplitude"},
    {CellOrdALimits::IDC_AMPLITUDE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 126, 28, 56, 14,
     ""},
    {CellOrdALimits::IDC_PHASE_LABEL, ControlKind::Static, kShown | SS_LEFT, 189, 18, 54, 8, "Phase"},
    {CellOrdALimits::IDC_PHASE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 189, 28, 49, 14, ""},
    {CellOrdALimits::IDC_DETECT_LABEL, ControlKind::Static, kShown | SS_LEFT, 245, 18, 66, 8, "Detect Type"},
    {CellOrdALimits::IDC_DETECT, ControlKind::ComboBox, kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 245, 28, 48, 30,
     ""},
    {CellOrdALimits::IDC_DISTANCE_LABEL, ControlKind::Static, kShown | SS_LEFT, 125, 51, 251, 8, "Distance"},
    {CellOrdALimits::IDC_EDITOR_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 125, 63, 255, 30, ""},
};
constexpr DialogTemplate kTemplate17124{"", WS_CHILD, 404, 151, "MS Shell Dlg", 8, kItems17124};

// Multiplies the values in place and passes over null entries. The lock is held for the whole
// loop, so no other holder of it sees a half-scaled array.
void ScaleLimits(LimitsPack& pack, double factor) {
    QMutexLocker lock(&pack.limits.GetLock());
    for (int i = 0; i < pack.limits.GetCount(); ++i)
        if (SDS_DOUBLE* value = pack.limits.GetAt(i))
            value->dVal *= factor;
}

// Replaces the whole array, so the pack ends up with exactly as many limits as there are values;
// an empty vector leaves it without limits.
void SetLimits(LimitsPack& pack, const std::vector<double>& values) {
    QMutexLocker lock(&pack.limits.GetLock());
    pack.limits.RemoveAll();
    for (double v : values)
        pack.limits.Add(new SDS_DOUBLE(v));
}

// The cell's order range by its order setting, bounds included.
std::pair<double, double> OrderRange(int32_t setting) {
    // The range decides which packs get a row. With setting 2 the order 0.5 falls below 1 and has
    // no row, while 1 and 5 are both listed.
    switch (setting) {
    case 1:
        return {0.5, 5};
    case 2:
        return {1, 5};
    case 4:
        return {1, 10};
    default:
        return {0.5, 10};
    }
}

// The program's detection type for the quantity of the unit; RMS for other quantities.
int StartingDetectType(const k220::PhysicalUnit& unit) {
    int type = 1;
    switch (k220::GetUnitQuantity(unit)) {
    case 2:
        type = g_UserGlobalSettings.DetectType_Disp;
        break;
    case 3:
        type = g_UserGlobalSettings.DetectType_Vel;
        break;
    case 4:
        type = g_UserGlobalSettings.DetectType_Acc;
        break;
    default:
        break;
    }
    // A setting outside 1 to 3 becomes 1, because the box has just three entries: a stored 0 or 4
    // ends up as type 1.
    return type >= 1 && type <= 3 ? type : 1;
}

// The text is rounded by the user's precision setting, so it can't be parsed back into the exact
// value. That is why the callers store the number beside the text.
QString ShownNumber(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

BEGIN_MESSAGE_MAP(CellOrdALimits, Dialog)
ON_CBN_SELCHANGE(CellOrdALimits::IDC_DETECT, OnDetectTypeChange)
END_MESSAGE_MAP()

CellOrdALimits::CellOrdALimits(CDataCellDlg* dialog, std::vector<CDataCell*>* cells)
    : Dialog(&kTemplate17124, nullptr), m_dialog(dialog), m_cells(cells) {}

// The editor was created with this page as its parent, so it is taken down here, while the page is
// still whole.
CellOrdALimits::~CellOrdALimits() {
    if (m_editor) {
        m_editor->DestroyWindow();
        m_editor.reset();
    }
}

// The page sits inside another dialog, so cancelling it ends that dialog and not just the page.
void CellOrdALimits::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

CDataCell* CellOrdALimits::FirstCell() const {
    return m_cells && !m_cells->empty() ? m_cells->front() : nullptr;
}

// --- Building ---

bool CellOrdALimits::OnInitDialog() {
    Dialog::OnInitDialog();
    CDataCell* cell = FirstCell();
    // An existing editor means the page has been built already. A second call then returns early
    // and keeps the packs with the user's edits.
    if (m_editor || !cell)
        return true;
    // On this way out m_list and the edit pointers stay null, which is why SelectPack and
    // PrepareSave test m_list before doing anything.
    if (cell->GetDataType() != 13) {
        ShowMessageBox(this, QStringLiteral("Err OrdA Cell"), QString(), MB_OK);
        return true;
    }
    GetDlgItem(IDC_ORDER_LABEL)->setProperty("text", QString(g_strCommon.Order));
    GetDlgItem(IDC_AMPLITUDE_LABEL)
        ->setProperty("text",
                      FormatString(u"%s [%s]", QString(g_strCommon.Amplitude), UnitToText(cell->GetUnit())));
    GetDlgItem(IDC_PHASE_LABEL)->setProperty("text", QString(g_strCommon.Phase));
    GetDlgItem(IDC_DETECT_LABEL)->setProperty("text", QString(g_strCommon.DetectType));
    GetDlgItem(IDC_DISTANCE_LABEL)->setProperty("text", QString(g_strCommon.Distance));
    m_amplitude = qobject_cast<QLineEdit*>(GetDlgItem(IDC_AMPLITUDE));
    m_phase = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PHASE));
    m_detect = qobject_cast<QComboBox*>(GetDlgItem(IDC_DETECT));
    // The types are added in the order 1, 2, 3, so the entry's index is the type minus one.
    // SelectBoxType depends on that, while BoxDetectType reads the type from the entry's data.
    for (int type = 1; type <= 3; ++type)
        m_detect->addItem(GetDetectionText(type), type);
    m_detectType = StartingDetectType(cell->GetUnit());
    SelectBoxType(m_detectType);

    LoadPacks();

    m_list = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_LIST));
    m_list->clear();
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({g_strCommon.Enabled, g_strCommon.Order});
    m_list->header()->setStretchLastSection(false);
    // The check column is never narrower than its heading as the header draws it.
    const int checkWidth = std::max(kCheckColumnWidth, m_list->header()->sectionSizeHint(0));
    m_list->setColumnWidth(0, checkWidth);
    QWidget* frame = GetDlgItem(IDC_EDITOR_FRAME);
    m_list->setColumnWidth(1, std::max(0, frame->width() - checkWidth));
    const auto [low, high] = OrderRange(cell->GetOrderSetting());
    for (const auto& pack : m_packs) {
        // A pack outside the range gets no row but stays in m_packs, so Save still hands it over
        // with the others and its type is left alone.
        if (pack->ord_o < low || pack->ord_o > high)
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, pack->type == 1 ? Qt::Unchecked : Qt::Checked);
        item->setText(1, FormatValueText(pack->ord_o, 10));
        // The row borrows the pack from m_packs. LoadPacks deletes the old packs, so rows made
        // before such a call must not be used after it.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(pack.get())));
    }
    // Connected after the rows are made, so that SelectPack does not run while there is no editor.
    // The call below sets the first state by hand: no row is selected yet, so the controls start
    // disabled.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { SelectPack(); });

    m_editor = std::make_unique<CLimitsTool3>(RECT::FromQRect(frame->geometry()), cell->GetDb(), this);
    m_editor->show();
    SelectPack();
    return true;
}

void CellOrdALimits::LoadPacks() {
    m_packs.clear();
    m_selected = nullptr;
    CDataCell* cell = FirstCell();
    I_Db* db = cell ? cell->GetDb() : nullptr;
    // The order of the tests matters: without a cell db is null, so the last test never reaches a
    // null cell. Several cells also leave the page without packs.
    if (!m_cells || m_cells->size() != 1 || !db || cell->GetDataType() != 13)
        return;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    if (levels.empty())
        return;
    std::vector<LimitsPackPtr> stored;
    cell->GetLimitPacks(stored, true);
    if (!stored.empty()) {
        for (const LimitsPackPtr& pack : stored)
            if (pack)
                m_packs.push_back(CopyLimitsPack(*pack));
        return;
    }
    // A cell without packs gets a starting set of eleven, one per order from 0.5 to 10, all
    // switched off, with amplitude 1 and phase 0. An order whose pack can't be built is left out.
    const double orders[] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (double order : orders) {
        std::unique_ptr<LimitsPack> pack;
        if (!BuildLimitsPack(pack, FormatValueText(order, 10), QString(), QString(), cell->GetUnit(), 1, {},
                             {levels.front().Id}, 0))
            continue;
        pack->type = 1;
        pack->ord_o = order;
        pack->ord_a = 1.0;
        pack->ord_p = 0;
        pack->detectTp = 1;
        m_packs.push_back(std::move(pack));
    }
}

// --- Showing and committing ---

int CellOrdALimits::BoxDetectType() const {
    return m_detect && m_detect->currentIndex() >= 0 ? m_detect->currentData().toInt() : 1;
}

void CellOrdALimits::SelectBoxType(int type) {
    // With the box's signals blocked, a selection set by the code is not taken for a choice of the
    // user. The clamp keeps the index between 0 and 2: type 3 selects index 2, and so would 7.
    const QSignalBlocker block(m_detect);
    m_detect->setCurrentIndex(std::clamp(type, 1, 3) - 1);
}

void CellOrdALimits::EnablePackControls(bool enable) {
    for (int id :
         {IDC_AMPLITUDE_LABEL, IDC_AMPLITUDE, IDC_PHASE_LABEL, IDC_PHASE, IDC_DETECT_LABEL, IDC_DETECT})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enable);
    if (m_editor)
        m_editor->setEnabled(enable);
}

void CellOrdALimits::SelectPack() {
    if (!m_list)
        return;
    // The controls still show the old pack here, so its edits must be taken before m_selected
    // changes or the fields are filled anew.
    if (m_selected)
        ApplyEdits();
    m_selected = nullptr;
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount() && !row; ++i)
        if (m_list->topLevelItem(i)->isSelected())
            row = m_list->topLevelItem(i);
    if (!row) {
        EnablePackControls(false);
        return;
    }
    EnablePackControls(true);
    auto* pack = static_cast<LimitsPack*>(row->data(0, Qt::UserRole).value<void*>());
    // Turns RMS into the shown type. With a factor of 2, an amplitude stored as 1.5 appears as 3;
    // the phase is shown as it is stored.
    const double factor = GetDetectConversionFactor(1, m_detectType);
    m_ampValue = pack->ord_a * factor;
    m_ampText = ShownNumber(m_ampValue);
    m_amplitude->setText(m_ampText);
    m_phaseValue = pack->ord_p;
    m_phaseText = ShownNumber(m_phaseValue);
    m_phase->setText(m_phaseText);
    LoadEditor(*pack, GetPackLimits(*pack), factor);
    // Set last, when the fields belong to the new pack. Until then ApplyEdits has no pack to write
    // to and returns at once.
    m_selected = pack;
}

bool CellOrdALimits::ReadEditDouble(QLineEdit* edit, double& target, const QString& label,
                                    const QString& previousText, double previousValue) {
    const QString text = edit->text();
    // If 1.23456 was shown as 1.23 and the text is still 1.23, the result is 1.23456. After an
    // edit to 1.24 the result is the parsed 1.24.
    if (text == previousText) {
        target = previousValue;
        return true;
    }
    double value = 0;
    if (ParseDoubleText(text, value)) {
        target = value;
        return true;
    }
    // The target is not written on this path. The text stays in the field, selected and focused,
    // for the user to correct.
    ShowMessageBox(this, FormatString(QString(g_strCommon.InvalidPropertyValue_Fmt), text, label),
                   g_strCommon.Error, MB_OK | MB_ICONERROR);
    edit->selectAll();
    edit->setFocus();
    return false;
}

void CellOrdALimits::ApplyEdits() {
    if (!m_selected)
        return;
    const double x = GetDetectConversionFactor(BoxDetectType(), 1);
    double amplitude = 0;
    // Amplitude and phase are committed independently. If one text is refused, the pack keeps its
    // old number for that field, and the other field and the limits are still taken.
    if (ReadEditDouble(m_amplitude, amplitude, g_strCommon.Ampl, m_ampText, m_ampValue))
        m_selected->ord_a = amplitude * x;
    double phase = 0;
    if (ReadEditDouble(m_phase, phase, g_strCommon.Phase, m_phaseText, m_phaseValue))
        m_selected->ord_p = phase;
    // SaveToPack writes the limits in the shown type into the selected pack, so SetLimits must
    // come after it to put the RMS values in their place.
    const std::vector<double> values = EditorValuesRms(x);
    m_editor->SaveToPack(m_selected);
    SetLimits(*m_selected, values);
}

void CellOrdALimits::LoadEditor(const LimitsPack& pack, const std::vector<double>& rms, double factor) {
    // Scaling is done on a copy, so the pack passed in stays in RMS.
    const std::unique_ptr<LimitsPack> shown = CopyLimitsPack(pack);
    SetLimits(*shown, rms);
    ScaleLimits(*shown, factor);
    m_editor->LoadFromPack(shown.get());
    m_editor->update();
    m_limitsRms = rms;
    // The editor is read back at once to learn what its rounding made of the values. An RMS limit
    // of 1.23456 with factor 2 goes in as 2.46912 and may come back as 2.47; that 2.47 is
    // remembered as the untouched value.
    LimitsPack back;
    m_editor->SaveToPack(&back);
    m_limitsShown = GetPackLimits(back);
}

std::vector<double> CellOrdALimits::EditorValuesRms(double x) const {
    LimitsPack pack;
    m_editor->SaveToPack(&pack);
    std::vector<double> values = GetPackLimits(pack);
    // Values are compared by position. An unchanged 2.47 returns the stored 1.23456, not 2.47
    // times 0.5, which is 1.235. A position beyond either remembered list counts as edited and is
    // multiplied by x.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i < m_limitsShown.size() && i < m_limitsRms.size() && values[i] == m_limitsShown[i]
                        ? m_limitsRms[i]
                        : values[i] * x;
    return values;
}

void CellOrdALimits::OnDetectTypeChange() {
    const int type = BoxDetectType();
    if (!m_selected || type == m_detectType) {
        m_detectType = type;
        return;
    }
    const double d = GetDetectConversionFactor(m_detectType, type);
    double amplitude = 0;
    if (!ReadEditDouble(m_amplitude, amplitude, g_strCommon.Ampl, m_ampText, m_ampValue)) {
        // The shown values stay in the previous type, and so does the box.
        SelectBoxType(m_detectType);
        return;
    }
    // The conversion starts from the exact number when the text was not touched, so switching
    // between types does not add up the rounding of the texts.
    m_ampValue = amplitude * d;
    m_ampText = ShownNumber(m_ampValue);
    m_amplitude->setText(m_ampText);
    // The editor still shows the previous type, so its values are turned into RMS with
    // m_detectType, which must therefore not be updated before the end.
    const std::vector<double> rms = EditorValuesRms(GetDetectConversionFactor(m_detectType, 1));
    // What the editor holds besides the values travels to the reloaded editor through a temporary
    // copy. The selected pack itself is not changed until ApplyEdits.
    const std::unique_ptr<LimitsPack> states = CopyLimitsPack(*m_selected);
    m_editor->SaveToPack(states.get());
    LoadEditor(*states, rms, GetDetectConversionFactor(1, type));
    m_detectType = type;
}

// --- Saving ---

void CellOrdALimits::PrepareSave() {
    m_rowChecks.clear();
    if (!m_list)
        return;
    ApplyEdits();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        // Pack and check state are copied as plain data, so that Save needs no access to the list.
        m_rowChecks.emplace_back(static_cast<LimitsPack*>(row->data(0, Qt::UserRole).value<void*>()),
                                 row->checkState(0) == Qt::Checked);
    }
}

bool CellOrdALimits::SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
    (void)progress, (void)from, (void)to;
    Save(changed);
    // Only the cells in memory change: their rows are written by the dialog.
    return true;
}

void CellOrdALimits::Save(int& changed) {
    changed = 0;
    CDataCell* cell = FirstCell();
    // Without packs (no severity levels) the cell keeps its own.
    if (!cell || m_packs.empty())
        return;
    for (const auto& [pack, checked] : m_rowChecks) {
        // Compares on and off, not the type itself. A checked pack of a type other than 1 or 4
        // keeps its type; 4 or 1 is written only when the box was really switched.
        if (checked != (pack->type != 1)) {
            pack->type = checked ? 4 : 1;
            changed = 1;
        }
    }
    std::vector<const LimitsPack*> mine;
    for (const auto& pack : m_packs)
        mine.push_back(pack.get());
    std::vector<LimitsPackPtr> stored;
    cell->GetLimitPacks(stored, true);
    if (stored.size() != m_packs.size() || changed) {
        // An empty stored list means that m_packs is the starting set, whose size differs from
        // zero. Without this test, just opening the page would add eleven switched-off packs to
        // the cell.
        if (stored.empty()) {
            const bool anyOn =
                std::any_of(m_packs.begin(), m_packs.end(), [](const auto& pack) { return pack->type != 1; });
            if (!changed && !anyOn)
                return;
        }
        cell->SetLimitPacksFromList(mine);
        changed = 1;
        return;
    }
    bool differs = false;
    // Stored and edited packs are paired by guid, not by position. Order, amplitude and phase are
    // compared in addition to LimitsPackEquals.
    for (const LimitsPackPtr& pack : stored) {
        for (const LimitsPack* own : mine) {
            if (own->guid != pack->guid)
                continue;
            differs = differs || !LimitsPackEquals(pack.get(), own) || own->ord_o != pack->ord_o ||
                      own->ord_a != pack->ord_a || own->ord_p != pack->ord_p;
        }
    }
    if (differs) {
        changed = 1;
        cell->SetLimitPacksFromList(mine);
    }
}

std::unique_ptr<ICellDlgPage> CreateCellOrdALimitsPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page gets a pointer to the dialog's cell vector, not a copy, so the vector has to
    // outlive the page.
    return std::make_unique<CellOrdALimits>(&dialog, dialog.GetCellsPtr());
}
