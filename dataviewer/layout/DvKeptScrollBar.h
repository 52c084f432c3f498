#pragma once

#include <QImage>
#include <QScrollBar>

// A scroll bar of a dashboard. Every repaint of the widget under it repaints it too, mostly
// unchanged: while the mouse is away from it, its picture is kept and drawn anew only when what
// it shows changed.
class DvKeptScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown {
        QSize size;
        qreal ratio = 0;
        int state = 0;
        int minimum = 0;
        int maximum = 0;
        int position = 0;
        int pageStep = 0;
        const QStyle* style = nullptr;
        qint64 palette = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown m_Shown;
    QImage m_Picture;
};
