/*
 * Edits one limits pack on behalf of all selected cells and merges the result back into each cell.
 * The cells' first packs are gathered into groups by name, and the page can be edited only when
 * this leaves a single group with equal contents; otherwise a notice with a button takes the place
 * of the controls. The first group's pack is the working copy: the embedded editor loads from it
 * and saves to it, and Save completes it from the prepared input. PrepareSave has to run before
 * SaveStep, because Save reads the stored input and no widgets. A mode number, fixed at
 * construction, decides which kinds, units and extra boxes are offered.
 */
#include "dialogs/cell/LimitsStatDlg.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrLimits.h"
#include "core/texts/StrLimitsPack.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCell.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TaskDialog.h"
#include "settings/UserGlobalSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// Items without WS_VISIBLE start hidden: the detection controls appear in mode 1, the notice and
// its button when the pack cannot be edited. The editor frame stays hidden, as just its rectangle
// is used to place the limits editor.
constexpr DialogItem kItems17114[] = {
    {LimitsStatDlg::IDC_NONE, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 15, 15, 67, 10,
     "None"},
    {LimitsStatDlg::IDC_ISO, ControlKind::RadioButton, kTab | BS_AUTORADIOBUTTON, 15, 31, 67, 10,
     "ISO 20816"},
    {LimitsStatDlg::IDC_QUELM, ControlKind::RadioButton, kTab | BS_AUTORADIOBUTTON, 15, 47, 48, 10, "Quelm"},
    {LimitsStatDlg::IDC_USER, ControlKind::RadioButton, kTab | BS_AUTORADIOBUTTON, 15, 63, 67, 10, "User"},
    {LimitsStatDlg::IDC_MULTIPLIER_LABEL, ControlKind::Static, kShown | SS_RIGHT, 67, 47, 57, 8,
     "Lim. multiplier"},
    {LimitsStatDlg::IDC_MULTIPLIER, ControlKind::ComboBox, kTab | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN, 131,
     45, 73, 30, ""},
    {LimitsStatDlg::IDC_DETECT_LABEL, ControlKind::Static, WS_CHILD | SS_RIGHT, 67, 64, 57, 8, "Detect Type"},
    {LimitsStatDlg::IDC_DETECT, ControlKind::ComboBox, WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
     131, 62, 73, 30, ""},
    {LimitsStatDlg::IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 15, 94, 60, 8, "Unit"},
    {LimitsStatDlg::IDC_UNIT, ControlKind::ComboBox, kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 15, 105, 60, 30,
     ""},
    {LimitsStatDlg::IDC_EDITOR_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 85, 88, 310, 30, ""},
    {LimitsStatDlg::IDC_NOTICE, ControlKind::Static, WS_CHILD | SS_CENTER, 89, 22, 232, 8, ""},
    {LimitsStatDlg::IDC_NEW_LIMITS, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 179, 83, 71, 14,
     "New Limits"},
};
constexpr DialogTemplate kTemplate17114{"", WS_CHILD, 430, 150, "MS Shell Dlg", 8, kItems17114};

// The position in this array is the kind number. The button ids, the radio texts in InitPage and
// the two pack arrays below all follow the same order, so a new kind must be added to each at the
// same place.
constexpr int kRadioIds[] = {LimitsStatDlg::IDC_NONE, LimitsStatDlg::IDC_ISO, LimitsStatDlg::IDC_QUELM,
                             LimitsStatDlg::IDC_USER};

// The pack's type and ignore flag by kind.
constexpr int32_t kPackType[] = {1, 2, 3, 4};
constexpr int32_t kPackIgnore[] = {1, 0, 0, 0};

// Empties the list and hands its packs to the caller. Each pack is removed from the list before a
// unique_ptr takes it, so it never has two owners, and the lock is held until the list is empty.
// Null entries are dropped.
std::vector<std::unique_ptr<LimitsPack>> TakePacks(LimPackVect& list) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    QMutexLocker lock(&list.limVect.GetLock());
    while (list.limVect.GetCount() > 0) {
        LimitsPack* pack = list.limVect.GetAt(0);
        list.limVect.Remove(pack);
        if (pack)
            packs.emplace_back(pack);
    }
    return packs;
}

// Works on a clone, so the returned packs can be changed or erased without touching the cell until
// GivePacks is called. A cell that returns no clone gives an empty vector.
std::vector<std::unique_ptr<LimitsPack>> CellPacks(const CDataCell* cell) {
    std::unique_ptr<LimPackVect> copy = cell->CloneLimitPacks();
    return copy ? TakePacks(*copy) : std::vector<std::unique_ptr<LimitsPack>>{};
}

// The raw pointers are only borrowed for the call; the vector passed in still owns the packs
// afterwards. The given list stands for the cell's whole set, so callers start from CellPacks and
// not from the changed packs alone.
void GivePacks(CDataCell* cell, const std::vector<std::unique_ptr<LimitsPack>>& packs) {
    std::vector<const LimitsPack*> list;
    for (const auto& pack : packs)
        list.push_back(pack.get());
    cell->SetLimitPacksFromList(list);
}

size_t CountOf(const XML_ItemVectBase& list) {
    QMutexLocker lock(&list.GetLock());
    return size_t(list.GetCount());
}

} // namespace

// Merges by guid in two passes: first the packs the cell lacks, then the ones it has with other
// contents. For example, new packs a and b against cell packs b and c leave the cell with b, c and
// a, where b has the new contents if they differed. Cell packs without a counterpart stay as they
// are. The changed flag is only ever raised here, so the caller must clear it beforehand.
void MergeGroupPacksIntoCell(std::vector<std::unique_ptr<LimitsPack>>& newPacks,
                             std::vector<std::unique_ptr<LimitsPack>>& cellPacks, int& changed) {
    if (newPacks.empty() && cellPacks.empty())
        return;
    const auto find = [&cellPacks](const QString& guid) {
        return std::find_if(cellPacks.begin(), cellPacks.end(),
                            [&guid](const std::unique_ptr<LimitsPack>& p) { return p->guid == guid; });
    };
    // Running backwards keeps the remaining indices valid while entries are erased.
    for (size_t i = newPacks.size(); i-- > 0;) {
        if (find(newPacks[i]->guid) != cellPacks.end())
            continue;
        cellPacks.push_back(std::move(newPacks[i]));
        // The moved-from entry is null and must go, because the second pass reads the guid of
        // every entry that is left.
        newPacks.erase(newPacks.begin() + ptrdiff_t(i));
        changed = 1;
    }
    for (size_t i = newPacks.size(); i-- > 0;) {
        auto it = find(newPacks[i]->guid);
        // Equal contents are left alone, so saving an unedited page does not report a change.
        if (it == cellPacks.end() || LimitsPackEquals(it->get(), newPacks[i].get()))
            continue;
        newPacks[i]->CopyTo(it->get());
        changed = 1;
    }
}

BEGIN_MESSAGE_MAP(LimitsStatDlg, Dialog)
ON_BN_CLICKED(LimitsStatDlg::IDC_NEW_LIMITS, OnNewLimits)
END_MESSAGE_MAP()

LimitsStatDlg::LimitsStatDlg(CDataCellDlg* dialog, int mode)
    : Dialog(&kTemplate17114, nullptr), m_dialog(dialog), m_mode(mode) {}

LimitsStatDlg::~LimitsStatDlg() {
    // The editor was created with this dialog as its parent but belongs to m_editor, so it is torn
    // down here while the parent window still exists.
    if (m_editor) {
        m_editor->DestroyWindow();
        m_editor.reset();
    }
}

void LimitsStatDlg::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

// Asks the dialog anew on each call. Null entries are taken out here, which is why the loops over
// this result use the cells without a check.
std::vector<CDataCell*> LimitsStatDlg::Cells() const {
    std::vector<CDataCell*> cells;
    if (m_dialog)
        m_dialog->GetSelectedCells(cells);
    cells.erase(std::remove(cells.begin(), cells.end(), nullptr), cells.end());
    return cells;
}

// --- Groups ---

void LimitsStatDlg::LoadGroups() {
    m_groups.clear();
    const std::vector<CDataCell*> cells = Cells();
    std::vector<std::pair<CDataCell*, std::unique_ptr<LimitsPack>>> pairs;
    for (CDataCell* cell : cells) {
        std::unique_ptr<LimPackVect> copy = cell->CloneLimitPacks();
        if (!copy || copy->limVect.GetCount() == 0)
            continue;
        // A cell's only pack gets a fixed name, because grouping goes by name: two cells whose
        // single packs were named differently still end up in one group. The new name is written
        // back to the cell at once, not at save time.
        if (copy->limVect.GetCount() == 1) {
            copy->limVect.GetAt(0)->name = QStringLiteral("Default");
            cell->SetLimitPacks(*copy);
        }
        pairs.emplace_back(cell, CopyLimitsPack(*copy->limVect.GetAt(0)));
    }
    // Groups are formed only if every selected cell has a pack. With one cell lacking, m_groups
    // stays empty and GetGroup goes on to a default group.
    if (pairs.size() == cells.size()) {
        for (size_t j = 0; j < pairs.size(); ++j) {
            auto group = std::make_unique<LimitsStatGroup>();
            group->pack = CopyLimitsPack(*pairs[j].second);
            // The working copy carries just a running number as its guid. The cells' real guids
            // are kept beside the cell pointers, and BuildCellPacks puts them back.
            group->pack->guid = FormatIntGrouped(int32_t(m_groups.size() + 1));
            group->cells.emplace_back(pairs[j].first, pairs[j].second->guid);
            // Pulls later cells with the same pack name into this group and erases them, going
            // backwards so the erase does not shift what is still to be visited. With the names A,
            // B, A the first group takes the cells 1 and 3, the second takes cell 2, and InitPage
            // then reports more than one pack.
            for (size_t k = pairs.size(); k-- > j + 1;) {
                if (pairs[k].second->name != pairs[j].second->name)
                    continue;
                group->cells.emplace_back(pairs[k].first, pairs[k].second->guid);
                // A difference does not split the group; it only marks it, and InitPage shows the
                // notice for it.
                if (!LimitsPackEquals(pairs[k].second.get(), pairs[j].second.get()))
                    group->identical = 0;
                pairs.erase(pairs.begin() + ptrdiff_t(k));
            }
            m_groups.push_back(std::move(group));
        }
    }
    ConvertPackUnits();
}

// Brings the working packs to the unit in which the cells are displayed. Nothing happens without a
// defined target unit, and a pack is passed over if its type is outside 2 to 4, its unit is
// undefined or no conversion exists. The cells' own packs are not touched, as the groups hold
// copies.
void LimitsStatDlg::ConvertPackUnits() {
    k220::PhysicalUnit target;
    if (!m_dialog || !m_dialog->GetCellsDisplayUnit(target) || k220::IsUnitUndefined(target))
        return;
    for (const auto& group : m_groups) {
        LimitsPack* pack = group->pack.get();
        double factor = 1.0;
        double offset = 0.0;
        if (!pack || pack->type < 2 || pack->type > 4 || k220::IsUnitUndefined(pack->unit) ||
            !k220::GetUnitConversion(pack->unit, target, factor, offset))
            continue;
        QMutexLocker lock(&pack->limits.GetLock());
        for (int i = 0; i < pack->limits.GetCount(); ++i)
            if (SDS_DOUBLE* value = pack->limits.GetAt(i))
                value->dVal = value->dVal * factor + offset;
        // The unit has to change along with the values; otherwise the numbers would be read in the
        // old unit.
        pack->unit = target;
    }
}

// Makes one group for all selected cells out of nothing. Without cells, a database or severity
// levels no group is added, and GetGroup then returns null.
void LimitsStatDlg::CreateDefaultGroup() {
    const std::vector<CDataCell*> cells = Cells();
    I_Db* db = cells.empty() ? nullptr : cells.front()->GetDb();
    if (!db)
        return;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    if (levels.empty())
        return;
    const k220::PhysicalUnit measured = cells.front()->GetUnit();
    std::unique_ptr<LimitsPack> pack;
    // The pack starts without limit values and with the first severity level as its one id, which
    // meets the rule of GetGroup that there is one id more than values.
    if (!BuildLimitsPack(pack, QStringLiteral("Default"), QString(), QString(),
                         ResolveDisplayUnit(&measured, cells.front()), 1, {}, {levels.front().Id}, 1))
        return;
    // Type 0 lies outside the four kinds, so InitPage selects no radio button until the user
    // decides.
    pack->type = 0;
    auto group = std::make_unique<LimitsStatGroup>();
    group->identical = 1;
    group->pack = std::move(pack);
    // Each cell gets a fresh guid, so at save time the merge finds no pack to overwrite and adds a
    // new one.
    for (CDataCell* cell : cells)
        group->cells.emplace_back(cell, CreateGuidString());
    m_groups.push_back(std::move(group));
}

// Returns the group the page works on, loading the groups at the first call and falling back to a
// default one. The pointer belongs to m_groups and is lost when that list is cleared.
LimitsStatGroup* LimitsStatDlg::GetGroup() {
    if (m_groups.empty())
        LoadGroups();
    // Limit values separate the severity bands, so n values need n + 1 ids: two values with three
    // ids pass, two with two do not. A single bad group discards them all, as the page edits one
    // pack for the whole selection.
    const bool invalid = std::any_of(m_groups.begin(), m_groups.end(), [](const auto& group) {
        const size_t values = CountOf(group->pack->limits);
        const size_t ids = CountOf(group->pack->alarmId);
        return (values == 0 && ids == 0) || ids != values + 1;
    });
    if (invalid) {
        m_groups.clear();
        CreateDefaultGroup();
    }
    if (m_groups.empty())
        CreateDefaultGroup();
    return m_groups.empty() ? nullptr : m_groups.front().get();
}

// --- Filling the page ---

bool LimitsStatDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_initialised)
        return true;
    if (auto* notice = qobject_cast<QLabel*>(GetDlgItem(IDC_NOTICE)))
        notice->setAlignment(Qt::AlignCenter);
    m_kinds = new QButtonGroup(this);
    for (int kind = 0; kind < 4; ++kind)
        m_kinds->addButton(qobject_cast<QRadioButton*>(GetDlgItem(kRadioIds[kind])), kind);
    // The idClicked signal comes from user clicks and not from setChecked, so SelectKind can
    // change the buttons without running OnKindChange.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int) { OnKindChange(); });
    m_multiplier = qobject_cast<QComboBox*>(GetDlgItem(IDC_MULTIPLIER));
    m_detect = qobject_cast<QComboBox*>(GetDlgItem(IDC_DETECT));
    m_unit = qobject_cast<QComboBox*>(GetDlgItem(IDC_UNIT));
    // The widget pointers and the button group have to be set before this call, since InitPage
    // uses them unchecked.
    InitPage();
    m_initialised = true;
    return true;
}

void LimitsStatDlg::ShowKindControls(bool show) {
    for (int id : kRadioIds)
        GetDlgItem(id)->setVisible(show);
    for (int id : {IDC_UNIT_LABEL, IDC_UNIT, IDC_MULTIPLIER, IDC_MULTIPLIER_LABEL})
        GetDlgItem(id)->setVisible(show);
    if (m_editor)
        m_editor->setVisible(show);
}

// Puts a message where the controls were and offers the button that leads to OnNewLimits. The
// editor is hidden too if it has been created.
void LimitsStatDlg::ShowNotice(const QString& text) {
    ShowKindControls(false);
    auto* notice = qobject_cast<QLabel*>(GetDlgItem(IDC_NOTICE));
    notice->setText(text);
    notice->show();
    GetDlgItem(IDC_NEW_LIMITS)->show();
}

void LimitsStatDlg::SelectKind(int kind) {
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
    // lifted for the clearing and then restored.
    m_kinds->setExclusive(false);
    for (QAbstractButton* button : m_kinds->buttons())
        button->setChecked(false);
    m_kinds->setExclusive(true);
    if (kind >= 0 && kind < 4) {
        m_kinds->button(kind)->setChecked(true);
        m_kind = kind;
    } else {
        // Any number outside 0 to 3 leaves no button checked while the page behaves as for "None".
        m_kind = KindNone;
    }
}

void LimitsStatDlg::InitPage() {
    for (int kind = 0; kind < 4; ++kind) {
        const QString texts[] = {g_strCommon.None2, g_strCommon.ISO10816, g_strCommon.Quelm,
                                 g_strCommon.User};
        m_kinds->button(kind)->setText(texts[kind]);
    }
    GetDlgItem(IDC_UNIT_LABEL)->setProperty("text", QString(g_strCommon.Unit));
    GetDlgItem(IDC_NEW_LIMITS)->setProperty("text", QString(g_strLimitsPack.IncludeToAll));

    // Three states end in a notice: no group, several groups, or one group whose packs differ.
    // Each returns before UpdateControls, so no editor is created until OnNewLimits has settled on
    // one group.
    LimitsStatGroup* group = GetGroup();
    // The two texts without a catalogue key are shown as they stand.
    if (!group) {
        ShowNotice(QStringLiteral("Not defined any limits pack!"));
        return;
    }
    if (m_groups.size() > 1) {
        ShowNotice(QStringLiteral("Is defined more than one limits pack!"));
        return;
    }
    if (!group->identical) {
        ShowNotice(g_strLimitsPack.LimPckIsNotIdentic);
        return;
    }
    const LimitsPack& pack = *group->pack;
    // Pack types 1 to 4 become the kinds 0 to 3. A default pack has type 0 and gives -1, which
    // SelectKind shows as no choice.
    const int kind = pack.type >= 1 && pack.type <= 4 ? pack.type - 1 : -1;
    if (m_mode == 0 || m_mode == 1) {
        const std::vector<CDataCell*> cells = Cells();
        FillUnitBox(cells.empty() ? pack.unit : cells.front()->GetUnit());
        // The list is built from the first cell's unit, but the selection follows the pack's unit,
        // which may be a different one.
        SelectUnit(pack.unit);
        UpdateKindRadios();
        GetDlgItem(IDC_MULTIPLIER_LABEL)
            ->setProperty("text", QString(g_strGlobalSettings.QuelmLimMultiplier));
        SelectKind(kind);
        m_multiplier->clear();
        m_multiplier->addItem(g_strGlobalSettings.QuelmLimLevel_LOW, 1.0);
        m_multiplier->addItem(g_strGlobalSettings.QuelmLimLevel_MEDIUM, LimLevelMediumFactor);
        m_multiplier->addItem(g_strGlobalSettings.QuelmLimLevel_HIGH, LimLevelHighFactor);
        // Looks for the entry with exactly the stored multiplier. If there is none, the number
        // itself is shown as text, with 1 standing in for a value of zero or less.
        int chosen = -1;
        for (int i = 0; i < m_multiplier->count() && chosen < 0; ++i)
            if (m_multiplier->itemData(i).toDouble() == pack.quelmlim_lvl)
                chosen = i;
        m_multiplier->setCurrentIndex(chosen);
        if (chosen < 0)
            m_multiplier->setEditText(pack.quelmlim_lvl > 0 ? FormatValueText(pack.quelmlim_lvl, 10)
                                                            : QStringLiteral("1"));
    }
    if (m_mode == 1) {
        GetDlgItem(IDC_DETECT_LABEL)->setProperty("text", QString(g_strCommon.DetectType));
        GetDlgItem(IDC_DETECT_LABEL)->show();
        m_detect->show();
        m_detect->clear();
        m_detect->addItems({g_strCommon.RMS, g_strCommon.ZeroPeak, g_strCommon.PeakPeak});
        // The stored types 1, 2 and 3 sit at the positions 0, 1 and 2, and any other type is shown
        // as the first. Save does the reverse by comparing the chosen text.
        m_detect->setCurrentIndex(pack.detectTp == 2 ? 1 : pack.detectTp == 3 ? 2 : 0);
    }
    // In this mode the unit is fixed to dB and only "None" and "User" remain. The dB entry has no
    // link to m_units, so Save must not look it up there and stores UnitNone instead.
    if (m_mode == 2) {
        GetDlgItem(IDC_ISO)->hide();
        GetDlgItem(IDC_QUELM)->hide();
        m_unit->clear();
        m_unit->addItem(QStringLiteral("dB"));
        m_unit->setCurrentIndex(0);
        m_unit->setEnabled(false);
        GetDlgItem(IDC_MULTIPLIER)->hide();
        GetDlgItem(IDC_MULTIPLIER_LABEL)->hide();
        SelectKind(kind);
    }
    UpdateControls();
}

// Each entry carries its index into m_units as data. PrepareSave keeps that index and Save
// resolves it, so the box and the vector must always be filled together.
void LimitsStatDlg::FillUnitBox(const k220::PhysicalUnit& unit) {
    m_units.clear();
    FilterCompatibleUnits(&unit, 2, m_units, false, false);
    if (!k220::IsUnitUndefined(unit))
        m_units.push_back(unit);
    m_unit->clear();
    for (size_t i = 0; i < m_units.size(); ++i)
        m_unit->addItem(UnitToText(m_units[i]), int(i));
}

bool LimitsStatDlg::SelectUnit(const k220::PhysicalUnit& unit) {
    // Units are matched by their displayed text. If none fits, the selection stays as it was and
    // the caller gets false.
    const int index = m_unit->findText(UnitToText(unit), Qt::MatchExactly);
    if (index < 0)
        return false;
    m_unit->setCurrentIndex(index);
    return true;
}

// Judged by what the parameters page currently holds, not by the values saved in the cells, so the
// answer can change while the dialog is open. Modes other than 0 never allow this kind.
bool LimitsStatDlg::IsIsoAllowed() const {
    if (m_mode != 0 || !m_dialog)
        return false;
    const k220::PhysicalUnit unit = m_dialog->GetParamsUnit();
    int detect = 0;
    return !k220::IsUnitUndefined(unit) && k220::GetUnitQuantity(unit) == 3 &&
           m_dialog->GetParamsDetectType(detect) && detect == 1;
}

bool LimitsStatDlg::IsQuelmAllowed() const {
    if (m_mode != 0 || !m_dialog)
        return false;
    const k220::PhysicalUnit unit = m_dialog->GetParamsUnit();
    int detect = 0;
    double fmin = 0, fmax = 0;
    const int32_t quantity = k220::GetUnitQuantity(unit);
    // Accepts one more quantity than the ISO check, but also needs a frequency range that the
    // parameters page can deliver.
    return !k220::IsUnitUndefined(unit) && m_dialog->GetParamsDetectType(detect) && detect == 1 &&
           m_dialog->GetParamsFreqRange(fmin, fmax) && (quantity == 3 || quantity == 4);
}

// Only enables or hides controls; a selected kind that is no longer allowed stays selected until
// RecheckKinds handles it.
void LimitsStatDlg::UpdateKindRadios() {
    GetDlgItem(IDC_ISO)->setEnabled(IsIsoAllowed());
    const bool quelm = IsQuelmAllowed();
    GetDlgItem(IDC_QUELM)->setEnabled(quelm);
    GetDlgItem(IDC_MULTIPLIER)->setVisible(quelm);
    GetDlgItem(IDC_MULTIPLIER_LABEL)->setVisible(quelm);
}

// Brings the controls in line with m_kind and can be called repeatedly. It creates the editor the
// first time there is both a group and a cell, and later calls only enable or disable it.
void LimitsStatDlg::UpdateControls() {
    LimitsStatGroup* group = m_groups.empty() ? nullptr : m_groups.front().get();
    GetDlgItem(IDC_UNIT_LABEL)->show();
    m_unit->show();
    GetDlgItem(IDC_UNIT_LABEL)->setEnabled(m_kind == KindUser);
    m_unit->setEnabled(m_kind == KindUser && m_mode != 2);
    const std::vector<CDataCell*> cells = Cells();
    if (!m_editor && group && !cells.empty()) {
        QWidget* frame = GetDlgItem(IDC_EDITOR_FRAME);
        m_editor =
            std::make_unique<CLimitsTool3>(RECT::FromQRect(frame->geometry()), cells.front()->GetDb(), this);
        // The pack is loaded into the editor only here. Changes made to the pack afterwards would
        // not show up in an editor that already exists.
        m_editor->LoadFromPack(group->pack.get());
        m_editor->show();
    }
    if (m_editor) {
        m_editor->setEnabled(m_kind == KindUser);
        m_editor->update();
    }
    GetDlgItem(IDC_MULTIPLIER)->setEnabled(m_kind == KindQuelm);
    GetDlgItem(IDC_MULTIPLIER_LABEL)->setEnabled(m_kind == KindQuelm);
    if (m_mode == 1) {
        GetDlgItem(IDC_DETECT)->setEnabled(m_kind == KindUser);
        GetDlgItem(IDC_DETECT_LABEL)->setEnabled(m_kind == KindUser);
    }
}

// --- What the parameters page tells ---

bool LimitsStatDlg::SetUnit(const k220::PhysicalUnit& unit) {
    if (!m_initialised || m_mode == 2)
        return false;
    FillUnitBox(unit);
    const bool found = SelectUnit(unit);
    RecheckKinds();
    return found;
}

void LimitsStatDlg::RecheckKinds() {
    if (!m_initialised || m_mode == 2)
        return;
    UpdateKindRadios();
    // A kind that has lost its permission falls back to "None". If ISO was chosen and the unit
    // changes to one with another quantity, for example, the choice is dropped here.
    if ((m_kind == KindIso && !IsIsoAllowed()) || (m_kind == KindQuelm && !IsQuelmAllowed())) {
        SelectKind(KindNone);
        UpdateControls();
    }
}

// --- Commands ---

void LimitsStatDlg::OnKindChange() {
    const int kind = m_kinds->checkedId();
    if (kind < 0 || kind == m_kind)
        return;
    // What was typed goes into the working pack before the kind changes, because UpdateControls
    // may lock the editor afterwards.
    if (m_editor && !m_groups.empty())
        m_editor->SaveToPack(m_groups.front()->pack.get());
    m_kind = kind;
    UpdateControls();
    CheckIsoGroups();
}

// Warns about machines whose ISO group cannot be read or lies outside 3 to 6. It is only a
// warning: the kind stays selected whatever the user answers. Cells without a machine, or whose
// machine has no parameters, are passed over.
void LimitsStatDlg::CheckIsoGroups() {
    if (m_kind != KindIso)
        return;
    std::vector<QString> paths;
    for (CDataCell* cell : Cells()) {
        CBranch* machine = cell->GetMachine();
        int32_t group = 0;
        if (machine && machine->GetParams() && (!machine->GetIsoGroup(group) || group < 3 || group > 6))
            paths.push_back(GetTreeItemPath(machine, true));
    }
    if (paths.empty())
        return;
    const QString text = FormatString(QString(g_strLimits.IsoSelGrpErr), int(paths.size()));
    // Where task dialogs are not available, a plain message box gives the count without the way to
    // the details.
    if (!TaskDialog::IsSupported()) {
        ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    TaskDialog dlg(this);
    dlg.SetWindowTitle(g_strCommon.Warning);
    dlg.SetMainInstruction(text);
    dlg.SetContent(g_strLimits.IsoSelGrMsg);
    dlg.SetCommonButtons(TDCBF_OK_BUTTON);
    dlg.SetMainIcon(MB_ICONWARNING);
    dlg.AddCommandLink(kDetailsCommand, g_strCommon.Details);
    if (dlg.DoModal() != kDetailsCommand)
        return;
    // The details go into a text file, with the explanations first, then an empty line and the
    // paths. It is opened only if it exists, as writing may have failed.
    std::vector<QString> lines{g_strLimits.IsoSelGrDetMsg, g_strLimits.IsoSelGrMsg, QString()};
    lines.insert(lines.end(), paths.begin(), paths.end());
    const QString path = GetDataFolder() + QStringLiteral("/details.txt");
    WriteUnicodeTextLines(path, lines);
    if (QFileInfo::exists(path))
        ShellOpenPath(path);
}

// Leaves the notice state and opens the page for editing with one group. If there was no group, a
// default one is tried once more; if that fails too, the notice stays and the button is gone.
void LimitsStatDlg::OnNewLimits() {
    GetDlgItem(IDC_NEW_LIMITS)->hide();
    if (m_groups.empty()) {
        CreateDefaultGroup();
        if (m_groups.size() != 1)
            return;
    }
    m_groups.resize(1);
    // The mark is set by hand because InitPage would otherwise show the notice about differing
    // packs again.
    m_groups.front()->identical = 1;
    GetDlgItem(IDC_NOTICE)->hide();
    // The controls are shown before InitPage runs, since InitPage then hides those that do not
    // suit the mode or the parameters.
    ShowKindControls(true);
    InitPage();
}

// --- Saving ---

void LimitsStatDlg::PrepareSave() {
    // A page that was never opened has no widgets to read, so its stored input stays at the
    // defaults.
    if (!m_initialised)
        return;
    // The editor's contents have to reach the working pack here, because Save completes that pack
    // without asking the editor.
    if (m_editor && !m_groups.empty())
        m_editor->SaveToPack(m_groups.front()->pack.get());
    m_saveInput = SaveInput{};
    m_saveInput.kind = m_kind;
    // Stores the index into m_units, not the row's text; -1 means that no unit is selected.
    m_saveInput.unitIndex = m_unit->currentIndex() >= 0 ? m_unit->currentData().toInt() : -1;
    // An editable box: a typed text that is no item's is no selection.
    const int item = m_multiplier->currentIndex();
    // The text must still match the entry. After picking an entry and typing "2.7" over it, the
    // index may still point to the entry, and the typed number has to win.
    m_saveInput.multiplierChosen = item >= 0 && m_multiplier->currentText() == m_multiplier->itemText(item);
    m_saveInput.multiplierValue =
        m_saveInput.multiplierChosen ? m_multiplier->itemData(item).toDouble() : 0.0;
    m_saveInput.multiplierText = m_multiplier->currentText();
    m_saveInput.detectText = m_detect->currentText();
}

bool LimitsStatDlg::SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
    (void)progress, (void)from, (void)to;
    Save(changed);
    // Only the cells in memory change: their rows are written by the dialog.
    return true;
}

// Gives the cell its own copies of the working packs, each under the guid that cell had for it. A
// group counts only if its contents are common and it covers every selected cell.
std::vector<std::unique_ptr<LimitsPack>> LimitsStatDlg::BuildCellPacks(CDataCell* cell) const {
    const size_t cellCount = Cells().size();
    std::vector<std::unique_ptr<LimitsPack>> packs;
    for (const auto& group : m_groups) {
        if (!group->identical || group->cells.size() != cellCount)
            continue;
        for (const auto& [member, guid] : group->cells) {
            if (member != cell)
                continue;
            std::unique_ptr<LimitsPack> pack = CopyLimitsPack(*group->pack);
            pack->guid = guid;
            packs.push_back(std::move(pack));
        }
    }
    return packs;
}

int LimitsStatDlg::Save(int& changed) {
    changed = 0;
    const std::vector<CDataCell*> cells = Cells();
    if (cells.empty())
        return 1;
    // Zero is returned when there is no pack to write, while an empty selection counts as done and
    // gives 1.
    if (m_groups.empty() || !m_groups.front()->pack)
        return 0;
    LimitsPack& pack = *m_groups.front()->pack;
    const SaveInput& in = m_saveInput;
    // The index is checked against m_units before use; without a valid one, or in the dB mode, the
    // pack gets no unit.
    pack.unit = in.unitIndex >= 0 && size_t(in.unitIndex) < m_units.size() && m_mode != 2
                    ? m_units[size_t(in.unitIndex)]
                    : k220::UnitNone;
    // Clamping keeps the index inside the two four-entry arrays below, whatever kind was stored.
    const int kind = std::clamp(in.kind, 0, 3);
    pack.type = kPackType[kind];
    pack.ignore = kPackIgnore[kind];
    if (kind == KindQuelm) {
        double value = in.multiplierValue;
        // A typed text counts only if it is a number above zero: "2.5" is used, while "-1" or a
        // word gives way to the global setting. Writing the test as !(value > 0) also rejects NaN.
        if (!in.multiplierChosen && (!ParseDoubleText(in.multiplierText, value) || !(value > 0)))
            value = g_UserGlobalSettings.QuelmLimitLvl;
        pack.quelmlim_lvl = value;
    }
    if (m_mode == 1)
        pack.detectTp = in.detectText == g_strCommon.ZeroPeak   ? 2
                        : in.detectText == g_strCommon.PeakPeak ? 3
                                                                : 1;

    // A pack survives in a cell only if its guid belongs to some group. Groups are built from each
    // cell's first pack, so further packs of a cell are dropped, and with a default group the new
    // guids match none of the old ones.
    const auto inSomeGroup = [this](const QString& guid) {
        for (const auto& group : m_groups)
            for (const auto& member : group->cells)
                if (member.second == guid)
                    return true;
        return false;
    };
    for (CDataCell* cell : cells) {
        std::vector<std::unique_ptr<LimitsPack>> copy = CellPacks(cell);
        const size_t before = copy.size();
        copy.erase(
            std::remove_if(copy.begin(), copy.end(), [&](const auto& p) { return !inSomeGroup(p->guid); }),
            copy.end());
        if (copy.size() != before)
            changed = 1;
        if (changed)
            GivePacks(cell, copy);
    }
    // Runs after the clean-up, so the merge sees what is left in the cell. A guid that was kept is
    // updated in place; a fresh one is added as a new pack.
    for (CDataCell* cell : cells) {
        std::vector<std::unique_ptr<LimitsPack>> fresh = BuildCellPacks(cell);
        std::vector<std::unique_ptr<LimitsPack>> copy = CellPacks(cell);
        int merged = 0;
        MergeGroupPacksIntoCell(fresh, copy, merged);
        // Without a difference the cell is not written at all.
        if (!merged)
            continue;
        if (cell->TestFlagRecursive())
            changed = 1;
        GivePacks(cell, copy);
    }
    return 1;
}

std::unique_ptr<ICellDlgPage> CreateLimitsStatPage(CDataCellDlg& dialog, CellPageKind kind) {
    // Mode 1 adds the detection type box, mode 2 fixes the unit to dB, and every other page kind
    // gets mode 0, the one where ISO and Quelm limits can be allowed.
    const int mode = kind == CellPageKind::OctLimits ? 1 : kind == CellPageKind::UltrasoundLimits ? 2 : 0;
    return std::make_unique<LimitsStatDlg>(&dialog, mode);
}
