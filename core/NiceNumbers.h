#pragma once

// Nice numbers for axis limits and tick steps: a mantissa from an ascending table in
// [1, 10) times a power of ten. Ceiling and floor are strict: a value that already is a
// nice value moves to the neighbouring step. A NaN or infinite input is handed back as
// it is.

// The next nice value above x (below x) from table[0..count-1], into out. For 0 the
// first table value (its negative); a negative x is mirrored.
void CeilToNiceStep(double x, const double* table, int count, double& out);
void FloorToGivenNiceStep(double x, const double* table, int count, double& out);

// The same with the standard steps 1, 1.25, 1.5, 2, 2.5, 3, 3.25, 4, 5, 7.5, 8, 8.5, 9.
// For x > 0 the result is the decade of the step (10 times it when the ceiling went
// past the table, 0 when the floor found none); for x ≤ 0 it is out.
double CeilToStandardNiceStep(double x, double& out);
double FloorToStandardNiceStep(double x, double& out);
// The nearer of floor and ceiling, the lower one on a tie.
double RoundToStandardNiceStep(double x);
// The standard ceiling of 1.1 × x.
double CeilToStandardNiceStepWithMargin(double x);
// As CeilToStandardNiceStep with the coarse steps 1, 2.5, 5.
double CeilToCoarseNiceStep(double x, double& out);

// The 1-2-5 sequence, changing x in place; false (x unchanged) where nothing applies.
// Leading digits 1..9 give 1 2 2 5 5 5 5 5 5 with nearest, 1 2 1 2 5 2 2 2 2 without.
bool RoundToStep125(double& x, bool nearest);
// The next value of the sequence restricted to its first count (1 to 3) values; after
// the last one, 1 of the decade decadeStep decades higher.
bool NextStep125(double& x, int count, int decadeStep);
bool SnapToNearest125(double& x);

// Decimals for a label of magnitude |x| (0 to 12).
int DecimalsForMagnitude(double x);
// Decimals that show both values without needless trailing zeros.
int LabelDecimalsForPair(double a, double b);
// The engineering exponent (a multiple of 3) for labels of a and b; 0 from 1e-3 to 1e7.
int EngineeringExponentForPair(double a, double b);

// The axis forms: the nice value itself is written to out and also answered. NextNiceStep
// takes the coarse steps 1, 2.5, 5, the other two the standard steps; the rules are those of
// CeilToCoarseNiceStep, CeilToStandardNiceStep and FloorToStandardNiceStep.
double NextNiceStep(double x, double& out);
double NiceValueAbove(double x, double& out);
double NiceValueBelow(double x, double& out);
