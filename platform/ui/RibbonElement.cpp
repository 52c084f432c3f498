/*
 * Holds a ribbon's tree of categories, panels and elements, and passes edits to the bar that shows
 * it. Ownership runs downwards through unique_ptr vectors, while plain back pointers run upwards
 * and let a change find its bar. Changes to what an element shows go through Redraw, which syncs
 * that element's views; changes to images, combo items, panels or a panel's elements go through
 * Changed, which hands the whole category to the bar. Both do nothing while the tree is not
 * connected to a bar, so elements can be filled in before they are inserted. Views point back to
 * their element through a dynamic property, which the element clears when it is destroyed.
 */
#include "platform/ui/RibbonElement.h"

#include "platform/ui/RibbonBar.h"

#include <QObject>

#include <algorithm>

namespace platform::ui {

namespace {

// Name of the dynamic property that holds the element's address on each view; AttachView writes
// it, ElementOf reads it, and the destructor removes it.
const char* const kElementProperty = "orvexRibbonElement";

} // namespace

RibbonElement::RibbonElement(RibbonElementKind kind, uint32_t id, const QString& text, int smallImage,
                             int largeImage)
    : m_kind(kind), m_id(id), m_text(text), m_smallImage(smallImage), m_largeImage(largeImage) {
    // The tab row's menu button only opens its menu.
    if (kind == RibbonElementKind::MenuButton)
        m_defaultCommand = false;
}

RibbonElement::~RibbonElement() {
    // Setting an invalid QVariant removes the dynamic property, so a view that outlives its
    // element gets null from ElementOf and not a dangling pointer. Views already destroyed read as
    // null through QPointer and are skipped.
    for (const QPointer<QObject>& view : m_views)
        if (view)
            view->setProperty(kElementProperty, QVariant());
    // The link is cleared directly because calling SetOriginal on the copy would erase from
    // m_copies while this loop walks it.
    for (RibbonElement* copy : m_copies)
        copy->m_original = nullptr;
    // Takes this element out of its own original's m_copies, which would otherwise keep a dangling
    // pointer.
    SetOriginal(nullptr);
    // Sub-items go first, while this element still answers their parent queries.
    m_subItems.clear();
}

void RibbonElement::SetText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    Redraw();
}

void RibbonElement::SetImageIndex(int index, bool large) {
    int& field = large ? m_largeImage : m_smallImage;
    if (field == index)
        return;
    field = index;
    StructureChanged();
}

void RibbonElement::SetDefaultCommand(bool on) {
    if (m_defaultCommand == on)
        return;
    m_defaultCommand = on;
    Redraw();
}

RibbonElement* RibbonElement::AddSubItem(std::unique_ptr<RibbonElement> item, int index) {
    if (!item)
        return nullptr;
    // The panel stays null for a sub-item; GetParentPanel climbs to the top element to find it.
    // The parent is set before Redraw, which needs it to reach the bar.
    item->SetParents(nullptr, this);
    RibbonElement* raw = item.get();
    // With three sub-items, index 1 inserts before the second, while -1, 3 or 10 all append.
    if (index < 0 || index >= int(m_subItems.size()))
        m_subItems.push_back(std::move(item));
    else
        m_subItems.insert(m_subItems.begin() + index, std::move(item));
    Redraw();
    return raw;
}

void RibbonElement::RemoveAllSubItems() {
    if (m_subItems.empty())
        return;
    m_subItems.clear();
    Redraw();
}

bool RibbonElement::RemoveSubItem(int index) {
    if (index < 0 || index >= int(m_subItems.size()))
        return false;
    // Erasing destroys the sub-item and everything below it, so raw pointers from AddSubItem or
    // GetSubItem to them are invalid afterwards.
    m_subItems.erase(m_subItems.begin() + index);
    Redraw();
    return true;
}

RibbonElement* RibbonElement::GetSubItem(int index) const {
    return index >= 0 && index < int(m_subItems.size()) ? m_subItems[size_t(index)].get() : nullptr;
}

RibbonElement* RibbonElement::FindByID(uint32_t id) {
    if (m_id == id)
        return this;
    for (const auto& sub : m_subItems)
        if (RibbonElement* found = sub->FindByID(id))
            return found;
    return nullptr;
}

void RibbonElement::SetParents(RibbonPanel* panel, RibbonElement* parentElement) {
    m_panel = panel;
    m_parentElement = parentElement;
}

RibbonPanel* RibbonElement::GetParentPanel() const {
    const RibbonElement* top = this;
    while (top->m_parentElement)
        top = top->m_parentElement;
    return top->m_panel;
}

RibbonCategory* RibbonElement::GetParentCategory() const {
    RibbonPanel* panel = GetParentPanel();
    return panel ? panel->GetParentCategory() : nullptr;
}

RibbonBar* RibbonElement::GetParentRibbonBar() const {
    const RibbonElement* top = this;
    while (top->m_parentElement)
        top = top->m_parentElement;
    // The top element's own bar is tried first, since a tab row element can reach its bar without
    // sitting in a panel or category.
    if (top->m_tabRowBar)
        return top->m_tabRowBar;
    RibbonCategory* category = GetParentCategory();
    return category ? category->GetParentRibbonBar() : nullptr;
}

void RibbonElement::SetHighlighted(bool on) {
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    Redraw();
}

void RibbonElement::SetEnabled(bool on) {
    if (m_enabled == on)
        return;
    m_enabled = on;
    Redraw();
}

void RibbonElement::SetCheck(int check) {
    // Out-of-range values are pulled in, not refused: 5 becomes 2 and -1 becomes 0.
    check = std::clamp(check, 0, 2);
    // An equal value still goes on when the radio flag is set: after SetRadio(true), SetCheck(1)
    // keeps the check at 1 but turns the radio mark into a plain one.
    if (m_check == check && !m_radio)
        return;
    m_check = check;
    m_radio = false;
    Redraw();
}

void RibbonElement::SetRadio(bool on) {
    if (m_radio && m_check == (on ? 1 : 0))
        return;
    m_check = on ? 1 : 0;
    m_radio = true;
    Redraw();
}

// Keeps both directions in step: m_original here and the entry in the original's m_copies, which
// its destructor uses to clear this link. Null only unlinks.
void RibbonElement::SetOriginal(RibbonElement* original) {
    if (m_original == original)
        return;
    if (m_original)
        std::erase(m_original->m_copies, this);
    m_original = original;
    if (m_original)
        m_original->m_copies.push_back(this);
}

int RibbonElement::AddItem(const QString& text, const QVariant& data) {
    m_items.push_back({text, data});
    StructureChanged();
    return int(m_items.size()) - 1;
}

void RibbonElement::RemoveAllItems() {
    m_items.clear();
    // The selection is reset before the bar is told, so a rebuild never sees an index into the
    // emptied list.
    m_curSel = -1;
    StructureChanged();
}

QString RibbonElement::GetItem(int index) const {
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].text : QString();
}

QVariant RibbonElement::GetItemData(int index) const {
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].data : QVariant();
}

bool RibbonElement::SelectItem(int index) {
    // -1 is valid and clears the selection; with three items, -1 to 2 are accepted. Choosing the
    // current item again returns true without a redraw.
    if (index < -1 || index >= int(m_items.size()))
        return false;
    if (m_curSel != index) {
        m_curSel = index;
        Redraw();
    }
    return true;
}

// Highlight, parents, views and the original link stay out, as they belong to one element's place
// in the ribbon. Sub-items go through the virtual Clone, so derived types survive at every depth.
void RibbonElement::CopyInto(RibbonElement& copy) const {
    copy.m_text = m_text;
    copy.m_smallImage = m_smallImage;
    copy.m_largeImage = m_largeImage;
    copy.m_toolTip = m_toolTip;
    copy.m_defaultCommand = m_defaultCommand;
    copy.m_enabled = m_enabled;
    copy.m_check = m_check;
    copy.m_radio = m_radio;
    copy.m_items = m_items;
    copy.m_curSel = m_curSel;
    copy.m_width = m_width;
    for (const auto& sub : m_subItems)
        copy.AddSubItem(sub->Clone());
}

// A derived class that must keep its type overrides this, creates its own object and calls
// CopyInto on it.
std::unique_ptr<RibbonElement> RibbonElement::Clone() const {
    auto copy = std::make_unique<RibbonElement>(m_kind, m_id, m_text, m_smallImage, m_largeImage);
    CopyInto(*copy);
    return copy;
}

void RibbonElement::AttachView(QObject* view) {
    // Entries of destroyed views are dropped here, so repeated page builds don't make the list
    // grow without end.
    std::erase_if(m_views, [](const QPointer<QObject>& v) { return v.isNull(); });
    view->setProperty(kElementProperty, QVariant::fromValue(quintptr(this)));
    m_views.emplace_back(view);
}

RibbonElement* RibbonElement::ElementOf(const QObject* view) {
    if (!view)
        return nullptr;
    const QVariant value = view->property(kElementProperty);
    return value.isValid() ? reinterpret_cast<RibbonElement*>(value.value<quintptr>()) : nullptr;
}

QWidget* RibbonElement::GetWidget() const {
    // Menu actions are views too but not widgets; the isWidgetType test skips them and makes the
    // static_cast valid.
    for (const QPointer<QObject>& view : m_views)
        if (view && view->isWidgetType())
            return static_cast<QWidget*>(view.data());
    return nullptr;
}

void RibbonElement::Redraw() {
    if (RibbonBar* bar = GetParentRibbonBar())
        bar->SyncElementViews(*this);
}

void RibbonElement::StructureChanged() {
    // The widget form follows images and items; the page is built again.
    if (RibbonCategory* category = GetParentCategory())
        category->Changed();
    else
        Redraw();
}

// ---- RibbonPanel

RibbonPanel::RibbonPanel(RibbonCategory* category, const QString& name)
    : m_category(category), m_name(name) {}

RibbonPanel::~RibbonPanel() = default;

void RibbonPanel::SetName(const QString& name) {
    // Unlike the category's SetName, this reports a change even when the name is the same.
    m_name = name;
    Changed();
}

RibbonElement* RibbonPanel::Add(std::unique_ptr<RibbonElement> element) {
    return Insert(std::move(element), -1);
}

RibbonElement* RibbonPanel::Insert(std::unique_ptr<RibbonElement> element, int index) {
    if (!element)
        return nullptr;
    // The parent element is null because a panel's direct elements are the top of their sub-item
    // trees, where upward walks stop.
    element->SetParents(this, nullptr);
    RibbonElement* raw = element.get();
    if (index < 0 || index >= int(m_elements.size()))
        m_elements.push_back(std::move(element));
    else
        m_elements.insert(m_elements.begin() + index, std::move(element));
    Changed();
    return raw;
}

bool RibbonPanel::Remove(int index) {
    if (index < 0 || index >= int(m_elements.size()))
        return false;
    m_elements.erase(m_elements.begin() + index);
    Changed();
    return true;
}

RibbonElement* RibbonPanel::GetElement(int index) const {
    return index >= 0 && index < int(m_elements.size()) ? m_elements[size_t(index)].get() : nullptr;
}

// Compares addresses among direct elements only, so a sub-item gives -1 even though FindByID can
// find it.
int RibbonPanel::IndexOf(const RibbonElement* element) const {
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == element)
            return int(i);
    return -1;
}

RibbonElement* RibbonPanel::FindByID(uint32_t id) const {
    for (const auto& element : m_elements)
        if (RibbonElement* found = element->FindByID(id))
            return found;
    return nullptr;
}

void RibbonPanel::Changed() {
    if (m_category)
        m_category->Changed();
}

// ---- RibbonCategory

RibbonCategory::RibbonCategory(RibbonBar* bar, const QString& name, int smallStrip, int largeStrip)
    : m_bar(bar), m_name(name), m_smallStrip(smallStrip), m_largeStrip(largeStrip) {}

RibbonCategory::~RibbonCategory() = default;

void RibbonCategory::SetName(const QString& name) {
    if (m_name == name)
        return;
    m_name = name;
    // A rename has its own notification, apart from Changed, so the page's widgets can stay.
    if (m_bar)
        m_bar->CategoryRenamed(*this);
}

RibbonPanel* RibbonCategory::AddPanel(const QString& name, int index) {
    auto panel = std::make_unique<RibbonPanel>(this, name);
    RibbonPanel* raw = panel.get();
    if (index < 0 || index >= int(m_panels.size()))
        m_panels.push_back(std::move(panel));
    else
        m_panels.insert(m_panels.begin() + index, std::move(panel));
    // Called once the panel is in the list, so the bar already finds it when it looks at the
    // category.
    Changed();
    return raw;
}

bool RibbonCategory::RemovePanel(int index) {
    if (index < 0 || index >= int(m_panels.size()))
        return false;
    m_panels.erase(m_panels.begin() + index);
    Changed();
    return true;
}

RibbonPanel* RibbonCategory::GetPanel(int index) const {
    return index >= 0 && index < int(m_panels.size()) ? m_panels[size_t(index)].get() : nullptr;
}

int RibbonCategory::IndexOf(const RibbonPanel* panel) const {
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].get() == panel)
            return int(i);
    return -1;
}

RibbonElement* RibbonCategory::FindByID(uint32_t id) const {
    for (const auto& panel : m_panels)
        if (RibbonElement* found = panel->FindByID(id))
            return found;
    return nullptr;
}

void RibbonCategory::Changed() {
    if (m_bar)
        m_bar->CategoryChanged(*this);
}

} // namespace platform::ui
