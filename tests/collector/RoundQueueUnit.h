#pragma once

// A queue unit with real queue cells for the worker's rounds: it connects and collects as a
// measuring unit does, and the test hands in its readings.
#include "online/TestQueueUnit.h"
#include "online/units/OnlineUnitTypes.h"

#include <atomic>

namespace collectortest {

// A code of the collector tests only, beside the worker tests' unit double.
inline constexpr int kRoundQueueUnitType = 92;

class RoundQueueUnit : public onlinetest::TestQueueUnit {
public:
    using TestQueueUnit::TestQueueUnit;
    bool Connect() override {
        m_Connected.store(true);
        return true;
    }
    bool Disconnect() override {
        m_Connected.store(false);
        return true;
    }
    bool IsConnected() const override { return m_Connected.load(); }
    void RunCollection() override {
        SetPrepared();
        while (StopFlag().load() == 0)
            WaitForStop(20);
    }

private:
    std::atomic<bool> m_Connected{false};
};

inline void RegisterRoundQueueUnits() {
    RegisterOnlineUnitType(kRoundQueueUnitType, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new RoundQueueUnit(xml, db);
    });
}

} // namespace collectortest
