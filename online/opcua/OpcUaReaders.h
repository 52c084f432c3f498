#pragma once

#include "online/opcua/OpcUaUnit.h"
#include "online/units/OdqCell.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CDataCell;
struct MeasValue;

// A cell reader of an OPC UA unit: at once the reader of the cell's OPC UA variables and the
// cell's online-queue cell. It binds the cell's OPC lines to variables of the unit's node
// tree, lists what the batched read must read, and decodes the values into a new reading.
// The unit reaches the reader through IOpcUaCellReader.
class COPCUA_DC : public IOpcUaCellReader {
public:
    explicit COPCUA_DC(COPCUA_Unit* unit) : m_pOpcUnit(unit) {}
    ~COPCUA_DC() override = default;
    COPCUA_DC(const COPCUA_DC&) = delete;
    COPCUA_DC& operator=(const COPCUA_DC&) = delete;

    // Binds the cell's OPC lines; on failure error holds the line that could not be resolved.
    virtual bool Bind(QString& error) {
        (void)error;
        return false;
    }
    // Appends the reader's variables in its fixed order (empty entries where told).
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override { (void)list; }
    // GetOpcCellReportText of the reader.
    QString GetReportLine() override;
    // The new reading of the queue cell from the variables' values; true when one was made.
    virtual bool DecodeLatest() { return false; }
    virtual bool IsStatic() const { return false; }
    virtual bool IsTime() const { return false; }
    virtual bool IsOrbit() const { return false; }
    virtual bool IsOrder() const { return false; }
    virtual bool IsFilteredOrbit() const { return false; }

    // True when every listed variable holds a value; the list is filled on the first call.
    bool HasAllValues();

    COPCUA_Unit* GetOpcUnit() const { return m_pOpcUnit; }
    const std::vector<COPCUA_Node_Variable*>& GetReadList() const { return m_ReadList; }
    bool ValuesReady() const { return m_ValuesReady; }
    void ClearValuesReady() { m_ValuesReady = false; }
    int32_t GetLastResult() const { return m_LastResult; }
    bool GetLastCollectOk() const { return m_LastCollectOk; }
    void SetLastCollectOk(bool ok) { m_LastCollectOk = ok; }

protected:
    // One variable field of a reader for the shared bind loop.
    struct BindField {
        COPCUA_Node_Variable** variable;
        int type;
        bool required = true;
        bool ignoreFailure = false; // a line that can't be resolved leaves the field empty
        int nodeIdType = 0;         // a second line type, resolved as a node-id text
    };
    // The bind loop shared by all readers over the OPC lines of the cell.
    bool BindLines(CDataCell* cell, std::initializer_list<BindField> fields, QString& error,
                   bool* madeFromText = nullptr);

    COPCUA_Unit* m_pOpcUnit = nullptr;             // not owned
    std::vector<COPCUA_Node_Variable*> m_ReadList; // not owned
    bool m_CalibrationAttempted = false;
    bool m_CalibrationValid = false;
    // Sensitivity and offset of both channels, then unit factor and offset of both.
    double m_Calibration[8] = {};
    bool m_ValuesReady = false;
    int32_t m_LastResult = 0;
    bool m_LastCollectOk = false;
};

// The readers of single values: the queue-cell part keeps one 64-byte MeasValue per reading.
class COPCUA_DC_Static : public COPCUA_DC, public ODQ_Cell_Static {
public:
    COPCUA_DC_Static(COPCUA_Unit* unit, CDataCell* cell);
    bool IsStatic() const override { return true; }
    bool IsOpcCell() const override { return true; }
    bool DecodeLatest() override;

    using ODQ_Cell_Static::GetCurrentValue;
    // A one-off value for the current-data loop: binds when needed, checks the values and
    // decodes them; the result code of the decoding (1 when the reader cannot be bound).
    virtual int GetCurrentValue(MeasValue& out, QString* message);

    double GetLastValue() const { return m_LastValue.load(); }

protected:
    // The reader's decoding into out; its result code.
    virtual int DecodeValue(MeasValue& out, QString& error) = 0;
    // Amplitude and phase or two components; the others give (main value, 0).
    virtual bool IsPairReading() const { return false; }
    // The value readers log each decoded value and keep it as the last value.
    virtual bool KeepsLastValue() const { return false; }
    // The variables the current value needs: each must hold a value.
    virtual std::vector<COPCUA_Node_Variable*> NeededVariables() const = 0;
    // CtrlFrom <= last value <= CtrlTo of the controlled cell.
    bool LastValueInRange(CDataCell* controlled) const;
    // Record time, UTC flag and time, unit code and severity 0 of a fresh value.
    void StampValue(MeasValue& mv) const;

    // DBL_MAX: none. Written by the reader's decoding, read by the cells it controls.
    std::atomic<double> m_LastValue{DBL_MAX};
};

// One value of a generic OPC UA unit, from a node-id text (line type 34) or a path (type 1).
class COPCUA_DC_GenericStatic : public COPCUA_DC_Static {
public:
    COPCUA_DC_GenericStatic(COPCUA_Unit* unit, CDataCell* cell) : COPCUA_DC_Static(unit, cell) {}
    ~COPCUA_DC_GenericStatic() override;
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    int GetCurrentValue(MeasValue& out, QString* message) override;
    bool IsControlConditionMet(CDataCell* controlled) override { return LastValueInRange(controlled); }
    int Decode(MeasValue& out, QString& error);
    COPCUA_Node_Variable* GetValueVariable() const { return m_pValue; }

protected:
    int DecodeValue(MeasValue& out, QString& error) override { return Decode(out, error); }
    bool KeepsLastValue() const override { return true; }
    std::vector<COPCUA_Node_Variable*> NeededVariables() const override { return {m_pValue}; }

private:
    COPCUA_Node_Variable* m_pValue = nullptr;
    bool m_OwnsValue = false; // made from a node-id text: not part of the node tree
};

// One value of an Ostrel system with its channel-OK flag and an optional speed.
class COPCUA_DC_OstrelStatic : public COPCUA_DC_Static {
public:
    COPCUA_DC_OstrelStatic(COPCUA_Unit* unit, CDataCell* cell) : COPCUA_DC_Static(unit, cell) {}
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    bool IsControlConditionMet(CDataCell* controlled) override { return LastValueInRange(controlled); }
    virtual int Decode(MeasValue& out, QString& error);

protected:
    int DecodeValue(MeasValue& out, QString& error) override { return Decode(out, error); }
    bool KeepsLastValue() const override { return true; }
    std::vector<COPCUA_Node_Variable*> NeededVariables() const override;

    COPCUA_Node_Variable* m_pValid = nullptr;
    COPCUA_Node_Variable* m_pValue = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
};

// The speed of an Ostrel channel, converted from Hz or RPM by its variable's name.
class COPCUA_DC_OstrelSpeed : public COPCUA_DC_OstrelStatic {
public:
    using COPCUA_DC_OstrelStatic::COPCUA_DC_OstrelStatic;
    int Decode(MeasValue& out, QString& error) override;
};

class COPCUA_DC_Eccentricity : public COPCUA_DC_OstrelStatic {
public:
    using COPCUA_DC_OstrelStatic::COPCUA_DC_OstrelStatic;
};

// The readers of two components, whose decoding has no error text of its own.
class COPCUA_DC_PairStatic : public COPCUA_DC_Static {
public:
    using COPCUA_DC_Static::COPCUA_DC_Static;
    virtual int Decode(MeasValue& out) = 0;

protected:
    int DecodeValue(MeasValue& out, QString& error) override {
        (void)error;
        return Decode(out);
    }
    bool IsPairReading() const override { return true; }
};

// Amplitude and phase of one order component.
class COPCUA_DC_APS : public COPCUA_DC_PairStatic {
public:
    using COPCUA_DC_PairStatic::COPCUA_DC_PairStatic;
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    int Decode(MeasValue& out) override;

protected:
    std::vector<COPCUA_Node_Variable*> NeededVariables() const override;

private:
    COPCUA_Node_Variable* m_pChannelOk = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
    COPCUA_Node_Variable* m_pPeak = nullptr;
    COPCUA_Node_Variable* m_pPhase = nullptr;
    COPCUA_Node_Variable* m_pOrderValid = nullptr;
};

// The shaft centre line from the gap voltages of two channels.
class COPCUA_DC_CL : public COPCUA_DC_PairStatic {
public:
    using COPCUA_DC_PairStatic::COPCUA_DC_PairStatic;
    bool Bind(QString& error) override;
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override;
    int Decode(MeasValue& out) override;

protected:
    std::vector<COPCUA_Node_Variable*> NeededVariables() const override;

private:
    bool Calibrate();

    COPCUA_Node_Variable* m_pChannelOk1 = nullptr;
    COPCUA_Node_Variable* m_pChannelOk2 = nullptr;
    COPCUA_Node_Variable* m_pGap1 = nullptr;
    COPCUA_Node_Variable* m_pGap2 = nullptr;
    COPCUA_Node_Variable* m_pSpeed = nullptr;
};

// The reader of a data cell by its data-cell type code; none for a type without one here.
COPCUA_DC_Static* MakeStaticOpcUaReader(COPCUA_Unit* unit, CDataCell* cell);

// One line of the unit's report: the cell's path and id and the paths of what it reads.
QString GetOpcCellReportText(ODQ_Cell* cell);
