#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"

#include <memory>
#include <vector>

// The axis range of each physical unit a graph window has shown, so that the user's range for
// a unit survives switching the displayed unit and re-reading the data. Each scale's auto-fit
// flag asks the window to fit that unit's range to its data. Units match by k220::UnitsEqual.

struct UnitScaleEntry {
    std::unique_ptr<k220::PhysicalUnit> unit;
    std::unique_ptr<CScale> scale;
};

class CNUnitScalesBase {
public:
    virtual ~CNUnitScalesBase();

    // In the order the units were first stored. An entry, or its unit or scale, may be empty;
    // every operation skips those.
    std::vector<std::unique_ptr<UnitScaleEntry>> m_entries;
};

// A graph window's list: it owns the copies of the units and the scales it hands out.
class CNUnitScales : public CNUnitScalesBase {
public:
    CNUnitScales() = default;
    ~CNUnitScales() override;

    void RemoveAll();
    // Every entry of the unit, the others keeping their order.
    void RemoveUnit(const k220::PhysicalUnit& unit);
    // The first matching entry's scale, valid until that entry is removed; null without one.
    CScale* FindScale(const k220::PhysicalUnit& unit) const;
    // Copies bounds and flag of the first matching scale; false without one.
    bool GetScaleForUnit(const k220::PhysicalUnit& unit, CScale& scale) const;
    // The first matching scale is widened by the range (unite) or takes its bounds and flag;
    // a unit not yet stored gets a new entry at the end.
    void SetScaleForUnit(const k220::PhysicalUnit& unit, CScale scale, bool unite);
    bool HasAutoFitValue(int value) const;
    // 0 only when the unit has scales and every one of them has the flag 0, else 1.
    int GetAutoFitForUnit(const k220::PhysicalUnit& unit) const;
    void SetAutoFitForUnit(const k220::PhysicalUnit& unit, int value);
    void SetAutoFitAll(int value);
    // Null for an index outside the list.
    UnitScaleEntry* GetAt(int index) const;
    // Appends the stored units starting with the given one and wrapping round; false (the list
    // untouched) when it is not stored.
    bool GetUnitsFrom(const k220::PhysicalUnit& unit, std::vector<k220::PhysicalUnit>& units) const;

private:
    UnitScaleEntry* FindEntry(const k220::PhysicalUnit& unit) const;
};

struct UnitScale {
    k220::PhysicalUnit unit;
    CScale scale;
};

// The value-type list of the Data Viewer. Unlike CNUnitScales, a stored element keeps its own
// auto-fit flag when it takes a new range.
class UnitScaleList {
public:
    void Clear() { m_items.clear(); }
    int GetCount() const { return int(m_items.size()); }
    // Copies element index; false outside the list.
    bool GetAt(int index, UnitScale& out) const;
    // The first matching element, or -1.
    int FindIndex(const k220::PhysicalUnit& unit) const;
    int IndexOfUnit(const k220::PhysicalUnit& unit) const { return FindIndex(unit); }
    // Updates the matching element, or appends one with a copy of the scale and its flag.
    void SetScaleForUnit(const k220::PhysicalUnit& unit, CScale scale, bool unite);
    // The first matching element's scale widened by the range (unite) or given its bounds;
    // false without one.
    bool UpdateScaleForUnit(const k220::PhysicalUnit& unit, CScale scale, bool unite);
    // Every element takes the bounds and the flag.
    void SetRangeAll(CScale scale);

    const std::vector<UnitScale>& GetItems() const { return m_items; }

private:
    std::vector<UnitScale> m_items;
};

using UnitRangeList = UnitScaleList;
