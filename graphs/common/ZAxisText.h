#pragma once

#include <QString>

// A text as wide as the widest Z-axis label of a waterfall of the kind (1 date and time, 2
// numbers, 3 speeds with the program's speed unit), in the user's regional format; empty for
// any other kind. The waterfall painters measure it to reserve room for the labels.
QString GetZAxisSampleText(int kind);

// Name other parts of the program use.
inline QString GetDepthLabelSample(int kind) {
    return GetZAxisSampleText(kind);
}
