// The CSV files of order-analysis cells: the per-record file and the trend of one order.
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"

#include <cstring>

namespace {

// The order lines of a plain record; false when it cannot be read or is shorter than its lines.
bool ReadOrderLines(CDataCell* cell, int32_t id, DynRecordHeader& hdr, std::vector<OrderLineSample>& lines) {
    I_Db* db = cell->GetDb();
    std::vector<uint8_t> data;
    // The count is checked for a negative value before it is cast, and the buffer must hold that
    // many lines before the copy below. Extra bytes after the lines are ignored.
    if (!db || !db->ReadDynRecordRaw(cell, id, hdr, data) || hdr.ItemCount < 0 ||
        data.size() < size_t(hdr.ItemCount) * sizeof(OrderLineSample))
        return false;
    lines.resize(size_t(hdr.ItemCount));
    // An empty vector may have a null data pointer, which memcpy does not accept even for a length
    // of 0.
    if (!lines.empty())
        std::memcpy(lines.data(), data.data(), lines.size() * sizeof(OrderLineSample));
    return true;
}

} // namespace

// Writes one row per order line of a single record. The result is 0 on failure and 1 when the user
// had already cancelled before the start.
int CDataCellOrderType::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                      float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    DynRecordHeader hdr{};
    std::vector<OrderLineSample> lines;
    if (!ReadOrderLines(this, int32_t(recordId), hdr, lines))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    const k220::PhysicalUnit speedUnit = CsvSpeedUnit();
    // The speed belongs to the record, not to a line, so it is converted once and repeated in the
    // rows.
    const double speed = CsvFromHz(hdr.Speed, speedUnit);
    const QStringList columns{
        CsvNoUnitColumn(CsvNameOrder),
        CsvUnitDetectColumn(CsvNameAmplitude, amplitude.displayUnit, amplitude.detection),
        CsvUnitColumn(CsvNamePhase, CsvDegreeUnit()), CsvUnitColumn(CsvNameSpeed, speedUnit)};
    const auto rows = uint32_t(lines.size());
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, rows, {}, columns, rows,
                              progress, progressFrom, progressTo, [&](CsvWriter& file, uint32_t i) {
                                  const OrderLineSample& line = lines[i];
                                  // A failed write ends the row at once and returns false to
                                  // WriteCsvRecordFile.
                                  if (!WriteCsvNumberField(file, line.order) ||
                                      !WriteCsvNumberField(file, amplitude.Convert(line.amplitude)))
                                      return false;
                                  // A phase flagged as not valid leaves its field empty.
                                  const bool phase = (line.flag & 1) != 0
                                                         ? file.Write(CsvSeparator)
                                                         : WriteCsvNumberField(file, line.phase);
                                  return phase && WriteCsvNumberField(file, speed);
                              });
}

// Writes one row for each indexed record that contains the given order, in the sequence of the
// index. Gives 1 on success and 0 on failure.
int CDataCellOrderType::ExportOrderTrendCsv(QString path, float order) {
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return 0;
    // An empty index counts as success and is tested before the file is opened, so no file is
    // created for it.
    if (count == 0)
        return 1;
    CsvWriter file;
    if (!OpenCsvExportFile(file, path, nullptr, 0))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    const k220::PhysicalUnit speedUnit = CsvSpeedUnit();
    // The order as the user reads it in the window; the rows keep the file's own number form.
    const QStringList fields{CsvUserItem(), CsvTextItem(g_strCommon.Order, FormatValueText(order, 1))};
    const QStringList columns{
        CsvBracketItem(CsvNameDate, CsvTimePattern),
        CsvUnitDetectColumn(CsvNameAmplitude, amplitude.displayUnit, amplitude.detection),
        CsvUnitColumn(CsvNamePhase, CsvDegreeUnit()), CsvUnitColumn(CsvNameSpeed, speedUnit)};
    if (!WriteCsvCommentLine(file, fields) || !WriteCsvColumnLine(file, columns))
        return 0;
    for (uint64_t k = 0; k < count; ++k) {
        DynRecordHeader hdr{};
        std::vector<OrderLineSample> lines;
        // One unreadable record ends the whole export with 0; the file is closed with the rows
        // written so far.
        if (!ReadOrderLines(this, entries[k].Id, hdr, lines)) {
            file.Close();
            return 0;
        }
        // The comparison is exact, so order has to be the very float stored in the lines; 1.001
        // does not find 1. There is no break, so if an order occurs twice the later line is used.
        const OrderLineSample* match = nullptr;
        for (const OrderLineSample& line : lines)
            if (line.order == order)
                match = &line;
        // A record without the order gets no row at all, so the file can have fewer rows than the
        // index has entries.
        if (!match)
            continue;
        // The fields follow the column list above: date, amplitude, phase, speed. The speed is
        // taken from the record's own header, so it can differ from row to row.
        if (!file.WriteField(CsvTimeText(hdr.Time), CsvSeparator) ||
            !WriteCsvNumberField(file, amplitude.Convert(match->amplitude)) ||
            !WriteCsvNumberField(file, match->phase) ||
            !WriteCsvNumberField(file, CsvFromHz(hdr.Speed, speedUnit)) || !file.EndLine())
            return 0;
    }
    // The result of closing counts too: if it fails, the export reports 0 even though the rows
    // were accepted.
    return file.Close() ? 1 : 0;
}
