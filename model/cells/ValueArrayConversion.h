#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/cells/PackedSamples.h"

#include <random>

// Conversion of stored sample arrays, in place, into another unit and detection type.
// Detection types 1 RMS, 2 peak (0-P), 3 peak-to-peak (P-P); the converters accept 1 to 9
// and scale only between 1 to 3. Every converter first succeeds without touching anything
// when units and detection types are equal, then fails without an array, succeeds for an
// empty one and fails for an undefined unit, a detection type outside 1 to 9 or units that
// do not convert.

// The factor from one detection type to another: √2, 2√2, 2 and their inverses; 1 for
// equal types or any type outside 1 to 3.
double GetDetectConversionFactor(int from, int to);
// One amplitude: into the other unit when they differ, then between the detections 1 (RMS),
// 2 (peak) and 3 (peak-to-peak). False when the units do not convert (the value unchanged)
// or for a detection outside 1 to 3 (the unit already converted).
bool ConvertAmplitude(double& value, const k220::PhysicalUnit& fromUnit, const k220::PhysicalUnit& toUnit,
                      int fromDetection, int toDetection);

// Each value becomes (v × factor + offset) × detection factor.
bool ConvertValueArray(DynSample* items, int count, const k220::PhysicalUnit& fromUnit, int fromDetection,
                       const k220::PhysicalUnit& toUnit, int toDetection);
// Lines at start + i × step Hz; integrations divide by ω (ω = 2π f, a line at ω ≤ 0
// becomes 0), derivations multiply; the unit offset is not used.
bool ConvertSpectrumLines(DynSample* items, int count, double start, double step,
                          const k220::PhysicalUnit& fromUnit, int fromDetection,
                          const k220::PhysicalUnit& toUnit, int toDetection);
// As ConvertSpectrumLines; phases move by −90° per integration and +90° per derivation.
bool ConvertComplexLines(PhaseSample* items, int count, double start, double step,
                         const k220::PhysicalUnit& fromUnit, int fromDetection,
                         const k220::PhysicalUnit& toUnit, int toDetection);
// Lines at order × speed Hz; a reversed phase sign turns the ±90° steps the other way.
bool ConvertOrderLines(OrderLineSample* items, int count, const k220::PhysicalUnit& fromUnit,
                       int fromDetection, const k220::PhysicalUnit& toUnit, int toDetection, double speedHz,
                       bool reversedPhaseSign);

// Up to attempts draws from the caller's distribution and engine (the polar method of the
// standard library, which keeps the second value of each pair); true with the first
// value within [low, high].
bool DrawNormalInRange(std::normal_distribution<double>& distribution, std::mt19937& engine, int attempts,
                       double low, double high, double& out);
