/*
 * Finds round values for axis limits and tick steps, and the decimals and exponents for labels. A
 * positive value gets its power of ten from DecadeOf and is then compared with table values scaled
 * to that decade; a negative one is mirrored, which turns a ceiling into a floor and back. The
 * 1-2-5 functions look at the leading digit alone. Nothing is kept between calls, as the functions
 * work on their arguments and constant tables.
 */
#include "core/NiceNumbers.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kStandardSteps[] = {1, 1.25, 1.5, 2, 2.5, 3, 3.25, 4, 5, 7.5, 8, 8.5, 9};
constexpr int kStandardCount = int(std::size(kStandardSteps));
constexpr double kCoarseSteps[] = {1, 2.5, 5};
constexpr int kCoarseCount = int(std::size(kCoarseSteps));
constexpr double kSteps125[] = {1, 2, 5};

// The power of ten 10^k of a positive value. Nice values are formed and compared as
// mantissa × 10^k (or mantissa / 10^-k), each rounded once, so that a value typed as
// 0.3 is the nice value 3 × 0.1 and not a hair below it.
struct Decade {
    int k = 0;
    double Scale(double mantissa) const {
        // Small decades divide because 10^-k is then a whole number: 3 / 10 gives the same double
        // as a typed 0.3, while 3 * 0.1 gives 0.30000000000000004.
        return k >= 0 ? mantissa * std::pow(10.0, k) : mantissa / std::pow(10.0, -k);
    }
};

// x must be positive and finite. The rounded logarithm can land one off beside a power of ten, so
// the guess is checked against the scaled bounds and moved by one.
Decade DecadeOf(double x) {
    Decade d{int(std::floor(std::log10(x)))};
    if (x < d.Scale(1))
        --d.k;
    else if (x >= d.Scale(10))
        ++d.k;
    return d;
}

// The leading digit 1..9 of a positive value.
int LeadingDigit(double x, const Decade& d) {
    // The quotient can fall just short: 0.3 / 0.1 gives 2.9999999999999996 and digit 2, which the
    // comparison with 3 / 10 below raises to 3.
    int digit = std::clamp(int(std::floor(x / d.Scale(1))), 1, 9);
    if (digit < 9 && d.Scale(digit + 1) <= x)
        ++digit;
    else if (digit > 1 && d.Scale(digit) > x)
        --digit;
    return digit;
}

// Index of the 1-2-5 value nearest to digit among the first n (the first on a tie).
int Nearest125(int digit, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::abs(kSteps125[i] - digit) < std::abs(kSteps125[best] - digit))
            best = i;
    return best;
}

// Positive x: the ceiling; true when a table value was used (else 10 × decade).
bool CeilPositive(double x, const double* table, int count, double& out, Decade& d) {
    d = DecadeOf(x);
    // With the standard steps, 30 lies in decade 10 and the first step above it is 32.5. For 95
    // the last step, 90, is not above, so the answer is 10 times the decade, 100.
    for (int i = 0; i < count; ++i) {
        if (x < d.Scale(table[i])) {
            out = d.Scale(table[i]);
            return true;
        }
    }
    out = d.Scale(10);
    return false;
}

// Positive x: the floor; true when a table value lay below (else 0).
bool FloorPositive(double x, const double* table, int count, double& out, Decade& d) {
    d = DecadeOf(x);
    for (int i = count - 1; i >= 0; --i) {
        if (x > d.Scale(table[i])) {
            out = d.Scale(table[i]);
            return true;
        }
    }
    out = 0;
    return false;
}

double CeilWithTable(double x, const double* table, int count, double& out) {
    if (!std::isfinite(x))
        return out = x;
    // Both tables passed to this function start with 1.
    if (x == 0)
        return out = 1;
    if (x < 0) {
        FloorToGivenNiceStep(-x, table, count, out);
        return out = -out;
    }
    Decade d;
    return CeilPositive(x, table, count, out, d) ? d.Scale(1) : d.Scale(10);
}

// Decimals of a number text: after the first ".", or the whole length without one.
int FractionLength(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    return int(dot < 0 ? text.size() : text.size() - dot - 1);
}

} // namespace

void CeilToNiceStep(double x, const double* table, int count, double& out) {
    if (!std::isfinite(x)) {
        out = x;
    } else if (x > 0) {
        Decade d;
        CeilPositive(x, table, count, out, d);
    } else if (x == 0) {
        out = table[0];
    } else {
        // The negated value is positive, so the two functions call each other once at most.
        FloorToGivenNiceStep(-x, table, count, out);
        out = -out;
    }
}

void FloorToGivenNiceStep(double x, const double* table, int count, double& out) {
    if (!std::isfinite(x)) {
        out = x;
    } else if (x > 0) {
        Decade d;
        FloorPositive(x, table, count, out, d);
    } else if (x == 0) {
        out = -table[0];
    } else {
        CeilToNiceStep(-x, table, count, out);
        out = -out;
    }
}

double CeilToStandardNiceStep(double x, double& out) {
    return CeilWithTable(x, kStandardSteps, kStandardCount, out);
}

double FloorToStandardNiceStep(double x, double& out) {
    if (!std::isfinite(x))
        return out = x;
    if (x == 0)
        return out = -1;
    if (x < 0) {
        CeilToNiceStep(-x, kStandardSteps, kStandardCount, out);
        return out = -out;
    }
    Decade d;
    return FloorPositive(x, kStandardSteps, kStandardCount, out, d) ? d.Scale(1) : 0.0;
}

double RoundToStandardNiceStep(double x) {
    double f = 0, c = 0;
    FloorToStandardNiceStep(x, f);
    CeilToStandardNiceStep(x, c);
    // A tie keeps the floor: 4.5 lies 0.5 from both 4 and 5 and gives 4. For NaN or infinity the
    // differences are NaN, the comparison is false, and x comes back through f.
    return std::fabs(x - f) > std::fabs(x - c) ? c : f;
}

double CeilToStandardNiceStepWithMargin(double x) {
    double out = 0;
    CeilToStandardNiceStep(1.1 * x, out);
    return out;
}

double CeilToCoarseNiceStep(double x, double& out) {
    return CeilWithTable(x, kCoarseSteps, kCoarseCount, out);
}

bool RoundToStep125(double& x, bool nearest) {
    if (x == 0 || !std::isfinite(x))
        return false;
    if (x < 0) {
        x = -x;
        if (!NextStep125(x, 3, 1))
            return false;
        x = -x;
        return true;
    }
    Decade d = DecadeOf(x);
    const int digit = LeadingDigit(x, d);
    int i = Nearest125(digit, 3);
    // Without nearest, a digit off the sequence goes one step below its nearest value: 4 is
    // nearest to 5 and gives 2.
    if (!nearest && kSteps125[i] != digit && --i < 0) {
        i = 2;
        --d.k;
    }
    // Digits after the first are dropped, so 29 gives 20.
    x = d.Scale(kSteps125[i]);
    return true;
}

bool NextStep125(double& x, int count, int decadeStep) {
    if (!std::isfinite(x))
        return false;
    if (x < 0) {
        double positive = -x;
        RoundToStep125(positive, false);
        x = -positive;
        return true;
    }
    if (x == 0 || count < 1 || decadeStep < 1)
        return false;
    Decade d = DecadeOf(x);
    const int n = std::min(count, 3);
    const int i = Nearest125(LeadingDigit(x, d), n);
    // With count 3 and decadeStep 1, 20 goes to 50 and 50 to 100; with count 2, 20 already goes to
    // 100.
    if (i + 1 < n) {
        x = d.Scale(kSteps125[i + 1]);
    } else {
        d.k += decadeStep;
        x = d.Scale(1);
    }
    return true;
}

bool SnapToNearest125(double& x) {
    if (!(x > 0))
        return false;
    return RoundToStep125(x, true);
}

int DecimalsForMagnitude(double x) {
    static constexpr double kLimits[] = {99.5,   9.5,    0.95,   0.095,  0.0095, 0.00095,
                                         9.5e-5, 9.5e-6, 9.5e-7, 9.5e-8, 9.5e-9, 9.5e-10};
    // The answer is the index of the first limit below a: 25 is above 9.5 and gives 1, 0.25 is
    // above 0.095 and gives 3. NaN is above none and gives 12.
    const double a = std::fabs(x);
    if (a == 0)
        return 0;
    for (int i = 0; i < int(std::size(kLimits)); ++i)
        if (a > kLimits[i])
            return i;
    return 12;
}

int LabelDecimalsForPair(double a, double b) {
    // 0.25 and 1.5 start from d = 3; "0.250" and "1.500" shrink to "0.25" and "1.5", so the answer
    // is 2.
    const int d = std::max(DecimalsForMagnitude(a), DecimalsForMagnitude(b));
    int longest = 0;
    for (double v : {a, b}) {
        // QString::number writes in the C form: "." and no group separators.
        QString text = QString::number(v, 'f', d);
        while (text.endsWith(u'0'))
            text.chop(1);
        const int length = FractionLength(text);
        // With d = 0 there is no point and the chopping eats into the whole part: 120 becomes
        // "12", whose length 2 exceeds 0, so d is returned.
        if (length > d)
            return d;
        longest = std::max(longest, length);
    }
    return longest;
}

int EngineeringExponentForPair(double a, double b) {
    // A NaN or infinite value has no exponent, like 0.
    const bool hasA = a != 0 && std::isfinite(a);
    const bool hasB = b != 0 && std::isfinite(b);
    const int ea = hasA ? int(std::floor(std::log10(std::fabs(a)))) : 0;
    const int eb = hasB ? int(std::floor(std::log10(std::fabs(b)))) : 0;
    const int e = hasA && hasB ? std::max(ea, eb) : (hasA ? ea : eb);
    if (e >= -3 && e <= 7)
        return 0;
    // The division truncates toward zero: 8 gives 6 and -5 gives -3.
    return e / 3 * 3;
}

// CeilToCoarseNiceStep answers the decade for a positive x, this function the step: for 30 they
// return 10 and 50.
double NextNiceStep(double x, double& out) {
    CeilToCoarseNiceStep(x, out);
    return out;
}

double NiceValueAbove(double x, double& out) {
    CeilToStandardNiceStep(x, out);
    return out;
}

double NiceValueBelow(double x, double& out) {
    FloorToStandardNiceStep(x, out);
    return out;
}
