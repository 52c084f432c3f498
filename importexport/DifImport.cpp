/*
 * Reads time waveforms and spectra from CSV files, as a configuration lists them, and stores them
 * as records of database cells. ImportDifCsv turns on the skip-existing switch and starts a
 * DifRun, which takes the sections in order: find or create the cell, compare units, read one or
 * two files into maps keyed by time, scale the values and store one record. A failed section
 * leaves a message and the run goes on with the next. Deleting files comes last, since two
 * sections may read the same file. The readers near the end share the number, date and line
 * parsing at the top.
 */
#include "importexport/DifImport.h"

#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrExpImp.h"
#include "database/I_Db.h"
#include "importexport/DifConfig.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/ITreeWindowSink.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <set>

namespace {

// Plain digits with an optional sign, as most CSV fields are, read without the copy and the
// separator handling of ParseIntText, which gives the same for them; anything else goes to it.
bool ReadInt(QStringView text, int32_t& out) {
    const qsizetype n = text.size();
    qsizetype i = n > 0 && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    // Nine digits at most, as 999999999 fits an int32_t and ten digits may not. Empty text and a
    // lone sign also fail this test and go to ParseIntText, so text[0] exists wherever it is read
    // below.
    if (n - i >= 1 && n - i <= 9) {
        int32_t v = 0;
        for (qsizetype k = i; k < n; ++k) {
            const char16_t c = text[k].unicode();
            if (c < u'0' || c > u'9')
                return ParseIntText(text.toString(), out);
            v = v * 10 + (c - u'0');
        }
        out = text[0] == QLatin1Char('-') ? -v : v;
        return true;
    }
    return ParseIntText(text.toString(), out);
}

// The same for values: digits with at most one "." read directly while the user's separators
// are "." and something else, where ParseDoubleText gives the same.
bool ReadValue(QStringView text, double& out, bool plainSeparators) {
    if (plainSeparators) {
        bool simple = !text.isEmpty();
        int points = 0;
        // A minus in front and one point pass, so "-12.5" is read here, while "1e3" and "+2" go to
        // ParseDoubleText.
        for (qsizetype k = 0; k < text.size() && simple; ++k) {
            const char16_t c = text[k].unicode();
            if (c == u'.')
                simple = ++points == 1;
            else if (!((c >= u'0' && c <= u'9') || (k == 0 && c == u'-')))
                simple = false;
        }
        if (simple) {
            bool ok = false;
            out = text.toDouble(&ok);
            if (ok)
                return true;
        }
    }
    return ParseDoubleText(text.toString(), out);
}

// Worked out once per file and handed to each ReadValue call, so the locale is not asked again for
// every line. With "." as the thousand separator "1.234" could mean 1234, which rules out the
// direct reading.
bool PlainSeparators() {
    return GetLocaleDecimalSeparator() == QLatin1String(".") &&
           GetLocaleThousandSeparator() != QLatin1String(".");
}

// Each byte one character; a CR before the LF is dropped.
bool ForEachLine(const QString& path, const std::function<void(QStringView)>& fn) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The views given to fn point into this string, so fn must copy whatever it wants to keep
    // after the call.
    const QString text = QString::fromLatin1(file.readAll());
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        // The last line may lack its LF. A file that ends with LF gives no extra empty line,
        // because start then equals the size; empty lines further up do reach fn.
        if (end < 0)
            end = all.size();
        qsizetype len = end - start;
        if (len > 0 && all[start + len - 1] == QLatin1Char('\r'))
            --len;
        fn(all.mid(start, len));
        start = end + 1;
    }
    return true;
}

// "y-m-d" into the date fields.
bool ParseIsoDate(QStringView text, SYSTEMTIME& st) {
    // All three fields are checked before st is written, so a refused date leaves it as it was.
    // The day is checked against 31 whatever the month: "2024-2-31" passes here and is left to the
    // calendar conversion in LineTicks.
    const auto d = text.split(QLatin1Char('-'));
    int16_t y = 0, m = 0, day = 0;
    if (d.size() != 3 || !ParseShortInRange(d[0], y, 2000, 3000) || !ParseShortInRange(d[1], m, 1, 12) ||
        !ParseShortInRange(d[2], day, 1, 31))
        return false;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(m);
    st.wDay = static_cast<uint16_t>(day);
    return true;
}

// "h:m:s" into the time fields.
bool ParseClock(QStringView text, SYSTEMTIME& st) {
    // Both ends of each range are included, so hour 24 or second 60 passes here and is left to the
    // conversion that follows. As with the date, st changes only when all fields are accepted.
    const auto t = text.split(QLatin1Char(':'));
    int16_t h = 0, m = 0, s = 0;
    if (t.size() != 3 || !ParseShortInRange(t[0], h, 0, 24) || !ParseShortInRange(t[1], m, 0, 60) ||
        !ParseShortInRange(t[2], s, 0, 60))
        return false;
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(m);
    st.wSecond = static_cast<uint16_t>(s);
    return true;
}

// The key of a line's time plus microseconds; false when the calendar refuses the time.
bool LineTicks(const SYSTEMTIME& st, int64_t microseconds, uint64_t& ticks) {
    const uint64_t base = SystemTimeToFileTimeValue(st);
    if (base == 0)
        return false;
    // One tick is 100 ns, ten to a microsecond: 250000 microseconds add 2500000 ticks, a quarter
    // of a second. The sum is formed with signed numbers, so that a negative count moves the time
    // back.
    ticks = static_cast<uint64_t>(static_cast<int64_t>(base) + microseconds * 10);
    return true;
}

// A range line's "m/d/y h:m:s.ms" in program milliseconds.
bool ParseRangeTime(const QString& text, double& ms) {
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return false;
    const QStringList d = parts[0].split(QLatin1Char('/'));
    const QStringList t = parts[1].split(QLatin1Char(':'));
    if (d.size() != 3 || t.size() != 3)
        return false;
    // The milliseconds are required: "3/15/2024 10:20:30.500" gives two parts here, while a time
    // that ends in "30" gives one and is refused.
    const QStringList sec = t[2].split(QLatin1Char('.'));
    if (sec.size() != 2)
        return false;
    int16_t mo = 0, day = 0, y = 0, h = 0, mi = 0, s = 0, milli = 0;
    if (!ParseShortInRange(d[0], mo, 1, 12) || !ParseShortInRange(d[1], day, 1, 31) ||
        !ParseShortInRange(d[2], y, 2000, 3000) || !ParseShortInRange(t[0], h, 0, 24) ||
        !ParseShortInRange(t[1], mi, 0, 60) || !ParseShortInRange(sec[0], s, 0, 60) ||
        !ParseShortInRange(sec[1], milli, 0, 1000))
        return false;
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(day);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    st.wMilliseconds = static_cast<uint16_t>(milli);
    // The calendar is asked before ms is written, so the caller's value stays untouched when the
    // time is refused.
    if (SystemTimeToFileTimeValue(st) == 0)
        return false;
    ms = SystemTimeToMs(st);
    return true;
}

// One entry per successful read, so a path that two sections use stands in the list twice. The
// entries can then differ in stored, and Run brings them together by path.
struct ReadFile {
    QString path;
    bool stored = true; // false once a section that read it did not store its record
};

// The state of one import. The list of read files lives across the sections, because whether a
// file may go is known only after the last of them.
class DifRun {
public:
    // The configuration gets the same vector as m_messages, so its messages and those of the
    // sections form one list in the order in which they arise.
    DifRun(I_Db* db, I_InfoWnd* progress, const QString& cfgPath, const QString& folder,
           std::vector<RouteResultItem>& messages, ITreeWindowSink* sink)
        : m_db(db), m_progress(progress), m_cfg(cfgPath, &messages), m_folder(folder), m_messages(messages),
          m_sink(sink) {}

    void Run();

private:
    // The statuses used here: 2 ends the section without a stored record, 1 lets it go on, and 0
    // reports the other outcomes. The item, where given, is the cell that the message is about.
    void Message(int status, const QString& text, I_TreeItem* item = nullptr) {
        m_messages.push_back(RouteResultItem{status, text, item});
    }
    CDataCell* CellOf(const DIFCfgSection& s);
    // True when the record was stored; files read on the way join the list.
    bool ImportTime(const DIFCfgSection& s, CDataCell* cell, double factor);
    bool ImportSpectrum(const DIFCfgSection& s, CDataCell* cell, double factor);
    void UpdateSeverity(CDataCellSpecType* cell, int32_t recordId);
    // A file that opens but yields no records is listed too. Its section then fails, and Run marks
    // the entry as not stored.
    bool Read(const QString& path, DifValueMap& values, int32_t format) {
        std::vector<QString> paths;
        if (!ReadDifCsvFile(path, values, format, paths))
            return false;
        m_readFiles.push_back(ReadFile{path, true});
        m_sectionFiles.push_back(m_readFiles.size() - 1);
        return true;
    }
    QString PathOf(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    I_Db* m_db;
    I_InfoWnd* m_progress;
    DIFCfg m_cfg;
    QString m_folder;
    std::vector<RouteResultItem>& m_messages;
    ITreeWindowSink* m_sink;
    std::vector<ReadFile> m_readFiles;
    // Indexes into m_readFiles, not pointers, because that vector may move its elements as it
    // grows.
    std::vector<size_t> m_sectionFiles; // of the section being imported
};

// For messages only, down to the second, such as "2024/03/05-07:08:09".
QString TimeFields(double ms) {
    const SYSTEMTIME st = MsToSystemTime(ms);
    return FormatString(u"%04d/%02d/%02d-%02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                        st.wSecond);
}

// The unit factor comes first, then k, then q, so q counts in the cell's unit. With f = 1000, k =
// 2 and q = 1, a value of 0.002 becomes 2, then 4, then 5.
std::vector<DynSample> Samples(const std::vector<double>& values, double f, double k, double q) {
    std::vector<DynSample> out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = DynSample{DoubleToFloatSafe((f * values[i]) * k + q), 0};
    return out;
}

void DifRun::Run() {
    if (m_progress)
        m_progress->SetInfoText(g_strExpImp.Dif_ReadingConfig);
    // Without an accepted section there is nothing to do, and the reasons already stand in the
    // shared message list.
    if (!m_cfg.Load())
        return;
    const auto& sections = m_cfg.Sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        const DIFCfgSection& s = sections[i];
        if (m_progress) {
            m_progress->SetInfoText(FormatString(g_strExpImp.Dif_SectionFmt, s.name));
            // The share of sections finished before this one, in whole percent: the second of
            // three shows 100 / 3 = 33.
            m_progress->SetInfoValue(
                static_cast<double>(static_cast<int>(i) * 100 / static_cast<int>(sections.size())));
        }
        // Cleared for each section, so that a failure marks the files of this section and not
        // those of earlier ones.
        m_sectionFiles.clear();
        bool stored = false;
        if (CDataCell* cell = CellOf(s)) {
            double factor = 1.0;
            // The factor leads from the section's unit to the cell's, since the record must be
            // stored in the unit the cell already has. Units that cannot be converted end the
            // section before a file is read, so its files are not listed for deletion either.
            if (!GetUnitConversionFactor(s.unit, cell->GetUnit(), factor)) {
                Message(2,
                        FormatString(g_strExpImp.Dif_OtherUnitFmt, s.name, UnitToText(cell->GetUnit()),
                                     UnitToText(s.unit)),
                        cell);
            } else {
                stored = s.type == 1 ? ImportTime(s, cell, factor) : ImportSpectrum(s, cell, factor);
            }
        }
        // A file is deleted only when every section that read it stored its record.
        if (!stored)
            for (size_t index : m_sectionFiles)
                m_readFiles[index].stored = false;
    }
    if (!m_cfg.DeleteAfterImport())
        return;
    // One failed read keeps the path for good: if one section stores its record from a file and
    // another section fails on it, the path is in this set and the file stays on disk.
    std::set<QString> kept;
    for (const ReadFile& f : m_readFiles)
        if (!f.stored)
            kept.insert(f.path);
    for (const ReadFile& f : m_readFiles) {
        if (kept.count(f.path))
            continue;
        if (QFile::remove(f.path))
            Message(0, FormatString(g_strExpImp.Dif_FileDeletedFmt, f.path));
        else
            Message(0, FormatString(g_strExpImp.Dif_FileNotDeletedFmt, f.path));
    }
}

// Gives the cell for a section, or null after a message that says why. A positive id must name an
// existing cell of the matching kind; with any other id a new cell is made under the tree root.
CDataCell* DifRun::CellOf(const DIFCfgSection& s) {
    const bool spec = s.type == 0;
    if (s.id > 0) {
        CDataCell* cell = m_db->FindCell(s.id);
        if (!cell) {
            Message(2, FormatString(spec ? g_strExpImp.Dif_SpecCellNotFoundFmt
                                         : g_strExpImp.Dif_TimeCellNotFoundFmt,
                                    s.name, s.id));
            return nullptr;
        }
        // An existing cell of the wrong kind is refused here, before the files are read, since
        // each import stores through the interface of its own cell type.
        if (spec ? !cell->IsSpecType() : !cell->IsTimeType()) {
            Message(2,
                    FormatString(spec ? g_strExpImp.Dif_CellNotSpectrumFmt : g_strExpImp.Dif_CellNotTimeFmt,
                                 s.name, cell->GetDataType()),
                    cell);
            return nullptr;
        }
        return cell;
    }
    I_DB_TreeItem* root = m_db->GetTreeRoot();
    if (!root) {
        Message(2, FormatString(g_strExpImp.Dif_CannotCreateCellFmt, s.name));
        return nullptr;
    }
    CDataCell* cell = spec ? static_cast<CDataCell*>(new CDataCellSpec(m_db, root))
                           : static_cast<CDataCell*>(new CDataCellTime(m_db, root));
    cell->SetName(s.name);
    // The new cell takes the section's unit, so the unit comparison in Run that follows has the
    // same unit on both sides.
    cell->SetUnit(s.unit);
    // The cell belongs to this method until it joins the root. That happens only after the insert
    // has succeeded, which is why the failure branch may delete it.
    if (!cell->InsertIntoDb()) {
        // Nothing is filed under the root without a row; the data layer has said why.
        delete cell;
        Message(2, FormatString(g_strExpImp.Dif_CannotCreateCellFmt, s.name));
        return nullptr;
    }
    root->InsertChildSorted(cell);
    if (m_sink)
        m_sink->AddItemAndRedraw(cell);
    // Without the id in the file, every later run would make another cell of this name.
    if (s.id < 0 && !m_cfg.WriteInt(s.name, QStringLiteral("id"), cell->GetId()))
        Message(1, FormatString(g_strExpImp.Dif_IdNotKeptFmt, s.name, cell->GetId()), cell);
    return cell;
}

bool DifRun::ImportTime(const DIFCfgSection& s, CDataCell* cell, double factor) {
    const QString path = PathOf(s.timeY);
    DifValueMap map;
    if (!Read(path, map, s.csvformat)) {
        Message(2, FormatString(g_strExpImp.Dif_CannotReadFileFmt, s.name, path), cell);
        return false;
    }
    if (map.empty()) {
        Message(2, FormatString(g_strExpImp.Dif_NoRecordsFmt, s.name, path), cell);
        return false;
    }
    // The map is ordered by time, so the samples come out in time order even if the lines of the
    // file do not. Lines with the same time have already merged into one entry.
    std::vector<double> values;
    values.reserve(map.size());
    for (const auto& [key, value] : map)
        values.push_back(value);
    const double first = map.begin()->first;
    const double last = map.rbegin()->first;
    const size_t n = map.size();
    // n samples span n - 1 steps.
    double step = 1.0;
    // A configured step wins. Otherwise it is the mean distance of the time keys: five samples
    // from 0 to 8 ms give 8 / 4 = 2 ms. A single sample without a configured step keeps 1.
    if (s.dx_ms > 0)
        step = s.dx_ms;
    else if (n >= 2)
        step = (last - first) / static_cast<double>(n - 1);
    const std::vector<DynSample> samples = Samples(values, factor, s.k, s.q);
    // The record's time is cut to whole milliseconds, while the step above uses the keys with
    // their fraction; at steps below a millisecond cut keys would give a wrong distance.
    const double timeMs = std::trunc(first);
    // A failed cast gives null and ends in the "not stored" message, because ok tests the pointer
    // before the call.
    auto* timeCell = dynamic_cast<CDataCellTimeType*>(cell);
    int32_t id = 0;
    const bool ok =
        timeCell && timeCell->StoreTimeRecordValues(id, MsToFileTime(timeMs), static_cast<int32_t>(n), step,
                                                    DBL_MAX, 1, samples.data(), 0.0f, 12, 0.0, 0, 0);
    Message(ok ? 0 : 2,
            FormatString(ok ? g_strExpImp.Dif_TimeStored : g_strExpImp.Dif_TimeNotStored, s.name,
                         TimeFields(timeMs)),
            cell);
    return ok;
}

// The amplitude file is required. The frequencies come from a second file if that gives records,
// and otherwise from the fixed line spacing dx_hz.
bool DifRun::ImportSpectrum(const DIFCfgSection& s, CDataCell* cell, double factor) {
    const QString ampPath = PathOf(s.y);
    const QString freqPath = PathOf(s.x);
    DifValueMap amps;
    if (!Read(ampPath, amps, s.csvformat)) {
        Message(2, FormatString(g_strExpImp.Dif_CannotReadFileFmt, s.name, ampPath), cell);
        return false;
    }
    if (amps.empty()) {
        Message(2, FormatString(g_strExpImp.Dif_NoRecordsFmt, s.name, ampPath), cell);
        return false;
    }
    double recordMs = 0, firstFreq = 0, spacing = 0;
    std::vector<double> values;
    DifValueMap freqs;
    // The order of the tests matters: with an empty x the path is just the folder, and it must not
    // be read. An unreadable or empty frequency file leads to the branch for dx_hz.
    if (!s.x.isEmpty() && Read(freqPath, freqs, s.csvformat) && !freqs.empty()) {
        if (!CombineDifSpectrum(amps, freqs, recordMs, firstFreq, spacing, values)) {
            Message(2, FormatString(g_strExpImp.Dif_CannotCombineFmt, s.name, freqPath, ampPath), cell);
            return false;
        }
        // Only a warning: rows without a partner in the other file were left out, and the spectrum
        // is stored from the matched ones.
        if (amps.size() != freqs.size() || values.size() != freqs.size())
            Message(1, FormatString(g_strExpImp.Dif_RowCountsDifferFmt, s.name, freqPath, ampPath), cell);
    } else {
        // dx_hz stays at -1 when it was not configured. Written as a negation, the test refuses
        // NaN as well.
        if (!(s.dx_hz > 0)) {
            Message(2, FormatString(g_strExpImp.Dif_SpecNoXNorDxFmt, s.name), cell);
            return false;
        }
        // Here the time order of the rows stands for the order of the lines, starting at 0 Hz:
        // with dx_hz = 0.5 the third value lies at 1 Hz.
        for (const auto& [key, value] : amps)
            values.push_back(value);
        spacing = s.dx_hz;
        firstFreq = 0;
        recordMs = std::trunc(amps.begin()->first);
    }
    // Brings peak values to RMS, as for a sine: 10 zero-to-peak becomes 7.07 and 10 peak-to-peak
    // becomes 3.54. The divisor goes into k, so q is added as configured.
    double k = s.k;
    if (s.detect == 2)
        k /= std::sqrt(2.0);
    else if (s.detect == 3)
        k /= 2.0 * std::sqrt(2.0);
    const std::vector<DynSample> samples = Samples(values, factor, k, s.q);
    // Cancelling the offset moves the whole spectrum and keeps its spacing: lines at 2, 4 and 6 Hz
    // are stored as 0, 2 and 4 Hz.
    const float firstX = s.cancel_x_offset == 1 ? 0.0f : DoubleToFloatSafe(firstFreq);
    auto* specCell = dynamic_cast<CDataCellSpecType*>(cell);
    int32_t id = 0;
    const bool ok = specCell && specCell->StoreDynRecordValues(
                                    id, MsToFileTime(recordMs), static_cast<int32_t>(values.size()), spacing,
                                    DBL_MAX, s.window, 1, samples.data(), firstX, 12, 0);
    Message(ok ? 0 : 2,
            FormatString(ok ? g_strExpImp.Dif_SpecStored : g_strExpImp.Dif_SpecNotStored, s.name,
                         TimeFields(recordMs)),
            cell);
    // Needs the stored record, because the evaluation works on the id that the store call filled
    // in.
    if (ok)
        UpdateSeverity(specCell, id);
    return ok;
}

// Evaluates the new record and gives it its level. The cell's level is only ever raised here: a
// record of severity 3 lifts a cell of severity 2, one of severity 1 leaves it alone.
void DifRun::UpdateSeverity(CDataCellSpecType* cell, int32_t recordId) {
    SeverityRec cellLevel;
    if (!m_db->FindSeverityLevel(cell->GetSeverityId(), cellLevel))
        return;
    SeverityRec recordLevel;
    if (!cell->EvaluateRecord(recordId, recordLevel))
        return;
    cell->SetRecordMaxSeverity(recordId, recordLevel.Id);
    // The comparison uses Severity, the rank, while the cell keeps the level's Id; the two fields
    // are not interchangeable.
    if (cellLevel.Severity < recordLevel.Severity) {
        cell->SetSeverityId(recordLevel.Id);
        cell->InsertIntoDb();
    }
}

// Restores the skip-existing switch on every way out.
class SkipExistingScope {
public:
    // Remembers the previous setting instead of assuming it was off, so a caller that had already
    // turned the switch on finds it on afterwards.
    explicit SkipExistingScope(I_Db* db) : m_db(db), m_saved(db->GetSkipExistingRecords()) {
        db->SetSkipExistingRecords(true);
    }
    ~SkipExistingScope() { m_db->SetSkipExistingRecords(m_saved); }
    SkipExistingScope(const SkipExistingScope&) = delete;
    SkipExistingScope& operator=(const SkipExistingScope&) = delete;

private:
    I_Db* m_db;
    bool m_saved;
};

} // namespace

bool ParseShortInRange(QStringView text, int16_t& out, int minimum, int maximum) {
    int32_t v = 0;
    // The range is checked on the 32-bit value, before the cast: 70000 cut to 16 bits would become
    // 4464 and could pass as valid. The limits themselves must fit an int16_t.
    if (!ReadInt(text, v) || v < minimum || v > maximum)
        return false;
    out = static_cast<int16_t>(v);
    return true;
}

// Reads lines such as "2024-03-15;10:20:30;250000;1.5", with the microseconds in the third field.
// A line that does not parse is passed over and does not make the result false. The map is not
// cleared first, and a repeated time replaces the earlier value.
bool ReadDifCsvFormat1(const QString& path, DifValueMap& values) {
    double low = -DBL_MAX;
    double high = DBL_MAX;
    const bool plain = PlainSeparators();
    return ForEachLine(path, [&](QStringView line) {
        // Empty parts are dropped, so a semicolon at the end of a line does not change the count.
        const auto f = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (f.size() == 4) {
            SYSTEMTIME st;
            int32_t micro = 0;
            double value = 0;
            uint64_t ticks = 0;
            if (!ParseIsoDate(f[0], st) || !ParseClock(f[1], st) || !ReadInt(f[2], micro) ||
                !ReadValue(f[3], value, plain) || !LineTicks(st, micro, ticks))
                return;
            // The window test uses FileTimeToMs, while the key comes from the exact conversion,
            // whose fraction keeps samples within one millisecond apart.
            const double ms = FileTimeToMs(ticks);
            if (ms >= low && ms <= high)
                values[FileTimeToMsExact(ticks)] = value;
        } else if (f.size() == 2 && line.size() >= 5 && line.contains(QLatin1String("Range"))) {
            // A range line limits the data lines after it; values already in the map stay. Each
            // bound is widened by 1 ms, so a sample at the very edge is not lost to the finer
            // resolution of the data lines.
            double ms = 0;
            if (!ParseRangeTime(f[1].toString(), ms))
                return;
            if (line.contains(QLatin1String("begin")))
                low = ms - 1;
            else if (line.contains(QLatin1String("end")))
                high = ms + 1;
        }
    });
}

// Reads lines such as "2024-03-15 10:20:30.25", a tab and the value. Here the fraction of the
// second is required, and there are no range lines.
bool ReadDifCsvFormat2(const QString& path, DifValueMap& values) {
    const bool plain = PlainSeparators();
    return ForEachLine(path, [&](QStringView line) {
        const QStringList f = line.toString().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (f.size() != 2)
            return;
        const QStringList dt = f[0].split(QLatin1Char(' '));
        if (dt.size() != 2)
            return;
        const QStringList t = dt[1].split(QLatin1Char('.'));
        if (t.size() != 2)
            return;
        SYSTEMTIME st;
        int32_t micro = 0;
        double value = 0;
        uint64_t ticks = 0;
        // The digits are a decimal fraction and must be filled up to microseconds: "25" becomes
        // "250000", a quarter of a second. Without the zeros it would count as 25 microseconds.
        QString fraction = t[1];
        while (fraction.size() < 6)
            fraction += QLatin1Char('0');
        if (!ParseIsoDate(dt[0], st) || !ParseClock(t[0], st) || !ReadInt(fraction, micro) ||
            !ReadValue(f[1], value, plain) || !LineTicks(st, micro, ticks))
            return;
        values[FileTimeToMsExact(ticks)] = value;
    });
}

bool ReadDifCsvFile(const QString& path, DifValueMap& values, int32_t csvformat,
                    std::vector<QString>& readFiles) {
    bool ok = false;
    if (csvformat == 1)
        ok = ReadDifCsvFormat1(path, values);
    else if (csvformat == 2)
        ok = ReadDifCsvFormat2(path, values);
    if (ok)
        readFiles.push_back(path);
    return ok;
}

bool CombineDifSpectrum(const DifValueMap& amplitudes, const DifValueMap& frequencies, double& recordTimeMs,
                        double& firstFrequency, double& lineSpacing, std::vector<double>& values) {
    values.clear();
    double smallest = DBL_MAX;
    double largest = -DBL_MAX;
    std::vector<std::pair<double, double>> pairs;
    for (const auto& [key, amplitude] : amplitudes) {
        // The keys are compared as exact doubles. This works because both readers form them by the
        // same steps from whole ticks, so equal times give equal keys.
        const auto it = frequencies.find(key);
        if (it == frequencies.end())
            continue;
        pairs.emplace_back(it->second, amplitude);
        largest = std::max(largest, it->second);
        // The record takes the time of its lowest line, and the first one in time if several share
        // that frequency. recordTimeMs may therefore be set even when the result is false.
        if (it->second < smallest) {
            smallest = it->second;
            recordTimeMs = std::trunc(it->first);
        }
    }
    if (pairs.size() < 2)
        return false;
    // Pairs were collected in time order, and the stable sort keeps that order among equal
    // frequencies.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : pairs)
        values.push_back(p.second);
    firstFrequency = smallest;
    // The mean spacing over n - 1 steps: lines at 10, 20 and 30 Hz give (30 - 10) / 2 = 10 Hz. The
    // single frequencies are not handed on, so the caller treats the lines as evenly spaced.
    lineSpacing = (largest - smallest) / static_cast<double>(pairs.size() - 1);
    return true;
}

void ImportDifCsv(I_Db* db, I_InfoWnd* progress, const QString& cfgPath, const QString& csvFolder,
                  std::vector<RouteResultItem>& messages, ITreeWindowSink* sink) {
    // The named object keeps the switch on until the run has returned. An unnamed temporary would
    // be destroyed at the end of its own line and restore the switch before the run starts.
    SkipExistingScope skip(db);
    DifRun(db, progress, cfgPath, csvFolder, messages, sink).Run();
}
