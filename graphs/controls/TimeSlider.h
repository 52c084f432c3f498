#pragma once

#include "controls/AxisTransform.h"
#include "graphs/common/OffscreenBitmap.h"
#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <functional>

class CFont;

// An owner-drawn time bar that selects a run of positions (frames at a rate per second): the
// bar, the selection on it, a label with its time over each end, the length at both ends and
// the selected duration under the selection. Either end label is dragged; the callback runs at
// the end of each drag.
class CTimeSlider : public platform::ui::Wnd<QWidget> {
public:
    explicit CTimeSlider(QWidget* parent = nullptr);
    ~CTimeSlider() override;

    // A visible child of the parent; the text height is measured and the transform built.
    bool Create(QWidget* parent, const platform::ui::RECT& rect, int id);
    // Rate, count, selection and least selection width; a rate above the width makes the
    // width the whole seconds of the rate, so a selection lasts at least a second.
    void SetRange(double positionsPerSecond, int count, int from, int to, int minWidth);
    // The to end is limited to the last position.
    void SetSelection(int from, int to);
    // Bar, scale texts, selection (with label boxes, pointers and lines), label texts,
    // duration text, and everything when disabled.
    void SetColors(COLORREF bar, COLORREF scaleText, COLORREF selection, COLORREF labelText,
                   COLORREF durationText, COLORREF disabled);

    // Called without arguments when a drag ends; may be empty.
    std::function<void()> onSelection;

    int GetSelectionFrom() const { return m_From; }
    int GetSelectionTo() const { return m_To; }
    int GetMinWidth() const { return m_MinWidth; }
    int GetTextHeight() const { return m_TextHeight; }
    const CFont* GetFont() const { return m_pFont; }
    // The hit areas of the end labels as last painted, label top to pointer tip.
    const platform::ui::RECT& GetFromHandleRect() const { return m_FromHandle; }
    const platform::ui::RECT& GetToHandleRect() const { return m_ToHandle; }
    // A position's pixel, rounded half away from zero.
    int PositionToPixel(int position) const;

    // Whole seconds as [h:]mm:ss, the hours grouped.
    static QString FormatDuration(int seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateTransform();
    int PixelToPosition(int x) const;
    void Paint(platform::ui::Dc& dc);
    // The end label of a handle at its pixel; gives its hit area.
    platform::ui::RECT PaintLabel(platform::ui::Dc& dc, const platform::ui::RECT& area, int y0, int pixel,
                                  int seconds, COLORREF box, COLORREF text);
    void Drag(int x);

    CFont* m_pFont = nullptr;
    int m_TextHeight = 0;
    int m_Margin = 1;
    double m_Rate = 0;
    int m_Count = 2;
    int m_MinWidth = 2;
    int m_From = 0;
    int m_To = 1;
    CLinearTransform m_Transform;
    platform::ui::RECT m_FromHandle{0, 0, 0, 0};
    platform::ui::RECT m_ToHandle{0, 0, 0, 0};
    int m_DragState = 0; // 0 none, 1 the from handle, 2 the to handle
    COLORREF m_BarColor = 0xCD7D28;
    // Set by the owner before the control is created; black until then.
    COLORREF m_ScaleTextColor = 0x000000;
    COLORREF m_SelectionColor = 0xFF9B31;
    COLORREF m_LabelTextColor = 0xFFFFFF;
    COLORREF m_DurationTextColor = 0x505050;
    COLORREF m_DisabledColor = 0xA0A0A0;
    COLORREF m_DisabledLabelTextColor = 0xC8C8C8;
    COffscreenBitmap m_Bitmap;
};
