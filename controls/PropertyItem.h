#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class IPropertyGridCtrl;
class IPropertyItem;
class QWidget;

// Messages of the property grid that its combo editors post: commit and close the item's own
// editor, wParam the item and lParam the editor, both pointers of this process.
constexpr uint32_t WM_PROPGRID_COMMIT_EDITOR = platform::ui::WM_USER + 151;
constexpr uint32_t WM_PROPGRID_CLOSE_EDITOR = platform::ui::WM_USER + 152;

// How an item reports changes and how windows report to an item.
class ICallBack {
public:
    virtual ~ICallBack() = default;
    virtual void OnCallback(void* sender, int32_t code) {
        (void)sender;
        (void)code;
    }
    virtual void SetValueText(const QString& text) { (void)text; }
    virtual void NotifyValueChanged() {}
};

// An in-place editor open for an item. The item tells it when the item goes away, so that the
// editor closes without handing anything to it.
class IItemEditorLink {
public:
    virtual ~IItemEditorLink() = default;
    virtual void ItemGone() = 0;
};

// One parameter of a property grid: a row of the two-column grid or a cell of the
// multi-column grid. Items are made with new and belong to the grid they are handed to.
class IPropertyItem : public ICallBack {
public:
    IPropertyItem(IPropertyGridCtrl* grid, const QString& name);
    ~IPropertyItem() override;
    IPropertyItem(const IPropertyItem&) = delete;
    IPropertyItem& operator=(const IPropertyItem&) = delete;

    // 0 draws nothing; the cell rectangle is in the grid's viewport.
    virtual int32_t DrawValue(platform::ui::Dc* dc, const platform::ui::RECT& rect) {
        (void)dc;
        (void)rect;
        return 0;
    }
    // Nonzero: an editor was started or the click was taken.
    virtual int32_t BeginEdit(const platform::ui::RECT& rect) {
        (void)rect;
        return 0;
    }
    virtual QString GetName() const { return m_name; }
    virtual void SetName(const QString& name) { m_name = name; }
    virtual int32_t IsSelected(int32_t requireEnabled) const;
    virtual int32_t CanEdit() const;
    virtual int32_t IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(int32_t enabled) { m_enabled = enabled; }
    virtual void SetDescription(const QString& text) { m_description = text; }
    virtual QString GetDescription() const { return m_description; }
    virtual int32_t IsShown() const { return m_shown; }
    virtual void SetActive(int32_t active) {
        m_shown = active;
        m_enabled = active;
    }
    virtual bool FocusWindow() { return false; }
    virtual void CommitEditor(QWidget* editor) { (void)editor; }
    virtual void CloseEditor(QWidget* editor) { (void)editor; }

    // The value text's colour by editability and selection.
    COLORREF GetValueTextColour() const;
    // Asks the grid, when there is one, to repaint the item.
    void UpdateInGrid();
    void SetNameSuffix(const QString& suffix) { m_nameSuffix = suffix; }
    QString GetNameSuffix() const { return m_nameSuffix; }

    IPropertyGridCtrl* GetGrid() const { return m_pGrid; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }

    // The editors open for the item; each is told when the item is deleted.
    void AttachEditor(IItemEditorLink* editor);
    void DetachEditor(IItemEditorLink* editor);

protected:
    IPropertyGridCtrl* m_pGrid;
    QString m_name;
    QString m_nameSuffix;
    int32_t m_id = -1;
    QString m_description;
    int32_t m_enabled = 1;
    int32_t m_shown = 1;

private:
    std::vector<IItemEditorLink*> m_editors;
};

// What a floating editor of the property list box tells when its window is gone.
class CEditResponse {
public:
    virtual ~CEditResponse() = default;
    virtual void NotifyChanged(QWidget* editor) = 0;
};
