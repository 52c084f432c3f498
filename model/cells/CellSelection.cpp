/*
 * Answers questions about a list of cell pointers by applying a small test or getter to the cells.
 * Kind tests go through AllOf, AllPresentOf or AnyOf, which differ in how they treat null entries
 * and empty lists. Common values mainly go through CommonValue, which takes a Has test and a Get
 * reader; queries with other rules for differing or null cells run their own loops or adjust its
 * result. Output arguments are written on the failing paths too, so a caller finds the sentinel
 * there rather than its old value. Nothing is kept between calls.
 */
#include "model/cells/CellSelection.h"

#include "model/cells/DataCell.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"

#include "core/k220/PhysicalUnit.h"
#include "database/I_Db.h"

#include <algorithm>
#include <functional>

namespace {

// A null entry fails the whole test, while an empty list gives whenEmpty. The caller must choose
// that answer because std::all_of alone would report true for no cells.
template <class Pred> bool AllOf(const CellSelection& cells, bool whenEmpty, Pred pred) {
    if (cells.empty())
        return whenEmpty;
    // The null check comes first because pred receives a reference and the pointer must not be
    // dereferenced before it.
    return std::all_of(cells.begin(), cells.end(), [&](CDataCell* c) { return c && pred(*c); });
}

// Null entries are left out of the test.
template <class Pred> bool AllPresentOf(const CellSelection& cells, Pred pred) {
    // An empty list passes, and so does one holding nothing but null entries, since no present
    // cell contradicts the test.
    return std::all_of(cells.begin(), cells.end(), [&](CDataCell* c) { return !c || pred(*c); });
}

// Null entries are passed over, so one matching cell is enough whatever else is selected; an empty
// list gives false.
template <class Pred> bool AnyOf(const CellSelection& cells, Pred pred) {
    return std::any_of(cells.begin(), cells.end(), [&](CDataCell* c) { return c && pred(*c); });
}

// A disagreement sets the sentinel, but the later cells must still have the parameter. has and
// get are member functions or callables on the cell.
template <class T, class Has, class Get, class Eq = std::equal_to<T>>
bool CommonValue(const CellSelection& cells, T& result, T sentinel, Has has, Get get, Eq equal = {}) {
    // Set before any test so that the early return below already leaves the sentinel behind.
    result = sentinel;
    if (cells.empty() || !cells.front() || !std::invoke(has, *cells.front()))
        return false;
    // The first value is taken without a comparison. A single selected cell whose float is NaN
    // therefore returns true with NaN, while two such cells differ from each other and give the
    // sentinel.
    result = std::invoke(get, *cells.front());
    // The loop goes on after a disagreement because a later cell without the parameter must still
    // turn the answer into false.
    for (size_t i = 1; i < cells.size(); ++i) {
        CDataCell* c = cells[i];
        if (!c || !std::invoke(has, *c)) {
            // By now result may hold the first cell's value, so it has to be put back before
            // failing.
            result = sentinel;
            return false;
        }
        // Comparing with result rather than with the first value still works once the sentinel is
        // in place. With sentinel -1 and values 5, 7, 5, the 7 sets -1, then 5 differs from -1 and
        // sets it again; a later -1 would match and also leave -1.
        if (!equal(std::invoke(get, *c), result))
            result = sentinel;
    }
    return true;
}

// Gives 0 for a cell without a parent, for a parent that is not a database item, and for a
// database item that is not a branch. CommonParentKind treats these cases as one kind.
int32_t ParentKind(const CDataCell& cell) {
    const I_TreeItem* parent = cell.GetParent();
    const I_DB_TreeItem* item = parent ? parent->AsDbItem() : nullptr;
    if (!item || item->GetItemKind() != TREE_ITEM_BRANCH)
        return 0;
    // static_cast does no check at run time, so it depends on the TREE_ITEM_BRANCH test above.
    return static_cast<const CBranch*>(item)->GetType();
}

// The AC or DC switch byte of a recording channel; -1 when the cell is not a recording cell.
int32_t RecordChannelFlag(const CDataCell& cell, int32_t channel, int32_t which) {
    // The caller must keep channel within 0 to 3, as CommonRecordChannelFlag does; the index below
    // is not checked here.
    MeasParamBlock block{};
    if (cell.GetDataType() != 16 || !cell.GetMeasParamBlock(block))
        return -1;
    // Each channel has two neighbouring bytes, AC first and then DC. Channel 2 with which 1 reads
    // offset 4 from channelSwitches, and with which 0 offset 5. A value of which other than 1
    // selects the DC byte.
    return block[MEAS_PARAM_AT(RecordParams, channelSwitches) + 2 * channel + (which == 1 ? 0 : 1)];
}

} // namespace

// An empty selection passes, so a caller that needs at least one balancing cell has to check for
// that separately.
bool AllBalancing(const CellSelection& cells) {
    return AllOf(cells, true, [](const CDataCell& c) { return c.GetDataType() == 21; });
}

bool AllFreqResponse(const CellSelection& cells) {
    return AllOf(cells, true, [](const CDataCell& c) { return c.GetDataType() == 22; });
}

bool AllOfType(const CellSelection& cells, int32_t dataType) {
    return AllPresentOf(cells, [dataType](const CDataCell& c) { return c.GetDataType() == dataType; });
}

bool AllUnitEditable(const CellSelection& cells) {
    return AllOf(cells, true, [](const CDataCell& c) { return c.IsUnitEditable(); });
}

// Passes for a selection that is empty or has only null entries, so true does not prove that an
// online cell exists.
bool AllSupportOnline(const CellSelection& cells) {
    return AllPresentOf(cells, [](const CDataCell& c) { return c.SupportsOnline(); });
}

bool AllCenterLine(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsCenterLine(); });
}

bool AllDynamic(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsDynamic(); });
}

bool AllImage(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsImage(); });
}

bool AllThermalImage(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsThermalImage(); });
}

bool AllOctaveSpec(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsOctaveSpec(); });
}

bool AllSingleValue(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsSingleValue(); });
}

bool AllSpecType(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsSpecType(); });
}

bool AllStatic(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsStatic(); });
}

bool AllHaveOneSensorPosition(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.HasInput(); });
}

bool AllHaveTwoSensorPositions(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.HasInputPair(); });
}

bool AnyCepstrum(const CellSelection& cells) {
    return AnyOf(cells, [](const CDataCell& c) { return c.GetDataType() == 47; });
}

// Calls TestFlagRecursive on the cells until one answers true; the remaining cells are then not
// asked.
bool AnyHasData(const CellSelection& cells) {
    return std::any_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->TestFlagRecursive(); });
}

// Averages of 4, 4 and 8 give true with -1; 4, 4 and a cell without averaging give false with -1.
// The return value, not the count, tells the two apart.
bool CommonAveragesCount(const CellSelection& cells, int32_t& count) {
    return CommonValue(cells, count, -1, &CDataCell::HasAveraging, &CDataCell::GetAveragesCount);
}

// With sentinel 0, a true answer with 0 can mean either that the cells differ or that they share
// the value 0. The same holds for the other queries here that pass 0 straight through CommonValue.
bool CommonSpecAverageType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasSpecAverageType, &CDataCell::GetSpecAverageType);
}

bool CommonValueAverageType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasValueAverageType, &CDataCell::GetValueAverageType);
}

// Reads the cells' binary input setting, not the inputs that CommonSensorPosition compares.
bool CommonInputChannel(const CellSelection& cells, int32_t& input) {
    return CommonValue(cells, input, -1, &CDataCell::HasBinaryInput, &CDataCell::GetBinaryInput);
}

bool CommonDetectType2(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasAuxDetectType, &CDataCell::GetAuxDetectType);
}

bool CommonEnvDetectType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasEnvDetectType, &CDataCell::GetEnvDetectType);
}

bool CommonSignalComponent(const CellSelection& cells, int32_t& component) {
    return CommonValue(cells, component, -1, &CDataCell::HasSignalComponent, &CDataCell::GetSignalComponent);
}

bool CommonDensInterval(const CellSelection& cells, int32_t& ratio) {
    return CommonValue(cells, ratio, -1, &CDataCell::HasDensInterval, &CDataCell::GetDensInterval);
}

bool CommonDensBands(const CellSelection& cells, int32_t& bands) {
    return CommonValue(cells, bands, -1, &CDataCell::HasDensBands, &CDataCell::GetDensBandsPerInterval);
}

bool CommonAccumDuration(const CellSelection& cells, int32_t& seconds) {
    return CommonValue(cells, seconds, -1, &CDataCell::HasAccumDuration, &CDataCell::GetAccumDuration);
}

// Frequencies are compared exactly, with no tolerance, so 1000.0 and 1000.1 count as different and
// give -1.
bool CommonVornicFreq(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasVornicFs, &CDataCell::GetVornicFs);
}

bool CommonEnvFreqMax(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasEnvFreqMax, &CDataCell::GetEnvFreqMax);
}

bool CommonEnvFreqMin(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasEnvFreqMin, &CDataCell::GetEnvFreqMin);
}

// Reads GetSamplingFreq; CommonSamplingFreq below reads GetRecordFs instead, so the two are not
// interchangeable.
bool CommonExtraFreq(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasSamplingFreq, &CDataCell::GetSamplingFreq);
}

// The low value comes from the velocity minimum and the high one below from the acceleration
// minimum; each has its own Has test.
bool CommonDelvanFreqLow(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasDelvanVelFmin, &CDataCell::GetDelvanVelFmin);
}

bool CommonDelvanFreqHigh(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasDelvanAccFmin, &CDataCell::GetDelvanAccFmin);
}

int32_t CommonDataType(const CellSelection& cells) {
    if (cells.empty())
        return 0;
    int32_t type = -1;
    for (size_t i = 0; i < cells.size(); ++i) {
        // A null entry gives -1 like a differing type, which lets CommonTypeAndSubtype dereference
        // the cells after checking for -1.
        if (!cells[i])
            return -1;
        if (i == 0)
            type = cells[i]->GetDataType();
        else if (cells[i]->GetDataType() != type)
            return -1;
    }
    return type;
}

bool CommonTypeAndSubtype(const CellSelection& cells, int32_t& subtype) {
    subtype = -1;
    const int32_t type = CommonDataType(cells);
    // The empty check is needed besides -1, because CommonDataType answers 0 for an empty
    // selection and front() would then have no element.
    if (type == -1 || cells.empty())
        return false;
    subtype = cells.front()->GetSubType();
    // Once subtype is -1 it stays so: a later subtype either differs and sets -1 again, or is -1
    // itself. Subtypes 3, 4, 3 give true with -1.
    for (const CDataCell* c : cells)
        if (c->GetSubType() != subtype)
            subtype = -1;
    return true;
}

bool CommonParentKind(const CellSelection& cells, int32_t& kind) {
    kind = 0;
    // Looking for nulls up front lets the code below dereference each entry.
    if (cells.empty() || std::find(cells.begin(), cells.end(), nullptr) != cells.end())
        return false;
    const int32_t first = ParentKind(*cells.front());
    // Unlike CommonValue, differing parents answer false here, and kind still holds 0 because it
    // is assigned only after the loop.
    for (const CDataCell* c : cells)
        if (ParentKind(*c) != first)
            return false;
    kind = first;
    return true;
}

bool CommonSensorPosition(const CellSelection& cells, int32_t index, int32_t& position) {
    position = 0;
    if (cells.empty() || std::find(cells.begin(), cells.end(), nullptr) != cells.end())
        return false;
    const int32_t first = cells.front()->GetInput(index);
    // Differing inputs still answer true, with position left at 0; false is kept for an empty
    // selection or a null entry. Inputs 3 and 5 give true with 0, while 3 and 3 give true with 3.
    for (const CDataCell* c : cells)
        if (c->GetInput(index) != first)
            return true;
    position = first;
    return true;
}

// The comparison is QString's, so names that differ only in case count as different. The name is
// replaced only after the whole list has matched.
bool CommonName(const CellSelection& cells, QString& name) {
    name = QStringLiteral("---");
    if (cells.empty() || std::find(cells.begin(), cells.end(), nullptr) != cells.end())
        return false;
    const QString first = cells.front()->GetName();
    for (const CDataCell* c : cells)
        if (c->GetName() != first)
            return false;
    name = first;
    return true;
}

bool CommonRecordChannelFlag(const CellSelection& cells, int32_t channel, int32_t which, int32_t& state) {
    state = 0;
    if (cells.empty() || channel < 0 || channel > 3)
        return false;
    // -1 means that no cell has been looked at yet; it must differ from 0, which marks a
    // disagreement.
    int32_t common = -1;
    for (const CDataCell* c : cells) {
        const int32_t flag = c ? RecordChannelFlag(*c, channel, which) : -1;
        // Covers a null entry, a cell of another type and a parameter block that could not be
        // read. One such cell fails the whole query, even after others have agreed.
        if (flag < 0) {
            state = 0;
            return false;
        }
        // Any nonzero byte counts as on, so cells holding 1 and 2 agree. A cell gives 1 or 2 and
        // not 0, so a common of 0 can no longer match and stays 0 to the end: on, off, on gives 0.
        const int32_t cellState = flag != 0 ? 1 : 2;
        if (common == -1)
            common = cellState;
        else if (common != cellState)
            common = 0;
    }
    state = common;
    return true;
}

// --- The rest of the common values ---

namespace {

// Keeps the selection order, so the first element of the copy is the first cell that is present.
CellSelection WithoutNulls(const CellSelection& cells) {
    CellSelection present;
    std::copy_if(cells.begin(), cells.end(), std::back_inserter(present),
                 [](CDataCell* c) { return c != nullptr; });
    return present;
}

// A common value that counts only when the first cell's database is an online database.
template <class T> bool OnlineOnly(const CellSelection& cells, bool common, T& value, T blank) {
    // Only the first cell's database is asked; the databases of the other cells are not compared
    // with it.
    I_Db* db = !cells.empty() && cells.front() ? cells.front()->GetDb() : nullptr;
    if (common && db && db->IsOnlineDatabase())
        return true;
    // The common value may already have been stored in value, so it is overwritten when the answer
    // turns to false.
    value = blank;
    return false;
}

// Stands in as the Has test for a setting that needs no condition; CommonValue still rejects null
// entries before calling it.
bool Always(const CDataCell&) {
    return true;
}

} // namespace

// Codes outside 1 to 50 are refused as well, so a new type code above 50 stays off routes until
// this range is widened.
bool CanBeOnRoute(const CDataCell& cell) {
    const int32_t type = cell.GetDataType();
    return type >= 1 && type <= 50 && type != 21 && type != 32;
}

bool SupportsManualEntry(const CDataCell& cell) {
    return cell.IsStatic() && cell.IsSingleValue();
}

// Both conditions must hold: a listed type is refused when the cell is not static. A type code
// missing from the list gets false, so a new type that takes limits has to be added here.
bool SupportsValueLimits(const CDataCell& cell) {
    if (!cell.IsStatic())
        return false;
    switch (cell.GetDataType()) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 24:
    case 33:
    case 34:
    case 48:
        return true;
    default:
        return false;
    }
}

// If only null entries are selected, the filtered copy is empty and the answer is false with 0.
bool CommonOrderFrequencyValue(const CellSelection& cells, double& value) {
    return CommonValue(WithoutNulls(cells), value, 0.0, &CDataCell::HasFrequencyValue,
                       &CDataCell::GetFrequencyValue);
}

bool CommonFrfResultType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasFrfResultType, &CDataCell::GetFrfResultType);
}

bool CommonFreqMin(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasFreqMin, &CDataCell::GetFreqMin);
}

bool CommonDuration(const CellSelection& cells, float& seconds) {
    return CommonValue(cells, seconds, -1.0f, &CDataCell::HasDuration, &CDataCell::GetDuration);
}

bool CommonLines(const CellSelection& cells, int32_t& lines) {
    return CommonValue(cells, lines, -1, &CDataCell::HasLines, &CDataCell::GetLines);
}

bool CommonFreqMax(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasFreqMax, &CDataCell::GetFreqMax);
}

bool CommonOctaveRange(const CellSelection& cells, int32_t& range) {
    return CommonValue(cells, range, 0, &CDataCell::HasOctaveRange, &CDataCell::GetOctaveRange);
}

bool CommonOctaveResolution(const CellSelection& cells, int32_t& res) {
    return CommonValue(cells, res, 0, &CDataCell::HasOctaveResolution, &CDataCell::GetOctaveResolution);
}

bool CommonFreqWeighting(const CellSelection& cells, int32_t& weight) {
    return CommonValue(cells, weight, -1, &CDataCell::HasFreqWeighting, &CDataCell::GetFreqWeighting);
}

bool CommonCsvExport(const CellSelection& cells, int32_t& value) {
    return CommonValue(cells, value, 0, Always, &CDataCell::GetCsvExport);
}

bool CommonFrequencyType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasFrequencyType, &CDataCell::GetFrequencyType);
}

bool CommonTrackFreqMax(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasTrackFreqMax, &CDataCell::GetTrackFreqMax);
}

bool CommonOrderCount(const CellSelection& cells, int32_t& orders) {
    return CommonValue(cells, orders, -1, &CDataCell::HasOrders, &CDataCell::GetOrders);
}

bool CommonOrders(const CellSelection& cells, int32_t& orderSet) {
    return CommonValue(cells, orderSet, 0, &CDataCell::HasOrderSet, &CDataCell::GetOrderSet);
}

bool CommonOverlap(const CellSelection& cells, float& percent) {
    return CommonValue(cells, percent, -1.0f, &CDataCell::HasOverlap, &CDataCell::GetOverlap);
}

bool CommonPulsesPerRotation(const CellSelection& cells, double& pulses) {
    // CommonValue runs while the arguments are evaluated and fills pulses before OnlineOnly's body
    // starts; OnlineOnly holds a reference to the same variable and can therefore blank it.
    return OnlineOnly(
        cells, CommonValue(cells, pulses, -1.0, &CDataCell::HasPulsesPerRev, &CDataCell::GetPulsesPerRev),
        pulses, -1.0);
}

bool CommonTachoTrigLevel(const CellSelection& cells, float& volts) {
    return OnlineOnly(
        cells, CommonValue(cells, volts, -1.0f, &CDataCell::HasTachoTrigLevel, &CDataCell::GetTachoTrigLevel),
        volts, -1.0f);
}

bool CommonBandRange(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasBandRange, &CDataCell::GetBandRange);
}

bool CommonSamplingFreq(const CellSelection& cells, int32_t& hz) {
    return CommonValue(cells, hz, -1, &CDataCell::HasRecordFs, &CDataCell::GetRecordFs);
}

bool CommonResolutionFactor(const CellSelection& cells, int32_t& factor) {
    factor = 0;
    const CellSelection present = WithoutNulls(cells);
    if (present.empty())
        return false;
    for (const CDataCell* c : present) {
        // HasResolution is asked before the factor is read, and the first cell goes through the
        // same test as the others. Factors 2 and 4 answer false with 0, where CommonValue would
        // have answered true.
        if (!c->HasResolution() || c->GetResolutionFactor() != present.front()->GetResolutionFactor())
            return false;
    }
    factor = present.front()->GetResolutionFactor();
    return true;
}

bool CommonLevelAveraging(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasOctaveAverageType, &CDataCell::GetOctaveAverageType);
}

bool CommonSpeedChannel(const CellSelection& cells, int32_t& channel) {
    return CommonValue(cells, channel, -1, &CDataCell::HasSpeedChannel, &CDataCell::GetSpeedChannel);
}

// Being static is itself the condition, so one cell that is not static makes the answer false.
bool CommonStatExport(const CellSelection& cells, int32_t& value) {
    return CommonValue(cells, value, 0, &CDataCell::IsStatic, &CDataCell::GetStatExport);
}

bool CommonTrigControl(const CellSelection& cells, int32_t& control) {
    return CommonValue(cells, control, 0, &CDataCell::HasTrigger, &CDataCell::GetTrigControl);
}

bool CommonTrigCount(const CellSelection& cells, int32_t& count) {
    return CommonValue(cells, count, -1, &CDataCell::HasTrigCount, &CDataCell::GetTrigCount);
}

// The comparison is passed in so that k220::UnitsEqual decides what counts as the same unit. After
// a disagreement unit holds a default PhysicalUnit, and it ends as that whether or not later units
// equal it.
bool CommonUnit(const CellSelection& cells, k220::PhysicalUnit& unit) {
    return CommonValue(
        cells, unit, k220::PhysicalUnit{}, &CDataCell::HasUnit, &CDataCell::GetUnit,
        [](const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) { return k220::UnitsEqual(a, b); });
}

bool CommonVfdFreqMax(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasVfdFreqMax, &CDataCell::GetVfdFreqMax);
}

bool CommonVfdFreqMin(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasVfdFreqMin, &CDataCell::GetVfdFreqMin);
}

bool CommonDetectType(const CellSelection& cells, int32_t& type) {
    if (!CommonValue(cells, type, 0, &CDataCell::HasDetectType, &CDataCell::GetDetectType))
        return false;
    // CommonValue gives 0 both for cells that share code 0 and for cells that differ, so the types
    // are compared once more. Codes 0 and 0 keep 0, while 1 and 2 become -1. Null entries have
    // already led to the return above.
    if (cells.size() > 1 && type == 0) {
        // 0 is also a detection code: only cells that differ read -1.
        for (const CDataCell* c : cells)
            if (c->GetDetectType() != cells.front()->GetDetectType()) {
                type = -1;
                break;
            }
    }
    return true;
}

// The index is captured in both callables, so the Has test and the getter refer to the same
// window.
bool CommonWindowType(const CellSelection& cells, int32_t index, int32_t& type) {
    return CommonValue(
        cells, type, 0, [index](const CDataCell& c) { return c.HasWindowType(index); },
        [index](const CDataCell& c) { return c.GetWindowType(index); });
}

// CanBeOnRoute replaces a Has method here, so one cell of an excluded type makes the answer false
// for the whole selection.
bool CommonRouteIntervalSize(const CellSelection& cells, int32_t& count) {
    return CommonValue(cells, count, -1, CanBeOnRoute, &CDataCell::GetInterval);
}

bool CommonRouteIntervalType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, CanBeOnRoute, &CDataCell::GetIntervalType);
}

bool CommonTransferToRoute(const CellSelection& cells, int32_t& toRoute) {
    return CommonValue(cells, toRoute, 0, CanBeOnRoute, &CDataCell::GetToRoute);
}

bool CommonManualEntry(const CellSelection& cells, int32_t& entry) {
    // Both conditions are needed for each cell: a static single-value cell of a type kept off
    // routes is still refused.
    auto manual = [](const CDataCell& c) { return CanBeOnRoute(c) && SupportsManualEntry(c); };
    if (!CommonValue(cells, entry, 1, manual, &CDataCell::GetRouteEntry))
        return false;
    // Done after the comparison, so cells that all hold 0 read 2, whereas a 0 next to a 2 has
    // already been counted as different and reads 1.
    if (entry == 0)
        entry = 2;
    return true;
}

// Compares only the quantity, so different units of one quantity pass here although AllUnitsEqual
// refuses them. HasUnit is not consulted.
bool SameUnitQuantity(const CellSelection& cells) {
    if (cells.empty() || !cells.front())
        return false;
    const int32_t quantity = k220::GetUnitQuantity(cells.front()->GetUnit());
    return std::all_of(cells.begin(), cells.end(), [quantity](CDataCell* c) {
        return c && k220::GetUnitQuantity(c->GetUnit()) == quantity;
    });
}

bool AllUnitsFreeText(const CellSelection& cells) {
    return std::all_of(cells.begin(), cells.end(), [](CDataCell* c) {
        // A cell without a unit passes, and HasUnit is tested first so that its unit is not read.
        return c && (!c->HasUnit() || k220::IsFreeTextUnit(c->GetUnit()));
    });
}

bool AllUnitsEqual(const CellSelection& cells) {
    if (cells.empty())
        return true;
    if (!cells.front())
        return false;
    const k220::PhysicalUnit first = cells.front()->GetUnit();
    return std::all_of(cells.begin(), cells.end(),
                       [&first](CDataCell* c) { return c && k220::UnitsEqual(c->GetUnit(), first); });
}

bool AllSupportValueLimits(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return SupportsValueLimits(c); });
}

// Relies on the cell's IsBalancing, whereas AllBalancing compares the type code with 21; a change
// to what counts as balancing concerns both.
bool AnyBalancing(const CellSelection& cells) {
    return AnyOf(cells, [](const CDataCell& c) { return c.IsBalancing(); });
}

bool AnyImage(const CellSelection& cells) {
    return AnyOf(cells, [](const CDataCell& c) { return c.IsImage(); });
}

bool AnyOfType(const CellSelection& cells, int32_t dataType) {
    return AnyOf(cells, [dataType](const CDataCell& c) { return c.GetDataType() == dataType; });
}

// Differs from AllUnitEditable only in the answer for an empty selection, so swapping the two
// changes what happens when nothing is selected.
bool AllUnitsEditable(const CellSelection& cells) {
    return AllOf(cells, false, [](const CDataCell& c) { return c.IsUnitEditable(); });
}
