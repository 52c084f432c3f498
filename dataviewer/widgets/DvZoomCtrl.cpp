/*
 * Builds a row of three child buttons from the element's style and turns their clicks, or the
 * plus, minus and multiply keys, into zoom calls on the IZoomable nodes under the root. Both paths
 * meet in ZoomAll; a key also holds the matching button in its pressed look until a key goes up.
 * Focus is handed on after a click, on a key release and whenever the control receives it, so that
 * the keys keep reaching the tab.
 */
#include "dataviewer/widgets/DvZoomCtrl.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "core/NumericUtils.h"
#include "dataviewer/trends/DvZoomable.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kButtonStyle = 0x5000000B; // child, visible, owner-drawn

// Every channel halved, then lifted by 90.
COLORREF PressedColorOf(COLORREF c) {
    // The result stays within 90 to 217, so no channel spills into its neighbour when they are
    // packed: 0 gives 90 and 255 gives 127 + 90 = 217. Dark colours become lighter and bright ones
    // darker, while a channel near 180 hardly changes.
    const auto channel = [c](int shift) { return ((c >> shift) & 0xFF) / 2 + 90; };
    return COLORREF(channel(0) | (channel(8) << 8) | (channel(16) << 16));
}

} // namespace

// ======== DVButton ========

DVButton::DVButton(const CFont* font, COLORREF textColour, COLORREF normalColour, COLORREF outerColour,
                   COLORREF borderColour, int borderWidth, const QString& text, std::function<void()> action,
                   bool rounded)
    : m_Text(text), m_Action(std::move(action)), m_TextColor(textColour), m_NormalColor(normalColour),
      m_OuterColor(outerColour), m_BorderColor(borderColour), m_BorderWidth(borderWidth),
      m_PressedColor(normalColour), m_Rounded(rounded) {
    if (font)
        m_Font = *font;
    // The tab keeps the focus; the button hands it back after each click.
    setFocusPolicy(Qt::NoFocus);
}

// The base class goes first, so the button is no longer down when the action runs. The focus then
// goes to the zoom control, whose focusInEvent passes it on to the tab.
void DVButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (m_Action)
        m_Action();
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void DVButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    const COLORREF background = isDown() || m_KeyPressed ? m_PressedColor : m_NormalColor;
    // The width of a "-" in the button's font serves as corner radius and as caption inset, so
    // both grow with the font. The radius is capped at 255 because it is passed as a uint8_t.
    const int r = std::max(0, GetTextSize(&dc, &m_Font, QStringLiteral("-")).width());
    RECT item{0, 0, width(), height()};
    if (m_Rounded) {
        // The whole rectangle is filled first because the corners left free by the rounding must
        // show the colour behind the button.
        FillRectColor(&dc, item, m_OuterColor, false);
        const RECT inner{item.left, item.top, item.right - 1, item.bottom - 1};
        const auto radius = uint8_t(std::min(r, 255));
        FillRoundRect(&dc, inner, background, radius, 255);
        DrawRoundRectOutline(&dc, inner, m_BorderColor, radius, m_BorderWidth);
    } else {
        FillRectColor(&dc, item, background, false);
        DrawNestedFrames(&dc, item, m_BorderColor, false, m_BorderWidth);
    }
    const RECT caption{item.left + r, item.top + r, item.right - r, item.bottom - r};
    DrawTextInRect(&dc, m_Text, caption, m_TextColor, &m_Font, 0, 2, 2, true, nullptr);
}

// ======== DVGraphZoomCtrl ========

DVGraphZoomCtrl::~DVGraphZoomCtrl() {
    DestroyButtons();
}

// Deletion is left to the event loop, so a button whose own handler is still running stays a valid
// object. The slots are nulled, which lets ReadJson and the destructor both call this.
void DVGraphZoomCtrl::DestroyButtons() {
    for (DVButton*& button : m_Buttons) {
        if (!button)
            continue;
        button->DestroyWindow();
        button->deleteLater();
        button = nullptr;
    }
}

COLORREF DVGraphZoomCtrl::OuterColor() const {
    const DVObject* parent = GetParent();
    return parent ? parent->GetNodeBackgroundColor() : GetStyleBackgroundColor();
}

// The buttons take font and colours at construction, so both a first and a repeated read build
// them anew. Each failing return comes before DestroyButtons and leaves existing buttons in place.
bool DVGraphZoomCtrl::ReadJson(const Json::Value& element) {
    if (!GetSafeHwnd()) {
        if (!BeginReadJson(element))
            return false;
    } else {
        // Read again: the window stays and takes its new place.
        RECT rect{};
        if (!element.isObject() || !GetParent() || !GetParent()->GetChildRect(this, rect))
            return false;
        ReadStyle(element, true);
        MoveTo(ShrinkRect(rect, GetStyleMargin()));
    }
    const CFont* font = GetFont();
    const COLORREF text = GetStyleColor();
    const COLORREF normal = GetStyleBackgroundColor();
    const COLORREF border = GetStyleBorderColor();
    const int borderWidth = GetStyleBorderSize();
    const bool rounded = GetStyleSpacing() > 0;
    const COLORREF outer = OuterColor();

    const int margin = GetStyleMargin();
    const RECT row{margin, margin, width() - margin, height() - margin};
    // Without spacing the gap becomes minus one border width: neighbours overlap by a border and
    // share it instead of showing a double line.
    double g = GetStyleSpacing();
    if (g < 1)
        g = -borderWidth;
    const double u = (row.right - row.left - 2 * g) / 3;
    // A row from 0 to 302 with gap 4 gives u = 98 and the buttons 0-98, 102-200 and 204-302. The
    // last edge is row.right itself, so rounding leaves no rest.
    const int edges[3][2] = {{row.left, RoundToInt(row.left + u)},
                             {RoundToInt(row.left + u + g), RoundToInt(row.left + 2 * u + g)},
                             {RoundToInt(row.left + 2 * u + 2 * g), row.right}};
    DestroyButtons();
    struct Spec {
        const char16_t* caption;
        Zoom zoom;
    };
    // This order fixes the button indexes that OnKeyDown and GetButton use.
    const Spec specs[3] = {
        {u"[+] Zoom In", Zoom::In}, {u"[-] Zoom Out", Zoom::Out}, {u"[*] Rst. Zoom", Zoom::Reset}};
    for (int i = 0; i < 3; ++i) {
        const Zoom zoom = specs[i].zoom;
        auto* button = new DVButton(
            font, text, normal, outer, border, borderWidth, QString::fromUtf16(specs[i].caption),
            [this, zoom] { ZoomAll(zoom); }, rounded);
        button->Create(this, RECT{edges[i][0], row.top, edges[i][1], row.bottom}, kButtonStyle, i + 1);
        button->setGeometry(edges[i][0], row.top, edges[i][1] - edges[i][0], row.bottom - row.top);
        button->SetPressedColor(PressedColorOf(normal));
        button->show();
        button->update();
        m_Buttons[size_t(i)] = button;
    }
    SetReadState(kReady);
    return true;
}

int DVGraphZoomCtrl::UpdateData(bool) {
    SetReadState(kReady);
    return 1;
}

void DVGraphZoomCtrl::ZoomAll(Zoom zoom) {
    DVObject* root = GetRoot();
    if (!root)
        return;
    // The nodes are gathered before the first zoom call, so the walk does not depend on the tree
    // while widgets react.
    std::vector<DVObject*> nodes;
    root->CollectDescendants(nodes);
    for (DVObject* node : nodes) {
        auto* zoomable = dynamic_cast<IZoomable*>(node);
        if (!zoomable)
            continue;
        switch (zoom) {
        case Zoom::In:
            zoomable->ZoomIn();
            break;
        case Zoom::Out:
            zoomable->ZoomOut();
            break;
        case Zoom::Reset:
            zoomable->ResetZoom();
            if (auto* w = dynamic_cast<QWidget*>(node))
                w->update();
            break;
        }
    }
}

// The repeat count is ignored: one call is one zoom step. The zoom works without buttons too; only
// the pressed look needs them.
void DVGraphZoomCtrl::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
    int pressed = -1;
    if (key == platform::ui::VK_ADD || key == platform::ui::VK_OEM_PLUS) {
        ZoomAll(Zoom::In);
        pressed = 0;
    } else if (key == platform::ui::VK_SUBTRACT || key == platform::ui::VK_OEM_MINUS) {
        ZoomAll(Zoom::Out);
        pressed = 1;
    } else if (key == platform::ui::VK_MULTIPLY) {
        ZoomAll(Zoom::Reset);
        pressed = 2;
    }
    if (pressed >= 0 && m_Buttons[size_t(pressed)]) {
        m_Buttons[size_t(pressed)]->SetKeyPressed(true);
        m_Buttons[size_t(pressed)]->update();
    }
}

// The released key is not looked at, so letting go of one clears the pressed look of all three.
void DVGraphZoomCtrl::OnKeyUp(uint32_t, uint32_t, uint32_t) {
    for (DVButton* button : m_Buttons) {
        if (!button)
            continue;
        button->SetKeyPressed(false);
        if (QWidget* parent = button->parentWidget())
            parent->setFocus(Qt::OtherFocusReason);
        button->update();
    }
}

void DVGraphZoomCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    FillRectColor(&dc, RECT{0, 0, width(), height()}, OuterColor(), false);
}

void DVGraphZoomCtrl::focusInEvent(QFocusEvent*) {
    // The comparison with this keeps a control that is itself the root from handing the focus to
    // itself.
    if (auto* tab = dynamic_cast<QWidget*>(GetRoot()); tab && tab != this)
        tab->setFocus(Qt::OtherFocusReason);
}
