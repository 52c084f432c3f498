#pragma once

#include "app/dbwindow/DataListLoaders.h"
#include "app/dbwindow/DataListModel.h"
#include "controls/DragDrop.h"
#include "core/k220/PhysicalUnit.h"
#include "database/Progress.h"
#include "platform/ui/Wnd.h"

#include <QTableView>

#include <memory>
#include <vector>

class CDBChild;
class CDataCell;
class CDataCellDynamic;
class CDataListDelegate;
class CSubMenu;
class IDbGraphWnd;
struct MeasValue;

// The record list of the database window: the stored items of one data cell, one row each,
// under the tree. It follows the cell of the active graph window, greys the rows that window
// does not show and keeps the graph's cursor or selected records in step with its selection.
// The rows are supplied on demand: the model keeps the rows, the delegate paints them.
class CLBDataList : public platform::ui::Wnd<QTableView>, public IDragSource, public CProgress {
public:
    // The record commands of the list, handled by OnCommand.
    static constexpr int ID_DATALIST_ADD = 33757;
    static constexpr int ID_DATALIST_EDIT = 33758;
    static constexpr int ID_DATALIST_DELETE = 33759;
    // Commands sent to the list, without a control of their own.
    static constexpr int ID_DATALIST_CHANGE_INSTRUMENT = 33524;
    static constexpr int ID_DATALIST_GENERATE_TIMES = 34145;
    static constexpr int ID_DATALIST_CHANGE_TIME = 34376;
    static constexpr int ID_DATALIST_TEST_TWF = 34390;

    explicit CLBDataList(CDBChild* owner);
    ~CLBDataList() override;

    // A child of the parent on its rectangle, id 0.
    bool Create(QWidget* parent);

    // Fills the list for the cell; nothing when it is the current one and force is off.
    void SetCell(CDataCell* cell, bool force);
    // Follows the graph window: the list shows its active cell (empty for none).
    void SetGraphWindow(IDbGraphWnd* wnd, bool force);
    void FollowGraph(IDbGraphWnd* wnd, bool force) { SetGraphWindow(wnd, force); }
    // Reads the data again, with the graph's cursor row selected; false with neither a graph
    // window nor a cell.
    bool Refresh();
    bool Reload() { return Refresh(); }
    // The row of the time becomes the only selected one, marked and in view.
    void SelectTime(double t);

    CDataCell* GetCell() const { return m_pCell; }
    IDbGraphWnd* GetGraphWindow() const { return m_pGraphWnd; }
    CDBChild* GetOwner() const { return m_pOwner; }
    // DBL_MAX and false when no row is selected.
    bool GetFirstSelectedTime(double& t) const;
    // The sort times of the selected rows, ascending; none without a graph window.
    void GetSelectedTimes(std::vector<double>& out) const;
    // The ids of the selected records, in list order; none without a graph window.
    std::vector<int> GetSelectedRecordIds() const;

    const std::vector<DataListRow>& GetRows() const { return m_pModel->Rows(); }
    const std::vector<DataListColumn>& GetColumns() const { return m_pModel->Columns(); }
    CDataListModel* GetModel() const { return m_pModel; }
    int GetSortColumn() const { return m_nSortColumn; }
    int GetSortOrder() const { return m_nSortOrder; }

    // The columns share the list's width in proportion to their contents.
    void FitColumnWidths();
    // The width that shows the columns of a velocity's values with speeds and alarm states
    // whole (header texts and the widest texts of a list of up to 999 rows), with the
    // vertical scroll bar and the frame.
    int NeededWidth() const;
    // The header click: sorts by the column, descending first.
    void OnColumnClick(int column);

    // The graph link, also used by the record commands.
    void SyncGraphToSelection();
    bool ShowSelectedRecordsInGraph();
    void MoveGraphCursor(double t);
    void ReloadCellGraphs();
    void InvalidateTree();

    // The record commands: runs the operation of the id's low 16 bits.
    virtual void OnCommand(int id);
    // Ctrl+C: the time of the one selected row to the clipboard, as "CBF_SYSTEMTIME" and as text.
    virtual void CopySelectedTime();

    // The operations of the commands (DataListCommands.cpp, DataListEdit.cpp, TestTwfDlg.cpp).
    // Each changes the stored data of the list's cell and answers whether it succeeded.
    bool AddNew();
    bool EditSelected();
    bool DeleteSelected();
    bool ChangeInstrument();
    bool ChangeRecordTime();
    bool GenerateRecordTimes();
    // A quantised copy of the selected time-waveform record as the record of a new cell.
    bool TestTimeWaveform();

    // The cell's alarms evaluated again under the list's progress dialog, when it has active
    // limits.
    void EvaluateAlarmsIfLimits();
    // The workers of the evaluation; the job's argument is the list.
    static void EvaluateAlarmsWorker(ProgressJob* job);
    static void EvaluateAndSaveWorker(ProgressJob* job);

protected:
    bool OnCommand(int id, int code) override;

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Home and End go to the first and the last row, as in a list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // The unit values are shown in: the graph window's, else the cell's display unit.
    k220::PhysicalUnit GetValueDisplayUnit() const;
    DataListUnits GetUnits() const;
    // Runs the loader of the cell's kind and gives the columns of what it found; false when
    // the items could not be read or the kind has no loader.
    bool LoadRows(std::vector<DataListColumn>& columns);
    static DataListColumn MakeColumn(DataListColumnKind kind, k220::PhysicalUnit valueUnit,
                                     int32_t detection);
    // The larger of the contents' width in the rows in view and the header's.
    int AutoColumnWidth(int column) const;
    // The widest of the model's rows top to bottom in the column, as the view sizes a column
    // to them (with its grid line).
    int ContentsWidth(const QAbstractItemModel& model, int column, int top, int bottom) const;
    // The width inside the frame less the vertical scroll bar's.
    int ColumnsRoom() const;
    // The columns' part of NeededWidth, measured on a model of typical rows.
    int TypicalColumnsWidth() const;
    // The cursor to the time: in every window of the active page with "AlignTime" on, else in
    // the graph window.
    void MoveCursorTo(double t);
    void ShowContextMenu();
    int SelectedCount() const;

    // The steps of the record commands.
    bool AddStaticValue(CDataCell* cell, double time, double value, double speed);
    bool AddCenterLineValue(CDataCell* cell, MeasValue& value);
    bool AddDelvanRecord(CDataCell* cell, double time);
    bool AddValueThroughDialog(CDataCell* cell, MeasValue& value);
    bool EditStaticValues(CDataCell* cell);
    bool EditDynamicRecords(CDataCell* cell);
    bool EditImageItem(CDataCell* cell);
    bool OpenFileItem(CDataCell* cell);
    bool DeleteStaticValues(CDataCell* cell, const std::vector<int32_t>& ids);
    bool DeleteSignalRecords(CDataCell* cell, const std::vector<int32_t>& ids);
    bool DeleteDynamicRecords(CDataCellDynamic* cell, const std::vector<int32_t>& ids);
    bool DeleteBinaryItems(CDataCell* cell, const std::vector<int32_t>& ids);
    // The selected rows inside the list, in ascending order.
    std::vector<int> SelectedListRows() const;
    const DataListRow* FirstSelectedRow() const;
    // The data right checked and the selected rows taken; null for a refused right or no cell.
    CDataCell* PrepareRowCommand(std::vector<int>& rows);
    // The speed-only form of the value editor for several rows; false when cancelled or
    // unchanged, else the entered speed in Hz (DBL_MAX for none).
    bool AskSelectionSpeed(double shownHz, double& hz);

    CDBChild* m_pOwner;
    IDbGraphWnd* m_pGraphWnd = nullptr;
    CDataCell* m_pCell = nullptr;
    CDataListModel* m_pModel;
    // NeededWidth's columns part and what it was measured for.
    mutable int m_neededColumns = 0;
    mutable QString m_neededColumnsKey;
    CDataListDelegate* m_pDelegate;
    int m_nSortColumn = -1;
    int m_nSortOrder = 0;
    int m_nLastWidth = -1;
    platform::ui::POINT m_PressPoint{};
    std::unique_ptr<CSubMenu> m_pMenu;
    // The time the last added item was stored with.
    double m_dLastAddedTime = 0;
};
