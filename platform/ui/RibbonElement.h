#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// The ribbon's element model, apart from its widgets: categories (tabs) hold panels, panels hold
// elements, elements hold sub-items (their drop-down) at any depth. The bar (RibbonBar.h) builds
// widgets from the model when a page is first shown and keeps them in step with it.

class QObject;

namespace platform::ui {

class RibbonBar;
class RibbonCategory;
class RibbonPanel;

enum class RibbonElementKind {
    Button,         // runs its command; with sub-items and the default-command flag a split button
    CombinedButton, // with sub-items opens its menu wherever it is pressed
    CheckBox,       // a small row with a check mark; the check comes from updates only
    ComboBox,       // a list of items with data; a choice dispatches the command
    MenuButton,     // only opens its menu (the tab row's "Style")
};

// One element. The enabled and checked state are those of the last update; widgets show them
// and never change them themselves. Setters that change what is shown redraw the widgets.
class RibbonElement {
public:
    RibbonElement(RibbonElementKind kind, uint32_t id, const QString& text, int smallImage = -1,
                  int largeImage = -1);
    RibbonElement(const RibbonElement&) = delete;
    RibbonElement& operator=(const RibbonElement&) = delete;
    virtual ~RibbonElement();

    RibbonElementKind GetKind() const { return m_kind; }
    uint32_t GetID() const { return m_id; }
    void SetID(uint32_t id) { m_id = id; }
    const QString& GetText() const { return m_text; }
    void SetText(const QString& text);
    // Index into the category's small (16 px) or large (32 px) strip; -1: no image.
    int GetImageIndex(bool large) const { return large ? m_largeImage : m_smallImage; }
    void SetImageIndex(int index, bool large);
    const QString& GetToolTip() const { return m_toolTip; }
    void SetToolTip(const QString& text) { m_toolTip = text; }
    // On by default; off: a button with sub-items only opens its menu.
    bool IsDefaultCommand() const { return m_defaultCommand; }
    void SetDefaultCommand(bool on);

    // Sub-items, appended (index -1) or inserted; the element owns them.
    RibbonElement* AddSubItem(std::unique_ptr<RibbonElement> item, int index = -1);
    void RemoveAllSubItems();
    bool RemoveSubItem(int index);
    int GetSubItemCount() const { return int(m_subItems.size()); }
    RibbonElement* GetSubItem(int index) const;
    // This element when it has the id, else the first sub-item with it, depth first.
    RibbonElement* FindByID(uint32_t id);

    // The panel the element (or its top element) sits in, its parent element when it is a
    // sub-item, its category and bar; null where there is none.
    RibbonPanel* GetParentPanel() const;
    RibbonElement* GetParentElement() const { return m_parentElement; }
    RibbonCategory* GetParentCategory() const;
    RibbonBar* GetParentRibbonBar() const;

    // Kept shown as hovered while a context menu for it is open.
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool on);
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // 0 unchecked, 1 checked, 2 indeterminate; SetRadio checks with a radio mark in menus.
    int GetCheck() const { return m_check; }
    bool IsChecked() const { return m_check != 0; }
    void SetCheck(int check);
    void SetRadio(bool on);
    bool IsRadio() const { return m_radio; }

    // The element this one is a copy of (not owned); cleared when that element goes.
    RibbonElement* GetOriginal() const { return m_original; }
    void SetOriginal(RibbonElement* original);

    // Combo box items: text and data; the selection is -1 when none.
    int AddItem(const QString& text, const QVariant& data = {});
    void RemoveAllItems();
    int GetCount() const { return int(m_items.size()); }
    QString GetItem(int index) const;
    QVariant GetItemData(int index) const;
    int GetCurSel() const { return m_curSel; }
    bool SelectItem(int index);
    // Width of the combo box's list part in pixels, 0 for its natural width.
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }

    // A new element of the same kind with the same text, images, tooltip, flags, state, items
    // and sub-items at every depth; the copy sits nowhere and links to no original.
    virtual std::unique_ptr<RibbonElement> Clone() const;

    // Brings the element's widgets and menu actions in step with it.
    void Redraw();
    // The element's widget on its page (the first live one), null until that page is shown.
    QWidget* GetWidget() const;

    // Widgets and menu actions showing the element; the bar registers them. ElementOf gives a
    // view's element, null once the element is gone.
    void AttachView(QObject* view);
    static RibbonElement* ElementOf(const QObject* view);

protected:
    // Copies everything Clone copies into a new element of a derived class.
    void CopyInto(RibbonElement& copy) const;

private:
    friend class RibbonPanel;
    friend class RibbonBar;
    void SetParents(RibbonPanel* panel, RibbonElement* parentElement);
    // Sub-items and items changed: the bar may need another widget form.
    void StructureChanged();

    RibbonElementKind m_kind;
    uint32_t m_id;
    QString m_text;
    int m_smallImage;
    int m_largeImage;
    QString m_toolTip;
    bool m_defaultCommand = true;
    bool m_highlighted = false;
    bool m_enabled = true;
    int m_check = 0;
    bool m_radio = false;
    std::vector<std::unique_ptr<RibbonElement>> m_subItems;
    RibbonPanel* m_panel = nullptr;
    RibbonElement* m_parentElement = nullptr;
    RibbonElement* m_original = nullptr;
    RibbonBar* m_tabRowBar = nullptr; // set for the tab row's elements
    std::vector<RibbonElement*> m_copies;
    struct Item {
        QString text;
        QVariant data;
    };
    std::vector<Item> m_items;
    int m_curSel = -1;
    int m_width = 0;
    std::vector<QPointer<QObject>> m_views;
};

// A panel: a caption shown below it and its elements in order (owned).
class RibbonPanel {
public:
    RibbonPanel(RibbonCategory* category, const QString& name);
    RibbonPanel(const RibbonPanel&) = delete;
    RibbonPanel& operator=(const RibbonPanel&) = delete;
    ~RibbonPanel();

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name);
    RibbonCategory* GetParentCategory() const { return m_category; }

    RibbonElement* Add(std::unique_ptr<RibbonElement> element);
    RibbonElement* Insert(std::unique_ptr<RibbonElement> element, int index);
    bool Remove(int index);
    int GetCount() const { return int(m_elements.size()); }
    RibbonElement* GetElement(int index) const;
    int IndexOf(const RibbonElement* element) const;
    // The first element with the id, sub-items included, depth first.
    RibbonElement* FindByID(uint32_t id) const;

private:
    void Changed();

    RibbonCategory* m_category;
    QString m_name;
    std::vector<std::unique_ptr<RibbonElement>> m_elements;
};

// A category (tab): caption, image strips, key tip, panels (owned) and the shown flag. A hidden
// category leaves the tab row but keeps its elements.
class RibbonCategory {
public:
    RibbonCategory(RibbonBar* bar, const QString& name, int smallStrip, int largeStrip);
    RibbonCategory(const RibbonCategory&) = delete;
    RibbonCategory& operator=(const RibbonCategory&) = delete;
    ~RibbonCategory();

    const QString& GetName() const { return m_name; }
    // Renames the tab without rebuilding its page.
    void SetName(const QString& name);
    int GetSmallStrip() const { return m_smallStrip; }
    int GetLargeStrip() const { return m_largeStrip; }
    const QString& GetKeys() const { return m_keys; }
    void SetKeys(const QString& keys) { m_keys = keys; }
    bool IsVisible() const { return m_visible; }
    RibbonBar* GetParentRibbonBar() const { return m_bar; }

    RibbonPanel* AddPanel(const QString& name, int index = -1);
    bool RemovePanel(int index);
    int GetPanelCount() const { return int(m_panels.size()); }
    RibbonPanel* GetPanel(int index) const;
    int IndexOf(const RibbonPanel* panel) const;
    RibbonElement* FindByID(uint32_t id) const;

private:
    friend class RibbonBar;
    friend class RibbonPanel;
    friend class RibbonElement;
    void Changed();

    RibbonBar* m_bar;
    QString m_name;
    int m_smallStrip;
    int m_largeStrip;
    QString m_keys;
    bool m_visible = true;
    std::vector<std::unique_ptr<RibbonPanel>> m_panels;
};

} // namespace platform::ui
