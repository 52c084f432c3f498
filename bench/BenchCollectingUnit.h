#pragma once

// A unit of the collector for the benchmarks: connected and collecting at once, its collection
// thread waiting for the stop; what a transfer saves is the derived class's SaveData.
#include "database/IOnlineUnit.h"

#include <QString>

namespace benchdb {

class CollectingUnit : public IOnlineUnit {
public:
    CollectingUnit(const QString& name, const QString& guid) {
        SetName(name);
        SetGuid(guid);
        SetEnabled(1);
    }
    ~CollectingUnit() override { StopThreads(); }
    bool Connect() override { return true; }
    bool IsConnected() const override { return true; }
    void RunCollection() override {
        SetPrepared();
        while (StopFlag().load() == 0)
            WaitForStop(50);
    }
};

} // namespace benchdb
