/*
 * Finds families of harmonics in a spectrum, and writes a text report that the desktop's viewer
 * opens. Analyse reads harm2.ini anew, lets FindPeaks pick the peaks, adds up the energy near the
 * multiples of each peak low enough to have five harmonics, and drops families lying near a
 * multiple of an earlier one. The survivors stay in results, in the order of the peaks, and
 * StartFamily picks one of them to begin with. It therefore needs a finished Analyse, and its
 * window uses the tolerance read by that run. The report file is created at the first written text
 * and shown when its object is destroyed.
 */
#include "tools/HarmAnalysis.h"

#include "core/I_InfoWnd.h"
#include "core/IniProfile.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "platform/CodePage.h"
#include "platform/ShellLauncher.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cfloat>
#include <cmath>

// Owned through m_file; a null m_file means that no text has reached the disk yet.
struct CHarmNotepadOutput::File {
    QFile file;
};

// The name is fixed, so two objects on the default path share one file, and creating the second
// removes what the first has written.
QString CHarmNotepadOutput::DefaultPath() {
    return GetTempFolder() + QStringLiteral("/harm.txt");
}

// The old report goes at once, so a run that writes nothing leaves no stale text behind.
CHarmNotepadOutput::CHarmNotepadOutput(const QString& path) : m_path(path.isEmpty() ? DefaultPath() : path) {
    QFile::remove(m_path);
}

// The viewer starts only if a Write managed to open the file. Closing comes first, so that the
// viewer finds the complete text.
CHarmNotepadOutput::~CHarmNotepadOutput() {
    if (m_file == nullptr)
        return;
    m_file->file.close();
    delete m_file;
    m_file = nullptr;
    platform::ShellOpen(m_path);
}

// Opens the file on first use. Pass bare \n line ends: a \r\n in the text would come out as
// \r\r\n.
void CHarmNotepadOutput::Write(const QString& text) {
    if (m_file == nullptr) {
        auto* file = new File;
        file->file.setFileName(m_path);
        if (!file->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            delete file; // dropped; the next line tries again
            return;
        }
        m_file = file;
    }
    // The file is read by the desktop's text viewer: ANSI bytes with CR LF line ends.
    QString lines = text;
    lines.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray bytes;
    platform::EncodeCodePage(CP_ACP, lines, bytes);
    m_file->file.write(bytes);
    // Flushed at each call, so the text so far is in the file even if the program ends before the
    // destructor runs.
    m_file->file.flush();
}

// Tries three readings in turn, strictest first, and returns the default when the key is absent or
// none of them fits.
double ReadHarmIniReal(const QString& file, const QString& key, double defaultValue) {
    QString text;
    if (!ReadIniString(file, QStringLiteral("setup"), key, QString(), text))
        return defaultValue;
    QLocale c = QLocale::c();
    // Without this the C locale would take a comma as a thousands separator and read 1,250 as
    // 1250. Refused here, it reaches the comma branch below and gives 1.25.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const QString trimmed = text.trimmed();
    const double plain = c.toDouble(trimmed, &ok);
    if (ok)
        return plain;
    // A decimal comma (a file written under a comma locale) reads alike under every locale.
    if (trimmed.count(u',') == 1 && !trimmed.contains(u'.')) {
        const double comma = c.toDouble(QString(trimmed).replace(u',', u'.'), &ok);
        if (ok)
            return comma;
    }
    double typed = 0;
    if (ParseDoubleText(text, typed))
        return typed;
    return defaultValue;
}

// Each value is set before its echo, so log_level's own echo follows the value just read.
void HarmAnalysis2::ReadInt(const QString& file, const char* key, int defaultValue, int& target) {
    const QString name = QString::fromLatin1(key);
    // The default goes in first, so target holds it unless ReadIniInt stores something else.
    target = defaultValue;
    ReadIniInt(file, QStringLiteral("setup"), name, defaultValue, target);
    Log(1, u"%s - %d\n", name, target);
}

void HarmAnalysis2::ReadReal(const QString& file, const char* key, double defaultValue, double& target) {
    const QString name = QString::fromLatin1(key);
    target = ReadHarmIniReal(file, name, defaultValue);
    Log(1, u"%s - %g\n", name, target);
}

void HarmAnalysis2::ReadSettings() {
    // Joined without a slash, so the folder has to end with one.
    const QString file = GetProgramFolder() + QStringLiteral("harm2.ini");
    // Has to stay first: the heading and the echoes below are logged under the level read here.
    ReadInt(file, "log_level", 0, logLevel);
    Log(1, u"========== Setup ==========\n");
    ReadReal(file, "delta39", 1.25, delta39);
    ReadReal(file, "noise_level", 0.02, noiseLevel);
    ReadReal(file, "harm_tolerance", 0.02, harmTolerance);
    ReadInt(file, "harm_toler_ver", 1, harmTolerVer);
    ReadReal(file, "thold", 0.5, thold);
    ReadReal(file, "int_toler", 0.03, intToler);
    ReadInt(file, "maxharm", 20, maxHarm);
    ReadReal(file, "min_familyvstot", 0.1, minFamilyVsTot);
    ReadInt(file, "peakschema", 0, peakSchema);
    ReadReal(file, "schema0_peak3_min_pctmax", 0.2, schema0Peak3MinPctMax);
    ReadReal(file, "schema0_peak3_min_pcttot", 0.2, schema0Peak3MinPctTot);
}

// Returns an index into results: the family nearest the given speed if one lies in the window,
// otherwise the one with the largest RMS. Only empty results give -1. A speed of zero, below zero,
// infinite or NaN goes straight to the largest.
int64_t HarmAnalysis2::StartFamily(double speedHz) const {
    if (results.empty())
        return -1;
    int64_t best = -1;
    if (speedHz > 0 && speedHz < DBL_MAX) {
        // The same window the search gives the first harmonic.
        const double window = (harmTolerVer == 1 ? std::min(0.5, harmTolerance) : harmTolerance) * speedHz;
        // Starting at the window makes one comparison serve both limits. At 50 Hz and a tolerance
        // of 0.02 the window is 1 Hz, so 49 to 51 Hz qualify; of two equally near families the
        // later one wins.
        double nearest = window;
        for (size_t i = 0; i < results.size(); ++i) {
            const double distance = std::abs(results[i].frequency - speedHz);
            if (distance <= nearest) {
                nearest = distance;
                best = int64_t(i);
            }
        }
    }
    if (best >= 0)
        return best;
    const auto largest =
        std::max_element(results.begin(), results.end(),
                         [](const HarmFundamental& a, const HarmFundamental& b) { return a.rms < b.rms; });
    return int64_t(largest - results.begin());
}

namespace {

// The square formed in single precision, as the sums of the analysis are.
double Square(float v) {
    // The product overflows to infinity for values beyond about 1.8e19, although the result is a
    // double.
    return static_cast<double>(v * v);
}

} // namespace

// Reads the member delta39, so the settings must be loaded before the call; nbw is a divisor and
// must be positive. Peaks are appended in the order of the lines.
HarmPeakList HarmAnalysis2::FindPeaks(I_InfoWnd* progress, const float* a, int n, double x0, double dx,
                                      double nbw, double noise, int schema) {
    HarmPeakList list;
    if (n <= 5)
        return list;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        list.max = std::max(list.max, static_cast<double>(a[j]));
        sum += Square(a[j]);
    }
    list.tot = std::sqrt(sum / nbw);
    Log(2, u"TOT: %g MAX %g\n", list.tot, list.max);
    const double threshold = list.max * noise;
    // The shape test reads four lines on each side, so the outer four can never be peaks. Below
    // nine lines the loop does not run, and only max and tot are filled in.
    for (int j = 4; j < n - 4; ++j) {
        if (progress != nullptr && j % 10 == 0) {
            // The 64-bit product keeps j * 100 from overflowing beyond about 21 million lines.
            progress->SetInfoValue(
                static_cast<int>(static_cast<int64_t>(j) * 100 / (static_cast<int64_t>(n) * 10)));
            progress->SetInfoText(FormatString(u"L:%d/%d", j, n));
        }
        const float p = a[j - 2], q = a[j - 1], c = a[j], s = a[j + 1], u = a[j + 2];
        // Strict on the left only, so a top of two equal lines counts once, at its left line: the
        // right one fails q < c.
        if (!(q < c && s <= c))
            continue;
        double wide = 0, narrow = 0;
        for (int k = j - 4; k <= j + 4; ++k)
            wide += Square(a[k]);
        for (int k = j - 1; k <= j + 1; ++k)
            narrow += Square(a[k]);
        wide = std::sqrt(wide);
        narrow = std::sqrt(narrow);
        if (schema == 5 && !(p < q && s > u))
            continue;
        if (schema == 0 && p == q && s < c && s > u)
            continue;
        double e = Square(c) + Square(q) + Square(s);
        double f = 0;
        // Equal neighbours put the peak on the line itself, and two equal top lines put it halfway
        // between them. Otherwise the five lines shift it: with 0, 2, 4, 3, 0 the value b is 5 / 8
        // = 0.625, so the peak lies 0.125 dx above line j.
        if (q == s) {
            f = x0 + j * dx;
        } else if (s == c) {
            f = x0 + (j + 0.5) * dx;
        } else {
            const double b = (static_cast<double>(u) + s - q - p + c) / (2.0 * c);
            f = x0 + (j - 0.5 + b) * dx;
            e += b > 0.5 ? Square(p) : Square(u);
        }
        const double rms = std::sqrt(e / nbw);
        // A narrow peak keeps nearly all its energy in the middle three of nine lines, giving a
        // ratio near 1. With delta39 at 1.25 the nine lines must hold less than 1.5625 times the
        // energy of the three.
        if (!(rms > threshold && wide / narrow < delta39))
            continue;
        // Two neighbouring candidates can give the same frequency; one entry remains, with the
        // larger RMS.
        if (!list.peaks.empty() && list.peaks.back().frequency == f) {
            if (rms >= list.peaks.back().rms)
                list.peaks.back() = {f, rms};
            continue;
        }
        list.peaks.push_back({f, rms});
        list.highestFrequency = std::max(list.highestFrequency, f);
    }
    return list;
}

void HarmAnalysis2::Analyse(I_InfoWnd* progress, const float* a, int count, double x0, double dx,
                            double nbw) {
    // Cleared before any return, so a spectrum without peaks does not leave the families of the
    // previous one.
    results.clear();
    const double fmax = (count - 1) * dx + x0;
    ReadSettings();
    Log(2, u"========== spec ==========\n");
    const HarmPeakList found = FindPeaks(progress, a, count, x0, dx, nbw, noiseLevel, peakSchema);
    if (progress != nullptr)
        progress->SetInfoValue(10);
    const int n = static_cast<int>(found.peaks.size());
    Log(2, u"========== peaks (%d) ==========\n", n);
    for (const HarmPeak& peak : found.peaks)
        Log(2, u"%g(%g);", peak.frequency, peak.rms);
    Log(2, u"\n");
    if (n == 0)
        return;
    Log(2, u"========== testing ==========\n");
    for (int i = 0; i < n; ++i) {
        if (progress != nullptr) {
            progress->SetInfoValue(static_cast<int>(static_cast<int64_t>(i) * 100 / n));
            progress->SetInfoText(FormatString(u"S:%d/%d", i, n));
        }
        const double f = found.peaks[i].frequency;
        // The fifth harmonic must lie within the spectrum: when it ends at 1000 Hz, peaks above
        // 200 Hz start no family.
        if (5 * f > fmax) {
            Log(3, u"%g - skip -> range(%g) / %d;\n", f, fmax, 5);
            continue;
        }
        double e = found.peaks[i].rms * found.peaks[i].rms;
        Log(3, u"== %g ==", f);
        for (int k = 2; k <= maxHarm && k * f <= found.highestFrequency; ++k) {
            // In version 1 the window grows with k up to half the fundamental, so neighbouring
            // windows do not overlap; otherwise its width is fixed. For 50 Hz, k = 2 and a
            // tolerance of 0.02, version 1 searches 100 ± 2 Hz and the other 100 ± 1 Hz.
            const double w = harmTolerVer == 1 ? k * std::min(0.5 / k, harmTolerance) * f : harmTolerance * f;
            const double lo = k * f - w, hi = k * f + w;
            // Clamped at the first line: a wide window must not read before the spectrum.
            const int first = std::max(0, static_cast<int>((lo - x0) / dx));
            // The windows only move upward with k, so no later harmonic can fall inside the
            // spectrum either.
            if (first >= count)
                break;
            const int end = std::min(count - 1, static_cast<int>((hi - x0) / dx));
            double m = 0, mf = 0;
            for (int j = first; j < end; ++j) {
                if (a[j] > m) {
                    m = a[j];
                    mf = j * dx + x0;
                }
            }
            Log(3, u"(%d : %g - %g : maxf %g, max %g)", k, lo, hi, mf, m);
            // Only the largest line in the window counts for a harmonic. Energies add: a
            // fundamental of 3 with one harmonic of 4 gives a family RMS of 5.
            e += m * m;
        }
        const double familyRms = std::sqrt(e);
        Log(3, u"\n");
        Log(3, u"!!! %g - RMS:%g;\n", f, familyRms);
        if (familyRms >= minFamilyVsTot * found.tot)
            results.push_back({f, familyRms});
        else
            Log(3, u"RMS too low < TOT(%g) * %g\n", found.tot, minFamilyVsTot);
    }
    Log(3, u"\n");
    Log(2, u"========== intermediate results ==========\n");
    for (const HarmFundamental& r : results)
        Log(2, u"F: %g; RMS: %g;\n", r.frequency, r.rms);
    Log(2, u"========== test results ==========\n");
    for (size_t i = 0; i < results.size(); ++i) {
        for (size_t j = i + 1; j < results.size();) {
            const double fi = results[i].frequency, fj = results[j].frequency;
            // The nearest whole multiple of fi. With fi = 25, fj = 50.5 and intToler 0.03, m is 50
            // and t is 1.5, so fj is removed; 52 would stay. For fj below half of fi, m is 0 and
            // nothing is removed.
            const double m = std::round(fj / fi) * fi;
            const double t = m * intToler;
            if (m - t <= fj && fj <= m + t) {
                Log(2, u"%g is harm of %g > removing\n", fj, fi);
                // The next family moves into place j, so j must not advance here. The removed RMS
                // is not added to the family that stays.
                results.erase(results.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    Log(2, u"========== final results ==========\n");
    for (const HarmFundamental& r : results)
        Log(2, u"F: %g; RMS: %g;;\n", r.frequency, r.rms);
    Log(2, u"\n");
}
