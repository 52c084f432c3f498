#pragma once

#include "database/Progress.h"
#include "dialogs/cell/CellDlgPage.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

class CDataCell;
class CDataCellStatic;
class CDataCellDlg;
class CellEditData;
class I_InfoWnd;
class QPushButton;
struct StatBlockHeader;

// One line of the stored values list; what the save looks at in every line comes first.
struct StoredValueRow {
    CDataCell* cell = nullptr;
    // Static cell: position in the value list as read; dynamic and record cells: the record id;
    // an added line: negative.
    int32_t id = 0;
    int32_t modified = 0;
    // Static lines: the time stamp of the stored value the line was read from. Others store
    // and reduce values while the page is open, so the save finds the value by this stamp.
    uint64_t loadedTime = 0;
    MeasValue value{};
};

struct StoredValueColumn {
    int id = 0;
    QString title;
};

// Starts the analysis of a cell's signal record in the analysis program; null removes it.
using RecordAnalysisHandler = std::function<void(CDataCell* cell, int32_t recordId)>;
void SetRecordAnalysisHandler(RecordAnalysisHandler handler);

// The page's rows as a table; every text is formed on request from the page's rows.
class StoredValuesModel : public QAbstractTableModel {
public:
    explicit StoredValuesModel(CellEditData* page) : m_page(page) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The rows or columns changed as a whole: the list learns the new count.
    void Reset();

private:
    CellEditData* m_page;
    // The count the list was told; a worker may be changing the rows meanwhile.
    int m_count = 0;
    int m_columns = 0;
};

// The striped report list of the page: Ctrl+C goes to the page as WM_COPY; Delete and Ctrl+A
// and double clicks go to the page's handlers.
class StoredValuesList : public platform::ui::Wnd<QTreeView> {
public:
    explicit StoredValuesList(CellEditData* page);
    // The width that fits the column's texts.
    int ContentWidth(int column) const { return sizeHintForColumn(column); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CellEditData* m_page;
};

// The "Data" page: every stored value of the cells (static values, record headers, signal
// records) in one sortable list; deletes, edits and additions stay in memory until the
// dialog's save writes them (SaveChanges).
class CellEditData : public platform::ui::Dialog, public CProgress, public ICellDlgPage {
public:
    CellEditData(const std::vector<CDataCell*>& cells, CDataCellDlg* dialog);
    ~CellEditData() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override {
        return SaveChanges(changed, progress, from, to);
    }

    // --- Writing (CellEditDataSave.cpp) ---
    // changed 1 when anything of any cell was to be written. False when a write or a commit
    // failed: the save ends there, what the open transaction held is rolled back, and the cells
    // whose transactions were committed before keep what was written.
    bool SaveChanges(int& changed, I_InfoWnd* progress, double from, double to);
    // Each false when something of the cell that was to be written was not.
    bool SaveStaticCell(CDataCell* cell, int& changed);
    bool SaveDynamicCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from, double to);
    bool SaveRecordCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from, double to);
    struct SplitRows {
        std::vector<StoredValueRow> deleted;
        std::vector<StoredValueRow> changed;
        std::vector<StoredValueRow> added;
    };
    SplitRows SplitChangedRows(CDataCell* cell) const;
    enum class Kept {
        NothingEdited, // nothing of the cell is to be written
        Stored,
        Failed, // the store failed
    };
    // The save of a static cell whose stored blocks are as loaded.
    Kept StoreKeptLines(CDataCell* cell, CDataCellStatic* target) const;
    // A stored line of the cell was deleted on the page.
    bool DeletedStoredLine(const CDataCell* cell) const;
    enum class InPlace {
        NotInPlace,    // a line was added, deleted or moved, or the values read are not kept
        NothingEdited, // nothing of the cell is to be written
        Stored,
        BlocksChanged, // others stored into the cell since its lines were read: nothing written
        Failed,        // the write failed
    };
    // The save when every line of the cell is still the value it was read from, in its place:
    // the edited lines go into the list as read, which is stored while the stored blocks are
    // the ones read.
    InPlace StoreEditsInPlace(CDataCell* cell, CDataCellStatic* target);

    // --- The list ---
    // The text of one list cell; empty outside the lists.
    QString GetDisplayText(int row, int column) const;
    // Sorts rows by the column id in the direction (1 descending, 2 ascending).
    void SortRows(int columnId, int direction);
    // The header click on the column's index.
    void OnColumnClick(int index);
    // Whether the line is the dialog's reference value.
    bool IsReferenceRow(const StoredValueRow& row) const;

    // --- Commands ---
    void OnDelete();
    void OnEdit();
    void OnNew();
    void OnAnalyse();
    void OnReference();
    void OnGapReference();
    void OnDoubleClick();
    void OnSelectAll();
    void CopyDateTime();
    void UpdateButtons();

    StoredValuesList* GetList() const { return list; }
    StoredValuesModel* GetModel() const { return model; }

    static constexpr int IDD = 515;
    static constexpr int IDC_LIST = 1455;
    static constexpr int IDC_DELETE = 1261;
    static constexpr int IDC_EDIT = 1262;
    static constexpr int IDC_NEW = 1259;
    static constexpr int IDC_ANALYSE = 1260;
    static constexpr int IDC_REFERENCE = 1660;
    static constexpr int IDC_GAP = 1808;

    std::vector<CDataCell*> cells; // not owned
    CDataCellDlg* dialog;
    std::vector<StoredValueRow> rows;
    std::vector<StoredValueRow> deletedRows;
    std::vector<StoredValueColumn> columns;
    int sortColumn = -1;
    int sortDirection = 0;
    // The header's arrow: its column index (-1 none) and whether it points down.
    int arrowSection = -1;
    bool arrowDown = false;
    int nextNewId = 0;
    bool captionsSet = false;
    bool loaded = false;
    // While the loading or deleting worker changes rows, the list reads none of them.
    std::atomic<bool> working{false};

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    intptr_t OnCopyMsg(uintptr_t wParam, intptr_t lParam);
    void SetUpAndLoad();
    void BuildColumns();
    void SizeColumns();
    void SelectRow(int row);
    void SortAgain();
    // The first row of the id (and the cell), -1 when none.
    int FindRow(int32_t id, const CDataCell* cell) const;
    std::vector<int> Selected() const;
    static void LoadWorker(ProgressJob* job);
    static void DeleteWorker(ProgressJob* job);
    void LoadCell(CDataCell* cell);
    // The amplitude conversion into the cell's display unit (factor, offset, unit text).
    struct DisplayConversion {
        double factor = 1;
        double offset = 0;
        QString unitText;
    };
    const DisplayConversion& ConversionOf(CDataCell* cell) const;
    QString ValueText(const StoredValueRow& row) const;
    QString SpeedText(const MeasValue& value) const;

    StoredValuesList* list = nullptr;
    StoredValuesModel* model = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* analyseButton = nullptr;
    QPushButton* referenceButton = nullptr;
    QPushButton* gapButton = nullptr;
    std::vector<int> pendingDelete; // the delete worker's indexes
    // The value blocks of each static cell as they were when its lines were read: while the
    // stored blocks are still these, the lines are the stored list and the save needs no read.
    std::map<CDataCell*, std::vector<StatBlockHeader>> loadedBlocks;
    // Beside them, the values as read, for one save that writes the edits into them (emptied
    // by it).
    std::map<CDataCell*, std::vector<MeasValue>> loadedValues;
    // The cell's block headers now; false when they cannot be read.
    static bool ReadBlockHeaders(CDataCell* cell, std::vector<StatBlockHeader>& out);
    bool BlocksUnchanged(CDataCell* cell) const;
    // Whether the block headers are those read with the cell's lines.
    bool SameAsLoaded(CDataCell* cell, const StatBlockHeader* headers, int count) const;
    mutable std::map<CDataCell*, DisplayConversion> conversions;
    mutable double speedFactor = 0; // 0 until first asked
    mutable QString speedUnitText;
};

// The creator the dialog registers for the data page.
std::unique_ptr<ICellDlgPage> CreateCellEditDataPage(CDataCellDlg& dialog, CellPageKind kind);
