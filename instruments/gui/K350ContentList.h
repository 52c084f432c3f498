#pragma once

#include "instruments/gui/ProjectContentWnd.h"

class CDataCell;

// The content of a K350 route or of the K350 analyser project: machines, points and
// measurements, those without values greyed. Tree items dropped on a route's list join the
// route; rows dragged onto the database tree are written there with their values.
class CK350ContentList : public CProjectContentWnd {
public:
    explicit CK350ContentList(CInstrumentProject* project, QWidget* parent = nullptr);

    // Always false: the rows are stored, the drop does not move anything.
    bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) override;

    // The one selected measurement can take the cell's data.
    bool CanStoreToCell(ITreeWindowSink* tree, CDataCell* cell);
    // Writes the one selected measurement's values into the cell; 0.
    int StoreSelectedToCell(ITreeWindowSink* tree, CDataCell* cell);

    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override;

    // The analyser project itself is no row: its points are the top rows.
    I_TreeItem* GetRowParent(const I_TreeItem* item) const override;

protected:
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override;
    int GetRowHeight(I_TreeItem* item) override;
    void BeginDrag() override;
    int OnTreeCreated() override;

private:
    // The cells below the tree items of a "TreeLB" drag, in drag order.
    std::vector<CDataCell*> DraggedCells(const QByteArray& data) const;
    bool IsRouteList() const;
};
