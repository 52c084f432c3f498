/*
 * Turns semicolon-separated text files into time and spectrum records and stores them through the
 * cell's write methods. CsvImportStream supplies lines, SplitCsvLine and CsvFieldToDouble turn
 * them into numbers, and the importers fill a sample buffer while tracking its lowest and highest
 * value for the record header. The headed import counts line feeds first, because counting rewinds
 * the stream, then reads the optional header, peeks at two lines for the interval and only then
 * reads samples. The plain imports share ReadPlainLines and differ in the callback they give it,
 * while the long file is cut into records as it is read.
 */
#include "model/cells/csv/CsvImport.h"

#include "core/ActionProgress.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "model/cells/DataCellBranches.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <new>

namespace {

const QString kMsgFileEmpty = QStringLiteral("File is empty.");
const QString kMsgNoDate = QStringLiteral("Not found expected CSV header \"date\"");
const QString kMsgBadDate = QStringLiteral("Failed reading DateTime!");
const QString kMsgNoTime = QStringLiteral("Not found expected CSV header \"time\"");
const QString kMsgTimeUnit = QStringLiteral("The Time column in the CSV header must have a unit of ms.");
const QString kMsgNoAmplitude = QStringLiteral("Not found expected CSV header \"amplitude\"");
const QString kMsgUnits =
    QStringLiteral("Data Cell and CSV units do not match. Check CSV header and Data Cell properties.");
const QString kMsgDeltaLine = QStringLiteral("Failed reading sample time-delta. Read line error.");
const QString kMsgDelta1 = QStringLiteral("Failed reading sample time-delta1.");
const QString kMsgDelta2 = QStringLiteral("Failed reading sample time-delta2.");
const QString kMsgDelta3 = QStringLiteral("Failed reading sample time-delta3.");
const QString kMsgDeltaZero = QStringLiteral("Failed reading time delta. Is zero or less.");
const QString kMsgStoreFailed = QStringLiteral("Put data failed!");
const QString kMsgTwoColumns = QStringLiteral("Parse error. Expect two columns.");

// A null progress object is allowed, so the importers can report without checking for one
// themselves.
void SetPosition(IActionProgressObj* progress, double position) {
    if (progress)
        progress->SetPosition(float(position));
}

// The message, then the progress at its end: every refusal of an import ends that way.
void Refuse(IActionProgressObj* progress, const QString& message, double endPosition) {
    if (progress)
        progress->AddMessage(message);
    SetPosition(progress, endPosition);
}

// The number form the export writes: a sign, digits with at most one ".", an exponent.
bool IsCsvNumberForm(const QString& text) {
    // Accepts "1.", ".5" and "-3e4", and rejects "1,5" and an empty text. Blanks are not part of
    // the form, so the caller trims first. Being static, the pattern is compiled once.
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return form.match(text).hasMatch();
}

// The value of "key:value;" in a comment line: the text strictly between the first ":" after
// the key and the next ";". False when the key is not in the line.
bool FindItemValue(const QString& line, const QString& key, QString& value) {
    // A case-sensitive substring search: the first occurrence counts, even inside a longer word.
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return false;
    // Only the first colon separates key and value, so the colons of a clock time stay in the
    // value: "date:2024-01-02 03:04:05;" gives "2024-01-02 03:04:05".
    const qsizetype colon = line.indexOf(u':', at + key.size());
    if (colon < 0) {
        // A key without a colon still counts as found. For the date this leads to the message
        // about a bad date, not the one about a missing header.
        value.clear();
        return true;
    }
    const qsizetype end = line.indexOf(u';', colon + 1);
    // Without a closing ";" the length is -1, which makes mid take the rest of the line.
    value = line.mid(colon + 1, end < 0 ? -1 : end - colon - 1);
    return true;
}

// The unit text of a column: between the first "[" after the key and the next "]". False when
// the key is not in the line.
bool FindColumnUnit(const QString& line, const QString& key, QString& unit) {
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return false;
    // Cleared before the brackets are looked for, so a column without them reports an empty unit
    // and not the one left from an earlier call.
    unit.clear();
    const qsizetype open = line.indexOf(u'[', at + key.size());
    if (open < 0)
        return true;
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close >= 0)
        unit = line.mid(open + 1, close - open - 1);
    return true;
}

// "YYYY-MM-DD hh:mm:ss" with an optional "." and milliseconds, as local FILETIME ticks.
bool ParseCsvDate(const QString& text, uint64_t& ticks) {
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The digits after the point are a count of milliseconds, not a decimal fraction: ".050" is 50
    // ms and ".5" is 5 ms.
    const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).toInt();
    // FILETIME starts in 1601, so earlier years cannot be represented. The pattern only limits the
    // number of digits; this is where 30 February or hour 24 is refused, with ticks left
    // untouched.
    if (year < 1601 || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return false;
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    ticks = SystemTimeToFileTimeValue(st);
    return true;
}

uint64_t ImportMoment() {
    return MsToFileTime(GetLocalTimeMs());
}

// The header fields every imported record starts from.
DynRecordHeader ImportHeader(int32_t dataKind) {
    DynRecordHeader hdr;
    hdr.Time = ImportMoment();
    hdr.DataKind = dataKind;
    hdr.Avg = 1;
    hdr.RedVal = -1.0;
    // DBL_MAX stands for "no speed given"; ReadCsvImportHeader falls back to the same value when
    // the speedHz item is missing.
    hdr.Speed = DBL_MAX;
    return hdr;
}

// Replaces the contents with count zeroed samples. Both exceptions matter: bad_alloc when memory
// runs out, length_error when the count exceeds what a vector can hold. Either way a huge file
// ends as a failed import instead of an exception in the caller.
template <class T> bool Allocate(std::vector<T>& items, int64_t count) {
    try {
        items.assign(size_t(count), T{});
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The data lines of a plain file, the first line skipped: each line that has at least `fields`
// fields (exactly, when exact) is handed on with its index; a passed-over line keeps its zero
// sample. A last line without a line feed is a data line too. delta is the first field of line
// 4 less that of line 3 when there are more than 4 lines and it is above 0, else 0.
template <class Take>
bool ReadPlainLines(const QString& path, int minFields, bool exact, int64_t& count, double& delta,
                    Take take) {
    CsvImportStream stream;
    if (!stream.Open(path, false))
        return false;
    // The header's line feed is taken off and an unterminated last line added. "h\n1;2\n3;4" has
    // two line feeds and gives 2 - 1 + 1 = 2; with a final line feed it is 3 - 1 + 0 = 2.
    count = stream.CountLineFeeds() - 1 + (stream.EndsInOpenLine() ? 1 : 0);
    if (count <= 0)
        return false;
    QString line;
    stream.ReadLine(line);
    double x3 = 0, x4 = 0;
    bool has3 = false, has4 = false;
    for (int64_t i = 0; i < count && stream.ReadLine(line); ++i) {
        const std::vector<QString> fields = SplitCsvLine(line);
        const auto n = int64_t(fields.size());
        // The index still advances over a skipped line, so later samples keep their place on the
        // axis instead of moving up.
        if (exact ? n != minFields : n < minFields)
            continue;
        // A false from the callback ends the whole read; the callers use it when their buffer
        // cannot be allocated.
        if (!take(i, fields))
            return false;
        // The index starts at 0 after the header, so these are the fourth and fifth data lines. If
        // either was skipped its flag stays false and no delta is derived.
        if (i == 3) {
            x3 = CsvFieldToDouble(fields[0]);
            has3 = true;
        } else if (i == 4) {
            x4 = CsvFieldToDouble(fields[0]);
            has4 = true;
        }
    }
    // 0 tells the caller to use its own default step. Times that do not rise end up here too.
    delta = count > 4 && has3 && has4 && x4 - x3 > 0 ? x4 - x3 : 0.0;
    return true;
}

} // namespace

// --- The stream and the shared steps ---

bool CsvImportStream::Open(const QString& path, bool utf8) {
    m_bUtf8 = utf8;
    m_File.setFileName(path);
    // Opened without the Text flag, so bytes arrive as stored: ReadLine has to strip the carriage
    // return itself, and Position is a byte offset that Seek can return to.
    return m_File.open(QIODevice::ReadOnly);
}

bool CsvImportStream::ReadLine(QString& line) {
    // Tested up front so that a blank line, which returns true with empty text, can be told from
    // the end of the file.
    if (m_File.atEnd())
        return false;
    QByteArray bytes = m_File.readLine();
    // The line feed goes first because the carriage return stands before it; in the other order
    // "a;b\r\n" would keep its "\r".
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = m_bUtf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    return true;
}

// Works through the file in blocks of 64 KB, so its size does not matter for memory. A read error
// ends the count like the end of the file does.
int64_t CsvImportStream::CountLineFeeds() {
    int64_t count = 0;
    m_File.seek(0);
    char buffer[65536];
    for (;;) {
        const qint64 n = m_File.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        count += std::count(buffer, buffer + n, '\n');
    }
    m_File.seek(0);
    return count;
}

bool CsvImportStream::EndsInOpenLine() {
    const int64_t size = m_File.size();
    if (size <= 0)
        return false;
    // The position is saved and put back, so the check can be made without disturbing a read in
    // progress.
    const int64_t at = m_File.pos();
    char last = 0;
    const bool read = m_File.seek(size - 1) && m_File.getChar(&last);
    m_File.seek(at);
    return read && last != '\n';
}

double CsvFieldToDouble(const QString& field) {
    const QString text = field.trimmed();
    // Tested before the user's separators are tried: where "." groups thousands, "1.234" could
    // otherwise be read as 1234.
    if (IsCsvNumberForm(text)) {
        double value = 0;
        PlainTextToDouble(text, value);
        return value;
    }
    return TextToDouble(text);
}

std::vector<QString> SplitCsvLine(const QString& line) {
    std::vector<QString> fields;
    // A failed split gives no fields, which the callers then handle as a line with too few
    // columns.
    if (!SplitFields(line, fields, QStringLiteral(";")))
        fields.clear();
    return fields;
}

bool ReadCsvImportHeader(CsvImportStream& stream, IActionProgressObj* progress, float endPosition,
                         uint64_t& time, double& speed, const QString& timeUnitText,
                         const QString& cellUnitText, bool& error) {
    error = false;
    const int64_t start = stream.Position();
    QString comment;
    // A first line without "//" is taken as data, so it is put back for the sample reader and
    // error stays false.
    if (!stream.ReadLine(comment) || !comment.startsWith(QStringLiteral("//"))) {
        stream.Seek(start);
        return false;
    }
    // From here on the file counts as headed: a return before error is cleared again means a
    // refusal, and the caller must stop.
    error = true;
    QString value;
    if (!FindItemValue(comment, QStringLiteral("date"), value)) {
        Refuse(progress, kMsgNoDate, endPosition);
        return false;
    }
    uint64_t ticks = 0;
    if (!ParseCsvDate(value, ticks)) {
        Refuse(progress, kMsgBadDate, endPosition);
        return false;
    }
    // The speed is optional, unlike the date: without the item the import goes on.
    double hz = DBL_MAX;
    if (FindItemValue(comment, QStringLiteral("speedHz"), value))
        hz = CsvFieldToDouble(value);

    QString columns;
    // The result needs no check: at the end of the file columns stays empty and the search for
    // "time" refuses it.
    stream.ReadLine(columns);
    QString unit;
    if (!FindColumnUnit(columns, QStringLiteral("time"), unit)) {
        Refuse(progress, kMsgNoTime, endPosition);
        return false;
    }
    if (unit != timeUnitText) {
        Refuse(progress, kMsgTimeUnit, endPosition);
        return false;
    }
    if (!FindColumnUnit(columns, QStringLiteral("amplitude"), unit)) {
        Refuse(progress, kMsgNoAmplitude, endPosition);
        return false;
    }
    // The texts must be identical, because the samples are later stored as read, with no
    // conversion between units.
    if (unit != cellUnitText) {
        Refuse(progress, kMsgUnits, endPosition);
        return false;
    }
    error = false;
    // The outputs are set only after the last check, so a refused or absent header leaves the
    // caller's time and speed as they were.
    time = ticks;
    speed = hz;
    return true;
}

bool ReadCsvTimeDelta(CsvImportStream& stream, IActionProgressObj* progress, float endPosition,
                      double& interval) {
    const int64_t start = stream.Position();
    QString line;
    if (!stream.ReadLine(line)) {
        Refuse(progress, kMsgDeltaLine, endPosition);
        return false;
    }
    std::vector<QString> fields = SplitCsvLine(line);
    if (fields.size() < 2) {
        Refuse(progress, kMsgDelta1, endPosition);
        return false;
    }
    const double first = CsvFieldToDouble(fields[0]);
    if (!stream.ReadLine(line)) {
        Refuse(progress, kMsgDeltaLine, endPosition);
        return false;
    }
    fields = SplitCsvLine(line);
    if (fields.size() < 2) {
        Refuse(progress, kMsgDelta2, endPosition);
        return false;
    }
    const double second = CsvFieldToDouble(fields[0]);
    // Written as a negated comparison so that equal times, falling times and a NaN are all
    // refused.
    if (!(second > first)) {
        Refuse(progress, kMsgDelta3, endPosition);
        return false;
    }
    interval = second - first;
    // Both lines are also samples, so the stream goes back for the caller to read them again.
    stream.Seek(start);
    return true;
}

// --- The time branch ---

bool CDataCellTimeType::ImportCsvRecords(const QString& path, int32_t& recordId, IActionProgressObj* progress,
                                         double from, double to) {
    if (!FileExists(path))
        return false;
    if (!GetDb()) {
        SetPosition(progress, to);
        return false;
    }
    CsvImportStream stream;
    if (!stream.Open(path, false)) {
        SetPosition(progress, to);
        return false;
    }
    // Must come before the header is read, since counting leaves the stream at its start.
    const int64_t lineFeeds = stream.CountLineFeeds();
    if (lineFeeds == 0) {
        Refuse(progress, kMsgFileEmpty, to);
        return false;
    }
    DynRecordHeader hdr = ImportHeader(0);
    bool error = false;
    // The header is packed: its fields are read into aligned variables and copied back.
    uint64_t headerTime = hdr.Time;
    double headerSpeed = hdr.Speed;
    const bool headed = ReadCsvImportHeader(stream, progress, float(to), headerTime, headerSpeed,
                                            QStringLiteral("ms"), UnitToText(GetUnit()), error);
    hdr.Time = headerTime;
    hdr.Speed = headerSpeed;
    if (error)
        return false;
    double interval = 0;
    if (!ReadCsvTimeDelta(stream, progress, float(to), interval))
        return false;
    if (interval <= 0) {
        Refuse(progress, kMsgDeltaZero, to);
        return false;
    }
    // A headed file spends two lines on the comment and the column names: 1002 line feeds mean
    // 1000 samples.
    const int64_t count = headed ? lineFeeds - 2 : lineFeeds;
    std::vector<DynSample> samples;
    // The upper limit is there because ItemCount is a 32-bit field.
    if (count <= 0 || count > INT32_MAX || !Allocate(samples, count)) {
        Refuse(progress, kMsgStoreFailed, to);
        return false;
    }
    float lo = 0, hi = 0;
    QString line;
    int64_t filled = 0;
    while (filled < count && stream.ReadLine(line)) {
        const std::vector<QString> fields = SplitCsvLine(line);
        // Unlike in the plain import, one short line refuses the whole file. No record has been
        // written by then, as storing comes last.
        if (fields.size() < 2) {
            Refuse(progress,
                   QStringLiteral("Read line ") + FormatIntGrouped(int32_t(filled)) +
                       QStringLiteral(" error. No parse two columns."),
                   to);
            return false;
        }
        const auto value = float(CsvFieldToDouble(fields[1]));
        samples[size_t(filled)].value = value;
        // The first sample sets both bounds. Starting from 0 instead would give the values 5 and 7
        // a minimum of 0.
        lo = filled == 0 ? value : std::min(lo, value);
        hi = filled == 0 ? value : std::max(hi, value);
        ++filled;
        // Maps the share of samples done onto the caller's range: 250 of 1000 between 0 and 50 is
        // 12.5.
        SetPosition(progress, from + double(filled) * (to - from) / double(count));
    }
    hdr.ItemCount = int32_t(count);
    hdr.DataStep = interval;
    hdr.Min1 = lo;
    hdr.Max1 = hi;
    const bool stored = WriteTimeRecord(recordId, hdr, samples.data());
    if (!stored && progress)
        progress->AddMessage(kMsgStoreFailed);
    SetPosition(progress, to);
    return stored;
}

// Cuts a two-column file of seconds and values into records of samplesPerRecord rows, reusing one
// buffer. Records already stored stay stored when a later line is refused. Rows left over at the
// end that do not fill a record are not stored: 2500 rows at 1000 per record give two records.
bool CDataCellTimeType::ParseCsvColumns(const QString& path, double startMs, int32_t samplesPerRecord,
                                        IActionProgressObj* progress, double from, double to) {
    if (samplesPerRecord <= 2 || !FileExists(path) || !GetDb())
        return false;
    CsvImportStream stream;
    if (!stream.Open(path, true))
        return false;
    const double size = double(std::max<int64_t>(stream.Size(), 1));
    std::vector<DynSample> samples;
    if (!Allocate(samples, samplesPerRecord)) {
        Refuse(progress, kMsgStoreFailed, to);
        return false;
    }
    int32_t filled = 0;
    double t0 = 0;
    float lo = 0, hi = 0;
    DynRecordHeader hdr = ImportHeader(0);
    QString line;
    while (stream.ReadLine(line)) {
        const std::vector<QString> fields = SplitCsvLine(line);
        if (fields.size() < 2) {
            Refuse(progress, kMsgTwoColumns, to);
            return false;
        }
        const double t = CsvFieldToDouble(fields[0]);
        const auto value = float(CsvFieldToDouble(fields[1]));
        // The first row of a record gives its start and the second its step. The column is in
        // seconds and DataStep in milliseconds, so rows at 2.0 and 2.5 give 500.
        if (filled == 0)
            t0 = t;
        else if (filled == 1)
            hdr.DataStep = double(float((t - t0) * 1000.0));
        samples[size_t(filled)].value = value;
        lo = filled == 0 ? value : std::min(lo, value);
        hi = filled == 0 ? value : std::max(hi, value);
        if (++filled < samplesPerRecord)
            continue;
        // The times in the file are offsets from startMs: a record whose first row is at 2.0
        // begins 2000 ms after it.
        hdr.Time = MsToFileTime(startMs + t0 * 1000.0);
        hdr.ItemCount = samplesPerRecord;
        hdr.Min1 = lo;
        hdr.Max1 = hi;
        int32_t id = 0;
        // A copy is handed over, so nothing the write does to the header can carry into the next
        // record.
        DynRecordHeader stored = hdr;
        if (!WriteTimeRecord(id, stored, samples.data())) {
            Refuse(progress, kMsgStoreFailed, to);
            return false;
        }
        SetPosition(progress, from + (to - from) * (double(stream.Position()) / size));
        std::fill(samples.begin(), samples.end(), DynSample{});
        filled = 0;
    }
    return true;
}

bool CDataCellTimeType::ImportCsv(const QString& path) {
    if (!FileExists(path) || !GetDb())
        return false;
    std::vector<DynSample> samples;
    float lo = 0, hi = 0;
    bool any = false;
    int64_t count = 0;
    double delta = 0;
    const bool read =
        ReadPlainLines(path, 2, false, count, delta, [&](int64_t i, const std::vector<QString>& f) {
            // The buffer can only be sized here: ReadPlainLines sets count, captured by reference,
            // just before its first callback.
            if (samples.empty() && !Allocate(samples, count))
                return false;
            const auto value = float(CsvFieldToDouble(f[1]));
            samples[size_t(i)].value = value;
            lo = any ? std::min(lo, value) : value;
            hi = any ? std::max(hi, value) : value;
            any = true;
            return true;
        });
    // When no line had enough fields the callback was not called, so the buffer is made now and
    // the record consists of zeros.
    if (!read || count > INT32_MAX || (samples.empty() && !Allocate(samples, count)))
        return false;
    DynRecordHeader hdr = ImportHeader(0);
    hdr.ItemCount = int32_t(count);
    // The first column is in seconds: a delta of 0.002 becomes 2 ms. Without a usable delta the
    // step is 1 ms.
    hdr.DataStep = delta > 0 ? delta * 1000.0 : 1.0;
    hdr.Min1 = lo;
    hdr.Max1 = hi;
    hdr.Speed = 25.0;
    hdr.Instrument = 2;
    int32_t id = 0;
    return WriteTimeRecord(id, hdr, samples.data());
}

// --- The spectrum branch ---

bool CDataCellSpecType::ImportCsv(const QString& path) {
    if (!FileExists(path) || !GetDb())
        return false;
    std::vector<PhaseSample> samples;
    float lo = 0, hi = 0;
    bool any = false;
    int64_t count = 0;
    double delta = 0;
    // Exactly three fields are asked for, so a line with four is skipped as well as one with two,
    // leaving a zero sample.
    const bool read =
        ReadPlainLines(path, 3, true, count, delta, [&](int64_t i, const std::vector<QString>& f) {
            if (samples.empty() && !Allocate(samples, count))
                return false;
            const auto amplitude = float(CsvFieldToDouble(f[1]));
            samples[size_t(i)].amplitude = amplitude;
            // The phase is folded before it is stored and takes no part in the bounds, which cover
            // amplitudes only.
            samples[size_t(i)].phase = float(NormalizeAngle360(CsvFieldToDouble(f[2])));
            lo = any ? std::min(lo, amplitude) : amplitude;
            hi = any ? std::max(hi, amplitude) : amplitude;
            any = true;
            return true;
        });
    if (!read || count > INT32_MAX || (samples.empty() && !Allocate(samples, count)))
        return false;
    DynRecordHeader hdr = ImportHeader(1);
    hdr.ItemCount = int32_t(count);
    // The step is kept in the unit of the first column, without the factor of 1000 that the time
    // import applies.
    hdr.DataStep = delta > 0 ? delta : 1.0;
    hdr.Min1 = lo;
    hdr.Max1 = hi;
    hdr.Speed = 25.0;
    hdr.Instrument = 2;
    int32_t id = 0;
    return StoreSpecPhaseRecord(id, hdr, samples.data());
}
