/*
 * Builds a small plant, writes a route of its cells to a temporary drive, fills in measured values
 * and reads the result back as a project with its own window. A test calls WalkAndShow first,
 * because it sets the project and the window that the item lookups, Select and its window calls
 * rely on. FindRouteItem links the two trees by matching a plant object's database id against the
 * setup of the route items. DropTreeItems plays a drag by hand, sending the Qt events to the
 * target's viewport with a payload that names the source tree.
 */
#pragma once

// The analyser route tree window's fixture: a walked route on a drive that is a temporary
// folder, its database file, the project read back from the drive and the window the project
// makes for itself; tree items dropped on it come from a tree inside a database window.
#include "controls/DragFormats.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"
#include "model/tree/ITreeWindowSink.h"
#include "platform/ui/Wnd.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/WalkedRoute.h"
#include "tests/instruments_gui/InstrumentTestSupport.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

namespace zemoroutetree {

// The database window around a drag's source tree: its database.
class DatabaseHost : public QWidget, public IGraphHost {
public:
    // The database is borrowed, so it has to outlive the host. GetDb is the one call here with a
    // real answer; the others do nothing or return null or false.
    explicit DatabaseHost(I_Db* db) : m_db(db) {}
    I_Db* GetDb() const override { return m_db; }
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override {}
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    void UpdateAllGraphs(int, int) override {}
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return nullptr; }
    void InvalidateTree(bool) override {}
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}

private:
    I_Db* m_db;
};

// Attaches its window handle on construction, since DropTreeItems puts the handle of this widget
// into the drag payload as the source.
class DragSourceTree : public platform::ui::Wnd<QWidget> {
public:
    explicit DragSourceTree(QWidget* parent) : Wnd<QWidget>(parent) { AttachHandle(); }
};

// What the database tree window was told.
struct TreeWindowRecorder : ITreeWindowSink {
    // Names are kept in the order the items arrive, repeats included, while expand requests leave
    // no trace here.
    QStringList shown;
    int repaints = 0;
    void AddItemAndRedraw(I_DB_TreeItem* item) override { shown << item->GetName(); }
    void ExpandItem(I_DB_TreeItem*) override {}
    void Repaint() override { ++repaints; }
};

// The first item below (or at) the item whose setup names the database id, of the kind.
inline CZemo4RouteItem* FindRouteItem(CZemo4RouteItem* item, int32_t treeId, uint32_t kind) {
    if (!item)
        return nullptr;
    // Both the id and the kind have to match, so a point is not taken for a measurement that
    // carries the same number.
    if (item->Setup().treeItemId == treeId && item->Setup().body.kind == kind)
        return item;
    // Depth first: the whole subtree of one child is searched before the next child, and the first
    // match ends the search.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (CZemo4RouteItem* found = FindRouteItem(item->ChildItem(size_t(i)), treeId, kind))
            return found;
    return nullptr;
}

class WalkedRouteTree : public ::testing::Test {
protected:
    WalkedRouteTree() = default;
    // The databases on a small file system of that size (see WalkedRoute).
    explicit WalkedRouteTree(const char* diskSize) : walk(walkedtest::Walker::Zemo4Pro, diskSize) {}
    static void SetUpTestSuite() {
        g_FixedGdiSet.Init();
        g_GraphStyleSet.Load();
        RegisterDragFormats();
        RegisterProjectContentWindows();
    }
    void SetUp() override {
        // These settings are global to the process, so they are zeroed before the test and again
        // in TearDown, and a test that changes them does not affect the next one.
        g_UserGlobalSettings.ShowRouteReport = 0;
        g_UserGlobalSettings.IgnrChnlPt2Pt = 0;
        machine = walk.Machine(QStringLiteral("Pump P1"));
        de = walk.Point(machine, QStringLiteral("DE"));
        nde = walk.Point(machine, QStringLiteral("NDE"));
        velocity = walk.Cell(de, 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
        spectrum = walk.Cell(de, 7, QStringLiteral("Spectrum"), k220::UnitMmPerS);
        ndeVelocity = walk.Cell(nde, 1, QStringLiteral("NDE velocity"), k220::UnitMmPerS);
    }
    void TearDown() override {
        g_UserGlobalSettings.ShowRouteReport = 0;
        g_UserGlobalSettings.IgnrChnlPt2Pt = 0;
    }
    // The route of the cells written and walked, read back, and shown in its own window.
    bool WalkAndShow(const std::vector<CDataCell*>& cells) {
        // The order matters: the route and its info must be on the drive before measuring, and the
        // values must be there before the project is read back. The first failing step returns
        // false and leaves the later ones undone.
        if (!walk.WriteRoute(QStringLiteral("Weekly"), cells) || !walk.WriteInfo())
            return false;
        // The values differ by cell position so that tests can tell them apart: cell 0 gets 2.5
        // and 3.5, cell 1 gets 3.5 and 4.5, at 0 and 1000 ms.
        for (size_t i = 0; i < cells.size(); ++i)
            if (!walk.Measure(cells[i], {Entry(0, 2.5 + double(i)), Entry(1000, 3.5 + double(i))}))
                return false;
        project = walk.ReadProject();
        if (!project || !project->CreateContentWindow(nullptr))
            return false;
        // The window is fetched from the project and kept as a plain pointer; a window of another
        // type gives null and ends the setup with false.
        window = dynamic_cast<CZemo4ProRouteTreeWnd*>(project->GetContentWindow());
        if (!window)
            return false;
        window->resize(640, 360);
        window->show();
        return true;
    }
    static walkedtest::WalkedEntry Entry(double ms, double value) {
        walkedtest::WalkedEntry entry;
        entry.ms = ms;
        entry.value = value;
        // The 400 amplitudes are a tenth of the value, so 2.5 gives a flat line at 0.25, with
        // phase zero throughout.
        entry.amplitudes = std::vector<double>(400, value / 10.0);
        entry.phases = std::vector<double>(400, 0.0);
        return entry;
    }
    // Needs a project that was read successfully; a cell that is not on the route gives null.
    CZemo4RouteItem* ItemOf(const CDataCell* cell) const {
        return FindRouteItem(project->GetRootItem(), cell->GetId(), k220::Measurement);
    }
    CZemo4RouteItem* PointItemOf(const CBranch* point) const {
        return FindRouteItem(project->GetRootItem(), point->GetId(), k220::MeasPoint);
    }
    void Select(const std::vector<I_TreeItem*>& items) {
        window->ClearSelection();
        for (I_TreeItem* item : items) {
            // A negative row means that the item is not shown yet. Its direct parent is then
            // expanded, which gives the item a row to select.
            if (window->RowOfItem(item) < 0)
                window->ExpandItem(item->GetParent(), false, false);
            window->SelectItemRow(item);
        }
    }
    // Tree items of the plant dragged from the database window onto the window; the effect
    // of the hover, and whether the drop was taken.
    std::pair<uint32_t, bool> DropTreeItems(CZemo4ProRouteTreeWnd& target,
                                            const std::vector<I_DB_TreeItem*>& items, bool drop = true) {
        TreeLBPayload payload;
        payload.sourceTree = platform::ui::HandleOf(&sourceTree).value();
        // The first field of an entry tells the kinds apart: 1 for a data cell, 0 for another tree
        // item.
        for (I_DB_TreeItem* item : items)
            payload.items.push_back({uint8_t(dynamic_cast<CDataCell*>(item) ? 1 : 0), item->GetId()});
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, QStringLiteral("TreeLB"), EncodeTreeLB(payload)));
        const QPoint at(20, 10);
        QWidget* viewport = target.viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        // The effect is read after the move, as the target's last answer to the hover. Zero means
        // refused, or no drop target, and then no drop event is sent.
        const uint32_t effect = target.GetDropTarget() ? target.GetDropTarget()->LastEffect() : 0;
        if (!drop || effect == 0)
            return {effect, false};
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &dropEvent);
        return {effect, dropEvent.isAccepted()};
    }

    // Declaration order is part of the setup: the host takes its database from the walk, and the
    // source tree is a child widget of the host. Destruction runs backwards, so the tree leaves
    // its parent before the host goes, and the project goes before them.
    instrtest::ScopedProgressRunner runner;
    walkedtest::WalkedRoute walk;
    DatabaseHost host{&walk.Plant().Db()};
    DragSourceTree sourceTree{&host};
    CBranch* machine = nullptr;
    CBranch* de = nullptr;
    CBranch* nde = nullptr;
    CDataCell* velocity = nullptr;
    CDataCell* spectrum = nullptr;
    CDataCell* ndeVelocity = nullptr;
    std::unique_ptr<CZemo4InstrumentRoute> project;
    CZemo4ProRouteTreeWnd* window = nullptr;
};

} // namespace zemoroutetree
