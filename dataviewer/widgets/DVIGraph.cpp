#include "dataviewer/widgets/DVIGraph.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/layout/DvTab.h"
#include "platform/ui/Dc.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kChildWindowStyle = 0x54000000; // child, visible, clipping its siblings

} // namespace

DVIGraph::DVIGraph(DVObject* parent, const DvPlacement& placement)
    : DVObject(parent, placement), m_AutoScaleLabel(g_strCommon.AutoScale) {
    // The focus belongs to the tab, which hands the keys on.
    setFocusPolicy(Qt::NoFocus);
}

DVIGraph::~DVIGraph() = default;

int DVIGraph::UpdateData(bool) { return 0; }

int DVIGraph::DrawContent(platform::ui::Dc*, const RECT*) { return 0; }

void DVIGraph::Refresh() {
    UpdateData(false);
    update();
}

void DVIGraph::GetAreaRect(RECT& rect) {
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
}

bool DVIGraph::MoveTo(const RECT& rect) {
    const RECT r = ClampToWidgetLimit(rect);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return true;
}

bool DVIGraph::CreateGraphWnd(const RECT& rect, QWidget* parentWnd) {
    if (!Create(parentWnd, ClampToWidgetLimit(rect), kChildWindowStyle, 0))
        return false;
    return MoveTo(rect);
}

bool DVIGraph::BeginReadJson(const Json::Value& element) {
    DVObject* parent = GetParent();
    RECT rect{};
    if (!element.isObject() || !parent || !parent->GetChildRect(this, rect))
        return false;
    ReadStyle(element, true);
    return CreateGraphWnd(ShrinkRect(rect, GetStyleMargin()), GetParentWnd());
}

bool DVIGraph::HasNewData(bool force) {
    const double t = GetDataTime();
    if (!(t > m_LastDataTime) && !force)
        return false;
    m_LastDataTime = t;
    return true;
}

QString DVIGraph::FormatNumber(double x) const {
    return FormatNumberLocaleOpt(x, GetStyleNumberPrecision(), true, GetStyleSmallVal(), true, true);
}

void DVIGraph::ReadScaleModeStyle() {
    m_ScaleMode = GetStyleScaleMode();
    if (m_ScaleMode == 0)
        m_ScaleMode = 1;
    m_AutoScaleShown = GetStyleDispAutoSclBtn();
    m_AutoScaleOn = m_ScaleMode == 1;
}

void DVIGraph::SetAutoScale(bool on) {
    m_AutoScaleOn = on;
    update();
}

QString DVIGraph::ReadStateText(int state) {
    if (state == kInitialising)
        return g_strCommon.Initialization;
    if (state == kReading)
        return g_strCommon.Loading;
    return QStringLiteral("#Undefined state");
}

void DVIGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    const RECT client{0, 0, width(), height()};
    FillRectColor(&dc, client, GetStyleBackgroundColor(), false);
    if (m_ReadState != kReady) {
        DrawTextCentredWrapped(&dc, ReadStateText(m_ReadState), client, GetStyleColor(), GetFont(), 0);
        return;
    }
    RECT content = client;
    const QString title = GetStyleTitle();
    if (!title.isEmpty()) {
        const CFont* font = GetStyleTitleFont();
        const double h = GetTextSize(&dc, font, QStringLiteral("TITLE")).height();
        RECT bar = client;
        bar.bottom = bar.top + RoundToInt(1.5 * h);
        const COLORREF background = GetStyleTitleBgColor();
        FillRectColor(&dc, bar, background, false);
        content.top = bar.bottom;
        bar.left += RoundToInt(0.3 * h);
        DrawTextInRect(&dc, title, bar, GetStyleTitleColor(background), font, 0, GetStyleTitleAlign(), 2, false,
                       nullptr);
    }
    DrawContent(&dc, &content);
    const int border = GetStyleBorderSize();
    if (border > 0)
        DrawNestedFrames(&dc, client, GetStyleBorderColor(), false, border);
}

void DVIGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (!ForwardRightPressToTab(this, this, event))
            QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint p = event->position().toPoint();
    const RECT& hit = m_AutoScaleHitRect;
    if (m_AutoScaleShown && p.x() >= hit.left && p.x() < hit.right && p.y() >= hit.top && p.y() < hit.bottom) {
        SetAutoScale(!m_AutoScaleOn);
        if (IsCtrlKeyDown())
            if (auto* tab = dynamic_cast<platform::ui::WndBase*>(GetRoot()))
                PostMsg(tab->GetSafeHwnd(), DvLayoutTab::kMsgAutoScaleAll, m_AutoScaleOn ? 1 : 0,
                        intptr_t(GetSafeHwnd().value()));
    }
    if (auto* tab = dynamic_cast<QWidget*>(GetRoot()))
        tab->setFocus(Qt::MouseFocusReason);
}

void DVIGraph::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }
