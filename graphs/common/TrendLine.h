#pragma once

#include <cfloat>

// The least-squares line of the static graph window: start y = slope x start x + offset, end
// y likewise. DBL_MAX in a field means not computed.
struct TrendLine {
    double slope = DBL_MAX;
    double offset = DBL_MAX;
    double startX = DBL_MAX;
    double startY = DBL_MAX;
    double endX = DBL_MAX;
    double endY = DBL_MAX;
};

inline void ResetTrendLine(TrendLine& line) {
    line = TrendLine{};
}

// Every field computed.
inline bool IsTrendLineSet(const TrendLine& line) {
    return line.slope != DBL_MAX && line.offset != DBL_MAX && line.startX != DBL_MAX &&
           line.startY != DBL_MAX && line.endX != DBL_MAX && line.endY != DBL_MAX;
}
inline bool IsRegressionSet(const TrendLine& line) {
    return IsTrendLineSet(line);
}
