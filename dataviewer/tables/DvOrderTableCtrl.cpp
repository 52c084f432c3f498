/*
 * Switches the selected order of several order tables from one place. UpdateData walks the root's
 * descendants once, borrows pointers to the tables and copies the first one's order list, which
 * then defines the buttons. DrawContent lays the buttons out and records their rectangles, so
 * clicks are answered only after a paint. Mouse and keypad both end in an index into m_Orders and
 * go through Select, which hands on the order's code instead of the index, because each table
 * looks the code up in its own list.
 */
#include "dataviewer/tables/DvOrderTableCtrl.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"

#include <QMouseEvent>

#include <algorithm>

using platform::ui::RECT;

namespace {

// The ten codes follow one another, so key - kNumpad0 is the digit: 0x63 gives 3.
constexpr uint32_t kNumpad0 = 0x60;
constexpr uint32_t kNumpad9 = 0x69;

RECT Shrunk(const RECT& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// 0 stands for no selection, as when a table's index is negative or past the end of its list.
int CodeAt(const std::vector<DVOrderDef>& orders, int index) {
    return index >= 0 && size_t(index) < orders.size() ? orders[size_t(index)].code : 0;
}

} // namespace

bool DVGraphOrdTblCtrl::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    // Read after BeginReadJson, with the widget's own style colours passed as the defaults.
    m_SelectColor = DvJsonGetColor(element, dvkey::kSelectColor, GetStyleColor());
    m_ButtonBackground = DvJsonGetColor(element, dvkey::kBtnBgClr, GetStyleBorderColor());
    m_SelectedBackground = DvJsonGetColor(element, dvkey::kSelBtnBgClr, GetStyleBorderColor());
    m_BorderColor = DvJsonGetColor(element, dvkey::kBtnBrdClr, GetStyleBorderColor());
    // Without the key the width is 0, and DrawOrderButton then draws no frame.
    m_BorderWidth = DvReadInt(element, dvkey::kBtnBrdSize).value_or(0);
    return true;
}

int DVGraphOrdTblCtrl::UpdateData(bool) {
    SetReadState(kReady);
    if (m_Scanned)
        return 1;
    // Without a root m_Scanned stays false, so the next refresh tries the search again.
    DVObject* root = GetRoot();
    if (!root)
        return 0;
    std::vector<DVObject*> elements;
    root->CollectDescendants(elements);
    m_Scanned = true;
    m_DefinitionsDiffer = false;
    m_Tables.clear();
    for (DVObject* element : elements) {
        auto* table = dynamic_cast<DVGraphOrdTbl*>(element);
        if (!table)
            continue;
        m_Tables.push_back(table);
        if (m_Tables.size() == 1) {
            m_Orders = table->GetOrders();
            continue;
        }
        const std::vector<DVOrderDef>& other = table->GetOrders();
        // The sizes are compared first because std::equal reads as many items from m_Orders as the
        // other list has. Codes must agree position by position, so {1, 2} and {2, 1} differ;
        // names are not compared.
        const bool same =
            other.size() == m_Orders.size() &&
            std::equal(other.begin(), other.end(), m_Orders.begin(),
                       [](const DVOrderDef& a, const DVOrderDef& b) { return a.code == b.code; });
        if (!same) {
            m_DefinitionsDiffer = true;
            return 0;
        }
    }
    // The tables' common selection: codes 3, 3, 3 give 3, while 3, 3, 5 give 0.
    m_SelectedCode = 0;
    for (size_t i = 0; i < m_Tables.size(); ++i) {
        const int c = CodeAt(m_Tables[i]->GetOrders(), m_Tables[i]->GetSelectedIndex());
        if (i == 0) {
            m_SelectedCode = c;
        } else if (c != m_SelectedCode) {
            m_SelectedCode = 0;
            break;
        }
    }
    return 1;
}

QString DVGraphOrdTblCtrl::GetButtonLabel(size_t i) const {
    return QLatin1Char('[') + FormatIntGrouped(int64_t(i)) + QStringLiteral("] ") + m_Orders[i].name;
}

bool DVGraphOrdTblCtrl::DrawOrderButton(platform::ui::Dc* dc, const RECT& r, const QString& label,
                                        COLORREF background, COLORREF textColor, RECT& b) const {
    const CFont* font = GetFont();
    if (!dc || !font)
        return false;
    const int w = MeasureTextWidth(dc, font, label, 0);
    const int h = CalcTextHeight(dc, font, QStringLiteral("x"), 0);
    const int p = h / 3;
    const int radius = std::max(1, h / 6);
    // With h = 15 and a text 40 wide, p is 5 and the button 50 wide; it takes the full height of
    // r.
    b = RECT{r.left, r.top, r.left + 2 * p + w, r.bottom};
    FillRoundRectAlpha(dc, b, background, uint8_t(radius), 255);
    DrawTextCentredInRect(dc, label, b, textColor, font, p);
    if (m_BorderWidth > 0)
        DrawRoundRectFrame(dc, b, m_BorderColor, uint8_t(radius), m_BorderWidth);
    return true;
}

int DVGraphOrdTblCtrl::GetMinimumHeight() {
    const CFont* font = GetFont();
    if (!font)
        return 0;
    return MeasureOutsidePaint([&](platform::ui::Dc& dc) {
        const int h = CalcTextHeight(&dc, font, QStringLiteral("X"), 0);
        // Uses the gap of 0.3 text heights that DrawContent leaves above and below the buttons,
        // and gives the buttons two text heights: h = 20 adds 2 * 6 + 40 = 52 to the margins and
        // title bar.
        return 2 * GetNodeMargin() + TitleBarHeight(&dc) + 2 * RoundToInt(0.3 * h) + 2 * h;
    });
}

int DVGraphOrdTblCtrl::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    const COLORREF color = GetStyleColor();
    const CFont* font = GetFont();
    if (m_DefinitionsDiffer)
        DrawTextCentredInRect(dc, QStringLiteral("Err. different ord. definitions in graphs DVGraphOrdTbl!"),
                              *area, color, font, 0);
    const int g = RoundToInt(0.3 * CalcTextHeight(dc, font, QStringLiteral("X"), 0));
    RECT r = Shrunk(*area, g);
    if (m_ButtonRects.size() != m_Orders.size())
        m_ButtonRects.clear();
    for (size_t i = 0; i < m_Orders.size(); ++i) {
        const bool selected = m_Orders[i].code == m_SelectedCode;
        RECT b{};
        DrawOrderButton(dc, r, GetButtonLabel(i), selected ? m_SelectedBackground : m_ButtonBackground,
                        selected ? m_SelectColor : color, b);
        // The rectangles of the first paint after the search stay the ones the mouse is tested on.
        if (i >= m_ButtonRects.size())
            m_ButtonRects.push_back(b);
        // Starts again from the inset area and moves only the left edge: with g = 6 and the area
        // at 0, a button from 6 to 56 puts the next one at 62. The row does not wrap.
        r = Shrunk(*area, g);
        r.left = b.right + g;
    }
    return 1;
}

void DVGraphOrdTblCtrl::mousePressEvent(QMouseEvent* event) {
    DVIGraph::mousePressEvent(event);
    // The sizes differ until a paint has recorded one rectangle per order; before that an index
    // into one list would not fit the other.
    if (event->button() != Qt::LeftButton || m_ButtonRects.size() != m_Orders.size())
        return;
    const QPoint p = event->position().toPoint();
    for (size_t i = 0; i < m_ButtonRects.size(); ++i) {
        const RECT& b = m_ButtonRects[i];
        if (p.x() >= b.left && p.x() < b.right && p.y() >= b.top && p.y() < b.bottom) {
            Select(m_Orders[i].code);
            return;
        }
    }
}

void DVGraphOrdTblCtrl::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
    // Tested before the subtraction, which is unsigned and would wrap for smaller keys. The keypad
    // reaches the first ten orders, and a digit past the list does nothing.
    if (key < kNumpad0 || key > kNumpad9)
        return;
    const size_t index = key - kNumpad0;
    if (index < m_Orders.size())
        Select(m_Orders[index].code);
}

void DVGraphOrdTblCtrl::Select(int code) {
    m_SelectedCode = code;
    SelectOrderInTables(code);
    update();
}

// A table that lacks the code keeps its selection. m_SelectedCode is not touched here; Select sets
// it beforehand.
void DVGraphOrdTblCtrl::SelectOrderInTables(int code) {
    for (DVGraphOrdTbl* table : m_Tables) {
        if (!table || table->GetOrders().empty())
            continue;
        const std::vector<DVOrderDef>& orders = table->GetOrders();
        const auto found = std::find_if(orders.begin(), orders.end(),
                                        [code](const DVOrderDef& o) { return o.code == code; });
        if (found == orders.end())
            continue;
        table->SetSelectedIndex(int(found - orders.begin()));
        table->update();
    }
}
