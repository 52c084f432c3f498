#pragma once

#include "controls/PropertyItem.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>

#include <vector>

class CComboClrStrProperty;

// A combo whose entries show a colour swatch and a text; colour -1 is a text-only entry.
class ColorCombo : public platform::ui::Wnd<QComboBox> {
public:
    struct Entry {
        int value = 0;
        QString text;
        int colour = -1;
    };

    explicit ColorCombo(QWidget* parent = nullptr);

    void AddItem(int value, const QString& text, int colour);
    const std::vector<Entry>& Entries() const { return m_entries; }

    // Draws entry `index` (-1 or past the end: background only) into the rectangle.
    virtual void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;
    // The height of a list entry; the base answers the font's line height + 2.
    virtual int MeasureItem(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Entry> m_entries;
};

// The floating form over a grid cell for CComboClrStrProperty: ends on focus loss or a choice,
// Esc closes it unchanged; the item is told once it has gone.
class CFloatingColorComboBox : public ColorCombo, public IItemEditorLink {
public:
    CFloatingColorComboBox(QWidget* owner, CComboClrStrProperty* item);
    ~CFloatingColorComboBox() override;

    void ItemGone() override;
    int MeasureItem(int index) const override;
    void hidePopup() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void PostNcDestroy() override;

private:
    void EndEdit();

    CComboClrStrProperty* m_item;
    QWidget* m_owner;
    bool m_cancelled = false;
    bool m_ended = false;
    bool m_popupClosing = false;
};

// The editor over the rectangle of the owner, or null without an owner.
CFloatingColorComboBox* CreateFloatingColorCombo(QWidget* owner, const platform::ui::RECT& rect, int id,
                                                 CComboClrStrProperty* item);
