#include "model/cells/CellSelection.h"

#include "model/cells/DataCell.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"

#include <algorithm>

namespace {

template <class Pred> bool AllOf(const CellSelection& cells, bool whenEmpty, Pred pred) {
    if (cells.empty())
        return whenEmpty;
    return std::all_of(cells.begin(), cells.end(), [&](CDataCell* c) { return c && pred(*c); });
}

// Null entries are left out of the test.
template <class Pred> bool AllPresentOf(const CellSelection& cells, Pred pred) {
    return std::all_of(cells.begin(), cells.end(), [&](CDataCell* c) { return !c || pred(*c); });
}

template <class Pred> bool AnyOf(const CellSelection& cells, Pred pred) {
    return std::any_of(cells.begin(), cells.end(), [&](CDataCell* c) { return c && pred(*c); });
}

// A disagreement sets the sentinel, but the later cells must still have the parameter.
template <class T, class Has, class Get>
bool CommonValue(const CellSelection& cells, T& result, T sentinel, Has has, Get get) {
    result = sentinel;
    if (cells.empty() || !cells.front() || !(cells.front()->*has)())
        return false;
    result = (cells.front()->*get)();
    for (size_t i = 1; i < cells.size(); ++i) {
        const CDataCell* c = cells[i];
        if (!c || !(c->*has)()) {
            result = sentinel;
            return false;
        }
        if (!((c->*get)() == result))
            result = sentinel;
    }
    return true;
}

int32_t ParentKind(const CDataCell& cell) {
    const I_TreeItem* parent = cell.GetParent();
    const I_DB_TreeItem* item = parent ? parent->AsDbItem() : nullptr;
    if (!item || item->GetItemKind() != TREE_ITEM_BRANCH)
        return 0;
    return static_cast<const CBranch*>(item)->GetType();
}

// The AC or DC switch byte of a recording channel; -1 when the cell is not a recording cell.
int32_t RecordChannelFlag(const CDataCell& cell, int32_t channel, int32_t which) {
    MeasParamBlock block{};
    if (cell.GetDataType() != 16 || !cell.GetMeasParamBlock(block))
        return -1;
    return block[MEAS_PARAM_AT(RecordParams, channelSwitches) + 2 * channel + (which == 1 ? 0 : 1)];
}

} // namespace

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

bool AnyHasData(const CellSelection& cells) {
    return std::any_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->TestFlagRecursive(); });
}

bool CommonAveragesCount(const CellSelection& cells, int32_t& count) {
    return CommonValue(cells, count, -1, &CDataCell::HasAveraging, &CDataCell::GetAveragesCount);
}

bool CommonSpecAverageType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasSpecAverageType, &CDataCell::GetSpecAverageType);
}

bool CommonValueAverageType(const CellSelection& cells, int32_t& type) {
    return CommonValue(cells, type, 0, &CDataCell::HasValueAverageType, &CDataCell::GetValueAverageType);
}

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

bool CommonVornicFreq(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasVornicFs, &CDataCell::GetVornicFs);
}

bool CommonEnvFreqMax(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasEnvFreqMax, &CDataCell::GetEnvFreqMax);
}

bool CommonEnvFreqMin(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasEnvFreqMin, &CDataCell::GetEnvFreqMin);
}

bool CommonExtraFreq(const CellSelection& cells, float& hz) {
    return CommonValue(cells, hz, -1.0f, &CDataCell::HasSamplingFreq, &CDataCell::GetSamplingFreq);
}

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
    if (type == -1 || cells.empty())
        return false;
    subtype = cells.front()->GetSubType();
    for (const CDataCell* c : cells)
        if (c->GetSubType() != subtype)
            subtype = -1;
    return true;
}

bool CommonParentKind(const CellSelection& cells, int32_t& kind) {
    kind = 0;
    if (cells.empty() || std::find(cells.begin(), cells.end(), nullptr) != cells.end())
        return false;
    const int32_t first = ParentKind(*cells.front());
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
    for (const CDataCell* c : cells)
        if (c->GetInput(index) != first)
            return true;
    position = first;
    return true;
}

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
    int32_t common = -1;
    for (const CDataCell* c : cells) {
        const int32_t flag = c ? RecordChannelFlag(*c, channel, which) : -1;
        if (flag < 0) {
            state = 0;
            return false;
        }
        const int32_t cellState = flag != 0 ? 1 : 2;
        if (common == -1)
            common = cellState;
        else if (common != cellState)
            common = 0;
    }
    state = common;
    return true;
}
