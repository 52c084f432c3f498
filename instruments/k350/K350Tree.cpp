/*
 * Keeps the instrument's machines, points and measurements in memory as a tree and ties them to
 * cells of the database. A point creates one measurement per type its instrument offers and holds
 * them in a pool; matching a cell or a set of record codes moves the fitting one to the active
 * list, which is what the tree shows. Incoming values pass through AddValue, which corrects them
 * for the type before keeping them. Sort ids and latest times are asked for from above and
 * answered from below, through the database link or the active measurements. The analyser at the
 * end is a project and a machine at once, so its points are its own.
 */
#include "instruments/k350/K350Tree.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrInstr.h"
#include "core/texts/StrK350Text.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The latest of the answers, false when none came.
template <typename Items> bool LatestOf(const Items& items, FILETIME& time) {
    bool any = false;
    FILETIME latest;
    for (const auto& item : items) {
        FILETIME t;
        // The first answer is taken without a comparison, since latest holds nothing until any is
        // set. On equal times the earlier item stays.
        if (item->GetLastValueTime(t) && (!any || Ticks(t) > Ticks(latest))) {
            latest = t;
            any = true;
        }
    }
    // The caller's time is left untouched when no item had a value.
    if (any)
        time = latest;
    return any;
}

int32_t PositionBelowRoot(I_Db* db, const I_TreeItem* item) {
    return item->GetPositionKey(db->GetTreeRoot());
}

} // namespace

// Returns null for an unknown key as well as for a database that is not ready yet, so callers need
// a single test. The sort id methods answer 0 in that case.
I_Db* FindReadyDbByKey(int32_t key) {
    CDbList* list = GetProgramDbList();
    if (!list)
        return nullptr;
    I_Db* db = list->FindByNameHash(static_cast<uint32_t>(key));
    return db && db->IsReady() ? db : nullptr;
}

// --- values ---

void CK350TimeValue::RemoveLinearTrend() {
    const size_t n = samples.size();
    if (n == 0)
        return;
    // Fits a straight line by least squares, with positions counted from 1. For samples 3, 5, 7
    // the sums are 6, 15, 34 and 14, giving slope (102 - 90) / 6 = 2 and intercept (15 - 12) / 3 =
    // 1, so every sample ends at 0.
    float sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i + 1);
        const float y = samples[i].value;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const float fn = static_cast<float>(n);
    const float denominator = fn * sxx - sx * sx;
    // A single sample makes the denominator 0. The slope is then 0, the intercept equals the
    // sample, and the sample itself becomes 0.
    const float d = denominator != 0.0f ? (fn * sxy - sy * sx) / denominator : 0.0f;
    const float c = (sy - d * sx) / fn;
    // Positions must start from 1 here as in the sums above, otherwise the line would be shifted
    // by one slope.
    for (size_t i = 0; i < n; ++i)
        samples[i].value = samples[i].value - (d * static_cast<float>(i + 1) + c);
}

// --- measurements ---

CK350Meas::CK350Meas(CK350MeasPoint* point, const K350MeasType& type) : m_type(type), m_point(point) {
    // These starting values are the bits that SetResolutionCode keeps set whatever code it is
    // given.
    if (type.kind == K350Kind::Spectrum)
        m_resolutionCode = 2;
    else if (type.kind == K350Kind::Time)
        m_resolutionCode = 1;
}

CK350Meas::~CK350Meas() = default;

QString CK350Meas::GetName() const {
    return m_name.isEmpty() ? GetTypeName() : m_name;
}

// Each level adds one to its parent's number: a machine with 2 gives its points 3 and their
// measurements 4. A point answering 0 gives 1.
int32_t CK350Meas::GetAuxIntA() const {
    return m_point ? m_point->GetAuxIntA() + 1 : 0;
}

I_TreeItem* CK350Meas::GetParent() const {
    return m_point;
}

// Orders measurements by where their linked cell stands in the database tree. 0 covers both a
// database that is not ready and a cell that is no longer found.
int32_t CK350Meas::GetSortId() const {
    I_Db* db = FindReadyDbByKey(dbKey);
    if (!db)
        return 0;
    CDataCell* cell = db->FindCell(dbCellId);
    return cell ? PositionBelowRoot(db, cell) : 0;
}

QString CK350Meas::GetTypeName() const {
    // The type holds a pointer to a member of the text table, so the text is looked up anew on
    // each call instead of being kept.
    return m_type.nameKey ? g_strK350Text.*m_type.nameKey : QString();
}

bool CK350Meas::HasOwnSpeed() const {
    return m_type.ownSpeed;
}
bool CK350Meas::IsStaticType() const {
    return m_type.kind == K350Kind::Static;
}
bool CK350Meas::IsSpectrumType() const {
    return m_type.kind == K350Kind::Spectrum;
}
bool CK350Meas::IsTimeType() const {
    return m_type.kind == K350Kind::Time;
}
bool CK350Meas::IsDemodType() const {
    return m_type.demod;
}
bool CK350Meas::IsDelvanType() const {
    return m_type.kind == K350Kind::Delvan;
}

bool CK350Meas::IsSupportedByInstrument() const {
    switch (m_type.support) {
    case K350Support::All:
        return true;
    case K350Support::Never:
        return false;
    // The instrument is reached through the point's machine, so a measurement whose point has no
    // machine counts as unsupported for these types.
    case K350Support::K350Only: {
        CK350Instrument* instrument = GetInstrument();
        return instrument && instrument->GetInstrumentType() == INSTRUMENT_K350;
    }
    }
    return false;
}

int32_t CK350Meas::GetTypeIndex() const {
    return m_type.index;
}
uint8_t CK350Meas::GetRouteByte() const {
    return m_type.routeByte;
}

// The byte's meaning depends on the kind: resolution for spectra and time signals, rounded speed
// for Delvan, and a fixed value from the type for the rest.
uint8_t CK350Meas::GetRouteBits() const {
    if (m_type.kind == K350Kind::Spectrum || m_type.kind == K350Kind::Time)
        return m_resolutionCode;
    if (m_type.kind == K350Kind::Delvan) {
        // DBL_MAX means no speed and is turned into 0 before rounding. A speed of 24.6 gives 25,
        // while 3.4 rounds to 3, falls below the range and gives 1. The upper limit of 200 also
        // keeps the result within a byte.
        const double rounded = speedHz == DBL_MAX ? 0.0 : RoundHalfAway(speedHz);
        return rounded >= 4 && rounded <= 200 ? static_cast<uint8_t>(rounded) : 1;
    }
    return m_type.routeBits;
}

uint8_t CK350Meas::GetMeasCode() const {
    return m_type.measCode;
}

// The kind's base bit is added to the code: 32 becomes 34 for a spectrum and 33 for a time signal.
// Static and Delvan measurements ignore the call.
void CK350Meas::SetResolutionCode(uint8_t code) {
    if (m_type.kind == K350Kind::Spectrum)
        m_resolutionCode = code | 2;
    else if (m_type.kind == K350Kind::Time)
        m_resolutionCode = code | 1;
}

uint8_t CK350Meas::GetDetectionCode() const {
    return m_type.detection;
}
k220::PhysicalUnit CK350Meas::GetUnit() const {
    return m_type.unit;
}
k220::PhysicalUnit CK350Meas::GetSourceUnit() const {
    return m_type.sourceUnit;
}
uint8_t CK350Meas::GetSignalType() const {
    return m_type.signalType;
}
uint8_t CK350Meas::GetUnitCode() const {
    return m_type.unitCode;
}

// Builds the cell completely before inserting it. Returns null when the type has no cell, when
// creation fails or when the insertion fails.
CDataCell* CK350Meas::CreateCell(I_Db* db, I_TreeItem* parent) const {
    if (!m_type.cellType)
        return nullptr;
    CDataCell* cell = CreateNewDataCell(m_type.cellType, db, parent);
    if (!cell)
        return nullptr;
    cell->SetName(GetName());
    if (!IsDelvanType())
        cell->SetUnit(GetUnit());
    // The type's own set-up runs after name and unit, so it can override both.
    if (m_type.setUpCell)
        m_type.setUpCell(cell);
    // The limit level is taken from the first value alone; later values do not change it.
    if (IsDelvanType() && !values.empty())
        if (const auto* first = dynamic_cast<const CK350DelvanValue*>(values.front().get()))
            cell->SetLimitLevel(first->limitLevel);
    // Until the insertion succeeds the cell belongs to this method, so a failure has to delete it
    // here.
    if (!cell->InsertIntoDb()) {
        delete cell;
        return nullptr;
    }
    return cell;
}

bool CK350Meas::GetLastValueTime(FILETIME& time) const {
    if (values.empty())
        return false;
    // Values need not arrive in time order, so all are compared instead of taking the last one.
    FILETIME latest = values.front()->time;
    for (const auto& value : values)
        if (Ticks(value->time) > Ticks(latest))
            latest = value->time;
    time = latest;
    return true;
}

CK350Instrument* CK350Meas::GetInstrument() const {
    return m_point && m_point->GetMachine() ? m_point->GetMachine()->instrument : nullptr;
}

namespace {

// The Prox_FFT_2k5 sensor's gain above 800 Hz.
float ProxGain(float f) {
    if (f < 800.0f)
        return 1.0f;
    // Positions are scaled so that 800 Hz is 64. There the first curve gives about 1.01, close to
    // the flat 1 below it, and at 1200 Hz both curves give about 1.49. Changing one set of
    // coefficients alone would open a step at these joints.
    const auto x = static_cast<float>(static_cast<double>(f) / 800.0 * 64.0);
    const double xd = x;
    if (f < 1200.0f)
        return static_cast<float>(1.0 / (0.028546429 * xd - 0.000241071 * xd * xd + 0.1504));
    return static_cast<float>(
        1.0 / (0.000372105 * xd * xd - 0.000000666728 * xd * xd * xd - 0.070555668 * xd + 4.604753036));
}

void ZeroFirstLines(CK350SpecValue& v) {
    for (size_t i = 0; i < 2 && i < v.lines.size(); ++i)
        v.lines[i].amplitude = 0.0f;
}

} // namespace

// Takes ownership of the value at once, so it is freed on any early exit. The preparation changes
// the value in place, so GetLastValueTime and the storing code see corrected values. Passing data
// that was already prepared would correct it a second time.
void CK350Meas::AddValue(CK350Value* raw) {
    std::unique_ptr<CK350Value> value(raw);
    if (!value)
        return;
    switch (m_type.preparation) {
    case K350Preparation::None:
        break;
    case K350Preparation::ProxFft200:
        // A value of an unexpected class skips the preparation but is still kept.
        if (auto* spec = dynamic_cast<CK350SpecValue*>(value.get()))
            ZeroFirstLines(*spec);
        break;
    case K350Preparation::ProxFft2k5:
        if (auto* spec = dynamic_cast<CK350SpecValue*>(value.get())) {
            const auto count = static_cast<int32_t>(spec->lines.size());
            // The gain is applied when the spectrum's range exceeds 1000 Hz. 800 lines at 1.25
            // reach exactly 1000 and stay as they are, while 1600 lines at 1.5625 reach 2500 and
            // are corrected.
            if (count > 0 && static_cast<float>(count) * spec->df > 1000.0f)
                for (int32_t i = 0; i < count; ++i)
                    spec->lines[i].amplitude *= ProxGain(static_cast<float>(i) * spec->df);
            ZeroFirstLines(*spec);
        }
        break;
    case K350Preparation::VelTime:
        if (auto* signal = dynamic_cast<CK350TimeValue*>(value.get())) {
            double factor = 1.0, offset = 0.0;
            int32_t order = 0;
            // Just the factor from g to mm/s is used from this call; the integration itself is
            // done by the running sum below.
            k220::GetUnitConversionWithIntegration(k220::UnitG, k220::UnitMmPerS, factor, offset, order);
            const float a = DoubleToFloatSafe(signal->dt / 1000.0);
            // Integrates in place: the previous sample already holds the sum so far, so the loop
            // must run upwards. With a step of 0.5, samples 2, 4, 6 become 1, 3, 6.
            for (size_t i = 0; i < signal->samples.size(); ++i)
                signal->samples[i].value = a * signal->samples[i].value + (i ? signal->samples[i - 1].value : 0.0f);
            for (SampleRecord& s : signal->samples)
                s.value = DoubleToFloatSafe(s.value * factor);
            // A constant offset in the acceleration grows into a ramp when summed, so the fitted
            // line is removed after the integration, not before.
            signal->RemoveLinearTrend();
        }
        break;
    }
    values.push_back(std::move(value));
}

// --- points ---

CK350MeasPoint::CK350MeasPoint(const QString& name, CK350Machine* machine, int instrumentType)
    : m_name(name), m_machine(machine) {
    // Each measurement keeps a pointer to this point, so the point must stay at its address for as
    // long as they live.
    for (const K350MeasType* type : K350PoolTypes(instrumentType))
        pool.push_back(std::make_unique<CK350Meas>(this, *type));
}

CK350MeasPoint::~CK350MeasPoint() = default;

int32_t CK350MeasPoint::GetAuxIntA() const {
    return m_machine && m_machine->GetAuxIntC() ? m_machine->GetAuxIntA() + 1 : 0;
}

I_TreeItem* CK350MeasPoint::GetParent() const {
    return m_machine;
}

// Children are the active measurements; those still in the pool do not appear in the tree.
I_TreeItem* CK350MeasPoint::GetChild(uint64_t index) const {
    return index < active.size() ? active[index].get() : nullptr;
}

int32_t CK350MeasPoint::GetSortId() const {
    I_Db* db = FindReadyDbByKey(dbKey);
    if (!db)
        return 0;
    CBranch* point = db->FindTreeItem(dbItemId);
    return point ? PositionBelowRoot(db, point) : 0;
}

// Pooled measurements are left out, even if they still hold values from when they were active.
bool CK350MeasPoint::GetLastValueTime(FILETIME& time) const {
    return LatestOf(active, time);
}

namespace {

// Moves ownership between the lists while the object stays where it is, so pointers to the
// measurement remain valid. The emptied slot must be erased, because the loops over these lists do
// not test for null. Returns false when the measurement is not in the source list.
bool MoveBetween(std::vector<std::unique_ptr<CK350Meas>>& from, std::vector<std::unique_ptr<CK350Meas>>& to,
                 CK350Meas* meas) {
    auto it = std::find_if(from.begin(), from.end(), [meas](const auto& m) { return m.get() == meas; });
    if (it == from.end())
        return false;
    to.push_back(std::move(*it));
    from.erase(it);
    return true;
}

} // namespace

// Appends to the end of the active list. For a measurement that is already active nothing happens,
// and Take relies on that.
void CK350MeasPoint::ActivateMeas(CK350Meas* meas) {
    MoveBetween(pool, active, meas);
}

// The measurement keeps its name, link and values in the pool and can be found again from there.
void CK350MeasPoint::DeactivateMeas(CK350Meas* meas) {
    MoveBetween(active, pool, meas);
}

// The active list is searched first, so a measurement in use hides a pooled one that would also
// fit. fromActive is written just when something is found.
template <typename Test> CK350Meas* CK350MeasPoint::FindCandidate(Test test, bool& fromActive) const {
    for (const auto& m : active)
        if (test(*m)) {
            fromActive = true;
            return m.get();
        }
    for (const auto& m : pool)
        if (test(*m)) {
            fromActive = false;
            return m.get();
        }
    return nullptr;
}

// A pooled find is activated and returned. An active one is returned as well, and flagged as a
// duplicate if the caller asked for that. The flag is set to 1 but not cleared, so the caller must
// start it at 0.
CK350Meas* CK350MeasPoint::Take(CK350Meas* found, bool fromActive, bool reportDuplicates, int* duplicate) {
    if (!found)
        return nullptr;
    if (fromActive && reportDuplicates) {
        if (duplicate)
            *duplicate = 1;
        return found;
    }
    ActivateMeas(found);
    return found;
}

CK350Meas* CK350MeasPoint::FindMeasByCodes(bool byCodes, uint8_t recordKind, uint8_t signalType, uint8_t unitByte,
                                           uint8_t measCode, bool reportDuplicates, int* duplicate) {
    // The upper three bits of the unit byte select the detection and the lower five are the unit
    // code. 0x43 gives index 2, hence detection 4, and unit code 3. Indexes 5 to 7 give 0.
    static constexpr int kDetection[8] = {1, 2, 4, 5, 3, 0, 0, 0};
    const int detection = kDetection[unitByte >> 5];
    const uint8_t unitCode = unitByte & 0x1F;
    const auto codeFits = [measCode](const CK350Meas& m) {
        // 0, 1 and 255 accept any measurement code; a code such as 5 must match exactly.
        return measCode < 2 || measCode == 255 || measCode == m.GetMeasCode();
    };
    bool fromActive = false;
    CK350Meas* found = nullptr;
    if (byCodes) {
        found = FindCandidate(
            [&](const CK350Meas& m) {
                if (m.GetUnitCode() != unitCode || !m.IsStaticType() || m.GetDetectionCode() != detection)
                    return false;
                // Signal type 3 must match together with the code, and 7 must match while the code
                // is ignored. For the others the signal type is not compared, just the code.
                if (signalType == 3)
                    return m.GetSignalType() == 3 && codeFits(m);
                if (signalType == 7)
                    return m.GetSignalType() == 7;
                return codeFits(m);
            },
            fromActive);
    } else if (recordKind == 8 || recordKind == 9) {
        found = FindCandidate(
            [&](const CK350Meas& m) {
                const bool kind = recordKind == 8 ? m.IsTimeType() : m.IsSpectrumType();
                // Dynamic records need an exact signal type and code; the values that codeFits
                // accepts as open have no special role here.
                return kind && m.GetSignalType() == signalType && m.GetMeasCode() == measCode;
            },
            fromActive);
    } else if (recordKind == 11) {
        found = FindCandidate([](const CK350Meas& m) { return m.IsDelvanType(); }, fromActive);
    }
    return Take(found, fromActive, reportDuplicates, duplicate);
}

// Finds the measurement type that corresponds to a database cell, judged by its data type, unit
// quantity, frequency band and detection. Null means the instrument has no fitting type at this
// point. A match is activated, then given its resolution or speed, and linked to the cell.
CK350Meas* CK350MeasPoint::MatchCell(CDataCell* cell, bool reportDuplicates, int* duplicate) {
    if (!cell)
        return nullptr;
    if (cell->IsSingleValue() && cell->GetRouteEntry() == 3)
        return nullptr;
    const k220::PhysicalUnit unit = cell->GetUnit();
    const int32_t q = k220::GetUnitQuantity(unit);
    // Builds a test for FindCandidate. The codes are captured by value, because the returned test
    // outlives this lambda's parameters.
    const auto staticOf = [](uint8_t unitCode, int32_t detection) {
        return [unitCode, detection](const CK350Meas& m) {
            return m.IsStaticType() && m.GetUnitCode() == unitCode && m.GetDetectionCode() == detection;
        };
    };
    const auto dynamicOf = [](bool spectrum, uint8_t signal, uint8_t code) {
        return [spectrum, signal, code](const CK350Meas& m) {
            return (spectrum ? m.IsSpectrumType() : m.IsTimeType()) && m.GetSignalType() == signal
                && m.GetMeasCode() == code;
        };
    };
    bool fromActive = false;
    CK350Meas* found = nullptr;
    switch (cell->GetDataType()) {
    case 1: {
        const int32_t detect = cell->GetDetectType();
        const float min = cell->GetFreqMin();
        const float max = cell->GetFreqMax();
        // The band decides along with the quantity: 10 to 1000 fits exactly, so a cell from 10 to
        // 2000 of the same quantity finds nothing.
        if (q == 3 && min == 10 && max == 1000)
            found = FindCandidate(staticOf(1, detect), fromActive);
        else if (q == 4 && min == 500 && max >= 16000 && (detect == 1 || detect == 2))
            found = FindCandidate(staticOf(3, detect), fromActive);
        else if (q == 2 && min <= 10 && max == 100)
            found = FindCandidate(
                [&](const CK350Meas& m) { return staticOf(7, detect)(m) && m.GetMeasCode() == 5; }, fromActive);
        break;
    }
    case 2: {
        const int32_t detect = cell->GetEnvDetectType();
        if (q == 4 && cell->GetEnvFreqMin() == 500 && cell->GetEnvFreqMax() >= 16000 && (detect == 1 || detect == 2))
            found = FindCandidate(
                [&](const CK350Meas& m) {
                    return staticOf(3, detect)(m) && m.GetSignalType() == 3 && m.GetMeasCode() == 3;
                },
                fromActive);
        break;
    }
    case 4:
    case 24:
        if (q == 5)
            found = FindCandidate(
                [&](const CK350Meas& m) { return staticOf(4, 1)(m) && m.GetSignalType() == 7; }, fromActive);
        break;
    case 6:
        if (q == 7)
            found = FindCandidate(staticOf(6, 1), fromActive);
        break;
    case 7:
        // The second test compares the unit itself instead of q, so a cell in a unit other than
        // these two is not matched here.
        if (q == 3)
            found = FindCandidate(dynamicOf(true, 0, 2), fromActive);
        else if (k220::UnitsEqual(unit, k220::UnitG) || k220::UnitsEqual(unit, k220::UnitMPerS2))
            found = FindCandidate(dynamicOf(true, 2, 4), fromActive);
        break;
    case 8:
        if (q == 4)
            found = FindCandidate(dynamicOf(true, 3, 3), fromActive);
        break;
    case 9:
        if (q == 4)
            found = FindCandidate(dynamicOf(false, 2, 4), fromActive);
        else if (q == 3)
            found = FindCandidate(dynamicOf(false, 0, 2), fromActive);
        break;
    case 10:
        if (q == 4)
            found = FindCandidate(dynamicOf(false, 3, 3), fromActive);
        break;
    case 23:
        found = FindCandidate([](const CK350Meas& m) { return m.IsDelvanType(); }, fromActive);
        break;
    default:
        break;
    }
    // A local flag is used because the caller's pointer may be null, and the result is needed
    // again further down.
    int reported = 0;
    CK350Meas* meas = Take(found, fromActive, reportDuplicates, &reported);
    if (!meas)
        return nullptr;
    if (reported && duplicate)
        *duplicate = 1;
    if (meas->IsSpectrumType()) {
        const int32_t lines = cell->GetLines();
        // A cell with 800 lines gets 32 and one with 400 gets 16. Below 300 the code stays as it
        // was. This runs for a reported duplicate too, so a second cell can change the resolution
        // of the first.
        if (lines >= 700)
            meas->SetResolutionCode(32);
        else if (lines >= 300)
            meas->SetResolutionCode(16);
    } else if (meas->IsTimeType()) {
        meas->SetResolutionCode(32);
    } else if (meas->IsDelvanType()) {
        QString source;
        // GetRouteBits later turns this speed into the route byte, so it has to be set before that
        // is read.
        meas->speedHz = GetTreeItemSpeedHz(cell->GetParent(), source);
    }
    // A reported duplicate keeps the name and link of the cell that claimed it first.
    if (!reported) {
        meas->SetName(cell->GetName());
        meas->SetLink(cell);
    }
    return meas;
}

// --- machines ---

CK350Machine::~CK350Machine() = default;

I_TreeItem* CK350Machine::GetChild(uint64_t index) const {
    return index < points.size() ? points[index].get() : nullptr;
}

// Just a positive position is cached. 0 for a database that is not ready and -1 for a missing
// machine are worked out again on the next call, so they correct themselves once the database can
// answer.
int32_t CK350Machine::GetSortId() const {
    if (sortIdCache > 0)
        return sortIdCache;
    I_Db* db = FindReadyDbByKey(dbKey);
    if (!db)
        return 0;
    CBranch* machine = db->FindTreeItem(dbItemId);
    if (!machine)
        return -1;
    sortIdCache = PositionBelowRoot(db, machine);
    return sortIdCache;
}

bool CK350Machine::GetLastValueTime(FILETIME& time) const {
    return LatestOf(points, time);
}

// Off-route points have no database item, so their index is kept in dbItemId and serves as the
// search key. Index 0 is shown as number 1. Without attach the point does not know its machine and
// so has no instrument, though this machine still owns it.
CK350MeasPoint* CK350Machine::FindOrCreatePoint(int index, bool attach) {
    for (const auto& point : points)
        if (point->dbItemId == index)
            return point.get();
    const int type = instrument ? instrument->GetInstrumentType() : 0;
    auto* point = new CK350MeasPoint(FormatString(g_strK350Text.PointFmt, index + 1), attach ? this : nullptr, type);
    point->dbItemId = index;
    point->dbKey = 0;
    // The keys are set before this call because the insertion asks for the point's sort id, which
    // reads them.
    InsertPointSorted(point);
    return point;
}

// Takes ownership of the point and places it before the first one that should follow it, or at the
// end. This assumes the list is already sorted.
void CK350Machine::InsertPointSorted(CK350MeasPoint* point) {
    const int32_t s = point->GetSortId();
    for (auto it = points.begin(); it != points.end(); ++it) {
        CK350MeasPoint* q = it->get();
        bool before = false;
        // Two linked points are compared by their tree positions; if either lacks a link, the sort
        // ids decide.
        if (q->GetLink() && point->GetLink()) {
            int order = 0;
            before = CompareTreePositions(q, point, order) && order > 0;
        } else {
            // Equal ids put the new point first: with 3, 5, 8 in the list, another 5 goes in front
            // of the existing one.
            before = q->GetSortId() >= s;
        }
        if (before) {
            points.insert(it, std::unique_ptr<CK350MeasPoint>(point));
            return;
        }
    }
    points.push_back(std::unique_ptr<CK350MeasPoint>(point));
}

bool CK350Machine::HasAnyValues() const {
    for (const auto& point : points)
        for (auto it = point->active.rbegin(); it != point->active.rend(); ++it)
            if ((*it)->HasValues())
                return true;
    return false;
}

// --- the analyser project ---

CK350Analyser::CK350Analyser(CK350Instrument* instrument)
    : CInstrumentProject(instrument, QString()), CK350Machine(instrument) {
    expanded = 1;
}

QString CK350Analyser::GetName() const {
    return g_strInstr.OffRoute;
}

// The time of the latest value, or 0.0 while the project is not measured or holds no values.
double CK350Analyser::GetTime() const {
    FILETIME t;
    if (GetStatus() != PROJECT_STATUS_MEASURED || !GetLastValueTime(t))
        return 0.0;
    return FileTimeToMs(Ticks(t));
}

// Builds the window once; later calls find it and return true without adding the rows again.
bool CK350Analyser::CreateContentWindow(QObject* parent) {
    if (m_content)
        return true;
    if (!MakeContentWindow(QStringLiteral("K350Analyser"), parent))
        return false;
    // The rows point to the points owned by this object, in the sorted order they have at this
    // moment.
    for (const auto& point : points)
        m_content->AddTopRow(point.get());
    return true;
}
