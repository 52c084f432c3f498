/*
 * Gives dashboard widgets their window, their paint sequence and their mouse handling.
 * BeginReadJson turns the layout's rectangle into the window; Refresh calls the subclass's
 * UpdateData and then sees to a repaint. paintEvent shows only a state text until the read state
 * is ready; after that it fills the background, draws the title bar, leaves the rest to
 * DrawContent and puts the border on top. The automatic-scale switch ties drawing to input:
 * DrawAutoScaleButton stores the rectangle that mousePressEvent tests.
 */
#include "dataviewer/widgets/DVIGraph.h"

#include "dataviewer/layout/DvLayouts.h"
#include "dataviewer/live/DvLiveRequests.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/layout/DvTab.h"
#include "dataviewer/widgets/DvDataState.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/DefaultDetectType.h"
#include "platform/ui/Dc.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kChildWindowStyle = 0x54000000; // child, visible, clipping its siblings

} // namespace

// Made in its parent's window at once: a window moved there later costs a reparenting.
DVIGraph::DVIGraph(DVObject* parent, const DvPlacement& placement)
    : platform::ui::Wnd<QWidget>(DvWindowOf(parent)), DVObject(parent, placement),
      m_AutoScaleLabel(g_strCommon.AutoScale) {
    // The focus belongs to the tab, which hands the keys on.
    setFocusPolicy(Qt::NoFocus);
    // Every paint fills the whole window first: what lies under it is not drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DVIGraph::~DVIGraph() = default;

BEGIN_MESSAGE_MAP(DVIGraph, platform::ui::Wnd<QWidget>)
ON_MESSAGE(kMsgDvDynDataNotify, OnDynDataMessage)
ON_MESSAGE(kMsgDvCellDataNotify, OnCellDataMessage)
END_MESSAGE_MAP()

intptr_t DVIGraph::OnDynDataMessage(uintptr_t ticket, intptr_t) {
    // The cast finds the request part in a subclass that also derives from DVIDynDatReqst; for any
    // other widget the message has no effect.
    if (auto* request = dynamic_cast<DVIDynDatReqst*>(this))
        request->OnDynDataNotify(uint64_t(ticket));
    return 0;
}

intptr_t DVIGraph::OnCellDataMessage(uintptr_t ticket, intptr_t) {
    // Cell answers go to a different request base, so a widget can have either part, both or
    // neither.
    if (auto* request = dynamic_cast<DVIDynDatMultiReqst*>(this))
        request->OnCellDataNotify(uint64_t(ticket));
    return 0;
}

int DVIGraph::UpdateData(bool) {
    return 0;
}

int DVIGraph::DrawContent(platform::ui::Dc*, const RECT*) {
    return 0;
}

void DVIGraph::Refresh() {
    // The data are read before the repaint is asked for, so that the paint shows the new values.
    UpdateData(false);
    // The page's own update covers the window: asking again only finds it marked.
    if (const DVObject* root = GetRoot(); !root || !root->IsPageRepaintPending())
        update();
}

void DVIGraph::GetAreaRect(RECT& rect) {
    // The result is in screen coordinates, with right and bottom one past the last pixel: a window
    // of 100 by 50 at (10, 20) gives 10, 20, 110, 70.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
}

bool DVIGraph::MoveTo(const RECT& rect) {
    const RECT r = ClampToWidgetLimit(rect);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return true;
}

bool DVIGraph::CreateGraphWnd(const RECT& rect, QWidget* parentWnd) {
    const RECT placed = ClampToWidgetLimit(rect);
    if (!Create(parentWnd, placed, kChildWindowStyle, 0))
        return false;
    // Create places a window of any extent at the rectangle already; an empty one is placed here.
    return placed.Width() > 0 || placed.Height() > 0 || MoveTo(rect);
}

bool DVIGraph::BeginReadJson(const Json::Value& element) {
    DVObject* parent = GetParent();
    RECT rect{};
    // A widget without a parent, or one its parent has no rectangle for, fails here, before a
    // style is read or a window made.
    if (!element.isObject() || !parent || !parent->GetChildRect(this, rect))
        return false;
    // The style has to be read first: the margin that shrinks the rectangle on the next line comes
    // from it.
    ReadStyle(element, true);
    return CreateGraphWnd(ShrinkRect(rect, GetStyleMargin()), GetParentWnd());
}

bool DVIGraph::HasNewData(bool force) {
    const double t = GetDataTime();
    // The negated comparison makes a NaN time count as not new. A data time that stays at the
    // base's 0 is new once, against the initial -DBL_MAX, and after that only when forced.
    if (!(t > m_LastDataTime) && !force)
        return false;
    // A forced call stores the time even if it is older, and later calls compare with that one.
    m_LastDataTime = t;
    return true;
}

QString DVIGraph::FormatNumber(double x) const {
    return FormatNumberLocaleOpt(x, GetStyleNumberPrecision(), true, GetStyleSmallVal(), true, true);
}

void DVIGraph::ReadScaleModeStyle() {
    // A style mode of 0 is taken as 1, the automatic mode, and only mode 1 starts with the switch
    // on. With mode 2 the switch starts off and GetEffectiveScaleMode gives 2; turned on, it gives
    // 1 while m_ScaleMode stays 2, so turning it off again brings the style's mode back.
    m_ScaleMode = GetStyleScaleMode();
    if (m_ScaleMode == 0)
        m_ScaleMode = 1;
    m_AutoScaleShown = GetStyleDispAutoSclBtn();
    m_AutoScaleOn = m_ScaleMode == 1;
}

void DVIGraph::SetAutoScale(bool on) {
    // Changes this widget alone. Telling the tab is left to mousePressEvent, so a call of this
    // method does not spread to other widgets.
    m_AutoScaleOn = on;
    update();
}

QString DVIGraph::ReadStateText(int state) {
    // kNotRead has no text of its own and ends at the last line, as an unknown value does.
    if (state == kInitialising)
        return g_strCommon.Initialization;
    if (state == kReading)
        return g_strCommon.Loading;
    return QStringLiteral("Undefined state");
}

int DVIGraph::MeasureOutsidePaint(const std::function<int(platform::ui::Dc&)>& measure) {
    // Measuring needs a Dc and a Dc needs a painter, so a one-pixel image serves as the target.
    // The three objects end with the call: the measure must not keep the Dc it is given.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::ui::Dc dc(painter);
    return measure(dc);
}

int DVIGraph::TitleBarHeightFor(int lineHeight) {
    // The paint and the measuring methods share this factor, so that the bar drawn and the height
    // reserved agree. A line height of 20 gives a bar of 30.
    return RoundToInt(1.5 * lineHeight);
}

int DVIGraph::TitleBarHeight(platform::ui::Dc* dc) const {
    if (GetStyleTitle().isEmpty())
        return 0;
    int lineHeight = 0;
    QueryFontLineHeight(dc, GetStyleTitleFont(), lineHeight);
    return TitleBarHeightFor(lineHeight);
}

int DVIGraph::TitleMinimumWidth(platform::ui::Dc* dc) const {
    const QString title = GetStyleTitle();
    if (title.isEmpty())
        return 0;
    int lineHeight = 0;
    QueryFontLineHeight(dc, GetStyleTitleFont(), lineHeight);
    // The 0.3 matches the indent paintEvent puts before the title and must change with it. A line
    // height of 20 adds 2 * 6 = 12 pixels to the text's width.
    return MeasureTextWidth(dc, GetStyleTitleFont(), title, 0) + 2 * RoundToInt(0.3 * lineHeight);
}

void DVIGraph::RequestRoomWhenWider() {
    const int wanted = GetMinimumWidth();
    if (wanted == m_ArrangedMinimumWidth)
        return;
    // Remembered whether or not room is needed. If the least width grows from 80 to 120 in a
    // window 100 wide, room is asked for once; further calls with 120 stop at the test above, even
    // while the window is still too narrow.
    m_ArrangedMinimumWidth = wanted;
    if (wanted > width())
        RequestRoom(this);
}

void DVIGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    // The title's and the content's fonts are each found once for the paint.
    const SelectedFontsOfPaint fonts(dc);
    const RECT client{0, 0, width(), height()};
    // Until the data are ready the state text has the whole window, without title or border. The
    // fill is needed here too, because the window is marked as painting itself fully.
    if (m_ReadState != kReady) {
        FillRectColor(&dc, client, GetStyleBackgroundColor(), false);
        DrawTextCentredWrapped(&dc, ReadStateText(m_ReadState), client, GetStyleColor(), GetFont(), 0);
        return;
    }
    RECT content = client;
    const QString title = GetStyleTitle();
    if (title.isEmpty()) {
        FillRectColor(&dc, client, GetStyleBackgroundColor(), false);
    } else {
        const CFont* font = GetStyleTitleFont();
        // The line height of the font: what the height of a measured text would be, without measuring one.
        int lineHeight = 0;
        QueryFontLineHeight(&dc, font, lineHeight);
        const double h = lineHeight;
        RECT bar = client;
        bar.bottom = bar.top + TitleBarHeightFor(lineHeight);
        // The content starts where the bar ends. In a window lower than the bar, say 20 against
        // 30, DrawContent is handed an area whose top lies below its bottom.
        content.top = bar.bottom;
        // The background only below the bar: both colours are opaque, the bar's would cover it.
        if (bar.bottom < client.bottom)
            FillRectColor(&dc,
                          RECT{client.left, std::max(client.top, bar.bottom), client.right, client.bottom},
                          GetStyleBackgroundColor(), false);
        const COLORREF background = GetStyleTitleBgColor();
        FillRectColor(&dc, bar, background, false);
        // Only the text is indented: the bar has been filled before its left edge moves in.
        bar.left += RoundToInt(0.3 * h);
        DrawTextInRect(&dc, title, bar, GetStyleTitleColor(background), font, 0, GetStyleTitleAlign(), 2,
                       false, nullptr);
    }
    DrawContent(&dc, &content);
    // The border comes last, so that content reaching the window's edge does not cover it.
    const int border = GetStyleBorderSize();
    DrawBorderLines(&dc, client, GetStyleBorderColor(), border);
}

void DVIGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right press that is not forwarded gets QWidget's default handling, which lets it
        // travel on to the parent widget.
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
    // The left and top edges belong to the switch, the right and bottom ones do not. Until the
    // switch has been drawn once the rectangle is empty and no point hits it.
    const RECT& hit = m_AutoScaleHitRect;
    if (m_AutoScaleShown && p.x() >= hit.left && p.x() < hit.right && p.y() >= hit.top &&
        p.y() < hit.bottom) {
        SetAutoScale(!m_AutoScaleOn);
        // The tab is sent the state after the flip, 1 or 0, rather than an order to flip, so
        // widgets whose switches differ can end up alike. The handle tells it which window the
        // press came from.
        if (IsCtrlKeyDown())
            if (auto* tab = dynamic_cast<platform::ui::WndBase*>(GetRoot()))
                PostMsg(tab->GetSafeHwnd(), DvLayoutTab::kMsgAutoScaleAll, m_AutoScaleOn ? 1 : 0,
                        intptr_t(GetSafeHwnd().value()));
    }
    // Done for a left press anywhere in the widget, on the switch or not, because the widget takes
    // no focus of its own.
    if (auto* tab = dynamic_cast<QWidget*>(GetRoot()))
        tab->setFocus(Qt::MouseFocusReason);
}

void DVIGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this event in place of the second press, so two quick clicks on the switch flip it
    // twice. The call is virtual: a subclass that overrides mousePressEvent has its own version
    // run.
    mousePressEvent(event);
}

bool DVIGraph::DrawStateText(platform::ui::Dc* dc, const RECT& rect, int state) {
    if (!dc)
        return false;
    if (state == DV_STATE_OK)
        return true;
    const platform::ui::POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    DrawTextBox(dc, GetDataStateText(state), centre, GetStyleColor(), GetStyleBackgroundColor(), GetFont());
    return true;
}

bool DVIGraph::DrawDataSourceBadge(platform::ui::Dc* dc, const RECT& rect, int hAlign, int vAlign) {
    if (!dc)
        return false;
    if (!GetStyleDispDataSource())
        return true;
    // Keeps three pixels free at either edge, the high edge being exclusive: over 0 to 100,
    // alignment 1 gives 3 and alignment 3 gives 96. Any other value gives the middle, 50.
    const auto place = [](int align, int low, int high) {
        if (align == 1)
            return low + 3;
        if (align == 3)
            return high - 4;
        return (low + high) / 2;
    };
    const platform::ui::POINT anchor{place(hAlign, rect.left, rect.right),
                                     place(vAlign, rect.top, rect.bottom)};
    DrawSourceMark(dc, GetFont(), 0.6, anchor, BlendColor(GetStyleBackgroundColor(), 0xFFFFFF, 0.5),
                   GetStyleDataSource(), hAlign, vAlign);
    return true;
}

void DVIGraph::DrawAutoScaleButton(platform::ui::Dc* dc, const CFont* font, COLORREF textColor,
                                   const RECT& rect) {
    if (!dc || !m_AutoScaleShown)
        return;
    // The sizes follow from the font: a height of 20 gives a row 60 wide and c = 22 high.
    const int h = FontVisualHeight(dc, font);
    const int c = TruncToInt(1.1 * h);
    const RECT row{rect.left, rect.bottom - c, rect.left + 3 * h, rect.bottom};
    const COLORREF color = m_AutoScaleOn ? 0xCA6534 : 0x8F8F8F;
    // A shadow one pixel larger and one pixel right and down, then the shape.
    const auto withShadow = [dc, color](const RECT& r, bool round) {
        const RECT shadow{r.left, r.top, r.right + 2, r.bottom + 2};
        if (round) {
            FillEllipse(dc, shadow, 0, false, 15);
            FillEllipse(dc, r, color, false, 255);
        } else {
            FillRoundRect(dc, shadow, 0, 2, 15);
            FillRoundRect(dc, r, color, 2, 255);
        }
    };
    // Makes the track thinner than the knob. For c = 22 the inset is (22 - 7) / 2 = 7.5, cut to 7,
    // which leaves a track 8 pixels high in the middle of the row.
    const int inset = TruncToInt((c - TruncToInt(0.33 * c)) / 2.0);
    withShadow(RECT{row.left, row.top + inset, row.right, row.bottom - inset}, false);
    // The knob is a circle of diameter c over the track, at the right end when on and at the left
    // when off.
    const RECT knob = m_AutoScaleOn ? RECT{row.right - c, row.top, row.right, row.bottom}
                                    : RECT{row.left, row.top, row.left + c, row.bottom};
    withShadow(knob, true);
    DrawTextAligned(dc, m_AutoScaleLabel, platform::ui::POINT{row.left, row.top}, textColor, font, 1, 3,
                    false, nullptr);
    // The whole row takes the press, not just the thin track; the label above it does not. When
    // the switch is not shown the method returns earlier and an old rectangle stays, so
    // mousePressEvent tests m_AutoScaleShown as well.
    m_AutoScaleHitRect = row;
}

k220::PhysicalUnit DVIGraph::GetCellUnit(const CDataCell* cell, int unitSource) {
    if (!cell)
        return k220::UnitNone;
    // Only source 2 looks at the view unit, and an undefined one falls back to the cell's own
    // unit.
    if (unitSource == 2) {
        const k220::PhysicalUnit view = cell->GetViewUnit(false);
        if (!k220::IsUnitUndefined(view))
            return view;
    }
    return cell->GetUnit();
}

int DVIGraph::GetCellViewDetect(const CDataCell* cell, int unitSource) {
    if (!cell)
        return 0;
    if (unitSource == 2) {
        // The view type counts as a detection only with source 2. A dynamic cell with a type of
        // 12, outside 1 to 9, takes the default of its unit; a cell that is not dynamic keeps the
        // 12. A 0 left after that ends as 1, so 0 comes back only for a null cell.
        int detect = cell->GetViewType(false);
        // A dynamic cell without a graph-view detection of its own shows its quantity's default.
        if (cell->IsDynamic() && (detect < 1 || detect > 9))
            detect = GetDefaultDetectType(GetCellUnit(cell, unitSource));
        if (detect != 0)
            return detect;
    }
    return 1;
}

int DVIGraph::GetCellViewType(const CDataCell* cell, int unitSource) {
    if (!cell)
        return 0;
    if (unitSource == 2) {
        // Unlike GetCellViewDetect, this gives any nonzero view type back as it is, for dynamic
        // cells too.
        const int type = cell->GetViewType(false);
        if (type != 0)
            return type;
    }
    return 1;
}

int DVIGraph::GetStaticCellDetect(const CDataCell* cell, int unitSource) {
    if (!cell)
        return 0;
    // The order decides: an APS cell gets its unit's default or 1, a manual cell 0, and the
    // remaining ones their overall detection, for which the unit source does not matter.
    if (cell->IsAPS()) {
        if (unitSource == 2)
            if (const int detect = GetDefaultDetectType(GetCellUnit(cell, unitSource)); detect != 0)
                return detect;
        return 1;
    }
    if (dynamic_cast<const CDataCellManual*>(cell))
        return 0;
    return cell->GetOverallDetectType();
}
