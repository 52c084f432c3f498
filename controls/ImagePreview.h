#pragma once

#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPushButton>
#include <QRect>

// The previews of the icon and picture dialogs. Both fit the picture into their rectangle
// with its proportions kept, enlarging small pictures too, centre it across, show magenta as
// the white background and frame the rectangle in black.

// Where the w x h picture goes in the W x H rectangle at (0, 0).
QRect PreviewPlacement(int W, int H, int w, int h);
// White, the keyed picture (none: nothing) and the black frame.
void DrawPreview(QPainter& painter, const QRect& rect, const QImage* keyed);

// A child window painted from a picture of its own size.
class CMyCanvas : public platform::ui::Wnd<QWidget> {
public:
    explicit CMyCanvas(QWidget* parent = nullptr);

    // Draws the picture (none: the empty white rectangle) into the memory picture and repaints.
    void ShowImage(const QImage* picture);
    const QImage& GetMemoryImage() const { return m_memory; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_memory;
    QImage m_keyed;
    bool m_hasPicture = false;
};

// An owner-drawn button that draws a private copy of one picture fitted into itself.
class CMyImageButton : public QPushButton {
public:
    explicit CMyImageButton(QWidget* parent = nullptr);

    // A copy of the picture; none (or a null picture) drops the copy.
    void SetImage(const QImage* picture);
    bool HasImage() const { return !m_keyed.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_keyed;
};
