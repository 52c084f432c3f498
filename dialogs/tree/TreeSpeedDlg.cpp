// The Speed tab of the tree-item dialog.
#include "dialogs/tree/TreeSpeedDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "core/texts/StrTreeSpeedDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QLabel>
#include <QPaintEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

// Infinity marks an interval bound on which the selected items differ. It cannot clash with a
// typed number, because ParseIntervalText rejects non-finite values, nor with DBL_MAX, which
// stands for no bound.
constexpr double kVariousBound = std::numeric_limits<double>::infinity();

// The format comes in by value because QString::replace works in place; the shared text passed by
// the caller stays unchanged.
QString Sprintf(QString format, const QString& a) {
    return format.replace(QStringLiteral("%s"), a);
}

// Missing parameters read as 0, the same value SaveToItems stores for a tacho that is not used.
// The item itself must not be null.
int32_t TachoHereOf(const CBranch* item) {
    const XmlTreeParams* p = item->GetParams();
    return p ? p->TachoHere : 0;
}

// Accepts a null branch. No parameters or no gearbox gives 0, which OnInitDialog takes as a parent
// without stages.
int32_t StageCountOf(const CBranch* branch) {
    const XmlTreeParams* p = branch ? branch->GetParams() : nullptr;
    return p && p->Gearbox ? p->Gearbox->Stages.GetCount() : 0;
}

} // namespace

// --- The three-state tacho button ---

void CIndeterminateRadioButton::SetIndeterminate(bool on) {
    // The early return avoids a repaint when the mark does not change.
    if (m_bIndeterminate == on)
        return;
    m_bIndeterminate = on;
    update();
}

void CIndeterminateRadioButton::paintEvent(QPaintEvent* event) {
    if (!m_bIndeterminate) {
        QRadioButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Both flags have to go, because initStyleOption has already set one of them and NoChange is
    // meant to replace them, not join them.
    option.state &= ~(QStyle::State_On | QStyle::State_Off);
    option.state |= QStyle::State_NoChange;
    painter.drawControl(QStyle::CE_RadioButton, option);
    // Not every style draws the indeterminate radio state: a bar across the indicator.
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    // The bar is centred on the indicator: a width of 16 gives half = 4, so it starts 3 pixels
    // left of the centre and is 7 wide. Tiny indicators still get a bar 3 pixels wide.
    const int half = std::max(2, indicator.width() / 4);
    painter.fillRect(
        QRect(indicator.center().x() - half + 1, indicator.center().y(), 2 * half - 1, 2),
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
}

void CIndeterminateRadioButton::nextCheckState() {
    // Qt calls this on a click before it emits clicked, so a click handler already finds the whole
    // group free of the indeterminate mark and this button checked.
    for (CIndeterminateRadioButton* other : m_Group)
        if (other) {
            other->SetIndeterminate(false);
            if (other != this)
                other->setChecked(false);
        }
    SetIndeterminate(false);
    setChecked(true);
}

// --- Speed sources ---

SpeedSource GetItemSpeedSource(double speedHz) {
    // Source kinds used across the page: 1 undefined, 2 a value in Hz, 3 detected, 4 entered, 5
    // items that differ. This function does not return 5; LoadFromItems makes it when merging.
    // -DBL_MAX must be matched before the sign test below, which would turn it into undefined.
    if (speedHz == -DBL_MAX)
        return {3, 0.0};
    if (speedHz == SPEED_CODE_ENTERED)
        return {4, 0.0};
    // A negative speed that is neither code is mapped to DBL_MAX and so ends as undefined, while a
    // valid value such as 25 gives {2, 25}.
    const double v = speedHz < 0 ? DBL_MAX : speedHz;
    if (IsValidNonNegative(v) && v != DBL_MAX)
        return {2, v};
    return {1, 0.0};
}

namespace {

// Hz to the display unit and back, as the speed cells show it.
bool SpeedToDisplay(double hz, const k220::PhysicalUnit& unit, double& out) {
    double factor = 1.0, offset = 0.0;
    int32_t order = 0;
    // On failure out is left alone, so the callers load it with the Hz value first and still have
    // a number to show. With a factor of 60 and no offset, 25 Hz becomes 1500.
    if (!k220::GetUnitConversionWithIntegration(k220::UnitHz, unit, factor, offset, order))
        return false;
    out = hz * factor + offset;
    return true;
}

bool SpeedFromDisplay(double value, const k220::PhysicalUnit& unit, double& hz) {
    double factor = 1.0, offset = 0.0;
    int32_t order = 0;
    // A zero factor is refused because the inverse divides by it. With a factor of 60 and no
    // offset, 1500 goes back to 25 Hz.
    if (!k220::GetUnitConversionWithIntegration(k220::UnitHz, unit, factor, offset, order) || factor == 0)
        return false;
    hz = (value - offset) / factor;
    return true;
}

bool BoundToDisplay(double hz, const k220::PhysicalUnit& unit, double& out) {
    double factor = 1.0, offset = 0.0;
    // Interval bounds use the plain conversion, whereas the speed cells use the one with
    // integration. Whatever is read through BoundToDisplay has to be written through
    // BoundFromDisplay, or a bound could change between loading and saving.
    if (!k220::GetUnitConversion(k220::UnitHz, unit, factor, offset))
        return false;
    out = hz * factor + offset;
    return true;
}

bool BoundFromDisplay(double value, const k220::PhysicalUnit& unit, double& hz) {
    double factor = 1.0, offset = 0.0;
    if (!k220::GetUnitConversion(k220::UnitHz, unit, factor, offset) || factor == 0)
        return false;
    hz = (value - offset) / factor;
    return true;
}

} // namespace

// --- The page ---

const DialogTemplate* CTreeSpeedDlg::Template() {
    // Static storage keeps the returned pointer valid after the call. The tacho text and the list
    // frame lack WS_VISIBLE: the first is shown on demand by UpdateTachoDefinedText, the second
    // just gives the property list its place and width.
    static constexpr DialogItem kItems[] = {
        {IDC_TACHO_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 7, 30, 8, ""},
        {IDC_TACHO_INPUT, ControlKind::RadioButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 38, 6, 50, 10, ""},
        {IDC_TACHO_OUTPUT, ControlKind::RadioButton, WS_CHILD | WS_VISIBLE, 92, 6, 55, 10, ""},
        {IDC_TACHO_NOTUSED, ControlKind::RadioButton, WS_CHILD | WS_VISIBLE, 150, 6, 55, 10, ""},
        {IDC_TACHO_DEFINED, ControlKind::Static, WS_CHILD | WS_DISABLED | SS_LEFT, 211, 7, 237, 8, ""},
        {IDC_LIST_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 6, 22, 442, 166, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// The three tacho buttons share the handler of the speed cells, which reads the button states
// again along with the texts.
BEGIN_MESSAGE_MAP(CTreeSpeedDlg, Dialog)
ON_BN_CLICKED(IDC_TACHO_INPUT, OnSpeedChanged)
ON_BN_CLICKED(IDC_TACHO_OUTPUT, OnSpeedChanged)
ON_BN_CLICKED(IDC_TACHO_NOTUSED, OnSpeedChanged)
END_MESSAGE_MAP()

CTreeSpeedDlg::CTreeSpeedDlg(I_Db* db, CTreeDlg* parent)
    : Dialog(Template(), nullptr), m_pDb(db), m_pParent(parent), m_IntervalMin(DBL_MAX),
      m_IntervalMax(DBL_MAX), m_InheritedSpeed(DBL_MAX) {
    // The items come first because AllMachines and LoadFromItems both work on them.
    if (m_pParent)
        m_Items = m_pParent->GetItems();
    // The unit has to be known before LoadFromItems runs, since that converts and formats speeds
    // in it.
    GetUnitSettingForQuantity(m_SpeedUnit, 7);
    m_SpeedChoices << g_strTreeSpeedDlg.Undefined;
    if (AllMachines())
        m_SpeedChoices << g_strTreeSpeedDlg.Detected << g_strTreeSpeedDlg.SpeedEntered;
    LoadFromItems();
}

CTreeSpeedDlg::~CTreeSpeedDlg() {
    // The list holds pointers to text members of this page, so it is deleted here, before those
    // members are destroyed. If OnInitDialog never built it, deleting null does nothing.
    delete m_pList;
    m_pList = nullptr;
}

bool CTreeSpeedDlg::AllMachines() const {
    // An empty selection does not count as machines. Null entries are skipped by the loop and do
    // not affect the answer.
    if (m_Items.empty())
        return false;
    for (const CBranch* item : m_Items)
        if (item && item->GetType() != BRANCH_MACHINE)
            return false;
    return true;
}

bool CTreeSpeedDlg::IsMachineChecked() const {
    return m_pParent && m_pParent->IsMachineChecked();
}

QString CTreeSpeedDlg::SpeedLabel() const {
    return Sprintf(g_strTreeSpeedDlg.Speed_Value_Fmt, UnitToText(m_SpeedUnit));
}

QString CTreeSpeedDlg::MinSpeedLabel() const {
    return Sprintf(g_strTreeSpeedDlg.MinSpeed, UnitToText(m_SpeedUnit));
}

QString CTreeSpeedDlg::IntervalLabel() const {
    return Sprintf(g_strTreeSpeedDlg.SpeedForMeas, UnitToText(m_SpeedUnit));
}

QString CTreeSpeedDlg::SpeedSourceText(const SpeedSource& source) const {
    // These texts are also the storage format: the cell holds text, and ParseSpeedSourceText
    // compares against the same strings to get the kind back. Any new kind needs a branch in both.
    switch (source.kind) {
    case 2: {
        // Preloaded in Hz so that a failed conversion still shows a number.
        double shown = source.value;
        SpeedToDisplay(source.value, m_SpeedUnit, shown);
        return FormatValueText(shown, 10);
    }
    case 3:
        return g_strTreeSpeedDlg.Detected;
    case 4:
        return g_strTreeSpeedDlg.SpeedEntered;
    case 5:
        return g_strTreeDlg.DefName;
    default:
        return g_strTreeSpeedDlg.Undefined;
    }
}

QString CTreeSpeedDlg::MinSpeedText() const {
    // State 0 is undefined, 1 a value held in Hz, and 2 items with different values.
    if (m_MinSpeedState == 0)
        return g_strTreeSpeedDlg.Undefined;
    if (m_MinSpeedState == 2)
        return g_strTreeDlg.DefName;
    double shown = m_MinSpeed;
    SpeedToDisplay(m_MinSpeed, m_SpeedUnit, shown);
    return FormatValueText(shown, 10);
}

QString CTreeSpeedDlg::IntervalText(double bound) const {
    // Unlike the speeds, a finite bound is already in the display unit here, because LoadFromItems
    // converts it once and SaveToItems converts it back.
    if (bound == DBL_MAX)
        return g_strCommon.None;
    if (bound == kVariousBound)
        return g_strCommon.Various;
    return FormatValueText(bound, 10);
}

QString CTreeSpeedDlg::GearRatioText(int digits) const {
    // Rounding affects the cell alone: SaveToItems writes m_GearRatio, not this text. State 2
    // means that the items have different factors.
    return m_GearRatio.state == 1 ? FormatValueText(m_GearRatio.ratio, digits)
                                  : QString(g_strTreeDlg.DefName);
}

QString CTreeSpeedDlg::LocationText(int32_t code, int32_t stage) const {
    // Codes 1 and 2 are the output and input of the whole branch, 3 is general, and 4 and 5 are
    // the input and output of one gearbox stage. Stages count from 0 in the data and from 1 in the
    // text, so (4, 0) reads as stage 1 input; ParseLocationText takes the 1 off again.
    switch (code) {
    case 1:
        return g_strTreeSpeedDlg.Location_Output;
    case 2:
        return g_strTreeSpeedDlg.Location_Input;
    case 3:
        return g_strTreeSpeedDlg.Location_General;
    case 4:
    case 5:
        return QStringLiteral("%1 %2 %3")
            .arg(g_strTreeSpeedDlg.Location_Stage)
            .arg(stage + 1)
            .arg(code == 4 ? g_strTreeSpeedDlg.Location_Input : g_strTreeSpeedDlg.Location_Output);
    case LOCATION_VARIOUS:
        return g_strTreeSpeedDlg.Location_Various;
    case LOCATION_NONE:
        return g_strTreeSpeedDlg.Location_NotMeasPoint;
    default:
        return QStringLiteral("Undef? %1").arg(code);
    }
}

// Merges the selected items into one page state: the first non-null item sets each value and a
// later one that differs turns it into "various". The items are only read. OnMachineTypeChanged
// calls this again, so edits to the speed, tacho, minimum or interval that are not yet saved are
// replaced by the items' values.
void CTreeSpeedDlg::LoadFromItems() {
    // 1, 2. Speed source and gear ratio.
    bool first = true;
    for (const CBranch* item : m_Items) {
        if (!item)
            continue;
        const SpeedSource source = GetItemSpeedSource(item->GetSpeedHz());
        const double factor = item->GetPointSpeedFactor();
        if (first) {
            m_Speed = source;
            m_GearRatio = {1, factor};
            first = false;
            continue;
        }
        // Kind 5 lasts once it is set, since no single item yields it: speeds of 25, 30 and 25 go
        // from {2, 25} to {5, 0} and stay there.
        if (!(source == m_Speed))
            m_Speed = {5, 0.0};
        // Just the state changes. The ratio keeps the first item's factor, so later items are
        // still compared with that one.
        if (factor != m_GearRatio.ratio)
            m_GearRatio.state = 2;
    }
    // 3. The inherited speed.
    m_InheritedSpeed = DBL_MAX;
    m_InheritedPath.clear();
    m_InheritedText.clear();
    // An inherited speed is looked up just for a single item with no speed of its own; with
    // several items there would be no one source path to name.
    if (m_Speed.kind == 1 && m_Items.size() == 1 && m_Items.front()) {
        QString path;
        double speed = m_Items.front()->GetInheritedOutputSpeed(path);
        // The speed is kept only if it is valid and converts, because UpdateInheritedText prints
        // it with the display unit beside it.
        if (IsValidNonNegative(speed) && speed != DBL_MAX &&
            ConvertUnitValue(speed, k220::UnitHz, m_SpeedUnit)) {
            m_InheritedSpeed = speed;
            m_InheritedPath = path;
            UpdateInheritedText();
        }
    }
    // 4. The tacho state.
    const bool machineTicked = IsMachineChecked();
    // Tacho states: 1 no tacho possible here, 2 on the output, 3 on the input, 4 not used, 5
    // differing items. With the machine box ticked, an item whose id is not positive gets 4 before
    // CanHoldTacho is asked, so the buttons stay usable for it.
    const auto stateOf = [machineTicked](CBranch* item) -> int32_t {
        if (machineTicked && item->GetId() <= 0)
            return 4;
        if (!CanHoldTacho(item))
            return 1;
        const int32_t here = TachoHereOf(item);
        return here == 1 ? 2 : (here == 2 ? 3 : 4);
    };
    m_TachoState = 1;
    std::vector<const CBranch*> machines;
    first = true;
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        const int32_t state = stateOf(item);
        const CBranch* machine = FindMachineBranch(item);
        if (first) {
            m_TachoState = state;
            first = false;
            machines.push_back(machine);
            // State 1 disables the whole group, so no later item could change the result.
            if (m_TachoState == 1)
                break;
            continue;
        }
        // Two selected items under one machine cannot both be given the tacho, so such a selection
        // ends in state 1 even if each could hold it alone. Items under different machines may be
        // set together; states 2 and 4 among them merge into 5.
        const bool sameMachine = std::find(machines.begin(), machines.end(), machine) != machines.end();
        if (!CanHoldTacho(item) || sameMachine) {
            m_TachoState = 1;
            break;
        }
        machines.push_back(machine);
        if (state != m_TachoState)
            m_TachoState = 5;
    }
    // 5, 6. Texts and the copies.
    m_SpeedText = SpeedSourceText(m_Speed);
    m_GearRatioText = GearRatioText(g_UserGlobalSettings.ValPrec);
    // Baseline for OnDialogOk, which compares the current state with these copies to see whether
    // the speed, ratio or tacho was changed.
    m_SpeedRead = m_Speed;
    m_GearRatioRead = m_GearRatio;
    m_TachoStateRead = m_TachoState;
    // 7. Minimum speed.
    m_MinSpeed = 0.5;
    m_MinSpeedState = 0;
    first = true;
    for (const CBranch* item : m_Items) {
        if (!item)
            continue;
        // Minimum speeds are compared exactly, in Hz. The first mismatch settles the state, so the
        // loop stops there.
        const double value = item->GetMinSpeedHz();
        if (first) {
            m_MinSpeed = value;
            m_MinSpeedState = 1;
            first = false;
        } else if (value != m_MinSpeed) {
            m_MinSpeed = 0.5;
            m_MinSpeedState = 2;
            break;
        }
    }
    // A stored minimum of zero, below zero or DBL_MAX counts as undefined. State 2 passes through
    // unharmed, because the loop has already reset its value to 0.5.
    if ((m_MinSpeedState == 1 && m_MinSpeed <= 0) || m_MinSpeed >= DBL_MAX) {
        m_MinSpeed = 0.5;
        m_MinSpeedState = 0;
    }
    m_MinSpeedText = MinSpeedText();
    // 8. The speed interval.
    first = true;
    m_IntervalMin = m_IntervalMax = DBL_MAX;
    for (const CBranch* item : m_Items) {
        if (!item)
            continue;
        double low = DBL_MAX, high = DBL_MAX;
        // An item that reports no range counts as having no bound at either end.
        if (!item->GetMeasSpeedRange(low, high))
            low = high = DBL_MAX;
        if (first) {
            m_IntervalMin = low;
            m_IntervalMax = high;
            first = false;
            continue;
        }
        // The ends merge independently: 10 to 50 and 10 to 60 give a lower bound of 10 and a
        // "various" upper bound.
        if (low != m_IntervalMin)
            m_IntervalMin = kVariousBound;
        if (high != m_IntervalMax)
            m_IntervalMax = kVariousBound;
    }
    // Converted after the merge, so that the items were compared in Hz. The two markers, DBL_MAX
    // and infinity, must skip the scaling or they would no longer be recognised.
    for (double* bound : {&m_IntervalMin, &m_IntervalMax})
        if (std::isfinite(*bound) && *bound != DBL_MAX && !BoundToDisplay(*bound, m_SpeedUnit, *bound))
            *bound = DBL_MAX;
    // The accepted copies are what OnIntervalChanged puts back when an entry is refused.
    m_IntervalMinText = m_IntervalMinAccepted = IntervalText(m_IntervalMin);
    m_IntervalMaxText = m_IntervalMaxAccepted = IntervalText(m_IntervalMax);
}

void CTreeSpeedDlg::UpdateInheritedText() {
    // The product needs one common ratio, so differing factors clear the text. With a ratio of 0.5
    // and an inherited speed of 1500, it shows 750.
    if (m_GearRatio.state != 1 || m_InheritedSpeed == DBL_MAX) {
        m_InheritedText.clear();
        return;
    }
    m_InheritedText = FormatValueText(m_GearRatio.ratio * m_InheritedSpeed, 4) + QStringLiteral(" [") +
                      UnitToText(m_SpeedUnit) + QStringLiteral("] ") + g_strTreeSpeedDlg.SpeedInheritedFrom +
                      QStringLiteral(" ") + m_InheritedPath;
}

void CTreeSpeedDlg::DoDataExchange(DataExchange* dx) {
    DDX_Control(dx, IDC_TACHO_LABEL, m_pTachoLabel);
    DDX_Control(dx, IDC_TACHO_DEFINED, m_pTachoDefined);
}

CIndeterminateRadioButton* CTreeSpeedDlg::GetTachoButton(int id) const {
    switch (id) {
    case IDC_TACHO_INPUT:
        return m_pTachoInput;
    case IDC_TACHO_OUTPUT:
        return m_pTachoOutput;
    case IDC_TACHO_NOTUSED:
        return m_pTachoNotUsed;
    default:
        return nullptr;
    }
}

bool CTreeSpeedDlg::OnInitDialog() {
    // The list doubles as the sign that the page is built; a second call must not replace the
    // controls or add the rows again.
    if (m_pList)
        return true;
    Dialog::OnInitDialog();
    QWidget* placeholder = GetDlgItem(IDC_LIST_FRAME);
    if (!placeholder)
        return false;
    // 2. The tacho buttons, which can show "various", stand in for the template's.
    SetDialogItemText(this, IDC_TACHO_LABEL, g_strTreeSpeedDlg.Tacho);
    const auto replace = [this](int id, const QString& text) {
        auto* button = new CIndeterminateRadioButton(text);
        ReplaceDialogControl(GetDlgItem(id), button);
        return button;
    };
    m_pTachoInput = replace(IDC_TACHO_INPUT, g_strTreeSpeedDlg.Tacho_OnInput);
    m_pTachoOutput = replace(IDC_TACHO_OUTPUT, g_strTreeSpeedDlg.Tacho_OnOutput);
    m_pTachoNotUsed = replace(IDC_TACHO_NOTUSED, g_strTreeSpeedDlg.Tacho_NotUsed);
    // Each button receives the full group, itself included, which is why nextCheckState compares
    // the entries with this.
    const std::vector<CIndeterminateRadioButton*> group{m_pTachoInput, m_pTachoOutput, m_pTachoNotUsed};
    for (CIndeterminateRadioButton* button : group)
        button->SetGroup(group);

    m_pList = new CPropLB(this, placeholder, {}, {}, 0, true);
    m_pList->RemoveAll();
    const int width = placeholder->width();
    // The last column takes what is left less one pixel: a frame 1000 wide splits into 280, 200
    // and 519.
    const int first = int(width * 0.28), second = int(width * 0.2);
    m_pList->InsertColumn(0, g_strTreeSpeedDlg.Property, first);
    m_pList->InsertColumn(1, g_strTreeSpeedDlg.Value, second);
    m_pList->InsertColumn(2, QString(), width - first - second - 1);

    // 5. The points flag and the merged location, which decide the location row.
    m_bPoints = m_pParent && m_pParent->IsMeasPointChecked();
    bool firstLocation = true;
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        // One item that is not a measuring point is enough to switch the location handling off for
        // the whole selection.
        if (!item->IsMeasPoint())
            m_bPoints = false;
        // Items without a parent do not take part in the location and stage merge, since the
        // stages are those of the parent's gearbox.
        CBranch* parent = item->GetParentBranch();
        if (!parent)
            continue;
        const int32_t code = item->GetLocation();
        const int32_t stage = item->GetLocationStage();
        const int32_t stages = StageCountOf(parent);
        if (firstLocation) {
            m_LocationCode = code;
            m_LocationStage = stage;
            firstLocation = false;
        } else if (code != m_LocationCode || stage != m_LocationStage) {
            m_LocationCode = LOCATION_VARIOUS;
        }
        // One parent without stages clears m_bAllStaged. Otherwise the first count is kept and the
        // rest are compared with it, so counts of 3, 3 and 2 clear m_bSameStageCount.
        if (stages <= 0)
            m_bAllStaged = false;
        else if (m_StageCount < 0)
            m_StageCount = stages;
        else if (stages != m_StageCount)
            m_bSameStageCount = false;
    }
    // Has to run before the rows are added: it decides whether the location row is enabled and may
    // set the gear ratio text.
    RebuildLocationChoices();

    // 3, 4. The rows.
    const auto handler = [](void (CTreeSpeedDlg::*fn)()) {
        // Adapts a member function to the list's callback form. The cast relies on the list having
        // been created with this page as its dialog.
        return [fn](QWidget* dialog, void*) { (static_cast<CTreeSpeedDlg*>(dialog)->*fn)(); };
    };
    m_pList->AddRow(SpeedLabel(), 1, 1);
    // The list is given the addresses of the choices and the text. An edit therefore lands in the
    // member first, and the handler then parses it and rewrites it in standard form.
    m_pList->AddCombo(CBS_DROPDOWN, kFloatStoreText, &m_SpeedChoices, &m_SpeedText,
                      handler(&CTreeSpeedDlg::OnSpeedChanged), nullptr);
    // This read-only cell exists only if there is an inherited speed while the page is being
    // built; later changes just alter its text.
    if (!m_InheritedText.isEmpty())
        m_pList->AddEdit(&m_InheritedText, kPropReadOnly, {}, nullptr);
    m_pList->AddRow(g_strTreeSpeedDlg.Speed_Factor, 1, 1);
    m_pList->AddEdit(&m_GearRatioText, kFloatStoreText, handler(&CTreeSpeedDlg::OnGearRatioChanged), nullptr);
    // Kept in a member because SaveToItems needs it to decide whether the interval is written.
    m_bAllMachines = AllMachines();
    m_pList->AddRow(MinSpeedLabel(), m_bAllMachines ? 1 : 0, 1);
    m_pList->AddEdit(&m_MinSpeedText, kFloatStoreText, handler(&CTreeSpeedDlg::OnSpeedChanged), nullptr);
    SetIntervalChoices();
    m_pList->AddRow(IntervalLabel(), m_bAllMachines ? 1 : 0, 1);
    m_pList->AddCombo(CBS_DROPDOWN, kFloatStoreText, &m_IntervalMinChoices, &m_IntervalMinText,
                      handler(&CTreeSpeedDlg::OnIntervalMinChanged), nullptr);
    m_pList->AddCombo(CBS_DROPDOWN, kFloatStoreText, &m_IntervalMaxChoices, &m_IntervalMaxText,
                      handler(&CTreeSpeedDlg::OnIntervalMaxChanged), nullptr);
    m_pList->AddRow(g_strTreeSpeedDlg.Location, m_bLocationRow ? 1 : 0, 1);
    m_pList->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &m_LocationChoices, &m_LocationText,
                      handler(&CTreeSpeedDlg::OnLocationChanged), nullptr);
    // 7.
    UpdateTachoButtons();
    UpdateTachoDefinedText();
    // Looks its row up by label, so it can work only once the rows exist.
    UpdateGearRatioRow();
    m_bInitialised = true;
    return false;
}

void CTreeSpeedDlg::SetIntervalChoices() {
    m_IntervalMinChoices = QStringList{g_strCommon.None};
    m_IntervalMaxChoices = QStringList{g_strCommon.None};
    // "Various" is offered only where the items really differ. Picking it again after an edit
    // leaves each item's own bound untouched on saving.
    if (m_IntervalMinText == g_strCommon.Various)
        m_IntervalMinChoices << g_strCommon.Various;
    if (m_IntervalMaxText == g_strCommon.Various)
        m_IntervalMaxChoices << g_strCommon.Various;
}

void CTreeSpeedDlg::RebuildLocationChoices() {
    m_bLocationRow = true;
    // Without measuring points the row is disabled and its text and choices are reset, but the
    // gear ratio text stays as it is.
    if (!m_bPoints) {
        m_bLocationRow = false;
        m_LocationText = LocationText(LOCATION_NONE, 0);
        m_LocationChoices.clear();
        return;
    }
    // When stage counts differ, no stage list would fit all the items, so the row is disabled and
    // shows "various".
    if (m_bAllStaged && !m_bSameStageCount) {
        m_bLocationRow = false;
        m_LocationText = LocationText(LOCATION_VARIOUS, 0);
    } else if (m_bAllStaged && m_StageCount > 0) {
        // Two stages give four entries: input and output of stage 1, then of stage 2. The
        // duplicate check matters when this runs again, as the list is not emptied on this path.
        for (int32_t stage = 0; stage < m_StageCount; ++stage)
            for (int32_t code : {4, 5}) {
                const QString text = LocationText(code, stage);
                if (!m_LocationChoices.contains(text))
                    m_LocationChoices << text;
            }
        m_LocationText = LocationText(m_LocationCode, m_LocationStage);
    } else {
        // At least one parent has no stages, so just the output and input of the whole branch are
        // offered.
        m_LocationChoices = QStringList{LocationText(1, 0), LocationText(2, 0)};
        m_LocationText = LocationText(m_LocationCode, 0);
    }
    const QString general = LocationText(3, 0);
    // Removing the general entry before adding it keeps it single and last, however often the list
    // is rebuilt.
    m_LocationChoices.removeAll(general);
    m_LocationChoices << general;
    // For a specific location the cell shows 1, but only the text changes; m_GearRatio keeps the
    // loaded factor, and that is what gets saved.
    if (m_LocationCode != 3 && m_LocationCode != LOCATION_VARIOUS)
        m_GearRatioText = QStringLiteral("1");
}

void CTreeSpeedDlg::UpdateTachoButtons() {
    const std::vector<CIndeterminateRadioButton*> buttons{m_pTachoInput, m_pTachoOutput, m_pTachoNotUsed};
    for (CIndeterminateRadioButton* button : buttons)
        if (button) {
            // Everything is enabled and the mark set first, so that a change away from state 1 or
            // 5 leaves nothing behind. State 1 then disables the buttons again below.
            button->setEnabled(true);
            button->SetIndeterminate(m_TachoState == 5);
        }
    if (!m_pTachoInput || !m_pTachoOutput || !m_pTachoNotUsed)
        return;
    // Mind the order: state 2 is the output button and 3 the input, the reverse of their places on
    // the page. State 5 checks nothing and shows the bar through the indeterminate mark.
    switch (m_TachoState) {
    case 1:
        for (CIndeterminateRadioButton* button : buttons)
            button->setEnabled(false);
        break;
    case 2:
        m_pTachoOutput->setChecked(true);
        break;
    case 3:
        m_pTachoInput->setChecked(true);
        break;
    case 4:
        m_pTachoNotUsed->setChecked(true);
        break;
    default:
        break;
    }
}

void CTreeSpeedDlg::UpdateTachoDefinedText() {
    if (!m_pTachoDefined)
        return;
    // Hidden first, so that each early return below leaves no old text on view: several items, no
    // tacho found, or the tacho on this very item.
    m_pTachoDefined->hide();
    if (m_Items.size() != 1 || !m_Items.front())
        return;
    CBranch* item = m_Items.front();
    CBranch* machine = FindMachineBranch(item);
    if (!machine) {
        m_pTachoDefined->setText(QStringLiteral("[") + g_strTreeSpeedDlg.Tacho_CanDef + QStringLiteral("]"));
        m_pTachoDefined->show();
        return;
    }
    CBranch* holder = machine->FindTachoBranch();
    if (!holder || holder == item)
        return;
    m_pTachoDefined->setText(QStringLiteral("[") + g_strTreeSpeedDlg.Tacho_DefIn + QStringLiteral(" \\") +
                             GetTreeItemPath(holder, true) + QStringLiteral("]"));
    m_pTachoDefined->show();
}

bool CTreeSpeedDlg::ParseSpeedSourceText(const QString& text, SpeedSource& out) const {
    // The fixed texts are compared before any number is tried. When the result is false, out is
    // untouched and the caller can keep its last good source.
    if (text == g_strTreeSpeedDlg.Undefined) {
        out = {1, 0.0};
        return true;
    }
    if (text == g_strTreeSpeedDlg.Detected) {
        out = {3, 0.0};
        return true;
    }
    if (text == g_strTreeSpeedDlg.SpeedEntered) {
        out = {4, 0.0};
        return true;
    }
    if (text == g_strTreeDlg.DefName) {
        out = {5, 0.0};
        return true;
    }
    double shown = 0.0, hz = 0.0;
    // The test is on the value in Hz, and its negated form also refuses NaN. With a factor of 60
    // and no offset, 1500 gives {2, 25}, while 0 is refused.
    if (!ParseDoubleText(text, shown) || !SpeedFromDisplay(shown, m_SpeedUnit, hz) || !(hz > 0))
        return false;
    out = {2, hz};
    return true;
}

bool CTreeSpeedDlg::ParseLocationText(const QString& text, int32_t& code, int32_t& stage) const {
    // The fixed locations have no stage, so 0 is their answer. On failure code keeps the caller's
    // value, but stage has already been cleared.
    stage = 0;
    const QString fixed[] = {LocationText(1, 0), LocationText(2, 0), LocationText(3, 0),
                             LocationText(LOCATION_VARIOUS, 0), LocationText(LOCATION_NONE, 0)};
    const int32_t codes[] = {1, 2, 3, LOCATION_VARIOUS, LOCATION_NONE};
    for (int i = 0; i < 5; ++i)
        if (text == fixed[i]) {
            code = codes[i];
            return true;
        }
    const QString prefix = g_strTreeSpeedDlg.Location_Stage;
    if (!text.startsWith(prefix))
        return false;
    // What follows the stage word is a number, a blank and a side: number 3 with the input word
    // gives code 4 and stage 2. An index of 0 or less means that the number or the side is
    // missing.
    const QString rest = text.mid(prefix.size()).trimmed();
    const int blank = rest.indexOf(QLatin1Char(' '));
    int32_t n = 0;
    if (blank <= 0 || !ParseIntText(rest.left(blank), n) || n < 1)
        return false;
    const QString side = rest.mid(blank + 1);
    if (side == g_strTreeSpeedDlg.Location_Input)
        code = 4;
    else if (side == g_strTreeSpeedDlg.Location_Output)
        code = 5;
    else
        return false;
    stage = n - 1;
    return true;
}

bool CTreeSpeedDlg::ParseIntervalText(const QString& text, double& out) const {
    if (text == g_strCommon.None) {
        out = DBL_MAX;
        return true;
    }
    if (text == g_strCommon.Various) {
        out = kVariousBound;
        return true;
    }
    double value = 0.0;
    // The value stays in the display unit. Zero is allowed here, unlike for the speed, and the
    // negated comparison also catches NaN.
    if (!ParseDoubleText(text, value) || !(value >= 0) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

void CTreeSpeedDlg::Warn(const QString& text, const QString& label) {
    QString message = g_strTreeSpeedDlg.InvalidPropertyValue_Fmt;
    // The message takes two different texts, first the refused entry and then the row label.
    // Sprintf would put the same text in both places.
    const int at = message.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        message.replace(at, 2, text);
    message.replace(QStringLiteral("%s"), label);
    ShowMessageBox(this, message, g_strCommon.Warning, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void CTreeSpeedDlg::OnSpeedChanged() {
    // 1. The speed source.
    SpeedSource source;
    // Serves the speed cell, the minimum speed cell and the tacho buttons alike, so all three
    // parts are read again on each call. An entry that does not parse brings a warning, after
    // which the text is rebuilt from the last accepted value.
    if (ParseSpeedSourceText(m_SpeedText, source))
        m_Speed = source;
    else
        Warn(m_SpeedText, SpeedLabel());
    m_SpeedText = SpeedSourceText(m_Speed);
    // 2. The tacho.
    if (m_pTachoOutput && m_pTachoInput && m_pTachoNotUsed) {
        // A disabled button means state 1, set by UpdateTachoButtons. The indeterminate mark is
        // asked before isChecked, because a button that shows the bar may still be checked
        // underneath.
        if (!m_pTachoOutput->isEnabled() || !m_pTachoInput->isEnabled())
            m_TachoState = 1;
        else if (m_pTachoOutput->IsIndeterminate())
            m_TachoState = 5;
        else if (m_pTachoOutput->isChecked())
            m_TachoState = 2;
        else if (m_pTachoInput->isChecked())
            m_TachoState = 3;
        else if (m_pTachoNotUsed->isChecked())
            m_TachoState = 4;
    }
    // 3. The minimum speed.
    if (m_MinSpeedText == g_strTreeSpeedDlg.Undefined) {
        m_MinSpeed = 0.5;
        m_MinSpeedState = 0;
    } else if (m_MinSpeedText == g_strTreeDlg.DefName) {
        m_MinSpeed = 0.5;
        m_MinSpeedState = 2;
    } else {
        double shown = 0.0, hz = 0.0;
        // The limits apply in Hz, after the conversion: above 0.01 and up to 10000. With a factor
        // of 60 and no offset, 30 is accepted as 0.5 Hz, while 0.3 would be 0.005 Hz and is
        // refused.
        if (ParseDoubleText(m_MinSpeedText, shown) && SpeedFromDisplay(shown, m_SpeedUnit, hz) && hz > 0.01 &&
            hz <= 10000) {
            m_MinSpeed = hz;
            m_MinSpeedState = 1;
        } else {
            Warn(m_MinSpeedText, MinSpeedLabel());
        }
    }
    m_MinSpeedText = MinSpeedText();
    if (m_pList)
        m_pList->RedrawAllRows();
}

void CTreeSpeedDlg::OnGearRatioChanged() {
    // Compared afterwards, so that the inherited speed text is rebuilt only if the ratio really
    // changed. Ratios above 0 and up to 1000000 are accepted; the "various" text changes the state
    // but not the ratio.
    const GearRatioState before = m_GearRatio;
    double ratio = 0.0;
    if (m_GearRatioText == g_strTreeDlg.DefName)
        m_GearRatio.state = 2;
    else if (ParseDoubleText(m_GearRatioText, ratio) && ratio > 0 && ratio <= 1000000)
        m_GearRatio = {1, ratio};
    else
        Warn(m_GearRatioText, g_strTreeSpeedDlg.Speed_Factor);
    if (!(before == m_GearRatio) && m_InheritedSpeed != DBL_MAX)
        UpdateInheritedText();
    m_GearRatioText = GearRatioText(10);
    if (m_pList)
        m_pList->RedrawAllRows();
}

void CTreeSpeedDlg::OnIntervalChanged(bool lower) {
    // One body serves both ends; the references select the text, the accepted copy and the bound
    // to work on.
    QString& text = lower ? m_IntervalMinText : m_IntervalMaxText;
    QString& accepted = lower ? m_IntervalMinAccepted : m_IntervalMaxAccepted;
    double& bound = lower ? m_IntervalMin : m_IntervalMax;
    const double other = lower ? m_IntervalMax : m_IntervalMin;
    // "None" and "various" have no place in the order of numbers, so the comparison of the two
    // ends applies only when both are numbers.
    const auto open = [](double v) { return v == DBL_MAX || v == kVariousBound; };
    double value = 0.0;
    bool ok = ParseIntervalText(text, value);
    // Strict on purpose of a real interval: 10 to 50 passes, 10 to 10 is refused.
    if (ok && !open(value) && !open(other))
        ok = lower ? value < other : other < value;
    if (ok) {
        bound = value;
        text = accepted = IntervalText(value);
    } else {
        Warn(text, IntervalLabel());
        // The bound was not touched, so restoring the text brings the two back in line.
        text = accepted;
    }
    if (m_pList)
        m_pList->RedrawAllRows();
}

void CTreeSpeedDlg::OnIntervalMinChanged() {
    OnIntervalChanged(true);
}

void CTreeSpeedDlg::OnIntervalMaxChanged() {
    OnIntervalChanged(false);
}

void CTreeSpeedDlg::SetGearRatio(double ratio) {
    // Sets the state to 1 as well, so choosing a location gives all the items one common ratio
    // when they are saved.
    m_GearRatio = {1, ratio};
    m_GearRatioText = FormatValueText(ratio, g_UserGlobalSettings.ValPrec);
    if (m_pList)
        m_pList->RedrawAllRows();
}

void CTreeSpeedDlg::OnLocationChanged() {
    CBranch* parent = nullptr;
    // The parent of the first non-null item stands for the whole selection.
    for (CBranch* item : m_Items)
        if (item) {
            parent = item->GetParentBranch();
            break;
        }
    int32_t code = 0, stage = 0;
    if (ParseLocationText(m_LocationText, code, stage)) {
        double product = 1.0;
        switch (code) {
        case 1:
            SetGearRatio(1.0);
            break;
        case 2:
            // The input turns at the inverse of the parent's speed factor: a factor of 4 gives
            // 0.25. A factor of zero is skipped, as it would be divided by.
            if (parent && parent->GetSpeedFactor() != 0) {
                SetGearRatio(1.0 / parent->GetSpeedFactor());
                // The cell shows 1 while m_GearRatio keeps the computed ratio. This has to follow
                // SetGearRatio, which writes the text itself.
                m_GearRatioText = QStringLiteral("1");
            }
            break;
        case 4:
        case 5: {
            // Stage s input: the stages before it; output: up to and including it.
            const int32_t last = code == 4 ? stage - 1 : stage;
            // The input of the first stage has last = -1: no stage lies before it, so product
            // stays 1 and the gearbox is not asked. Otherwise the ratio must be found; a product
            // of 0.2 with a parent factor of 2 gives 0.1.
            const bool known = last < 0 || (parent && parent->GetGearboxRatio(last, product));
            if (parent && known && parent->GetSpeedFactor() != 0) {
                SetGearRatio(product / parent->GetSpeedFactor());
                m_GearRatioText = QStringLiteral("1");
            }
            break;
        }
        default:
            break;
        }
    }
    UpdateGearRatioRow();
    if (m_pList)
        m_pList->RedrawAllRows();
}

void CTreeSpeedDlg::UpdateGearRatioRow() {
    if (!m_pList || !m_pParent)
        return;
    const int row = m_pList->FindRow(g_strTreeSpeedDlg.Speed_Factor);
    if (row < 0)
        return;
    // Without measuring points the location counts as general, which leaves the row editable. A
    // text that cannot be parsed counts as 0, with the same effect.
    int32_t code = 3;
    if (m_bPoints) {
        int32_t stage = 0;
        if (!ParseLocationText(m_LocationText, code, stage))
            code = 0;
    }
    double ratio = 0.0;
    int32_t stages = 0;
    const bool otherPage = m_pParent->GetSpeedRatio(ratio, stages);
    // The row is locked where the location determines the ratio, or where GetSpeedRatio reports
    // that one is supplied through the parent dialog.
    const bool disabled = otherPage || (m_bPoints && code == 1) || code == 2 || code == 4 || code == 5;
    m_pList->SetRowEnabled(row, disabled ? 0 : 1);
}

int32_t CTreeSpeedDlg::GetLocationCode() const {
    // Same convention as in UpdateGearRatioRow: 3 when no measuring points are selected, 0 when
    // the text cannot be parsed.
    if (!m_bPoints)
        return 3;
    int32_t code = 0, stage = 0;
    return ParseLocationText(m_LocationText, code, stage) ? code : 0;
}

void CTreeSpeedDlg::OnMachineTypeChanged(bool machine) {
    // The reload asks the parent whether the machine box is ticked, so that box has to be up to
    // date before this is called.
    LoadFromItems();
    // Both entries are removed before they may be added, so repeated calls cannot list them twice.
    m_SpeedChoices.removeAll(g_strTreeSpeedDlg.Detected);
    m_SpeedChoices.removeAll(g_strTreeSpeedDlg.SpeedEntered);
    const std::vector<CIndeterminateRadioButton*> buttons{m_pTachoInput, m_pTachoOutput, m_pTachoNotUsed};
    if (machine) {
        m_SpeedChoices << g_strTreeSpeedDlg.Detected << g_strTreeSpeedDlg.SpeedEntered;
        for (CIndeterminateRadioButton* button : buttons)
            if (button)
                button->setEnabled(true);
    } else {
        for (CIndeterminateRadioButton* button : buttons)
            if (button) {
                // Qt does not let the checked button of an auto-exclusive group be unchecked, so
                // exclusivity is lifted for a moment. UpdateTachoButtons then applies the reloaded
                // state.
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            }
    }
    UpdateTachoButtons();
    if (m_pList) {
        // The labels contain the unit and must be the same strings the rows were added with.
        m_pList->SetRowsEnabled({MinSpeedLabel(), IntervalLabel()}, machine ? 1 : 0);
        m_pList->RedrawAllRows();
    }
}

void CTreeSpeedDlg::OnMeasPointTypeChanged(bool measPoint) {
    // Set before the rebuild, which branches on it.
    m_bPoints = measPoint;
    RebuildLocationChoices();
    if (measPoint) {
        // Replaces the text the rebuild took from the items with a default: the output of the
        // branch, or the output of the last stage. With 3 stages that is code 5 with stage 2,
        // shown as stage 3. The std::max keeps the stage from going below 0.
        if (!m_bAllStaged)
            m_LocationText = LocationText(1, 0);
        else if (m_bSameStageCount)
            m_LocationText = LocationText(5, std::max(m_StageCount, 1) - 1);
        else
            m_LocationText = LocationText(LOCATION_VARIOUS, 0);
    }
    if (m_pList) {
        const int row = m_pList->FindRow(g_strTreeSpeedDlg.Location);
        if (row >= 0)
            m_pList->SetRowEnabled(row, m_bLocationRow ? 1 : 0);
        m_pList->RedrawAllRows();
    }
}

bool CTreeSpeedDlg::HasSpeedDependentLimits() const {
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        std::vector<CDataCell*> cells;
        CollectTreeCells(item, &cells);
        for (CDataCell* cell : cells) {
            // Only static cells are examined, and the first limit of type 3 ends the search.
            if (!dynamic_cast<CDataCellStatic*>(cell))
                continue;
            // The copy belongs to this pass of the loop and is freed with it; a null result means
            // there is nothing to check.
            const std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
            if (!packs)
                continue;
            for (int i = 0; i < packs->limVect.GetCount(); ++i)
                if (packs->limVect[i] && packs->limVect[i]->type == 3)
                    return true;
        }
    }
    return false;
}

int CTreeSpeedDlg::OnDialogOk(int& flag) {
    // The minimum speed, interval and location do not count as changes here. The flag is only ever
    // raised, so a value set by the caller survives, and the result is 1 in each case.
    const bool changed =
        !(m_Speed == m_SpeedRead) || !(m_GearRatio == m_GearRatioRead) || m_TachoState != m_TachoStateRead;
    if (changed && HasSpeedDependentLimits())
        flag = 1;
    SaveToItems();
    return 1;
}

int CTreeSpeedDlg::OnDialogOk(bool& flag) {
    // Carries the flag through an int for the other overload; a flag that comes in true goes out
    // true.
    int value = flag ? 1 : 0;
    const int result = OnDialogOk(value);
    flag = value != 0;
    return result;
}

void CTreeSpeedDlg::SaveToItems() {
    // Values that are "various" are not written below, so each item keeps its own. The interval is
    // saved if the selection was all machines when the page was built, or if the machine box is
    // ticked now.
    const bool writeInterval = m_bAllMachines || IsMachineChecked();
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        // 1.
        switch (m_Speed.kind) {
        case 1:
            // The codes written here are those GetItemSpeedSource reads back, so the two must
            // change together.
            item->SetSpeedHz(DBL_MAX);
            break;
        case 2:
            item->SetSpeedHz(m_Speed.value);
            break;
        case 3:
            item->SetSpeedHz(-DBL_MAX);
            break;
        case 4:
            item->SetSpeedHz(SPEED_CODE_ENTERED);
            break;
        default:
            break;
        }
        // 2.
        if (m_GearRatio.state == 1)
            item->SetSpeedFactor(m_GearRatio.ratio);
        // 3.
        if (m_bPoints) {
            // Text that does not parse, or a code above 6, leaves the item's location as it was.
            int32_t code = 0, stage = 0;
            if (ParseLocationText(m_LocationText, code, stage) && code <= 6)
                item->SetLocation(code, stage);
        } else {
            // Items that are not measuring points are set to the general location.
            item->SetLocation(3, 0);
        }
        // 4.
        if (XmlTreeParams* params = item->GetParams()) {
            // Reverses the mapping in LoadFromItems: state 2 is stored as 1, 3 as 2 and 4 as 0.
            // States 1 and 5 leave the stored value alone.
            if (m_TachoState == 2 && CanHoldTacho(item))
                params->TachoHere = 1;
            else if (m_TachoState == 3 && CanHoldTacho(item))
                params->TachoHere = 2;
            else if (m_TachoState == 4)
                params->TachoHere = 0;
        }
        // 5.
        if (m_MinSpeedState == 0)
            item->SetMinSpeedHz(0.5);
        else if (m_MinSpeedState == 1)
            item->SetMinSpeedHz(m_MinSpeed);
        // 6.
        if (writeInterval) {
            const auto write = [&](double bound, bool (CBranch::*set)(double)) {
                if (bound == kVariousBound)
                    return;
                // DBL_MAX is passed on unconverted to store "no bound". With a factor of 60 and no
                // offset, a bound of 600 is stored as 10 Hz; if the conversion fails, the item
                // keeps its old bound.
                double hz = DBL_MAX;
                if (bound != DBL_MAX && !BoundFromDisplay(bound, m_SpeedUnit, hz))
                    return;
                (item->*set)(hz);
            };
            write(m_IntervalMin, &CBranch::SetMinSpdForMeas);
            write(m_IntervalMax, &CBranch::SetMaxSpdForMeas);
        }
    }
}

void CTreeSpeedDlg::OnOK() {
    // The page has no result of its own, so confirming it closes the whole parent dialog.
    if (m_pParent)
        m_pParent->accept();
}

void CTreeSpeedDlg::OnCancel() {
    if (m_pParent)
        m_pParent->reject();
}
