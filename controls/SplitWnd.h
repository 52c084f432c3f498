#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>
#include <QWidget>

class QPainter;

// The three rectangles of a split layout: the first pane, the bar and the second pane.
struct SplitPaneRects {
    platform::ui::RECT first;
    platform::ui::RECT bar;
    platform::ui::RECT second;
};

// A thin bar between two panes of a common parent. The split position is a ratio of the
// parent's size; the bar lays out both panes and itself from it, by exact rectangles, so no
// layout manager is used. The owner calls LayoutPanes from its resize handling.
class CSplitWnd : public platform::ui::Wnd<QWidget> {
public:
    CSplitWnd(QWidget* firstPane, QWidget* secondPane, double ratio);

    void LayoutPanes(int width, int height);
    void Relayout();
    void SetRatio(double ratio);
    double GetRatio() const { return m_dRatio; }
    void SetSecondPane(QWidget* pane);
    QWidget* GetSecondPane() const { return m_pSecondPane; }
    QWidget* GetFirstPane() const { return m_pFirstPane; }
    bool IsDragging() const { return m_nDragging != 0; }

    // The ratio of a point in global coordinates within the parent's rectangle there.
    virtual double PointToRatio(QPoint globalPoint, const QRect& parentRect) const = 0;
    virtual SplitPaneRects GetPaneRects(int width, int height) const = 0;
    // The cursor id for a point in the bar's coordinates.
    virtual int GetSplitCursor(QPoint point) const = 0;
    virtual void PaintDecoration(QPainter& painter) { (void)painter; }

protected:
    // True when the press was taken by the bar for something other than a drag.
    virtual bool OnBarPress(QPoint point) {
        (void)point;
        return false;
    }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    double m_dRatio = 0;

private:
    QPointer<QWidget> m_pFirstPane;
    QPointer<QWidget> m_pSecondPane;
    int m_nDragging = 0;
};

// A vertical bar between a left and a right pane.
class CVSplitWnd : public CSplitWnd {
public:
    using CSplitWnd::CSplitWnd;
    double PointToRatio(QPoint globalPoint, const QRect& parentRect) const override;
    SplitPaneRects GetPaneRects(int width, int height) const override;
    int GetSplitCursor(QPoint point) const override;
};

// A horizontal bar between an upper and a lower pane.
class CHSplitWnd : public CSplitWnd {
public:
    using CSplitWnd::CSplitWnd;
    double PointToRatio(QPoint globalPoint, const QRect& parentRect) const override;
    SplitPaneRects GetPaneRects(int width, int height) const override;
    int GetSplitCursor(QPoint point) const override;
};

// A vertical bar with an arrow button that collapses the left pane and brings it back.
class CBtnVSplitWnd : public CVSplitWnd {
public:
    using CVSplitWnd::CVSplitWnd;

    void CollapseFirstPane();
    double GetSavedRatio() const { return m_dSavedRatio; }
    // The ratio at which the left pane of a parent of the width is the pane width wide.
    static double RatioOfFirstPane(int paneWidth, int width);

    SplitPaneRects GetPaneRects(int width, int height) const override;
    int GetSplitCursor(QPoint point) const override;
    void PaintDecoration(QPainter& painter) override;
    // The arrow button's area in the bar's coordinates.
    platform::ui::RECT ArrowRect() const;

protected:
    bool OnBarPress(QPoint point) override;

private:
    // The ratio that leaves the left pane empty and the bar at the left edge.
    double CollapsedRatio() const;

    double m_dSavedRatio = -1;
};
