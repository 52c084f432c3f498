#pragma once

#include "graphs/tabs/Tab.h"
#include "model/tree/TreeNote.h"
#include "platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QTreeView>

#include <cstdint>
#include <utility>
#include <vector>

class CBranch;
class CGraphPane;
class I_DB_TreeItem;
class I_Db;
class NotesTab2;
class UserNotesListCtrl;

// One row of the notes list: a note and the tree item it belongs to (not owned).
struct NoteRow {
    TreeNoteRec note;
    I_DB_TreeItem* item = nullptr;
};

// The list's texts, asked for when a row is shown.
class NotesListModel : public QAbstractTableModel {
public:
    explicit NotesListModel(UserNotesListCtrl* list);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The row count changed or the rows were reordered.
    void Reset();

private:
    UserNotesListCtrl* m_pList;
};

// The notes of the selected branches, one row each, striped, with New, Edit, Delete, sorting
// by column and copying as an HTML table.
class UserNotesListCtrl : public platform::ui::Wnd<QTreeView> {
public:
    // Column types, in display order.
    enum Column { ColNumber, ColDate, ColNote, ColFailure, ColSeverity, ColConfirm, ColTreeItem, ColCount };
    // The popup menu's commands.
    static constexpr int ID_NOTE_NEW = 1;
    static constexpr int ID_NOTE_EDIT = 2;
    static constexpr int ID_NOTE_DELETE = 3;
    static constexpr int32_t kMaxNoteLength = 4096;

    explicit UserNotesListCtrl(NotesTab2* tab, QWidget* parent);

    void LoadNotes();
    void SetupColumns();
    void ResizeColumns();
    // Type and direction: 1 descending, 2 ascending; ties by time, oldest first.
    void SortRows(int type, int direction);
    void OnColumnClick(int column);
    QString GetCellText(int row, int column) const;
    QString GetHeaderText(int column) const;

    void NewNote();
    void EditNote();
    void DeleteNotes();
    void CopyNotes();

    const std::vector<NoteRow>& GetRows() const { return m_Rows; }
    int GetSortColumn() const { return m_SortColumn; }
    int GetSortDirection() const { return m_SortDirection; }
    const std::vector<std::pair<int, float>>& GetColumns() const { return m_Columns; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool OnCommand(int id, int code) override;

private:
    // Each column's width for its header and its widest text, measured as the list draws them
    // when the rows are loaded; TextWidth answers it.
    void MeasureTexts();
    int TextWidth(int column) const;
    // The columns' shares of the width, each at least as wide as its texts.
    void ApplyColumnWidths();
    int UsableWidth() const;
    int ClientWidth() const;
    // The right to change the tree; the message and the focus when it is missing.
    bool CheckRight();
    I_Db* Database() const;
    // Only the row selected and shown.
    void SelectOnly(int row);
    void ShowPopupMenu();

    std::vector<NoteRow> m_Rows;
    NotesTab2* m_pTab;
    std::vector<std::pair<int, float>> m_Columns;
    std::vector<int> m_TextWidths;
    int m_LastWidth = -1;
    int m_SortColumn = -1;
    int m_SortDirection = 0;
    NotesListModel* m_pModel = nullptr;
};

// The "User Notes" page of a database window's graph tab control: one list over the whole
// page, of the notes of the branches selected in the window's tree.
class NotesTab2 : public CTab {
public:
    explicit NotesTab2(CGraphPane* pane);
    ~NotesTab2() override;

    void ReloadNotes() override;
    // The selected branches of the pane's tree in row order; none without a tree.
    std::vector<CBranch*> GetSelectedBranches() const;
    bool CanEditTree() const;
    UserNotesListCtrl* GetList() const { return m_pList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CGraphPane* m_pPane;
    UserNotesListCtrl* m_pList = nullptr;
};
