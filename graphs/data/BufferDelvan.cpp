/*
 * Loads the result blocks of a cell's records, converts them to the display units and offers them
 * as a bar view of the active record (view 1), a trend of one chosen kind (view 2) or trends of
 * all seven kinds (view 3). GetProviders rebuilds the list m_Shown; the trend values, colours,
 * units, titles and scales are all read from that list, so it has to run before them. A series
 * index becomes a kind through KindOfSeries, and the kind selects the value, share, unit and name.
 * Each record owns a provider that holds its block, and the provider loads through the record. The
 * buffer's lock is taken before a vector's lock, and a record's unit lock is held just for the
 * copying of units.
 */
#include "graphs/data/BufferDelvan.h"

#include "controls/GraphStyleSet.h"
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Speed is the one kind without a colour in the user settings.
constexpr COLORREF kSpeedColour = MakeColorRef(128, 0, 64);
// Ordered from the lowest share class to the highest, because ReadTrendColours picks them by
// index.
constexpr COLORREF kFallbackColours[3] = {MakeColorRef(121, 178, 32), MakeColorRef(255, 255, 0),
                                          MakeColorRef(255, 0, 0)};
// The thresholds of the three share classes.
constexpr double kUpperThird = 66.66666666666667;
constexpr double kLowerThird = 33.333333333333336;

// An unknown kind gives an empty text, which GetSeriesNameOf takes as the sign to leave out the
// brackets too.
QString KindName(int kind) {
    switch (kind) {
    case 1:
        return g_strCommon.Machine;
    case 2:
        return g_strCommon.Bearing;
    case 3:
        return g_strCommon.Unbalance;
    case 4:
        return g_strCommon.Misalignment;
    case 5:
        return g_strCommon.Looseness;
    case 6:
        return g_strCommon.Other;
    case 7:
        return g_strCommon.Speed;
    default:
        return QString();
    }
}

// For an unknown kind the colour is left untouched, so the result must be checked before the
// colour is used.
bool KindColour(int kind, COLORREF& colour) {
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    switch (kind) {
    case 1:
        colour = s.ClrMachine;
        return true;
    case 2:
        colour = s.ClrBearing;
        return true;
    case 3:
        colour = s.ClrUnbalance;
        return true;
    case 4:
        colour = s.Misalignment;
        return true;
    case 5:
        colour = s.ClrLooseness;
        return true;
    case 6:
        colour = s.Other;
        return true;
    case 7:
        colour = kSpeedColour;
        return true;
    default:
        return false;
    }
}

// The share in percent of kinds 1 to 6; false for another kind.
bool KindShare(int kind, const DelvanResults& res, double level, double accLevel, double hz, double& share) {
    // The bearing share is measured against the acceleration level and needs no speed; the other
    // five use the velocity level and the speed. The callers pass the record's speed as it is,
    // which is DBL_MAX for a record without one.
    switch (kind) {
    case 1:
        share = GetDelvanMachinePercent(res, level, hz);
        return true;
    case 2:
        share = GetDelvanBearingPercent(res, accLevel);
        return true;
    case 3:
        share = GetDelvanUnbalancePercent(res, level, hz);
        return true;
    case 4:
        share = GetDelvanMisalignmentPercent(res, level, hz);
        return true;
    case 5:
        share = GetDelvanLoosenessPercent(res, level, hz);
        return true;
    case 6:
        share = GetDelvanOtherPercent(res, level, hz);
        return true;
    default:
        return false;
    }
}

// The block comes from malloc and passes to the provider through SetData; the callers do not free
// it afterwards. Null means out of memory, and the callers then keep the state they had.
void* CopyBlock(const DelvanResults& res) {
    void* block = std::malloc(sizeof(DelvanResults));
    if (block)
        std::memcpy(block, &res, sizeof(DelvanResults));
    return block;
}

// The limit level factors of the records' cell, read once per cell: reading them parses the
// cell's limit packs.
struct CellLevels {
    CDataCellDelvan* cell = nullptr;
    std::pair<double, double> levels{0, 0};
    std::pair<double, double> Of(CProviderDelvan* provider) {
        CDataCellDelvan* c = provider->GetCell();
        // The cell is compared by pointer, so a run of records from one cell reads the levels
        // once. A null cell is not cached: the getters are asked each time and give 0 for both
        // levels.
        if (c != cell || !cell) {
            cell = c;
            levels = {provider->GetLimitLevel(), provider->GetLimitLevelAcc()};
        }
        return levels;
    }
};

// Without a provider the series is -1, which KindOfSeries turns into kind 0, so units come out
// undefined and names empty.
int SeriesOf(INTrendProvider* asking) {
    return asking ? asking->GetLineIndex() : -1;
}

} // namespace

// --- CDelvanRecVector ---

CRecDelvan* CDelvanRecVector::NewRecord(const RecordIndexEntry& entry) {
    // Running out of memory becomes a null record instead of an exception; the loops over a
    // vector's records test for null and skip it.
    try {
        return new CRecDelvan(entry.Header, m_pCell, m_pBuffer, this, entry.Position);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// --- CRecDelvan ---

CRecDelvan::CRecDelvan(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Delvan* buffer,
                       CDelvanRecVector* vector, int64_t position)
    : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Position(position) {
    // The provider registers itself as a user of this record in its constructor, so the base part
    // of the record must be complete by now.
    m_pProvider = new CProviderDelvan(this);
}

CRecDelvan::~CRecDelvan() {
    // The provider's destructor calls RemoveUser on this record, so it has to go here, while the
    // record's members and base still exist.
    delete m_pProvider;
}

k220::PhysicalUnit CRecDelvan::GetVelocityUnit() const {
    // The units have a lock of their own because LoadData and SetVelocityUnit replace them while
    // others may read; the copy is made under the lock.
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_Velocity;
}
k220::PhysicalUnit CRecDelvan::GetAccelerationUnit() const {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_Acceleration;
}
k220::PhysicalUnit CRecDelvan::GetTemperatureUnit() const {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_Temperature;
}
k220::PhysicalUnit CRecDelvan::GetShareUnit() const {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_Share;
}
void CRecDelvan::SetVelocityUnit(const k220::PhysicalUnit& unit) {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    m_Velocity = unit;
}

bool CRecDelvan::LoadData() {
    CDataCellDelvan* cell = GetDelvanCell();
    if (!cell)
        return false;
    DynRecordHeader header{};
    DelvanResults res{};
    bool hasData = false;
    // A record stored without a result block has no values.
    if (!cell->LoadDelvanRecord(GetId(), header, res, hasData) || !hasData)
        return false;
    // The units are read once into locals, so the values are converted into exactly the units
    // noted below, even if the settings change in between. GetValueUnit takes the buffer's lock,
    // which is why it is asked before the unit lock is held.
    const k220::PhysicalUnit velocity = m_pBuffer ? m_pBuffer->GetValueUnit() : k220::UnitMmPerS;
    const k220::PhysicalUnit acceleration = g_UserGlobalSettings.Acceleration;
    const k220::PhysicalUnit temperature = g_UserGlobalSettings.Temperature;
    // Stored in mm/s, g and °C, r.m.s.
    ConvertUnitValue(res.results[0], k220::UnitMmPerS, velocity);
    ConvertUnitValue(res.results[1], k220::UnitG, acceleration);
    ConvertUnitValue(res.results[4], k220::UnitCelsius, temperature);
    {
        // The four units and the detection type change together under one lock. The type is 0
        // until a load gets this far, and FirstShownLoaded uses that to see whether the units are
        // set yet.
        std::lock_guard<std::mutex> lock(m_UnitLock);
        m_Velocity = velocity;
        m_Acceleration = acceleration;
        m_Temperature = temperature;
        m_Share = k220::UnitPercent;
        m_Detection = 1;
    }
    // The provider takes over the block. If the copy cannot be allocated the load fails, although
    // the units are already noted.
    if (void* block = CopyBlock(res)) {
        m_pProvider->SetData(block, sizeof(DelvanResults));
        return true;
    }
    return false;
}

// --- CProviderDelvan ---

CProviderDelvan::CProviderDelvan(CRecDelvan* record) : m_pRecord(record) {
    if (m_pRecord)
        m_pRecord->AddUser(this);
}

CProviderDelvan::~CProviderDelvan() {
    if (m_pRecord)
        m_pRecord->RemoveUser(this);
}

bool CProviderDelvan::LoadData() {
    return m_pRecord && m_pRecord->LoadData();
}

// Returns a private copy of the block, so a caller can work on it without holding the provider's
// data. Empty when GetData fails or the block does not have the expected size.
std::optional<DelvanResults> CProviderDelvan::GetValues() {
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size))
        return std::nullopt;
    std::optional<DelvanResults> out;
    // The size is tested before the copy, as a block of another length would be read past its end
    // or only in part.
    if (block && size == sizeof(DelvanResults)) {
        out.emplace();
        std::memcpy(&*out, block, sizeof(DelvanResults));
    }
    // GetData hands over a block that belongs to the caller; it is freed whether or not its size
    // matched.
    std::free(block);
    return out;
}

CDataCellDelvan* CProviderDelvan::GetCell() {
    return m_pRecord ? m_pRecord->GetDelvanCell() : nullptr;
}

CBuffer_Delvan* CProviderDelvan::GetBuffer() {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

double CProviderDelvan::GetLimitLevel() {
    CDataCellDelvan* cell = GetCell();
    return cell ? cell->GetLimitLevel() : 0;
}

double CProviderDelvan::GetLimitLevelAcc() {
    CDataCellDelvan* cell = GetCell();
    return cell ? cell->GetLimitLevelAcc() : 0;
}

double CProviderDelvan::GetTime() {
    return m_pRecord ? m_pRecord->GetTime() : 0;
}

// The record keeps its speed in hertz, with DBL_MAX for none. The same mark is left in the result
// on each failure, so a caller can test either the value or the return.
bool CProviderDelvan::GetSpeedIn(const k220::PhysicalUnit& unit, double& speed) {
    speed = DBL_MAX;
    if (!m_pRecord || m_pRecord->GetSpeed() == DBL_MAX)
        return false;
    double value = m_pRecord->GetSpeed();
    if (!ConvertUnitValue(value, k220::UnitHz, unit))
        return false;
    speed = value;
    return true;
}

QString CProviderDelvan::GetVelocityUnitText() {
    if (!m_pRecord)
        return UnitToText(k220::PhysicalUnit{});
    return UnitToText(m_pRecord->GetVelocityUnit()) + QLatin1Char(' ') +
           GetDetectionText(m_pRecord->GetDetectionType());
}

QString CProviderDelvan::GetAccelerationUnitText() {
    if (!m_pRecord)
        return UnitToText(k220::PhysicalUnit{});
    return UnitToText(m_pRecord->GetAccelerationUnit()) + QLatin1Char(' ') +
           GetDetectionText(m_pRecord->GetDetectionType());
}

// Unlike velocity and acceleration, a temperature is shown without a detection type.
QString CProviderDelvan::GetTemperatureUnitText() {
    return UnitToText(m_pRecord ? m_pRecord->GetTemperatureUnit() : k220::PhysicalUnit{});
}

bool CProviderDelvan::GetLimitColours(std::vector<COLORREF>& colours) {
    colours.clear();
    CBuffer_Delvan* buffer = GetBuffer();
    return buffer && buffer->GetLimitColours(colours);
}

// The buffer remembers its kind in each view, but it counts only in view 2; in the others 0 tells
// the caller that no single kind is picked out.
int CProviderDelvan::GetShownKind() {
    CBuffer_Delvan* buffer = GetBuffer();
    return buffer && buffer->GetViewType() == 2 ? buffer->GetShownKind() : 0;
}

void CProviderDelvan::SetShownKind(int kind) {
    if (CBuffer_Delvan* buffer = GetBuffer())
        buffer->SetShownKind(kind);
}

bool CProviderDelvan::IsActiveRecord() {
    CBuffer_Delvan* buffer = GetBuffer();
    return buffer && m_pRecord && buffer->GetActiveRecord() == m_pRecord;
}

bool CProviderDelvan::MakeActive() {
    CBuffer_Delvan* buffer = GetBuffer();
    return buffer && buffer->MakeActive(this);
}

bool CProviderDelvan::IsBarView() {
    CBuffer_Delvan* buffer = GetBuffer();
    return buffer && buffer->GetViewType() == 1;
}

bool CProviderDelvan::GetCellConfirmTime(double& value) {
    CDataCellDelvan* cell = GetCell();
    return cell && cell->GetCellPositiveValue(value);
}

// --- CBuffer_Delvan ---

CBuffer_Delvan::CBuffer_Delvan(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* window)
    : CBuffer_Dyn(db, params, stop, window) {
    BuildRecordVectors();
    // The buffer is the generator of its own series: the trend data keeps a pointer back to it, so
    // it must not outlive the buffer.
    m_pNTrend = std::make_unique<CBufferNTrendGenData>(static_cast<INTrendGenerator*>(this));
    m_pNTrend->SetCurrentSeries(0);
}

CBuffer_Delvan::~CBuffer_Delvan() {
    // The trend data goes first because it refers to this buffer as its generator, and the series
    // rest on the records whose vectors are given up next.
    m_pNTrend.reset();
    QueueVectors();
}

// The view's own type wins when it is 1 to 3; any other value, or no view, falls back to the user
// setting.
int CBuffer_Delvan::GetViewType() {
    const GraphView* view = GetGraphView();
    if (view && view->ViewType >= 1 && view->ViewType <= 3)
        return view->ViewType;
    return g_UserGlobalSettings.DelvanViewType;
}

void CBuffer_Delvan::SetViewType(int type) {
    // A type outside 1 to 3 is stored as 0, which hands the choice back to the user setting:
    // SetViewType(5) stores 0 and GetViewType then returns the global type.
    if (GraphView* view = GetGraphView())
        view->ViewType = type >= 1 && type <= 3 ? type : 0;
}

k220::PhysicalUnit CBuffer_Delvan::GetValueUnit() {
    // The lock has to be recursive: FirstShownLoaded holds it while it loads a record, and the
    // record's LoadData comes back here for the unit.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The unit is resolved on first use, from the view and then from the settings, and is kept. A
    // later change of the velocity setting therefore does not reach a buffer that has its unit
    // already.
    if (k220::IsUnitUndefined(m_ValueUnit)) {
        const GraphView* view = GetGraphView();
        m_ValueUnit = view ? view->ViewUnit : k220::PhysicalUnit{};
        if (k220::IsUnitUndefined(m_ValueUnit))
            m_ValueUnit = g_UserGlobalSettings.Velocity;
    }
    return m_ValueUnit;
}

void CBuffer_Delvan::SetValueUnit(const k220::PhysicalUnit& unit) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Set before the loop, so that a record loaded from now on is already in the new unit and the
    // comparison below skips it.
    m_ValueUnit = unit;
    for (CDelvanRecVector* vector : m_Vectors) {
        // Held over the whole loop, so that the count stays valid for the indexes.
        std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
        int64_t count = 0;
        if (!vector->GetCount(count))
            continue;
        for (int64_t i = 0; i < count; ++i) {
            CRecDelvan* record = nullptr;
            if (!vector->GetRecord(i, record) || !record)
                continue;
            CProviderDelvan* provider = record->GetProvider();
            // A block not in memory is read again in the new unit.
            if (!provider || !provider->IsLoaded() || k220::UnitsEqual(record->GetVelocityUnit(), unit))
                continue;
            std::optional<DelvanResults> res = provider->GetValues();
            if (!res)
                continue;
            // The source is the record's own unit and not the buffer's former one, because that is
            // the unit its block was really converted to.
            ConvertUnitValue(res->results[0], record->GetVelocityUnit(), unit);
            // The block and the unit are replaced together. When the copy fails both stay old, so
            // they still match and a later call can convert them.
            if (void* block = CopyBlock(*res)) {
                provider->SetData(block, sizeof(DelvanResults));
                record->SetVelocityUnit(unit);
            }
        }
    }
    if (GraphView* view = GetGraphView())
        view->ViewUnit = m_ValueUnit;
}

// View 1 lists the active record alone; views 2 and 3 list the first vector's records in index
// order. The providers and trend values follow this order.
bool CBuffer_Delvan::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    const int view = GetViewType();
    if (view == 1) {
        if (CRecDelvan* record = GetActiveRecord())
            m_Shown.push_back(record);
        return true;
    }
    if ((view == 2 || view == 3) && m_pActive && !m_Vectors.empty()) {
        CDelvanRecVector* vector = m_Vectors.front();
        std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
        int64_t count = 0;
        vector->GetCount(count);
        m_Shown.reserve(size_t(count));
        for (int64_t i = 0; i < count; ++i) {
            // A stop leaves the list partly filled. GetProviders then returns false without any
            // provider, so the list has to be built again before it is used.
            if (IsStopRequested())
                return false;
            CRecDelvan* record = nullptr;
            if (vector->GetRecord(i, record) && record)
                m_Shown.push_back(record);
        }
    }
    return true;
}

// In view 2 the chosen kind applies whatever the index is. In view 3 the index counts the kinds:
// series 0 is kind 1 and series 6 is kind 7, speed. 0 means no kind.
int CBuffer_Delvan::KindOfSeries(int series) {
    if (series < 0)
        return 0;
    switch (GetViewType()) {
    case 2:
        return m_ShownKind >= 1 && m_ShownKind <= kKinds ? m_ShownKind : 0;
    case 3:
        return series < kKinds ? series + 1 : 0;
    default:
        return 0;
    }
}

// Has to agree with KindOfSeries: each index below this count must give a kind from 1 to 7.
int CBuffer_Delvan::GetTrendCount() {
    switch (GetViewType()) {
    case 2:
        return m_ShownKind >= 1 && m_ShownKind <= kKinds ? 1 : 0;
    case 3:
        return kKinds;
    default:
        return 0;
    }
}

bool CBuffer_Delvan::ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) {
    values.clear();
    if (series < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int kind = KindOfSeries(series);
    double factor = 1, offset = 0;
    // Fetched once for the whole series. With revolutions per minute as the speed setting the
    // factor is 60, so 25 Hz becomes 25 * 60 + 0 = 1500. Without a conversion the speed stays in
    // hertz.
    if (!k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, factor, offset)) {
        factor = 1;
        offset = 0;
    }
    CellLevels levels;
    // One entry per shown record, at the same index as in m_Shown and in the colours. The entries
    // are built aside, so a stop leaves the caller's list empty and not half filled.
    std::vector<MeasValue> out(m_Shown.size());
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        if (IsStopRequested())
            return false;
        MeasValue& v = out[i];
        InitMeasValue(v);
        SetMeasValueType(v, flag == 1 ? 2 : 1);
        CRecDelvan* record = m_Shown[i];
        CProviderDelvan* provider = record ? record->GetProvider() : nullptr;
        if (!provider)
            continue;
        // The time is set before the block is read, so a record without values keeps its place on
        // the time axis.
        SetRecordTimeMs(v, record->GetTime());
        const std::optional<DelvanResults> res = provider->GetValues();
        if (!res)
            continue;
        // The velocity level is enough here. Kinds 1 and 2 show the measured velocity and
        // acceleration, not their shares, so KindShare is not reached for the bearing kind and its
        // acceleration level can be 0.
        const double level = levels.Of(provider).first;
        const double speed = record->GetSpeed();
        double share = 0;
        if (kind == 1)
            SetMeasValueMain(v, res->results[0]);
        else if (kind == 2)
            SetMeasValueMain(v, res->results[1]);
        else if (kind == 7)
            SetMeasValueMain(v, speed == DBL_MAX ? 0 : speed * factor + offset);
        else if (KindShare(kind, *res, level, 0, speed, share))
            SetMeasValueMain(v, share);
    }
    values = std::move(out);
    return true;
}

bool CBuffer_Delvan::ReadTrendColours(int series, std::vector<COLORREF>& colours, int reserved) {
    (void)reserved;
    // The colour follows the share class for each kind from 1 to 6, also for kinds 1 and 2, whose
    // points show a measured value. Speed has no share and the bar view has no series, so both
    // return false and leave the list empty.
    colours.clear();
    if (series < 0 || GetViewType() == 1)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int kind = KindOfSeries(series);
    if (kind == 7)
        return false;
    std::vector<COLORREF> limits;
    // Three colours are required because index 2 is used below; with more, the rest are ignored.
    const bool haveLimits = GetLimitColours(limits) && limits.size() >= 3;
    CellLevels levels;
    // Records without a block, and all records when there are no limit colours, keep the plain
    // signal colour.
    std::vector<COLORREF> out(m_Shown.size(), g_GraphStyleSet.clrSignal);
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        if (IsStopRequested())
            return false;
        CRecDelvan* record = m_Shown[i];
        CProviderDelvan* provider = record ? record->GetProvider() : nullptr;
        if (!provider)
            continue;
        const std::optional<DelvanResults> res = provider->GetValues();
        if (!res)
            continue;
        double share = 0;
        const std::pair<double, double> level = levels.Of(provider);
        // The kind is the same for the whole series, so a failure here means kind 0, and the call
        // ends instead of skipping one record.
        if (!KindShare(kind, *res, level.first, level.second, record->GetSpeed(), share))
            return false;
        if (!haveLimits)
            continue;
        // The comparisons are strict: a share of 70 takes the third colour, 50 the second and 20
        // the first, and a share exactly on a threshold falls into the lower class.
        out[i] = share > kUpperThird ? limits[2] : share > kLowerThird ? limits[1] : limits[0];
    }
    colours = std::move(out);
    return true;
}

CRecDelvan* CBuffer_Delvan::FirstShownLoaded() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CRecDelvan* first = m_Shown.empty() ? nullptr : m_Shown.front();
    // Loading fixes the record's units.
    if (first && first->GetDetectionType() == 0 && first->GetProvider())
        first->GetProvider()->GetValues();
    return first;
}

k220::PhysicalUnit CBuffer_Delvan::UnitOfKind(int kind) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The first shown record speaks for the whole list, since loading and SetValueUnit bring the
    // velocities to the buffer's one unit. With an empty list, as before the first GetProviders,
    // the unit is undefined.
    CRecDelvan* first = FirstShownLoaded();
    if (!first)
        return k220::PhysicalUnit{};
    switch (kind) {
    case 1:
        return first->GetVelocityUnit();
    case 2:
        return first->GetAccelerationUnit();
    case 3:
    case 4:
    case 5:
    case 6:
        return first->GetShareUnit();
    case 7:
        // Taken from the settings and not from the record, to match the conversion in
        // ReadTrendValues.
        return g_UserGlobalSettings.Speed;
    default:
        return k220::PhysicalUnit{};
    }
}

k220::PhysicalUnit CBuffer_Delvan::GetSeriesUnitOf(int series) {
    return UnitOfKind(KindOfSeries(series));
}

k220::PhysicalUnit CBuffer_Delvan::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    unit = GetSeriesUnitOf(SeriesOf(asking));
    return unit;
}

int CBuffer_Delvan::GetTrendPhaseType() {
    return g_UserGlobalSettings.PhaseType;
}

QString CBuffer_Delvan::GetSeriesNameOf(int series) {
    const QString name = KindName(KindOfSeries(series));
    return name.isEmpty() ? QString() : QLatin1Char('[') + name + QLatin1Char(']');
}

QString CBuffer_Delvan::GetTrendAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
    (void)window;
    text = GetSeriesNameOf(SeriesOf(asking));
    return text;
}

bool CBuffer_Delvan::GetTrendColor(int series, COLORREF& colour) {
    return series >= 0 && KindColour(series + 1, colour);
}

QString CBuffer_Delvan::GetAxisTitleOf(int series) {
    const int kind = series + 1;
    if (series < 0 || kind > kKinds)
        return QString();
    // Held across the test and UnitOfKind, so the list cannot be emptied between the two.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Shown.empty())
        return QString();
    return KindName(kind) + QStringLiteral(" [") + UnitToText(UnitOfKind(kind)) + QLatin1Char(']');
}

QString CBuffer_Delvan::GetTrendLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
    (void)window;
    text = GetAxisTitleOf(SeriesOf(asking));
    return text;
}

bool CBuffer_Delvan::GetCellConfirmTime(double& value) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_pActive && m_pActive->GetCell() && m_pActive->GetCell()->GetCellPositiveValue(value);
}

int CBuffer_Delvan::GetTrendAux() {
    double value = 0;
    return GetCellConfirmTime(value) ? 1 : 0;
}

bool CBuffer_Delvan::GetLimitColours(std::vector<COLORREF>& colours) {
    colours.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The active vector's cell may be missing or of another type; the cast gives null for both and
    // the call fails.
    auto* cell = m_pActive ? dynamic_cast<CDataCellDelvan*>(m_pActive->GetCell()) : nullptr;
    if (!cell)
        return false;
    std::vector<SeverityRec> states;
    // Fewer than three states cannot cover the three share classes, so the fixed colours replace
    // them as a whole.
    if (cell->GetDefaultAlarmStates(states) && states.size() > 2) {
        for (const SeverityRec& s : states)
            colours.push_back(COLORREF(s.Color));
    } else {
        colours.assign(std::begin(kFallbackColours), std::end(kFallbackColours));
    }
    return true;
}

bool CBuffer_Delvan::SetupUnitScales(CNUnitScales* scales) {
    if (!scales)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    double speedMax = -DBL_MAX, velocityMax = -DBL_MAX, accelerationMax = -DBL_MAX;
    // The blocks are kept from the first pass, so the second pass does not copy each one out of
    // its provider again.
    std::vector<std::optional<DelvanResults>> blocks;
    blocks.reserve(m_Shown.size());
    for (CRecDelvan* record : m_Shown) {
        const double s = record ? record->GetSpeed() : DBL_MAX;
        // DBL_MAX, the mark for no speed, must not become the maximum, and negative speeds are
        // passed over as well.
        if (s >= 0 && s < DBL_MAX && s >= speedMax)
            speedMax = s;
        CProviderDelvan* provider = record ? record->GetProvider() : nullptr;
        blocks.push_back(provider ? provider->GetValues() : std::nullopt);
        if (const auto& res = blocks.back()) {
            // The tops start at three times these two results. With results[2] at 2 the velocity
            // top starts at 6: values of 4 and 5 leave it there, while a value of 7 raises it to 7
            // and asks for a margin.
            velocityMax = std::max(velocityMax, 3 * res->results[2]);
            accelerationMax = std::max(accelerationMax, 3 * res->results[3]);
        }
    }
    bool velocityMargin = false, accelerationMargin = false;
    for (const auto& res : blocks) {
        if (!res)
            continue;
        // Equality counts too, so that a point lying exactly on the top edge also gets the margin.
        if (res->results[0] >= velocityMax) {
            velocityMax = res->results[0];
            velocityMargin = true;
        }
        if (res->results[1] >= accelerationMax) {
            accelerationMax = res->results[1];
            accelerationMargin = true;
        }
    }
    // No block could be read, so there is nothing to scale; the caller's scales are left as they
    // were.
    if (velocityMax == -DBL_MAX || accelerationMax == -DBL_MAX)
        return false;
    const k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
    // DBL_MAX now marks that no record has a speed. It must not be converted, and the speed scale
    // then stays at 0 to 1.
    if (speedMax == -DBL_MAX)
        speedMax = DBL_MAX;
    else if (!k220::UnitsEqual(speedUnit, k220::UnitHz))
        ConvertUnitValue(speedMax, k220::UnitHz, speedUnit);
    CScale velocity, acceleration, speed, share;
    velocity.SetRange(0, velocityMax);
    acceleration.SetRange(0, accelerationMax);
    speed.SetRange(0, 1);
    share.SetRange(0, 100);
    if (velocityMargin)
        velocity.SetRangeWithMargin(0, DBL_MAX);
    if (accelerationMargin)
        acceleration.SetRangeWithMargin(0, DBL_MAX);
    if (speedMax < DBL_MAX) {
        speed.SetRange(0, speedMax);
        speed.SetRangeWithMargin(0, DBL_MAX);
    }
    // The scales are set per unit, so the kinds shown as a share have one common range of 0 to
    // 100.
    scales->SetScaleForUnit(GetValueUnit(), velocity, false);
    scales->SetScaleForUnit(g_UserGlobalSettings.Acceleration, acceleration, false);
    scales->SetScaleForUnit(speedUnit, speed, false);
    scales->SetScaleForUnit(k220::UnitPercent, share, false);
    return true;
}

void CBuffer_Delvan::SetKindFromSeries(INTrendProvider* series) {
    // The reverse of the view 3 mapping in KindOfSeries: the series with index 4 selects kind 5.
    if (series)
        m_ShownKind = series->GetLineIndex() + 1;
}

namespace {
// The order in which the kinds are stepped through, which is not the numeric one: speed follows
// the bearing kind, so the step after 2 is 7.
constexpr int kKindCycle[CBuffer_Delvan::kKinds] = {1, 2, 7, 3, 4, 5, 6};

int StepKind(int kind, int step) {
    const int* at = std::find(std::begin(kKindCycle), std::end(kKindCycle), kind);
    // A kind outside the cycle, such as 0, starts at kind 1 in either direction.
    if (at == std::end(kKindCycle))
        return 1;
    const int n = CBuffer_Delvan::kKinds;
    // Adding n keeps the dividend from going negative on a step back: kind 1 is at index 0, (0 - 1
    // + 7) % 7 is 6, and the result is kind 6. A step forward from there gives (6 + 1 + 7) % 7 =
    // 0, kind 1 again.
    return kKindCycle[(int(at - kKindCycle) + step + n) % n];
}
} // namespace

void CBuffer_Delvan::NextKind() {
    m_ShownKind = StepKind(m_ShownKind, 1);
}

void CBuffer_Delvan::PreviousKind() {
    m_ShownKind = StepKind(m_ShownKind, -1);
}

bool CBuffer_Delvan::GetProviders(std::vector<IDataProvider*>& providers) {
    providers.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The list is rebuilt before the series are asked for, because their count, values and colours
    // rest on the view and on this list.
    if (!BuildDisplayList())
        return false;
    const int view = GetViewType();
    CRecDelvan* active = GetActiveRecord();
    // View 2 shows the active record beside its trend, so its provider comes first and the series
    // follow. View 3 has the series alone, and none of them without an active record.
    if ((view == 1 || view == 2) && active)
        providers.push_back(active->GetProvider());
    if (view == 2 || (view == 3 && active)) {
        std::vector<INTrendProvider*> series;
        m_pNTrend->GetSeriesProviders(series);
        providers.insert(providers.end(), series.begin(), series.end());
    }
    return true;
}

void CBuffer_Delvan::StepSeries(int step) {
    std::vector<INTrendProvider*> series;
    if (!m_pNTrend->GetSeriesProviders(series) || series.empty())
        return;
    const auto active = std::find_if(series.begin(), series.end(),
                                     [](INTrendProvider* p) { return p && p->IsActiveSeries(); });
    int index = 0;
    // Unlike the kinds, the series do not wrap round: with seven series and the last one active, a
    // step forward gives 7, which is cut back to 6. Without an active series the first one is
    // taken.
    if (active != series.end())
        index = std::clamp(int(active - series.begin()) + step, 0, int(series.size()) - 1);
    series[size_t(index)]->MakeActiveSeries();
}

void CBuffer_Delvan::SelectNextSeries() {
    StepSeries(1);
}

void CBuffer_Delvan::SelectPreviousSeries() {
    StepSeries(-1);
}

bool CBuffer_Delvan::HasNextSeries() {
    std::vector<INTrendProvider*> series;
    // Also true when no series is active; a step then selects the first one.
    return m_pNTrend->GetSeriesProviders(series) && !series.empty() && !series.back()->IsActiveSeries();
}

bool CBuffer_Delvan::HasPreviousSeries() {
    std::vector<INTrendProvider*> series;
    return m_pNTrend->GetSeriesProviders(series) && !series.empty() && !series.front()->IsActiveSeries();
}

bool CBuffer_Delvan::InvalidateSeries() {
    std::vector<INTrendProvider*> series;
    if (!m_pNTrend->GetSeriesProviders(series))
        return false;
    // The providers stay as they are; only their points are dropped.
    for (INTrendProvider* p : series)
        p->ClearPoints();
    return true;
}

bool CBuffer_Delvan::MakeActive(CProviderDelvan* provider) {
    // The provider, its record and its vector are all checked before anything changes, so a failed
    // check leaves the active record as it was.
    CRecDelvan* record = provider ? provider->GetRecord() : nullptr;
    CDelvanRecVector* vector = record ? record->GetVector() : nullptr;
    if (!vector)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int64_t count = 0;
    vector->GetCount(count);
    m_pActive = vector;
    // The id in the graph parameters must follow the active vector, so that both name the same
    // cell.
    if (m_pParams && vector->GetCell())
        m_pParams->ActiveCell = vector->GetCell()->GetId();
    return vector->SetCurrentRecord(record);
}
