#pragma once

#include <vector>

// The trend provider that gives the reference values its reference lines show.
class ITrendReferenceSource {
public:
    virtual ~ITrendReferenceSource() = default;
    // Fills the empty list with the values in the display unit; 0 and nothing when the list is
    // not empty on entry or there are none.
    virtual int GetReferenceValues(std::vector<double>& values) = 0;
};
