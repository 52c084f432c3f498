#pragma once

#include "dataviewer/widgets/DVIGraph.h"

#include "core/gui/FontUtils.h"
#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QPushButton>

#include <array>
#include <functional>

// The owner-drawn push button of the zoom control: drawn in the element's colours, pressed
// while the mouse or a key holds it, and running its action when released.
class DVButton : public platform::ui::Wnd<QPushButton> {
public:
    DVButton(const CFont* font, COLORREF textColour, COLORREF normalColour, COLORREF outerColour,
             COLORREF borderColour, int borderWidth, const QString& text, std::function<void()> action,
             bool rounded);

    void SetKeyPressed(bool on) { m_KeyPressed = on; }
    bool IsKeyPressed() const { return m_KeyPressed; }
    void SetPressedColor(COLORREF color) { m_PressedColor = color; }
    COLORREF GetPressedColor() const { return m_PressedColor; }
    const QString& GetText() const { return m_Text; }
    bool IsRounded() const { return m_Rounded; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_Text;
    std::function<void()> m_Action;
    CFont m_Font;
    COLORREF m_TextColor;
    COLORREF m_NormalColor;
    COLORREF m_OuterColor;
    COLORREF m_BorderColor;
    int m_BorderWidth;
    bool m_KeyPressed = false;
    COLORREF m_PressedColor;
    bool m_Rounded;
};

// A row of three buttons that zoom every zoomable widget of the tab in, out or back to its
// data; the plus, minus and multiply keys do the same through the tab.
class DVGraphZoomCtrl : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    ~DVGraphZoomCtrl() override;

    int GetKindCode() const override { return 1; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc*, const platform::ui::RECT*) override { return 1; }
    double GetDataTime() override { return 0; }
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;

    enum class Zoom { In, Out, Reset };
    // Every zoomable widget of the tab, in tree order.
    void ZoomAll(Zoom zoom);
    // Null before ReadJson; 0 zoom in, 1 zoom out, 2 reset.
    DVButton* GetButton(int index) const { return m_Buttons[size_t(index)]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void DestroyButtons();
    COLORREF OuterColor() const;

    std::array<DVButton*, 3> m_Buttons{};
};
