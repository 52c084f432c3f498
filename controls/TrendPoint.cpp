/*
 * The search relies on order: points with severity below -1 must all come before the others, or
 * halving misses the first.
 */
#include "controls/TrendPoint.h"

bool FindFirstRatedPoint(const NTrendPoint* points, int count, int* out) {
    if (!points || count <= 0)
        return false;
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (points[middle].severity >= -1)
            high = middle;
        else
            low = middle + 1;
    }
    *out = points[low].severity;
    return true;
}
