#pragma once

// What a reconnect must not lose: the values a queue unit holds before it, by data cell, and the
// check that each of them is in the file after the next save.
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "online/units/OdqCell.h"
#include "online/units/OdqUnit.h"
#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace reconnecttest {

// The local times (FILETIME ticks) of the values queued for each data cell, as they are stored.
using QueuedTimes = std::map<int32_t, std::set<uint64_t>>;

inline uint64_t LocalOfUtc(uint64_t utc) {
    FILETIME local;
    platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local);
    return platform::FileTimeToTicks(local);
}

inline bool WaitUntil(int ms, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Under the unit lock, so that no rebuild runs meanwhile.
inline QueuedTimes TakeQueuedTimes(ODQ_Unit& unit) {
    QueuedTimes out;
    std::lock_guard lock(unit.UnitLock);
    for (ODQ_Cell* cell : unit.Cells)
        if (cell && cell->GetDataCell())
            for (const QueuedValue& v : cell->CopyQueue())
                out[cell->GetDataCell()->GetId()].insert(LocalOfUtc(v.time));
    return out;
}

// The stored times of a cell: its static values or its dynamic records.
inline std::set<uint64_t> StoredTimes(I_Db& db, int32_t id) {
    std::set<uint64_t> out;
    CDataCell* cell = db.FindCell(id);
    EXPECT_NE(cell, nullptr) << id;
    if (!cell)
        return out;
    if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell)) {
        std::vector<DynRecordIndexEntry> index;
        EXPECT_TRUE(dynamic->CopyRecordIndex(index));
        for (const DynRecordIndexEntry& e : index)
            out.insert(uint64_t(e.Header.Time)); // a copy: the header is packed
    } else {
        std::vector<MeasValue> values;
        EXPECT_TRUE(db.ReadAllStatValues(cell, values));
        for (const MeasValue& v : values)
            out.insert(v.time);
    }
    return out;
}

// Every value queued before the reconnect for a cell that was not removed is in the file; one
// line of the table of the unit types goes to the output.
inline void ExpectAllStored(I_Db& db, const char* unitType, const QueuedTimes& before,
                            const std::set<int32_t>& removed) {
    int read = 0, stored = 0, missing = 0;
    for (const auto& [id, times] : before) {
        if (removed.count(id))
            continue;
        const std::set<uint64_t> inFile = StoredTimes(db, id);
        read += int(times.size());
        stored += int(inFile.size());
        // Within a millisecond: a unit may keep the stored time in milliseconds.
        for (uint64_t t : times) {
            const auto near = inFile.lower_bound(t - 10000);
            missing += near != inFile.end() && *near <= t + 10000 ? 0 : 1;
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_EQ(missing, 0);
    std::printf("reconnect | %-10s | cells: %2d | read before: %4d | stored after: %4d | missing: %d | "
                "cells removed: %d\n",
                unitType, int(before.size() - removed.size()), read, stored, missing, int(removed.size()));
}

// The unit's lines hold one error line for each removed cell that held values, and no other:
// it drops at least the values the cell held before.
inline void ExpectDropLines(const QStringList& lines, const QueuedTimes& before,
                            const std::set<int32_t>& removed) {
    const QStringList errors = lines.filter(QStringLiteral("Error: "));
    int expected = 0;
    for (int32_t id : removed) {
        const auto held = before.find(id);
        if (held == before.end())
            continue;
        ++expected;
        const QRegularExpression drop(
            QStringLiteral("Error: .* \\(%1\\) is no longer collected: (\\d+) queued values dropped$")
                .arg(id));
        int found = 0;
        for (const QString& e : errors) {
            const QRegularExpressionMatch m = drop.match(e);
            if (!m.hasMatch())
                continue;
            ++found;
            EXPECT_GE(m.captured(1).toInt(), int(held->second.size())) << e.toStdString();
        }
        EXPECT_EQ(found, 1) << id << "\n" << errors.join('\n').toStdString();
    }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(errors.size(), expected) << lines.join('\n').toStdString();
}

} // namespace reconnecttest
