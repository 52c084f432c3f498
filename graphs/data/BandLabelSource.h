#pragma once

#include <QString>

#include <utility>
#include <vector>

// The named band labels of an amplitude spectrum, which the band cursor steps between: the
// position is the band's lower edge in display units.
class IBandLabelSource {
public:
    // (position, text) of every label, in the source's order.
    virtual std::vector<std::pair<double, QString>> GetBandLabels() = 0;
    // The position and the value there of the label with the text; false when none has it.
    virtual bool GetBandLabel(const QString& text, double& position, double& value) = 0;

protected:
    ~IBandLabelSource() = default;
};
