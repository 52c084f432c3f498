#pragma once

#include "database/Progress.h"
#include "instruments/analysers/TransferMessage.h"
#include "instruments/gui/ProjectContentWnd.h"

#include <QFont>

#include <mutex>
#include <utility>
#include <vector>

class CDataCell;
class CZemo4ProInstrument;
class CZemo4RouteItem;
class I_InfoWnd;
namespace k220 {
struct MeasDefinition;
}

// The content of one project of a Zemo-family analyser: its item tree with each measurement's
// last result. Rows dragged onto the database tree become branches and cells there (or fill
// cells that are there); a route also takes database items, loses rows to the Delete key and
// has its measurements' input channel set from the context command.
class CZemo4ProRouteTreeWnd : public CProjectContentWnd, public CProgress {
public:
    explicit CZemo4ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent = nullptr);
    ~CZemo4ProRouteTreeWnd() override;

    // Exactly one row is selected and its item can fill the cell.
    int CanDropOnCell(CDataCell* cell);
    // The item's measured data into the cell (without item: the one selected row's); the
    // transfer's result, 0 for an item or cell that does not fit.
    int CopyRouteItemIntoCell(ITreeWindowSink* treeWnd, CDataCell* cell, I_InfoWnd* sink, double from,
                              double to, I_TreeItem* item);
    // The selected (or all) rows' items below the target, under a progress window; false
    // without items, and false with the report shown when a commit failed.
    bool StoreContent(ITreeWindowSink* treeWnd, I_DB_TreeItem* target, bool selectedOnly);
    bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) override {
        return StoreContent(tree, target, flags != 0);
    }
    // The item could fill the cell: a measurement of the cell's kind and unit (and channels),
    // or a recording for a recording cell.
    int IsRouteItemCompatibleWithCell(CDataCell* cell, I_TreeItem* item, bool checkChannels) const;
    // The cell's sensor inputs are those of the definition; true for a cell without point.
    static int MeasChannelsMatchCell(CDataCell* cell, const k220::MeasDefinition& definition);

    // The copy of the selection kept on the GUI thread, for the workers that ask.
    bool GetSelectedItems(std::vector<I_TreeItem*>& items) const override;

    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override;

    // The project's kind when it is no route; 0 after the selected rows left the route.
    int DeleteSelectedRows();
    // The input channel dialog over the selection.
    void AskInputChannel();

protected:
    void DeleteSelection() override { DeleteSelectedRows(); }
    void ShowContextMenu(uint32_t flags, platform::ui::POINT point) override;
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override;
    int GetRowHeight(I_TreeItem* item) override;
    void BeginDrag() override;
    int OnTreeCreated() override;

private:
    struct RouteStoreJob;
    static void RouteStoreWorker(ProgressJob* job);
    void RunRouteStoreJob(RouteStoreJob& job);
    int ProjectKind() const;
    CZemo4ProInstrument* Instrument() const;
    std::vector<CDataCell*> DraggedCells(const QByteArray& data) const;
    void KeepSelectionCopy();

    std::vector<std::pair<QFont, int>> m_rowHeights;
    mutable std::mutex m_selectionLock;
    std::vector<I_TreeItem*> m_selectionCopy;
};

// The text beside a measurement's name: its last result, empty unless the result is complete.
QString FormatZemoLastResult(const CZemo4RouteItem& item);
