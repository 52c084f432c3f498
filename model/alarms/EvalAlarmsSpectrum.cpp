/*
 * Rates the pending records of a spectrum cell against the limit packs of its frequency bands.
 * EvaluateSpectrumRecords reads the records in batches, decodes each one and passes its lines to
 * EvaluateRecordBand once per band; that forms one band value per pack and looks up the level it
 * reaches. Every stored layout is reached through a BandLines view, so a single calculation,
 * ComputeBandValueOf, serves them all. A view owns nothing: it points into the record's data or
 * into scratch buffers that the next decode may overwrite. New states are gathered and written in
 * groups, with a last write after the loop.
 */
#include "model/alarms/EvalAlarmsSpectrum.h"

#include "core/SpectrumLines.h"
#include "database/I_Db.h"
#include "model/alarms/EvalSupport.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/ModelUtils.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/TreeXml.h"
#include "model/tree/WindowBandwidth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Records read per batch, and state changes gathered before they are written.
constexpr size_t kRecordsPerBatch = 10;
constexpr size_t kStatesPerWrite = 1000;
// A band edge this far into a line still takes that line.
constexpr double kLowEdgeTolerance = 0.05;
constexpr double kHighEdgeTolerance = 0.95;
constexpr int32_t kBandRms = 1;
constexpr int32_t kBandMax = 7;
constexpr int32_t kHzCode = 1;

template <class Item> BandLines LinesOf(const Item* lines, int32_t count, int32_t offset) {
    // A null pointer gives a count of 0, so a view never claims lines it cannot reach.
    BandLines view;
    view.data = reinterpret_cast<const uint8_t*>(lines);
    view.count = lines ? count : 0;
    view.stride = int32_t(sizeof(Item));
    view.offset = offset;
    return view;
}

float LineAt(const BandLines& lines, int32_t i) {
    // Items of 9 or 17 bytes put the float at unaligned addresses, so it is copied out bytewise
    // instead of being read through a float pointer. The index is not checked here; callers keep
    // it below the count.
    float v;
    std::memcpy(&v, lines.data + size_t(i) * size_t(lines.stride) + size_t(lines.offset), sizeof v);
    return v;
}

// Decoded lines kept from one record to the next.
struct LineScratch {
    std::vector<DynSample> amplitudes;
    std::vector<SpecTripleSample> triples;
};

// The lines of one record read by a batch, the same float a record evaluated alone takes:
// packed blocks are decoded into scratch, plain items are read where they lie.
bool DecodeRecordLines(const DynRecordInfo& record, LineScratch& scratch, BandLines& out) {
    const DynRecordHeader& hdr = record.Header;
    // A record with no items passes without data. Its view then yields no band value, so the
    // record ends with state -1 and does not stay pending.
    if (hdr.ItemCount < 0 || (hdr.ItemCount > 0 && !record.Data))
        return false;
    if (record.PackFlags & 1) {
        if (hdr.DataKind == 2) {
            // The three-amplitude items whole, as many as the header counts.
            if (UnpackValueBlockForm2(record.Data.get(), size_t(record.DataLength), scratch.triples) !=
                Zds0Result::Ok)
                return false;
            // Brings the decoded items to the header's count: surplus ones are cut off, absent
            // ones are filled with zeros.
            scratch.triples.resize(size_t(hdr.ItemCount), SpecTripleSample{});
            out = MakeBandLines(scratch.triples.data(), hdr.ItemCount);
            return true;
        }
        if (!DecodeValueBlock(hdr.DataKind, hdr.ItemCount, record.Data.get(), record.DataLength, 0,
                              scratch.amplitudes))
            return false;
        // The count is that of the decoded samples, not the header's; EvaluateRecordBand takes the
        // smaller of the two.
        out = MakeBandLines(scratch.amplitudes.data(), int32_t(scratch.amplitudes.size()));
        return true;
    }
    const uint8_t* data = record.Data.get();
    // The count is widened to 64 bits so that the size products below cannot overflow. For
    // example, 100 items of 17 bytes need a DataLength of at least 1700, or the record is refused.
    const uint64_t n = uint64_t(hdr.ItemCount);
    switch (hdr.DataKind) {
    case 0:
        if (n * sizeof(DynSample) > record.DataLength)
            return false;
        out = MakeBandLines(reinterpret_cast<const DynSample*>(data), hdr.ItemCount);
        return true;
    case 1:
        if (n * sizeof(PhaseSample) > record.DataLength)
            return false;
        out = MakeBandLines(reinterpret_cast<const PhaseSample*>(data), hdr.ItemCount);
        return true;
    case 2:
        if (n * sizeof(SpecTripleSample) > record.DataLength)
            return false;
        out = MakeBandLines(reinterpret_cast<const SpecTripleSample*>(data), hdr.ItemCount);
        return true;
    default:
        return false;
    }
}

} // namespace

BandRecordInfo MakeBandRecordInfo(int32_t recordId, const DynRecordHeader& header) {
    BandRecordInfo info;
    info.recordId = recordId;
    info.maxSeverityId = header.MaxSeverityId;
    info.lineCount = header.ItemCount;
    info.df = header.DataStep;
    info.windowType = header.FFTWindow;
    info.speedHz = header.Speed;
    return info;
}

BandLines MakeBandLines(const DynSample* lines, int32_t count) {
    return LinesOf(lines, count, 0);
}

BandLines MakeBandLines(const PhaseSample* lines, int32_t count) {
    return LinesOf(lines, count, 0);
}

BandLines MakeBandLines(const SpecTripleSample* lines, int32_t count) {
    return LinesOf(lines, count, int32_t(offsetof(SpecTripleSample, amplitude3)));
}

bool ComputeBandValueOf(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                        const k220::PhysicalUnit& unitTo, int32_t kind, const BandLines& lines, double& value,
                        float nbw, int32_t scaleFrom, int32_t scaleTo, double f0) {
    value = 0;
    // Written as !(df > 0) so that a NaN spacing is refused along with zero and negative ones.
    if (low > high || !(df > 0) || !lines.data || lines.count < 1)
        return false;
    double l = (low - f0) / df;
    double m = (high - f0) / df;
    if (l > m)
        std::swap(l, m);
    // A NaN edge slips through the low > high test, because comparisons with NaN are false, and is
    // stopped here before the conversion to integers.
    if (!std::isfinite(l) || !std::isfinite(m))
        return false;
    const double lWhole = std::trunc(l);
    const double mWhole = std::trunc(m);
    // Clamped before the conversion so that edges far outside the lines cannot overflow.
    const double limit = double(lines.count) + 1;
    // Edges become line indexes. With f0 = 0, df = 0.5, low = 10.2 and high = 20.3, the positions
    // are 20.4 and 40.6: 0.4 is above 0.05, so first is 21, and 0.6 is not above 0.95, so last is
    // 40. The band then takes the lines from 10.5 to 20 Hz.
    int64_t first = int64_t(std::clamp(lWhole, -limit, limit)) + (l - lWhole > kLowEdgeTolerance ? 1 : 0);
    int64_t last = int64_t(std::clamp(mWhole, -limit, limit)) + (m - mWhole > kHighEdgeTolerance ? 1 : 0);
    if (first == last)
        return false; // no whole line in the band
    // Cuts the range to the lines that exist. A band wholly below the first line, say from -50 to
    // -10, becomes 0 to -10 and is refused by the next test.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, lines.count - 1);
    if (first > last)
        return false;
    if (kind != kBandRms && kind != kBandMax)
        return false;

    double a = 1.0;
    GetAmplitudeScaleFactor(scaleFrom, scaleTo, a);
    const int32_t count = int32_t(last - first + 1);
    // The scaled lines go into a copy, because the integration below works in place and the
    // record's own lines must stay as they are for the next pack and band. The buffer is kept per
    // thread to save an allocation on each call.
    thread_local std::vector<float> buffer;
    buffer.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        buffer[size_t(i)] = float(double(LineAt(lines, int32_t(first) + i)) * a);

    double k = 1.0;
    double q = 0.0;
    int32_t order = 0;
    // Without a conversion between the units the value stays in the source unit, and no
    // integration is applied.
    if (!k220::GetUnitConversionWithIntegration(unitFrom, unitTo, k, q, order)) {
        k = 1.0;
        q = 0.0;
        order = 0;
    }
    // Integration depends on each line's frequency, so it gets the frequency of the first copied
    // line, not f0: in the example above 0 + 21 * 0.5 = 10.5 Hz. It has to come before the lines
    // are combined, while the linear factors k and q are applied to the combined result.
    IntegrateSpectrumLines(f0 + double(first) * df, df, IntegrationModeFromOrder(order), count,
                           buffer.data());
    if (kind == kBandRms) {
        float r = 0;
        if (!BandRms(buffer.data(), count, 0, count - 1, nbw, r))
            return false;
        value = k * double(r) + q;
        return true;
    }
    float r = 0;
    if (!SpectrumLinesMax(buffer.data(), count, 0, count - 1, r))
        return false;
    value = k * double(r) + q;
    return true;
}

bool ComputeBandValue(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                      const k220::PhysicalUnit& unitTo, int32_t kind, const DynSample* lines, int32_t n,
                      double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0) {
    return ComputeBandValueOf(low, high, df, unitFrom, unitTo, kind, MakeBandLines(lines, n), value, nbw,
                              scaleFrom, scaleTo, f0);
}

bool ComputeBandValue17(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                        const k220::PhysicalUnit& unitTo, int32_t kind, const SpecTripleSample* lines,
                        int32_t n, double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0) {
    return ComputeBandValueOf(low, high, df, unitFrom, unitTo, kind, MakeBandLines(lines, n), value, nbw,
                              scaleFrom, scaleTo, f0);
}

bool ComputeBandValue8(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                       const k220::PhysicalUnit& unitTo, int32_t kind, const PhaseSample* lines, int32_t n,
                       double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0) {
    return ComputeBandValueOf(low, high, df, unitFrom, unitTo, kind, MakeBandLines(lines, n), value, nbw,
                              scaleFrom, scaleTo, f0);
}

bool EvaluateRecordBand(CDataCellDynamic* cell, const BandXml* band, int32_t& levelId, int32_t& severity,
                        const BandRecordInfo* info, const BandLines& lines) {
    // Set before any check, so the caller can go by a severity of -1 without looking at the return
    // value.
    levelId = -1;
    severity = -1;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!cell || !band || !info || !lines.data || !db)
        return false;
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacksForBand(band->guid, packs, false);
    if (packs.empty())
        return false;
    double low = band->min;
    double high = band->max;
    // Band edges may be given in a unit that depends on the speed, so they are converted anew with
    // each record's own speed.
    ConvertValueBetweenUnits(&low, band->unit, kHzCode, info->speedHz);
    ConvertValueBetweenUnits(&high, band->unit, kHzCode, info->speedHz);
    low = std::max(low, 0.0);
    // The last line lies at (lineCount - 1) * df: 401 lines at 2.5 Hz end at 1000 Hz. A band from
    // 2000 Hz up then has low above high, and ComputeBandValueOf refuses it.
    high = std::min(high, double(info->lineCount - 1) * info->df);
    const float nbw = GetWindowNoiseBandwidthF(info->windowType);
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const int32_t count = std::min(info->lineCount, lines.count);
    BandLines view = lines;
    view.count = count;
    for (const LimitsPackPtr& pack : packs) {
        double value = 0;
        // A pack that cannot be judged is skipped, and the other packs of the band still count.
        if (!ComputeBandValueOf(low, high, info->df, cellUnit, pack->unit, band->detectTp, view, value, nbw,
                                1, pack->detectTp, info->firstLineHz))
            continue;
        // The pack's own thresholds: the value is already in its unit and scaling.
        LimitThresholdSet set;
        // Thresholds divide the values into one more range than there are thresholds, so two
        // thresholds need three level ids. A set that breaks this is not used.
        if (!CollectPackThresholds(pack.get(), pack->unit, pack->detectTp, &set, db) ||
            set.levelIds.size() != set.thresholds.size() + 1)
            continue;
        int32_t id = -1;
        SeverityRec level;
        // Only a strictly more severe level replaces the one held, so on a tie the first pack
        // wins.
        if (LookupThresholdLevel(&set, value, id) && db->FindSeverityLevel(id, level) &&
            level.Severity > severity) {
            levelId = level.Id;
            severity = level.Severity;
        }
    }
    return true;
}

int EvaluateSpectrumRecords(CDataCellDynamic* cell, int32_t* state, QString* text, I_InfoWnd* progress,
                            double from, double to) {
    if (text)
        text->clear();
    if (!cell)
        return 0;
    EvalProgress report(progress);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(entries, count, nullptr, 0, 0)) {
        report.At(to);
        return 0;
    }
    I_Db* db = cell->GetDb();
    int32_t bestId = -1;
    int32_t bestSeverity = -1;
    SeverityRec current;
    // The caller's state is the starting point and is replaced only by something more severe. An
    // id that is not found leaves -1, which any level of severity 0 or above replaces.
    if (state && db && db->FindSeverityLevel(*state, current)) {
        bestId = current.Id;
        bestSeverity = current.Severity;
    }
    std::vector<std::unique_ptr<BandXml>> bands;
    cell->CollectEffectiveBands(bands);
    // Each of the two passes over the records gets half of the range. From 0 to 100 with 50
    // records the step is 1: the first pass reports 0 to 49, the second 50 to 99.
    const double step = count ? std::fabs(to - from) / (2.0 * double(count)) : 0.0;

    std::vector<DynSeverityPair> updates;
    // Without bands there is nothing to judge, so pending records are marked -1. The entry in
    // memory is changed as well, so the second pass finds nothing pending and reads no data.
    if (bands.empty()) {
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordIndexEntry& entry = entries[i];
            if (entry.Header.MaxSeverityId == 0) {
                entry.Header.MaxSeverityId = -1;
                updates.push_back({entry.Id, -1});
            }
            report.At(from + double(i) * step);
        }
    }
    if (!cell->WriteRecordsMaxSeverity(updates))
        return 0;
    updates.clear();

    bool ok = true;
    const double half = (from + to) / 2;
    const size_t batchLimit = std::min(kRecordsPerBatch, size_t(I_Db::GetDynBatchLimit()));
    // Keyed by record id, so a batch is worked through in ascending id order, whatever the order
    // of the index.
    std::map<int, DynRecordInfo> batch;
    LineScratch scratch;
    for (uint64_t i = 0; i < count; ++i) {
        report.Throttled(half + double(i) * step);
        const DynRecordIndexEntry& entry = entries[i];
        // Only the header is filled in here; the data comes with ReadDynDataBatch.
        if (entry.Header.MaxSeverityId == 0)
            batch[entry.Id].Header = entry.Header;
        // The batch is worked off when full or at the last index entry, even if that entry is not
        // pending itself. With a limit of 10 and 23 pending records this happens at i = 9, 19 and
        // 22.
        if (batch.empty() || (batch.size() < batchLimit && i + 1 < count))
            continue;
        // A failed read ends the loop, but states gathered from earlier batches are still written
        // below.
        if (!cell->ReadDynDataBatch(batch)) {
            ok = false;
            break;
        }
        for (auto& [id, record] : batch) {
            BandLines lines;
            if (!DecodeRecordLines(record, scratch, lines)) {
                ok = false;
                break; // the rest of this batch stays pending
            }
            const BandRecordInfo info = MakeBandRecordInfo(id, record.Header);
            int32_t recordId = -1;
            int32_t recordSeverity = -1;
            const BandXml* worstBand = nullptr;
            for (const auto& band : bands) {
                int32_t levelId = -1;
                int32_t severity = -1;
                EvaluateRecordBand(cell, band.get(), levelId, severity, &info, lines);
                if (severity > recordSeverity) {
                    recordId = levelId;
                    recordSeverity = severity;
                    worstBand = band.get();
                }
            }
            // A record that reached no level gets -1, which differs from the pending 0, so it is
            // written and not evaluated again on the next run.
            if (recordId != record.Header.MaxSeverityId)
                updates.push_back({id, recordId});
            // Text changes only together with the best level, so it stays empty when no record is
            // worse than the state passed in.
            if (recordSeverity > bestSeverity) {
                bestId = recordId;
                bestSeverity = recordSeverity;
                if (text && worstBand)
                    *text = worstBand->guid;
            }
        }
        batch.clear();
        if (updates.size() >= kStatesPerWrite) {
            if (!cell->WriteRecordsMaxSeverity(updates))
                ok = false;
            updates.clear();
        }
    }
    if (!cell->WriteRecordsMaxSeverity(updates))
        ok = false;
    // The state is handed back even when a read, decode or write failed, and then covers the
    // records judged so far.
    if (state)
        *state = bestId;
    report.At(to);
    return ok ? 1 : 0;
}
