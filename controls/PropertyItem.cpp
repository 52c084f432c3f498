/*
 * Links an item to its grid and to the editors open for it. Questions about selection and editing
 * combine the grid's answer with the item's own flags, and both feed the value colour. The grid
 * pointer may be null throughout, and the item keeps bare pointers to its editors.
 */
#include "controls/PropertyItem.h"

#include "controls/PropertyGridCtrl.h"

#include <algorithm>

using platform::ui::GetSysColor;

IPropertyItem::IPropertyItem(IPropertyGridCtrl* grid, const QString& name) : m_pGrid(grid), m_name(name) {}

IPropertyItem::~IPropertyItem() {
    // An editor still open closes without reaching this item again.
    const std::vector<IItemEditorLink*> editors = std::move(m_editors);
    for (IItemEditorLink* editor : editors)
        editor->ItemGone();
}

int32_t IPropertyItem::IsSelected(int32_t requireEnabled) const {
    if (!m_pGrid || !m_pGrid->IsItemSelected(this))
        return 0;
    if (requireEnabled && !(m_enabled && m_shown))
        return 0;
    return 1;
}

int32_t IPropertyItem::CanEdit() const {
    // Without a grid the two flags alone decide.
    if (m_pGrid && !m_pGrid->CanEditItem(this))
        return 0;
    return (m_enabled && m_shown) ? 1 : 0;
}

COLORREF IPropertyItem::GetValueTextColour() const {
    const bool selected = IsSelected(0) != 0;
    if (CanEdit())
        return GetSysColor(selected ? platform::ui::COLOR_HIGHLIGHTTEXT : platform::ui::COLOR_WINDOWTEXT);
    // An item that is selected but not editable gets a fixed light grey.
    return selected ? COLORREF(0xA0A0A0) : GetSysColor(platform::ui::COLOR_GRAYTEXT);
}

void IPropertyItem::UpdateInGrid() {
    if (m_pGrid)
        m_pGrid->OnItemChanged(this);
}

void IPropertyItem::AttachEditor(IItemEditorLink* editor) {
    // Attaching twice keeps one entry, so ItemGone reaches an editor once.
    if (std::find(m_editors.begin(), m_editors.end(), editor) == m_editors.end())
        m_editors.push_back(editor);
}

void IPropertyItem::DetachEditor(IItemEditorLink* editor) {
    m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), editor), m_editors.end());
}
