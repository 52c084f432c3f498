// The 2D Settings tab of the tree-item dialog.
#include "dialogs/tree/Tree2dDisplaySettings.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "model/cells/BandQueries.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <climits>

using namespace platform::ui;

namespace {

// Marks a word that stands for a state and not for a number. ParseClearanceValue compares texts
// with the result, so both directions have to build them here.
QString Bracketed(const QString& text) {
    return QStringLiteral("< ") + text + QStringLiteral(" >");
}

// The box read from an item; the scratch values stand for a box that cannot be read.
struct ClearanceBox {
    int32_t enable = 0;
    double values[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};

    // Fills the flag and the four numbers through references, in the given unit. The order is the
    // one of the grid rows: centre X, centre Y, width, height.
    void Read(const CBranch* item, const k220::PhysicalUnit& unit) {
        item->GetBrgRect(unit, enable, values[0], values[1], values[2], values[3]);
    }
};

} // namespace

// Two extreme values serve as marks: DBL_MAX for no value and -DBL_MAX for items that differ. The
// exact comparison works because the marks are assigned and never calculated. Other values are
// formatted with the user's precision.
QString Tree2dDisplaySettings::ClearanceText(double value) {
    if (value == DBL_MAX)
        return Bracketed(g_strCommon.None2);
    if (value == -DBL_MAX)
        return Bracketed(g_strCommon.Various);
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// Both tables are static, so the returned pointer stays valid after the call. The frame only
// reserves the place that BuildGrid gives to the grid.
const DialogTemplate* Tree2dDisplaySettings::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 441, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// Keeps a pointer to the caller's vector and no copy, so the vector has to outlive this dialog.
Tree2dDisplaySettings::Tree2dDisplaySettings(const std::vector<CBranch*>& items, CTreeDlg* parent)
    : Dialog(Template(), nullptr), m_pItems(&items), m_pParent(parent) {
    // Read once, so that the values are shown and saved in the same unit.
    GetUnitSettingForQuantity(m_DisplayUnit, 2);
}

Tree2dDisplaySettings::~Tree2dDisplaySettings() {
    delete m_pGrid;
    m_pGrid = nullptr;
}

bool Tree2dDisplaySettings::OnInitDialog() {
    Dialog::OnInitDialog();
    // A second call must not run BuildGrid again, which would add every row a second time.
    if (m_bInitialised)
        return true;
    BuildGrid();
    m_bInitialised = true;
    if (m_pGrid)
        m_pGrid->setFocus(Qt::OtherFocusReason);
    // False follows the Win32 convention for a dialog that has set the focus itself.
    return false;
}

// Merges the boxes and directions of all items into one set of rows, where a value that is not
// common to all shows as differing.
void Tree2dDisplaySettings::BuildGrid() {
    if (!m_pGrid) {
        RECT rect;
        // Without the frame there is no grid, and the methods that use it test for that.
        if (!GetDialogItemRect(this, IDC_GRID_FRAME, rect))
            return;
        m_pGrid = new CPropertyGridCtrl(rect, this, 1, 0.4, 0.25);
    }
    // 2. The common box.
    int32_t display = 0;
    double values[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    bool first = true;
    if (m_pItems)
        for (const CBranch* item : *m_pItems) {
            if (!item)
                continue;
            ClearanceBox box;
            box.Read(item, m_DisplayUnit);
            // Brought to 0 or 1, so that two different non-zero flags count as equal and INT_MAX
            // is free to mean mixed.
            const int32_t enable = box.enable ? 1 : 0;
            if (first) {
                display = enable;
                for (int i = 0; i < 4; ++i)
                    values[i] = box.values[i];
                first = false;
                continue;
            }
            if (enable != display)
                display = INT_MAX;
            // A difference, once found, stays. For 10, 10, 12, 10 the third item sets -DBL_MAX,
            // and the fourth differs from that mark and sets it again.
            for (int i = 0; i < 4; ++i)
                if (box.values[i] != values[i])
                    values[i] = -DBL_MAX;
        }
    // 3. The box rows.
    const QString various = Bracketed(g_strCommon.Various);
    const QString suffix = QStringLiteral(" [") + UnitToText(m_DisplayUnit) + QStringLiteral("]");
    m_pGrid->AddItem(new CSeparatorProperty(m_pGrid, g_strCommon.BearingShape));
    std::vector<TextDataOption> switches;
    // The entry for differing items is offered only when they do differ; leaving it chosen keeps
    // each item's own flag.
    if (display == INT_MAX)
        switches.push_back({various, INT_MAX});
    switches.push_back({g_strCommon.Yes, 1});
    switches.push_back({g_strCommon.No, 0});
    m_pGrid->AddItemWithId(new CComboTextDataProperty(m_pGrid, g_strCommon.Display, switches, display, this),
                           ID_DISPLAY, 1, QString());
    const QString names[4] = {
        g_strCommon.Center + QStringLiteral(" ") + g_strChannelSensors.Channel_3D_X + suffix,
        g_strCommon.Center + QStringLiteral(" ") + g_strChannelSensors.Channel_3D_Y + suffix,
        g_strCommon.Width + suffix,
        g_strCommon.Height + suffix,
    };
    // The index doubles as the row's id, and SaveToItems reads the values back by the same
    // numbers.
    for (int i = 0; i < 4; ++i)
        m_pGrid->AddItemWithId(new CEditTextProperty(m_pGrid, names[i], ClearanceText(values[i]), 1, nullptr),
                               i, 1, QString());
    // Has to follow the loop, since it does nothing until all four value rows exist.
    UpdateClearanceEnabling();
    // 4. The direction.
    m_pGrid->AddItem(new CSeparatorProperty(m_pGrid, g_strCommon.Other));
    int32_t direction = 1;
    first = true;
    if (m_pItems)
        for (const CBranch* item : *m_pItems) {
            if (!item)
                continue;
            int32_t dir = 1;
            item->GetDirRot(dir);
            // The first item sets the direction and later ones are compared with it. INT_MAX
            // equals none of the offered directions, so a mixed result stays mixed.
            if (first) {
                direction = dir;
                first = false;
            } else if (dir != direction) {
                direction = INT_MAX;
            }
        }
    std::vector<TextDataOption> directions;
    if (direction == INT_MAX)
        directions.push_back({various, INT_MAX});
    directions.push_back({g_strCommon.None, 1});
    directions.push_back({g_strCommon.RotDir_CW, 2});
    directions.push_back({g_strCommon.RotDir_CCW, 3});
    m_pGrid->AddItemWithId(
        new CComboTextDataProperty(m_pGrid, g_strCommon.RotDir, directions, direction, this), ID_DIRECTION, 1,
        QString());
}

// The four value rows can be edited only while the display is set to Yes; No and the mixed state
// both disable them. All rows are looked up before the first one is changed, so an incomplete grid
// is left as it is.
void Tree2dDisplaySettings::UpdateClearanceEnabling() {
    if (!m_pGrid)
        return;
    auto* display = dynamic_cast<CComboTextDataProperty*>(m_pGrid->FindItemById(ID_DISPLAY));
    if (!display)
        return;
    for (int id = ID_CENTER_X; id <= ID_HEIGHT; ++id)
        if (!m_pGrid->FindItemById(id))
            return;
    const int on = display->GetValue() == 1 ? 1 : 0;
    for (int id = ID_CENTER_X; id <= ID_HEIGHT; ++id)
        m_pGrid->SetItemEnabledById(id, on);
}

// Both combo boxes report here, and only the display switch has an effect on other rows. The
// sender must have been passed as an ICallBack pointer, because the static cast from void takes
// that for granted.
void Tree2dDisplaySettings::OnCallback(void* sender, int32_t code) {
    (void)code;
    auto* item = dynamic_cast<IPropertyItem*>(static_cast<ICallBack*>(sender));
    if (!item || item->GetId() != ID_DISPLAY)
        return;
    UpdateClearanceEnabling();
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

// Turns a row's text back into a value or a mark: "12.5" gives 12.5, the bracketed word for none
// gives DBL_MAX, the one for differing items gives -DBL_MAX.
double Tree2dDisplaySettings::ParseClearanceValue(int id) const {
    auto* item = m_pGrid ? dynamic_cast<CEditTextProperty*>(m_pGrid->FindItemById(id)) : nullptr;
    if (!item)
        return DBL_MAX;
    const QString text = item->GetText();
    if (text == Bracketed(g_strCommon.None2))
        return DBL_MAX;
    if (text == Bracketed(g_strCommon.Various))
        return -DBL_MAX;
    // A text that is no number leaves each item's own value.
    double value = 0.0;
    return ParseDoubleText(text, value) ? value : -DBL_MAX;
}

// Writes the grid back to the items. INT_MAX and -DBL_MAX mean that an item keeps what it has, and
// everything starts out that way, so a missing row changes nothing.
void Tree2dDisplaySettings::SaveToItems() {
    if (!m_pItems)
        return;
    int32_t display = INT_MAX;
    double values[4] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    if (m_pGrid) {
        auto* item = dynamic_cast<CComboTextDataProperty*>(m_pGrid->FindItemById(ID_DISPLAY));
        // The box is read only if the switch and all four value rows are there; the direction
        // below does not depend on them.
        bool all = item != nullptr;
        for (int id = ID_CENTER_X; id <= ID_HEIGHT; ++id)
            all = all && m_pGrid->FindItemById(id);
        if (all) {
            display = item->GetValue();
            for (int i = 0; i < 4; ++i)
                values[i] = ParseClearanceValue(i);
        }
    }
    int32_t direction = INT_MAX;
    if (auto* item =
            m_pGrid ? dynamic_cast<CComboTextDataProperty*>(m_pGrid->FindItemById(ID_DIRECTION)) : nullptr)
        direction = item->GetValue();
    // False when the switch and all four values are to be kept; the boxes are then not written at
    // all.
    bool anyValue = display != INT_MAX;
    for (double v : values)
        anyValue = anyValue || v != -DBL_MAX;
    for (CBranch* item : *m_pItems) {
        if (!item || !item->GetParams())
            continue;
        ClearanceBox box;
        // Read again in the unit used for writing, so that kept values can be mixed with the
        // entered ones.
        box.Read(item, m_DisplayUnit);
        if (anyValue) {
            const int32_t enable = display == INT_MAX ? box.enable : (display == 1 ? 1 : 0);
            double out[4];
            // If only the width was entered, as 5, an item with 1, 2, 3, 4 gets 1, 2, 5, 4.
            // DBL_MAX is not a mark for keeping: it is written and replaces the item's value.
            for (int i = 0; i < 4; ++i)
                out[i] = values[i] != -DBL_MAX ? values[i] : box.values[i];
            item->SetBrgRect(enable, m_DisplayUnit, out[0], out[1], out[2], out[3]);
        }
        if (direction != INT_MAX)
            item->SetDirRot(direction);
    }
}
