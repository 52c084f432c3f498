/*
 * Follows a chain of planetary gear stages and turns each into multiples of the speed fed into the
 * first one. ComputePlanetaryFrequencies carries a running speed factor along the chain: from it
 * come the ring, carrier and sun speeds of a stage, then StageRatio divides it down to the factor
 * for the next stage. Members are recognised by comparing texts, so In and Out must hold exactly
 * the strings that the three PlanetMember functions return.
 */
#include "dialogs/PlanetaryGear.h"

#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrGearDefPlanetDlg.h"

#include <cfloat>
#include <cmath>

QString PlanetMemberRing() {
    return g_strGearDefPlanetDlg.Ring;
}

QString PlanetMemberSun() {
    return g_strGearDefPlanetDlg.Sun;
}

QString PlanetMemberCarrier() {
    return g_strGearDefPlanetDlg.Carrier;
}

namespace {

// Sums of tooth counts stay integers until they are divided.
double Forward(int32_t numerator, int32_t denominator) {
    // Both operands are converted before the division; as integers, -24 / 72 would be cut to 0.
    return double(numerator) / double(denominator);
}

// The member that is neither input nor output stands still. With Zr 72 and Zs 24, ring to sun
// gives -24 / 72 = -1/3: the sun turns three times as fast, and the minus means the other way
// round. Sun to carrier gives 96 / 24 = 4. A swapped pair gives the reciprocal.
double StageRatio(const PlanetaryStage& stage) {
    const QString ring = PlanetMemberRing(), sun = PlanetMemberSun(), carrier = PlanetMemberCarrier();
    const int32_t zr = stage.T_Ring, zs = stage.T_Sun;
    const QString& in = stage.In;
    const QString& out = stage.Out;
    if (in == out)
        return 1.0;
    if (in == ring && out == sun)
        return Forward(-zs, zr);
    if (in == sun && out == ring)
        return 1.0 / Forward(-zs, zr);
    if (in == ring && out == carrier)
        return Forward(zr + zs, zr);
    if (in == carrier && out == ring)
        return 1.0 / Forward(zr + zs, zr);
    if (in == sun && out == carrier)
        return Forward(zs + zr, zs);
    if (in == carrier && out == sun)
        return 1.0 / Forward(zs + zr, zs);
    return DBL_MAX;
}

} // namespace

double GetStageRatio(const std::vector<PlanetaryStage>& stages, size_t index) {
    return index < stages.size() ? StageRatio(stages[index]) : DBL_MAX;
}

void ComputePlanetaryFrequencies(const std::vector<PlanetaryStage>& stages,
                                 std::vector<PlanetaryFrequencyRow>& rows, bool inputSpeed, bool speed,
                                 bool ringOnPlanet, bool sunOnPlanet, bool planetOnRing,
                                 bool planetOnRingAndSun, bool gmfPlanetOnRing, bool gmfNPlanetsOnRing,
                                 bool gmfPlanetOnRing2, double* total) {
    rows.clear();
    if (inputSpeed)
        rows.push_back({g_strGearDefDlg.Label_InputSpeed, 1.0, 10, 0});
    const QString ring = PlanetMemberRing(), sun = PlanetMemberSun(), carrier = PlanetMemberCarrier();
    double n = 1.0;
    for (size_t k = 0; k < stages.size(); ++k) {
        const PlanetaryStage& stage = stages[k];
        // All four counts are divisors further down or in StageRatio, so a 0 must not get past
        // this test.
        if (stage.n_Planets < 1 || stage.T_Ring < 1 || stage.T_Sun < 1 || stage.T_Planet < 1 ||
            stage.In.isEmpty() || stage.Out.isEmpty())
            break;
        const double zr = stage.T_Ring, zs = stage.T_Sun, zp = stage.T_Planet, p = stage.n_Planets;
        // Ring, carrier and sun speeds relative to the stage's input factor n.
        double q = 0, u = 0, s = 0;
        // Example for ring in, carrier out, with Zr 72, Zs 24 and n 1: the sun stays at 0, b is -3
        // and u = -3 / -4 = 0.75, which agrees with dividing n by the ratio 96 / 72.
        if (stage.In == ring) {
            u = stage.Out == ring ? n : 0;
            s = u;
            if (stage.Out == sun) {
                const double a = zr / zs;
                s = u * (a + 1) - a * n;
            }
            q = n;
            if (stage.Out == carrier) {
                const double b = -zr / zs;
                u = (b * n - s) / (b - 1);
            }
        }
        if (stage.In == sun) {
            if (stage.Out == ring) {
                const double c = zs / zr;
                q = (c + 1) * u - c * n;
            }
            if (stage.Out == sun) {
                q = n;
                u = n;
            }
            s = n;
            if (stage.Out == carrier) {
                const double b = -zr / zs;
                u = (b * q - n) / (b - 1);
            }
        }
        if (stage.In == carrier) {
            u = n;
            if (stage.Out == ring) {
                const double c = zs / zr;
                q = (c + 1) * n - c * s;
            }
            if (stage.Out == carrier)
                q = n;
        }
        // The other rows rest on the carrier's speed relative to the ring. When In equals Out the
        // members turn together, d is 0 and so are those rows.
        const double d = u - q;
        const double ringPass = std::fabs(d * p);
        const double spin = std::fabs(zr / zp * d);
        const double mesh = std::fabs(zr * d);
        // Changed only after d is known, because the speeds above need the factor entering the
        // stage while the speed row shows the one leaving it. That row keeps its sign; the
        // frequencies are absolute values.
        n = n / StageRatio(stage);
        const int32_t number = int32_t(k + 1);
        const auto add = [&](bool on, const QString& label, double value, int32_t kind) {
            if (on)
                rows.push_back({label, value, kind, number});
        };
        add(speed, g_strGearDefPlanetDlg.Label_XSpeed, n, 10);
        add(ringOnPlanet, g_strGearDefPlanetDlg.RingOnPlanet, ringPass, 3);
        add(sunOnPlanet, g_strGearDefPlanetDlg.SunOnPlanet, std::fabs(zr / zs * ringPass), 4);
        add(planetOnRing, g_strGearDefPlanetDlg.PlanetOnRing, spin, 5);
        add(planetOnRingAndSun, g_strGearDefPlanetDlg.PlanetOnRingAndSun, std::fabs(spin + spin), 6);
        add(gmfPlanetOnRing, g_strGearDefPlanetDlg.GMFPlanetOnRing, mesh, 7);
        add(gmfNPlanetsOnRing, g_strGearDefPlanetDlg.GMFNPlanetsOnRing, std::fabs(p * mesh), 8);
        add(gmfPlanetOnRing2, g_strGearDefPlanetDlg.GMFPlanetOnRing2,
            std::fabs(std::floor(zr / p) * ringPass), 9);
    }
    if (total)
        *total = n;
}
