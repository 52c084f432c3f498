#pragma once

#include "database/DbRecords.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/units/OdqCell.h"
#include "platform/WinTime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CDataCell;

// The readers of dynamic records: time waveforms and orbits from sample blocks that the
// server offers as byte strings, order analyses and filtered orbits from five order
// components per channel. Each one builds a record (header and items) per decoding; the
// unit's current-data loop asks them for a one-off record through this base.
class COPCUA_DC_Record : public COPCUA_DC {
public:
    using COPCUA_DC::COPCUA_DC;

    // A one-off record for the current-data loop: binds when needed, checks the values and
    // decodes them into header and items; on 0 localTime is the decoding's time as local
    // time. The result code of the decoding (1 when the reader cannot be bound).
    virtual int GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                                 SYSTEMTIME& localTime) = 0;
    // Bytes of one record item: 5 (time), 9 (orbit), 21 (order), 37 (filtered orbit).
    virtual size_t RecordItemSize() const = 0;
    // The reader's queue-cell part.
    virtual ODQ_Cell* QueueCell() = 0;
};

// Record items written from an offset of a byte buffer on: a new reading is decoded in place
// behind the head of its blob list, the items of a current record from the start.
struct UaItemArea {
    std::vector<uint8_t>& bytes;
    size_t at = 0;
    void resize(size_t n) { bytes.resize(at + n); }
    void assign(size_t n, uint8_t value) {
        bytes.resize(at);
        bytes.resize(at + n, value);
    }
    void clear() { bytes.resize(at); }
    uint8_t* data() { return bytes.data() + at; }
    size_t size() const { return bytes.size() - at; }
};

// The decoded form of one sample block of a time or orbit reader.
struct UaSampleBlock {
    float frequencyHz = 0;
    float scale = 0;
    float stepMs = 0; // 1000 / frequency, single precision
    // The samples: count little-endian 16-bit raw numbers (not aligned).
    const uint8_t* samples = nullptr;
    int count = 0;
};
// A scalar ByteString of at least 20 bytes: its head and the whole samples it holds.
bool ParseUaSampleBlock(const COPCUA_Node_Variable* variable, UaSampleBlock& block);

// Time waveform (data-cell type 9).
class COPCUA_DC_Time : public COPCUA_DC_Record, public ODQ_Cell_TimeType {
public:
    COPCUA_DC_Time(COPCUA_Unit* unit, CDataCell* cell);
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    bool DecodeLatest() override;
    bool IsTime() const override { return true; }
    int GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                         SYSTEMTIME& localTime) override;
    size_t RecordItemSize() const override { return 5; }
    ODQ_Cell* QueueCell() override { return this; }

    // Decodes the sample block: header, 5-byte items, the decoding's time (UTC) and the RMS.
    int Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time, double& rms);

private:
    int DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& rms);
    COPCUA_Node_Variable* m_pChannelOk = nullptr;
    COPCUA_Node_Variable* m_pBlock = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
};

// Orbit of two channels (data-cell type 12).
class COPCUA_DC_Orbit : public COPCUA_DC_Record, public ODQ_Cell_Orbit {
public:
    COPCUA_DC_Orbit(COPCUA_Unit* unit, CDataCell* cell);
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    bool DecodeLatest() override;
    bool IsOrbit() const override { return true; }
    int GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                         SYSTEMTIME& localTime) override;
    size_t RecordItemSize() const override { return 9; }
    ODQ_Cell* QueueCell() override { return this; }

    // Decodes both sample blocks: header, 9-byte items, time (UTC) and the RMS of each channel.
    int Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time, double& rms1,
               double& rms2);

private:
    int DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& rms1, double& rms2);
    COPCUA_Node_Variable* m_pChannelOk1 = nullptr;
    COPCUA_Node_Variable* m_pChannelOk2 = nullptr;
    COPCUA_Node_Variable* m_pBlock1 = nullptr;
    COPCUA_Node_Variable* m_pBlock2 = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
};

// Order analysis: five order components of one channel (data-cell type 13).
class COPCUA_DC_Order : public COPCUA_DC_Record, public ODQ_Cell_Order {
public:
    COPCUA_DC_Order(COPCUA_Unit* unit, CDataCell* cell);
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    bool DecodeLatest() override;
    bool IsOrder() const override { return true; }
    int GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                         SYSTEMTIME& localTime) override;
    size_t RecordItemSize() const override { return 21; }
    ODQ_Cell* QueueCell() override { return this; }

    // Decodes the five components: header, 21-byte items, time (UTC) and the overall value.
    int Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time, double& overall);

private:
    int DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& overall);
    COPCUA_Node_Variable* m_pChannelOk = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
    COPCUA_Node_Variable* m_pPeak[5] = {};
    COPCUA_Node_Variable* m_pPhase[5] = {};
    COPCUA_Node_Variable* m_pOrderValid = nullptr;
};

// Filtered orbit: five order components of each of two channels (data-cell type 27).
class COPCUA_DC_FO : public COPCUA_DC_Record, public ODQ_Cell_FO {
public:
    COPCUA_DC_FO(COPCUA_Unit* unit, CDataCell* cell);
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    bool DecodeLatest() override;
    bool IsFilteredOrbit() const override { return true; }
    int GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                         SYSTEMTIME& localTime) override;
    size_t RecordItemSize() const override { return 37; }
    ODQ_Cell* QueueCell() override { return this; }

    // Decodes the components of both channels: header, 37-byte items, time (UTC) and the
    // overall pair.
    int Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time, double& overall1,
               double& overall2);

private:
    int DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& overall1,
                   double& overall2);
    COPCUA_Node_Variable* m_pSpeed = nullptr;
    COPCUA_Node_Variable* m_pChannelOk1 = nullptr;
    COPCUA_Node_Variable* m_pPeak1[5] = {};
    COPCUA_Node_Variable* m_pPhase1[5] = {};
    COPCUA_Node_Variable* m_pOrderValid1 = nullptr;
    COPCUA_Node_Variable* m_pChannelOk2 = nullptr;
    COPCUA_Node_Variable* m_pPeak2[5] = {};
    COPCUA_Node_Variable* m_pPhase2[5] = {};
    COPCUA_Node_Variable* m_pOrderValid2 = nullptr;
};

// The record reader of a data cell of type 9, 12, 13 or 27; none for any other type.
COPCUA_DC_Record* MakeWaveOpcUaReader(COPCUA_Unit* unit, CDataCell* cell);
