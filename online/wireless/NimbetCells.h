#pragma once

#include "online/units/OdqCell.h"

#include <json/json.h>

#include <cstdint>

class CDataCell;
class Nimbet_Unit;

// A queue cell of a Nimbet unit: one data cell bound to one axis (Channel 1 to 3) of a sensor,
// or to its battery or temperature (Channel 0). Decode turns a cached reading into the cell's
// latest reading.
class CNimbet_Cell {
public:
    explicit CNimbet_Cell(int32_t channel) : Channel(channel) {}
    virtual ~CNimbet_Cell() = default;
    virtual bool NeedsTrace() const { return false; }
    virtual bool GetSampling(int32_t& rate, int32_t& count) const {
        (void)rate;
        (void)count;
        return false;
    }
    virtual bool Decode(const Json::Value& reading) {
        (void)reading;
        return false;
    }
    // The queue cell part.
    virtual ODQ_Cell* AsQueueCell() = 0;

    int32_t Channel = 0;
};

class CNimbet_Cell_Static : public CNimbet_Cell, public ODQ_Cell_Static {
public:
    CNimbet_Cell_Static(ODQ_Unit* unit, int32_t channel, CDataCell* cell)
        : CNimbet_Cell(channel), ODQ_Cell_Static(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
};

class CNimbet_Cell_Battery : public CNimbet_Cell_Static {
public:
    using CNimbet_Cell_Static::CNimbet_Cell_Static;
    bool Decode(const Json::Value& reading) override;
};

class CNimbet_Cell_Temperature : public CNimbet_Cell_Static {
public:
    using CNimbet_Cell_Static::CNimbet_Cell_Static;
    bool Decode(const Json::Value& reading) override;
};

class CNimbet_Cell_Wideband : public CNimbet_Cell_Static {
public:
    using CNimbet_Cell_Static::CNimbet_Cell_Static;
    bool NeedsTrace() const override { return true; }
    bool GetSampling(int32_t& rate, int32_t& count) const override;
    bool Decode(const Json::Value& reading) override;
};

class CNimbet_Cell_Spec : public CNimbet_Cell, public ODQ_Cell_SpecType {
public:
    CNimbet_Cell_Spec(ODQ_Unit* unit, int32_t channel, CDataCell* cell)
        : CNimbet_Cell(channel), ODQ_Cell_SpecType(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
    bool NeedsTrace() const override { return true; }
    bool GetSampling(int32_t& rate, int32_t& count) const override;
    bool Decode(const Json::Value& reading) override;
};

// Its saving is the framework's time leaf's.
class CNimbet_Cell_Time : public CNimbet_Cell, public ODQ_Cell_TimeType {
public:
    CNimbet_Cell_Time(ODQ_Unit* unit, int32_t channel, CDataCell* cell)
        : CNimbet_Cell(channel), ODQ_Cell_TimeType(unit, cell) {}
    ODQ_Cell* AsQueueCell() override { return this; }
    bool NeedsTrace() const override { return true; }
    bool GetSampling(int32_t& rate, int32_t& count) const override;
    bool Decode(const Json::Value& reading) override;
};

// The queue cell of a data cell below a point of a configured sensor, or null when the cell
// fits no Nimbet cell (its type, unit, averages, point or sensor position).
CNimbet_Cell* BindNimbetCell(ODQ_Unit* unit, CDataCell* cell);
// The reading's "time" as local wall-clock time; all fields zero when unusable.
SYSTEMTIME GetReadingTime(const Json::Value& reading);
