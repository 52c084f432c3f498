#pragma once

class CScale;

// How a static trend window groups its series by physical unit, as its painter sees it: the
// group of a series, the first series and the scale of a group, the number of groups and the
// range given to a group after a zoom. Group and series indexes count from 0; -1 means none.
class IUnitGroups {
public:
    virtual ~IUnitGroups() = default;
    // The group of the series at the index; -1 when it has none.
    virtual int GetGroupOf(int seriesIndex) const = 0;
    // The first series of the group; -1 for an unknown group.
    virtual int GetFirstSeriesOf(int group) const = 0;
    // The scale of the group's first series; null for an unknown group.
    virtual CScale* GetGroupScale(int group) = 0;
    virtual int GetGroupCount() const = 0;
    // Every series of the group takes the range.
    virtual void UpdateGroupRange(int group, const CScale& range) = 0;
};
