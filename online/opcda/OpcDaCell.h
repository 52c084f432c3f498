#pragma once

#include "online/units/OdqCell.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class COpcDA_Unit;
class LimPackVect;
struct DALeaf;
struct MeasValue;

// What an OPC DA unit keeps besides the queue cell of one data cell: which items of the server
// feed it and how their values become one reading of the cell.
class COpcDaCell {
public:
    explicit COpcDaCell(COpcDA_Unit* unit) : m_pDaUnit(unit) {}
    virtual ~COpcDaCell();
    COpcDaCell(const COpcDaCell&) = delete;
    COpcDaCell& operator=(const COpcDaCell&) = delete;

    // The line map from the data cell's OPC lines; every new item joins the unit's group.
    virtual bool PrepareLines();
    virtual bool IsStaticKind() const { return false; }
    virtual bool IsTimeKind() const { return false; }
    virtual bool IsOrderKind() const { return false; }
    virtual bool IsOrbitKind() const { return false; }
    // 0 when the decoded value was copied, 2 otherwise.
    virtual int GetStaticValue(MeasValue& value, QString& reason);
    // Always 2: no cell hands its records out this way.
    virtual int GetTimeRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason);
    virtual int GetOrbitRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason);
    virtual int GetOrderRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason);
    // True when a reading was decoded into the queue cell's current value.
    virtual bool Decode(QString& reason) {
        (void)reason;
        return false;
    }
    virtual void BindLeafs() {}

    DALeaf* FindLeaf(int lineType) const;
    // The item IDs of the cell, ascending.
    std::vector<QString> GetLeafNames() const;
    const std::map<int, QString>& GetLineMap() const { return m_Lines; }

    void SetNewData(bool on) { m_NewData.store(on ? 1 : 0); }
    bool HasNewData() const { return m_NewData.load() != 0; }
    COpcDA_Unit* GetDaUnit() const { return m_pDaUnit; }
    // The queue cell part of this cell.
    virtual ODQ_Cell* AsQueueCell() = 0;

    // A received float array widened into the vector; false only when no array is given.
    static bool CopyFloatArray(const float* elements, int32_t count, std::vector<double>& out);

protected:
    // The data cell's lines into the map, each item in the group.
    bool PrepareDataCellLines(CDataCell* cell);
    // The copy of the single value decoded into the queue cell's current value, under the lock.
    static int CopyDecodedValue(std::mutex& lock, ODQ_Cell& cell, MeasValue& value, QString& reason);
    // The instrument code the readings carry: the unit's, 13 without a unit.
    int InstrumentCode() const;

    std::map<int, QString> m_Lines;
    std::atomic<uint8_t> m_NewData{0};
    COpcDA_Unit* m_pDaUnit = nullptr; // not owned
};

// A value of line 1, scaled by the cell's OPC scale.
class COpcDa_StaticCell : public COpcDaCell, public ODQ_Cell_Static {
public:
    COpcDa_StaticCell(COpcDA_Unit* unit, CDataCell* cell);
    ~COpcDa_StaticCell() override;
    bool IsStaticKind() const override { return true; }
    int GetStaticValue(MeasValue& value, QString& reason) override;
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

    void SetCurrentTime(uint64_t utcTicks) override;
    bool IsOpcCell() const override { return true; }
    bool IsControlConditionMet(CDataCell* controlled) override;
    double GetLastValue() const { return m_LastValue.load(); }

private:
    DALeaf* m_pValue = nullptr;
    std::atomic<double> m_LastValue;
    std::mutex m_CellLock;
};

// Amplitude (peak, shown as r.m.s.) and phase, with the required speed.
class COpcDa_APSCell : public COpcDaCell, public ODQ_Cell_Static {
public:
    COpcDa_APSCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsStaticKind() const override { return true; }
    int GetStaticValue(MeasValue& value, QString& reason) override;
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }
    bool IsOpcCell() const override { return true; }

private:
    DALeaf* m_pAmplitude = nullptr;
    DALeaf* m_pPhase = nullptr;
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
};

// The centre line: two gap values converted once by the sensors of the point.
class COpcDa_CLCell : public COpcDaCell, public ODQ_Cell_Static {
public:
    COpcDa_CLCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsStaticKind() const override { return true; }
    int GetStaticValue(MeasValue& value, QString& reason) override;
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }
    bool IsOpcCell() const override { return true; }

private:
    struct Axis {
        double gain = 1;
        double offset = 0;
        double unitFactor = 1;
        double unitOffset = 0;
    };
    bool SetUpConversion();

    DALeaf* m_pX = nullptr;
    DALeaf* m_pY = nullptr;
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
    uint8_t m_ConversionTried = 0;
    uint8_t m_ConversionReady = 0;
    Axis m_Axes[2];
};

// Two values, X and Y, as the server gives them.
class COpcDa_EXCCell : public COpcDaCell, public ODQ_Cell_Static {
public:
    COpcDa_EXCCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsStaticKind() const override { return true; }
    int GetStaticValue(MeasValue& value, QString& reason) override;
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }
    bool IsOpcCell() const override { return true; }

private:
    DALeaf* m_pX = nullptr;
    DALeaf* m_pY = nullptr;
    std::mutex m_CellLock;
};

class COpcDa_TimeCell : public COpcDaCell, public ODQ_Cell_TimeType {
public:
    COpcDa_TimeCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsTimeKind() const override { return true; }
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

private:
    DALeaf* m_pSamples = nullptr;
    DALeaf* m_pParams = nullptr;
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
    std::vector<double> m_Samples; // kept for the next reading's buffer
};

class COpcDa_OrbitCell : public COpcDaCell, public ODQ_Cell_Orbit {
public:
    COpcDa_OrbitCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsOrbitKind() const override { return true; }
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

private:
    DALeaf* m_pX = nullptr;
    DALeaf* m_pY = nullptr;
    DALeaf* m_pParamsX = nullptr;
    DALeaf* m_pParamsY = nullptr;
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
    std::vector<double> m_SamplesX;
    std::vector<double> m_SamplesY;
};

// Five orders: amplitude and phase of each.
class COpcDa_ORDACell : public COpcDaCell, public ODQ_Cell_Order {
public:
    COpcDa_ORDACell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsOrderKind() const override { return true; }
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

private:
    DALeaf* m_pLines[10] = {}; // lines 3 to 12
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
};

// Five orders of two channels.
class COpcDa_FORBITCell : public COpcDaCell, public ODQ_Cell_FO {
public:
    COpcDa_FORBITCell(COpcDA_Unit* unit, CDataCell* cell);
    bool IsOrderKind() const override { return true; }
    bool Decode(QString& reason) override;
    void BindLeafs() override;
    ODQ_Cell* AsQueueCell() override { return this; }

private:
    DALeaf* m_pLinesX[10] = {}; // lines 3 to 12
    DALeaf* m_pLinesY[10] = {}; // lines 19 to 28
    DALeaf* m_pSpeedHz = nullptr;
    DALeaf* m_pSpeedRpm = nullptr;
    std::mutex m_CellLock;
};

// The OPC DA cell of a data cell by its type code; null for a type no OPC DA cell reads.
COpcDaCell* CreateOpcDaCell(COpcDA_Unit* unit, CDataCell* cell);
