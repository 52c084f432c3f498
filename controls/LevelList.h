#pragma once

#include "platform/ColorRef.h"

#include <cstdint>

// One severity zone of a limit list: the values from low to high take the severity's level,
// id and colour.
struct SeverityZone {
    double low = 0;
    double high = 0;
    int32_t level = 0;
    int32_t id = 0;
    int32_t colour = 0;
};

// The level lines and bands of a threshold overlay, read by index for drawing. An index the
// list refuses (false) is skipped.
class ILevelList {
public:
    virtual ~ILevelList() = default;
    virtual int GetCount() const = 0;
    virtual bool GetLimit(int index, double& value, COLORREF& colour) const = 0;
    virtual int GetZoneCount() const = 0;
    virtual bool GetSeverityZone(int index, SeverityZone& zone) const = 0;
};
