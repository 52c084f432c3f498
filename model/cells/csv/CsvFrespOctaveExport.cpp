// The per-record CSV files of frequency-response and octave-spectrum cells.
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"

#include <cstring>

namespace {

// Stride in bytes between bands in the raw buffer. 17 is not a multiple of 8, so the doubles
// inside a band fall on unaligned addresses.
constexpr size_t kOctaveBand = 17;

// Copies the eight bytes out instead of casting the pointer: in band 1 the frequency starts at
// byte 17 + 8 = 25, where a direct double read is not allowed.
double DoubleAt(const uint8_t* item, size_t offset) {
    double v;
    std::memcpy(&v, item + offset, sizeof v);
    return v;
}

} // namespace

// Gives 0 when there is nothing to report to or the record cannot be read, and 1 when the user had
// already cancelled. Otherwise the result is that of WriteCsvRecordFile.
int CDataCellFResp::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                  float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    std::vector<uint8_t> params;
    std::vector<FRespSample> items;
    if (!db || !db->ReadFRespRecord(this, int32_t(recordId), hdr, params, items) ||
        params.size() < 2 * sizeof(k220::PhysicalUnit))
        return 0;
    // Both units come from the front of the record's parameter block, not from the cell. The size
    // check above must stay ahead of these two copies.
    k220::PhysicalUnit first;
    k220::PhysicalUnit second;
    std::memcpy(&first, params.data(), sizeof first);
    std::memcpy(&second, params.data() + sizeof first, sizeof second);
    const QStringList columns{
        CsvUnitColumn(CsvNameFrequency, CsvHzUnit()), CsvUnitRatioColumn(CsvNameAmplitude, second, first),
        CsvUnitColumn(CsvNamePhase, CsvDegreeUnit()), CsvNoUnitColumn(CsvNameCoherence)};
    // Counted from the samples actually read, so the index in the row callback stays inside items.
    const auto rows = uint32_t(items.size());
    return WriteCsvRecordFile(
        CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, rows, {}, columns, rows, progress, progressFrom,
        progressTo, [&](CsvWriter& file, uint32_t i) {
            const FRespSample& s = items[i];
            // The frequency is not stored per sample but rebuilt from the index: with Zoom 10 and
            // DataStep 0.5, row 4 is 12.
            return WriteCsvNumberField(file, double(hdr.Zoom) + double(i) * hdr.DataStep) &&
                   WriteCsvNumberField(file, s.amplitude) && WriteCsvNumberField(file, s.phase) &&
                   WriteCsvNumberField(file, s.coherence);
        });
}

int CDataCellOctaveSpec::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                       float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    OctaveSummary summary;
    std::vector<uint8_t> bands;
    if (!db || !db->ReadOctaveRecord(this, int32_t(recordId), hdr, summary, bands))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    const k220::PhysicalUnit speedUnit = CsvSpeedUnit();
    const k220::PhysicalUnit frequencyUnit = CsvFrequencyUnit();
    QStringList extra;
    // A speed that fails the check leaves extra empty, so no speed item is passed on.
    if (IsValidNonNegative(hdr.Speed))
        extra << FormatCsvNameNumberUnit(CsvNameSpeed, CsvFromHz(hdr.Speed, speedUnit), speedUnit);
    const QStringList columns{
        CsvUnitColumn(CsvNameFrequency, frequencyUnit),
        CsvUnitDetectColumn(CsvNameAmplitude, amplitude.displayUnit, amplitude.detection)};
    const auto rows = uint32_t(hdr.ItemCount);
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, rows, extra, columns, rows,
                              progress, progressFrom, progressTo, [&](CsvWriter& file, uint32_t i) {
                                  const uint8_t* band = bands.data() + size_t(i) * kOctaveBand;
                                  // The file puts frequency first although the band stores
                                  // amplitude first. Band 2 begins at byte 34, so its frequency is
                                  // read at 42 and its amplitude at 34.
                                  return WriteCsvNumberField(file,
                                                             CsvFromHz(DoubleAt(band, 8), frequencyUnit)) &&
                                         WriteCsvNumberField(file, amplitude.Convert(DoubleAt(band, 0)));
                              });
}
