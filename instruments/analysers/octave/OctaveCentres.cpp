/*
 * Works out the nominal band centres of an octave analysis from one exact top octave.
 * NominalOctaveCentres takes the unrounded centres from TopOctave, halves them down to the
 * measured range and fills the list from the highest band downwards. Only then are the values
 * rounded, so no rounding error passes into the next octave: odd band counts go through
 * SnapToPreferredNumber, even ones through RoundToDigits.
 */
#include "instruments/analysers/octave/OctaveCentres.h"

#include "core/ValueText.h"

#include <array>
#include <cmath>

namespace {

// ISO 3 R80, one decade.
constexpr std::array<double, 80> kR80 = {
    1.00, 1.03, 1.06, 1.09, 1.12, 1.15, 1.18, 1.22, 1.25, 1.28, 1.32, 1.36, 1.40, 1.45, 1.50, 1.55,
    1.60, 1.65, 1.70, 1.75, 1.80, 1.85, 1.90, 1.95, 2.00, 2.06, 2.12, 2.18, 2.24, 2.30, 2.36, 2.43,
    2.50, 2.58, 2.65, 2.72, 2.80, 2.90, 3.00, 3.07, 3.15, 3.25, 3.35, 3.45, 3.55, 3.65, 3.75, 3.87,
    4.00, 4.12, 4.25, 4.37, 4.50, 4.62, 4.75, 4.87, 5.00, 5.15, 5.30, 5.45, 5.60, 5.80, 6.00, 6.15,
    6.30, 6.50, 6.70, 6.90, 7.10, 7.30, 7.50, 7.75, 8.00, 8.25, 8.50, 8.75, 9.00, 9.25, 9.50, 9.75};

std::vector<double> TopOctave(int32_t bandsPerOctave) {
    switch (bandsPerOctave) {
    case 3:
        return {20158.7, 16000, 12699.2};
    case 12:
        return {21983.3, 20749.4, 19584.9, 18485.6, 17448.1, 16468.8,
                15544.5, 14672.1, 13848.6, 13071.3, 12337.7, 11645.2};
    case 24:
        return {22303,   21668.1, 21051.2, 20452,   19869.7, 19304.1, 18754.5, 18220.6,
                17701.9, 17198,   16708.4, 16232.7, 15770.6, 15321.7, 14885.5, 14461.7,
                14050,   13650,   13261.5, 12883.9, 12517.1, 12160.8, 11814.6, 11478.3};
    default:
        return {16000};
    }
}

double RoundToDigits(double x, int digits) {
    if (x == 0)
        return 0;
    // With x = 12337.7 and 3 digits the logarithm rounds up to 5, m is 0.01, 123.377 becomes 123
    // and the result is 12300. Zero has left already, as it has no logarithm.
    const double m = std::pow(10.0, digits - std::ceil(std::log10(std::fabs(x))));
    return std::trunc(std::round(m * x)) / m;
}

} // namespace

double SnapToPreferredNumber(double x, int32_t bandsPerOctave) {
    const double c = std::pow(10.0, std::floor(std::log10(x)));
    const double y = x / c;
    // Step 8 leaves 1, 1.25, 1.6, 2 and so on up to 8: 12699.2 at 3 bands per octave gives y =
    // 1.26992 and snaps to 12500.
    const size_t d = bandsPerOctave > 2 ? size_t(24 / bandsPerOctave) : 8;
    size_t last = 0;
    for (size_t k = 0; k + d < kR80.size(); k += d) {
        const double low = kR80[k];
        const double high = kR80[k + d];
        if (low <= y && y <= high)
            return (y - low < high - y ? low : high) * c;
        last = k + d;
    }
    // The table ends below 10, so a y above the last entry used is weighed against 10: at step 8,
    // 9.2 is nearer to 10 than to 8.
    const double top = kR80[last];
    return (10 - y > y - top ? top : 10.0) * c;
}

void NominalOctaveCentres(const k220::MeasDefinition& definition, int32_t n, std::vector<double>& out) {
    const int32_t b = k220::GetOctaveBandsPerOctave(definition);
    std::vector<double> top = TopOctave(b);
    for (int64_t r = k220::GetOctaveRangeFrequency(definition); r < 65536; r *= 2)
        for (double& v : top)
            v /= 2;
    out.assign(size_t(std::max(n, 0)), 0.0);
    for (int64_t i = int64_t(out.size()) - 1; i >= 0;) {
        for (size_t t = 0; t < top.size() && i >= 0; ++t)
            out[size_t(i--)] = top[t];
        for (double& v : top)
            v /= 2;
    }
    for (double& x : out) {
        if (b % 2 == 1) {
            x = SnapToPreferredNumber(x, b);
            continue;
        }
        // 5822.6 becomes 5820, and its leading 5 then shortens it to 5800; 12337.7 stays at 12300.
        x = RoundToDigits(x, 3);
        const QString text = FormatValueText(x, 10);
        if (!text.isEmpty() && text[0] >= QLatin1Char('5') && text[0] <= QLatin1Char('9'))
            x = RoundToDigits(x, 2);
    }
}
