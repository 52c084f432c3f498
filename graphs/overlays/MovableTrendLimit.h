#pragma once

#include "database/Progress.h"
#include "graphs/base/Movable.h"
#include "graphs/overlays/LevelList.h"

#include <cstdint>

class I_Db;
class IGraphWnd;
class INTrendLimitSource;
class ITrendLimitOwner;

namespace platform::ui {
class Dc;
}

// The alarm limit lines of a trend. An editable line is dragged up and down; on release the
// limits go into the cell's limit pack through the owning provider or N-trend source and the
// cell's stored values are evaluated again under the overlay's progress window. The lines and
// zones are read by the limit drawing primitives through ILevelList.
class CMovableTrendLimit : public IMovable, public CProgress, public ILevelList {
public:
    CMovableTrendLimit(ITrendLimitOwner* provider, int32_t identifier, I_Db* db, const LevelList& limits,
                       int editable);
    CMovableTrendLimit(INTrendLimitSource* source, int32_t identifier, I_Db* db, const LevelList& limits,
                       int editable);

    void SetGraphWindow(IGraphWnd* window) {
        if (window != m_pGraphWnd)
            m_pGraphWnd = window;
    }
    int GetLimitCount() const { return int(m_Limits.thresholds.size()); }
    // Line i in the colour of the more severe zone beside it.
    bool GetLimit(int index, double& value, COLORREF& colour) const override;
    // Zone i, 0 to the number of limits; false for a list whose ids are not one more than its
    // limits.
    bool GetSeverityZone(int index, SeverityZone& zone) const override;
    int GetCount() const override { return GetLimitCount(); }
    int GetZoneCount() const override { return int(m_Limits.levelIds.size()); }

    // The selected index with its value and the ids below and above it; -1 (all outs -1) when
    // nothing valid is selected.
    int GetSelectedLimit(double* value, int* idBelow, int* idAbove) const;
    // Sets limit index and stores and evaluates as a release does, editable or not; 0 for an
    // invalid index or when the limits could not be stored.
    int SetLimit(int index, double value, int idBelow, int idAbove, Owner* window);
    // Removes the selected limit, then releases; 0 without a valid selection.
    int DeleteSelectedLimit(Owner* window);
    // The selected line with its value text; 0 when there is nothing to draw.
    int DrawSelectedLimit(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);

    int GetType() const override { return kMovableTrendLimit; }
    // Selects the first line within 10 pixels of the point.
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    void OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    // Stores and evaluates when editable.
    void Release(Owner* owner) override;

    // Names other parts of the program use.
    int GetLimitValue(double* value, int* idBelow, int* idAbove) const {
        return GetSelectedLimit(value, idBelow, idAbove);
    }
    int SetLimitValue(int index, double value, int idBelow, int idAbove, Owner* window) {
        return SetLimit(index, value, idBelow, idAbove, window);
    }
    int DeleteLimitValue(Owner* window) { return DeleteSelectedLimit(window); }

    ITrendLimitOwner* m_pProvider = nullptr;
    INTrendLimitSource* m_pNTrendSource = nullptr;
    int32_t m_Identifier = 0;
    I_Db* m_pDb = nullptr;
    LevelList m_Limits;
    int m_Editable = 0;
    int m_Selected = -1;
    IGraphWnd* m_pGraphWnd = nullptr;

private:
    // Writes the limits through the owner and evaluates the cell written to; false when they
    // could not be written (the lines then show the stored ones).
    bool StoreAndEvaluate(Owner* window, int force);

    // The limits as last stored, shown again when a store fails.
    LevelList m_StoredLimits;
};
