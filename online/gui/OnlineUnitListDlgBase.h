#pragma once

#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class COnlineUnitList;
class I_Db;
class IOnlineUnit;
class QTreeView;

// The ids shared by the unit list dialogs' templates.
namespace onlinegui {
constexpr int IDC_UNIT_LIST = 1559;
constexpr int IDC_ADD = 1550;
constexpr int IDC_EDIT = 1551;
constexpr int IDC_DELETE = 1552;
constexpr int IDC_OK = 1560;
constexpr int IDC_CANCEL = 1561;

// The state icons of a unit row: a green disc for a connected unit, a grey one otherwise.
const QIcon& ConnectedUnitIcon();
const QIcon& OtherUnitIcon();
} // namespace onlinegui

// An owner-data list: the rows and texts come from the owner each time a cell is drawn, so the
// list always shows the current state of what it stands for. Setting the row count is a reset.
// Rows are striped as the striped lists are, and the headings cannot be clicked.
class OnlineUnitListModel : public QAbstractTableModel {
public:
    struct Column {
        Column(QString heading_, double widthShare_ = 0.1, Qt::Alignment alignment_ = Qt::AlignLeft,
               QStringList texts_ = {})
            : heading(std::move(heading_)), widthShare(widthShare_), alignment(alignment_),
              texts(std::move(texts_)) {}
        QString heading;
        double widthShare; // of the list's client width at initialisation
        Qt::Alignment alignment;
        QStringList texts; // what its cells can show: the column starts wide enough for each
    };
    // The text of a cell, and the icon of a row (column 0), asked when they are drawn.
    using CellText = std::function<QString(int row, int column)>;
    using RowIcon = std::function<QIcon(int row)>;

    explicit OnlineUnitListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetColumns(std::vector<Column> columns);
    const std::vector<Column>& GetColumns() const { return m_Columns; }
    void SetCellText(CellText text) { m_CellText = std::move(text); }
    void SetRowIcon(RowIcon icon) { m_RowIcon = std::move(icon); }
    // A model reset, as setting an owner-data list's item count is.
    void SetRowCount(int count);
    // Every shown cell asks again.
    void Redraw();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Column> m_Columns;
    CellText m_CellText;
    RowIcon m_RowIcon;
    int m_nRows = 0;
};

// The common part of the T516, OPC DA and OPC UA unit list dialogs: the database and its unit
// list, the units of one type as the rows of list 1559, the selection, the Add, Edit and
// Delete buttons, the list's keys (Insert, Delete, Ctrl+A), the delete that keeps units the
// tree still uses, and OK (save) and Cancel (reload) of the unit list.
// The owner-data list of the unit dialogs: striped rows with grid lines, whole-row extended
// selection, no editing, headings that neither sort nor move.
void SetUpOwnerDataList(QTreeView* list);

// The list's columns, each starting at its share of the list's width but never narrower than its
// heading as the header draws it, nor than the cell texts it can show; the columns of free
// text, the widest first, give back what that took beyond the list's width.
void SetOwnerDataColumns(QTreeView* list, OnlineUnitListModel* model,
                         std::vector<OnlineUnitListModel::Column> columns);

// Stores the unit list (COnlineUnitList::SaveAll); when that fails, a warning over parent says
// that the units were not saved and why. True when saved.
bool SaveUnitsOrTell(QWidget* parent, COnlineUnitList* list);

class COnlineUnitListDlgBase : public platform::ui::Dialog {
public:
    COnlineUnitListDlgBase(const platform::ui::DialogTemplate* dialogTemplate, I_Db* db, int unitType,
                           QWidget* parent = nullptr);
    ~COnlineUnitListDlgBase() override;

    I_Db* GetDatabase() const { return m_pDb; }
    COnlineUnitList* GetUnitList() const { return m_pUnitList; }
    int GetUnitType() const { return m_nUnitType; }
    QTreeView* GetList() const { return m_pList; }
    OnlineUnitListModel* GetModel() const { return m_pModel; }

    // The selected rows' indexes, ascending.
    std::vector<int> GetSelectedRows() const;
    // The unit of the one selected row. Without a selection it says so; with several rows, or
    // without a unit list, it answers null quietly.
    IOnlineUnit* GetSingleSelectedUnit();
    // Clears the selection, selects the row (every row for -1), makes it the current one and
    // scrolls it into view.
    void SelectRow(int row);
    // Edit with exactly one selected row, Delete with at least one.
    void UpdateButtons();

    // The units of the dialog's type, not marked deleted, in list order; empty without a list.
    std::vector<IOnlineUnit*> GetRowUnits() const;
    // The unit of a row, null outside the units.
    IOnlineUnit* GetRowUnit(int row) const;
    // The selected rows' units in row order (rows outside the units skipped); false when the
    // database or its unit list is missing.
    bool GetSelectedUnits(std::vector<IOnlineUnit*>& units) const;

    // The name and Net ID checks of the edit dialogs: the unit list is taken from the database
    // again; a unit of the dialog's type, not marked deleted, with exactly that text.
    virtual bool UnitNameExists(const QString& name);
    virtual bool UnitNetIdExists(const QString& netId);

    // The button and list handlers.
    virtual void OnAdd() = 0;
    virtual void OnEdit() = 0;
    virtual void OnDelete();
    // LVN_ITEMCHANGED and NM_CLICK: the buttons follow the selection; a press on no row too.
    void OnItemChanged();
    void OnClick(int row);

protected:
    bool OnInitDialog() override;
    // SaveUnitList, then IDOK; a failed save is told and the dialog stays open as it is.
    void OnOK() override;
    // The list reloaded from the database, which drops every change of the dialog; IDCANCEL.
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Puts the owner-data list in the place of control 1559, with the columns.
    void SetUpList(std::vector<OnlineUnitListModel::Column> columns);
    // The unit list from the database again (kept); null when it gives none.
    COnlineUnitList* RefreshUnitList();
    // Row count = the units of the type not marked deleted.
    void ResetRowCount();

    // The text of a cell of a unit's row.
    virtual QString GetCellText(IOnlineUnit* unit, int column) const = 0;
    // The row's icon; none by default.
    virtual QIcon GetRowIcon(IOnlineUnit* unit) const;
    // A right click on the list at the position (list coordinates).
    virtual void OnListRightClick(const QPoint& position) { (void)position; }
    // Whether the hidden-functions key (left of 1) is held: its key presses are swallowed.
    virtual bool IsHiddenKeyDown() const;
    // Stores the unit list at OK, telling a failure; true when saved.
    virtual bool SaveUnitList();
    // Marks the unit deleted; the database loses it at OK.
    virtual void DeleteUnit(const QString& guid);

    I_Db* m_pDb = nullptr;                  // not owned
    COnlineUnitList* m_pUnitList = nullptr; // the database's; not owned
    int m_nUnitType = 0;

private:
    QTreeView* m_pList = nullptr;
    OnlineUnitListModel* m_pModel = nullptr;
};
