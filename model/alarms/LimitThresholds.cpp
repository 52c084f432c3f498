/*
 * Turns limit packs and speed curves into threshold sets and finds the level a value falls into. A
 * single pack is copied with its limits converted; several are expanded to bands over the whole
 * number range, merged so that the more severe level wins, and flattened to a set again. A set is
 * read directly through LookupThresholdLevel or through a SeverityBandList, and both demand one id
 * more than thresholds. They differ on a value equal to a limit: the lookup takes the upper
 * interval, the band list the more severe one.
 */
#include "model/alarms/LimitThresholds.h"

#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"

#include <cfloat>
#include <cmath>

namespace {

// Factor and offset from the pack's thresholds to the target unit and scaling.
struct PackConversion {
    double k = 1.0;
    double q = 0.0;
    double s = 1.0;
    // The offset is added last and is not scaled by the amplitude factor: k 2, s 3 and q 5 turn 10
    // into 65.
    double operator()(double t) const { return k * t * s + q; }
};

PackConversion GetPackConversion(const LimitsPack& pack, const k220::PhysicalUnit& unit, int32_t scaling) {
    PackConversion c;
    // Without a conversion between the units the thresholds keep their numbers; k and q are set
    // back whatever the failed call left in them.
    if (!k220::UnitsEqual(pack.unit, unit) && !k220::GetUnitConversion(pack.unit, unit, c.k, c.q)) {
        c.k = 1.0;
        c.q = 0.0;
    }
    // The result can be ignored, since an unknown pair sets the factor to 1.
    GetAmplitudeScaleFactor(pack.detectTp, scaling, c.s);
    return c;
}

void FillFromOnePack(const LimitsPack& pack, const k220::PhysicalUnit& unit, int32_t scaling,
                     LimitThresholdSet& out) {
    const PackConversion conv = GetPackConversion(pack, unit, scaling);
    out.levelIds = GetPackAlarmIds(pack);
    for (double t : GetPackLimits(pack))
        out.thresholds.push_back(conv(t));
}

// The first, the middle and the last level.
void AppendThreeLevelIds(const std::vector<SeverityRec>& levels, LimitThresholdSet& out) {
    // Callers check for at least three levels first. The middle index rounds down: five levels
    // give indexes 0, 2 and 4, four give 0, 1 and 3.
    const size_t n = levels.size();
    out.levelIds.push_back(levels[0].Id);
    out.levelIds.push_back(levels[(n - 1) / 2].Id);
    out.levelIds.push_back(levels[n - 1].Id);
}

void TakeLevel(LevelBand& target, const LevelBand& from) {
    // Strictly greater, so on equal severity the level already in the list keeps its id.
    if (from.severity > target.severity) {
        target.severity = from.severity;
        target.levelId = from.levelId;
    }
}

} // namespace

bool FindSeverityForValue(const LimitsPack& pack, double value, int32_t& id) {
    std::vector<double> limits;
    std::vector<int32_t> ids;
    // A null entry still fills its place, as limit 0 or id -1, so that limits and ids stay paired
    // and the size check sees the pack's real counts.
    for (int i = 0; i < pack.limits.GetCount(); ++i)
        limits.push_back(pack.limits[i] ? pack.limits[i]->dVal : 0.0);
    for (int i = 0; i < pack.alarmId.GetCount(); ++i)
        ids.push_back(pack.alarmId[i] ? pack.alarmId[i]->iVal : -1);
    return FindSeverityForValue(limits, ids, value, id);
}

bool LookupThresholdLevel(const LimitThresholdSet* set, double x, int32_t& levelId) {
    levelId = -1;
    if (!set || set->levelIds.size() != set->thresholds.size() + 1)
        return false;
    // A single id without thresholds covers every value, even NaN.
    if (set->thresholds.empty()) {
        levelId = set->levelIds[0];
        return true;
    }
    // Searched from the top, so the highest threshold reached wins. Thresholds 2 and 5 with ids
    // 10, 20 and 30 give 30 for 5, 20 for 3 and 10 for 1. NaN fails each comparison and ends in
    // the false return with levelId -1.
    for (size_t k = set->thresholds.size(); k-- > 0;) {
        if (x >= set->thresholds[k]) {
            levelId = set->levelIds[k + 1];
            return true;
        }
    }
    if (x < set->thresholds[0]) {
        levelId = set->levelIds[0];
        return true;
    }
    return false;
}

bool CollectLimitThresholds(const std::vector<const LimitsPack*>* packs, const k220::PhysicalUnit& unit,
                            int32_t scaling, LimitThresholdSet* out, I_Db* db) {
    if (!packs || !out || !db)
        return false;
    out->thresholds.clear();
    out->levelIds.clear();
    if (packs->empty())
        return false;
    // A single pack needs no bands. Its ids are taken over without a database lookup or a size
    // check, so the caller has to compare the sizes.
    if (packs->size() == 1) {
        if (!(*packs)[0])
            return false;
        FillFromOnePack(*(*packs)[0], unit, scaling, *out);
        return true;
    }
    // The first pack's bands cover the whole range, which MergeLevelBand needs to find a place for
    // the edges of each later band.
    LevelBandList merged;
    if (!BuildPackLevelBands((*packs)[0], unit, scaling, &merged, db))
        return false;
    for (size_t i = 1; i < packs->size(); ++i) {
        LevelBandList bands;
        if (!BuildPackLevelBands((*packs)[i], unit, scaling, &bands, db))
            return false;
        for (auto& band : bands)
            if (!MergeLevelBand(std::move(band), &merged))
                return false;
    }
    // The first band starts at -DBL_MAX, which is no threshold, so three bands give three ids and
    // two thresholds.
    for (size_t i = 0; i < merged.size(); ++i) {
        out->levelIds.push_back(merged[i]->levelId);
        if (i > 0)
            out->thresholds.push_back(merged[i]->low);
    }
    return true;
}

bool CollectPackThresholds(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                           LimitThresholdSet* out, I_Db* db) {
    if (!pack || !out || !db)
        return false;
    out->thresholds.clear();
    out->levelIds.clear();
    FillFromOnePack(*pack, unit, scaling, *out);
    return true;
}

bool BuildPackLevelBands(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                         LevelBandList* out, I_Db* db) {
    if (!out || !pack || !db)
        return false;
    const std::vector<int32_t> ids = GetPackAlarmIds(*pack);
    const std::vector<double> limits = GetPackLimits(*pack);
    if (ids.empty())
        return false;
    // The upper bands of a pack short of thresholds would have no edges.
    if (!limits.empty() && limits.size() + 1 < ids.size())
        return false;
    const PackConversion conv = GetPackConversion(*pack, unit, scaling);
    for (size_t i = 0; i < ids.size(); ++i) {
        auto band = std::make_unique<LevelBand>();
        band->levelId = ids[i];
        SeverityRec level;
        // An id the database does not know keeps its interval, with level id 0 and severity 0;
        // dropping the band would leave a gap in the list.
        if (db->FindSeverityLevel(ids[i], level))
            band->severity = level.Severity;
        else
            band->levelId = 0;
        // Without limits the first id covers the whole range and further ids are not used.
        if (limits.empty()) {
            band->low = -DBL_MAX;
            band->high = DBL_MAX;
            out->push_back(std::move(band));
            break;
        }
        band->low = i == 0 ? -DBL_MAX : conv(limits[i - 1]);
        // The last id's band is open at the top, so surplus limits have no effect.
        band->high = i + 1 == ids.size() ? DBL_MAX : conv(limits[i]);
        out->push_back(std::move(band));
    }
    return true;
}

// Splits the list at the band's edges, raises the parts between them and joins equal neighbours.
// With severity 1 up to 5 and severity 2 above, a band from 3 to 7 of severity 3 gives 1 up to 3,
// 3 up to 7 and 2 above.
bool MergeLevelBand(std::unique_ptr<LevelBand> band, LevelBandList* list) {
    if (!band || !list || list->empty())
        return false;
    LevelBandList& l = *list;
    const double low = band->low;
    const double high = band->high;
    size_t first = l.size();
    // A low edge shared by two intervals finds the lower one. It is not split then, and the
    // containment test further down keeps it from taking the level.
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i]->low <= low && low <= l[i]->high) {
            first = i;
            break;
        }
    }
    if (first == l.size())
        return false;
    if (l[first]->low < low && low < l[first]->high) {
        auto upper = std::make_unique<LevelBand>(*l[first]);
        upper->low = low;
        l[first]->high = low;
        // Both parts keep the old level, so the list stays contiguous; first moves on to the part
        // that starts at low.
        l.insert(l.begin() + std::ptrdiff_t(first + 1), std::move(upper));
        ++first;
    }
    size_t last = l.size();
    for (size_t i = first; i < l.size(); ++i) {
        if (l[i]->low <= high && high <= l[i]->high) {
            last = i;
            break;
        }
    }
    if (last == l.size())
        return false;
    if (l[last]->low < high && high < l[last]->high) {
        auto lower = std::make_unique<LevelBand>(*l[last]);
        lower->high = high;
        l[last]->low = high;
        // Inserted before the remainder, so last now names the part that ends at high.
        l.insert(l.begin() + std::ptrdiff_t(last), std::move(lower));
    }
    // The split parts take the band's level here, only where they lie inside it: a band
    // within one interval must not raise that interval's part above its own upper edge.
    for (size_t i = first; i <= last && i < l.size(); ++i)
        if (l[i]->low >= low && l[i]->high <= high)
            TakeLevel(*l[i], *band);
    // Neighbours of equal severity become one band under the lower one's id. Going backwards keeps
    // the indexes still to be visited valid after an erase.
    for (size_t i = l.size() - 1; i >= 1; --i) {
        if (l[i]->severity == l[i - 1]->severity) {
            l[i - 1]->high = l[i]->high;
            l.erase(l.begin() + std::ptrdiff_t(i));
        }
    }
    return true;
}

bool SeverityBandList::Fill(const LimitThresholdSet& set, I_Db* db) {
    if (!db || set.levelIds.size() != set.thresholds.size() + 1)
        return false;
    // With the outer edges added, band i lies between edges i and i + 1: thresholds 2 and 5 give
    // four edges and three bands.
    std::vector<double> edges;
    edges.reserve(set.thresholds.size() + 2);
    edges.push_back(-DBL_MAX);
    edges.insert(edges.end(), set.thresholds.begin(), set.thresholds.end());
    edges.push_back(DBL_MAX);
    bands.clear();
    for (size_t i = 0; i < set.levelIds.size(); ++i) {
        SeverityRec level;
        if (!db->FindSeverityLevel(set.levelIds[i], level))
            return false;
        SeverityBand band;
        band.levelId = level.Id;
        band.name = level.Name;
        band.severity = level.Severity;
        band.low = edges[i];
        band.high = edges[i + 1];
        bands.push_back(std::move(band));
    }
    return true;
}

const SeverityBand* SeverityBandList::FindBand(double x) {
    found = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        const SeverityBand& band = bands[i];
        // Both ends belong to a band, so a value on a limit meets the lower band first and the
        // neighbour's severity then decides. NaN and the infinities lie in no band and give null.
        if (!(band.low <= x && x <= band.high))
            continue;
        const SeverityBand* decided = &band;
        if (x == band.low && i > 0 && bands[i - 1].severity > band.severity)
            decided = &bands[i - 1];
        else if (x == band.high && i + 1 < bands.size() && bands[i + 1].severity > band.severity)
            decided = &bands[i + 1];
        // The returned pointer refers to this member, so its content lasts only until the next
        // hit.
        current = *decided;
        found = 1;
        return &current;
    }
    return nullptr;
}

std::unique_ptr<SeverityBandList> BuildSeverityBandList(const LimitThresholdSet* set, I_Db* db) {
    if (!set || !db || db->GetSeverityLevels().empty() || set->levelIds.size() != set->thresholds.size() + 1)
        return nullptr;
    auto list = std::make_unique<SeverityBandList>();
    const LimitThresholdSet copy = *set;
    if (!list->Fill(copy, db))
        return nullptr;
    return list;
}

bool BuildSpeedLimitThresholds(const std::vector<SeverityRec>* levels, double level, double speedHz,
                               const k220::PhysicalUnit& unit, LimitThresholdSet& out) {
    // Written this way round so that NaN fails too, along with zero, negative speeds and the
    // DBL_MAX of an unknown speed.
    if (!(speedHz > 0 && speedHz < DBL_MAX))
        return false;
    k220::PhysicalUnit reference;
    switch (k220::GetUnitQuantity(unit)) {
    case 3:
        // The set has to come in empty: the curve's ids and thresholds are appended, and the loops
        // below change all thresholds in it.
        if (!AppendSpeedCurveThresholds(levels, speedHz, out, 0))
            return false;
        // A curve value of 4 with level 1.5 gives the thresholds 6 and 12.
        for (double& t : out.thresholds)
            t *= level;
        reference = k220::UnitMmPerS;
        break;
    case 4:
        if (!AppendSpeedCurveThresholds(levels, speedHz, out, 1))
            return false;
        reference = k220::UnitG;
        break;
    default:
        return false;
    }
    if (k220::UnitsEqual(unit, reference))
        return true;
    double k = 1.0;
    double q = 0.0;
    if (!k220::GetUnitConversion(reference, unit, k, q))
        return false;
    for (double& t : out.thresholds)
        t = k * t + q;
    return true;
}

bool AppendSpeedCurveThresholds(const std::vector<SeverityRec>* levels, double speedHz,
                                LimitThresholdSet& out, int32_t curve) {
    // The curve is read by RPM, so 50 Hz becomes 3000.
    double rpm = speedHz;
    if (!ConvertUnitValue(rpm, k220::UnitHz, k220::UnitRpm))
        return false;
    if (!levels || levels->size() < 3)
        return false;
    // Three ids go with the two thresholds added below, as the lookup's size rule demands.
    AppendThreeLevelIds(*levels, out);
    const double c = SpeedCurveLimit(rpm, curve);
    out.thresholds.push_back(c);
    out.thresholds.push_back(2 * c);
    return true;
}

bool AppendDefaultStateIds(const std::vector<SeverityRec>* levels, LimitThresholdSet& out) {
    if (!levels || levels->size() < 3)
        return false;
    // Adds ids only; an empty set needs two thresholds from elsewhere before the lookup accepts
    // it.
    AppendThreeLevelIds(*levels, out);
    return true;
}

bool GetAmplitudeScaleFactor(int32_t from, int32_t to, double& factor) {
    factor = 1.0;
    // A 0 on either side returns false, even when both are 0; the factor is already 1 by then.
    if (from == 0 || to == 0)
        return false;
    if (from == to)
        return true;
    const double r2 = std::sqrt(2.0);
    struct Pair {
        int32_t from, to;
        double factor;
    };
    const Pair pairs[] = {{1, 2, r2}, {1, 3, 2 * r2},       {2, 1, 1 / r2},
                          {2, 3, r2}, {3, 1, 1 / (2 * r2)}, {3, 2, 1 / r2}};
    for (const Pair& p : pairs) {
        if (p.from == from && p.to == to) {
            factor = p.factor;
            return true;
        }
    }
    return false;
}

void CheckLimitPacks(CDataCell* cell) {
    if (!cell)
        return;
    std::unique_ptr<LimPackVect> copy = cell->CloneLimitPacks();
    // Declared after the copy, so the lock is released before the list that holds it is destroyed.
    QMutexLocker lock(&copy->limVect.GetLock());
    // Counting down keeps the remaining indexes valid when an entry is removed.
    for (int i = copy->limVect.GetCount(); i-- > 0;) {
        const LimitsPack* pack = copy->limVect.GetAt(i);
        if (pack->alarmId.GetCount() != pack->limits.GetCount() + 1)
            copy->limVect.RemoveAt(i);
    }
}
