#pragma once

// Spectra and family settings for the tests of the harmonic families: peaks of the shape a
// Hanning window gives a sine, placed on chosen (or fractional) lines over a noise floor far below
// the search's thresholds, and a family.ini of the test's own installed as the program's setup.

#include "graphs/data/HarmFamilies.h"
#include "graphs/families/FamilySetup.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace familytest {

// The noise bandwidth of the Hanning window.
inline constexpr double kHanningFactor = 1.5;

// The family setup read from a family.ini of the given text (none when the text is null) in a
// folder of the test's own, installed in g_FamilySetup for the life of the object.
class ScopedFamilySetup {
public:
    explicit ScopedFamilySetup(const char* iniText = nullptr) : m_Saved(g_FamilySetup) {
        EXPECT_TRUE(m_Dir.isValid());
        if (iniText) {
            QFile file(m_Dir.filePath(QStringLiteral("family.ini")));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(iniText);
        }
        g_FamilySetup = CFamilySetup(m_Dir.path());
    }
    ~ScopedFamilySetup() { g_FamilySetup = m_Saved; }
    ScopedFamilySetup(const ScopedFamilySetup&) = delete;
    ScopedFamilySetup& operator=(const ScopedFamilySetup&) = delete;

    QString Folder() const { return m_Dir.path(); }
    CFamilySetup& Setup() { return g_FamilySetup; }

private:
    CFamilySetup m_Saved;
    QTemporaryDir m_Dir;
};

// The Hanning window's response to a sine x lines off its centre, 1 at the centre and 0.5 on the
// two neighbours of a sine on a line.
inline double HanningKernel(double x) {
    const double ax = std::fabs(x);
    if (ax < 1e-9)
        return 1.0;
    if (std::fabs(ax - 1.0) < 1e-9)
        return 0.5;
    const double pi = 3.14159265358979323846;
    return std::fabs(std::sin(pi * x) / (pi * x) / (1.0 - x * x));
}

// A spectrum of n lines, df Hz apart from f0, filled with noise up to `noise`.
struct TestSpectrum {
    std::vector<float> lines;
    double df = 1.0;
    double f0 = 0.0;

    TestSpectrum(int n, double lineSpacing, double noise = 0.001, unsigned seed = 11, double start = 0.0)
        : lines(size_t(n), 0.0f), df(lineSpacing), f0(start) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> level(0.0f, float(noise));
        for (float& v : lines)
            v = noise > 0 ? level(random) : 0.0f;
    }
    // A sine at a line position (fractional allowed) whose centre line reads `amplitude` when it
    // lies on a line; the shape covers three lines each side and adds to what is there.
    void AddPeak(double position, double amplitude) {
        const int centre = int(std::lround(position));
        for (int i = centre - 3; i <= centre + 3; ++i) {
            if (i >= 0 && i < int(lines.size()))
                lines[size_t(i)] += float(amplitude * HanningKernel(i - position));
        }
    }
    void AddPeakAtHz(double frequency, double amplitude) { AddPeak((frequency - f0) / df, amplitude); }
    int Count() const { return int(lines.size()); }
};

// A family set in Hz, RMS and the given amplitude unit, holding the spectrum.
inline void LoadSpectrum(Family::CHarmFamilies& set, const TestSpectrum& s,
                         const k220::PhysicalUnit& unit = k220::UnitG, int32_t detection = 1,
                         double speed = 25.0) {
    set.SetUnitsNoConvert(1, unit, detection, speed);
    set.SetSpectrum(s.lines.data(), s.Count(), s.df, s.f0, kHanningFactor);
}

// A record with only the fields the tests choose.
inline FamilyRecord MakeFamily(const QString& name, double frequency, double amplitude = 0.0,
                               int32_t kind = FamilyKindUser) {
    FamilyRecord r;
    r.name = name;
    r.frequency = frequency;
    r.amplitude = amplitude;
    r.kind = kind;
    return r;
}

// A set holding exactly these records (at most 7): the automatic search over a spectrum of as
// many peaks above half its range (so none has a harmonic) makes the places, which the records
// then take.
inline void FillSet(Family::CHarmFamilies& set, const std::vector<FamilyRecord>& records) {
    TestSpectrum s(400, 1.0);
    for (size_t i = 0; i < records.size(); ++i)
        s.AddPeak(200 + 30 * double(i), 1.0);
    LoadSpectrum(set, s);
    set.SearchFamilies();
    EXPECT_EQ(set.GetCount(), records.size());
    for (size_t i = 0; i < records.size() && i < set.GetCount(); ++i)
        set.At(int32_t(i)) = records[i];
}

} // namespace familytest
