#pragma once

// The measurement script of a T516 unit: the document under the unit's names for it, the
// records of its build and the build steps of one measurement.
#include "analyser/project/UnitSetupStream.h"
#include "core/k220/PhysicalUnit.h"
#include "online/t516/T516Unit.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

class CDataCell;

// The script document; the stream and its records are those of the analyser's unit setup.
using ModuleSetup = k220::T516Channel;
using ScriptCondition = k220::T516Condition;
using ScriptLoop = k220::T516Loop;
using ScriptRelay = k220::T516Relay;
using ScriptUnitHeader = k220::T516SetupBlock;

struct MeasurementScript : k220::T516Setup {
    MeasurementScript() { k220::InitT516Setup(*this); }
    void ClearModulesAndMeasurements() { k220::ClearT516Setup(*this); }
    void SetSize(uint32_t modules, uint32_t measurements) {
        k220::ResizeT516Setup(*this, modules, measurements);
    }
    // Deep copies into element index; an index beyond the list changes nothing.
    void SetModule(size_t index, const ModuleSetup& module);
    void SetMeasurement(size_t index, const k220::MeasSetup& setup);
    int32_t Write(k220::Stream& stream) { return k220::WriteUnitSetup(*this, stream); }
    int32_t Read(k220::Stream& stream) { return k220::ReadT516Setup(*this, stream); }
    int32_t ReadFile(const QString& path) { return k220::LoadT516Setup(*this, path); }
};

// A condition that gates measurements by the value of a control cell.
struct ControlCondition {
    int32_t index = 0; // from 1 in order of creation
    int32_t controlCellId = 0;
    double low = 0.0;
    double high = 0.0;
    int32_t mode = 0; // 2 interval, 3 alarm
    int32_t alarmId = 0;
};

// What the limits and OPC-name lists keep of an assignment entry.
struct T516EntryCopy {
    k220::MeasSetup setup;
    CDataCell* valueCell = nullptr;  // not owned
    CDataCell* sourceCell = nullptr; // not owned
    T516EntryCopy() = default;
    explicit T516EntryCopy(const T516Assignment& entry);
    T516EntryCopy(const T516EntryCopy& other);
    T516EntryCopy& operator=(const T516EntryCopy& other);
    ~T516EntryCopy();
};

struct T516LimitRecord {
    T516EntryCopy entry;
    k220::PhysicalUnit unit{};
    double value = 0.0;
};

struct T516OpcNameRecord {
    T516EntryCopy entry;
    QString name;
};

// The program's default module record: size 0, a default channel hardware block.
const ModuleSetup& DefaultModuleSetup();

// Marks the loop that the value cell's online settings name and fills it.
void AssignLoop(const T516Assignment& entry, MeasurementScript& script,
                std::vector<UnitReportMessage>& report, const QString& unitName);
// Describes the relay once (described) and adds the relay output to the entry's setup record.
void AssignRelay(T516Assignment& entry, MeasurementScript& script, std::set<int32_t>& described,
                 std::vector<UnitReportMessage>& report, const QString& unitName);
// The first matching condition or end; conflicting conditions of another mode add a line and
// clear matched.
std::vector<ControlCondition>::iterator FindControlCondition(std::vector<ControlCondition>& conditions,
                                                             int32_t controlCellId, double low, double high,
                                                             int32_t mode, int32_t alarmId, bool& matched,
                                                             std::vector<UnitReportMessage>& report);
// The first entry whose source cell is cell, or end.
std::vector<std::unique_ptr<T516Assignment>>::iterator
FindAssignmentByCell(std::vector<std::unique_ptr<T516Assignment>>& entries, const CDataCell* cell);
