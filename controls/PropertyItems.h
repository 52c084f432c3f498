/*
 * Declares the rows of a two-column property grid, each a class derived from IPropertyItem that
 * holds one value and overrides DrawValue to paint its cell. The editable ones also override
 * BeginEdit, which starts the change, and some take new text through SetValueText. Values sit in
 * public members, so the owner can read them straight from the item or through the getters.
 * Callbacks and windows are kept as plain pointers, so whatever they point to has to live as long
 * as the item uses it.
 */
#pragma once

#include "controls/PropertyItem.h"
#include "core/gui/FontUtils.h"
#include "platform/LogFont.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// The cell text flags of the grids: one line, centred vertically, ellipsis at the end.
uint32_t PropertyCellTextFlags();
// The text cell every text item draws: 0 without context, grid or rectangle, 1 without
// drawing when hidden, else the text in the value colour 4 pixels in, and 1.
int32_t DrawItemTextCell(const IPropertyItem& item, platform::ui::Dc* dc, const platform::ui::RECT& rect,
                         const QString& text);
// The grid window that owns an item's warning boxes and editors; null without a grid.
QWidget* ItemGridWindow(const IPropertyItem& item);
// The warning box of the items, owned by the grid.
void ShowItemWarning(const IPropertyItem& item, const QString& text);
// The "Value must be between" bound of a real range: "-DBL_MAX", "DBL_MAX" or the number.
QString FormatRealBound(double value, bool lower);

// The title row of a group in the two-column grid; the grid draws it.
class CSeparatorProperty : public IPropertyItem {
public:
    using IPropertyItem::IPropertyItem;
    // Draws nothing but still answers 1, which is what DrawItemTextCell gives for a handled cell;
    // 0 would stand for a missing context, grid or rectangle.
    int32_t DrawValue(platform::ui::Dc*, const platform::ui::RECT&) override { return 1; }
    // Answers 1 without opening an editor, since a title has no value to change.
    int32_t BeginEdit(const platform::ui::RECT&) override { return 1; }
};

// A row that only shows text. It overrides no editing method, so the behaviour of IPropertyItem
// applies there. The class stores m_tag but never reads it; its meaning belongs to the code that
// creates the item.
class CStaticProperty : public IPropertyItem {
public:
    CStaticProperty(IPropertyGridCtrl* grid, const QString& name, const QString& text, int32_t tag,
                    int32_t enabled)
        : IPropertyItem(grid, name), m_text(text), m_tag(tag) {
        // m_enabled belongs to the base class and so cannot stand in the initialiser list; the
        // base constructor has already run when it is set here.
        m_enabled = enabled;
    }
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override {
        return DrawItemTextCell(*this, dc, rect, m_text);
    }
    // The owner asks the grid to repaint.
    void SetText(const QString& text) { m_text = text; }

    QString m_text;
    int32_t m_tag;
};

// An on/off row. The state is a plain int taken as given, not reduced to 0 or 1, so test it
// against 0 and not against 1. There is no callback member; the owner reads m_checked.
class CCheckBoxProperty : public IPropertyItem {
public:
    CCheckBoxProperty(IPropertyGridCtrl* grid, const QString& name, int32_t checked)
        : IPropertyItem(grid, name), m_checked(checked) {}
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    int32_t m_checked;
};

// A row that works as a button. The item keeps its own copy of the action, so anything the action
// captures by reference or pointer must live as long as the row can be used.
class CClickFncProperty : public IPropertyItem {
public:
    CClickFncProperty(IPropertyGridCtrl* grid, const QString& name, const QString& buttonText,
                      std::function<void()> action)
        : IPropertyItem(grid, name), m_buttonText(buttonText), m_action(std::move(action)) {}
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override {
        // The brackets are added only for drawing: a button text of "Reset" appears as "< Reset
        // >", while m_buttonText stays plain.
        return DrawItemTextCell(*this, dc, rect, QStringLiteral("< ") + m_buttonText + QStringLiteral(" >"));
    }
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    QString m_buttonText;
    std::function<void()> m_action;
};

// A text row with two ways in: SetValueText is virtual and can be reached through an IPropertyItem
// pointer, while SetText needs the concrete type. GetText returns a copy, so changing the result
// does not touch the item.
class CEditTextProperty : public IPropertyItem {
public:
    CEditTextProperty(IPropertyGridCtrl* grid, const QString& name, const QString& text, int32_t editable,
                      ICallBack* callback)
        : IPropertyItem(grid, name), m_text(text), m_editable(editable), m_pCallback(callback) {}
    void SetValueText(const QString& text) override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override {
        return DrawItemTextCell(*this, dc, rect, m_text);
    }
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    QString GetText() const { return m_text; }
    void SetText(const QString& text);

    QString m_text;
    int32_t m_editable;
    ICallBack* m_pCallback;
};

// A signed 32-bit number with its limits. The members are public, so code that writes m_value
// directly goes past SetValueText and has to keep the value between m_min and m_max itself.
class CEditIntProperty : public IPropertyItem {
public:
    CEditIntProperty(IPropertyGridCtrl* grid, const QString& name, int32_t value, int32_t minimum,
                     int32_t maximum, ICallBack* callback);
    void SetValueText(const QString& text) override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    int32_t m_value, m_min, m_max;
    ICallBack* m_pCallback;
};

// The unsigned twin of CEditIntProperty. It is a type of its own because a uint32_t reaches
// 4294967295, while int32_t ends at 2147483647; passing such values through the signed item would
// turn the upper half negative.
class CEditUIntProperty : public IPropertyItem {
public:
    CEditUIntProperty(IPropertyGridCtrl* grid, const QString& name, uint32_t value, uint32_t minimum,
                      uint32_t maximum, ICallBack* callback);
    void SetValueText(const QString& text) override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    uint32_t m_value, m_min, m_max;
    ICallBack* m_pCallback;
};

// A real number with its limits. A side without a limit is expressed by -DBL_MAX or DBL_MAX, which
// FormatRealBound writes by name instead of as a number of some 300 digits.
class CEditDblProperty : public IPropertyItem {
public:
    CEditDblProperty(IPropertyGridCtrl* grid, const QString& name, double value, double minimum,
                     double maximum, ICallBack* callback);
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    double GetValue() const { return m_value; }
    // Stores the value as given: no comparison with the limits, no call of the callback, no
    // repaint. With limits 0 and 10, SetValue(12) leaves 12 in the item, so the caller checks
    // first.
    void SetValue(double value) { m_value = value; }

    double m_value, m_min, m_max;
    ICallBack* m_pCallback;
};

// The message the password item posts to its notify window once a new password was entered.
constexpr uint32_t WM_PASSWORD_CHANGED = platform::ui::WM_USER + 130;

// A row for entering a new password; it never receives the existing one. m_newPassword starts
// empty and m_changed starts at 0, so ask IsChanged before using GetText: an empty text alone does
// not tell whether anything was entered. The notify window is a plain pointer that the item does
// not own.
class CPasswordProperty : public IPropertyItem {
public:
    CPasswordProperty(IPropertyGridCtrl* grid, const QString& name, uint8_t noPassword, uint8_t second,
                      int64_t maxLength, QWidget* notifyWindow)
        : IPropertyItem(grid, name), m_noPassword(noPassword), m_second(second), m_maxLength(maxLength),
          m_pNotifyWnd(notifyWindow) {}
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    bool IsChanged() const { return m_changed != 0; }
    QString GetText() const { return m_newPassword; }

    uint8_t m_noPassword;
    uint8_t m_second;
    int64_t m_maxLength;
    uint8_t m_changed = 0;
    QString m_newPassword;
    QWidget* m_pNotifyWnd;
};

// A row holding a directory path. The constructor takes the path as given and does not check that
// it exists, so the owner may pass an empty or outdated one.
class CDirectoryProperty : public IPropertyItem {
public:
    CDirectoryProperty(IPropertyGridCtrl* grid, const QString& name, const QString& path, ICallBack* callback)
        : IPropertyItem(grid, name), m_path(path), m_pCallback(callback) {}
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    QString m_path;
    ICallBack* m_pCallback;
};

// A row for one colour. COLORREF keeps red in the lowest byte, so pure red is 0x0000FF; Qt's QRgb
// has red and blue the other way round, and a conversion between the two must swap them.
class CColorProperty : public IPropertyItem {
public:
    CColorProperty(IPropertyGridCtrl* grid, const QString& name, COLORREF colour)
        : IPropertyItem(grid, name), m_colour(colour) {}
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;

    COLORREF m_colour;
};

// A row for a list of colours, which may be empty. The list is moved into the item, so a caller
// that passes its vector with std::move gives it up.
class CColorArrayProp : public IPropertyItem {
public:
    CColorArrayProp(IPropertyGridCtrl* grid, const QString& name, std::vector<COLORREF> colours)
        : IPropertyItem(grid, name), m_colours(std::move(colours)) {}
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    // Returns a copy: changing the result leaves the row as it was.
    std::vector<COLORREF> GetColours() const { return m_colours; }

    std::vector<COLORREF> m_colours;
};

// A row for a font together with its text colour. It keeps the LOGFONTW description and no font
// object, so a CFont passed to the constructor may be destroyed afterwards.
class CFontProperty : public IPropertyItem {
public:
    CFontProperty(IPropertyGridCtrl* grid, const QString& name, const LOGFONTW& font, COLORREF colour)
        : IPropertyItem(grid, name), m_font(font), m_colour(colour) {}
    // The description of the font object is copied; an empty object gives an empty one.
    CFontProperty(IPropertyGridCtrl* grid, const QString& name, const CFont& font, COLORREF colour)
        : IPropertyItem(grid, name), m_colour(colour) {
        // GetLogFont fills the structure through its argument, which is why m_font is missing from
        // the initialiser list.
        font.GetLogFont(m_font);
    }
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    LOGFONTW GetLogFont() const { return m_font; }
    COLORREF GetColour() const { return m_colour; }

    LOGFONTW m_font;
    COLORREF m_colour;
};
