/*
 * Computes the RMS or peak value of a frequency band in a requested unit and detection, and the
 * severity levels the band reaches in quantities other than the record's own. Both values share
 * one preparation step, which fetches the lines, turns the band edges into line indices and
 * integrates line by line where the quantity changes. The linear factor, the offset and the
 * detection factor are left to the end, where they act on the single result. The level search
 * groups the band's limit packs by quantity and calls these two methods in the unit of each
 * group's first pack.
 */
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellQueries.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/UnitConversion.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/TreeXml.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The line of a band limit: the integer part of (x - start) / step, one more past a fraction of
// 0.05. The quotient is clamped in double first, so that an unbounded limit cannot overflow the
// int; the caller clamps the result into the lines.
int32_t BandLimitLine(double x, double start, double step, int32_t count) {
    double q = (x - start) / step;
    // A NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(q))
        q = 0;
    q = std::clamp(q, -1.0, double(count) + 1.0);
    const double whole = std::floor(q);
    int32_t line = int32_t(whole);
    if (q - whole > 0.05)
        ++line;
    return line;
}

// What both band values need: the lines converted into the target unit over lo..hi.
struct BandLines {
    std::vector<float> lines;
    // The range is inclusive at both ends; the defaults 0 and -1 describe an empty one.
    int32_t lo = 0;
    int32_t hi = -1;
    // Still to be applied to the final value by the caller; the lines themselves carry just the
    // integration.
    double factor = 1;
    double offset = 0;
    double detection = 1;
};

// Returns true even when the limits are reversed and hi falls below lo, so callers must check the
// range before they use the lines.
bool PrepareBandLines(CProviderSpecAmplitude& provider, double from, double to, int32_t detection,
                      const k220::PhysicalUnit& unit, BandLines& band) {
    CBuffer_Spec* buffer = provider.GetBuffer();
    CRecSpec* record = provider.GetRecord();
    if (!record || !buffer)
        return false;
    double start = 0;
    double step = 0;
    if (!provider.GetXStart(start) || !provider.GetXSpacing(step) || !(step > 0))
        return false;
    if (!provider.GetValues(band.lines) || band.lines.empty())
        return false;
    const int32_t n = int32_t(std::min<size_t>(band.lines.size(), INT32_MAX));
    // Limits beyond the spectrum land on its first or last line, so an upper limit of DBL_MAX
    // simply ends the band at the last line.
    band.lo = std::clamp(BandLimitLine(from, start, step, n), 0, n - 1);
    band.hi = std::clamp(BandLimitLine(to, start, step, n), 0, n - 1);
    k220::PhysicalUnit valueUnit = record->GetValueUnit();
    if (k220::IsUnitUndefined(valueUnit))
        valueUnit = buffer->GetRecordValueUnit();
    // The integration order is kept apart from factor and offset because its effect depends on
    // frequency: it has to be applied to the lines before they are summed or compared.
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(valueUnit, unit, band.factor, band.offset, order))
        return false;
    // Integration divides by the angular frequency in Hz, whatever unit the x axis shows.
    const double stepHz = provider.GetSpacingHz();
    if (band.hi >= band.lo)
        ScaleByAngularFrequency(provider.GetZoomHz() + double(band.lo) * stepHz, stepHz,
                                AngularScalingKind(order), band.hi - band.lo + 1,
                                band.lines.data() + band.lo);
    band.detection = GetDetectConversionFactor(buffer->GetDetectionType(), detection);
    return true;
}

} // namespace

bool CProviderSpecAmplitude::GetBandRmsInUnit(double from, double to, int32_t detection,
                                              const k220::PhysicalUnit& unit, double& value) {
    value = -1;
    BandLines band;
    if (!PrepareBandLines(*this, from, to, detection, unit, band) || band.hi < band.lo)
        return false;
    // Lines of 3 and 4 with a window bandwidth of 1.5 give sqrt(25 / 1.5), about 4.08. A bandwidth
    // of zero or less means no window correction. Factor and offset act on the root, not on the
    // lines.
    double sum = 0;
    for (int32_t i = band.lo; i <= band.hi; ++i)
        sum += double(band.lines[size_t(i)]) * double(band.lines[size_t(i)]);
    const double window = GetWindowNoiseBandwidth();
    const double rms = std::sqrt(window > 0 ? sum / window : sum);
    value = rms * band.factor + band.offset;
    if (band.detection != 1)
        value *= band.detection;
    return true;
}

bool CProviderSpecAmplitude::GetBandPeakInUnit(double from, double to, int32_t detection,
                                               const k220::PhysicalUnit& unit, double& value) {
    value = -1;
    BandLines band;
    if (!PrepareBandLines(*this, from, to, detection, unit, band) || band.lo < 0 || band.hi < band.lo)
        return false;
    // The end iterator is one past hi, since hi itself belongs to the band.
    const float largest = *std::max_element(band.lines.begin() + band.lo, band.lines.begin() + band.hi + 1);
    value = double(largest) * band.factor + band.offset;
    if (band.detection != 1)
        value *= band.detection;
    return true;
}

// A band without limit packs is a success with an empty list; false means that the cell, its
// database, the buffer or the band could not be had. A quantity that fails on the way is skipped
// and the others go on.
bool CProviderSpecAmplitude::CollectBandLevelsInOtherUnits(const QString& bandId,
                                                           std::vector<BandLevelItem>& items) {
    items.clear();
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = Record ? Record->GetDataCell() : nullptr;
    if (!buffer || !cell)
        return false;
    std::unique_ptr<BandXml> band = cell->FindBand(bandId);
    I_Db* db = cell->GetDb();
    if (!band || !db)
        return false;
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacksForBand(bandId, packs, false);
    if (packs.empty())
        return true;
    std::vector<NamedCode> quantities;
    ListRelatedQuantities(cell, quantities);
    const int32_t own = k220::GetUnitQuantity(buffer->GetRecordValueUnit());
    // The record's own quantity is left out, as the list is for the other ones.
    std::erase_if(quantities, [own](const NamedCode& q) { return q.code == own; });
    const double speedHz = GetSpeedInUnit(k220::UnitHz);
    const int32_t xCode = buffer->GetXUnitCode();
    for (const NamedCode& quantity : quantities) {
        std::vector<const LimitsPack*> selected;
        for (const LimitsPackPtr& pack : packs) {
            if (k220::GetUnitQuantity(pack->unit) == quantity.code)
                selected.push_back(pack.get());
        }
        if (selected.empty())
            continue;
        // The first pack sets unit and detection for its whole group, so thresholds and band value
        // are compared on the same scale.
        const LimitsPack& first = *selected.front();
        LimitThresholdSet thresholds;
        if (!CollectLimitThresholds(&selected, first.unit, first.detectTp, &thresholds, db))
            continue;
        double lower = band->min;
        double upper = band->max;
        // The band methods compare the edges with the axis start and spacing, so the edges must be
        // in the axis unit. Fresh copies are converted for each quantity, leaving the band as
        // stored.
        if (!ConvertValueBetweenUnits(&lower, band->unit, xCode, speedHz) ||
            !ConvertValueBetweenUnits(&upper, band->unit, xCode, speedHz))
            continue;
        double value = 0;
        if (band->detectTp == 1) {
            if (!GetBandRmsInUnit(lower, upper, first.detectTp, first.unit, value))
                continue;
        } else if (band->detectTp == 7) {
            if (!GetBandPeakInUnit(lower, upper, first.detectTp, first.unit, value))
                continue;
        }
        int32_t levelId = 0;
        if (!EvaluateThresholds(&thresholds, value, levelId))
            continue;
        BandLevelItem item;
        item.LevelId = levelId;
        item.Quantity = quantity.text;
        db->GetSeverityColor(levelId, item.Colour);
        items.push_back(item);
    }
    return true;
}
