/*
 * The switch holds the table once and the float version narrows its result, so the two cannot
 * disagree.
 */
#include "model/tree/WindowBandwidth.h"

double GetWindowNoiseBandwidth(int32_t windowType) {
    switch (windowType) {
    case 2:
        return 1.5;
    case 5:
        return 3.7693699432470793;
    default:
        return 1.0;
    }
}

float GetWindowNoiseBandwidthF(int32_t windowType) {
    return float(GetWindowNoiseBandwidth(windowType));
}
