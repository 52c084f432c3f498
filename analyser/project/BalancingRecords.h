#pragma once

#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

// The records of a balancing project file (its configuration, one item per plane, the runs)
// and the information record of the run-up and tree projects. The program reads them; the
// writers make the images the installation's sample database carries.
namespace k220 {

struct BalancingData {
    uint32_t recordSize = 0;  // not stored
    uint32_t planeConfig = 4; // 0, 1 and 4: one plane; every other code two
    int32_t bal1 = 2;
    int32_t bal2 = 0;
    uint32_t bal3 = 1;
    uint32_t characteristic = 0; // 0: the project's default code, else 3
    uint8_t bal4 = 0;
    double bal5 = 0.0; // nominal speed, Hz
    uint8_t bal6 = 0;  // fixed weight positions of plane 1
    uint8_t legacyMode = 1;
    PhysicalUnit vibrationUnit = UnitMmPerS;
    PhysicalUnit speedUnit = UnitRpm;
    PhysicalUnit weightUnit = UnitGram;
    double bal7 = 0.0;
    double bal8 = 0.0;
    uint8_t bal9 = 0; // trial weight kept: bit 1 plane 1, bit 2 plane 2
    double bal10 = 0.0;
    uint8_t bal11 = 0; // weight mode: 1 removed, 2 fixed weights, else added
    double bal12 = 0.0;
    uint8_t bal13 = 0; // fixed weight positions of plane 2
    double bal14 = 0.0;
    PhysicalUnit rotorMassUnit = UnitKilogram;
    PhysicalUnit radiusUnit = UnitMillimetre;
    uint8_t f1 = 0; // phase lags
    double bal15 = 0.0;
    PhysicalUnit unbalanceUnit = UnitGramMetre;
    uint8_t f2 = 0; // plane 1's trial weight counts as kept for the reference
    uint32_t mode = 1;
    uint32_t bal16 = 0;
    uint32_t bal17 = 3;                 // equal fixed weights in weight mode 2
    const uint32_t* defaults = nullptr; // the project's default characteristic; run time only
};

struct BalancingPlaneItem {
    uint32_t recordSize = 0; // not stored
    uint8_t option = 0;
};

struct BalancingVector {
    uint32_t recordSize = 0; // not stored
    double amplitude = DBL_MAX;
    double phase = DBL_MAX; // degrees
    PhysicalUnit unit = UnitMmPerS;
    uint32_t characteristic = 3;
};

inline constexpr int BalancingRunValueCount = 7;

struct BalancingRun {
    uint32_t recordSize = 0; // not stored
    uint8_t disabled = 0;    // error flags of the computation
    uint8_t run1 = 0;        // warning flags
    uint8_t f1 = 0;
    double run0 = 0.0;
    uint32_t run2 = 0; // 1 for a trim run
    uint32_t run3 = 0; // 1 initial, 2 trial, 3 first correction, else the trim number
    uint32_t run4 = 3; // amplitude characteristic of the values
    uint8_t run5 = 0;  // plane index
    uint8_t run6 = 0;
    PhysicalUnit vibrationUnit = UnitMmPerS;
    PhysicalUnit speedUnit = UnitRpm;
    PhysicalUnit weightUnit = UnitGram;
    // Amplitude, phase, speed, weight mass and angle, two more.
    double values[BalancingRunValueCount] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    BalancingVector vector; // a trial run's influence coefficient
    double w1 = DBL_MAX;    // split angles
    double w2 = DBL_MAX;
    uint8_t run7 = 0; // split positions
    uint8_t run8 = 0;
    std::vector<double> samples; // angles of the fixed weights
    // Run time only, filled by the computation.
    std::vector<double> work[5];
    uint8_t workValues[48] = {};
};

struct ProjectInfoRecord {
    uint32_t recordSize = 17; // not stored
    uint8_t infoFlag = 0;
    uint32_t infoValue = 0;
    uint64_t time = 0; // Windows file time
};

// The default images every reader starts from.
const BalancingData& DefaultBalancingData();
const BalancingRun& DefaultBalancingRun();

BalancingData& InitBalancingData(BalancingData& data, const uint32_t* defaults);
// Keeps `defaults`.
bool ReadBalancingData(BalancingData& data, Stream& stream);

bool ReadBalancingPlaneItem(BalancingPlaneItem& item, Stream& stream);

BalancingRun& InitBalancingRun(BalancingRun& run);
bool ReadBalancingRun(BalancingRun& run, Stream& stream);
void FreeBalancingRun(BalancingRun& run);
// (amplitude, phase) of the run's vector.
std::pair<double, double> GetBalancingRunVector(const BalancingRun& run);

bool ReadBalancingVector(BalancingVector& vector, Stream& stream);

// The blocks as the readers above read them.
bool WriteBalancingData(const BalancingData& data, Stream& stream);
bool WriteBalancingPlaneItem(const BalancingPlaneItem& item, Stream& stream);
bool WriteBalancingVector(const BalancingVector& vector, Stream& stream);
bool WriteBalancingRun(const BalancingRun& run, Stream& stream);

ProjectInfoRecord& InitProjectInfo(ProjectInfoRecord& info);
bool ReadProjectInfo(ProjectInfoRecord& info, Stream& stream);

} // namespace k220
