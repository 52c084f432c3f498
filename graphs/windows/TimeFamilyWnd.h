#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"

#include <QMutex>
#include <QString>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <vector>

class CBuffer_OrdA;
class CBuffer_Time;
class CCursorbar;
class CCursorDynamic;
class CSimpleMenu;
class IProviderLine;

namespace platform::ui {
class Dc;
}

// The graph windows of recorded signals (order analysis, time): a record buffer of one or more
// cells with its active record, painters laid out under the cursor bar, the record cursor the
// page's windows follow, the record and cell keys, and the parts of the menus and commands both
// windows have. Buffer is the window's record buffer; each window keeps its views, painters and
// scales.
template <class Buffer> class CTimeFamilyWnd : public IGraphWnd {
public:
    // --- Views both windows offer ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND = 33740;
    static constexpr uint32_t ID_VIEW_STACKED = 33741;
    static constexpr uint32_t ID_VIEW_WATERFALL = 33742;
    // --- Commands both windows' menus send ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_LABEL_ADD = 33560;
    static constexpr uint32_t ID_LABEL_DELETE = 33564;
    static constexpr uint32_t ID_LABEL_EDIT = 33566;
    static constexpr uint32_t ID_DISPLAY_UNIT = 33583;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_TIME = 33617;
    static constexpr uint32_t ID_SORT_SPEED = 33618;
    static constexpr uint32_t ID_SORT_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_LABEL_ADD_AT_CURSOR = 33639;
    static constexpr uint32_t ID_LABEL_TOGGLE_DISPLAY = 33641;
    static constexpr uint32_t ID_LABEL_SAVE_AS_USER = 33655;
    static constexpr uint32_t ID_LABEL_DELETE_ALL = 33657;
    static constexpr uint32_t ID_DATA_SELECTION = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_SCALE_AUTO = 33707;
    static constexpr uint32_t ID_SCALE_FIXED = 33708;

    CTimeFamilyWnd(GraphParams* graphParams, I_Db* database) : IGraphWnd(graphParams, database) {}

    // ======== The base's table ========
    void OnSize(int type, int cx, int cy) override;
    int OnCopyToClipboard() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int CheckForNewData(int reloadBuffer) override;
    int AlignTime() override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    bool GetSeriesLabel(int record, QString* out) override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool CanSelectData() const override { return true; }
    void RefreshPainters(bool now) override;

    // ======== The family's operations ========
    // The view as the buffer reads "ViewType"; 1 without a buffer.
    int GetView() const;
    // "Grid" 1 to 4, others 4; "ScaleType" 2 fixed, anything else automatic.
    int GetGrid() const;
    bool IsFixedScaleType() const;
    // The painters' rectangle: the client area below the cursor bar, in client coordinates.
    RECT GetPaintersRect() const;
    // The panes under the cursor bar laid out for the view.
    virtual void PlacePainters() = 0;
    // Every painter the window has; null entries for those the view lacks.
    virtual std::vector<IGraph*> AllPainters() const = 0;
    // The cursor mode applied with the bar shown or hidden; false without data or when the bar
    // cannot be changed.
    virtual bool ApplyCursorMode(int mode) = 0;
    // The unit of the records' values; a blank unit without buffer or parameters.
    k220::PhysicalUnit GetRecordValueUnit() const;
    // The default label text at the point of the line: "x unit; CR LF y unit".
    static QString LabelText(IProviderLine* line, double x, double y);
    Buffer* GetBuffer() const { return buffer; }
    CCursorbar* GetCursorbar() const;

    // ======== Members ========
    Buffer* buffer = nullptr; // owned
    // Guards the borrowed providers, which the worker replaces; taken after no painter lock.
    mutable QRecursiveMutex providerLock;

protected:
    // Painters are children that clip their own children (WS_CLIPCHILDREN).
    static constexpr uint32_t kPaneStyle = platform::ui::WS_CHILD | platform::ui::WS_VISIBLE | 0x02000000u;

    // --- What each window does its own way ---
    // PgUp, PgDn, Up and Down: without Shift the records, with it the cells.
    virtual void StepRecordsByKey(uint32_t key) = 0;
    virtual void StepCellsByKey(uint32_t key) = 0;
    // Left and Right: the cursor.
    virtual void StepCursorByKey(uint32_t key, IGraph* painter) = 0;
    // A key of the painters the family does not handle; ignored unless a window uses it.
    virtual void OnOtherPainterKey(uint32_t) {}
    // The copy of the view comes with the legend (else the bare window picture).
    virtual bool CopiesWithLegend() const = 0;
    virtual void SetOrderDirection(int direction) = 0;
    virtual void SetSortKey(int key) = 0;
    virtual bool DeleteLabelUnderMenu() = 0;
    virtual bool DeleteAllUserLabels() = 0;
    // Auto scale from the menu; of the whole view unless a window fits the painter under it.
    virtual void AutoScaleActivePainter() { AutoScale(); }

    // The union of ranges: each range's ends, in either order, widen it.
    struct RangeUnion {
        double low = DBL_MAX;
        double high = -DBL_MAX;
        bool any = false;
        void Take(const CScale& range) {
            low = std::min({low, range.GetFrom(), range.GetMax()});
            high = std::max({high, range.GetFrom(), range.GetMax()});
            any = true;
        }
    };

    // --- Shared bodies ---
    // The commands both windows handle alike; false for the others.
    bool OnFamilyCommand(uint32_t command);
    // The painter made a child of the window and put at the client rectangle; moved there only,
    // when it exists.
    void CreatePane(IGraph* painter, const RECT& rect);
    void MovePane(IGraph* painter, const RECT& rect);
    // The painter's window destroyed and the painter deleted; the pointer is null afterwards.
    template <class Painter> void DestroyPane(Painter*& painter) {
        if (!painter)
            return;
        if (activePainter == painter)
            activePainter = nullptr;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }
    // The cursor bar made (or emptied) when shown, destroyed when not; false when that fails.
    bool ShowCursorBar(bool shown);
    // The bar exists and lacks its items, emptied first when a rebuild is due.
    bool CursorBarNeedsItems();
    // The dynamic cursor put at x: moved when on, else switched on in the single mode.
    int MoveDynamicCursor(CCursorDynamic& cursor, double x);
    // The window drawn into a bitmap of its size, the cursor bar's band on top and the painters
    // below through draw, and stretched onto the target; the caption is the title and subtitle
    // with the gap between. False when the bitmap cannot be made.
    bool PaintWindowInto(platform::ui::Dc* dc, const RECT& target, QString& caption, const QString& gap,
                         int flags, const std::function<void(platform::ui::Dc*, const RECT&)>& draw);
    // A new user label of the line at (x, y) by the label dialog, its text a tenth below the top
    // of the painter's value axis; false when cancelled or not added.
    bool AddUserLabel(IGraph* painter, IProviderLine* line, double x, double y);
    // A label of the line at the cursor's x, its text at the middle of the painter's value axis;
    // the user labels shown first.
    void AddCursorLabel(IGraph* painter, IProviderLine* line, double x);
    // The step of a cell key: Up and Down one (the other way in the waterfall, whose depth runs
    // down), PgUp and PgDn a page; false for other keys.
    static bool CellStepForKey(uint32_t key, bool waterfall, int page, int& step);

    // --- Menu pieces ---
    // The sub-menus are the caller's: a menu keeps them only by pointer until it is shown.
    // Without data the menu has Close and Position only; false when there is data.
    bool TrackMenuWithoutData();
    // Over a label: edit and delete of a user label, "save as user" of another; false when the
    // item is no label.
    bool TrackLabelMenu(IMovable* item);
    // The view types, and the cursor modes with the current one checked.
    void AppendViewTypeMenu(CSimpleMenu& menu, CSimpleMenu& types);
    void AppendCursorMenu(CSimpleMenu& menu, CSimpleMenu& cursors, int currentMode);
    // The record order and the sort key.
    void AppendRecordOrderMenus(CSimpleMenu& menu, CSimpleMenu& order, CSimpleMenu& sort);
    // Auto scale, the value axis scale type and the zoom.
    void AppendScaleMenus(CSimpleMenu& menu, CSimpleMenu& scaleY);
    void AppendGridMenu(CSimpleMenu& menu, CSimpleMenu& grid);
    // Copy, save as image and print.
    static void AppendOutputItems(CSimpleMenu& output);
    // The data selection, the position and Close; the menu shown.
    void TrackMenuEnd(CSimpleMenu& menu, CSimpleMenu& position);
};

extern template class CTimeFamilyWnd<CBuffer_OrdA>;
extern template class CTimeFamilyWnd<CBuffer_Time>;
