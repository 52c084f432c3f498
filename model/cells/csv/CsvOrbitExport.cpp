// The per-record CSV files of filtered-orbit and orbit cells.
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"

#include <cmath>
#include <cstring>

namespace {

// Stride in bytes between items in the raw record. It is not a multiple of 4, so floats in later
// items are unaligned.
constexpr size_t kFilteredOrbitItem = 37;

// Copies the bytes because item 1 starts at byte 37, where a float may not be read through a cast
// pointer.
float FloatAt(const uint8_t* item, size_t offset) {
    float v;
    std::memcpy(&v, item + offset, sizeof v);
    return v;
}

// Puts the channel after the quantity, so that the two amplitude and two phase columns can be told
// apart.
QString ChannelName(const QString& name, const QString& channel) {
    return name + u' ' + channel;
}

} // namespace

int CDataCellFO::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                               float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    std::vector<uint8_t> data;
    // The negative test has to precede the size test: cast to size_t, a count of -1 would become a
    // huge number. Together they keep the row callback inside data.
    if (!db || !db->ReadDynRecordRaw(this, int32_t(recordId), hdr, data) || hdr.ItemCount < 0 ||
        data.size() < size_t(hdr.ItemCount) * kFilteredOrbitItem)
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    // The order of these columns must match the order of the writes in the callback below.
    const QStringList columns{CsvNoUnitColumn(CsvNameOrder),
                              CsvUnitColumn(ChannelName(CsvNameAmplitude, CsvNameA), amplitude.displayUnit),
                              CsvUnitColumn(ChannelName(CsvNamePhase, CsvNameA), CsvDegreeUnit()),
                              CsvUnitColumn(ChannelName(CsvNameAmplitude, CsvNameB), amplitude.displayUnit),
                              CsvUnitColumn(ChannelName(CsvNamePhase, CsvNameB), CsvDegreeUnit())};
    const auto rows = uint32_t(hdr.ItemCount);
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, rows, {}, columns, rows,
                              progress, progressFrom, progressTo, [&](CsvWriter& file, uint32_t i) {
                                  const uint8_t* item = data.data() + size_t(i) * kFilteredOrbitItem;
                                  // The item stores both amplitudes, then both phases, while the
                                  // file goes channel by channel; hence the offsets 0, 8, 4, 12.
                                  // Item 2 begins at byte 74, so its order is read at 106.
                                  return WriteCsvNumberField(file, FloatAt(item, 32)) &&
                                         WriteCsvNumberField(file, amplitude.ConvertUnit(FloatAt(item, 0))) &&
                                         WriteCsvNumberField(file, FloatAt(item, 8)) &&
                                         WriteCsvNumberField(file, amplitude.ConvertUnit(FloatAt(item, 4))) &&
                                         WriteCsvNumberField(file, FloatAt(item, 12));
                              });
}

int CDataCellOrbit::ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                                  float progressFrom, float progressTo) {
    if (!progress)
        return 0;
    if (progress->IsCancelled())
        return 1;
    I_Db* db = GetDb();
    DynRecordHeader hdr{};
    std::vector<OrbitSample> points;
    if (!db || !db->ReadOrbitRecord(this, int32_t(recordId), hdr, points))
        return 0;
    const CsvAmplitudeUnit amplitude(this);
    // These starting angles, a right-angled pair, hold if GetProbeAngles leaves them unchanged.
    float angleA = 0;
    float angleB = 90;
    GetProbeAngles(angleA, angleB);
    // Folded first, so that 0 and 360 are the same direction and s is exactly 0.
    const double a = DegToRadNormalized(NormalizeAngle360(angleA));
    const double b = DegToRadNormalized(NormalizeAngle360(angleB));
    // The divisor for turning the two probe readings into x and y. It is 0 when both probes have
    // the same angle, and the readings then do not determine a point in the plane.
    const double s = std::sin(a - b);
    const double cosA = std::cos(a), sinA = std::sin(a), cosB = std::cos(b), sinB = std::sin(b);
    const QStringList columns{CsvUnitColumn(CsvNameTime, k220::UnitMillisecond),
                              CsvUnitDetectColumn(CsvNameA, amplitude.displayUnit, 2),
                              CsvUnitDetectColumn(CsvNameB, amplitude.displayUnit, 2),
                              CsvUnitDetectColumn(CsvNameX, amplitude.displayUnit, 2),
                              CsvUnitDetectColumn(CsvNameY, amplitude.displayUnit, 2)};
    const auto rows = uint32_t(points.size());
    return WriteCsvRecordFile(CsvRecordFilePath(this, folder, hdr.Time), hdr.Time, rows, {}, columns, rows,
                              progress, progressFrom, progressTo, [&](CsvWriter& file, uint32_t i) {
                                  const OrbitSample& p = points[i];
                                  // The channel's offset from the header is added before the
                                  // conversion, while both are still in the stored unit.
                                  const double va = amplitude.ConvertUnit(double(hdr.DC_A + p.x));
                                  const double vb = amplitude.ConvertUnit(double(hdr.DC_B + p.y));
                                  // With s at 0 the raw readings stand in for x and y, which
                                  // avoids a division by zero.
                                  double x = va;
                                  double y = vb;
                                  if (s != 0) {
                                      // Solves va = -(x sinA + y cosA) and vb = -(x sinB + y
                                      // cosB). For probes at 0 and 90 degrees s is -1, so x is
                                      // about -vb and y about -va. Nearly parallel probes make s
                                      // tiny and the quotients very large.
                                      x = DoubleToFloatSafe((vb * cosA - va * cosB) / s);
                                      y = DoubleToFloatSafe((va * sinB - vb * sinA) / s);
                                  }
                                  // The time is rebuilt from the index: with Zoom 0 and DataStep
                                  // 0.5, row 3 is at 1.5 ms.
                                  return WriteCsvNumberField(file,
                                                             double(hdr.Zoom) + double(i) * hdr.DataStep) &&
                                         WriteCsvNumberField(file, va) && WriteCsvNumberField(file, vb) &&
                                         WriteCsvNumberField(file, x) && WriteCsvNumberField(file, y);
                              });
}
