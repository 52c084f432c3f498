#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QColor>
#include <QComboBox>
#include <QString>
#include <QWidget>

#include <vector>

class CPositionEdit;

// The notice of a changed limit value or zone state: the markers and state boxes send it to
// their editor, which passes it on to its own parent.
constexpr uint32_t WM_LIMTOOL_CHANGED = platform::ui::WM_USER + 500;

// What a value marker needs of its limit editor.
class ILimTool {
public:
    // A context for measuring text as the editor draws it; handed back with ReleaseDC.
    virtual platform::ui::Dc* GetDC() = 0;
    virtual void ReleaseDC(platform::ui::Dc* dc) = 0;
    // The editor window, the markers' parent.
    virtual QWidget* GetWnd() = 0;
    virtual void RemoveValue(CPositionEdit* marker) = 0;
    // Whether the marker may take the value and keep the values in order.
    virtual bool CanPlaceValue(CPositionEdit* marker, double value) = 0;

protected:
    ~ILimTool() = default;
};

// A limit value as text above a small triangle whose tip marks the boundary between two zones
// of the editor. The value lives only as its displayed text, so what is read back carries the
// displayed precision.
class CPositionEdit : public platform::ui::Wnd<QWidget> {
public:
    // Without an owner no window is made. The anchor is in the editor's client coordinates.
    CPositionEdit(ILimTool* owner, platform::ui::POINT anchor, double value, QColor background);

    // Keeps the size and puts the bottom centre on the point, without repainting.
    void MoveToAnchor(platform::ui::POINT anchor);
    double GetValue() const;
    QString GetText() const { return m_Text; }
    platform::ui::POINT GetAnchor() const { return m_Anchor; }
    bool IsSelected() const { return m_bSelected; }
    bool IsHovered() const { return m_bHovered; }
    // Asks for a new value; one that breaks the editor's order is refused with a warning.
    void EditValue();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool OnCommand(int id, int code) override;

private:
    // The text's one-line size on the owner's context in the GUI font.
    QSize MeasureText(const QString& text) const;
    void SetHovered(bool hovered);

    ILimTool* m_pOwner;
    QString m_Text;
    platform::ui::POINT m_Anchor;
    QColor m_Background;
    bool m_bHovered = false;
    bool m_bSelected = false;
    bool m_bTracking = false;
};

// A drop-down list of alarm states, each entry drawn in its state's colour; the closed box shows
// the chosen state as a coloured rounded rectangle.
class CColorCombo_v2 : public platform::ui::Wnd<QComboBox> {
public:
    struct Entry {
        QString text;
        COLORREF colour = 0;
        int id = 0;
    };

    explicit CColorCombo_v2(QColor background);

    // A visible child drop-down list over the rectangle.
    bool CreateBox(QWidget* parent, const platform::ui::RECT& rect, int id = 0);
    void AddEntry(const QString& text, COLORREF colour, int id);
    // Selects the entry of the id, else the first; false when the box is empty.
    bool SelectId(int id);
    // The selected entry's id; false without a selection.
    bool GetSelectedId(int& id) const;
    const std::vector<Entry>& Entries() const { return m_Entries; }
    QColor GetBackground() const { return m_Background; }

    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<Entry> m_Entries;
    QColor m_Background;
};
