// The CSV file of a static cell: one row per selected value, in the format of the cell's leaf.
#include "core/FileUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"

#include <algorithm>

namespace {

// Fills the texts of one row; the writer adds the separators.
using StaticRowTexts = std::function<void(const MeasValue& v, QStringList& texts)>;

// The frame of every format: the comment line, the column line, then a row per index.
int WriteStaticRows(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                    IActionProgressObj* progress, float progressStart, float progressStep,
                    const std::vector<MeasValue>& values, const QStringList& columns,
                    const StaticRowTexts& rowTexts) {
    if (!file || !indices || !progress)
        return 0;
    // The && chain stops writing at the first failure. The date title is written here, so the
    // columns passed in must leave it out, while rowTexts must supply the time text as its first
    // entry. A format with one column therefore gives two texts per row.
    bool ok = file->Write(CsvCommentPrefix) && file->WriteField(CsvUserItem(), separator) &&
              file->WriteField(CsvIntItem(CsvNameSample, int32_t(indices->size())), separator) &&
              file->Write("\n", 1) && file->Write(CsvHeaderPrefix) &&
              file->WriteField(CsvBracketItem(CsvNameDate, CsvTimePattern), separator);
    // After a failure the loop still runs, but ok keeps further titles from being written.
    for (const QString& column : columns)
        ok = ok && file->WriteField(column, separator);
    if (!ok || !file->Write("\n", 1))
        return 0;
    // One list serves all rows and is cleared before each, so rowTexts only has to append.
    QStringList texts;
    for (size_t i = 0; i < indices->size(); ++i) {
        // A cancel returns 1 like a finished run; the header and the rows written so far are
        // already with the writer.
        if (progress->IsCancelled())
            return 1;
        const int32_t at = (*indices)[i];
        if (at < 0 || size_t(at) >= values.size())
            continue; // the caller selects from the list; a stray index writes no row
        texts.clear();
        rowTexts(values[size_t(at)], texts);
        for (const QString& text : texts)
            if (!file->WriteField(text, separator))
                return 0;
        if (!file->Write("\n", 1))
            return 0;
        // The position is computed from the start and the index, not added up, so a skipped index
        // causes no drift. With start 20 and step 0.5, the third row (i = 2) sets 21.5.
        progress->SetPosition(progressStart + float(i + 1) * progressStep);
    }
    return 1;
}

// For the formats that show one time per row, even when the value has a range.
QString TimeOnly(const MeasValue& v) {
    return CsvTimeText(GetRecordTime(v));
}

// A value with a range shows two times, the record time first and then the one from
// GetMeasValueUtcTime; other values show the record time alone.
QString RangeOrTime(const MeasValue& v) {
    if (HasMeasValueRange(v))
        return CsvTimeText(GetRecordTime(v)) + QStringLiteral(" - ") + CsvTimeText(GetMeasValueUtcTime(v));
    return TimeOnly(v);
}

// ConvertUnitValue changes its argument in place. Taking x by value keeps the caller's number as
// it was and lets the conversion stand inside an expression.
double Converted(double x, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    ConvertUnitValue(x, from, to);
    return x;
}

// x starts at 0, so a component that GetMeasValueComponent does not fill in is printed as "0.0".
double Component(const MeasValue& v, int code) {
    double x = 0;
    GetMeasValueComponent(v, code, x);
    return x;
}

// A range reads end first: "minimum - maximum".
QString AmplitudeText(const MeasValue& v, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    // Both ends are converted separately, so each is already in the display unit when it becomes
    // text.
    if (HasMeasValueRange(v))
        return CsvNumberText(Converted(GetMeasValueRangeEnd(v), from, to)) + QStringLiteral(" - ") +
               CsvNumberText(Converted(GetMeasValueRangeStart(v), from, to));
    return CsvNumberText(Converted(Component(v, 0), from, to));
}

// A value without a speed gives an empty text rather than no text, so the row keeps its number of
// fields and later columns do not shift.
QString SpeedText(const MeasValue& v, const k220::PhysicalUnit& unit) {
    if (!HasMeasValueSpeed(v))
        return {};
    return CsvNumberText(CsvFromHz(v.speed, unit));
}

// The unit the values are stored in and the one they are shown in. The order of the members
// matters: display is initialized from the address of cell, and members are initialized in the
// order of declaration, so cell must stay first.
struct StaticUnits {
    k220::PhysicalUnit cell;
    k220::PhysicalUnit display;
    explicit StaticUnits(const CDataCell* c) : cell(c->GetUnit()), display(ResolveDisplayUnit(&cell, c)) {}
};

} // namespace

// The default writes nothing and returns 0, the failure value. Cell classes with a format of their
// own, such as CDataCellCL, define their own version.
int CDataCellStatic::WriteCsvValues(CsvWriter* file, const QString& separator,
                                    const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                    float progressStart, float progressEnd, float progressStep,
                                    const std::vector<MeasValue>& values) {
    (void)file;
    (void)separator;
    (void)indices;
    (void)progress;
    (void)progressStart;
    (void)progressEnd;
    (void)progressStep;
    (void)values;
    return 0;
}

// Rows of time and amplitude. The amplitude title uses the same display unit that AmplitudeText
// converts to.
int CDataCellStatic::WriteCsvSingleValue(CsvWriter* file, const QString& separator,
                                         const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                         float progressStart, float progressEnd, float progressStep,
                                         const std::vector<MeasValue>& values) {
    (void)progressEnd;
    const StaticUnits u(this);
    return WriteStaticRows(file, separator, indices, progress, progressStart, progressStep, values,
                           {CsvUnitColumn(CsvNameAmplitude, u.display)},
                           [&](const MeasValue& v, QStringList& texts) {
                               texts << RangeOrTime(v) << AmplitudeText(v, u.cell, u.display);
                           });
}

// The single-value format with a speed column added. The speed unit is fetched once for both the
// title and the rows.
int CDataCellStatic::WriteCsvValueAndSpeed(CsvWriter* file, const QString& separator,
                                           const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                           float progressStart, float progressEnd, float progressStep,
                                           const std::vector<MeasValue>& values) {
    (void)progressEnd;
    const StaticUnits u(this);
    const k220::PhysicalUnit speed = CsvSpeedUnit();
    return WriteStaticRows(file, separator, indices, progress, progressStart, progressStep, values,
                           {CsvUnitColumn(CsvNameAmplitude, u.display), CsvUnitColumn(CsvNameSpeed, speed)},
                           [&](const MeasValue& v, QStringList& texts) {
                               texts << RangeOrTime(v) << AmplitudeText(v, u.cell, u.display)
                                     << SpeedText(v, speed);
                           });
}

int CDataCellStatic::WriteCsvAmplitudePhase(CsvWriter* file, const QString& separator,
                                            const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                            float progressStart, float progressEnd, float progressStep,
                                            const std::vector<MeasValue>& values) {
    (void)progressEnd;
    const StaticUnits u(this);
    const k220::PhysicalUnit frequency = CsvFrequencyUnit();
    // Code 1 adds the RMS text to the amplitude title; code 0 leaves the unit alone. Only the
    // title depends on it, not the numbers.
    const int detection = IsAPS() ? 1 : 0;
    return WriteStaticRows(
        file, separator, indices, progress, progressStart, progressStep, values,
        {CsvUnitDetectColumn(CsvNameAmplitude, u.display, detection),
         CsvUnitColumn(CsvNamePhase, CsvDegreeUnit()), CsvUnitColumn(CsvNameSpeed, frequency)},
        [&](const MeasValue& v, QStringList& texts) {
            // The phase stays empty for values that are not pairs, which keeps the speed in its
            // own column. For pairs it follows the amplitude: end before start for a range,
            // otherwise component 1. It is not converted.
            QString phase;
            if (IsMeasValuePairType(v)) {
                if (HasMeasValueRange(v))
                    phase = CsvNumberText(GetMeasValueSecondRangeEnd(v)) + QStringLiteral(" - ") +
                            CsvNumberText(GetMeasValueSecondRangeStart(v));
                else
                    phase = CsvNumberText(Component(v, 1));
            }
            texts << RangeOrTime(v) << AmplitudeText(v, u.cell, u.display) << phase
                  << SpeedText(v, frequency);
        });
}

// x and y of the centre line and of the two-sensor eccentricity, in the display unit.
static int WriteStaticXY(const CDataCell* cell, CsvWriter* file, const QString& separator,
                         const std::vector<int32_t>* indices, IActionProgressObj* progress,
                         float progressStart, float progressStep, const std::vector<MeasValue>& values) {
    const StaticUnits u(cell);
    return WriteStaticRows(file, separator, indices, progress, progressStart, progressStep, values,
                           {CsvUnitColumn(CsvNameX, u.display), CsvUnitColumn(CsvNameY, u.display)},
                           [&](const MeasValue& v, QStringList& texts) {
                               // Components 0 and 1 are x and y. Both use the same pair of units,
                               // so the titles hold for each.
                               texts << TimeOnly(v)
                                     << CsvNumberText(Converted(Component(v, 0), u.cell, u.display))
                                     << CsvNumberText(Converted(Component(v, 1), u.cell, u.display));
                           });
}

// Uses the shared x and y format; progressEnd is not needed because the rows advance by
// progressStep.
int CDataCellCL::WriteCsvValues(CsvWriter* file, const QString& separator,
                                const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                float progressStart, float progressEnd, float progressStep,
                                const std::vector<MeasValue>& values) {
    (void)progressEnd;
    return WriteStaticXY(this, file, separator, indices, progress, progressStart, progressStep, values);
}

int CDataCellEccentricity_DA::WriteCsvValues(CsvWriter* file, const QString& separator,
                                             const std::vector<int32_t>* indices,
                                             IActionProgressObj* progress, float progressStart,
                                             float progressEnd, float progressStep,
                                             const std::vector<MeasValue>& values) {
    (void)progressEnd;
    return WriteStaticXY(this, file, separator, indices, progress, progressStart, progressStep, values);
}

// A single axis: only component 0 is written, as x, converted from the cell's unit to the display
// unit.
int CDataCellEccentricity_Ostrel::WriteCsvValues(CsvWriter* file, const QString& separator,
                                                 const std::vector<int32_t>* indices,
                                                 IActionProgressObj* progress, float progressStart,
                                                 float progressEnd, float progressStep,
                                                 const std::vector<MeasValue>& values) {
    (void)progressEnd;
    const StaticUnits u(this);
    return WriteStaticRows(file, separator, indices, progress, progressStart, progressStep, values,
                           {CsvUnitColumn(CsvNameX, u.display)}, [&](const MeasValue& v, QStringList& texts) {
                               texts << TimeOnly(v)
                                     << CsvNumberText(Converted(Component(v, 0), u.cell, u.display));
                           });
}

int CDataCellPhaseShift::WriteCsvValues(CsvWriter* file, const QString& separator,
                                        const std::vector<int32_t>* indices, IActionProgressObj* progress,
                                        float progressStart, float progressEnd, float progressStep,
                                        const std::vector<MeasValue>& values) {
    (void)progressEnd;
    // These values are written without conversion, so the titles name the cell's own unit rather
    // than the display unit. Adding a conversion in the rows would require changing the titles
    // too.
    const k220::PhysicalUnit unit = GetUnit();
    return WriteStaticRows(file, separator, indices, progress, progressStart, progressStep, values,
                           {CsvUnitColumn(CsvNameAmplitude, unit), CsvUnitColumn(CsvNamePhase, unit),
                            CsvNoUnitColumn(CsvNameCoherence)},
                           [&](const MeasValue& v, QStringList& texts) {
                               // Components 0, 1 and 2 follow the order of the titles: amplitude,
                               // phase, coherence.
                               texts << TimeOnly(v) << CsvNumberText(Component(v, 0))
                                     << CsvNumberText(Component(v, 1)) << CsvNumberText(Component(v, 2));
                           });
}

// Picks the indices of the values to export, by count or by time window, then opens the file and
// passes the indices to WriteStaticCsvLines. A return of 1 does not prove that a file exists: a
// cell that is not flagged, an empty selection and an early cancel return it too.
int CDataCellStatic::ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                               float progressFrom, float progressTo, uint32_t& count) {
    // Cleared first, so every exit before the selection is complete reports no values.
    count = 0;
    if (!progress)
        return 0;
    // A cell without the flag is skipped as a success, and its share of the progress is marked as
    // used up.
    if (!TestFlagRecursive()) {
        progress->SetPosition(progressTo);
        return 1;
    }
    // The order of from and to is checked for every kind, including the count-based one that does
    // not use them.
    if (range.from > range.to || !PathExists(folder))
        return 0;
    std::vector<MeasValue> values;
    // A cell with no values at all is a failure, whereas values that merely fall outside the
    // selection lead to a return of 1 further down.
    if (!GetStaticValues(values, 0) || values.empty())
        return 0;
    std::vector<int32_t> indices;
    bool cancelled = false;
    if (range.kind == 2) {
        // Signed 64-bit arithmetic lets the difference go below zero before max lifts it to 0.
        // With 10 values and lastCount 3, first is 7 and indices 7, 8 and 9 are taken; with
        // lastCount 20 all ten are.
        const int64_t first = std::max<int64_t>(int64_t(values.size()) - int64_t(range.lastCount), 0);
        for (size_t i = 0; i < values.size() && !cancelled; ++i) {
            cancelled = progress->IsCancelled();
            // A lastCount of 0 selects nothing.
            if (!cancelled && range.lastCount > 0 && int64_t(i) >= first)
                indices.push_back(int32_t(i));
        }
    } else {
        // The window starts as wide as a double allows, so a bound that ResolveExportWindow leaves
        // alone does not restrict anything. Both ends are inclusive, and times are compared in
        // milliseconds.
        double from = -DBL_MAX;
        double to = DBL_MAX;
        ResolveExportWindow(&range, from, to);
        for (size_t i = 0; i < values.size() && !cancelled; ++i) {
            cancelled = progress->IsCancelled();
            const double t = GetRecordTimeMs(values[i]);
            if (!cancelled && from <= t && t <= to)
                indices.push_back(int32_t(i));
        }
    }
    // This must come before the file is opened, so that a cancelled or empty selection creates no
    // file. It also guarantees that the division by indices.size() below has a divisor above zero.
    if (cancelled || indices.empty()) {
        progress->SetPosition(progressTo);
        return 1;
    }
    count = uint32_t(indices.size());
    const float step = (progressTo - progressFrom) / float(indices.size());
    CsvWriter file;
    if (!OpenCsvExportFile(file, CsvCellFilePath(this, folder), progress, progressTo))
        return 0;
    // The step is the share of one index, so a full run of rows ends at progressTo.
    int result =
        WriteStaticCsvLines(&file, CsvSeparator, &indices, progress, progressFrom, progressTo, step, values);
    // Set whatever the result was, so that a cancelled or failed cell still uses up its share of
    // the progress.
    progress->SetPosition(progressTo);
    // A failed close turns a successful result into 0, since the rows may not have reached the
    // file.
    if (!file.Close())
        result = 0;
    return result;
}
