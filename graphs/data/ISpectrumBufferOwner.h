#pragma once

#include <QString>

#include <utility>
#include <vector>

class CDataCell;

// What the spectrum buffer asks of the window that owns it.
class ISpectrumBufferOwner {
public:
    // The machine frequencies of the cell's machine at the machine speed: (name, Hz) pairs.
    virtual std::vector<std::pair<QString, double>> GetMachineFrequencies(CDataCell* cell,
                                                                          double speedHz) = 0;

protected:
    ~ISpectrumBufferOwner() = default;
};
