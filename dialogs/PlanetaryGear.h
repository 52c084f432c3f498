#pragma once

#include "model/tree/Branch.h"

#include <QString>

#include <cstdint>
#include <vector>

// A planetary gearbox as a chain of stages, and what it gives as multiples of the gearbox
// input speed: the speed after each stage and the stage's fault frequencies. Window-free.

// One stage, as the tree parameters store it.
using PlanetaryStage = PlanetStageRec;

// One result row: kind 10 speed, 3 ring pass, 4 sun pass, 5 planet spin, 6 twice the spin,
// 7 gear mesh, 8 mesh times planets, 9 ring pass times the whole part of Zr / planets.
struct PlanetaryFrequencyRow {
    QString label;
    double value = 0;
    int32_t kind = 0;
    int32_t stage = 0; // 1-based; 0 for the input-speed row
};

// The members are told apart by their display texts in the current language.
QString PlanetMemberRing();
QString PlanetMemberSun();
QString PlanetMemberCarrier();

// Input speed over output speed of the stage at the index; 1.0 for equal members and
// DBL_MAX for any pair that is not one of the nine (also for an index out of range).
double GetStageRatio(const std::vector<PlanetaryStage>& stages, size_t index);

// Empties rows, then appends the switched-on rows: the input-speed row, then stage by stage
// the kinds 10, 3, 4, 5, 6, 7, 8, 9. The chain stops at the first stage with a count below
// 1 or an empty member. total, when given, gets the speed factor after the last stage
// processed (1.0 when none is).
void ComputePlanetaryFrequencies(const std::vector<PlanetaryStage>& stages,
                                 std::vector<PlanetaryFrequencyRow>& rows, bool inputSpeed, bool speed,
                                 bool ringOnPlanet, bool sunOnPlanet, bool planetOnRing,
                                 bool planetOnRingAndSun, bool gmfPlanetOnRing, bool gmfNPlanetsOnRing,
                                 bool gmfPlanetOnRing2, double* total = nullptr);
