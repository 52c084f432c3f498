/*
 * Carries the steps that the cells' CSV exports have in common. For a dynamic cell, ExportCsv runs
 * ExportCsvRecords, which has SelectCsvExportRecords choose the records and make the folder, then
 * calls the cell's ExportCsvFile once per record. WriteCsvRecordFile writes a single record file:
 * it opens the file, writes the two leading lines and takes the rows from a callback. Each stage
 * works inside the progress span it is given, and a cancelled export counts as done, not as
 * failed.
 */
#include "model/cells/csv/CsvExportFrame.h"

#include "core/FileUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DefaultDetectType.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <algorithm>
#include <memory>

QString CsvJoinPath(const QString& folder, const QString& name) {
    QString base = folder;
    // Trailing separators of either kind are dropped so that the result has a single one: "out//"
    // and "a.csv" give "out/a.csv".
    while (base.endsWith(u'/') || base.endsWith(u'\\'))
        base.chop(1);
    return base + u'/' + name;
}

QString CsvRecordFilePath(const CDataCell* cell, const QString& folder, uint64_t recordTime) {
    return CsvJoinPath(folder, RecordExportName(cell, recordTime) + QStringLiteral(".csv"));
}

QString CsvCellFilePath(const CDataCell* cell, const QString& folder) {
    return CsvJoinPath(folder, CellExportName(cell) + QStringLiteral(".csv"));
}

bool SelectCsvExportRecords(CDataCellDynamic* cell, const QString& folder, const CsvExportRange& range,
                            IActionProgressObj* progress, float progressFrom, float progressTo,
                            uint32_t& count, std::vector<DynRecordIndexEntry>& selected, QString& outFolder,
                            int& result) {
    (void)progressFrom;
    // The outputs are reset first, so an early return does not leave the caller with values from a
    // previous call.
    count = 0;
    selected.clear();
    result = 0;
    if (!progress || !cell)
        return false;
    // A cell without the flag has nothing to export; that is success, with the progress moved to
    // its end.
    if (!cell->TestFlagRecursive()) {
        progress->SetPosition(progressTo);
        result = 1;
        return false;
    }
    // The limits are compared for every kind of range. The defaults of CsvExportRange pass, so
    // kinds that do not use them are unaffected.
    if (range.from > range.to || !PathExists(folder))
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    if (!cell->GetRecordIndex(entries, n, nullptr, 0, 0) || n == 0 || !entries)
        return false;
    if (range.kind == 2) {
        // "Last" means last in index order. With 10 entries and lastCount 3, first is 7 and
        // entries 7, 8 and 9 are taken. A lastCount above n is clamped to take all; zero or less
        // takes none.
        const int64_t first = std::max<int64_t>(int64_t(n) - int64_t(range.lastCount), 0);
        for (uint64_t i = 0; i < n; ++i) {
            if (progress->IsCancelled()) {
                selected.clear();
                result = 1;
                return false;
            }
            if (int64_t(i) >= first && range.lastCount > 0)
                selected.push_back(entries[i]);
        }
    } else {
        // These limits admit all records and stay in force for a kind that ResolveExportWindow
        // does not handle.
        double from = -DBL_MAX;
        double to = DBL_MAX;
        ResolveExportWindow(&range, from, to);
        for (uint64_t i = 0; i < n; ++i) {
            if (progress->IsCancelled()) {
                selected.clear();
                result = 1;
                return false;
            }
            const double t = GetRecordTimeMs(entries[i].Header);
            // Both ends of the window are included.
            if (from <= t && t <= to)
                selected.push_back(entries[i]);
        }
    }
    // Finding no record in the range is success as well, and no folder is created for it.
    if (selected.empty()) {
        progress->SetPosition(progressTo);
        result = 1;
        return false;
    }
    count = uint32_t(selected.size());
    outFolder = folder;
    const QString sub = DynamicCellExportName(cell);
    // An empty name means the cell writes straight into the given folder.
    if (!sub.isEmpty()) {
        outFolder = CsvJoinPath(folder, sub);
        if (!EnsureFolderExists(outFolder))
            return false;
    }
    return true;
}

int ExportCsvRecords(CDataCellDynamic* cell, const QString& folder, const CsvExportRange& range,
                     IActionProgressObj* progress, float progressFrom, float progressTo, uint32_t& count) {
    std::vector<DynRecordIndexEntry> selected;
    QString outFolder;
    int result = 0;
    if (!SelectCsvExportRecords(cell, folder, range, progress, progressFrom, progressTo, count, selected,
                                outFolder, result))
        return result;
    const size_t n = selected.size();
    const float step = (progressTo - progressFrom) / float(n);
    result = 1;
    for (size_t j = 0; j < n; ++j) {
        if (progress->IsCancelled())
            return 1;
        // Each record gets its own slice of the span: from 0 to 100 with 4 records, the second
        // runs from 25 to 50. Working from j keeps rounding errors from adding up.
        const float a = progressFrom + float(j) * step;
        const float b = progressFrom + float(j + 1) * step;
        // One failed record turns the result to 0, but the remaining records are still exported.
        if (cell->ExportCsvFile(outFolder, uint32_t(selected[j].Id), progress, a, b) == 0)
            result = 0;
        progress->SetPosition(b);
    }
    return result;
}

int CDataCellDynamic::ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                                float progressFrom, float progressTo, uint32_t& count) {
    return ExportCsvRecords(this, folder, range, progress, progressFrom, progressTo, count);
}

bool OpenCsvExportFile(CsvWriter& file, const QString& path, IActionProgressObj* progress, float progressTo) {
    // An old export that cannot be removed ends the attempt, so new rows never mix with old ones.
    // Qt is given the path with forward slashes.
    if (FileExists(path) && !QFile::remove(QString(path).replace(u'\\', u'/'))) {
        if (progress)
            progress->SetPosition(progressTo);
        return false;
    }
    if (!EnsureFileExists(path)) {
        if (progress)
            progress->SetPosition(progressTo);
        return false;
    }
    return file.Open(path);
}

bool WriteCsvCommentLine(CsvWriter& file, const QStringList& fields) {
    if (!file.Write(CsvCommentPrefix))
        return false;
    for (const QString& field : fields)
        if (!file.WriteField(field, CsvSeparator))
            return false;
    return file.EndLine();
}

bool WriteCsvColumnLine(CsvWriter& file, const QStringList& columns) {
    if (!file.Write(CsvHeaderPrefix))
        return false;
    for (const QString& column : columns)
        if (!file.WriteField(column, CsvSeparator))
            return false;
    return file.EndLine();
}

bool WriteCsvNumberField(CsvWriter& file, double x) {
    return file.WriteNumberField(x);
}

// The caller supplies the row content through writeRow, while the line ends, cancellation and
// progress are handled here. With zero rows the file holds just its two leading lines.
int WriteCsvRecordFile(const QString& path, uint64_t recordTime, uint32_t sampleCount,
                       const QStringList& extraFields, const QStringList& columns, uint32_t rows,
                       IActionProgressObj* progress, float progressFrom, float progressTo,
                       const CsvRowWriter& writeRow) {
    // Checked before the file is opened, so a call without progress leaves an existing file alone.
    if (!progress)
        return 0;
    CsvWriter file;
    if (!OpenCsvExportFile(file, path, progress, progressTo))
        return 0;
    QStringList fields{CsvUserItem(), FormatCsvNameTime(CsvNameDate, recordTime),
                       FormatCsvNameCount(CsvNameSample, sampleCount)};
    fields += extraFields;
    if (!WriteCsvCommentLine(file, fields) || !WriteCsvColumnLine(file, columns))
        return 0;
    for (uint32_t i = 0; i < rows; ++i) {
        // The rows written so far are kept; the answer then depends on closing the file.
        if (progress->IsCancelled())
            return file.Close() ? 1 : 0;
        if (!writeRow(file, i) || !file.EndLine())
            return 0;
        // For a span of 25 to 50 and 5 rows, the second row ends at 25 + 2 * 25 / 5 = 35.
        progress->SetPosition(progressFrom + float(i + 1) * (progressTo - progressFrom) / float(rows));
    }
    return file.Close() ? 1 : 0;
}

// The order matters: the display unit is derived from the cell's unit, and the detection from the
// display unit. Without a cell, detection stays 0 and Convert changes the unit at most.
CsvAmplitudeUnit::CsvAmplitudeUnit(const CDataCell* cell) {
    if (!cell)
        return;
    cellUnit = cell->GetUnit();
    displayUnit = ResolveDisplayUnit(&cellUnit, cell);
    detection = GetDefaultDetectType(displayUnit);
}

double CsvAmplitudeUnit::Convert(double value) const {
    // A detection outside 1 to 3 has had the unit converted and keeps that.
    ConvertValueUnitAndDetection(value, cellUnit, displayUnit, 1, detection);
    return value;
}

double CsvAmplitudeUnit::ConvertUnit(double value) const {
    ConvertUnitValue(value, cellUnit, displayUnit);
    return value;
}

k220::PhysicalUnit CsvSpeedUnit() {
    return g_UserGlobalSettings.Speed;
}

k220::PhysicalUnit CsvFrequencyUnit() {
    return g_UserGlobalSettings.Frequency;
}

k220::PhysicalUnit CsvHzUnit() {
    return k220::UnitHz;
}

k220::PhysicalUnit CsvDegreeUnit() {
    k220::PhysicalUnit unit;
    unit.unit = 31;
    unit.prefix = 4;
    return unit;
}

double CsvFromHz(double hz, const k220::PhysicalUnit& unit) {
    // Changes the local copy of hz, so the caller's value stays as it was.
    ConvertUnitValue(hz, CsvHzUnit(), unit);
    return hz;
}
