// The Other tab of the tree-item dialog.
#include "dialogs/tree/TreeOther.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrProperties.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <climits>

using namespace platform::ui;

namespace {

// Edits route names, measuring mode, delay, roller size and motor data for one or several tree
// items at once. LoadFromItems merges the items into members and marks the fields that differ,
// BuildGrid turns the members into rows with an extra choice for such fields, and SaveToItems
// writes back only the rows with a definite value. The parent dialog's machine and measuring-point
// choices decide whether the motor, mode and roller rows are enabled.
const k220::PhysicalUnit kMillimetre{36, 2, 5, {}, 0};
const k220::PhysicalUnit kInch{36, 3, 4, {}, 0};

// DefiniteText compares with exactly this string, so rows must be filled through this method too.
// The brackets set the marker apart from the plain word, which a user may want to enter as a name.
QString VariousText() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

QString WithUnit(const QString& label, const k220::PhysicalUnit& unit) {
    return label + QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
}

// The definite text of a text row: false for a missing item or its various marker; the
// "none" option means the empty text.
bool DefiniteText(IPropertyItem* item, QString& out) {
    QString text;
    if (auto* combo = dynamic_cast<CComboTextProperty*>(item))
        text = combo->GetText();
    else if (auto* edit = dynamic_cast<CEditTextProperty*>(item))
        text = edit->GetText();
    else
        return false;
    if (text == VariousText())
        return false;
    // The word shown in place of an empty value must not be stored as a name, so it is turned back
    // into the empty text, which SaveToItems then writes.
    out = text == g_strCommon.None ? QString() : text;
    return true;
}

} // namespace

// The display names double as lookup keys, so a row must be created and searched through the same
// method. Two rows with the same caption could not be told apart.
QString CTreeOther::ShortNameName() {
    return g_strTreeDlg.ShortName;
}
QString CTreeOther::UseInRoutePathName() {
    return g_strTreeDlg.UseInRoutePath;
}
QString CTreeOther::RouteModeName() {
    return g_strProperties.Route_MeasMode;
}
QString CTreeOther::UserIdName() {
    return g_strTreeDlg.UserID;
}
QString CTreeOther::OnlineDelayName() {
    return g_strTreeDlg.DelayAfterNoise;
}
QString CTreeOther::RollerName() {
    return g_strProperties.RollerDiameter;
}
// The unit is part of this name, whereas RollerName leaves it out and BuildGrid adds it to the
// label alone. The search for the roller row therefore does not depend on the chosen unit.
QString CTreeOther::LineFrequencyName() {
    return WithUnit(g_strProperties.ElM_LineFrequency, k220::UnitHz);
}
QString CTreeOther::PolesName() {
    return g_strProperties.ElM_NumberOfPoles;
}

const DialogTemplate* CTreeOther::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 441, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeOther::CTreeOther(CTreeDlg* parent, const std::vector<CBranch*>& items)
    : Dialog(Template(), nullptr), m_pParent(parent), m_Items(items) {
    // Chosen once for the page: loading, the label and saving all use this unit, so a later change
    // of the setting cannot make them disagree.
    m_RollerUnit = g_UserGlobalSettings.UnitsSystem == 1 ? kInch : kMillimetre;
}

CTreeOther::~CTreeOther() {
    delete m_pGrid;
    m_pGrid = nullptr;
}

bool CTreeOther::OnInitDialog() {
    Dialog::OnInitDialog();
    // Loading must come before building, which reads the merged members. Both run once, so that
    // another initialisation keeps the user's entries.
    if (!m_bInitialised) {
        LoadFromItems();
        BuildGrid();
        m_bInitialised = 1;
    }
    return true;
}

bool CTreeOther::LoadFromItems() {
    bool first = true;
    for (const CBranch* item : m_Items) {
        if (!item)
            continue;
        QString shortName, userId;
        int32_t use = 1, delay = 0, mode = 0;
        double roller = 0.0;
        item->GetShortName(shortName);
        item->GetUseInRoutePath(use);
        item->GetUserId(userId);
        item->GetDelaySecAfterMin(delay);
        item->GetRollerDiameter(roller);
        // DBL_MAX means no diameter and must stay exact to match its option in BuildGrid, so it is
        // not converted. Other values are compared and shown in the page's unit, such as 50.8 mm
        // as 2 inches.
        if (roller != DBL_MAX)
            ConvertUnitValue(roller, kMillimetre, m_RollerUnit);
        item->GetContinualSaving(mode);
        const double line = item->GetElMFlHz();
        const int32_t poles = item->GetElMPoles();
        if (first) {
            m_ShortName = shortName;
            m_UseInRoutePath = use;
            m_UserId = userId;
            m_OnlineDelay = delay;
            m_RollerDiameter = roller;
            m_RouteMeasMode = mode;
            m_LineFrequency = line;
            m_PoleCount = poles;
            first = false;
            continue;
        }
        // For the two texts, the route-path flag and the delay, the first item's value stays and a
        // flag records the difference. Delays of 5, 0 and 5 set the flag at the second item, and
        // the third does not clear it.
        if (shortName != m_ShortName)
            m_ShortNameVarious = 1;
        if (use != m_UseInRoutePath)
            m_UseInRoutePathVarious = 1;
        if (userId != m_UserId)
            m_UserIdVarious = 1;
        if (delay != m_OnlineDelay)
            m_OnlineDelayVarious = 1;
        if (m_RouteMeasMode != -1 && mode != m_RouteMeasMode)
            m_RouteMeasMode = -1;
        // Here and for the motor values the marker replaces the value itself. Later items differ
        // from the marker and set it again, so it stays: pole counts of 4, 2 and 4 become INT_MAX
        // at the second item and remain so.
        if (roller != m_RollerDiameter)
            m_RollerDiameter = -DBL_MAX;
        if (line != m_LineFrequency)
            m_LineFrequency = -DBL_MAX;
        if (poles != m_PoleCount)
            m_PoleCount = INT_MAX;
    }
    if (first)
        m_RollerDiameter = DBL_MAX;
    return !first;
}

bool CTreeOther::AnyMachineOrPoint() const {
    // The range test relies on the order of the type constants: a type placed between the two ends
    // counts as a machine or point.
    for (const CBranch* item : m_Items)
        if (item && item->GetType() >= BRANCH_MACHINE && item->GetType() <= BRANCH_POINT_3D)
            return true;
    return false;
}

IPropertyItem* CTreeOther::Find(const QString& name) const {
    return m_pGrid ? m_pGrid->FindItemByName(name) : nullptr;
}

void CTreeOther::BuildGrid() {
    RECT rect;
    GetDialogItemRect(this, IDC_GRID_FRAME, rect);
    m_pGrid = new CPropertyGridMultiColCtrl(rect, this,
                                            {{0.28, g_strCommon.Property}, {0.3, g_strCommon.Value}}, 1);
    m_pGrid->SetRedraw(false);
    const auto namedRow = [this](const QString& rowName, const QString& labelName, const QString& label,
                                 IPropertyItem* value) {
        auto* row = new PropertyGridRow(int32_t(m_pGrid->Rows().size()), rowName, 0, 1);
        row->AddCell(new CStaticProperty(m_pGrid, labelName, label, 0, 1));
        row->AddCell(value);
        m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
    };
    const QString various = VariousText();
    const QString none = g_strCommon.None;

    // Route alternative name.
    std::vector<TextOption> nameOptions{{none}};
    if (m_ShortNameVarious)
        nameOptions.push_back({various});
    const QString nameText = m_ShortNameVarious ? various : (m_ShortName.isEmpty() ? none : m_ShortName);
    namedRow(QStringLiteral("#SHORTNAME"), QStringLiteral("sShortName"), ShortNameName(),
             new CComboTextProperty(m_pGrid, ShortNameName(), nameOptions, nameText, 1, nullptr));
    // Route-path flag: plain branches only.
    if (!AnyMachineOrPoint()) {
        // When this row is left out, the search in SaveToItems finds nothing and the items keep
        // their own flags.
        std::vector<TextDataOption> options{{g_strCommon.Yes, 1}, {g_strCommon.No, 0}};
        if (m_UseInRoutePathVarious)
            options.push_back({various, USE_IN_PATH_VARIOUS});
        namedRow(QStringLiteral("#USEINROUTEPATH"), QStringLiteral("sUseInRPath"), UseInRoutePathName(),
                 new CComboTextDataProperty(m_pGrid, UseInRoutePathName(), options,
                                            m_UseInRoutePathVarious ? USE_IN_PATH_VARIOUS : m_UseInRoutePath,
                                            nullptr));
    }
    // Route measuring mode.
    std::vector<TextDataOption> modes{{g_strProperties.Route_MM_Single, 0},
                                      {g_strProperties.Route_MM_Retrig, 2},
                                      {g_strProperties.Route_MM_ContinualSaving, 1}};
    // The value -1 marks differing modes only while loading. The row and SaveToItems use
    // ROUTE_MODE_VARIOUS, so the member is switched before it is passed as the selected value.
    if (m_RouteMeasMode == -1) {
        modes.push_back({g_strCommon.Various, ROUTE_MODE_VARIOUS});
        m_RouteMeasMode = ROUTE_MODE_VARIOUS;
    }
    namedRow(QStringLiteral("#CONTINUALSAVING"), QStringLiteral("sContSaving"), RouteModeName(),
             new CComboTextDataProperty(m_pGrid, RouteModeName(), modes, m_RouteMeasMode, nullptr));
    // User id.
    const QString idText = m_UserIdVarious ? various : (m_UserId.isEmpty() ? none : m_UserId);
    namedRow(QStringLiteral("#USERID"), QStringLiteral("sUserID"), UserIdName(),
             new CEditTextProperty(m_pGrid, UserIdName(), idText, 1, nullptr));
    // Online delay.
    std::vector<IntOption> delays{{none, 0}};
    // SaveToItems tests for the same INT_MIN + 1, so the two places must change together.
    if (m_OnlineDelayVarious)
        delays.push_back({various, INT_MIN + 1});
    m_pGrid->AddRow(OnlineDelayName(),
                    new CComboIntTextProperty(m_pGrid, OnlineDelayName(), delays,
                                              m_OnlineDelayVarious ? INT_MIN + 1 : m_OnlineDelay, 1, 0, 600,
                                              this, 1));
    // Roller diameter.
    std::vector<DblOption> rollers{{DBL_MAX, none}};
    // The two extremes differ in meaning: DBL_MAX is "none" and gets saved, while -DBL_MAX says
    // that the items differ and is not saved.
    if (m_RollerDiameter == -DBL_MAX)
        rollers.push_back({-DBL_MAX, various});
    namedRow(QStringLiteral("#ROLLERDIAM"), QStringLiteral("#ROLLERDIAM"),
             WithUnit(g_strProperties.RollerDiameter, m_RollerUnit),
             new CComboDblTextProperty(m_pGrid, RollerName(), rollers, m_RollerDiameter, 1, 0.1, 1000000,
                                       nullptr, 1));
    // Line frequency.
    std::vector<DblOption> lines{{50, QStringLiteral("50")},
                                 {60, QStringLiteral("60")},
                                 {0, g_strProperties.ElM_LineFrequency_FromGlobal},
                                 {-1, g_strProperties.ElM_LineFrequency_FromCursorPos}};
    // A frequency outside the fixed list needs an option of its own: 55 is added with its text,
    // while 50, 60, 0 and -1 already have one.
    if (m_LineFrequency == -DBL_MAX)
        lines.push_back({-DBL_MAX, various});
    else if (m_LineFrequency > 0 && m_LineFrequency != 50 && m_LineFrequency != 60)
        lines.push_back({m_LineFrequency, FormatValueText(m_LineFrequency, 10)});
    auto* line = new CComboDblTextProperty(m_pGrid, LineFrequencyName(), lines, m_LineFrequency, 1, 1, 100000,
                                           this, 1);
    m_pGrid->AddRow(LineFrequencyName(), line);
    // Number of poles.
    std::vector<IntOption> poles{{g_strProperties.ElM_NumberOfPoles_Detect, 0}};
    if (m_PoleCount == INT_MAX)
        poles.push_back({various, INT_MAX});
    for (int32_t n : {2, 4, 6, 8})
        poles.push_back({FormatIntGrouped(n), n});
    auto* pole = new CComboIntTextProperty(m_pGrid, PolesName(), poles, m_PoleCount, 1, 2, 10000, this, 1);
    m_pGrid->AddRow(PolesName(), pole);
    // The enabled states are set last because both methods look up their rows in the finished
    // grid.
    OnMachineChanged();
    OnMeasPointChanged();
    m_pGrid->SetRedraw(true);
    m_pGrid->viewport()->update();
}

void CTreeOther::OnMachineChanged() {
    const int32_t on = m_pParent && m_pParent->IsMachineChecked() ? 1 : 0;
    for (const QString& name : {LineFrequencyName(), PolesName()})
        if (IPropertyItem* item = Find(name))
            item->SetEnabled(on);
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

void CTreeOther::OnMeasPointChanged() {
    if (!m_pGrid)
        return;
    IPropertyItem* mode = Find(RouteModeName());
    IPropertyItem* roller = Find(RollerName());
    if (!mode || !roller)
        return;
    const int32_t on = m_pParent && m_pParent->IsMeasPointChecked() ? 1 : 0;
    mode->SetEnabled(on);
    roller->SetEnabled(on);
    m_pGrid->viewport()->repaint();
}

void CTreeOther::OnCallback(void* sender, int32_t code) {
    (void)code;
    auto* item = dynamic_cast<CComboIntTextProperty*>(static_cast<ICallBack*>(sender));
    // The delay row has the same type and also names this page as its callback, so the type alone
    // does not identify the poles row.
    if (!item || item->GetName() != g_strProperties.ElM_NumberOfPoles)
        return;
    const int32_t v = item->GetValue();
    // INT_MAX, the marker for differing items, is odd (2147483647) and would raise the warning
    // without its own test.
    if (v != INT_MAX && v != 0 && v % 2 != 0) {
        ShowMessageBox(this, g_strProperties.ElM_NumberOfPoles_MustBeEvenNumber, g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        // The row goes back to the merged value from loading, not to the previous entry: with 4
        // loaded, entering 6 and then 7 gives 4 again.
        item->SelectValue(m_PoleCount);
        item->UpdateInGrid();
    }
}

bool CTreeOther::SaveToItems() {
    // 1, 3. The texts.
    QString shortName, userId;
    const bool writeShortName = DefiniteText(Find(ShortNameName()), shortName);
    const bool writeUserId = DefiniteText(Find(UserIdName()), userId);
    // 2. The route-path flag.
    m_UseInRoutePath = 1;
    bool writeUse = false;
    if (auto* use = dynamic_cast<CComboTextDataProperty*>(Find(UseInRoutePathName()));
        use && use->GetValue() != USE_IN_PATH_VARIOUS) {
        m_UseInRoutePath = use->GetValue();
        writeUse = true;
    }
    // 4. The online delay.
    bool writeDelay = false;
    int32_t delay = 0;
    if (auto* item = dynamic_cast<CComboIntTextProperty*>(Find(OnlineDelayName()));
        item && item->GetValue() != INT_MIN + 1) {
        delay = item->GetValue();
        writeDelay = true;
    }
    // 5. The roller diameter, stored in millimetres.
    bool writeRoller = false;
    double roller = DBL_MAX;
    if (auto* item = dynamic_cast<CComboDblTextProperty*>(Find(RollerName()));
        item && item->m_value != -DBL_MAX) {
        roller = item->m_value;
        // DBL_MAX is written unconverted, as "none". Any other diameter is converted in place, so
        // roller holds millimetres when the items are written: 2 inches become 50.8. A failed
        // conversion leaves the items' diameters alone.
        writeRoller =
            roller == DBL_MAX || (roller > 0 && ConvertUnitValue(roller, m_RollerUnit, kMillimetre));
    }
    // 6. The route mode.
    bool writeMode = false;
    int32_t mode = 0;
    if (auto* item = dynamic_cast<CComboTextDataProperty*>(Find(RouteModeName()));
        item && item->GetValue() != ROUTE_MODE_VARIOUS) {
        mode = item->GetValue();
        writeMode = true;
    }
    // 7, 8. The motor, only for machines.
    const bool machine = m_pParent && m_pParent->IsMachineChecked();
    bool writeLine = false, writePoles = false;
    double line = 0.0;
    int32_t poles = 0;
    if (auto* item = dynamic_cast<CComboDblTextProperty*>(Find(LineFrequencyName())); machine && item) {
        line = item->m_value;
        // The list choices 0 and -1 are stored as they are; the -DBL_MAX marker fails all three
        // tests.
        writeLine = line == 0 || line == -1 || line > 0;
    }
    if (auto* item = dynamic_cast<CComboIntTextProperty*>(Find(PolesName())); machine && item) {
        poles = item->GetValue();
        // The evenness test also keeps out the INT_MAX marker, while 0, the choice for detection,
        // passes.
        writePoles = poles >= 0 && poles % 2 == 0;
    }
    // 9.
    for (CBranch* item : m_Items) {
        // The grid has been read completely by now, so each item receives the same values, and a
        // field without a definite one keeps the item's own.
        if (!item || !item->GetParams())
            continue;
        if (writeShortName)
            item->SetShortName(shortName);
        if (writeUse)
            item->SetUseInRoutePath(m_UseInRoutePath);
        if (writeUserId)
            item->SetUserId(userId);
        if (writeDelay)
            item->SetDelaySecAfterMin(delay);
        if (writeRoller)
            item->SetRollerDiameter(roller);
        if (writeMode)
            item->SetContinualSaving(mode);
        if (writeLine)
            item->SetElMFlHz(line);
        if (writePoles)
            item->SetElMPoles(poles);
    }
    return true;
}
