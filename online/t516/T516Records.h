#pragma once

#include "database/DbRecords.h"

#include <vector>

class CDataCell;
class CT500ClientMeas;
class IOnlineUnit;
class SeverityTracker;
class StaticValueBatch;

// What became of one decoded result.
enum class T516RecordResult {
    Static,       // a value went into the batch
    DynSaved,     // a dynamic record was stored
    DynFailed,    // a dynamic record could not be made from the result
    DynRefused,   // the database did not store the dynamic record
    NoData,       // the result lacks what the cell's type needs
    NotSupported, // no record for the cell's type (logged)
};

// The scaling of the result's unit to the cell's: value × factor + offset.
struct T516Scaling {
    double factor = 1;
    double offset = 0;
};

// Turns a decoded result into what the cell stores, by the cell's type code: a static value
// into the batch, or a dynamic record stored at once with its severity recorded in the tracker.
// levels: the database's severity list of the call.
T516RecordResult SaveT516Record(const IOnlineUnit& unit, CT500ClientMeas& meas, CDataCell* cell,
                                const T516Scaling& scaling, StaticValueBatch& batch, SeverityTracker& tracker,
                                const std::vector<SeverityRec>& levels);

// The step of the sample axis of the measurement's definition: Hz per line for spectra, seconds
// per sample for waveforms.
double T516SetupDataStep(CT500ClientMeas& meas);
