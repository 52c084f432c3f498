#pragma once

#include "controls/DrawPrimitivesMarks.h"
#include "database/Progress.h"
#include "graphs/base/Movable.h"
#include "graphs/overlays/LevelList.h"

#include <QString>

#include <cfloat>
#include <vector>

class GraphView;
class IBandOwner;
class IGraphWnd;

namespace platform::ui {
class Dc;
}

// A frequency band of a spectrum: a range from a low to a high frequency with the spectrum's
// value in it, drawn as a box (display kind 2) or as a hatched column over its alarm zones
// (kind 3). Its edges, the whole band and its alarm levels can be dragged; the release stores
// the change through the amplitude provider and evaluates the affected cells again under the
// band's progress window. A band inherited from a tree item asks first whether to change it
// there or to make a local copy.
class CMovableBand : public IMovable, public CProgress {
public:
    // Parts under the mouse.
    static constexpr int kPartNone = 0;
    static constexpr int kPartBody = 1;
    static constexpr int kPartLowEdge = 2;
    static constexpr int kPartHighEdge = 3;
    static constexpr int kPartLevel = 4;
    // Drag states.
    static constexpr int kDragBand = 1;
    static constexpr int kDragLow = 2;
    static constexpr int kDragHigh = 3;
    static constexpr int kDragLevel = 4;
    // The answers of the inherited band's question.
    static constexpr int kInOriginalLocation = 1001;
    static constexpr int kMakeLocalCopy = 1002;

    CMovableBand(IBandOwner* provider, GraphView* view);

    void SetGraphWindow(IGraphWnd* window) { m_pGraphWnd = window; }
    double GetCentre() const { return m_Low + (m_High - m_Low) * 0.5; }
    double GetWidth() const;
    // For the provider to fill and store.
    LevelList& GetLevels() { return m_Levels; }

    // The spectrum's value in the band; DBL_MAX without a provider or a value.
    double GetValue();
    // The id and the level of the value's severity; -1 for none.
    int GetValueSeverityId();
    int GetValueSeverityLevel();
    // 1 with the hovered level's threshold, the ids below and above it and its index; 0 (and
    // the index -1) when no level is hovered.
    int GetSelectedLevel(double* value, int* idBelow, int* idAbove, int* index) const;
    // Sets level index and commits it as a level drag would; 0 for an invalid index or when the
    // levels could not be stored.
    int SetLevel(double value, int idBelow, int idAbove, int index, Owner* window);
    // Removes the hovered level and commits; 0 when no level is hovered or it was not stored.
    int DeleteSelectedLevel(Owner* window);

    // The band by its display kind; 0 without context, transforms, display parameters or plot.
    int Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot, bool showTitle,
             bool highlighted);
    // The range annotation of the hovered part.
    int DrawRangeAnnotation(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);
    // The legend and title at the band's top-left, for display kinds 2 and 3.
    int DrawLegendLabel(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);
    // Where DrawLegendLabel puts the label; false where it draws none.
    bool GetLegendLabelRect(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot,
                            QRect& rect);

    int GetType() const override { return kMovableBand; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                  int* newHit) override;
    void OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // Stores what the drag changed; the drag state stays.
    void Release(Owner* owner) override;

    // Whether the given part of the band is under the point; the level's index for part 4.
    int FindHitPart(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                    int* level) const;
    // The display kind: the view's own when it is 1 to 3, else the program's.
    int GetDisplayKind() const;

    IBandOwner* m_pProvider = nullptr; // null: not an amplitude provider, nothing is stored
    QString m_Name;                    // the key of the band's definition (its guid)
    QString m_Title;
    double m_Low = -DBL_MAX;
    double m_High = DBL_MAX;
    int m_Movable = 1;
    // The alarm levels can be dragged: the mouse edit setting and the user's edit rights.
    int m_LimitEdit = 1;
    int m_ValueCached = 0;
    int m_HitPart = kPartNone;
    int m_SelectedLevel = -1;
    double m_Value = DBL_MAX;
    LevelList m_Levels;
    GraphView* m_pView = nullptr;
    std::vector<LegendEntry> m_Items;
    IGraphWnd* m_pGraphWnd = nullptr;

private:
    // The id and level of the value's severity: -1 for none, 0 for an id the database does not
    // know.
    void FindValueSeverity(int32_t& id, int32_t& level);
    void ReleaseRange(Owner* owner);
    // False when the levels could not be stored (the band then shows the stored ones).
    bool ReleaseLevels();
    // Commits a level change as its release would; its answer.
    int CommitLevels(Owner* window);
    bool IsHovered() const { return m_hitState != 0; }
};
