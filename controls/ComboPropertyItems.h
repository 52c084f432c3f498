/*
 * Property grid items whose value is chosen from a list, one class per kind of value: text, text
 * with an integer or a name, signed and unsigned integers, doubles, physical units, and keyed
 * texts with a colour. An item keeps its own option vector and its current value in public
 * members, so drawing, editing and change reports all work on the same state. Some items store the
 * chosen value itself and others m_selected, so whoever replaces the options has to look after the
 * current value too. CComboIntTextProperty2 also keeps a pointer to its open editor between calls.
 */
#pragma once

#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

class CFloatingComboBox2;

// The option records of the combo items.
struct TextOption {
    QString text;
};
struct TextDataOption {
    QString text;
    int32_t data = 0;
};
struct TextNameOption {
    QString text;
    QString name;
};
struct IntOption {
    QString text;
    int32_t value = 0;
};
struct UIntOption {
    QString text;
    uint32_t value = 0;
};
// The value comes first here, while the other records that carry a text and a value start with the
// text. A braced {text, value} does not compile for this record.
struct DblOption {
    double value = 0;
    QString text;
};
inline DblOption MakeValueTextPair(double value, const QString& text) {
    return {value, text};
}
// The key identifies the entry and is separate from its colour. Colour 0 is black and remains
// usable as a swatch, which is why "no swatch" needs the value -1.
struct ColorTextOption {
    int32_t key = 0;
    QString text;
    int32_t colour = -1; // -1: no swatch
};

// The items whose value is chosen from options, most with free text besides. Each opens a
// floating combo over its cell; once that has gone the change callback is called once more.
class CComboTextProperty : public IPropertyItem {
public:
    // The options are taken by value and moved, so a caller that passes a temporary pays for no
    // copy, and later changes to the caller's own vector do not reach the item. The text is stored
    // as given, without a look at whether an option has it.
    CComboTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<TextOption> options,
                       const QString& text, int32_t editable, ICallBack* callback)
        : IPropertyItem(grid, name), m_options(std::move(options)), m_text(text), m_editable(editable),
          m_pCallback(callback) {}
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    QString GetText() const { return m_text; }
    // Only replaces the stored text: it calls no callback and does not compare the text with
    // m_options.
    void SetText(const QString& text) { m_text = text; }

    std::vector<TextOption> m_options;
    QString m_text;
    int32_t m_editable;
    // A plain pointer that the implicit destructor does not delete. The callback object belongs to
    // someone else and must stay valid for as long as the item may call it.
    ICallBack* m_pCallback;
};

class CComboTextDataProperty : public IPropertyItem {
public:
    CComboTextDataProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<TextDataOption> options,
                           int32_t value, ICallBack* callback)
        : IPropertyItem(grid, name), m_pCallback(callback), m_options(std::move(options)), m_value(value) {}
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    int32_t GetValue() const;
    int SelectValue(int32_t data);
    QString GetValueText() const;
    bool GetSelectedOption(TextDataOption& option) const;

    ICallBack* m_pCallback;
    std::vector<TextDataOption> m_options;
    // Holds the data of an option, not its position. Reordering m_options leaves the choice
    // intact, but two options with equal data cannot be told apart by it.
    int32_t m_value;
};

class CComboNameTextProperty : public IPropertyItem {
public:
    CComboNameTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<TextNameOption> options,
                           const QString& selectedName, ICallBack* callback);
    // Differs from the constructor above only in the type of the third argument after the grid: an
    // integer selects this overload, a QString the one by name.
    CComboNameTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<TextNameOption> options,
                           int32_t selectedIndex, ICallBack* callback);
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    bool GetSelectedOption(TextNameOption& option) const;
    bool SelectByName(const QString& name);

    ICallBack* m_pCallback;
    std::vector<TextNameOption> m_options;
    // Has no initialiser here, so both constructors must set it before anything reads it.
    int32_t m_selected;
};

class CComboIntTextProperty : public IPropertyItem {
public:
    // Value, editable, minimum and maximum are all int32_t, so the compiler does not notice
    // swapped arguments. The sequence 5, 1, 0, 10 means value 5, editable 1 and a range of 0 to
    // 10. The constructor stores the value without comparing it with the range.
    CComboIntTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<IntOption> options,
                          int32_t value, int32_t editable, int32_t minimum, int32_t maximum,
                          ICallBack* callback, int32_t messageMode)
        : IPropertyItem(grid, name), m_options(std::move(options)), m_value(value), m_editable(editable),
          m_min(minimum), m_max(maximum), m_pCallback(callback), m_messageMode(messageMode) {}
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    // Virtual because CComboIntTextProperty2 replaces it: a call through a pointer to this class
    // must reach the version that knows about the open editor.
    virtual bool SelectValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    QString GetValueText() const;

    std::vector<IntOption> m_options;
    int32_t m_value, m_editable, m_min, m_max;
    ICallBack* m_pCallback;
    int32_t m_messageMode;

protected:
    // The range warning of the message mode.
    void WarnOutOfRange() const;
    // The option index of the text, -1 for none.
    int OptionOfText(const QString& text) const;
};

// The variant whose combo is finished by the grid through posted messages.
class CComboIntTextProperty2 : public CComboIntTextProperty {
public:
    using CComboIntTextProperty::CComboIntTextProperty;
    ~CComboIntTextProperty2() override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    void CommitEditor(QWidget* editor) override;
    void CloseEditor(QWidget* editor) override;
    bool SelectValue(int32_t value) override;
    // Opens nothing: it hands out the stored pointer, which is null when no editor is recorded.
    // The caller has to test it before use.
    CFloatingComboBox2* OpenEditor() const { return m_pEditor; }

private:
    void DestroyEditor();

    // The inherited constructors know nothing of this member, so the initialiser is what makes it
    // null before the first edit.
    CFloatingComboBox2* m_pEditor = nullptr;
};

class CComboUIntTextProperty : public IPropertyItem {
public:
    CComboUIntTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<UIntOption> options,
                           uint32_t value, int32_t editable, ICallBack* callback, int32_t number)
        : IPropertyItem(grid, name), m_options(std::move(options)), m_value(value), m_editable(editable),
          m_pCallback(callback), m_number(number) {}
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    // The parameter is signed while m_value is unsigned. A value above 2147483647 arrives as a
    // negative number, 4294967295 as -1, and converting it back to uint32_t restores the original.
    virtual bool SelectValue(int32_t value);
    QString GetValueText() const;

    std::vector<UIntOption> m_options;
    uint32_t m_value;
    int32_t m_editable;
    ICallBack* m_pCallback;
    int32_t m_number;
};

class CComboDblTextProperty : public IPropertyItem {
public:
    CComboDblTextProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<DblOption> options,
                          double value, int32_t editable, double minimum, double maximum, ICallBack* callback,
                          int32_t messageMode)
        : IPropertyItem(grid, name), m_options(std::move(options)), m_value(value), m_editable(editable),
          m_min(minimum), m_max(maximum), m_pCallback(callback), m_messageMode(messageMode) {}
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    bool TrySetValue(double value);
    // Takes a new name, options and value, but no range, editable flag, callback or message mode.
    // A caller that needs other limits for the new options has to set m_min and m_max itself.
    void Reset(const QString& name, const std::vector<DblOption>& options, double value);
    QString GetValueText() const;

    std::vector<DblOption> m_options;
    double m_value;
    int32_t m_editable;
    double m_min, m_max;
    ICallBack* m_pCallback;
    int32_t m_messageMode;
};

class CComboUnitProperty : public IPropertyItem {
public:
    CComboUnitProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<k220::PhysicalUnit> options,
                       const k220::PhysicalUnit& selected, int32_t editable, ICallBack* callback);
    void SetValueText(const QString& text) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    bool GetSelectedUnit(k220::PhysicalUnit& unit) const;
    bool SelectUnit(const k220::PhysicalUnit& unit);

    std::vector<k220::PhysicalUnit> m_options;
    // -1 is no valid position in m_options, so it must be ruled out before the vector is indexed.
    int32_t m_selected = -1;
    int32_t m_editable;
    ICallBack* m_pCallback;
};

// Unlike the other items derived directly from IPropertyItem, this one overrides OnCallback and
// leaves SetValueText to the base class.
class CComboClrStrProperty : public IPropertyItem {
public:
    CComboClrStrProperty(IPropertyGridCtrl* grid, const QString& name, std::vector<ColorTextOption> options,
                         int32_t value, ICallBack* callback)
        : IPropertyItem(grid, name), m_options(std::move(options)), m_value(value), m_pCallback(callback) {}
    void OnCallback(void* sender, int32_t code) override;
    void NotifyValueChanged() override;
    int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int32_t BeginEdit(const platform::ui::RECT& rect) override;
    // Leaves m_value alone. If the item holds key 3 and the new options have only keys 1 and 2, no
    // option matches until SetValue gives it one of those keys.
    void SetOptions(const std::vector<ColorTextOption>& options) { m_options = options; }
    void SetValue(int32_t key) { m_value = key; }
    int GetSelectedIndex() const;
    bool GetSelectedOption(ColorTextOption& option) const;

    std::vector<ColorTextOption> m_options;
    int32_t m_value;
    ICallBack* m_pCallback;
};
