// The CSV files of spectra and time waveforms (one per record) and of ultrasound cells (one per
// cell).
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"

int CDataCellSpecType::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                     float progressFrom, float progressTo) {
    // Without a progress object the export fails with 0, while a cancel seen here counts as done
    // and returns 1. In both cases no record is read and no file is opened.
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    if (!db || !FindRecordHeader(int32_t(recordId), hdr))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    // The unit is fetched once and used both for the column title and for the frequency of each
    // row, so the two cannot disagree.
    const k220::PhysicalUnit frequencyUnit = CsvFrequencyUnit();
    QStringList columns{CsvUnitColumn(CsvNameFrequency, frequencyUnit),
                        CsvUnitDetectColumn(CsvNameAmplitude, amplitude.displayUnit, amplitude.detection)};
    const QString phaseColumn = CsvUnitColumn(CsvNamePhase, CsvDegreeUnit());
    std::vector<DynSample> plain;
    std::vector<PhaseSample> phased;
    std::vector<SpecTripleSample> triple;
    uint32_t rows = 0;
    // The data kind decides which of the three vectors is filled and which columns follow
    // frequency and amplitude. The order in which columns are added here must match the order in
    // which writeRow writes its fields, since nothing else ties a title to its value.
    switch (hdr.DataKind) {
    case 0:
        if (!db->ReadSpectrumAmplitudes(this, int32_t(recordId), hdr, plain))
            return 0;
        rows = uint32_t(plain.size());
        break;
    case 1:
        if (!db->ReadSpectrumPhaseRecord(this, int32_t(recordId), hdr, phased))
            return 0;
        rows = uint32_t(phased.size());
        columns << phaseColumn;
        break;
    case 2:
        if (!db->ReadSpectrumMultiRecord(this, int32_t(recordId), hdr, triple))
            return 0;
        rows = uint32_t(triple.size());
        columns << CsvUnitDetectColumn(CsvNameAmplitude2, amplitude.displayUnit, amplitude.detection)
                << CsvUnitDetectColumn(CsvNameAmplitude3, amplitude.displayUnit, amplitude.detection)
                << phaseColumn;
        break;
    // An unknown kind ends before a file is opened. This is also why the default branch of
    // writeRow can take kind 2 for granted.
    default:
        return 0;
    }
    // hdr.Zoom serves as the axis value of row 0 and hdr.DataStep as the distance between rows.
    // With origin 10 and step 0.5, row 4 stands at 4 * 0.5 + 10 = 12, before CsvFromHz converts
    // it.
    const double origin = hdr.Zoom;
    const double step = hdr.DataStep;
    const int kind = hdr.DataKind;
    // The row index goes unchecked into the vector of the current kind, so it must stay below
    // rows. The && chains stop at the first field that fails and return false.
    const auto writeRow = [&](CsvWriter& file, uint32_t i) {
        if (!WriteCsvNumberField(file, CsvFromHz(double(i) * step + origin, frequencyUnit)))
            return false;
        switch (kind) {
        case 0:
            return WriteCsvNumberField(file, amplitude.Convert(plain[i].value));
        case 1:
            // Amplitudes go through the unit conversion, but the phase is written as read, under a
            // column titled in degrees.
            return WriteCsvNumberField(file, amplitude.Convert(phased[i].amplitude)) &&
                   WriteCsvNumberField(file, phased[i].phase);
        default:
            return WriteCsvNumberField(file, amplitude.Convert(triple[i].amplitude)) &&
                   WriteCsvNumberField(file, amplitude.Convert(triple[i].amplitude2)) &&
                   WriteCsvNumberField(file, amplitude.Convert(triple[i].amplitude3)) &&
                   WriteCsvNumberField(file, triple[i].phase);
        }
    };
    // The row count is the size of the vector that was read; hdr.ItemCount is passed separately.
    // The empty list stands where the waveform export passes its speed item.
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, uint32_t(hdr.ItemCount),
                              {}, columns, rows, progress, progressFrom, progressTo, writeRow);
}

int CDataCellTimeType::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                     float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    // One call delivers both the header and the samples, so unlike the spectrum export this needs
    // neither a separate header lookup nor the database pointer.
    if (!ReadTimeRecord(int32_t(recordId), hdr, samples))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    QStringList extra;
    // The speed item is added only when the record has a speed; otherwise the list of extra items
    // stays empty.
    if (IsValueSet(hdr.Speed))
        extra << FormatCsvNameNumber(CsvNameSpeedHz, hdr.Speed);
    const QStringList columns{CsvUnitColumn(CsvNameTime, k220::UnitMillisecond),
                              CsvUnitColumn(CsvNameAmplitude, amplitude.displayUnit)};
    const double origin = hdr.Zoom;
    const double step = hdr.DataStep;
    // The time axis is computed like the frequency axis of a spectrum but written without
    // conversion, under a millisecond title. Amplitudes use ConvertUnit, and their title names no
    // detection.
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, uint32_t(hdr.ItemCount),
                              extra, columns, uint32_t(samples.size()), progress, progressFrom, progressTo,
                              [&](CsvWriter& file, uint32_t i) {
                                  return WriteCsvNumberField(file, double(i) * step + origin) &&
                                         WriteCsvNumberField(file, amplitude.ConvertUnit(samples[i].value));
                              });
}

int CDataCellUltrasound::ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                                   float progressFrom, float progressTo, uint32_t& count) {
    std::vector<DynRecordIndexEntry> selected;
    QString outFolder;
    int result = 0;
    // When the selection returns false there is nothing left to write, and result already holds
    // the value to return.
    if (!SelectCsvExportRecords(this, folder, range, progress, progressFrom, progressTo, count, selected,
                                outFolder, result))
        return result;
    I_Db* db = GetDb();
    if (!db)
        return 0;
    CsvWriter file;
    if (!OpenCsvExportFile(file, CsvCellFilePath(this, outFolder), progress, progressTo))
        return 0;
    const QStringList fields{CsvUserItem(), FormatCsvNameCount(CsvNameSample, count)};
    const QStringList columns{CsvBracketItem(CsvNameDate, CsvTimePattern),
                              CsvUnitColumn(g_strCommon.Level, MakeCustomUnit(QStringLiteral("dB"))),
                              CsvUnitColumn(g_strCommon.ShockFactor, MakeCustomUnit(QString()))};
    if (!WriteCsvCommentLine(file, fields) || !WriteCsvColumnLine(file, columns))
        return 0;
    // Each record gets an equal share of the progress range: 0 to 100 over 4 records gives 25. The
    // value is used only inside the loop, so an empty selection never uses it.
    const float step = (progressTo - progressFrom) / float(selected.size());
    for (size_t j = 0; j < selected.size(); ++j) {
        // A cancel in the middle closes the file with the rows written so far and still returns 1,
        // unless closing fails.
        if (progress->IsCancelled())
            return file.Close() ? 1 : 0;
        DynRecordHeader hdr{};
        // Both values start at -1, so one that a successful read leaves untouched appears as -1 in
        // the row.
        double values[2] = {-1, -1};
        // A record that cannot be read writes no row and does not end the export.
        if (!db->ReadUltrasoundRecord(this, selected[j].Id, hdr, values))
            continue;
        if (!file.WriteField(CsvTimeText(hdr.Time), CsvSeparator) || !WriteCsvNumberField(file, values[0]) ||
            !WriteCsvNumberField(file, values[1]) || !file.EndLine())
            return 0;
        progress->SetPosition(progressFrom + float(j + 1) * step);
    }
    progress->SetPosition(progressTo);
    // The result depends on Close, so an error that shows up only on closing is still reported as
    // 0.
    return file.Close() ? 1 : 0;
}
