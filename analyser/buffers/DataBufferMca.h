#pragma once

#include "analyser/buffers/DataBuffer.h"

#include <cstdint>
#include <memory>

// The motor-current measurement: a small result block per record, and around it spectra of the
// supply current and phase shifts between its phases, on which the induction motor's fault
// frequencies derived from the line frequency and the rotor speed are marked.
namespace k220 {

inline constexpr uint32_t McaResultSize = 56;

class DataBufferMca : public DataBuffer {
public:
    DataBufferMca();
    ~DataBufferMca() override;

    // Indices 4 to 6 currents in "A", 7 to 9 degrees; the others have none.
    bool GetUnits(int32_t index, PhysicalUnit& unit) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    uint32_t WriteData(Stream& out) override;
    void ClearValues() override;
    bool ReadRecordData(uint32_t index) override;

    // Derives the fault frequencies, adapts the main spectrum and places markers, level lines and
    // the view ranges.
    void Analyse(double lineFrequency, double rotorSpeed);

    std::unique_ptr<DataBuffer> mainSpectrum;
    std::unique_ptr<DataBuffer> phaseSpectra[3];
    std::unique_ptr<DataBuffer> phaseShifts[3];
    uint8_t resultBlock[McaResultSize] = {};
    uint8_t lineFrequencyInvalid = 0;
    uint8_t speedInvalid = 0;
    uint8_t noSlip = 0;
    double fL = 0.0;
    double speed = 0.0;
    double synchronousSpeed = 0.0;
    double slipFrequency = 0.0;
    double fPP = 0.0;
    double fLMinusFpp = 0.0;
    double fLPlusFpp = 0.0;
    double fRBPF = 0.0;
    double fRBPFMinusFL = 0.0;
    double fRBPFMinus3FL = 0.0;
    double fRBPFPlusFL = 0.0;
    double fRBPFPlus3FL = 0.0;
    double viewAMinimum = 0.0;
    double viewAMaximum = 0.0;
    double viewBMaximum = 0.0;
    double viewCMinimum = 0.0;
    double viewCMaximum = 0.0;
};

// The definitions of the sub-buffers: the spectra and the phase shifts.
MeasDefinition McaSpectrumDefinition();
MeasDefinition McaPhaseShiftDefinition();

} // namespace k220
