#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/CursorPolar.h"

#include <QRecursiveMutex>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

class CBufferNTrendCells;
class CCursorbar;
class CDataCell;
class CGraphNStatic;
class INTrendGen;
class INTrendProvider;

// The base of the N-trend windows (amplitude-phase, Smax, phase-shift, centre-line): one buffer
// of N-trend cells, a static cursor over time and the stored view type. It answers what the
// four windows answer alike; each window keeps its views, painters, scales and commands.
class NTrendWnd : public IGraphWnd {
public:
    // --- Commands of all four windows ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_ADD_LABEL = 33560;
    static constexpr uint32_t ID_ADD_LABEL_TO_CURSOR = 33639;
    static constexpr uint32_t ID_DELETE_LABEL = 33564;
    static constexpr uint32_t ID_EDIT_LABEL = 33566;
    static constexpr uint32_t ID_AXIS_ORDER = 33595;
    static constexpr uint32_t ID_AXIS_DATE_TIME = 34046;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DISPLAY_USER_LABELS = 33641;
    static constexpr uint32_t ID_DELETE_ALL_LABELS = 33657;
    static constexpr uint32_t ID_ZOOM = 33691;
    // OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 0x21;

    // The stored view types a window takes (1 .. lastView) and the program's default.
    struct ViewRange {
        int lastView = 1;
        int (*defaultView)() = nullptr;
    };

    // Null parameters or database give a window that only builds its members.
    NTrendWnd(GraphParams* params, I_Db* db, ViewRange range);
    ~NTrendWnd() override;

    // ======== The base's operations the four windows answer alike ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override;
    CDataCell* GetActiveDataCell() const override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    bool GetCursorValue(double* out) const override;
    int WriteGraphParams() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    bool HasCursor() const override;
    void SetCursorMode(int mode) override;
    void SetDisplayMode(int view) override;
    int PrepareGraphData() override { return 1; }

    // ======== Views, painters, cursor ========
    // "ViewType" when 1 .. the window's last view, else the program's.
    int GetViewType() const;
    // The client area below the cursor bar.
    RECT GetPainterArea() const;
    virtual void PlacePainters() = 0;
    virtual void FocusFirstPainter() = 0;
    // The window's series lists emptied (the buffer owns their series).
    virtual void ClearSeriesLists() = 0;
    // Switching the view; 0 when the cursor bar could not be made or removed.
    int ApplyViewType(int view);
    // Sets the mode after the pending update, the cursor bar and the painters' places following;
    // false without data or when the bar failed.
    bool ApplyCursorMode(int mode);

    // ======== Members ========
    CBufferNTrendCells* buffer = nullptr; // owned
    CCursorStatPolar cursor;
    CScale timeScale;
    // The series lists are made anew on the worker while the GUI thread reads them: the worker
    // swaps fresh lists in whole under seriesLock, and the GUI thread reads them under it. Never
    // held while waiting for the worker.
    mutable QRecursiveMutex seriesLock;

protected:
    void paintEvent(QPaintEvent* event) override;

    // Where a cursor switched on outside the time axis starts: at the axis' end.
    virtual void PlaceCursorInView();
    // Every scale of the window fitted anew at the next update.
    virtual void ResetScaleFits() = 0;
    // The cursor moved to x within the generator's range (its x range or its time range), or
    // switched on at x.
    void MoveCursorTo(double x, INTrendGen* generator, bool byXRange);
    // The cursor bar for its items: null when it has items already, the cursor is not the
    // single one or there is nothing to show; a rebuild empties it first.
    CCursorbar* CursorBarToFill();
    // The date and time at the cursor as the bar's first item.
    void AddCursorTimeItem(CCursorbar* bar, int flags);
    // A value of the cursor bar in the program's precision; a label with its colon.
    static QString CursorBarValue(double value);
    static QString CursorBarLabel(const QString& name);
    // The list's entry i, or null past its end.
    template <class T> static T* EntryAt(const std::vector<T*>& list, size_t i) {
        return i < list.size() ? list[i] : nullptr;
    }
    // Whether the window's list holds the series, and a copy of the list, read under seriesLock.
    template <class T> bool SeriesListHolds(const std::vector<T*>& list, const T* one) const {
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        return std::find(list.begin(), list.end(), one) != list.end();
    }
    template <class T> std::vector<T*> SeriesSnapshot(const std::vector<T*>& list) const {
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        return list;
    }
    // The page's print of the window: the cursor bar's strip on top and the painters drawn by
    // render into the rest, in a picture of the client's or of the whole window's size.
    void PrintPicture(platform::ui::Dc* dc, const RECT& target, QString& caption, int flags,
                      const QString& captionGap, bool wholeWindow,
                      const std::function<void(platform::ui::Dc*, const RECT&)>& render);
    // Whether the trend painter shows the active series, and the painter's first series made
    // active, for a copy of an interactive view of one cell; 0 otherwise.
    int TrendShowsSeries(IGraph* painter, INTrendProvider* active);
    int ActivateTrendSeries(IGraph* painter, INTrendProvider* active);
    // The trend painters under the point, but the one turned, zoom by the wheel too.
    static int ZoomOthersByWheel(const std::vector<CGraphNStatic*>& painters, uint32_t flags, int delta,
                                 POINT point, IGraph* painter);

private:
    // The program's view of the window.
    int ProgramViewType() const;

    ViewRange viewRange;
};
