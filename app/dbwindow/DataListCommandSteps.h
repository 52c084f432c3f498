#pragma once

// Small steps shared by the record list's command files.

// A speed typed in the speed display unit, in Hz: a valid speed (above 0 and below DBL_MAX)
// is converted, anything else stays as entered.
double DisplaySpeedToHz(double speed);
