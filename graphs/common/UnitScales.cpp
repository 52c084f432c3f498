/*
 * Keeps one axis range per physical unit in two kinds of list. CNUnitScales holds owned entries
 * whose parts may be empty, so its lookups go through EntryMatches; UnitScaleList holds plain
 * values and finds them with FindIndex. Both search from the front and store a unit by updating
 * its first match, or by appending when there is none. They differ in the auto-fit flag, which
 * only CNUnitScales replaces along with an existing range.
 */
#include "graphs/common/UnitScales.h"

using k220::PhysicalUnit;

namespace {

// Tests the entry and its unit before dereferencing them, so callers can pass empty entries.
bool EntryMatches(const std::unique_ptr<UnitScaleEntry>& entry, const PhysicalUnit& unit) {
    return entry && entry->unit && k220::UnitsEqual(*entry->unit, unit);
}

} // namespace

CNUnitScalesBase::~CNUnitScalesBase() = default;

CNUnitScales::~CNUnitScales() {
    RemoveAll();
}

void CNUnitScales::RemoveAll() {
    m_entries.clear();
}

void CNUnitScales::RemoveUnit(const PhysicalUnit& unit) {
    // Runs backwards because erase moves only the later entries, which have been tested already.
    // An empty list never enters the loop.
    for (size_t i = m_entries.size(); i-- > 0;)
        if (EntryMatches(m_entries[i], unit))
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
}

UnitScaleEntry* CNUnitScales::FindEntry(const PhysicalUnit& unit) const {
    for (const auto& entry : m_entries)
        if (EntryMatches(entry, unit))
            return entry.get();
    return nullptr;
}

CScale* CNUnitScales::FindScale(const PhysicalUnit& unit) const {
    UnitScaleEntry* entry = FindEntry(unit);
    return entry ? entry->scale.get() : nullptr;
}

bool CNUnitScales::GetScaleForUnit(const PhysicalUnit& unit, CScale& scale) const {
    const CScale* stored = FindScale(unit);
    if (!stored)
        return false;
    scale.from = stored->from;
    scale.to = stored->to;
    scale.autoFit = stored->autoFit;
    return true;
}

void CNUnitScales::SetScaleForUnit(const PhysicalUnit& unit, CScale scale, bool unite) {
    if (CScale* stored = FindScale(unit)) {
        if (unite) {
            stored->Union(scale);
        } else {
            // The bounds and the flag are taken in separate steps; when uniting, the flag is not
            // assigned here.
            stored->CopyRange(scale);
            stored->autoFit = scale.autoFit;
        }
        return;
    }
    // The entry gets its own copies of unit and scale, so later changes to the caller's objects do
    // not reach the list.
    auto entry = std::make_unique<UnitScaleEntry>();
    entry->unit = std::make_unique<PhysicalUnit>(unit);
    entry->scale = std::make_unique<CScale>(scale.from, scale.to);
    entry->scale->autoFit = scale.autoFit;
    m_entries.push_back(std::move(entry));
}

bool CNUnitScales::HasAutoFitValue(int value) const {
    for (const auto& entry : m_entries)
        if (entry && entry->scale && entry->scale->autoFit == value)
            return true;
    return false;
}

// Flags 0 and 0 give 0, flags 0 and 2 give 1, and a unit without scales gives 1, so a newly shown
// unit is fitted to its data. The result is never the stored value itself.
int CNUnitScales::GetAutoFitForUnit(const PhysicalUnit& unit) const {
    bool found = false;
    for (const auto& entry : m_entries) {
        if (!EntryMatches(entry, unit) || !entry->scale)
            continue;
        if (entry->scale->autoFit != 0)
            return 1;
        found = true;
    }
    return found ? 0 : 1;
}

// Sets every matching entry, not just the first, in step with GetAutoFitForUnit, which looks at
// all of them.
void CNUnitScales::SetAutoFitForUnit(const PhysicalUnit& unit, int value) {
    for (const auto& entry : m_entries)
        if (EntryMatches(entry, unit) && entry->scale)
            entry->scale->autoFit = value;
}

void CNUnitScales::SetAutoFitAll(int value) {
    for (const auto& entry : m_entries)
        if (entry && entry->scale)
            entry->scale->autoFit = value;
}

UnitScaleEntry* CNUnitScales::GetAt(int index) const {
    if (index < 0 || size_t(index) >= m_entries.size())
        return nullptr;
    return m_entries[size_t(index)].get();
}

bool CNUnitScales::GetUnitsFrom(const PhysicalUnit& unit, std::vector<PhysicalUnit>& units) const {
    const size_t n = m_entries.size();
    size_t start = 0;
    while (start < n && !EntryMatches(m_entries[start], unit))
        ++start;
    if (start == n)
        return false;
    // With A, B, C stored and B given, start is 1 and the indexes run 1, 2, 0, which appends B, C,
    // A. Whatever the output already holds stays in front.
    for (size_t k = 0; k < n; ++k) {
        const auto& entry = m_entries[(start + k) % n];
        if (entry && entry->unit)
            units.push_back(*entry->unit);
    }
    return true;
}

bool UnitScaleList::GetAt(int index, UnitScale& out) const {
    if (index < 0 || size_t(index) >= m_items.size())
        return false;
    out = m_items[size_t(index)];
    return true;
}

int UnitScaleList::FindIndex(const PhysicalUnit& unit) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (k220::UnitsEqual(m_items[i].unit, unit))
            return int(i);
    return -1;
}

// The flag reaches the list only when a new element is appended; an update leaves it to the stored
// one.
void UnitScaleList::SetScaleForUnit(const PhysicalUnit& unit, CScale scale, bool unite) {
    if (UpdateScaleForUnit(unit, scale, unite))
        return;
    m_items.push_back(UnitScale{unit, scale});
}

bool UnitScaleList::UpdateScaleForUnit(const PhysicalUnit& unit, CScale scale, bool unite) {
    const int index = FindIndex(unit);
    if (index < 0)
        return false;
    CScale& stored = m_items[size_t(index)].scale;
    if (unite)
        stored.Union(scale);
    else
        stored.CopyRange(scale);
    return true;
}

// Unlike UpdateScaleForUnit, this overwrites the auto-fit flags too. An empty list stays empty, as
// no unit is added.
void UnitScaleList::SetRangeAll(CScale scale) {
    for (UnitScale& item : m_items) {
        item.scale.CopyRange(scale);
        item.scale.autoFit = scale.autoFit;
    }
}
