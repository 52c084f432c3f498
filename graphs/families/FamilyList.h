#pragma once

#include "graphs/data/HarmFamilies.h"
#include "platform/ui/Wnd.h"

#include <array>
#include <cstdint>

class CFamilyListCtrl;
class IFamilyListOwner;
class QPushButton;

// The harmonic families of a spectrum window as a list beside its graph, with a column of
// buttons: add a family at the cursor, edit, delete, hide or show them all, step through them
// one at a time, sort them and start the searches. The window keeps its own copy of the
// families and hands the whole set back to the spectrum window after every change.
class CFamilyList : public platform::ui::Wnd<QWidget> {
public:
    // Commands.
    static constexpr int ID_NEW = 256;
    static constexpr int ID_EDIT = 257;
    static constexpr int ID_DELETE = 258;
    static constexpr int IDC_LIST = 259;
    static constexpr int ID_HIDE_ALL = 260;
    static constexpr int ID_SHOW_ALL = 261;
    static constexpr int ID_NEXT_ALONE = 262;
    static constexpr int ID_PREVIOUS_ALONE = 263;
    static constexpr int ID_FIND_MACHINE = 264;
    static constexpr int ID_FIND = 265;
    // The timer that coalesces selection changes into one hand-over.
    static constexpr uintptr_t kHighlightTimer = 1;

    CFamilyList();
    ~CFamilyList() override;

    // A visible child of the parent (the spectrum window) at the rectangle, with its list and
    // buttons; false when either cannot be made.
    bool Create(IFamilyListOwner* owner, QWidget* parent, const platform::ui::RECT& rect);
    // The owner's families into the list, shown, and handed back.
    void LoadFamilies();
    // Selects the first row of the family number; false without a list or families.
    bool SelectFamily(int number);
    void FocusList();
    // Enables the buttons by the owner's cursor mode, the selection and the family count.
    void UpdateButtons();

    Family::CHarmFamilies& GetFamilies() { return m_Families; }
    CFamilyListCtrl* GetList() const { return m_pList; }
    QPushButton* GetButton(int id) const;

    // What the list control hands on.
    void OnListKeyDown(int key, bool ctrl);
    void OnRowsSelected();
    void OnRowCheckChanged(int row, bool checked);
    void OnRightClickedRow();
    void OnHeaderClicked(int column);
    void OnEdit();

protected:
    bool OnCommand(int id, int code) override;
    void OnTimer(uintptr_t id) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool CreateChildren();
    void ApplyLayout();
    // The set shown again: titles, rows, sort arrow and selection.
    void Refresh();
    void UpdateTitles();
    void FillRows();
    void ShowSortArrow();
    void RestoreSelection();
    void SyncCheckBoxes();
    void StartHighlightTimer();
    void HandOver();

    void OnNew();
    void OnDelete();
    void OnShowAll(bool show);
    void OnStep(bool next);

    IFamilyListOwner* m_pOwner = nullptr;
    CFamilyListCtrl* m_pList = nullptr;
    // Find, New, Edit, Delete, Hide All, Show All.
    std::array<QPushButton*, 6> m_Buttons{};
    Family::CHarmFamilies m_Families;
    int m_FirstStep = 1;
    uintptr_t m_Timer = 0;
};
