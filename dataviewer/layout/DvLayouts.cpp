/*
 * Builds the tree of layout windows from JSON, places the children and paints the frames and
 * pictures behind them. DVILayout::ReadJson drives it: it takes the layout's own rectangle from
 * the parent, makes the window, creates the children, calls the subclass's Arrange to fill
 * m_Rects, and then lets each child read itself, which asks back for its place through
 * GetChildRect. m_Children and m_Rects are matched by index, so an entry without an element still
 * keeps its null place. The subclasses differ in how they arrange and in what they paint.
 */
#include "dataviewer/layout/DvLayouts.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/layout/DvElementFactory.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/layout/DvTab.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kChildWindowStyle = 0x54000000; // child, visible, clipping its siblings

} // namespace

std::unique_ptr<QImage> LoadDvPicture(const QString& path) {
    if (path.isEmpty() || !FileExists(path))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    std::unique_ptr<QImage> image;
    LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), image);
    // An image that holds nothing counts as none, so that callers need to test only the pointer
    // and the path is reported as missing.
    if (image && image->isNull())
        image.reset();
    return image;
}

QString MissingPicturePath(const QString& path, const QImage* loaded) {
    return loaded || path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// An empty path draws nothing, so the paint code can call this without a test of its own.
void DrawMissingPicture(platform::ui::Dc* dc, const RECT& rect, const QString& path, COLORREF color,
                        const CFont* font) {
    if (!path.isEmpty())
        DrawTextCentredWrapped(dc, FormatString(g_strCommon.msgFileNotFound, QDir::toNativeSeparators(path)),
                               rect, color, font, 0);
}

void DrawBorderLines(platform::ui::Dc* dc, RECT rect, COLORREF color, int width) {
    if (dc && width > 0)
        DrawNestedFrames(dc, rect, color, false, width);
}

// --- DVILayout ---

// Made in its parent's window at once: a window moved there later costs a reparenting.
DVILayout::DVILayout(DVObject* parent, const DvPlacement& placement)
    : platform::ui::Wnd<QWidget>(DvWindowOf(parent)), DVObject(parent, placement) {
    setFocusPolicy(Qt::ClickFocus);
    // The frame fills the whole window: what lies under it is not drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A child that is a widget leaves its Qt parent when it is deleted; one still there in the QWidget
// destructor would be deleted by Qt as well as by its unique_ptr.
DVILayout::~DVILayout() {
    // The children go first, while this window still stands.
    for (auto& child : m_Children)
        child.reset();
    m_Children.clear();
    m_Rects.clear();
}

// False means that no window was made and no child was read: there is no parent, the parent has no
// rectangle for this layout, or Create failed. An element that cannot be created does not make the
// whole layout fail.
bool DVILayout::ReadJson(const Json::Value& element) {
    DVObject* parent = GetParent();
    RECT rect{};
    if (!parent || !parent->GetChildRect(this, rect))
        return false;
    // The style comes before the rectangle is shrunk, because the layout margin is part of it.
    ReadStyle(element, true);
    rect = ShrinkRect(rect, GetLayoutMargin());
    // The topmost layout shows once its tree stands: each window shown into a visible parent
    // would be announced and laid out on its own.
    const bool topmost = !parent->GetParent();
    const uint32_t style = topmost ? kChildWindowStyle & ~platform::ui::WS_VISIBLE : kChildWindowStyle;
    const RECT placed = ClampToWidgetLimit(rect);
    if (!Create(GetParentWnd(), placed, style, 0))
        return false;
    // Create places a window of any extent at the rectangle already; an empty one is placed here.
    if (placed.Width() <= 0 && placed.Height() <= 0)
        MoveTo(rect);
    const Json::Value& content = DvMember(element, dvkey::kContent);
    if (content.isArray()) {
        m_Children.reserve(m_Children.size() + content.size());
        for (const Json::Value& entry : content) {
            DVObject* child = CreateDvLayoutElement(entry, this);
            // Slots passes the child's border size to the arrangement, so it has to be known
            // before Arrange, ahead of the child's full ReadJson.
            if (child)
                child->ReadBorderSizes(entry);
            m_Children.emplace_back(child);
        }
        // Must run before the children read themselves: a child layout asks for its rectangle
        // there, and with m_Rects still empty GetChildRect would refuse and the child would get no
        // window.
        Arrange();
        // In step with the entries: an array's element by index is a search of its own.
        size_t i = 0;
        for (const Json::Value& entry : content) {
            if (i >= m_Children.size())
                break;
            if (m_Children[i])
                m_Children[i]->ReadJson(entry);
            ++i;
        }
    }
    if (topmost) {
        // Again now that the children know their fonts and rows: their least heights count.
        UpdatePlacement();
        show();
    }
    return true;
}

// Follows the first entry alone, level by level; when that one is null the answer is null,
// whatever the later entries hold.
QWidget* DVILayout::GetFirstWnd() {
    return !m_Children.empty() && m_Children.front() ? m_Children.front()->GetFirstWnd() : nullptr;
}

void DVILayout::Refresh() {
    for (auto& child : m_Children)
        if (child)
            child->Refresh();
}

DVObject* DVILayout::GetChild(int index) const {
    return index >= 0 && index < GetChildCount() ? m_Children[size_t(index)].get() : nullptr;
}

RECT DVILayout::ClientRect() const { return RECT{0, 0, width(), height()}; }

void DVILayout::GetAreaRect(RECT& rect) { rect = ClientRect(); }

// On failure the rectangle is left all zero. A null child is never found, since empty places are
// skipped in the search.
bool DVILayout::GetChildRect(DVObject* child, RECT& rect) {
    rect = RECT{0, 0, 0, 0};
    const auto it = std::find_if(m_Children.begin(), m_Children.end(),
                                 [&](const std::unique_ptr<DVObject>& c) { return c && c.get() == child; });
    if (it == m_Children.end())
        return false;
    const size_t index = size_t(it - m_Children.begin());
    // There are fewer rectangles than children before the first Arrange, or after DVLayoutPos has
    // thrown its own away.
    if (index >= m_Rects.size())
        return false;
    rect = m_Rects[index];
    return true;
}

bool DVILayout::MoveTo(const RECT& rect) {
    const RECT r = ClampToWidgetLimit(rect);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return true;
}

// A 100 x 50 client with border 2 gives 2, 2, 98, 48. A window narrower than two borders gives
// right less than left, so users of the result must allow for an empty area.
RECT DVILayout::InnerRect() const {
    RECT r = ClientRect();
    const int b = GetLayoutBorderSize();
    r.left += b;
    r.top += b;
    r.right -= b;
    r.bottom -= b;
    return r;
}

// A null child still gets a slot, with present left unset by this loop, so that the rectangles
// computed from the slots keep the children's indexes.
std::vector<DvArrangeSlot> DVILayout::Slots(bool vertical) const {
    std::vector<DvArrangeSlot> out;
    out.reserve(m_Children.size());
    for (const auto& child : m_Children) {
        DvArrangeSlot slot;
        if (child) {
            slot.present = true;
            slot.placement = child->GetPlacement();
            slot.borderSize = child->GetNodeBorderSize();
            slot.minimum = vertical ? child->GetMinimumHeight() : child->GetMinimumWidth();
        }
        out.push_back(slot);
    }
    return out;
}

// Minimums 20, 30 and 0 with spacing 5, border 1 and margin 4 give, stacked, 50 + 2 * 5 + 2 * 5 =
// 70, and side by side 30 + 10 = 40. A child with no minimum still counts for the spacing.
int DVILayout::ChildrenMinimum(bool stacked, bool widths) const {
    int total = 0;
    int present = 0;
    for (const auto& child : m_Children)
        if (child) {
            const int minimum = widths ? child->GetMinimumWidth() : child->GetMinimumHeight();
            total = stacked ? total + minimum : std::max(total, minimum);
            ++present;
        }
    // Border and margin alone ask for no room, so a layout whose children need none reports 0.
    if (total <= 0)
        return 0;
    if (stacked && present > 1)
        total += GetLayoutSpacing() * (present - 1);
    return total + 2 * (GetLayoutBorderSize() + GetLayoutMargin());
}

// The fill covers the whole client area, as the opaque paint attribute requires; the border is
// drawn over it.
void DVILayout::PaintFrame(platform::ui::Dc& dc) {
    FillRectColor(&dc, ClientRect(), GetLayoutBackgroundColor(), false);
    DrawBorderLines(&dc, ClientRect(), GetLayoutBorderColor(), GetLayoutBorderSize());
}

void DVILayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    PaintFrame(dc);
}

void DVILayout::mousePressEvent(QMouseEvent* event) {
    // The tab gets a right press first; only one it does not take goes on to the default handling.
    if (event->button() == Qt::RightButton && ForwardRightPressToTab(this, this, event))
        return;
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// An accepted key is not passed on to the parent widget; QWidget's own handler would ignore the
// event and let it climb.
void DVILayout::keyPressEvent(QKeyEvent* event) { event->accept(); }

void DVILayout::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

// --- The four arrangements ---

void DVLayoutHor::ArrangeWithin(const RECT& inner) {
    // In a row the widths are shared out, so the slots carry least widths; the column in
    // DVLayoutVert asks for heights.
    m_Rects = ArrangeInRow(inner, Slots(false), GetLayoutSpacing(), false);
}

void DVLayoutHor::Arrange() { ArrangeWithin(InnerRect()); }

void DVLayoutVert::Arrange() {
    m_Rects = ArrangeInRow(InnerRect(), Slots(true), GetLayoutSpacing(), true);
}

bool DVLayoutHor_Ratio::ReadJson(const Json::Value& element) {
    // The ratio first, so that the children are placed in the box from the start.
    m_Ratio = UsableRatio(DvReadDouble(element, dvkey::kRatio).value_or(1.0));
    // The base class calls Arrange from here, which already uses m_Ratio.
    const bool made = DVILayout::ReadJson(element);
    QString path = DvReadText(element, dvkey::kBackgroundImage).value_or(QString());
    // Resolved before loading, so the path reported as missing is the one that was really tried.
    ResolvePath(path);
    m_pImage = LoadDvPicture(path);
    m_MissingImage = MissingPicturePath(path, m_pImage.get());
    return made;
}

void DVLayoutHor_Ratio::Arrange() {
    // Kept in a member because paintEvent stretches the picture over the same box.
    m_Box = RatioBox(InnerRect(), m_Ratio);
    ArrangeWithin(m_Box);
}

void DVLayoutHor_Ratio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    PaintFrame(dc);
    DrawMissingPicture(&dc, m_Box, m_MissingImage, ContrastColor(GetLayoutBackgroundColor()), GetFont());
    // The box can be empty in a very small window; the picture is then left out.
    if (m_pImage && m_Box.right > m_Box.left && m_Box.bottom > m_Box.top) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(m_Box.left, m_Box.top, m_Box.right - m_Box.left, m_Box.bottom - m_Box.top),
                          *m_pImage);
    }
}

bool DVLayoutPos::ReadJson(const Json::Value& element) {
    const bool made = DVILayout::ReadJson(element);
    m_ImagePath = DvReadText(element, dvkey::kBackgroundImage).value_or(QString());
    ResolvePath(m_ImagePath);
    m_pImage = LoadDvPicture(m_ImagePath);
    m_MissingImage = MissingPicturePath(m_ImagePath, m_pImage.get());
    m_ImageX = DvReadInt(element, dvkey::kBackgroundImageX).value_or(0);
    m_ImageY = DvReadInt(element, dvkey::kBackgroundImageY).value_or(0);
    m_BackgroundDraw = DvReadBool(element, dvkey::kBackgroundDraw).value_or(true);
    // Without its frame the parent shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, m_BackgroundDraw);
    return made;
}

void DVLayoutPos::Arrange() {
    // Gets the full client rectangle and the border size separately, unlike the other layouts,
    // which pass an area already reduced by the border.
    m_Rects = ArrangeAtPositions(ClientRect(), GetLayoutBorderSize(), Slots(false));
    // Rectangles that do not match the children one to one are dropped, so GetChildRect fails
    // rather than hand a child the place of another.
    if (m_Rects.size() != m_Children.size())
        m_Rects.clear();
}

void DVLayoutPos::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    // With the background off the border is not drawn either, as PaintFrame does both.
    if (m_BackgroundDraw)
        PaintFrame(dc);
    const RECT inner = InnerRect();
    const int b = GetLayoutBorderSize();
    if (!m_MissingImage.isEmpty()) {
        // In the picture's corner: the widgets over the picture sit mostly in its middle.
        const RECT band{b + m_ImageX, b + m_ImageY, inner.right, std::min(inner.bottom, b + m_ImageY + 60)};
        DrawMissingPicture(&dc, band, m_MissingImage, ContrastColor(GetLayoutBackgroundColor()), GetFont());
    }
    if (!m_pImage)
        return;
    painter.save();
    // The picture is drawn at its own size and may be larger than the window; the clip keeps it
    // off the border.
    painter.setClipRect(QRect(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top));
    painter.drawImage(QPoint(b + m_ImageX, b + m_ImageY), *m_pImage);
    painter.restore();
}
