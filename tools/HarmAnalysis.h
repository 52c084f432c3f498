#pragma once

#include "core/FormatString.h"

#include <QString>

#include <cstdint>
#include <vector>

class I_InfoWnd;

// The harmonic analysis of one amplitude spectrum: finds its narrow peaks, sums the energy
// at each peak's harmonics, keeps the families that carry a sufficient share of the total,
// and drops fundamentals that are whole multiples of an earlier one. Its rules are tuned
// in harm2.ini (section "setup") in the program folder, read anew on every run.

struct HarmPeak {
    double frequency = 0; // Hz
    double rms = 0;
};

struct HarmPeakList {
    std::vector<HarmPeak> peaks; // in ascending line order
    double highestFrequency = 0; // 0 without peaks
    double tot = 0;              // total RMS of the spectrum
    double max = 0;              // largest amplitude
};

struct HarmFundamental {
    double frequency = 0; // Hz
    double rms = 0;       // of the whole family
};
// The name the spectrum window uses.
using HarmFamilyResult = HarmFundamental;

// Where the trace lines go; the base drops them.
class IHarmOutput {
public:
    virtual ~IHarmOutput() = default;
    virtual void Write(const QString& text) { (void)text; }
};

// The trace file: created at the first line, shown in the desktop's text viewer when the
// output goes (only when something was written).
class CHarmNotepadOutput : public IHarmOutput {
public:
    // An empty path is harm.txt in the program's temporary folder. An existing file at the
    // path is deleted at once, so an old trace never shows after a silent run.
    explicit CHarmNotepadOutput(const QString& path = QString());
    ~CHarmNotepadOutput() override;
    CHarmNotepadOutput(const CHarmNotepadOutput&) = delete;
    CHarmNotepadOutput& operator=(const CHarmNotepadOutput&) = delete;

    void Write(const QString& text) override;
    const QString& Path() const { return m_path; }

    // GetTempFolder() + "/harm.txt".
    static QString DefaultPath();

private:
    QString m_path;
    struct File;
    File* m_file = nullptr;
};

class IHarmAnalysis {
public:
    // progress may be null; amplitudes are the RMS values of count lines, x0 the first
    // line's frequency, dx the line spacing (Hz), nbw the window's noise bandwidth.
    virtual void Analyse(I_InfoWnd* progress, const float* amplitudes, int count, double x0, double dx,
                         double nbw) = 0;

protected:
    ~IHarmAnalysis() = default;
};

class HarmAnalysis2 : public IHarmAnalysis {
public:
    void Analyse(I_InfoWnd* progress, const float* amplitudes, int count, double x0, double dx,
                 double nbw) override;
    void Run(I_InfoWnd* progress, const float* amplitudes, int count, double x0, double dx, double nbw) {
        Analyse(progress, amplitudes, count, x0, dx, nbw);
    }

    HarmPeakList FindPeaks(I_InfoWnd* progress, const float* amplitudes, int count, double x0, double dx,
                           double nbw, double noiseLevel, int peakSchema);
    // Every setting from harm2.ini, or its default; each value is echoed at level 1.
    void ReadSettings();
    // The family to show first: the one whose fundamental lies nearest the running speed
    // within the harmonic tolerance, else the one of the largest RMS; -1 without families.
    // speedHz is not above 0 (or DBL_MAX) when the reading has no speed.
    int64_t StartFamily(double speedHz) const;

    // One trace line, when an output is attached and level is not above logLevel.
    template <typename... Args> void Log(int level, const char16_t* format, const Args&... args) {
        if (output == nullptr || level > logLevel)
            return;
        output->Write(FormatString(format, args...));
    }

    // The values at construction; every run overwrites them from harm2.ini.
    int logLevel = 0;
    double delta39 = 1.2;
    int peakSchema = 5;
    double schema0Peak3MinPctMax = 0.2;
    double schema0Peak3MinPctTot = 0.2;
    IHarmOutput* output = nullptr; // attached by the caller for one run; not owned
    std::vector<HarmFundamental> results;
    double noiseLevel = 0.01;
    int harmTolerVer = 0;
    double harmTolerance = 0.1;
    double thold = 0.7;
    int maxHarm = 999;
    double minFamilyVsTot = 0.05;
    double intToler = 0.05;

private:
    void ReadInt(const QString& file, const char* key, int defaultValue, int& target);
    void ReadReal(const QString& file, const char* key, double defaultValue, double& target);
};

// harm2.ini's real: the C form first ("." as decimal point, no grouping), then the
// user's form; the default when neither reads.
double ReadHarmIniReal(const QString& file, const QString& key, double defaultValue);
