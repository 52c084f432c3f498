#pragma once

#include "controls/AxisTransform.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/Graph.h"

#include <memory>
#include <vector>

class AxisNoteList;
class CMovableLabel;
class CNUnitScales;
class GraphView;
class IDataProvider;
class IProviderTrend;
class IUnitGroups;

// The base of the x/y painters of one record or line (spectra, time signals, order analyses,
// octave spectra, densities, recordings): one x and one y range of the owner, one pixel/value
// transform per axis, the owner's graph cursor, and the provider and view the owner gives.
// The transforms are rebuilt by each Draw on the update worker and read by the mouse handlers
// on the GUI thread: painters replace them under the painter's lock.
class IGraphDynamic : public IGraph {
public:
    IGraphDynamic(IGraphWnd* owner, int painterCode);
    ~IGraphDynamic() override;

    void SetPainterScales(CScale* x, CScale* y) override;
    // 1 when both transforms exist.
    int GetTransforms(const ITransform** x, const ITransform** y) override;
    // Bounds and auto-fit flag of the range; nothing when it is not set.
    void GetXScale(CScale* out) override;
    void GetYScale(CScale* out) override;
    int PixelToValue(const POINT* point, double* x, double* y) override;
    ICCursor* GetCursor() override;
    // Notches of 120 zoom by 10 % each about the mouse's value: both ranges over the plot, one
    // range over its axis band, nothing elsewhere; level 4 then.
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;

    // The painters' size handler: base and display images at the new size, the display
    // image showing "Loading.." until the next drawing.
    void OnSize(uint32_t type, int cx, int cy) override;
    // The owner's context menu with the movable under the mouse, if any.
    void ShowContextMenu(uint32_t flags, POINT point) override;

    // --- The owner's stores; not owned ---
    void SetCursor(ICCursor* cursor) { m_pCursor = cursor; }
    // Each painter reads the provider through the interface of its kind.
    void SetProvider(IDataProvider* provider) { m_pProvider = provider; }
    IDataProvider* GetProvider() const { return m_pProvider; }
    void SetGraphView(GraphView* view) { m_pView = view; }
    GraphView* GetGraphView() const { return m_pView; }
    CScale* GetXScalePtr() const { return m_pXScale; }
    CScale* GetYScalePtr() const { return m_pYScale; }
    const ITransform* GetXTransform() const { return m_pXTransform.get(); }
    const ITransform* GetYTransform() const { return m_pYTransform.get(); }

    // Background, axis notes, grid by the view's grid mode and both axes with their texts: the
    // routine of the recording and time painters. xNotes, when given, replace the numeric x
    // notes (the order painters' order notes). 0 without a context, rectangle, area or view.
    static int DrawDynamicAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                      const ITransform* y, const GraphView* view, const CScale* xScale,
                                      const CScale* yScale, const AxisNoteList* xNotes = nullptr);

    // The labels among the movables: those placed automatically and the user's, each in their
    // order, and the last one under the mouse (null for none).
    struct LabelSets {
        std::vector<CMovableLabel*> automatic;
        std::vector<CMovableLabel*> user;
        CMovableLabel* hit = nullptr;
    };
    static LabelSets SortLabels(const std::vector<IMovable*>& movables);
    // The user's labels but the one under the mouse, then that one over all others.
    static void DrawUserAndHitLabels(Dc* dc, const LabelSets& labels, const ITransform* x,
                                     const ITransform* y, const RECT* plot);

protected:
    // The images at the client size.
    int OnCreate() override;
    // The family's middle-button pan: the base handling and the pan's start with both ranges;
    // the end of the pan.
    void OnMButtonDown(uint32_t flags, POINT point) override;
    void OnMButtonUp(uint32_t flags, POINT point) override;
    // The graph cursor's drag state reset after its release.
    void ResetCursorDrag();
    // The polar and fault-source painters' steps: the area laid out on the base image (y label
    // template "0.0000000000", no unit text) under the lock, answering the base image's context;
    // the base image copied over the area of the target; the hover test of the movables under
    // the mouse, answering level 5 when a hit state changed, else 1.
    Dc* LayoutOnBaseImage(const RECT& client);
    void CopyBaseImageArea(Dc* target, const CAreaGraph& area);
    int HoverMovablesLevel(POINT point, const ITransform* x, const ITransform* y);
    // The movables still hit at a left release: a short click cancels their press, else each
    // is let go; owner is the window they hear it from (null for none). Under the painter's lock.
    static void ReleaseHitMovables(const std::vector<IMovable*>& movables, bool shortClick,
                                   platform::ui::WndBase* owner);

    ICCursor* m_pCursor = nullptr;
    CScale* m_pXScale = nullptr;
    CScale* m_pYScale = nullptr;
    std::unique_ptr<ITransform> m_pXTransform;
    std::unique_ptr<ITransform> m_pYTransform;
    IDataProvider* m_pProvider = nullptr;
    GraphView* m_pView = nullptr;
};

// The spectrum painters' base: the axis kinds of the last drawing (1 linear, 2 logarithmic).
class IGraphSpec : public IGraphDynamic {
public:
    IGraphSpec(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

    int GetAxisXKind() const { return m_AxisXType; }
    int GetAxisYKind() const { return m_AxisYType; }

protected:
    int32_t m_AxisXType = 1;
    int32_t m_AxisYType = 1;
};

class IGraphOrdA : public IGraphDynamic {
public:
    IGraphOrdA(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}
};

class IGraphOctSpec : public IGraphDynamic {
public:
    IGraphOctSpec(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}
};

class IGraphDensity : public IGraphDynamic {
public:
    IGraphDensity(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}
};

// The base of the static trend painters: several series on one time axis, each with its own
// y range and transform, one of them active (its axis is shown). The lists are the owner's;
// the y ranges list has one entry per series, and an operation that finds the lengths
// different does nothing and answers 0.
class IGraphStatic : public IGraph {
public:
    IGraphStatic(IGraphWnd* owner, int painterCode);
    ~IGraphStatic() override;

    // --- The owner's setters; nothing is owned ---
    void SetProviders(std::vector<IProviderTrend*>* providers) { m_pProviders = providers; }
    void SetScales(CScale* x, std::vector<CScale*>* yScales);
    void SetCursor(ICCursor* cursor) { m_pCursor = cursor; }
    // The index clamped into the series; nothing unless both lists exist, are of one length
    // and not empty.
    void SetActiveProvider(int index);
    void SetUnitGroups(IUnitGroups* groups) { m_pUnitGroups = groups; }
    void SetHidePointMarks(int hide) { m_HidePointMarks = hide; }

    // The chosen index when it lies in the list, else the first series that reports itself
    // active; -1 when none.
    int GetActiveIndex();
    IProviderTrend* GetActiveProvider();
    int IndexOfProvider(IProviderTrend* provider);
    CScale* GetYScaleAt(int index);
    ITransform* GetYTransformAt(int index);
    ITransform* GetActiveYTransform();
    int GetStoredActiveIndex() const { return m_ActiveIndex; }
    int GetHidePointMarks() const { return m_HidePointMarks; }
    IUnitGroups* GetUnitGroups() const { return m_pUnitGroups; }

    // One transform per series in the list, null for a null series: from its y range onto
    // bottom .. top, of the axis kind, with its unit's reference value. 1 only when every
    // creation succeeded.
    int BuildYTransforms(std::vector<std::unique_ptr<ITransform>>& list, std::vector<CScale*>* yScales,
                         double pixelBottom, double pixelTop, int axisKind);

    // The x transform and the active y transform; 1 whenever the x transform exists.
    int GetTransforms(const ITransform** x, const ITransform** y) override;
    void GetXScale(CScale* out) override;
    // The active series' range.
    void GetYScale(CScale* out) override;
    int PixelToValue(const POINT* point, double* x, double* y) override;
    ICCursor* GetCursor() override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    void OnSize(uint32_t type, int cx, int cy) override;
    void ShowContextMenu(uint32_t flags, POINT point) override;

protected:
    int OnCreate() override;

    std::vector<IProviderTrend*>* m_pProviders = nullptr;
    ICCursor* m_pCursor = nullptr;
    CScale* m_pXScale = nullptr;
    std::vector<CScale*>* m_pYScales = nullptr;
    std::unique_ptr<ITransform> m_pXTransform;
    std::vector<std::unique_ptr<ITransform>> m_YTransforms;
    int32_t m_ActiveIndex = -1;
    IUnitGroups* m_pUnitGroups = nullptr;
    int32_t m_HidePointMarks = 0;
};

// One linear transform per physical unit, built from a window's unit ranges onto one pixel
// span; the N-trend painter finds a series' transform by its unit.
class UnitTransformList {
public:
    struct Entry {
        k220::PhysicalUnit unit;
        std::unique_ptr<CLinearTransform> transform;
    };

    UnitTransformList() = default;
    ~UnitTransformList();
    UnitTransformList(const UnitTransformList&) = delete;
    UnitTransformList& operator=(const UnitTransformList&) = delete;

    // Cleared, then one entry for each unit with a range; 0 without the unit ranges.
    int Build(const CNUnitScales* scales, double pixelFrom, double pixelTo);
    // The transform of the first entry of the unit; null without one.
    const CLinearTransform* FindTransform(const k220::PhysicalUnit& unit) const;
    void Clear();
    int GetCount() const { return int(m_entries.size()); }
    const Entry& GetAt(int index) const { return m_entries[size_t(index)]; }

private:
    std::vector<Entry> m_entries;
};
