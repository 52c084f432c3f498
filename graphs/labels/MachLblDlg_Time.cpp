// The machine-label window of time graphs: its rows, the labels they give and the window.
#include "graphs/labels/MachLblDlg_Time.h"

#include "controls/PropLB.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrMachLblDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMutexLocker>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

using namespace platform::ui;

namespace {

QString Joined(const QString& word, const QString& name) {
    return FormatString("%s %s", word, name);
}

// Used in two places: BuildBranchRows gives these types a leaf row whose subtree is not walked,
// and CLabelBranchBearing::GetShaft picks the shaft side for them by location.
bool IsPointKind(int32_t type) {
    return type == BRANCH_POINT_1D || type == BRANCH_POINT_2D || type == BRANCH_POINT_3D;
}

} // namespace

// --- Rows ---

int CMachLblDlg_Time::CLabelRow::GetColumnState(CPropRadioBtn* editor) const {
    // A row has no editor for a column that is absent or does not apply to it. The -1 returned
    // then is never equal to 1, so IsOn and GetColumnMask treat such a column as off.
    return editor ? editor->m_state : -1;
}

void CMachLblDlg_Time::CLabelRow::SetColumnState(CPropRadioBtn* editor, int state) {
    // LoadOwnState sets each column without checking which ones the row has, so a null editor has
    // to be ignored here.
    if (editor)
        editor->SetCheck(state);
}

// Bit n stands for column n of the Column enum. With input speed (0) and gear mesh (2) on, the
// mask is 1 + 4 = 5. Reordering the enum would change the meaning of masks already stored.
int CMachLblDlg_Time::CLabelRow::GetColumnMask() const {
    int mask = 0;
    for (int column = 0; column < COL_COUNT; ++column)
        if (GetColumnState(m_Editors[column]) == 1)
            mask |= 1 << column;
    return mask;
}

// A mask of 0 is written too, so switching off a row's last column replaces the earlier stored
// choice.
void CMachLblDlg_Time::CLabelRow::SaveState(Json::Value& settings) const {
    settings["slbl"][GetKey().toStdString()] = GetColumnMask();
}

void CMachLblDlg_Time::CLabelRow::LoadOwnState(const Json::Value& settings) {
    // The mask stays 0, all columns off, when "slbl" is not an object or holds no integral value
    // for this key. The const lookups give a null value for a missing member and add nothing to
    // the settings.
    int mask = 0;
    const Json::Value& stored = settings["slbl"];
    if (stored.isObject()) {
        const Json::Value& value = stored[GetKey().toStdString()];
        if (value.isIntegral())
            mask = value.asInt();
    }
    // The reverse of GetColumnMask: a stored 5 gives 1 for columns 0 and 2 and 0 for the others.
    const auto bit = [mask](int column) { return (mask >> column) & 1; };
    SetInputSpeedState(bit(COL_ISPEED));
    SetOutputSpeedState(bit(COL_OSPEED));
    SetGmfState(bit(COL_GMF));
    SetFtfState(bit(COL_FTF));
    SetBsf2State(bit(COL_BSF2));
    SetBpfiState(bit(COL_BPFI));
    SetBpfoState(bit(COL_BPFO));
}

void CMachLblDlg_Time::CLabelRow::LoadState(const Json::Value& settings) {
    LoadOwnState(settings);
}

// The order speed, gear mesh, bearings matters beyond this row: MergeCloseLabels joins the texts
// of close frequencies in the order in which they arrive.
CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelRow::GetAllLabels(double speed) const {
    Labels labels = GetSpeedLabels(speed);
    const Labels gmf = GetGmfLabels(speed);
    labels.insert(labels.end(), gmf.begin(), gmf.end());
    const Labels bearings = GetBearingLabels(speed);
    labels.insert(labels.end(), bearings.begin(), bearings.end());
    return labels;
}

bool CMachLblDlg_Time::CLabelRow::HasColumn(Column column) const {
    switch (column) {
    case COL_ISPEED:
        return HasInputSpeed();
    case COL_OSPEED:
        return HasOutputSpeed();
    case COL_GMF:
        return HasGmf();
    // The four bearing columns come and go together, so one test answers for FTF, BSF2, BPFI and
    // BPFO.
    default:
        return HasBearingFrequencies();
    }
}

// Needs m_ColumnIndex to be filled already, because that decides which cells the row gets.
// BuildRows therefore inserts the columns before it adds any row.
void CMachLblDlg_Time::CLabelRow::AddToList(CPropLB* list) {
    if (!list)
        return;
    // Two spaces per level show the tree: a row at depth 2 is indented by four.
    list->AddRowWithData(QString(GetDepth() * 2, QLatin1Char(' ')) + GetName(), this);
    CMachLblDlg_Time* dialog = m_pDialog;
    for (int c = 0; c < COL_COUNT; ++c) {
        const auto column = Column(c);
        // An absent column gets no cell at all, while a present column that this row lacks gets an
        // empty one. Cells are appended from left to right, so leaving out the empty cell would
        // shift the later buttons under the wrong headings.
        if (dialog->m_ColumnIndex[column] < 0)
            continue;
        if (!HasColumn(column)) {
            list->AddEmptyCell();
            continue;
        }
        CPropRadioBtn* editor = nullptr;
        list->AddRadioButton(
            0, 0, 0, [dialog](QWidget*, void*) { dialog->OnToggle(); }, this, editor);
        m_Editors[column] = editor;
    }
    // Only the own mask is loaded, as the children have no editors yet. Each child loads its own
    // when its turn in AddToList comes.
    if (dialog->m_pSettings)
        LoadOwnState(*dialog->m_pSettings);
}

QString CMachLblDlg_Time::CLabelItemContainer::GetName() const {
    return m_pItem ? m_pItem->GetName() : QString();
}

QString CMachLblDlg_Time::CLabelItemContainer::GetKey() const {
    return FormatString("b%d", m_pItem ? m_pItem->GetId() : 0);
}

// The whole tree is written into the one flat "slbl" object, so GetKey has to tell all rows apart,
// including those on different levels.
void CMachLblDlg_Time::CLabelItemContainer::SaveState(Json::Value& settings) const {
    CLabelRow::SaveState(settings);
    for (const auto& child : m_Children)
        child->SaveState(settings);
}

void CMachLblDlg_Time::CLabelItemContainer::LoadState(const Json::Value& settings) {
    CLabelRow::LoadState(settings);
    for (const auto& child : m_Children)
        child->LoadState(settings);
}

// Generates the Any... overrides, which look through the whole subtree and stop at the first row
// that has the column. BuildRows uses them to leave out columns that no row needs.
#define ORVEX_ANY_HAS(fn)                                                                                    \
    bool CMachLblDlg_Time::CLabelItemContainer::Any##fn() const {                                            \
        return fn() || std::any_of(m_Children.begin(), m_Children.end(),                                     \
                                   [](const auto& child) { return child->Any##fn(); });                      \
    }
ORVEX_ANY_HAS(HasInputSpeed)
ORVEX_ANY_HAS(HasOutputSpeed)
ORVEX_ANY_HAS(HasGmf)
ORVEX_ANY_HAS(HasBearingFrequencies)
#undef ORVEX_ANY_HAS

CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelItemContainer::GetAllLabels(double speed) const {
    Labels labels = CLabelRow::GetAllLabels(speed);
    for (const auto& child : m_Children) {
        const Labels more = child->GetAllLabels(speed);
        labels.insert(labels.end(), more.begin(), more.end());
    }
    return labels;
}

// The row goes in before its children, so the list shows the tree from the top down.
void CMachLblDlg_Time::CLabelItemContainer::AddToList(CPropLB* list) {
    CLabelRow::AddToList(list);
    for (const auto& child : m_Children)
        child->AddToList(list);
}

CMachLblDlg_Time::CLabelRow* CMachLblDlg_Time::CLabelItemContainer::AddChild(std::unique_ptr<CLabelRow> row) {
    m_Children.push_back(std::move(row));
    // The returned pointer stays valid when m_Children grows, because the vector moves the
    // unique_ptr and not the row. The builders rely on this when they go on filling the row.
    return m_Children.back().get();
}

// The speed is used without a ratio, since BuildRows creates machine rows with ratio 1.0.
CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelMachine::GetSpeedLabels(double x) const {
    Labels labels;
    if (IsOn(COL_OSPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_Speed, GetName()), x);
    return labels;
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelPart::GetSpeedLabels(double x) const {
    Labels labels;
    // m_SpeedRatio already contains this branch's own factor, so it describes the output side, and
    // dividing by the factor leads back to the input. With a parent ratio of 2 and a factor of 3
    // the ratio is 6: at 25 Hz the input turns at 50 Hz and the output at 150 Hz.
    const double f = m_pItem ? m_pItem->GetPointSpeedFactor() : 1.0;
    if (IsOn(COL_ISPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_ISpeed, GetName()), x * m_SpeedRatio / f);
    if (IsOn(COL_OSPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_OSpeed, GetName()), x * m_SpeedRatio);
    return labels;
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelPoint::GetSpeedLabels(double x) const {
    Labels labels;
    if (IsOn(COL_OSPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_OSpeed, GetName()), x * m_SpeedRatio);
    return labels;
}

CMachLblDlg_Time::CLabelStage::CLabelStage(CLabelRow* parent, double speedRatio, CMachLblDlg_Time* dialog,
                                           CBranch* item, int index, const XmlGearboxStage& stage)
    : CLabelItemContainer(parent, speedRatio, dialog, item), m_Index(index),
      m_pStage(std::make_unique<XmlGearboxStage>()) {
    // The row fills its own stage object while AddGearboxStageRows holds the list's lock. Later
    // label calculations read this object and need no lock.
    stage.CopyTo(m_pStage.get());
}

double CMachLblDlg_Time::CLabelStage::GetStageRatio() const {
    if (m_pStage->UserRatio > 0)
        return m_pStage->UserRatio;
    // The casts keep the fraction: 20 and 40 teeth give 0.5. With T_Out at 0 the ratio is 0, which
    // also makes the speeds of this stage's output and of the following stages 0.
    return m_pStage->T_Out != 0 ? double(m_pStage->T_In) / double(m_pStage->T_Out) : 0.0;
}

QString CMachLblDlg_Time::CLabelStage::GetName() const {
    return CLabelItemContainer::GetName() + QStringLiteral(" ") + g_strMachLblDlg.Lbl_GearStage +
           QStringLiteral(" ") + FormatIntGrouped(m_Index + 1);
}

// The key holds the stage's position, counted from 0, while the name shows it from 1. A stored
// choice therefore belongs to the position in the list, not to the stage's content.
QString CMachLblDlg_Time::CLabelStage::GetKey() const {
    return FormatString("b%d_s%d", m_pItem ? m_pItem->GetId() : 0, m_Index);
}

// For a stage m_SpeedRatio is the input side, unlike in CLabelPart, so the output is reached by
// multiplying with the stage ratio.
CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelStage::GetSpeedLabels(double x) const {
    Labels labels;
    if (IsOn(COL_ISPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_ISpeed, GetName()), x * m_SpeedRatio);
    if (IsOn(COL_OSPEED))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_OSpeed, GetName()),
                            x * m_SpeedRatio * GetStageRatio());
    return labels;
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelStage::GetGmfLabels(double x) const {
    Labels labels;
    // With a UserRatio set, HasGmf is false and no mesh frequency is given. Otherwise it is the
    // input shaft's speed times T_In: 25 Hz and 20 teeth give 500 Hz.
    if (HasGmf() && IsOn(COL_GMF))
        labels.emplace_back(Joined(g_strMachLblDlg.Lbl_GMF, GetName()), x * m_SpeedRatio * m_pStage->T_In);
    return labels;
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::CLabelBearingBase::GetBearingLabels(double x) const {
    Labels labels;
    QString prefix;
    double g = 0;
    // The derived row decides which shaft carries the bearing. The values in m_Bearing are
    // multiples of that shaft's speed: at 25 Hz a BPFO of 3.5 gives 87.5 Hz, and a BSF of 2.3 is
    // doubled to give 115 Hz.
    GetShaft(x, prefix, g);
    const strMachLblDlg& s = g_strMachLblDlg;
    const std::pair<Column, std::pair<const QString*, double>> kinds[] = {
        {COL_FTF, {&s.Lbl_BearFTF, g * m_Bearing.FTF}},
        {COL_BSF2, {&s.Lbl_BearBSF2, g * m_Bearing.BSF * 2}},
        {COL_BPFI, {&s.Lbl_BearBPFI, g * m_Bearing.BPFI}},
        {COL_BPFO, {&s.Lbl_BearBPFO, g * m_Bearing.BPFO}},
    };
    for (const auto& [column, text] : kinds)
        if (IsOn(column))
            labels.emplace_back(prefix + QStringLiteral(" ") + *text.first, text.second);
    return labels;
}

QString CMachLblDlg_Time::CLabelBranchBearing::GetKey() const {
    return FormatString("b%d_%s_%d", m_pBranch ? m_pBranch->GetId() : 0, m_Bearing.Name, m_Bearing.Ver);
}

// Chooses between the two sides of the branch. The ratio r is the output side, so only the input
// case of byFlag divides by the factor: with r = 6, f = 3 and x = 25 an input bearing turns at 50
// Hz and an output one at 150 Hz.
void CMachLblDlg_Time::CLabelBranchBearing::GetShaft(double x, QString& prefix, double& g) const {
    const strMachLblDlg& s = g_strMachLblDlg;
    const double r = m_SpeedRatio;
    const double f = m_pBranch ? m_pBranch->GetPointSpeedFactor() : 1.0;
    const auto byFlag = [&] {
        if (IsInputBearing()) {
            prefix = Joined(s.Lbl_IBearing, GetName());
            g = x * r / f;
        } else {
            prefix = Joined(s.Lbl_OBearing, GetName());
            g = x * r;
        }
    };
    if (m_pBranch && IsPointKind(m_pBranch->GetType())) {
        // For point branches the location comes before the bearing's own flag. Both groups of
        // locations use the point's speed unchanged and differ only in the prefix.
        switch (m_pBranch->GetLocation()) {
        case 1:
        case 5:
            prefix = Joined(s.Lbl_OBearing, GetName());
            g = x * r;
            return;
        case 2:
        case 4:
            prefix = Joined(s.Lbl_IBearing, GetName());
            g = x * r;
            return;
        default:
            byFlag();
            return;
        }
    }
    // With a factor of exactly 1 both sides turn equally fast, so the side is dropped from the
    // label and the neutral prefix is used.
    if (f != 1.0) {
        byFlag();
        return;
    }
    prefix = Joined(s.Lbl_Bearing, GetName());
    g = x * r;
}

QString CMachLblDlg_Time::CLabelStageBearing::GetKey() const {
    // Starting with the stage's key keeps the same bearing apart in different stages, and Ver
    // keeps it apart on the two sides of one stage.
    return FormatString("%s_%s_%d", m_pParent ? m_pParent->GetKey() : QString(), m_Bearing.Name,
                        m_Bearing.Ver);
}

void CMachLblDlg_Time::CLabelStageBearing::GetShaft(double x, QString& prefix, double& g) const {
    // The parent stage gives both the input ratio and the step to the output. At x = 25 with a
    // ratio of 1 and a stage ratio of 0.5, input bearings turn at 25 Hz and output bearings at
    // 12.5 Hz.
    const auto* stage = dynamic_cast<const CLabelStage*>(m_pParent);
    const double r = stage ? stage->GetSpeedRatio() : m_SpeedRatio;
    const double q = stage ? stage->GetStageRatio() : 1.0;
    if (IsInputBearing()) {
        prefix = Joined(g_strMachLblDlg.Lbl_IBearing, GetName());
        g = x * r;
    } else {
        prefix = Joined(g_strMachLblDlg.Lbl_OBearing, GetName());
        g = x * r * q;
    }
}

// --- The window ---

BEGIN_MESSAGE_MAP(CMachLblDlg_Time, Dialog)
ON_MESSAGE(0x401, OnPrivate401)
END_MESSAGE_MAP()

const DialogTemplate* CMachLblDlg_Time::Template() {
    // Static, because the returned template goes on referring to these items after the call ends.
    static constexpr DialogItem kItems[] = {
        {IDC_LIST_PLACE, ControlKind::Static, WS_CHILD, 0, 0, 300, 150, ""},
    };
    static constexpr DialogTemplate kTemplate{
        "Labels Selection", WS_THICKFRAME, 300, 150, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CMachLblDlg_Time::CMachLblDlg_Time(IMachineLabelOwner* owner) : Dialog(Template(), nullptr), m_pOwner(owner) {
    m_ColumnIndex.fill(-1);
}

CMachLblDlg_Time::~CMachLblDlg_Time() {
    // The choice has to be saved first: the masks are read from the radio buttons, which the list
    // owns. Once the list is deleted the rows' editor pointers must not be used.
    SaveAll();
    delete m_pList;
    m_pList = nullptr;
    m_Machines.clear();
}

void CMachLblDlg_Time::SaveAll() {
    // There are no settings before BuildRows has run. From then on the settings object has to
    // outlive this window, because the destructor writes into it.
    if (!m_pSettings)
        return;
    for (const auto& machine : m_Machines)
        machine->SaveState(*m_pSettings);
}

bool CMachLblDlg_Time::CreateModeless(IMachineLabelOwner* owner) {
    // A null owner keeps the one given to the constructor.
    if (owner)
        m_pOwner = owner;
    QWidget* parent = m_pOwner ? m_pOwner->GetMachineLabelWindow() : nullptr;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    return Create(parent);
}

bool CMachLblDlg_Time::OnInitDialog() {
    Dialog::OnInitDialog();
    // A second run keeps the existing list and with it the editors the rows point to.
    if (m_pList)
        return true;
    m_pList = new CPropLB(this, GetDlgItem(IDC_LIST_PLACE), nullptr, nullptr, 0, true);
    m_pList->SetExtendedStyle(0);
    m_pList->setGeometry(rect());
    return true;
}

void CMachLblDlg_Time::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (m_pList)
        m_pList->setGeometry(rect());
}

void CMachLblDlg_Time::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    if (m_bFitPending) {
        // Cleared before the call, because FitToOwner sets the flag again if the window is not
        // visible.
        m_bFitPending = false;
        FitToOwner();
    }
}

void CMachLblDlg_Time::closeEvent(QCloseEvent* event) {
    // The owner deletes the window on its command; without an owner the close does nothing.
    event->ignore();
    // The command is posted because handling it deletes this window, which must not happen while
    // its own close event is still running.
    if (m_pOwner)
        PostMsg(m_pOwner->GetMachineLabelHandle(), WM_COMMAND, IMachineLabelOwner::ID_MACHINE_LABELS, 0);
}

intptr_t CMachLblDlg_Time::OnPrivate401(uintptr_t, intptr_t) {
    return 0;
}

// The buttons call this. Nothing is stored here: GetLabels reads the button states directly, and
// the settings are written only by SaveAll.
void CMachLblDlg_Time::OnToggle() {
    if (m_pList)
        m_pList->RedrawAllRows();
    if (m_pOwner)
        m_pOwner->UpdateMachineLabels();
}

void CMachLblDlg_Time::BuildRows(std::vector<CDataCell*>& cells, Json::Value& settings) {
    // Set before the rows are added, since AddToList takes the stored masks from it.
    m_pSettings = &settings;
    // 1.
    for (CDataCell* cell : cells) {
        CBranch* machine = cell ? cell->GetMachine() : nullptr;
        if (!machine)
            continue;
        // Several cells can belong to the same machine, which still gets a single row tree. The
        // test also covers machines left from an earlier call.
        if (std::any_of(m_Machines.begin(), m_Machines.end(),
                        [machine](const auto& row) { return row->GetItem() == machine; }))
            continue;
        auto row = std::make_unique<CLabelMachine>(nullptr, 1.0, this, machine);
        BuildBranchRows(row.get(), machine, 1.0);
        m_Machines.push_back(std::move(row));
    }
    // 3.
    QString caption = g_strMachLblDlg.DlgTitle;
    // The cell's name is added only when there is a single cell, and it has to be read before the
    // list is cleared below.
    if (cells.size() == 1 && cells.front())
        caption += QStringLiteral(" ") + cells.front()->GetName();
    setWindowTitle(caption);
    cells.clear();
    // Without a list the rows exist but have no editors, so GetLabels finds nothing switched on.
    if (!m_pList)
        return;
    // 4.
    m_pList->RemoveAll();
    m_ColumnIndex.fill(-1);
    const strMachLblDlg& s = g_strMachLblDlg;
    int next = 0;
    m_pList->InsertColumn(next++, s.Col_Tree, 140);
    const auto any = [this](bool (CLabelRow::*has)() const) {
        return std::any_of(m_Machines.begin(), m_Machines.end(),
                           [has](const auto& row) { return (*row.*has)(); });
    };
    // The calls below have to follow the order of the Column enum, because AddToList appends its
    // cells in that order. If only output speed and bearings are present, the tree is column 0,
    // output speed 1 and the bearing columns 2 to 5.
    const auto add = [&](Column column, const QString& text, int width) {
        m_ColumnIndex[column] = next;
        m_pList->InsertColumn(next++, text, width);
    };
    if (any(&CLabelRow::AnyHasInputSpeed))
        add(COL_ISPEED, s.Col_ISpeed, 70);
    if (any(&CLabelRow::AnyHasOutputSpeed))
        add(COL_OSPEED, s.Col_OSpeed, 70);
    if (any(&CLabelRow::AnyHasGmf))
        add(COL_GMF, s.Col_GMF, 30);
    if (any(&CLabelRow::AnyHasBearingFrequencies)) {
        add(COL_FTF, s.Col_FTF, 30);
        add(COL_BSF2, s.Col_BSF2, 30);
        add(COL_BPFI, s.Col_BPFI, 30);
        add(COL_BPFO, s.Col_BPFO, 30);
    }
    // 5.
    for (const auto& machine : m_Machines)
        machine->AddToList(m_pList);
    // 6.
    FitToOwner();
    m_pList->RedrawAllRows();
}

// Here x is the speed ratio at the branch's output, relative to the machine. The branch's stages
// and bearings become rows first, then its child branches, so each subtree is complete before the
// next one starts.
void CMachLblDlg_Time::BuildBranchRows(CLabelItemContainer* container, CBranch* branch, double x) {
    if (!container || !branch)
        return;
    AddGearboxStageRows(container, branch, x);
    AddBranchBearingRows(container, branch);
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        auto* child = dynamic_cast<CBranch*>(branch->GetChild(i));
        if (!child)
            continue;
        // Ratios multiply down the tree: a child with factor 3 below a branch with ratio 2 gets 6.
        const double ratio = child->GetPointSpeedFactor() * x;
        if (IsPointKind(child->GetType())) {
            auto* point = static_cast<CLabelItemContainer*>(
                container->AddChild(std::make_unique<CLabelPoint>(container, ratio, this, child)));
            // A point row gets only its bearings. Its gearbox stages and child branches are not
            // visited.
            AddBranchBearingRows(point, child);
        } else {
            auto* part = static_cast<CLabelItemContainer*>(
                container->AddChild(std::make_unique<CLabelPart>(container, ratio, this, child)));
            BuildBranchRows(part, child, ratio);
        }
    }
}

void CMachLblDlg_Time::AddGearboxStageRows(CLabelItemContainer* container, CBranch* branch, double x) {
    XmlTreeParams* params = branch->GetParams();
    if (!params || !params->Gearbox)
        return;
    const double factor = branch->GetPointSpeedFactor();
    // The stages start at the branch's input, but x belongs to its output, so the branch's own
    // factor is divided out again. A factor of 0 would make this a division by zero, and x is then
    // used as it is.
    double s = factor != 0 ? x / factor : x;
    const auto& stages = params->Gearbox->Stages;
    // Held for the whole loop, because the stage pointers refer to entries of the list.
    QMutexLocker lock(&stages.GetLock());
    for (int i = 0; i < stages.GetCount(); ++i) {
        const XmlGearboxStage* stage = stages.GetAt(i);
        if (!stage)
            continue;
        auto* row = static_cast<CLabelStage*>(
            container->AddChild(std::make_unique<CLabelStage>(container, s, this, branch, i, *stage)));
        for (const bool input : {true, false}) {
            for (BearingRec bearing : ReadBearingListJson(input ? stage->B_In : stage->B_Out, input)) {
                // The side is set by the list the bearing came from, whatever Ver held before,
                // because IsInputBearing tests this bit. A Ver of 1 becomes 3 on the input, and a
                // Ver of 3 becomes 1 on the output.
                bearing.Ver = input ? (bearing.Ver | 2) : (bearing.Ver & ~2);
                row->AddChild(std::make_unique<CLabelStageBearing>(row, s, this, bearing, branch));
            }
        }
        // The output of this stage is the input of the next, so this step must follow the rows
        // above. Two stages of 0.5 starting at 1.0 give inputs of 1.0 and 0.5, and s ends at 0.25.
        s *= row->GetStageRatio();
    }
}

// The rows take the container's ratio, so the container must already stand for this branch.
// Neither pointer is tested here.
void CMachLblDlg_Time::AddBranchBearingRows(CLabelItemContainer* container, CBranch* branch) {
    std::vector<BearingRec> bearings;
    branch->GetBearings(bearings);
    for (const BearingRec& bearing : bearings)
        container->AddChild(std::make_unique<CLabelBranchBearing>(container, container->GetSpeedRatio(), this,
                                                                  bearing, branch));
}

void CMachLblDlg_Time::FitToOwner() {
    if (!m_pList)
        return;
    // While the window is hidden the fit is only provisional, and showEvent repeats it.
    m_bFitPending = !isVisible();
    int width = 20;
    for (int c = 0; c < m_pList->GetHeaderItemCount(); ++c) {
        int fit = 0;
        // A column whose fit fails or is not positive keeps its present width, which still counts
        // in the sum.
        if (m_pList->GetColumnFitWidth(c, fit) && fit > 0)
            m_pList->SetColumnWidth(c, fit);
        width += m_pList->GetColumnWidth(c);
    }
    RECT first;
    // An empty list has no first row to measure, so the height is then estimated from the font.
    const int rowHeight =
        m_pList->GetRowRect(0, first) ? first.Height() : m_pList->fontMetrics().height() + 4;
    const int frameHeight = frameGeometry().height() - height();
    // The local width hides the method of the same name, hence the explicit this. It stands for
    // the whole window with its frame.
    const int frameWidth = frameGeometry().width() - this->width();
    const int windowHeight =
        frameHeight + m_pList->GetRowCount() * rowHeight + m_pList->header()->height() + 4;
    // resize takes the size without the frame, so the frame is subtracted again. The lower bound
    // of 1 keeps the size positive.
    resize(std::max(1, width - frameWidth), std::max(1, windowHeight - frameHeight));
    QWidget* owner = m_pOwner ? m_pOwner->GetMachineLabelWindow() : nullptr;
    if (owner) {
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        // Lines up the right edges of the window and the owner. QRect::right() is one less than
        // left plus width, hence the 1: an owner at 100 and 800 wide has right() 899, and a window
        // 300 wide starts at 600.
        move(area.right() + 1 - width, area.top() + 10);
    }
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::GetLabels(const CBranch* machine, double machineSpeedHz) const {
    const auto found = std::find_if(m_Machines.begin(), m_Machines.end(),
                                    [machine](const auto& row) { return row->GetItem() == machine; });
    // A null machine or one without a row gives an empty list.
    if (!machine || found == m_Machines.end())
        return {};
    return MergeCloseLabels((*found)->GetAllLabels(machineSpeedHz), kMergeTolerance);
}

CMachLblDlg_Time::Labels CMachLblDlg_Time::MergeCloseLabels(const Labels& labels, double tolerance) {
    // 2.
    Labels merged;
    // A label joins the first entry within the tolerance, whose frequency moves to the midpoint of
    // the two. With a tolerance of 0.0001, 50.00000 and 50.00008 become 50.00004. Later labels are
    // compared with this new value, so the input order can affect the result.
    for (const Label& label : labels) {
        const auto near = std::find_if(merged.begin(), merged.end(), [&](const Label& entry) {
            return std::fabs(entry.second - label.second) <= tolerance;
        });
        if (near != merged.end()) {
            near->first += QLatin1Char('\n') + label.first;
            near->second = (near->second + label.second) / 2.0;
        } else {
            merged.push_back(label);
        }
    }
    // 3.
    qsizetype lines = 0;
    // The longest text sets the line count and shorter ones get trailing line breaks: beside a
    // two-line text, a one-line text gets one. With no labels the count stays 0 and nothing is
    // padded.
    for (const Label& entry : merged)
        lines = std::max(lines, entry.first.count(QLatin1Char('\n')) + 1);
    for (Label& entry : merged)
        while (entry.first.count(QLatin1Char('\n')) + 1 < lines)
            entry.first += QLatin1Char('\n');
    // 4.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Label& a, const Label& b) { return a.second < b.second; });
    // The sort comes last because merging can shift frequencies. Being stable, it leaves entries
    // with equal frequencies in the order in which they were added.
    return merged;
}
