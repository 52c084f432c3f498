#pragma once

// The collector's own small tree: machines hold points, points hold one measurement object of
// every type the collector can take there (active ones are the point's children, the rest wait
// in its pool), measurements hold the values read back. Every node answers the machine-tree
// interface, so the tree windows and the drops treat them like database items.
#include "core/k220/PhysicalUnit.h"
#include "instruments/framework/InstrumentProject.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CK350Instrument;
class CK350MeasPoint;
struct K350MeasType;

// Node kinds, answered through GetReservedIntA (database items answer 0).
enum K350NodeKind : int32_t { K350_NODE_MACHINE = 0, K350_NODE_POINT = 1, K350_NODE_MEAS = 2 };

inline int32_t GetNodeKind(const I_TreeItem* item) {
    return item ? item->GetReservedIntA() : 0;
}

using LineRecord = PhaseSample;
using SampleRecord = DynSample;

// A value read back from the collector.
class CK350Value {
public:
    virtual ~CK350Value() = default;
    FILETIME time;
};

class CK350StaticValue : public CK350Value {
public:
    k220::PhysicalUnit unit;
    double value = 0.0;
    double speed = DBL_MAX; // Hz; DBL_MAX none
};

class CK350SpecValue : public CK350Value {
public:
    std::vector<LineRecord> lines;
    float df = 0.0f;       // Hz between lines
    float speed = FLT_MAX; // Hz; FLT_MAX none
    // Converts the lines in place: mode 0 scale, 1 and 2 integrate once and twice, 3 and 4
    // derive once and twice.
    void ApplyIntegration(double factor, double offset, int mode);
};

class CK350TimeValue : public CK350Value {
public:
    std::vector<SampleRecord> samples;
    float dt = 0.0f; // ms between samples
    float speed = FLT_MAX;
    // Least-squares line over positions 1..n taken off every sample (float sums).
    void RemoveLinearTrend();
};

class CK350DelvanValue : public CK350Value {
public:
    CK350DelvanValue() { ResetDelvanValues(result); }
    double speed = DBL_MAX;
    DelvanResults result;
    double limitLevel = 1.0;
    // The collector's auxiliary result, DBL_MAX for none; no field of the stored block holds it.
    double auxiliary = DBL_MAX;
};

// One measurement type of a point; its constants come from one row of the type table.
class CK350Meas : public I_TreeItem {
public:
    CK350Meas(CK350MeasPoint* point, const K350MeasType& type);
    ~CK350Meas() override;

    // --- tree item ---
    QString GetName() const override;
    int32_t GetAuxIntA() const override;
    I_TreeItem* GetParent() const override;
    int32_t GetSortId() const override;
    int32_t GetReservedIntA() const override { return K350_NODE_MEAS; }

    // --- the type ---
    const K350MeasType& Type() const { return m_type; }
    QString GetTypeName() const;
    bool HasOwnSpeed() const;
    void SetName(const QString& name) { m_name = name; }
    bool IsStaticType() const;
    bool IsSpectrumType() const;
    bool IsTimeType() const;
    bool IsDemodType() const;
    bool IsDelvanType() const;
    bool IsSupportedByInstrument() const;
    int32_t GetTypeIndex() const;
    uint8_t GetRouteByte() const;
    uint8_t GetRouteBits() const;
    uint8_t GetMeasCode() const;
    // Spectra and time signals keep the code with their kind bit.
    void SetResolutionCode(uint8_t code);
    uint8_t GetResolutionCode() const { return m_resolutionCode; }
    uint8_t GetDetectionCode() const;
    k220::PhysicalUnit GetUnit() const;
    // The unit a spectrum arrives in.
    k220::PhysicalUnit GetSourceUnit() const;
    uint8_t GetSignalType() const;
    uint8_t GetUnitCode() const;
    bool HasValues() const { return !values.empty(); }
    // A new stored cell of the type's class under the parent; null when none could be stored.
    CDataCell* CreateCell(I_Db* db, I_TreeItem* parent) const;
    bool GetLastValueTime(FILETIME& time) const;
    CK350Instrument* GetInstrument() const;
    CK350MeasPoint* GetPoint() const { return m_point; }

    // Takes the value, after the type's preparation.
    void AddValue(CK350Value* value);
    // Writes the values into the cell (its own database), converted to its unit; false when
    // the cell does not fit the family, the units do not convert, there is nothing to store or
    // the database refused a record (the values before it may stay written).
    bool StoreToCell(I_Db* db, CDataCell* cell, bool useTreeSpeed) const;
    // Whether the cell is of the measurement's family and its unit takes the values.
    bool FitsCell(CDataCell* cell) const;

    int32_t dbCellId = 0;
    int32_t dbKey = 0;
    double speedHz = DBL_MAX; // the fault-source type only
    std::vector<std::unique_ptr<CK350Value>> values;

private:
    const K350MeasType& m_type;
    CK350MeasPoint* m_point;
    QString m_name;
    uint8_t m_resolutionCode = 0;
};

class CK350Machine;

class CK350MeasPoint : public I_TreeItem {
public:
    CK350MeasPoint(const QString& name, CK350Machine* machine, int instrumentType);
    ~CK350MeasPoint() override;

    QString GetName() const override { return m_name; }
    int32_t GetAuxIntA() const override;
    I_TreeItem* GetParent() const override;
    uint64_t GetChildCount() const override { return active.size(); }
    I_TreeItem* GetChild(uint64_t index) const override;
    int32_t GetSortId() const override;
    bool HasChildren() const override { return true; }
    int32_t GetAuxIntB() const override { return expanded; }
    void SetAuxIntB(int32_t value) override { expanded = value; }
    int32_t GetReservedIntA() const override { return K350_NODE_POINT; }

    bool GetLastValueTime(FILETIME& time) const;
    void ActivateMeas(CK350Meas* meas);
    void DeactivateMeas(CK350Meas* meas);
    // The measurement a downloaded record belongs to (activated), or null.
    CK350Meas* FindMeasByCodes(bool byCodes, uint8_t recordKind, uint8_t signalType, uint8_t unitByte,
                               uint8_t measCode, bool reportDuplicates, int* duplicate);
    // The measurement that can take the cell's data (activated, named and linked), or null.
    CK350Meas* MatchCell(CDataCell* cell, bool reportDuplicates, int* duplicate);
    CK350Machine* GetMachine() const { return m_machine; }
    void SetName(const QString& name) { m_name = name; }

    std::vector<std::unique_ptr<CK350Meas>> pool;
    std::vector<std::unique_ptr<CK350Meas>> active;
    int32_t expanded = 0;
    int32_t dbItemId = -1;
    int32_t dbKey = 0;

private:
    template <typename Test> CK350Meas* FindCandidate(Test test, bool& fromActive) const;
    CK350Meas* Take(CK350Meas* found, bool fromActive, bool reportDuplicates, int* duplicate);

    QString m_name;
    CK350Machine* m_machine;
};

class CK350Machine : public I_TreeItem {
public:
    explicit CK350Machine(CK350Instrument* instrument = nullptr) : instrument(instrument) {}
    ~CK350Machine() override;

    QString GetName() const override { return name; }
    uint64_t GetChildCount() const override { return points.size(); }
    I_TreeItem* GetChild(uint64_t index) const override;
    int32_t GetSortId() const override;
    void SetSortId(int32_t sortId) override { sortIdCache = sortId; }
    bool HasChildren() const override { return true; }
    int32_t GetAuxIntB() const override { return expanded; }
    void SetAuxIntB(int32_t value) override { expanded = value; }
    int32_t GetReservedIntA() const override { return K350_NODE_MACHINE; }

    bool GetLastValueTime(FILETIME& time) const;
    // The analyser's point of the collector's index, made ("Point_<index + 1>") when missing.
    CK350MeasPoint* FindOrCreatePoint(int index, bool attach);
    void InsertPointSorted(CK350MeasPoint* point);
    bool HasAnyValues() const;

    std::vector<std::unique_ptr<CK350MeasPoint>> points;
    QString name;
    CK350Instrument* instrument; // not owned
    mutable int32_t sortIdCache = -1;
    int32_t expanded = 0;
    int32_t dbItemId = -1;
    int32_t dbKey = 0;
};

// The measurements the collector took outside any route.
class CK350Analyser : public CInstrumentProject, public CK350Machine {
public:
    explicit CK350Analyser(CK350Instrument* instrument);

    QString GetName() const override;
    double GetTime() const override;
    int GetProjectType() const override { return PROJECT_ANALYSER; }
    bool CreateContentWindow(QObject* parent) override;
    bool HasMeasuredData() const override { return HasAnyValues(); }
    // The project itself is no row: its points are the content list's top rows.
    int32_t GetAuxIntC() const override { return 0; }
};

// The database of a node's key in the program's list, when it is ready; null otherwise.
I_Db* FindReadyDbByKey(int32_t key);
