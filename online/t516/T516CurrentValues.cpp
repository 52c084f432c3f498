// The current values of a T516 unit: the newest results of the measurements that someone looks
// at, published into the cells' current-value slots every refresh period.
#include "core/FormatString.h"
#include "core/TickSource.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "online/t516/T516Records.h"
#include "online/t516/T516Unit.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using Index = std::map<QString, T516Assignment*>;

// A missing database or cell makes the call a no-op, so callers may pass an entry's source cell
// unchecked. A state carries no value, hence the undefined unit.
void SetState(I_Db* db, CDataCell* cell, int32_t state, const QString& text = QString()) {
    if (db && cell)
        db->SetCellMeasureNowState(cell, state, text, kUndefinedUnit);
}

// Calls the database at once instead of queueing, so it belongs outside the unit lock; the loop
// uses it once, before its first wait.
void SetStateAll(I_Db* db, const Index& index, int32_t state) {
    for (const auto& [name, entry] : index)
        if (entry)
            SetState(db, entry->sourceCell, state);
}

// These are the types of the first case group in Publish. A type added there but not here would
// lose its value whenever the status word is non-zero.
bool IsScalarType(int32_t t) {
    return (t >= 1 && t <= 6) || t == 20 || t == 48;
}

// Cells that carry whole arrays. Unless such a cell qualifies in another way, the loop requests
// its measurement only while somebody waits for it.
bool IsArrayCell(const CDataCell* cell) {
    return cell->IsTimeType() || cell->IsSpecType() || cell->IsOrderType() || cell->IsOrbit();
}

// The state of a non-zero status word; text only for a word without a known error bit.
int32_t StatusState(uint32_t s, QString& text) {
    struct Rule {
        uint32_t mask;
        int32_t state;
    };
    // The order is the priority, because the first rule with a matching bit wins. A word of 0x2004
    // has bits 13 and 2 set and gives state 7, not 3.
    static constexpr Rule kRules[] = {
        {1u << 13, 7},  {0x2Cu, 3},     {0x13u, 8},     {1u << 7, 9},   {1u << 8, 10},  {1u << 17, 13},
        {1u << 18, 12}, {1u << 20, 15}, {1u << 19, 14}, {1u << 22, 16}, {1u << 21, 18}, {1u << 23, 17},
    };
    for (const Rule& r : kRules)
        if (s & r.mask)
            return r.state;
    // No rule matched: 0x40 alone, for example, gives state 2 and the text Status:0x00000040.
    text = FormatString(QStringLiteral("Status:0x%08x"), s);
    return 2;
}

float Angle360(float degrees) {
    // The extreme values mark a missing angle and must come out unchanged; fmod would turn FLT_MAX
    // into an ordinary looking angle.
    if (degrees >= FLT_MAX || degrees <= -FLT_MAX || std::isnan(degrees))
        return degrees;
    // fmod keeps the sign of its argument: 725 gives 5, while -90 stays -90 and is then lifted to
    // 270.
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// The record header is packed: its fields are copied out (float(h.Max1)) before std::min and
// std::max bind references to them.
// What the loop publishes while it holds the unit lock, handed to the cells once it is released:
// publishing calls the cells' waiters, and a waiter may ask the unit something.
class Deferred {
public:
    explicit Deferred(I_Db* db) : m_db(db) {}
    // The closure holds copies of the pointers and the text instead of a reference to the caller's
    // data, which is gone by the time Run makes the call.
    void State(CDataCell* cell, int32_t state, const QString& text = QString()) {
        if (m_db && cell)
            m_calls.push_back([db = m_db, cell, state, text] { SetState(db, cell, state, text); });
    }
    // There is no null check on the cell as in State; the loop drops entries without a source cell
    // before they reach the publisher.
    void Value(CDataCell* cell, int32_t state, const MeasValue& v, const k220::PhysicalUnit& pu) {
        m_calls.push_back([db = m_db, cell, state, v, pu] { db->SetCellMeasureNowValue(cell, state, v, pu); });
    }
    void Record(CDataCell* cell, int32_t state, const DynRecordHeader& h, const k220::PhysicalUnit& pu,
                std::vector<uint8_t> items) {
        // The closure owns the bytes, so the pointer handed to the database is still valid when
        // Run makes the call, long after the publisher's vector has ended.
        m_calls.push_back([db = m_db, cell, state, h, pu, items = std::move(items)] {
            db->SetCellMeasureNowRecord(cell, state, h, pu, items.data(), int32_t(items.size()));
        });
    }
    // Reads the source cells now, while the lock keeps the entries alive. The queued calls hold
    // cells and never touch an assignment.
    void StateAll(const Index& index, int32_t state) {
        for (const auto& [name, entry] : index)
            if (entry)
                State(entry->sourceCell, state);
    }
    // Without the unit lock.
    void Run() {
        // Calls go out in the order they were queued, so the last one for a cell decides what it
        // shows.
        for (const auto& call : m_calls)
            call();
        // Releases the record bytes and makes a second Run do nothing.
        m_calls.clear();
    }

private:
    I_Db* m_db;
    std::vector<std::function<void()>> m_calls;
};

// Item sizes of 5, 9 and 21 bytes leave the floats unaligned, so they are copied bytewise. The
// caller must have sized the buffer to hold offset plus the value.
template <typename T> void Put(std::vector<uint8_t>& out, size_t offset, T v) {
    std::memcpy(out.data() + offset, &v, sizeof v);
}

// Turns refreshed results into queued calls. It holds references only and must be used while the
// unit lock is held, because it reads the assignments and their measurements.
struct Publisher {
    CT516_Unit& unit;
    Deferred& out;

    // Fields not set here start at zero; the cases of Publish add the extremes, the step and the
    // speed where their type has them.
    DynRecordHeader Header(CT500ClientMeas& meas, int32_t count) const {
        DynRecordHeader h{};
        h.Time = platform::FileTimeToTicks(meas.GetMeasTime());
        h.ItemCount = count;
        h.RedVal = -1.0;
        h.Instrument = unit.InstrumentCode();
        return h;
    }

    static k220::PhysicalUnit UnitOf(CT500ClientMeas& meas) {
        k220::PhysicalUnit pu{};
        // Overwrites whatever the failed call may have left in the unit.
        if (!meas.GetSetupUnit(pu))
            pu = kUndefinedUnit;
        return pu;
    }

    // State 5 goes with a result whose status word is zero. The bytes are moved out, so the
    // caller's vector is empty afterwards.
    void Record(CDataCell* cell, CT500ClientMeas& meas, const DynRecordHeader& h,
                std::vector<uint8_t>& items) const {
        out.Record(cell, 5, h, UnitOf(meas), std::move(items));
    }

    // The type is that of the value, not of the cell: cell types 14 and 34 pass 2, and cell type
    // 17 passes 3.
    MeasValue Value(CT500ClientMeas& meas, int type) const {
        MeasValue v;
        InitMeasValue(v);
        SetMeasValueType(v, type);
        v.time = platform::FileTimeToTicks(meas.GetMeasTime());
        SetMeasValueInstrType(v, unit.InstrumentCode());
        return v;
    }

    void PublishValue(CDataCell* cell, CT500ClientMeas& meas, const MeasValue& v) const {
        out.Value(cell, 5, v, UnitOf(meas));
    }

    // Decides in a fixed order: no value gives state 2, a non-zero status gives the state of its
    // bits, and only then does the cell type choose how the result is read. The entry must have a
    // source cell and a measurement.
    void Publish(T516Assignment& entry) const {
        CDataCell* cell = entry.sourceCell;
        // Used for converting speeds only; states and values still go to the source cell.
        CDataCell* valueCell = entry.valueCell ? entry.valueCell : cell;
        CT500ClientMeas& meas = *entry.meas;
        if (!meas.HasValue()) {
            out.State(cell, 2);
            return;
        }
        const int32_t type = cell->GetDataType();
        if (const uint32_t status = meas.GetStatus(); status != 0) {
            QString text;
            const int32_t state = StatusState(status, text);
            double scalar = 0;
            // States 7 and 17 are shown without a number. For the other states a scalar is still
            // shown beside the state, and if none can be made the state goes out alone with its
            // text.
            if (state != 7 && state != 17 && IsScalarType(type) && meas.GetScalar(scalar)) {
                MeasValue v;
                k220::PhysicalUnit pu{};
                if (MakeStaticCurrentValue(entry, meas, unit, v, pu)) {
                    out.Value(cell, state, v, pu);
                    return;
                }
            }
            out.State(cell, state, text);
            return;
        }
        const double speed = meas.GetSpeedHz();
        const double cellSpeed = valueCell->MachineSpeedToCellSpeed(speed);
        switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 20:
        case 48: {
            MeasValue v;
            k220::PhysicalUnit pu{};
            if (!MakeStaticCurrentValue(entry, meas, unit, v, pu))
                return; // state 2 set
            // The result of this type is itself a speed, so the main value is replaced by the
            // converted one. A missing speed, DBL_MAX, is shown as 0 because converting it would
            // yield a meaningless number.
            if (type == 6) {
                double scalar = 0;
                meas.GetScalar(scalar);
                SetMeasValueMain(v, scalar >= DBL_MAX ? 0.0 : valueCell->MachineSpeedToCellSpeed(scalar));
            }
            out.Value(cell, 5, v, pu);
            return;
        }
        case 14:
        case 34: {
            double first = 0, second = 0;
            if (!meas.GetValuePair(true, first, second)) {
                out.State(cell, 2);
                return;
            }
            MeasValue v = Value(meas, 2);
            SetMeasValueMain(v, first);
            SetMeasValueSecond(v, second);
            // Type 14 keeps the machine speed and flags the value when its second part is missing;
            // type 34 takes the speed converted for the cell.
            if (type == 14) {
                if (second >= DBL_MAX)
                    v.flags |= MEAS_FLAG_INVALID;
                SetMeasValueSpeed(v, speed);
            } else {
                SetMeasValueSpeed(v, cellSpeed);
            }
            PublishValue(cell, meas, v);
            return;
        }
        case 17: {
            double a = 0, b = 0;
            if (!meas.GetWidenedPair(a, b)) {
                out.State(cell, 2);
                return;
            }
            MeasValue v = Value(meas, 3);
            SetMeasValueComponent(v, 0, a);
            SetMeasValueComponent(v, 1, b);
            SetMeasValueSpeed(v, cellSpeed);
            PublishValue(cell, meas, v);
            return;
        }
        case 9:
        case 10:
        case 15:
        case 44: {
            std::vector<float> values;
            std::vector<uint8_t> flags;
            int32_t n = 0;
            if (!meas.GetFloatsAndBytes(values, flags, n)) {
                out.State(cell, 2);
                return;
            }
            // The reported count may exceed the array that came, and the loop below indexes up to
            // n.
            n = std::min<int32_t>(n, int32_t(values.size()));
            DynRecordHeader h = Header(meas, n);
            // Starting from the opposite extremes lets the first sample set both. With no samples
            // they stay as they are, the minimum above the maximum.
            h.Min1 = FLT_MAX;
            h.Max1 = -FLT_MAX;
            // Five bytes an item, the float and then its flag byte: 3 samples take 15 bytes and
            // the last starts at byte 10.
            std::vector<uint8_t> items(size_t(n) * 5, 0);
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = size_t(i);
                Put(items, k * 5, values[k]);
                // A flag array that is too short leaves the remaining samples unflagged.
                items[k * 5 + 4] = k < flags.size() && flags[k] == 1 ? 1 : 0;
                h.Min1 = std::min(float(h.Min1), values[k]);
                h.Max1 = std::max(float(h.Max1), values[k]);
            }
            h.DataStep = T516SetupDataStep(meas);
            h.Speed = cellSpeed;
            Record(cell, meas, h, items);
            return;
        }
        case 7:
        case 8:
        case 29:
        case 36:
        case 37:
        case 38:
        case 45: {
            std::vector<float> first, second, third, fourth;
            int32_t n = 0;
            uint64_t aux = 0;
            if (!meas.GetFloatChannels(first, second, third, fourth, n, aux)) {
                out.State(cell, 2);
                return;
            }
            n = std::min<int32_t>(n, int32_t(first.size()));
            // The angles go along only if they cover all n lines. Items are then 9 bytes instead
            // of 5, so 100 lines make 900 or 500 bytes, with the last byte of each left at zero.
            const bool pairs = !fourth.empty() && int32_t(fourth.size()) >= n;
            const size_t size = pairs ? 9 : 5;
            DynRecordHeader h = Header(meas, n);
            // Only the maximum is tracked for these types; the minimum stays at the header's zero.
            h.Max1 = -FLT_MAX;
            std::vector<uint8_t> items(size_t(n) * size, 0);
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = size_t(i);
                Put(items, k * size, first[k]);
                if (pairs)
                    Put(items, k * size + 4, Angle360(fourth[k]));
                h.Max1 = std::max(float(h.Max1), first[k]);
            }
            h.DataStep = T516SetupDataStep(meas);
            h.Speed = cellSpeed;
            Record(cell, meas, h, items);
            return;
        }
        case 12: {
            std::vector<float> x, y;
            std::vector<uint8_t> flags;
            int32_t n = 0;
            if (!meas.GetTwoFloatArraysAndBytes(x, y, flags, n)) {
                out.State(cell, 2);
                return;
            }
            // Both coordinates are needed for a point, so the shortest of the three counts wins.
            // The flags do not limit it.
            n = std::min<int32_t>({n, int32_t(x.size()), int32_t(y.size())});
            DynRecordHeader h = Header(meas, n);
            h.Min1 = h.Min2 = FLT_MAX;
            h.Max1 = h.Max2 = -FLT_MAX;
            std::vector<uint8_t> items(size_t(n) * 9, 0);
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = size_t(i);
                Put(items, k * 9, x[k]);
                Put(items, k * 9 + 4, y[k]);
                items[k * 9 + 8] = k < flags.size() && flags[k] == 1 ? 1 : 0;
                h.Min1 = std::min(float(h.Min1), x[k]);
                h.Min2 = std::min(float(h.Min2), y[k]);
                h.Max1 = std::max(float(h.Max1), x[k]);
                h.Max2 = std::max(float(h.Max2), y[k]);
            }
            h.DataStep = T516SetupDataStep(meas);
            h.Speed = cellSpeed;
            Record(cell, meas, h, items);
            return;
        }
        case 13:
        case 39: {
            std::vector<float> amplitude, second, third, phase;
            int32_t n = 0;
            if (!meas.GetFloatQuad(amplitude, second, third, phase, n)) {
                // Without a usable speed, negative or DBL_MAX, the cell shows state 4 instead of
                // 2, which separates a missing speed from missing data.
                out.State(cell, speed >= 0 && speed != DBL_MAX ? 2 : 4);
                return;
            }
            n = std::min<int32_t>(n, int32_t(amplitude.size()));
            std::vector<uint8_t> items;
            int32_t count = 0;
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = size_t(i);
                // Unmeasured lines are left out, so the item count can be lower than n. Each kept
                // item therefore carries its own order.
                if (amplitude[k] == FLT_MAX)
                    continue;
                // The layout is amplitude at 0, phase at 4, order at 16 and the flag for a missing
                // phase at 20; bytes 8 to 15 stay zero.
                std::vector<uint8_t> item(21, 0);
                Put(item, 0, amplitude[k]);
                const float ph = k < phase.size() ? phase[k] : FLT_MAX;
                Put(item, 4, ph == FLT_MAX ? 0.f : Angle360(ph));
                // Index 0 stands for order 0.5, the others for their own number. Four lines with
                // the second missing give the orders 0.5, 2 and 3.
                Put(item, 16, i == 0 ? 0.5f : float(i));
                item[20] = ph == FLT_MAX ? 1 : 0;
                items.insert(items.end(), item.begin(), item.end());
                ++count;
            }
            // Made after the loop, because the count is known only now.
            DynRecordHeader h = Header(meas, count);
            h.DataStep = T516SetupDataStep(meas);
            h.Speed = speed;
            Record(cell, meas, h, items);
            return;
        }
        default:
            return;
        }
    }
};

} // namespace

// Runs until it is told to stop. Each pass waits, connects if needed, and then under the unit lock
// picks the measurements, refreshes them and queues the results, which go to the cells after the
// lock is released.
void CT516_Unit::CurrentValuesLoop() {
    const QString name = GetName();
    I_Db* db = GetDatabase();
    if (!IsEnabled()) {
        WriteExtLog(QStringLiteral("Unit ") + name + QStringLiteral(" not Enabled"));
        return;
    }
    Index index;
    if (!BuildMeasurementIndex(index)) {
        WriteExtLog(QStringLiteral("Unit ") + name + QStringLiteral(" err get meas map"));
        return;
    }
    SetStateAll(db, index, 0);
    // A configuration upload on another thread rebuilds the assignments; the index is taken
    // again from the list under the unit lock, so that it never points at a freed entry.
    auto reindex = [this, &index] {
        // The unit lock must be held, both here and for as long as the entries are used. If two
        // entries share a setup name, the later one replaces the earlier.
        index.clear();
        for (const auto& entry : m_Assignments)
            if (entry)
                index[GetMeasSetupNameW(entry->setup)] = entry.get();
    };
    auto setAll = [&](int32_t state) {
        Deferred out(db);
        {
            std::lock_guard lock(m_UnitLock);
            reindex();
            out.StateAll(index, state);
        }
        out.Run();
    };
    // At least 1 ms: a negative setting cast to unsigned would otherwise become a wait of weeks.
    const uint32_t refreshMs = uint32_t(std::max(1, g_UserGlobalSettings.GetOnlineRefreshMsec()));
    for (;;) {
        // The wait opens the pass, so a failed connection, which continues from below, is retried
        // after a full period and not in a tight loop.
        if (WaitForCurrentValuesStop(refreshMs)) {
            setAll(0);
            Disconnect();
            return;
        }
        if (!IsConnected()) {
            if (!Connect()) {
                WriteExtLog(QStringLiteral("Unit ") + name + QStringLiteral(" connect err"));
                setAll(1);
                continue;
            }
            BuildMeasurementIndex(index);
            // Clears the state 1 that failed connection attempts left in the cells.
            setAll(0);
            WriteExtLog(QStringLiteral("Unit ") + name + QStringLiteral(" connected"));
        }
        Deferred out(db);
        {
            // Held through the refresh too, since the requests are plain pointers into the
            // assignments.
            std::lock_guard lock(m_UnitLock);
            reindex();
            std::vector<T516Assignment*> requests;
            for (const auto& [measName, entry] : index) {
                CDataCell* cell = entry->sourceCell;
                if (!cell || !entry->meas)
                    continue;
                // Single values, centre lines and APS cells are always wanted; arrays need a
                // waiter. The others get state 6 and cost no request.
                const bool qualifies = cell->IsSingleValue() || cell->IsCenterLine() || cell->IsAPS() ||
                                       (IsArrayCell(cell) && cell->HasMeasureNowWaiters());
                if (!qualifies) {
                    out.State(cell, 6);
                    continue;
                }
                bool found = false;
                // State 7 needs a definite answer that the measurement is absent. If the call
                // returns false, the measurement is requested all the same.
                if (HasMeasurement(measName, found) && !found) {
                    out.State(cell, 7);
                    continue;
                }
                requests.push_back(entry);
            }
            const uint64_t start = GetTickCountMs();
            int socketState = 0;
            // An empty list skips the refresh. After a failed one nothing is published, but the
            // states queued above still go out.
            if (requests.empty() || !RefreshMeasurementResults(requests, socketState)) {
                WriteExtLog(FormatString(QStringLiteral("Unit %s err update data items:%d; connected:%d; socket "
                                                        "state:%d; time:%d"),
                                         name, int(requests.size()), IsConnected() ? 1 : 0, socketState,
                                         int(GetTickCountMs() - start)));
            } else {
                const Publisher publisher{*this, out};
                for (T516Assignment* entry : requests)
                    publisher.Publish(*entry);
            }
        }
        out.Run();
    }
}
