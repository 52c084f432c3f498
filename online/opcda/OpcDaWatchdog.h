#pragma once

#include "online/opcda/OpcDaCell.h"

#include <cfloat>
#include <cstdint>
#include <mutex>

// Follows the watchdog item of a DAZ 6000 server: when the item keeps arriving with new time
// stamps but an unchanged value for longer than the time-out, the system's server process is
// ended. It has no data cell and stores nothing.
class COpcDa_WDCell : public COpcDaCell, public ODQ_Cell {
public:
    static constexpr const char* kItemId = "System DAZ.WatchDog";
    static constexpr const char* kProcessName = "S880.exe";
    static constexpr int kLineType = 33;

    explicit COpcDa_WDCell(COpcDA_Unit* unit);
    bool PrepareLines() override { return m_pLeaf != nullptr; }
    bool IsStaticKind() const override { return true; }
    int GetStaticValue(MeasValue& value, QString& reason) override;
    bool Decode(QString& reason) override;
    // Registers the watchdog item in the unit's group.
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

    int EvaluateCurrent() override { return 0; }
    void LoadThresholds() override {}
    void SetCurrentTime(uint64_t utcTicks) override { (void)utcTicks; }
    bool Save(const std::atomic<int>* stop) override {
        (void)stop;
        return true;
    }
    bool IsOpcCell() const override { return true; }
    bool IsControlConditionMet(CDataCell* controlled) override {
        (void)controlled;
        return false;
    }

private:
    DALeaf* m_pLeaf = nullptr;
    uint32_t m_LastChange = 0; // 32-bit millisecond tick
    double m_LastValue = -DBL_MAX;
    std::mutex m_CellLock;
};
