#pragma once

#include "platform/ColorRef.h"

#include <QColor>
#include <QPushButton>

#include <functional>

// A push button that shows a colour beside a pipette and lets the user choose another with
// the colour dialog; the click then reaches the parent as for any button.
class CColorButtonPicker : public QPushButton {
public:
    explicit CColorButtonPicker(QWidget* parent = nullptr);

    // Repaints at once.
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_Color; }

    // The colour dialog: the colour it holds when it closes. Tests put another in its place;
    // an empty one restores the dialog.
    using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;
    static void SetColorChooser(ColorChooser chooser);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The owner-drawn steps in the item rectangle.
    void DrawItem(QPainter& painter, const QRect& item, bool focus);
    void OnLButtonUp();

private:
    COLORREF m_Color;
};
