// The Advisor tab of the tree-item dialog.
#include "dialogs/tree/TreeAdvisor.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAdvisorDlg.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "dialogs/tree/TreeISOSettingsDlg.h"
#include "model/cells/BandQueries.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

// Both bounds belong to the allowed range: a warning of 0.001 or 10000 passes, 0.0009 does not.
// The page hands over its held numbers, so the comparison is made in the display unit.
constexpr double kLowestWarning = 0.001;
constexpr double kHighestWarning = 10000.0;

// A stored value in the display unit; the markers stay as they are.
double ToDisplay(double value, const k220::PhysicalUnit& stored, const k220::PhysicalUnit& display) {
    // The markers are recognised by exact comparison, so a conversion factor applied to one would
    // turn it into an ordinary huge number that no later test finds.
    if (value != kAdvisorUndefined && value != kAdvisorVarious)
        ConvertUnitValue(value, stored, display);
    return value;
}

QString WithUnit(const QString& label, const k220::PhysicalUnit& unit) {
    return label + QStringLiteral(" ") + UnitToText(unit);
}

// Puts the label of the refused row on the first line and the reason below it. The callers are
// free functions without a window, so the box gets no owner.
void PairMessage(const QString& label, const QString& sentence) {
    ShowMessageBox(nullptr, label + QStringLiteral("\r\n ") + sentence, g_strTreeDlg.Advisor,
                   MB_OK | MB_ICONERROR);
}

// Uses a fixed precision instead of the user's ValPrec, so the bounds named in a message do not
// change with that setting.
QString BoundText(double value) {
    return FormatValueText(value, 10);
}

// Sets the flag on the row and on its cells together, so the two cannot disagree. BuildGrid
// enables a value row only while its pair has the User type.
void SetValueRow(PropertyGridRow* row, bool enabled) {
    row->m_enabled = enabled ? 1 : 0;
    for (IPropertyItem* item : row->m_cells)
        item->SetEnabled(enabled ? 1 : 0);
}

} // namespace

// Comparing doubles with == is right here: the markers are assigned, not computed.
// ParseAdvisorValue understands both marker texts, so a formatted marker reads back as the same
// marker.
QString FormatAdvisorValue(double value) {
    if (value == kAdvisorUndefined)
        return QStringLiteral("--");
    if (value == kAdvisorVarious)
        return g_strCommon.Various;
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The two marker texts are tried before the number. The "Various" text is the one of the current
// language, the same string FormatAdvisorValue writes.
bool ParseAdvisorValue(const QString& text, double& value) {
    if (text == QLatin1String("--")) {
        value = kAdvisorUndefined;
        return true;
    }
    if (text == g_strCommon.Various) {
        value = kAdvisorVarious;
        return true;
    }
    // Parsed into a local, so a failed parse cannot disturb the caller's value; OnCallback relies
    // on that to put the old text back.
    double number = 0;
    if (!ParseDoubleText(text, number))
        return false;
    value = number;
    return true;
}

// Serves the pair check, which works on texts. The markers keep their usual texts so that they
// survive the way through ParseAdvisorValue.
QString ExactAdvisorValueText(double value) {
    if (value == kAdvisorUndefined || value == kAdvisorVarious)
        return FormatAdvisorValue(value);
    return FormatValueText(value, 15);
}

// A null item counts as an empty text and goes through the same checks as a typed one.
bool ValidateAdvisorLimitPair(const QString& warningLabel, const QString& dangerLabel,
                              const CEditTextProperty* warningItem, const CEditTextProperty* dangerItem) {
    return ValidateAdvisorLimitPair(warningLabel, dangerLabel,
                                    warningItem ? warningItem->GetText() : QString(),
                                    dangerItem ? dangerItem->GetText() : QString());
}

// Checks in a fixed order and stops at the first failure, so one call shows at most one message:
// unreadable warning, unreadable danger, warning out of range, danger not above the warning.
// Warning 1 with danger 2 passes, and so does warning 1 with an undefined danger.
bool ValidateAdvisorLimitPair(const QString& warningLabel, const QString& dangerLabel,
                              const QString& warningText, const QString& dangerText) {
    double warning = 0, danger = 0;
    if (!ParseAdvisorValue(warningText, warning)) {
        PairMessage(warningLabel,
                    FormatString(g_strCommon.InvalidPropertyValue_Fmt, warningText, warningLabel));
        return false;
    }
    if (!ParseAdvisorValue(dangerText, danger)) {
        PairMessage(dangerLabel, FormatString(g_strCommon.InvalidPropertyValue_Fmt, dangerText, dangerLabel));
        return false;
    }
    // Without a number as warning there is nothing to compare the danger with. The return has to
    // come before the range test, which would refuse both markers.
    if (warning == kAdvisorUndefined || warning == kAdvisorVarious)
        return true;
    if (warning < kLowestWarning || warning > kHighestWarning) {
        PairMessage(warningLabel, FormatString(g_strCommon.ValidValueRange_Fmt, BoundText(kLowestWarning),
                                               BoundText(kHighestWarning)));
        return false;
    }
    // Undefined (the largest double) lies above every number, various below every number.
    if (!(warning < danger)) {
        // Equal values end here too: warning 5 with danger 5 is refused, and the message names 5
        // as the lower bound. A danger of "Various" is also refused once the warning is a number.
        PairMessage(dangerLabel,
                    FormatString(g_strCommon.ValidValueRange_Fmt, warningText, BoundText(kHighestWarning)));
        return false;
    }
    return true;
}

const DialogTemplate* CTreeAdvisor::Template() {
    // Static, because the returned template points at these items and has to outlive the call. The
    // frame only marks the place of the grid, which OnInitDialog creates in its rectangle.
    static constexpr DialogItem kItems[] = {
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 441, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeAdvisor::CTreeAdvisor(CTreeDlg* host, const std::vector<CBranch*>& items)
    : Dialog(Template(), nullptr), m_pHost(host), m_Items(items) {
    // Both start as the units in which the branches store their limits; OnInitDialog looks up the
    // display units before any value is converted.
    m_VelUnit = k220::UnitMmPerS;
    m_AccUnit = k220::UnitG;
}

CTreeAdvisor::~CTreeAdvisor() {
    // The grid's items call back into this page, so the grid goes first, while the page still
    // exists.
    delete m_pGrid;
    m_pGrid = nullptr;
}

bool CTreeAdvisor::MachineChecked() const {
    return m_pHost && m_pHost->IsMachineChecked();
}

// On false both outputs keep their values, so callers must test the result before using them.
bool CTreeAdvisor::IsoSelection(int32_t& group, int32_t& foundation) const {
    const CTreeISOSettingsDlg* iso = m_pHost ? m_pHost->GetIsoPage() : nullptr;
    if (!iso)
        return false;
    group = iso->GetSelectedGroup();
    foundation = iso->GetSelectedFoundation();
    return true;
}

// One null branch, or one without a parent, makes the answer false. An empty list gives true, as
// the loop then finds nothing against it.
bool CTreeAdvisor::AllInsideMachine() const {
    // A machine is not its own ancestor: the test starts at the parent.
    for (const CBranch* item : m_Items) {
        const CBranch* parent = item ? item->GetParentBranch() : nullptr;
        if (!parent || !parent->IsInsideMachine())
            return false;
    }
    return true;
}

// The base class is not called, so the page does not close on its own; without a host the request
// has no effect.
void CTreeAdvisor::OnCancel() {
    // Escape inside the page cancels the whole dialog.
    if (m_pHost)
        m_pHost->reject();
}

// The order matters: display units first, then the branches' limits converted to them, then the
// origin of the ISO pair, then the grid, and last the snapshot that Apply compares with.
bool CTreeAdvisor::OnInitDialog() {
    Dialog::OnInitDialog();
    // A second call must not create another grid over the first, which would then be lost to the
    // destructor.
    if (m_pGrid)
        return false;
    RECT rect;
    if (!GetDialogItemRect(this, IDC_GRID_FRAME, rect))
        return false;
    m_pGrid = new CPropertyGridMultiColCtrl(rect, this,
                                            {{0.28, g_strCommon.Property}, {0.30, g_strCommon.Value}}, 1);
    m_pGrid->SetRedraw(false);
    GetUnitSettingForQuantity(m_AccUnit, 4);
    GetUnitSettingForQuantity(m_VelUnit, 3);
    bool anyStored = false;
    // One branch with a positive id is enough to read the limits of all of them; the defaults
    // below are for a selection made up of new branches alone.
    for (const CBranch* item : m_Items)
        anyStored = anyStored || (item && item->GetId() > 0);
    if (anyStored) {
        ReadLimits();
    } else {
        // Settled once for the whole selection, so all new branches get the same start: inherited
        // limits inside a machine, otherwise no velocity limits and a User acceleration pair of
        // 1.0 and 2.0 in the stored unit.
        const bool inside = AllInsideMachine();
        for (CBranch* item : m_Items) {
            if (inside) {
                item->SetAdvVelLimits(VEL_INHERITED, 0, 0);
                item->SetAdvAccLimits(ACC_INHERITED, 0, 0);
            } else {
                item->SetAdvVelLimits(VEL_UNDEFINED, 0, 0);
                item->SetAdvAccLimits(ACC_USER, 1.0, 2.0);
            }
        }
    }
    // IsoSelection is called for its outputs too: it records the group and foundation the stored
    // pair belongs to, which BuildGrid compares later. This has to precede BuildGrid, which
    // replaces an ISO pair not marked as stored by the computed one.
    if (m_VelType != VEL_ISO || !IsoSelection(m_StoredIsoGroup, m_StoredIsoFoundation))
        m_VelPairStored = false;
    BuildGrid();
    m_bLimitsRead = anyStored;
    // Taken after BuildGrid, which may itself change the type or the pair. An earlier snapshot
    // would make such a correction look like an edit by the user, and Apply would write it to the
    // branches.
    m_ReadVel = {m_VelType, m_VelWarning, m_VelDanger};
    m_ReadAcc = {m_AccType, m_AccWarning, m_AccDanger};
    m_pGrid->SetRedraw(true);
    return false;
}

// Reduces all branches to one type and one pair. The first branch read sets them; a later one that
// differs turns the differing part into its "various" code. Pairs 3/5 and 3/7 give a warning of 3
// and a various danger. A value once various stays so, since the marker equals no real limit.
void CTreeAdvisor::ReadLimits() {
    const bool machine = MachineChecked();
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        // 1.
        int32_t velType = VEL_NOT_READ;
        double velWarning = kAdvisorUndefined, velDanger = kAdvisorUndefined;
        if (item->GetAdvVelLimits(velType, velWarning, velDanger)) {
            velWarning = ToDisplay(velWarning, k220::UnitMmPerS, m_VelUnit);
            velDanger = ToDisplay(velDanger, k220::UnitMmPerS, m_VelUnit);
        } else {
            // Set again although initialised above, so that nothing the failed getter may have
            // left in them reaches the merge.
            velWarning = velDanger = kAdvisorUndefined;
        }
        // Follows the same rule as OnMachineFlagChanged: with the machine box checked an inherited
        // velocity type becomes Undefined.
        if (velType == VEL_INHERITED && machine)
            velType = VEL_UNDEFINED;
        // 2.
        int32_t accType = ACC_NOT_READ;
        double accWarning = kAdvisorUndefined, accDanger = kAdvisorUndefined;
        if (item->GetAdvAccLimits(accType, accWarning, accDanger)) {
            accWarning = ToDisplay(accWarning, k220::UnitG, m_AccUnit);
            accDanger = ToDisplay(accDanger, k220::UnitG, m_AccUnit);
        } else {
            accWarning = accDanger = kAdvisorUndefined;
        }
        if (accType == ACC_INHERITED && machine)
            accType = ACC_UNDEFINED;
        // 3, 4.
        const auto merge = [](int32_t notRead, int32_t various, int32_t& type, double& warning,
                              double& danger, int32_t ownType, double ownWarning, double ownDanger) {
            if (type == notRead) {
                type = ownType;
                warning = ownWarning;
                danger = ownDanger;
            }
            if (type != various && type != ownType)
                type = various;
            if (warning != ownWarning)
                warning = kAdvisorVarious;
            if (danger != ownDanger)
                danger = kAdvisorVarious;
        };
        // The codes are passed in because the two quantities number them differently: 5 and 6 for
        // velocity, 4 and 5 for acceleration.
        merge(VEL_NOT_READ, VEL_VARIOUS, m_VelType, m_VelWarning, m_VelDanger, velType, velWarning,
              velDanger);
        // A pair stored with the ISO type (the getter gives the computed one as ISO too) is
        // what the advisor uses; the page keeps it rather than the computed pair.
        const XmlTreeParams* params = item->GetParams();
        if (params && params->AdvVelLims == VEL_ISO && velType == VEL_ISO)
            m_VelPairStored = true;
        merge(ACC_NOT_READ, ACC_VARIOUS, m_AccType, m_AccWarning, m_AccDanger, accType, accWarning,
              accDanger);
    }
}

// Works from the held values and does not read the branches again, so edits made on the page
// survive. The ISO limits and the machine state are asked for anew.
void CTreeAdvisor::Refresh() {
    BuildGrid();
}

// Rebuilds all rows from the held members and first brings those members in line with the machine
// state and the ISO page. The old items are gone afterwards, so no caller may keep using one.
void CTreeAdvisor::BuildGrid() {
    if (!m_pGrid)
        return;
    m_pGrid->RemoveAll();
    m_pVelWarning = m_pVelDanger = m_pAccWarning = m_pAccDanger = nullptr;
    const bool machine = MachineChecked();
    const bool inside = AllInsideMachine();
    // 1.
    double isoWarning = 0, isoDanger = 0;
    const bool iso = machine && m_pHost && m_pHost->GetIsoZoneLimits(isoWarning, isoDanger);
    // An option is offered only where its type applies. "Various" is listed while it is the held
    // type, so it disappears with the rebuild that follows another choice.
    std::vector<TextDataOption> velTypes{{g_strCommon.Undefined, VEL_UNDEFINED},
                                         {g_strCommon.User, VEL_USER}};
    if (inside)
        velTypes.push_back({g_strCommon.Inherited, VEL_INHERITED});
    if (iso)
        velTypes.push_back({g_strCommon.ISO10816, VEL_ISO});
    if (m_VelType == VEL_VARIOUS)
        velTypes.push_back({g_strCommon.Various, VEL_VARIOUS});
    // 2.
    if (machine && !iso && m_VelType == VEL_ISO)
        m_VelType = VEL_UNDEFINED;
    // Comes after the ISO type may have been dropped just above, so the old numbers are cleared in
    // the same pass.
    if (m_VelType == VEL_UNDEFINED) {
        m_VelWarning = m_VelDanger = kAdvisorUndefined;
    } else if (m_VelType == VEL_ISO && iso) {
        // Another group or foundation on the ISO page gives its computed pair from then on.
        int32_t group = 0, foundation = 0;
        // The flag is not set again here: going from group 1 to 2 and back to 1 leaves the
        // computed pair, not the stored one.
        if (m_VelPairStored && (!IsoSelection(group, foundation) || group != m_StoredIsoGroup ||
                                foundation != m_StoredIsoFoundation))
            m_VelPairStored = false;
    }
    // A separate test, so that a flag cleared just above already brings in the computed pair
    // during this rebuild.
    if (m_VelType == VEL_ISO && iso && !m_VelPairStored) {
        m_VelWarning = ToDisplay(isoWarning, k220::UnitMmPerS, m_VelUnit);
        m_VelDanger = ToDisplay(isoDanger, k220::UnitMmPerS, m_VelUnit);
    }
    // 5.
    std::vector<TextDataOption> accTypes{{g_strCommon.Undefined, ACC_UNDEFINED},
                                         {g_strCommon.User, ACC_USER}};
    if (inside)
        accTypes.push_back({g_strCommon.Inherited, ACC_INHERITED});
    if (m_AccType == ACC_VARIOUS)
        accTypes.push_back({g_strCommon.Various, ACC_VARIOUS});
    if (m_AccType == ACC_UNDEFINED)
        m_AccWarning = m_AccDanger = kAdvisorUndefined;

    int index = 0;
    // Appends one label and value row. The shared counter gives the six rows the indices 0 to 5 in
    // the order of the calls below.
    const auto addRow = [&](const char* key, const char* labelName, const QString& label,
                            IPropertyItem* value) {
        auto* row = new PropertyGridRow(index, QString::fromLatin1(key), 0, 1);
        row->AddCell(new CStaticProperty(m_pGrid, QString::fromLatin1(labelName), label, 0, 1));
        row->AddCell(value);
        m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
        row->m_index = index++;
        return row;
    };
    // 3. A type no option carries shows an empty value.
    const auto typeItem = [&](const char* name, std::vector<TextDataOption> options, int32_t type) {
        return new CComboTextDataProperty(m_pGrid, QString::fromLatin1(name), std::move(options), type, this);
    };
    const auto valueItem = [&](const char* name, double value) {
        // The cell shows the value rounded to ValPrec; the exact number stays in the member it
        // came from.
        return new CEditTextProperty(m_pGrid, QString::fromLatin1(name), FormatAdvisorValue(value), 1, this);
    };
    const strTreeAdvisorDlg& s = g_strTreeAdvisorDlg;
    // OnCallback tells the items apart by names such as PROPTYPEVEL and VEL_W, so a name changed
    // here has to be changed there as well.
    addRow("#VELLIMITS", "vellimits", s.VelLimits, typeItem("PROPTYPEVEL", velTypes, m_VelType));
    m_pVelWarning = valueItem("VEL_W", m_VelWarning);
    PropertyGridRow* velW = addRow("#VEL_W", "velW", WithUnit(s.VelW, m_VelUnit), m_pVelWarning);
    m_pVelDanger = valueItem("VEL_D", m_VelDanger);
    PropertyGridRow* velD = addRow("#VEL_D", "velD", WithUnit(s.VelD, m_VelUnit), m_pVelDanger);
    addRow("#ACCLIMITS", "acclimits", s.AccLimits, typeItem("PROPTYPEACC", accTypes, m_AccType));
    m_pAccWarning = valueItem("ACC_W", m_AccWarning);
    PropertyGridRow* accW = addRow("#ACC_W", "accW", WithUnit(s.AccW, m_AccUnit), m_pAccWarning);
    m_pAccDanger = valueItem("ACC_D", m_AccDanger);
    PropertyGridRow* accD = addRow("#ACC_D", "accD", WithUnit(s.AccD, m_AccUnit), m_pAccDanger);
    // 7.
    SetValueRow(velW, m_VelType == VEL_USER);
    SetValueRow(velD, m_VelType == VEL_USER);
    SetValueRow(accW, m_AccType == ACC_USER);
    SetValueRow(accD, m_AccType == ACC_USER);
    m_pGrid->viewport()->update();
}

// A changed type rebuilds the grid, since options, values and enabled rows depend on it. A changed
// value only updates its member and its own text.
void CTreeAdvisor::OnCallback(void* sender, int32_t code) {
    (void)code;
    // A cast from void* does no pointer adjustment, so the sender has to be passed as an
    // IPropertyItem pointer.
    auto* item = static_cast<IPropertyItem*>(sender);
    if (!item)
        return;
    const QString name = item->GetName();
    // An undefined value of a pair switched to User takes its default.
    const auto defaults = [](double& warning, double& danger, const k220::PhysicalUnit& stored,
                             const k220::PhysicalUnit& display) {
        if (warning == kAdvisorUndefined)
            warning = ToDisplay(1.0, stored, display);
        if (danger == kAdvisorUndefined)
            danger = ToDisplay(2.0, stored, display);
    };
    if (name == QLatin1String("PROPTYPEVEL")) {
        // Lets a repeated choice of ISO keep the stored pair; only a real change of type discards
        // it.
        const int32_t before = m_VelType;
        m_VelType = static_cast<CComboTextDataProperty*>(item)->m_value;
        // ISO chosen from another type is the computed pair.
        if (m_VelType != before)
            m_VelPairStored = false;
        // Numbers already held, such as those of the ISO pair, stay as the starting point for the
        // user. From Undefined the pair becomes 1 and 2 mm/s in the display unit. It has to happen
        // before BuildGrid, which shows the values.
        if (m_VelType == VEL_USER)
            defaults(m_VelWarning, m_VelDanger, k220::UnitMmPerS, m_VelUnit);
        BuildGrid(); // the item is gone from here on
        return;
    }
    if (name == QLatin1String("PROPTYPEACC")) {
        m_AccType = static_cast<CComboTextDataProperty*>(item)->m_value;
        if (m_AccType == ACC_USER)
            defaults(m_AccWarning, m_AccDanger, k220::UnitG, m_AccUnit);
        BuildGrid();
        return;
    }
    double* held = nullptr;
    if (name == QLatin1String("VEL_W"))
        held = &m_VelWarning;
    else if (name == QLatin1String("VEL_D"))
        held = &m_VelDanger;
    else if (name == QLatin1String("ACC_W"))
        held = &m_AccWarning;
    else if (name == QLatin1String("ACC_D"))
        held = &m_AccDanger;
    if (!held)
        return;
    auto* edit = static_cast<CEditTextProperty*>(item);
    const QString text = edit->GetText();
    if (!ParseAdvisorValue(text, *held))
        ShowMessageBox(this, FormatString(g_strCommon.InvalidValue_Fmt, text), g_strCommon.Error, MB_OK);
    // After a failed parse this restores the last good value; after a successful one it brings the
    // entry into the usual display form.
    edit->SetText(FormatAdvisorValue(*held));
}

// Replaces a type that no longer fits the machine state and then rebuilds in any case, as the
// offered options depend on that state too.
void CTreeAdvisor::OnMachineFlagChanged() {
    if (MachineChecked()) {
        if (m_VelType == VEL_INHERITED)
            m_VelType = VEL_UNDEFINED;
        if (m_AccType == ACC_INHERITED) {
            // Unlike velocity, acceleration falls back to User. Numbers already held are kept; an
            // undefined one becomes 1 or 2 g, converted to the display unit.
            m_AccType = ACC_USER;
            if (m_AccWarning == kAdvisorUndefined)
                m_AccWarning = ToDisplay(1.0, k220::UnitG, m_AccUnit);
            if (m_AccDanger == kAdvisorUndefined)
                m_AccDanger = ToDisplay(2.0, k220::UnitG, m_AccUnit);
        }
    } else if (m_VelType == VEL_ISO) {
        // BuildGrid drops the ISO type by itself only while the machine box is checked, so the
        // unchecked case is handled here.
        m_VelType = VEL_UNDEFINED;
    }
    BuildGrid();
}

// Looks at User pairs only, acceleration first, and stops at the first refusal, so the user sees
// one message at a time. The acceleration pair is checked when the machine box is checked or all
// branches lie inside a machine.
bool CTreeAdvisor::ValidatePairs() const {
    const strTreeAdvisorDlg& s = g_strTreeAdvisorDlg;
    // The held values are checked, not the rows' texts: those are rounded to the display
    // precision, and a value outside the range must not pass as its rounded neighbour.
    const auto check = [](const QString& warningLabel, const QString& dangerLabel, const CEditTextProperty* w,
                          const CEditTextProperty* d, double warning, double danger) {
        if (!w || !d)
            return ValidateAdvisorLimitPair(warningLabel, dangerLabel, w, d);
        return ValidateAdvisorLimitPair(warningLabel, dangerLabel, ExactAdvisorValueText(warning),
                                        ExactAdvisorValueText(danger));
    };
    // 1.
    if (m_AccType == ACC_USER && (MachineChecked() || AllInsideMachine()) &&
        !check(s.AccW, s.AccD, m_pAccWarning, m_pAccDanger, m_AccWarning, m_AccDanger))
        return false;
    // 2.
    if (m_VelType == VEL_USER &&
        !check(s.VelW, s.VelD, m_pVelWarning, m_pVelDanger, m_VelWarning, m_VelDanger))
        return false;
    return true;
}

// Both pairs are checked before the first write, so a refusal leaves all branches untouched. After
// that only a part that differs from the snapshot is written.
bool CTreeAdvisor::Apply() {
    // 1, 2.
    if (!ValidatePairs())
        return false;
    // A held value in its stored unit; false for various and negative values, which leave the
    // branches' own.
    const auto stored = [](double value, const k220::PhysicalUnit& display, const k220::PhysicalUnit& unit,
                           double& out) {
        if (value == kAdvisorVarious || value < 0)
            return false;
        out = value;
        // Undefined is passed on as the marker itself, without conversion.
        if (out != kAdvisorUndefined)
            ConvertUnitValue(out, display, unit);
        return true;
    };
    const auto unchanged = [this](const ShownLimits& read, int32_t type, double warning, double danger) {
        // Exact comparison is enough, as an untouched value is the same double that was copied
        // into the snapshot. It also spares untouched limits a conversion to the display unit and
        // back.
        return m_bLimitsRead && read.type == type && read.warning == warning && read.danger == danger;
    };
    const bool keepAcc = unchanged(m_ReadAcc, m_AccType, m_AccWarning, m_AccDanger);
    const bool keepVel = unchanged(m_ReadVel, m_VelType, m_VelWarning, m_VelDanger);
    double value = 0;
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        // 3, 4.
        if (!keepAcc) {
            // The range leaves out the page's own codes 4 and 5, so branches with differing types
            // keep their own.
            if (m_AccType >= ACC_UNDEFINED && m_AccType <= ACC_INHERITED)
                item->SetAdvAccLimsMode(m_AccType);
            if (stored(m_AccWarning, m_AccUnit, k220::UnitG, value))
                item->SetAdvAcc_W(value);
            if (stored(m_AccDanger, m_AccUnit, k220::UnitG, value))
                item->SetAdvAcc_D(value);
        }
        // 5, 6.
        if (!keepVel) {
            // Codes 5 and 6 stay on the page in the same way and never reach a branch.
            if (m_VelType >= VEL_UNDEFINED && m_VelType <= VEL_INHERITED)
                item->SetAdvVelLimsMode(m_VelType);
            if (stored(m_VelWarning, m_VelUnit, k220::UnitMmPerS, value))
                item->SetAdvVel_W(value);
            if (stored(m_VelDanger, m_VelUnit, k220::UnitMmPerS, value))
                item->SetAdvVel_D(value);
        }
    }
    return true;
}
