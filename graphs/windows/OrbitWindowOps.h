#pragma once

#include "controls/Scale.h"
#include "core/ProgramTime.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DynRec.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

class CSimpleMenu;
class ICCursor;
class IGraph;
class IGraphWnd;
class IProviderPolar;

namespace platform::ui {
class Dc;
}

// The bodies the orbit and filtered-orbit windows share. Each takes the window's buffer (either
// record buffer of the two windows) and the members it needs, so that both windows call one body.
namespace OrbitWindowOps {

// The commands both windows' menus send.
constexpr uint32_t kAscending = 33610;
constexpr uint32_t kDescending = 33611;
constexpr uint32_t kSortTime = 33617;
constexpr uint32_t kSortSpeed = 33618;
constexpr uint32_t kSortOrder = 33619;
constexpr uint32_t kAutoScale = 33621;
constexpr uint32_t kDataSelection = 33680;
constexpr uint32_t kZoom = 33691;
constexpr uint32_t kScaleAuto = 33707;
constexpr uint32_t kScaleFixed = 33708;

// A provider is taken only when the buffer lists exactly one.
template <class P> P* TheOnly(const std::vector<P*>& list) {
    return list.size() == 1 ? list.front() : nullptr;
}

// The data cell of the buffer's current record vector; null without one.
template <class Buffer> CDataCell* GetActiveDataCell(Buffer* buffer) {
    if (!buffer || !buffer->GetActiveVector())
        return nullptr;
    return buffer->GetActiveVector()->GetCell();
}

// -1, then the highest severity of the vectors' cells; false without a buffer.
template <class Buffer> bool GetWorstSeverity(Buffer* buffer, int* out) {
    if (out)
        *out = -1;
    if (!buffer)
        return false;
    if (out)
        for (auto* vector : buffer->GetVectors())
            if (vector->GetCell())
                *out = std::max(*out, int(vector->GetCell()->GetSeverityId()));
    return true;
}

template <class Buffer> bool UsesDataCell(Buffer* buffer, CDataCell* cell) {
    if (!buffer || !cell)
        return false;
    for (auto* vector : buffer->GetVectors())
        if (vector->GetCell() == cell)
            return true;
    return false;
}

// The record ids of the current vector's index; 0 without a buffer or current vector.
template <class Buffer> int GetRecordIds(Buffer* buffer, std::vector<int>& records) {
    records.clear();
    if (!buffer)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    auto* vector = buffer->GetActiveVector();
    if (!vector)
        return 0;
    for (const RecordIndexEntry& entry : vector->CopyEntries())
        records.push_back(entry.Header.Id);
    return 1;
}

template <class Buffer> void GetTitleTexts(Buffer* buffer, QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

template <class Buffer> k220::PhysicalUnit GetDisplayUnit(Buffer* buffer) {
    return buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{};
}

// The window's view copied into the cell's when the buffer shows exactly one cell with a view.
template <class Buffer> int SaveViewToCell(Buffer* buffer, GraphParams* params) {
    if (!buffer || !params || !params->ViewParams || buffer->GetVectorCount() != 1)
        return 0;
    auto* cell = buffer->GetVectors().front()->GetCell();
    GraphView* stored = cell ? cell->GetGraphView() : nullptr;
    if (!stored)
        return 0;
    params->ViewParams->CopyTo(stored);
    return cell->SaveGraphView() ? 1 : 0;
}

// Each cell re-read when the database holds a newer row; a vector whose cell's time differs from
// the one it noted notes the new time and rebuild runs: 1 then, else 0.
template <class Buffer> int RefreshIfNewData(Buffer* buffer, const std::function<void()>& rebuild) {
    if (!buffer)
        return 0;
    for (auto* vector : buffer->GetVectors()) {
        auto* cell = vector->GetCell();
        int changed = 0;
        if (!cell || !cell->RefreshIfModifiedInDb(changed, 1))
            continue;
        if (CompareSystemTimes(cell->GetModified(), vector->GetCellModified()) != 0) {
            vector->SetCellModified(cell->GetModified());
            rebuild();
            return 1;
        }
    }
    return 0;
}

// The current record's measurement time; 0 and false without one.
template <class Buffer> bool GetCursorValue(Buffer* buffer, double* out) {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (out)
        *out = record ? record->GetTime() : 0.0;
    return record != nullptr;
}

template <class Buffer> bool GetActiveRecordInfo(Buffer* buffer, int* recordId, double* speed, double* time) {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!record)
        return false;
    if (recordId)
        *recordId = record->GetId();
    if (speed)
        *speed = record->GetSpeed();
    if (time)
        *time = record->GetTime();
    return true;
}

// The record time to the page's other windows; 0 without page or record.
int PassRecordTime(IGraphWnd* window, bool hasTime, double time);
// The cursor to the page while it is on.
void ShareCursor(IGraphWnd* window, ICCursor& cursor);
// The bar's values read again on the GUI thread (the cursor tells its owner from the worker).
int UpdateCursorBarItems(IGraphWnd* window);

// The submenus the two windows' context menus share: "Order Type" and "Sort By"; "Auto Scale",
// "Scale" and "Zoom"; "Export / Print", "Data selection", "Position" and "Close". The submenus
// are the caller's, so that they live until the menu was shown.
void AppendRecordOrderItems(CSimpleMenu& menu, CSimpleMenu& order, CSimpleMenu& sort, const GraphView* view);
void AppendScaleItems(CSimpleMenu& menu, CSimpleMenu& scale, const GraphView* view);
void AppendOutputItems(IGraphWnd* window, CSimpleMenu& menu, CSimpleMenu& output, CSimpleMenu& position);
// Without records the menu holds "Close" and "Position" only; true when that menu was shown.
bool ShowNoRecordsMenu(IGraphWnd* window, CSimpleMenu& menu, CSimpleMenu& position);

// The page printout: the window drawn off-screen in the graph background, the cursor bar's strip
// scaled to the window's height, render given the rest, then stretched into the target.
bool PaintWindowTo(
    IGraphWnd* window, platform::ui::Dc* dc, const platform::ui::RECT& target, int flags,
    const std::function<void(platform::ui::Dc* memory, const platform::ui::RECT& area)>& render);

// The record selection of the current vector: after a change the painters are made again with
// fitted scales and the database window's record list follows; otherwise level 4. The wait for
// the pending update shows the wait cursor when asked.
template <class Buffer> void SelectData(IGraphWnd* window, Buffer* buffer, bool waitCursor);

// "Grid" 1 to 4, anything else 4.
void SetGridType(GraphView* view, int mode);
int GetGridType(const GraphView* view);
// "ScaleType" 2 is fixed; anything else follows new records.
bool IsFixedScaleType(const GraphView* view);

// The provider's ranges centred on its centre point and widened by 1 %; false when it gives none.
bool FitFilteredOrbitScales(IProviderPolar* provider, CScale& x, CScale& y);

// The cursor position one step to the left or right: the position in whole steps (halves away
// from 0), one step less or more. A step of 0 or below (a record without a sample interval)
// leaves the position where it is.
double StepCursorPosition(double position, double step, bool right);

} // namespace OrbitWindowOps

#include "graphs/base/GraphWnd.h"
#include "platform/ui/GuiThread.h"

template <class Buffer> void OrbitWindowOps::SelectData(IGraphWnd* window, Buffer* buffer, bool waitCursor) {
    if (!window || !buffer)
        return;
    if (waitCursor) {
        platform::ui::WaitCursor wait;
        window->FinishPendingUpdate();
    } else {
        window->FinishPendingUpdate();
    }
    auto* vector = buffer->GetActiveVector();
    if (vector && vector->SelectRecordsByDialog() && buffer->CollectShownRecords()) {
        window->ReloadData(0, 1);
        window->WaitUntilIdle();
        window->RefreshRecordList();
    } else {
        window->TryRequestUpdate(4);
    }
    window->setFocus();
}
