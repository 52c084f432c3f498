#pragma once

#include "online/units/OdqCell.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <span>

class CDataCell;
class ODQ_Unit;

// The Instrument of the records and values of a CTC unit's cells.
inline constexpr int kCtcInstrumentCode = 17;

// What a CTC reading says about its samples: the rate, the read period (not used by the cells),
// the samples per axis and the local time of the reading.
struct CTCReadingParams {
    int32_t Fs = 0;
    int32_t ReadPeriod = 0;
    uint32_t Samples = 0;
    SYSTEMTIME Time{};
};

// A queue cell of a CTC unit: one data cell fed by one axis (1 X, 2 Y, 3 Z) of a sensor, or by
// its battery or temperature (axis 0). Decode turns the samples of one axis, in g, into the
// cell's latest reading.
class CCTC_DC {
public:
    CCTC_DC(uint32_t serial, int32_t axis) : Serial(serial), Axis(axis) {}
    virtual ~CCTC_DC() = default;
    virtual bool Decode(const CTCReadingParams& params, std::span<const float> samples) {
        (void)params;
        (void)samples;
        return false;
    }
    // The queue cell part.
    virtual ODQ_Cell* AsQueueCell() = 0;

    uint32_t Serial = 0;
    int32_t Axis = 0;
};

class CCTC_DC_Static : public CCTC_DC, public ODQ_Cell_Static {
public:
    CCTC_DC_Static(ODQ_Unit* unit, uint32_t serial, int32_t axis, CDataCell* cell)
        : CCTC_DC(serial, axis), ODQ_Cell_Static(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
};

// The band RMS of an axis.
class CCTC_DC_Wb : public CCTC_DC_Static {
public:
    using CCTC_DC_Static::CCTC_DC_Static;
    bool Decode(const CTCReadingParams& params, std::span<const float> samples) override;
};

// The unit sets battery and temperature values itself.
class CCTC_DC_Battery : public CCTC_DC_Static {
public:
    using CCTC_DC_Static::CCTC_DC_Static;
    bool Decode(const CTCReadingParams&, std::span<const float>) override { return true; }
};

class CCTC_DC_Temp : public CCTC_DC_Static {
public:
    using CCTC_DC_Static::CCTC_DC_Static;
    bool Decode(const CTCReadingParams&, std::span<const float>) override { return true; }
};

class CCTC_DC_Spec : public CCTC_DC, public ODQ_Cell_SpecType {
public:
    CCTC_DC_Spec(ODQ_Unit* unit, uint32_t serial, int32_t axis, CDataCell* cell)
        : CCTC_DC(serial, axis), ODQ_Cell_SpecType(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
    bool Decode(const CTCReadingParams& params, std::span<const float> samples) override;
};

// Its saving is the framework's time leaf's.
class CCTC_DC_Time : public CCTC_DC, public ODQ_Cell_TimeType {
public:
    CCTC_DC_Time(ODQ_Unit* unit, uint32_t serial, int32_t axis, CDataCell* cell)
        : CCTC_DC(serial, axis), ODQ_Cell_TimeType(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
    bool Decode(const CTCReadingParams& params, std::span<const float> samples) override;
};
