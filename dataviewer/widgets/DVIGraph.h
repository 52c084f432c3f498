#pragma once

#include "dataviewer/layout/DVObject.h"

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <functional>

namespace platform::ui {
class Dc;
}
class CDataCell;
class CFont;

// The base of every dashboard widget: its child window inside the rectangle its layout gives
// it, the common painting (background, reading state, title bar, frame) around the content,
// the new-data test, the automatic-scale switch and the alarm state it reports upward.
class DVIGraph : public platform::ui::Wnd<QWidget>, public DVObject {
    DECLARE_MESSAGE_MAP()
public:
    enum ReadState { kNotRead = 0, kInitialising = 1, kReading = 2, kReady = 3 };

    DVIGraph(DVObject* parent, const DvPlacement& placement);
    ~DVIGraph() override;

    virtual int GetKindCode() const { return 0; }
    // Re-reads the widget's data; the base reads nothing.
    virtual int UpdateData(bool force);
    // The widget's own content within the area.
    virtual int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area);
    // The newest time of the widget's data.
    virtual double GetDataTime() { return 0; }

    bool IsGraph() const override { return true; }
    QWidget* OwnWindow() override { return this; }
    void Refresh() override;
    void GetAlarmState(DVAlarmState& out) override { out = m_AlarmState; }
    void GetAreaRect(platform::ui::RECT& rect) override;
    bool MoveTo(const platform::ui::RECT& rect) override;

    bool CreateGraphWnd(const platform::ui::RECT& rect, QWidget* parentWnd);
    void SetReadState(int state) { m_ReadState = state; }
    int GetReadState() const { return m_ReadState; }
    // True, the time kept, when the data time is newer than the last one seen, or when forced.
    bool HasNewData(bool force);
    // With new data, the reading state while the reload of the style's data source runs; ready
    // after. 1.
    template <class FromDatabase, class RealTime>
    int ReloadBySource(bool force, FromDatabase&& fromDatabase, RealTime&& realTime) {
        if (HasNewData(force)) {
            SetReadState(kReading);
            if (GetStyleDataSource() == 2)
                realTime();
            else
                fromDatabase();
        }
        SetReadState(kReady);
        return 1;
    }
    double GetLastDataTime() const { return m_LastDataTime; }
    // The number in the style's significant digits and small-value rule, the locale's separators.
    QString FormatNumber(double x) const;
    // "scale_mode" and "disp_auto_scl_btn" into the scale mode and the switch.
    void ReadScaleModeStyle();
    int GetEffectiveScaleMode() const { return m_AutoScaleOn ? 1 : m_ScaleMode; }
    int GetScaleMode() const { return m_ScaleMode; }
    bool IsAutoScaleShown() const { return m_AutoScaleShown; }
    bool IsAutoScaleOn() const { return m_AutoScaleOn; }
    void SetAutoScale(bool on);
    void SetAlarmState(const DVAlarmState& state) { m_AlarmState = state; }
    const platform::ui::RECT& GetAutoScaleHitRect() const { return m_AutoScaleHitRect; }

    // The data-state text boxed on the centre of the rectangle; nothing for the state OK.
    // False without a context.
    bool DrawStateText(platform::ui::Dc* dc, const platform::ui::RECT& rect, int state);
    // "DB" or "RT" at the corner or edge of the rectangle the alignments pick, when the style
    // asks for it. False without a context.
    bool DrawDataSourceBadge(platform::ui::Dc* dc, const platform::ui::RECT& rect, int hAlign, int vAlign);
    // The switch in the lower-left corner of the rectangle with its label above, when shown;
    // it keeps its hit rectangle.
    void DrawAutoScaleButton(platform::ui::Dc* dc, const CFont* font, COLORREF textColor,
                             const platform::ui::RECT& rect);

    // The cell routines, by the style's unit source (1 default, 2 view).
    static k220::PhysicalUnit GetCellUnit(const CDataCell* cell, int unitSource);
    static int GetCellViewDetect(const CDataCell* cell, int unitSource);
    static int GetCellViewType(const CDataCell* cell, int unitSource);
    static int GetStaticCellDetect(const CDataCell* cell, int unitSource);

protected:
    // The first steps every widget's ReadJson takes: the parent's rectangle, the style, the
    // margin and the window. False when any of them fails.
    bool BeginReadJson(const Json::Value& element);
    void paintEvent(QPaintEvent* event) override;
    // The switch flips on a left press in it (with Ctrl for every widget of the tab), and the
    // focus goes to the tab; a right press opens the tab's menu.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The height of the title bar above the content; 0 without a title.
    int TitleBarHeight(platform::ui::Dc* dc) const;
    // The title bar's height for its font's line height.
    static int TitleBarHeightFor(int lineHeight);
    // The title's width with its indent on the left and as much on the right; 0 without a title.
    int TitleMinimumWidth(platform::ui::Dc* dc) const;
    // The widest of the least widths given so far: a text that comes back narrower leaves the
    // layout be, so that values changing every tick do not place their row again every tick.
    int WidestSoFar(int width) {
        m_WidestMinimumWidth = std::max(m_WidestMinimumWidth, width);
        return m_WidestMinimumWidth;
    }
    // After new data: a least width grown past the window's width has the nearest layout that
    // has the room place its children again; a narrower or as wide one changes no layout.
    void RequestRoomWhenWider();
    // What the measure gives on a context of an image, whose font metrics are a paint's, for
    // sizes wanted outside a paint.
    static int MeasureOutsidePaint(const std::function<int(platform::ui::Dc&)>& measure);
    // The text of a reading state that is not ready.
    static QString ReadStateText(int state);
    // The live answers posted to the window, handed to the widget's request part.
    intptr_t OnDynDataMessage(uintptr_t ticket, intptr_t);
    intptr_t OnCellDataMessage(uintptr_t ticket, intptr_t);

    QString m_AutoScaleLabel;
    platform::ui::RECT m_AutoScaleHitRect{};

private:
    int m_ReadState = kNotRead;
    int m_WidestMinimumWidth = 0;
    int m_ArrangedMinimumWidth = 0;
    double m_LastDataTime = -DBL_MAX;
    int m_ScaleMode = 1;
    bool m_AutoScaleShown = false;
    bool m_AutoScaleOn = true;
    DVAlarmState m_AlarmState;
};
