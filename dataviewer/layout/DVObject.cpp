/*
 * Gives the nodes of a dashboard tree their shared behaviour: climbing to ancestors, walking child
 * slots, placing a subtree and resolving styles. Placement runs downwards: a node asks its parent
 * for a rectangle, moves, arranges its own content, then has its children do the same. Style
 * getters run upwards from the node's own block and stop at the first node that has the value,
 * with a default at the end of the chain. The virtual methods here are mostly neutral answers for
 * a node without window or children, and the parent pointer they climb by is not owned.
 */
#include "dataviewer/layout/DVObject.h"

#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// The member object of the element, or null when it is none.
const Json::Value& SubObject(const Json::Value& element, const char* key) {
    // Static, so that the reference returned for a missing group stays valid after the call.
    static const Json::Value kNone;
    const Json::Value& found = DvMember(element, key);
    return found.isObject() ? found : kNone;
}

// Leaves the target alone when the object gives no size, so that a size from an earlier, more
// general group survives.
void ReadBorderSize(std::optional<int>& target, const Json::Value& object) {
    if (const std::optional<int> size = DvReadInt(object, dvkey::kBorderSize))
        target = size;
}

} // namespace

// The margin is not limited to the rectangle: 0..10 with margin 6 gives 6..4. ClampToWidgetLimit
// turns such a result into width 0.
platform::ui::RECT ShrinkRect(platform::ui::RECT rect, int margin) {
    rect.left += margin;
    rect.top += margin;
    rect.right -= margin;
    rect.bottom -= margin;
    return rect;
}

platform::ui::RECT ClampToWidgetLimit(platform::ui::RECT r) {
    constexpr int kMax = 16'777'215;
    r.left = std::clamp(r.left, -kMax, kMax);
    r.top = std::clamp(r.top, -kMax, kMax);
    // Needs left and top clamped already, since the bounds start from them. With left at most
    // 16,777,215 the sum left + kMax stays within int, and a right edge before the left one is
    // pulled up to it: 6..4 becomes 6..6.
    r.right = std::clamp(r.right, r.left, r.left + kMax);
    r.bottom = std::clamp(r.bottom, r.top, r.top + kMax);
    return r;
}

// Links upwards only. Walks from above reach the node once the parent's GetChild returns it.
DVObject::DVObject(DVObject* parent, const DvPlacement& placement) : m_pParent(parent), m_Placement(placement) {}

DVObject::~DVObject() = default;

bool DVObject::ReadJson(const Json::Value&) { return false; }

// Climbs together with GetParentWnd, one parent per round, until a node is a window. The null test
// ends the climb above the topmost node.
QWidget* DvWindowOf(DVObject* node) {
    if (!node)
        return nullptr;
    if (QWidget* wnd = node->OwnWindow())
        return wnd;
    return node->GetParentWnd();
}

QWidget* DVObject::GetParentWnd() const { return DvWindowOf(m_pParent); }

// A cast across to a class DVObject does not derive from, decided by the complete object. While
// this base is being constructed or destroyed it therefore finds no widget.
QWidget* DVObject::OwnWindow() { return dynamic_cast<QWidget*>(this); }

DVObject* DVObject::GetRoot() { return m_pParent ? m_pParent->GetRoot() : this; }

// Follows GetParent to the end, whereas GetRoot is virtual and lets any ancestor answer for
// itself. The style fallbacks below rely on this one.
const DVObject* DVObject::Topmost() const {
    const DVObject* node = this;
    while (node->GetParent())
        node = node->GetParent();
    return node;
}

// Appends without clearing, nearest ancestor first. Each step is a virtual call, so an override
// further up decides how the list goes on.
void DVObject::CollectAncestors(std::vector<DVObject*>& out) {
    if (!m_pParent)
        return;
    out.push_back(m_pParent);
    m_pParent->CollectAncestors(out);
}

// The path goes up and is changed in place; it stays as given when no ancestor overrides this.
void DVObject::ResolvePath(QString& path) {
    if (m_pParent)
        m_pParent->ResolvePath(path);
}

void DVObject::GetAlarmState(DVAlarmState& out) {
    out = DVAlarmState{};
    for (int i = 0; i < GetChildCount(); ++i) {
        DVObject* child = GetChild(i);
        if (!child)
            continue;
        DVAlarmState state;
        child->GetAlarmState(state);
        // With >= a later child replaces an equal one: ranks 2, 5, 5, 1 leave the third child's
        // state. It also lets a child of rank -1 replace the empty record.
        if (state.rank >= out.rank)
            out = state;
    }
}

// Belongs with GetChildCount: a class with slots overrides both. The walks here take null for an
// empty slot and skip it.
DVObject* DVObject::GetChild(int) const { return nullptr; }

void DVObject::CollectDescendants(std::vector<DVObject*>& out) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (DVObject* child = GetChild(i)) {
            out.push_back(child);
            child->CollectDescendants(out);
        }
}

// The rectangle stays as the caller set it, so it must be initialised before the call.
void DVObject::GetAreaRect(platform::ui::RECT&) {}

// False tells UpdatePlacement that this parent has no place for the child, which then stays where
// it is.
bool DVObject::GetChildRect(DVObject*, platform::ui::RECT&) { return false; }

// A node that keeps this answer ends UpdatePlacement before its Arrange and its children.
bool DVObject::MoveTo(const platform::ui::RECT&) { return false; }

// An override that does not call this version ends the forwarding for its whole subtree.
void DVObject::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (DVObject* child = GetChild(i))
            child->OnKeyDown(key, repeat, flags);
}

void DVObject::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (DVObject* child = GetChild(i))
            child->OnKeyUp(key, repeat, flags);
}

void DVObject::ReadStyle(const Json::Value& element, bool clearFirst) {
    if (clearFirst)
        m_Style.Clear();
    // Read on every node, layouts too: graph values held here are what the widgets below find when
    // they climb.
    m_Style.ReadGraphGroup(SubObject(element, dvkey::kGraphProp));
    if (IsGraph()) {
        m_Style.ReadGraphGroup(element);
    } else if (IsLayout()) {
        m_Style.ReadLayoutGroup(SubObject(element, dvkey::kLayoutProp));
        m_Style.ReadLayoutGroup(element);
    } else {
        // A node of neither kind takes style from the two groups only, not from members written
        // directly on the element.
        m_Style.ReadLayoutGroup(SubObject(element, dvkey::kLayoutProp));
    }
}

// Follows the order of ReadStyle for this one value, from the general to the specific, so the last
// size found wins. A layout with 1 in its graph group, 2 in its layout group and 3 of its own ends
// with borderSize 1, for the widgets below, and layoutBorderSize 3.
void DVObject::ReadBorderSizes(const Json::Value& element) {
    const bool graph = IsGraph();
    if (!graph && !IsLayout())
        return;
    using namespace dvkey;
    // The names bind by position, so they must keep the order of the keys.
    const auto [graphProp, layoutProp, own] = DvMembers(element, {kGraphProp, kLayoutProp, kBorderSize});
    // A group that is no object holds no size: its reads find nothing.
    ReadBorderSize(m_Style.borderSize, *graphProp);
    std::optional<int>& target = graph ? m_Style.borderSize : m_Style.layoutBorderSize;
    if (!graph)
        ReadBorderSize(target, *layoutProp);
    if (const std::optional<int> size = DvIntValue(*own))
        target = size;
}

// Climbs by virtual calls, so an ancestor's override can answer, while FindFont reads the style
// blocks alone. The font stays owned by the block it was found in; don't keep the pointer past a
// change of that block.
const CFont* DVObject::GetFont() const {
    if (m_Style.font)
        return m_Style.font.get();
    return m_pParent ? m_pParent->GetFont() : nullptr;
}

// Without a parent there is nobody to ask, so a call on the topmost node returns false and places
// nothing.
bool DVObject::UpdatePlacement() {
    DVObject* parent = GetParent();
    platform::ui::RECT rect{};
    if (!parent || !parent->GetChildRect(this, rect))
        return false;
    // The node's own margin comes off here, after the parent's share is known: 0..100 with margin
    // 5 becomes 5..95.
    if (!MoveTo(ShrinkRect(rect, GetNodeMargin())))
        return false;
    // After the move and before the children, because they ask this node for their rectangles
    // next.
    Arrange();
    bool all = true;
    // The child's call stands left of &&, so one failure does not keep the later siblings from
    // being placed.
    for (int i = 0; i < GetChildCount(); ++i)
        if (DVObject* child = GetChild(i))
            all = child->UpdatePlacement() && all;
    return all;
}

void DVObject::RequestRoom(DVObject* node) {
    DVObject* root = GetRoot();
    // The test against this ends the forwarding at the root, where the room is actually given.
    if (root && root != this) {
        root->RequestRoom(node);
        return;
    }
    if (node)
        if (DVObject* giver = node->RoomGiver())
            giver->UpdatePlacement();
}

// The topmost node is never returned, as it has no parent to place it. Say a widget sits in B, B
// in A, A in the page: B is 100 wide and needs 130, A is 300 wide and needs 260, so A is the
// giver. If A were too narrow as well, it would still be returned as the last candidate. A direct
// child of the topmost node gets null, and RequestRoom then does nothing.
DVObject* DVObject::RoomGiver() {
    DVObject* node = this;
    for (DVObject* parent = node->GetParent(); parent && parent->GetParent(); parent = parent->GetParent()) {
        node = parent;
        // A parent without a window of its own is measured by its nearest ancestor's window.
        const QWidget* window = DvWindowOf(parent);
        if (window && window->width() >= parent->GetMinimumWidth())
            return parent;
    }
    return node == this ? nullptr : node;
}

// --- Style lookups ---

template <class T> const std::optional<T>* DVObject::Find(std::optional<T> DvStyleBlock::* member) const {
    // A set value stops the climb even when it equals the default. With margin 4 on a layout and 8
    // on the page, a widget without one gets 4. The result points into that node's style block.
    for (const DVObject* node = this; node; node = node->GetParent())
        if ((node->m_Style.*member).has_value())
            return &(node->m_Style.*member);
    return nullptr;
}

// Returns a copy; the double star goes through the pointer, then the optional. T must come out the
// same from both arguments, so colour getters with a plain integer default name it.
template <class T> T DVObject::Lookup(std::optional<T> DvStyleBlock::* member, T def) const {
    const std::optional<T>* found = Find(member);
    return found ? **found : def;
}

// Fonts are held by unique_ptr, where null means unset, so they need a climb of their own. The
// pointer is only lent.
const CFont* DVObject::FindFont(std::unique_ptr<CFont> DvStyleBlock::* member) const {
    for (const DVObject* node = this; node; node = node->GetParent())
        if (node->m_Style.*member)
            return (node->m_Style.*member).get();
    return nullptr;
}

QString DVObject::GetStyleTitle() const { return Lookup(&DvStyleBlock::title, QString()); }

COLORREF DVObject::GetStyleTitleColor(COLORREF background) const {
    if (const auto* found = Find(&DvStyleBlock::titleColor))
        return **found;
    // Without a set colour the title contrasts with what it is drawn on. Black is 0 and a valid
    // background, which is why -1 marks a missing one.
    return ContrastColor(background == static_cast<COLORREF>(-1) ? GetStyleTitleBgColor() : background);
}

// The fallback skips the nodes between: a border colour set on a middle layout does not colour the
// titles below it, the topmost node's does.
COLORREF DVObject::GetStyleTitleBgColor() const {
    if (const auto* found = Find(&DvStyleBlock::titleBgColor))
        return **found;
    return Topmost()->m_Style.borderColor.value_or(0);
}

// Falls back to the topmost node's font, not the nearest, so a general font on a middle layout
// leaves titles alone. The result can be null.
const CFont* DVObject::GetStyleTitleFont() const {
    const CFont* font = FindFont(&DvStyleBlock::titleFont);
    return font ? font : Topmost()->GetFont();
}

// Defaults stand in the getters, not in the style block, so that an unset value stays
// distinguishable and the climb goes on.
int DVObject::GetStyleTitleAlign() const { return Lookup(&DvStyleBlock::titleAlign, 1); }
int DVObject::GetStyleNumberPrecision() const { return Lookup(&DvStyleBlock::numberPrecision, 1); }
bool DVObject::GetStyleSmallVal() const { return Lookup(&DvStyleBlock::smallVal, false); }
int DVObject::GetStyleMargin() const { return Lookup(&DvStyleBlock::margin, 0); }
int DVObject::GetStyleSpacing() const { return Lookup(&DvStyleBlock::spacing, 0); }
int DVObject::GetStyleBorderSize() const { return Lookup(&DvStyleBlock::borderSize, 0); }
COLORREF DVObject::GetStyleBorderColor() const { return Lookup<COLORREF>(&DvStyleBlock::borderColor, 0); }
COLORREF DVObject::GetStyleColor() const { return Lookup<COLORREF>(&DvStyleBlock::color, 0); }
COLORREF DVObject::GetStyleBackgroundColor() const { return Lookup(&DvStyleBlock::backgroundColor, kWhite); }
COLORREF DVObject::GetStyleHdrBgColor(COLORREF def) const { return Lookup(&DvStyleBlock::hdrBgColor, def); }
double DVObject::GetStyleHdrHeightCoef() const { return Lookup(&DvStyleBlock::hdrHeightCoef, 3.5); }
double DVObject::GetStyleRowHeightCoef() const { return Lookup(&DvStyleBlock::rowHeightCoef, 2.5); }

// Only a plot background is inherited. A plain background set on a middle layout changes
// GetStyleBackgroundColor below it but not this fallback.
COLORREF DVObject::GetStylePlotBackgroundColor() const {
    if (const auto* found = Find(&DvStyleBlock::plotBackgroundColor))
        return **found;
    return Topmost()->m_Style.backgroundColor.value_or(kWhite);
}

COLORREF DVObject::GetStylePlotColor() const {
    if (const auto* found = Find(&DvStyleBlock::plotColor))
        return **found;
    return Topmost()->m_Style.color.value_or(0);
}

COLORREF DVObject::GetStylePlotFillColor() const {
    return Lookup<COLORREF>(&DvStyleBlock::plotFillColor, 0xA9A9A9);
}
int DVObject::GetStylePlotLineSize() const { return Lookup(&DvStyleBlock::plotLineSize, 1); }

// Falls back to the nearest general font, unlike titles and small plots, which take the topmost
// node's.
const CFont* DVObject::GetStylePlotFont() const {
    const CFont* font = FindFont(&DvStyleBlock::plotFont);
    return font ? font : GetFont();
}

const CFont* DVObject::GetStyleSmallPlotFont() const {
    const CFont* font = FindFont(&DvStyleBlock::smallPlotFont);
    return font ? font : Topmost()->GetFont();
}

COLORREF DVObject::GetStyleGridClr() const { return Lookup<COLORREF>(&DvStyleBlock::gridClr, 0xC8C8C8); }
int DVObject::GetStyleGridLineSize() const { return Lookup(&DvStyleBlock::gridLineSize, 1); }
bool DVObject::GetStyleDispGrid() const { return Lookup(&DvStyleBlock::dispGrid, true); }

// A palette is inherited whole: a nearer one replaces the farther without merging, even when it is
// empty.
std::vector<COLORREF> DVObject::GetStyleColorPalette() const {
    return Lookup(&DvStyleBlock::colorPalette, std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000});
}

// Unit, count and flag travel as one record, so a nearer interval hides all of a farther one.
DvTimeInterval DVObject::GetStyleTimeInterval() const {
    return Lookup(&DvStyleBlock::timeInterval, DvTimeInterval{DV_INTERVAL_YEARS, 1, false});
}

int DVObject::GetStyleDataSource() const { return Lookup(&DvStyleBlock::dataSource, 1); }
int DVObject::GetStyleUnitSource() const { return Lookup(&DvStyleBlock::unitSource, 1); }
bool DVObject::GetStyleDispAlarmColor() const { return Lookup(&DvStyleBlock::dispAlarmColor, false); }
bool DVObject::GetStyleDispLimitValue() const { return Lookup(&DvStyleBlock::dispLimitValue, false); }
bool DVObject::GetStyleDispLegend() const { return Lookup(&DvStyleBlock::dispLegend, true); }
QString DVObject::GetStyleLegendDispBtn() const { return Lookup(&DvStyleBlock::legendDispBtn, QString()); }
bool DVObject::GetStyleDispDataSource() const { return Lookup(&DvStyleBlock::dispDataSource, false); }
bool DVObject::GetStyleDispDbgInf() const { return Lookup(&DvStyleBlock::dispDbgInf, false); }
int DVObject::GetStyleRtRldIntDynSec() const { return Lookup(&DvStyleBlock::rtRldIntDynSec, 60); }
bool DVObject::GetStyleCompact() const { return Lookup(&DvStyleBlock::compact, false); }
int DVObject::GetStyleAlign() const { return Lookup(&DvStyleBlock::align, 1); }
int DVObject::GetStyleValign() const { return Lookup(&DvStyleBlock::valign, 1); }
int DVObject::GetStyleScaleMode() const { return Lookup(&DvStyleBlock::scaleMode, 2); }
bool DVObject::GetStyleDispAutoSclBtn() const { return Lookup(&DvStyleBlock::dispAutoSclBtn, true); }
bool DVObject::GetStyleAlwaysDispZeroX() const { return Lookup(&DvStyleBlock::alwaysDispZeroX, false); }
bool DVObject::GetStyleAlwaysDispMinmaxX() const { return Lookup(&DvStyleBlock::alwaysDispMinmaxX, false); }
bool DVObject::GetStyleClickable() const { return Lookup(&DvStyleBlock::clickable, false); }

// Read from this node alone: a layout without a size inside one with border 2 gets 0, not 2.
int DVObject::GetLayoutBorderSize() const { return m_Style.layoutBorderSize.value_or(0); }
COLORREF DVObject::GetLayoutBorderColor() const { return Lookup<COLORREF>(&DvStyleBlock::layoutBorderColor, 0); }
COLORREF DVObject::GetLayoutBackgroundColor() const {
    return Lookup(&DvStyleBlock::layoutBackgroundColor, kWhite);
}
int DVObject::GetLayoutMargin() const { return m_Style.layoutMargin.value_or(0); }
int DVObject::GetLayoutSpacing() const { return m_Style.layoutSpacing.value_or(0); }

// Graph is asked first, as in ReadStyle and ReadBorderSizes, so reading and lookup agree on a
// node's kind.
COLORREF DVObject::GetNodeBackgroundColor() const {
    return IsGraph() ? GetStyleBackgroundColor() : IsLayout() ? GetLayoutBackgroundColor() : kWhite;
}
COLORREF DVObject::GetNodeBorderColor() const {
    return IsGraph() ? GetStyleBorderColor() : IsLayout() ? GetLayoutBorderColor() : 0;
}
int DVObject::GetNodeBorderSize() const {
    return IsGraph() ? GetStyleBorderSize() : IsLayout() ? GetLayoutBorderSize() : 0;
}
// UpdatePlacement takes this off the node's rectangle. A style margin of 4 held by a layout
// applies to the graphs below it, while the layout itself uses its layoutMargin.
int DVObject::GetNodeMargin() const { return IsGraph() ? GetStyleMargin() : IsLayout() ? GetLayoutMargin() : 0; }
int DVObject::GetNodeSpacing() const {
    return IsGraph() ? GetStyleSpacing() : IsLayout() ? GetLayoutSpacing() : 0;
}
