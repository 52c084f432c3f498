// The rows of the spectrum's machine-label dialog: how they are built from the machine tree,
// the labels they give at a machine speed and their stored check bits.
#include "graphs/labels/MachLblDlg_Spec.h"

#include "controls/PropLB.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrMachLblDlg.h"
#include "model/cells/CellXml.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

using Dlg = CMachLblDlg_Spec;

namespace {

// The cell modes of the list: a two-state cell toggles, a three-state one sets a mixed cell.
constexpr int kTwoStateCell = 2;
constexpr int kThreeStateCell = 5;

QString Joined(const QString& first, const QString& second) {
    return FormatString("%s %s", first, second);
}

// The stored bits of the rows by key; null when the view keeps none.
const Json::Value* StoredSelection(const GraphView* view) {
    // The type checks come first because isMember and operator[] expect an object or null in
    // jsoncpp. The view is const here, so looking the member up never creates it.
    if (!view || !view->jSetup.isObject() || !view->jSetup.isMember("slbl"))
        return nullptr;
    const Json::Value& stored = view->jSetup["slbl"];
    return stored.isObject() ? &stored : nullptr;
}

// The four defect-frequency labels of a bearing whose shaft turns at shaftHz, for the
// dialog's switches that are on.
Dlg::Labels BearingLabels(const Dlg* dialog, const QString& prefix, const BearingRec& bearing,
                          double shaftHz) {
    Dlg::Labels labels;
    // The switches live in the dialog, so a row made without one gives no bearing labels.
    if (!dialog)
        return labels;
    const strMachLblDlg& s = g_strMachLblDlg;
    const QString base = Joined(prefix, bearing.Name) + QLatin1Char(' ');
    if (dialog->IsFtfOn())
        labels.push_back({base + s.Lbl_BearFTF, shaftHz * bearing.FTF});
    // BSF is doubled because a damaged rolling element strikes both races in one turn of its own:
    // with a shaft at 25 Hz and a BSF of 2.0 the label sits at 100 Hz, not 50.
    if (dialog->IsBsf2On())
        labels.push_back({base + s.Lbl_BearBSF2, 2 * shaftHz * bearing.BSF});
    if (dialog->IsBpfiOn())
        labels.push_back({base + s.Lbl_BearBPFI, shaftHz * bearing.BPFI});
    if (dialog->IsBpfoOn())
        labels.push_back({base + s.Lbl_BearBPFO, shaftHz * bearing.BPFO});
    return labels;
}

void Append(Dlg::Labels& to, const Dlg::Labels& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The Row type decides which check column the marks fall under, group which marks are read, so a
// caller has to pass a matching pair. A failed read adds no rows.
template <class Row>
void AddMarkRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f, int group) {
    std::vector<TreeMarkRec> marks;
    if (!container || !branch || !branch->ReadMarksOfGroup(group, marks))
        return;
    for (const TreeMarkRec& mark : marks)
        container->AddChild(std::make_unique<Row>(container, f, dialog, mark, branch));
}

} // namespace

// Meant to be folded over a sequence starting from -1: the states -1, 1, 1, 0 run through -1, 1, 1
// and end at 2. Once the result is 2 no later state changes it, which lets callers stop early.
int Dlg::CombineStates(int state, int next) {
    if (next == -1)
        return state;
    if (state == -1)
        return next;
    return state == next ? state : 2;
}

// --- CLabelRow ---

int Dlg::CLabelRow::GetDepth() const {
    return m_pParent ? m_pParent->GetDepth() + 1 : 0;
}

// The -1 for a null cell lets CombineStates pass over rows that have no cell in a column, instead
// of counting them as clear.
int Dlg::CLabelRow::GetCheck(CPropTriStateCheckBox* cell) const {
    return cell ? cell->m_state : -1;
}

void Dlg::CLabelRow::SetCheck(CPropTriStateCheckBox* cell, int state) {
    if (cell)
        cell->SetCheck(state);
}

// Stops before the All column, so the row's own All cell keeps its old state until UpdateAllChecks
// recomputes it.
void Dlg::CLabelRow::SetAllChecks(int state) {
    for (int c = 0; c < kLabelColumns; ++c)
        SetColumnCheck(Column(c), state);
}

// The bit number is the Column value, so reordering the enum would change the meaning of
// selections already stored, and the masks in LoadChecks have to follow the same order. Speed and
// bearing set give 1 + 4 = 5. A mixed or null cell counts as clear.
int Dlg::CLabelRow::GetCheckBits() const {
    int bits = 0;
    for (int c = 0; c < kLabelColumns; ++c)
        if (IsSet(Column(c)))
            bits |= 1 << c;
    return bits;
}

// The bits come from the live cells, so this has to run while the list still holds them: a row
// whose cells are null would write 0 over its stored selection.
void Dlg::CLabelRow::SaveChecks(GraphView* view) const {
    if (!view)
        return;
    Json::Value& setup = view->jSetup;
    // Anything but an object cannot take the member; it is left as found.
    if (!setup.isNull() && !setup.isObject())
        return;
    // On a null value operator[] makes the object and the member, so a view without a setup gets
    // one here.
    Json::Value& stored = setup["slbl"];
    if (!stored.isNull() && !stored.isObject())
        return;
    // Only this row's key is replaced; entries of rows that are not in the dialog stay stored.
    // Rows with equal keys share one entry, and the last one saved wins.
    stored[GetKey().toStdString()] = GetCheckBits();
}

void Dlg::CLabelRow::LoadChecks(GraphView* view) {
    if (!view)
        return;
    // With -1 all bits are set, so a row with no stored integer starts fully checked. A stored 5
    // sets speed and bearing and clears the other four; a stored 0 clears all six.
    int bits = -1;
    if (const Json::Value* stored = StoredSelection(view)) {
        const std::string key = GetKey().toStdString();
        if (stored->isMember(key) && (*stored)[key].isInt())
            bits = (*stored)[key].asInt();
    }
    // The setters ignore null cells, so bits for columns the row lacks have no effect. The All
    // cell is not restored here, as it follows from the others.
    SetSpeedCheck(bits & 1 ? 1 : 0);
    SetGmfCheck(bits & 2 ? 1 : 0);
    SetBearingCheck(bits & 4 ? 1 : 0);
    SetGeneralCheck(bits & 8 ? 1 : 0);
    SetGearCheck(bits & 16 ? 1 : 0);
    SetBladesCheck(bits & 32 ? 1 : 0);
}

// The base row gives no labels of any kind. Subclasses override the kinds they carry, so
// CollectLabels can ask for all four without knowing the row's type.
Dlg::Labels Dlg::CLabelRow::GetSpeedLabels(double) const {
    return {};
}

Dlg::Labels Dlg::CLabelRow::GetGmfLabels(double) const {
    return {};
}

Dlg::Labels Dlg::CLabelRow::GetBearingLabels(double) const {
    return {};
}

Dlg::Labels Dlg::CLabelRow::GetMarkLabels(double) const {
    return {};
}

Dlg::Labels Dlg::CLabelRow::CollectLabels(double speedHz) const {
    Labels labels = GetSpeedLabels(speedHz);
    Append(labels, GetGmfLabels(speedHz));
    Append(labels, GetBearingLabels(speedHz));
    Append(labels, GetMarkLabels(speedHz));
    return labels;
}

// Tells whether the row should have a cell, not whether one exists now: AddToList asks this before
// the cell is made, while GetCell stays null until then.
bool Dlg::CLabelRow::HasCell(Column column) const {
    switch (column) {
    case COL_SPEED:
        return HasSpeedCheck();
    case COL_GMF:
        return HasGmfCheck();
    case COL_BEARING:
        return HasBearingCheck();
    case COL_GENERAL:
        return HasGeneralCheck();
    case COL_GEAR:
        return HasGearCheck();
    case COL_BLADES:
        return HasBladesCheck();
    case COL_ALL:
        return HasAllCheck();
    default:
        return false;
    }
}

// Goes through the virtual setters rather than to m_Checks, so a subclass that overrides one of
// them is also reached from the column-wide operations.
void Dlg::CLabelRow::SetColumnCheck(Column column, int state) {
    switch (column) {
    case COL_SPEED:
        return SetSpeedCheck(state);
    case COL_GMF:
        return SetGmfCheck(state);
    case COL_BEARING:
        return SetBearingCheck(state);
    case COL_GENERAL:
        return SetGeneralCheck(state);
    case COL_GEAR:
        return SetGearCheck(state);
    case COL_BLADES:
        return SetBladesCheck(state);
    case COL_ALL:
        return SetAllCheck(state);
    default:
        return;
    }
}

void Dlg::CLabelRow::AddToList(CPropLB* list) {
    if (!list || !m_pDialog)
        return;
    // Cells from an earlier fill belong to the list and may be gone, so the old pointers are
    // dropped first. Columns skipped below then stay null, which the rest of the class reads as no
    // cell.
    m_Checks.fill(nullptr);
    // The row itself is the row data. The click handlers cast their data back to CLabelRow, so the
    // pointer handed over has to be of that type, and the row has to outlive its entry in the
    // list.
    list->AddRowWithData(QString(GetDepth() * 2, QLatin1Char(' ')) + GetText(), this);
    CMachLblDlg_Spec* dialog = m_pDialog;
    // Padding can only move forward, so the list columns have to rise in the order of the enum.
    // With one cell present and the next due in list column 4, two empty cells are added and the
    // new cell becomes the fourth.
    for (int c = 0; c < COL_COUNT; ++c) {
        const auto column = Column(c);
        const int listColumn = dialog->GetColumnIndex(column);
        // A column that is not created has index -1 and is skipped, leaving its pointer null.
        if (!HasCell(column) || listColumn < 1)
            continue;
        // The row's cells start in list column 1.
        while (list->GetLastRowCellCount() < listColumn - 1)
            list->AddEmptyCell();
        CPropTriStateCheckBox* cell = nullptr;
        if (column == COL_ALL)
            list->AddTriStateCheckBox(
                1, kThreeStateCell, 0,
                [dialog](QWidget*, void* data) { dialog->OnRowAllClicked(static_cast<CLabelRow*>(data)); },
                this, cell);
        else
            list->AddTriStateCheckBox(
                1, kTwoStateCell, 0,
                [dialog, column](QWidget*, void* data) {
                    auto* row = static_cast<CLabelRow*>(data);
                    dialog->OnRowCheckClicked(row, row->GetCell(column));
                },
                this, cell);
        // The handler looks the cell up through GetCell when it is clicked, so it depends on this
        // pointer being stored.
        m_Checks[column] = cell;
    }
}

// --- CLabelItemContainer ---

QString Dlg::CLabelItemContainer::GetText() const {
    return m_pTreeItem ? m_pTreeItem->GetName() : QString();
}

// Keys of machines, parts and points are built from the branch id alone, such as "b12". Stage rows
// of the same branch add a suffix, which keeps their entries apart from the branch's own.
QString Dlg::CLabelItemContainer::GetKey() const {
    return FormatString("b%d", m_pTreeItem ? m_pTreeItem->GetId() : 0);
}

void Dlg::CLabelItemContainer::SetAllChecks(int state) {
    CLabelRow::SetAllChecks(state);
    for (const auto& child : m_Children)
        child->SetAllChecks(state);
}

void Dlg::CLabelItemContainer::SaveChecks(GraphView* view) const {
    CLabelRow::SaveChecks(view);
    for (const auto& child : m_Children)
        child->SaveChecks(view);
}

void Dlg::CLabelItemContainer::LoadChecks(GraphView* view) {
    CLabelRow::LoadChecks(view);
    for (const auto& child : m_Children)
        child->LoadChecks(view);
}

Dlg::Labels Dlg::CLabelItemContainer::GetSpeedLabels(double speedHz) const {
    Labels labels;
    if (!IsSet(COL_SPEED) || !m_pTreeItem)
        return labels;
    const strMachLblDlg& s = g_strMachLblDlg;
    // The row's factor already includes the branch's own, so it stands for the output shaft, and
    // dividing by the branch's factor leads back to the input. At 50 Hz with a row factor of 0.5
    // and a branch factor of 0.5, the output is 25 Hz and the input 50 Hz.
    const double factor = m_pTreeItem->GetPointSpeedFactor();
    const double output = speedHz * m_SpeedFactor;
    // A measuring point sits on one shaft, so it gets a single label even when its factor differs
    // from 1.
    if (factor == 1.0 || m_pTreeItem->IsMeasPoint()) {
        labels.push_back({Joined(s.Lbl_Speed, GetText()), output});
    } else {
        labels.push_back({Joined(s.Lbl_ISpeed, GetText()), output / factor});
        labels.push_back({Joined(s.Lbl_OSpeed, GetText()), output});
    }
    return labels;
}

Dlg::Labels Dlg::CLabelItemContainer::CollectLabels(double speedHz) const {
    // The machine speed is handed down unchanged, because each row applies its own factor counted
    // from the machine; scaling it here would apply the parents' factors twice.
    Labels labels = CLabelRow::CollectLabels(speedHz);
    for (const auto& child : m_Children)
        Append(labels, child->CollectLabels(speedHz));
    return labels;
}

void Dlg::CLabelItemContainer::AddToList(CPropLB* list) {
    // The parent goes in before its children, so the indented rows read as a tree.
    CLabelRow::AddToList(list);
    for (const auto& child : m_Children)
        child->AddToList(list);
}

Dlg::CLabelRow* Dlg::CLabelItemContainer::AddChild(std::unique_ptr<CLabelRow> row) {
    // The rows are separate heap objects, so the returned pointer stays valid when the vector
    // grows. The builders rely on this while they add children to a row.
    m_Children.push_back(std::move(row));
    return m_Children.back().get();
}

// --- Machine, part, stage ---

Dlg::Labels Dlg::CLabelMachine::GetSpeedLabels(double speedHz) const {
    // The machine is the reference for all factors, so its label is the given speed itself and
    // never splits into input and output.
    if (!IsSet(COL_SPEED))
        return {};
    return {{Joined(g_strMachLblDlg.Lbl_Speed, GetText()), speedHz}};
}

bool Dlg::CLabelPart::HasSpeedCheck() const {
    const XmlTreeParams* params = m_pTreeItem ? m_pTreeItem->GetParams() : nullptr;
    // A part without a gearbox gets no speed cell either. Its state then reads -1, and
    // GetSpeedLabels returns nothing for it.
    return params && params->Gearbox && params->Gearbox->Stages.GetCount() <= 0;
}

Dlg::CLabelStage::CLabelStage(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                              CBranch* branch, int stageIndex, const XmlGearboxStage& stage)
    : CLabelItemContainer(parent, speedFactor, dialog, branch), m_StageIndex(stageIndex),
      m_pStage(std::make_unique<XmlGearboxStage>()) {
    // The row keeps its own copy, since the stage belongs to the gearbox's list and is reached
    // under that list's lock only while the rows are built.
    stage.CopyTo(m_pStage.get());
}

// Defined here because deleting m_pStage needs the complete XmlGearboxStage, which the header only
// declares.
Dlg::CLabelStage::~CLabelStage() = default;

bool Dlg::CLabelStage::GetRatio(double& ratio) const {
    // A user ratio takes precedence over the teeth. Without one, 20 teeth driving 60 give 0.333,
    // so an input of 30 Hz leaves at 10 Hz. When the result is false, ratio is left untouched.
    if (m_pStage->UserRatio > 0) {
        ratio = m_pStage->UserRatio;
        return true;
    }
    if (m_pStage->T_Out == 0)
        return false;
    ratio = double(m_pStage->T_In) / double(m_pStage->T_Out);
    return true;
}

bool Dlg::CLabelStage::HasGmfCheck() const {
    // The mesh frequency is worked out from the tooth count, so a stage described by a user ratio
    // has no cell for it.
    return !(m_pStage->UserRatio > 0);
}

QString Dlg::CLabelStage::GetText() const {
    // The text counts stages from 1, while the key uses the index from 0.
    return CLabelItemContainer::GetText() + QLatin1Char(' ') + g_strMachLblDlg.Lbl_GearStage +
           QLatin1Char(' ') + FormatIntGrouped(m_StageIndex + 1);
}

QString Dlg::CLabelStage::GetKey() const {
    // The key holds the stage's position, so a stage inserted before it shifts the stored
    // selections of those that follow.
    return FormatString("b%d_s%d", m_pTreeItem ? m_pTreeItem->GetId() : 0, m_StageIndex);
}

Dlg::Labels Dlg::CLabelStage::GetSpeedLabels(double speedHz) const {
    Labels labels;
    if (!IsSet(COL_SPEED))
        return labels;
    const double input = speedHz * m_SpeedFactor;
    labels.push_back({Joined(g_strMachLblDlg.Lbl_ISpeed, GetText()), input});
    double ratio = 0;
    // Without a ratio the input label still stands and just the output one is left out.
    if (GetRatio(ratio))
        labels.push_back({Joined(g_strMachLblDlg.Lbl_OSpeed, GetText()), input * ratio});
    return labels;
}

Dlg::Labels Dlg::CLabelStage::GetGmfLabels(double speedHz) const {
    if (!HasGmfCheck() || !IsSet(COL_GMF))
        return {};
    // Input shaft speed times input teeth: 30 Hz with 20 teeth gives 600 Hz, the same as 10 Hz
    // times the 60 teeth on the output side.
    return {{Joined(g_strMachLblDlg.Lbl_GMF, GetText()), speedHz * m_SpeedFactor * m_pStage->T_In}};
}

// --- Bearings ---

QString Dlg::CLabelBranchBearing::GetKey() const {
    // Ver is part of the key, so bearings of one name on the input and output side of a branch,
    // which differ in that flag, keep separate selections.
    return FormatString("b%d_%s_%d", m_pTreeItem ? m_pTreeItem->GetId() : 0, m_Bearing.Name, m_Bearing.Ver);
}

Dlg::Labels Dlg::CLabelBranchBearing::GetBearingLabels(double speedHz) const {
    if (!IsSet(COL_BEARING) || !m_pTreeItem)
        return {};
    const strMachLblDlg& s = g_strMachLblDlg;
    const double shaft = speedHz * m_SpeedFactor;
    const double factor = m_pTreeItem->GetPointSpeedFactor();
    // Bit 2 of Ver marks a bearing on the input shaft. The row's factor gives the output speed, so
    // the input case divides by the branch's factor.
    const bool input = (m_Bearing.Ver & 2) != 0;
    const auto byFlag = [&] {
        return input ? BearingLabels(m_pDialog, s.Lbl_IBearing, m_Bearing, shaft / factor)
                     : BearingLabels(m_pDialog, s.Lbl_OBearing, m_Bearing, shaft);
    };
    if (m_pTreeItem->IsMeasPoint()) {
        // The point's place on its parent decides the shaft, whatever the bearing's own flag.
        switch (m_pTreeItem->GetLocation()) {
        // Both pairs of places use the point's own speed undivided, as its factor already
        // describes the shaft it sits on; the prefix is all that differs.
        case 1:
        case 5:
            return BearingLabels(m_pDialog, s.Lbl_OBearing, m_Bearing, shaft);
        case 2:
        case 4:
            return BearingLabels(m_pDialog, s.Lbl_IBearing, m_Bearing, shaft);
        default:
            return byFlag();
        }
    }
    // With a factor of exactly 1 both shafts turn alike, so the neutral prefix is used and the
    // flag does not matter.
    if (factor == 1.0)
        return BearingLabels(m_pDialog, s.Lbl_Bearing, m_Bearing, shaft);
    return byFlag();
}

QString Dlg::CLabelStageBearing::GetKey() const {
    // Built on the stage's key, as in "b12_s0" followed by name and Ver, so the same bearing in
    // two stages keeps two entries.
    return FormatString("%s_%s_%d", m_pParent ? m_pParent->GetKey() : QString(), m_Bearing.Name,
                        m_Bearing.Ver);
}

Dlg::Labels Dlg::CLabelStageBearing::GetBearingLabels(double speedHz) const {
    const auto* stage = dynamic_cast<const CLabelStage*>(m_pParent);
    if (!IsSet(COL_BEARING) || !stage)
        return {};
    // The speed comes from the parent stage. This row's own factor is set to 0 by AddStageRows and
    // must not be used here.
    const double input = speedHz * stage->GetSpeedFactor();
    // Handled before the ratio is asked for, so input bearings keep their labels even in a stage
    // that has none.
    if (m_Bearing.Ver & 2)
        return BearingLabels(m_pDialog, g_strMachLblDlg.Lbl_IBearing, m_Bearing, input);
    // The output shaft of a stage without a ratio turns at no known speed.
    double ratio = 0;
    if (!stage->GetRatio(ratio))
        return {};
    return BearingLabels(m_pDialog, g_strMachLblDlg.Lbl_OBearing, m_Bearing, input * ratio);
}

// --- Marks ---

QString Dlg::CLabelBranch_Label::GetText() const {
    // The branch name is included because a point's marks are listed beside the point, not under
    // it, and would otherwise not show where they belong.
    return Joined(m_pTreeItem ? m_pTreeItem->GetName() : QString(), m_Mark.Name);
}

QString Dlg::CLabelBranch_Label::GetKey() const {
    return FormatString("lbl%d", m_Mark.Id);
}

Dlg::Labels Dlg::CLabelBranch_Label::GetMarkLabels(double speedHz) const {
    // The subclass names the deciding cell, so one body serves all three kinds of mark. A null
    // cell gives -1 and so no label.
    if (GetCheck(GetMarkCheck()) != 1)
        return {};
    // A value without a unit is an order of the shaft speed: 3 at a machine speed of 30 Hz and a
    // row factor of 0.5 gives 45 Hz.
    if (k220::UnitsEqual(m_Mark.Unit, k220::UnitNone))
        return {{GetText(), speedHz * m_SpeedFactor * m_Mark.Value}};
    // Any other mark is a fixed frequency, independent of the machine speed. The conversion
    // changes its argument, so it works on a copy; a unit that does not convert to Hz yields no
    // label.
    double frequency = m_Mark.Value;
    if (!CanConvertUnits(m_Mark.Unit, k220::UnitHz) ||
        !ConvertUnitValue(frequency, m_Mark.Unit, k220::UnitHz))
        return {};
    return {{GetText(), frequency}};
}

// --- Builders ---

void AddBranchRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    // Here f is the speed factor of the branch's output. Its stages start from the input side, so
    // they get f divided by the branch's factor: 0.2 with a branch factor of 0.4 starts them at
    // 0.5.
    if (!container || !branch)
        return;
    // 1. to 3.
    AddStageRows(dialog, container, branch, f / branch->GetPointSpeedFactor());
    AddBearingRows(dialog, container, branch, f);
    AddGeneralMarkRows(dialog, container, branch, f);
    AddGearMarkRows(dialog, container, branch, f);
    AddBladeMarkRows(dialog, container, branch, f);
    // 4. Data cells among the children are passed over.
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        auto* child = dynamic_cast<CBranch*>(branch->GetChild(i));
        if (!child)
            continue;
        // Factors multiply down the tree: a part of 0.5 inside a branch at 0.4 turns at 0.2 of the
        // machine speed.
        const double fc = child->GetPointSpeedFactor() * f;
        if (child->IsMeasPoint()) {
            // The point's bearings are its children, its marks its siblings after it.
            auto* point = static_cast<Dlg::CLabelItemContainer*>(
                container->AddChild(std::make_unique<Dlg::CLabelPoint>(container, fc, dialog, child)));
            AddBearingRows(dialog, point, child, fc);
            // The container is the parent, but the branch and the factor stay the point's, so the
            // marks sit level with the point and still scale with its speed.
            AddGeneralMarkRows(dialog, container, child, fc);
            AddGearMarkRows(dialog, container, child, fc);
            AddBladeMarkRows(dialog, container, child, fc);
        } else {
            auto* part = static_cast<Dlg::CLabelItemContainer*>(
                container->AddChild(std::make_unique<Dlg::CLabelPart>(container, fc, dialog, child)));
            AddBranchRows(dialog, part, child, fc);
        }
    }
}

void AddStageRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    XmlTreeParams* params = branch ? branch->GetParams() : nullptr;
    if (!container || !params || !params->Gearbox)
        return;
    const auto& stages = params->Gearbox->Stages;
    // Held for the whole loop, since the stage pointers belong to the list and another thread
    // could change it meanwhile.
    QMutexLocker lock(&stages.GetLock());
    // Runs along the shafts: with f = 1 and ratios 0.5 and 0.4, the first stage gets 1, the second
    // 0.5, and a third would get 0.2.
    double fin = f;
    for (int i = 0; i < stages.GetCount(); ++i) {
        const XmlGearboxStage* stage = stages.GetAt(i);
        if (!stage)
            continue;
        auto* row = static_cast<Dlg::CLabelStage*>(container->AddChild(
            std::make_unique<Dlg::CLabelStage>(container, fin, dialog, branch, i, *stage)));
        // Input bearings are listed before output ones, and the side is passed on to the reader
        // along with the text.
        for (const bool input : {true, false})
            for (const BearingRec& bearing : ReadBearingListJson(input ? stage->B_In : stage->B_Out, input))
                row->AddChild(std::make_unique<Dlg::CLabelStageBearing>(row, 0.0, dialog, bearing, branch));
        // A stage without a ratio leaves the later stages' input speeds unknown.
        double ratio = 0;
        // The stage itself keeps its row and bearings; the later stages get no rows at all.
        if (!row->GetRatio(ratio))
            break;
        fin *= ratio;
    }
}

void AddBearingRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    std::vector<BearingRec> bearings;
    if (!container || !branch || !branch->GetBearings(bearings))
        return;
    // The rows hold copies of the records, so the local vector may go.
    for (const BearingRec& bearing : bearings)
        container->AddChild(
            std::make_unique<Dlg::CLabelBranchBearing>(container, f, dialog, bearing, branch));
}

void AddGeneralMarkRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    // The numbers 0, 1 and 2 in these three builders select the mark group, and the row class puts
    // it in the matching column.
    AddMarkRows<Dlg::CLabelBranchGeneral>(dialog, container, branch, f, 0);
}

void AddGearMarkRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    AddMarkRows<Dlg::CLabelBranchGear>(dialog, container, branch, f, 1);
}

void AddBladeMarkRows(Dlg* dialog, Dlg::CLabelItemContainer* container, CBranch* branch, double f) {
    AddMarkRows<Dlg::CLabelBranchBlade>(dialog, container, branch, f, 2);
}

// --- Column states ---

int GetColumnState(const Dlg::CLabelRow* row, Dlg::Column column) {
    if (!row)
        return -1;
    // A row without a cell starts at -1, so the result then rests on its children alone: states 1,
    // 1 and 0 below it give 2.
    int state = row->GetCheck(row->GetCell(column));
    const auto* container = dynamic_cast<const Dlg::CLabelItemContainer*>(row);
    if (!container)
        return state;
    for (const auto& child : container->GetChildren()) {
        state = Dlg::CombineStates(state, GetColumnState(child.get(), column));
        // Mixed cannot change any more, so the remaining children need no visit.
        if (state == 2)
            break;
    }
    return state;
}

void SetColumnChecks(Dlg::CLabelRow* row, Dlg::Column column, int state) {
    if (!row)
        return;
    // Rows without a cell in the column ignore the call. Setting a label column leaves the All
    // cells as they were, so UpdateAllChecks has to follow.
    row->SetColumnCheck(column, state);
    if (auto* container = dynamic_cast<Dlg::CLabelItemContainer*>(row))
        for (const auto& child : container->GetChildren())
            SetColumnChecks(child.get(), column, state);
}

void UpdateAllChecks(Dlg::CLabelRow* row) {
    auto* container = dynamic_cast<Dlg::CLabelItemContainer*>(row);
    if (!container)
        return;
    if (container->HasAllCheck()) {
        int state = -1;
        // The All column is left out of the loop; otherwise the cell's old state would feed into
        // its new one.
        for (int c = 0; c < Dlg::kLabelColumns; ++c)
            state = Dlg::CombineStates(state, GetColumnState(container, Dlg::Column(c)));
        container->SetAllCheck(state);
    }
    // Parents may be updated before their children, because the states are read from the label
    // cells and never from the children's All cells.
    for (const auto& child : container->GetChildren())
        UpdateAllChecks(child.get());
}
