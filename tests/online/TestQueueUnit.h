#pragma once

// The queue unit of the tests (and of the program that the tests kill while it saves): a small
// class derived from ODQ_Unit whose cells are the real leaves and whose readings the test hands
// in. It registers under two type codes, one whose cells have the peak filter.
#include "core/BlobList.h"
#include "database/DbRecords.h"
#include "database/IOnlineUnit.h"
#include "model/tree/MeasValue.h"
#include "online/units/OdqCell.h"
#include "online/units/OdqUnit.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/WinTime.h"

#include <atomic>
#include <cstring>
#include <span>
#include <vector>

namespace onlinetest {

// Codes of the tests only, which neither a real unit class nor another test registers: the first
// maker of a code stays.
inline constexpr int kQueueUnitType = 97;
inline constexpr int kFilteringQueueUnitType = 96;

class TestQueueUnit : public ODQ_Unit {
public:
    TestQueueUnit(const QString& xml, I_Db* db) : ODQ_Unit(xml, db, 17) {}
    ~TestQueueUnit() override { StopThreads(); }

    // The filtering unit answers as an OPC DA unit, whose cells have the peak filter.
    int GetUnitType() const override {
        const int type = GetDefinition() ? GetDefinition()->Type : 0;
        return type == kFilteringQueueUnitType ? OnlineUnitType::Daz6000OpcDa : type;
    }
    QString GetTypeTag() const override { return QStringLiteral("##TEST"); }
    int GetLogLevel() override { return logLevel.load(); }
    QString GetSaveSummary() override { return summary; }

    std::atomic<int> logLevel{0};
    QString summary;
};

inline void RegisterTestQueueUnits() {
    for (int type : {kQueueUnitType, kFilteringQueueUnitType})
        RegisterOnlineUnitType(
            type, [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new TestQueueUnit(xml, db); });
}

// UTC ticks of 2024-03-01 00:00 UTC plus seconds (the readings' times).
inline uint64_t UtcAt(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    FILETIME ft;
    platform::SystemTimeToFileTime(st, ft);
    return platform::FileTimeToTicks(ft) + uint64_t(int64_t(seconds * 1e7));
}

// A single value of the unit queued as the unit queues it: the value record in local time.
inline QueuedValue StaticValue(double seconds, double v) {
    QueuedValue q;
    q.time = UtcAt(seconds);
    MeasValue mv{};
    InitMeasValue(mv);
    SetMeasValueType(mv, 1);
    SetMeasValueMain(mv, v);
    FILETIME local;
    platform::FileTimeToLocalFileTime(platform::TicksToFileTime(q.time), local);
    mv.time = platform::FileTimeToTicks(local);
    mv.instrType = 17;
    q.blob.resize(sizeof mv);
    std::memcpy(q.blob.data(), &mv, sizeof mv);
    q.points.push_back({v, 0});
    return q;
}

// A dynamic record queued: the header (severity id at offset 102) and count items of itemSize
// bytes, or the header alone.
inline QueuedValue SpectrumValue(uint64_t utc, int32_t severityId, int32_t count = 4, size_t itemSize = 5,
                                 bool headerOnly = false) {
    DynRecordHeader h{};
    h.ItemCount = count;
    h.DataStep = 1.0;
    h.Speed = 25;
    h.MaxSeverityId = severityId;
    std::vector<uint8_t> data(size_t(count) * itemSize);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i % 5 == 4 ? 0 : 0x3f);
    QueuedValue q;
    q.time = utc;
    q.points.push_back({1, 0});
    std::vector<std::span<const uint8_t>> items = {{reinterpret_cast<const uint8_t*>(&h), sizeof h}};
    if (!headerOnly)
        items.push_back({data.data(), data.size()});
    WriteBlobList(items, q.blob);
    return q;
}

} // namespace onlinetest
