#pragma once

#include "analyser/MeasSetupSection1.h"
#include "analyser/MeasSetupSection2.h"
#include "analyser/SmallRecords.h"
#include "core/k220/Stream.h"

#include <cstdint>

namespace Json {
class Value;
}

// One node of a portable analyser's project tree (root, machine, measuring point or
// measurement): its identity, the record of its kind, the code page of its 8-bit texts and an
// optional trailing list. The unit of exchange of the analyser data library.
namespace k220 {

enum MeasSetupKind : uint32_t { Root = 0, Machine = 1, MeasPoint = 2, Measurement = 3 };

inline constexpr uint32_t MeasSetupNameSize = 50;

struct RootRecord {
    uint32_t recordSize = 4;
};

struct MachineRecord {
    uint32_t recordSize = 8;
    uint8_t machineCode = 0; // opaque: set by the route mapping
};

// Every kind record exists whatever the kind; only the current kind's is stored and compared.
struct MeasSetupBody {
    uint32_t recordSize = 3728;
    uint32_t kind = Root;
    RootRecord root;
    MachineRecord machine;
    MeasSetupSection1 point;
    MeasSetupSection2 measurement;
};

struct MeasSetup {
    Json::Value* owner = nullptr; // the project's extension document; not owned, not stored
    uint32_t recordSize = 0;
    uint32_t number = 0;
    char name[MeasSetupNameSize] = {}; // 8-bit in codePage, NUL-terminated
    uint32_t parentNumber = 0;
    uint32_t databaseHash = 0;
    int32_t treeItemId = 0;
    int32_t positionKey = 0;
    MeasSetupBody body;
    uint32_t codePage = 0;
    uint8_t hasList = 0;
    MeasSetupList list;
};

// Leaves the body's size stamp and kind and the root and machine records as they are.
MeasSetup& InitMeasSetup(MeasSetup& setup);
void FreeMeasSetup(MeasSetup& setup);
// Releases both sections; the trailing list stays.
void FreeMeasSetupSections(MeasSetup& setup);
// Deep; the owner stays the target's.
MeasSetup& AssignMeasSetup(MeasSetup& target, const MeasSetup& source);
// Deep, and all or nothing: when a part cannot be copied the target is left as it was.
MeasSetup& CopyMeasSetup(MeasSetup& target, const MeasSetup& source);
// The same copy, the owner too, made in the target itself without a copy aside: a failed part
// copy (bad_alloc) leaves the target partly copied, for a target then dropped.
MeasSetup& CopyMeasSetupInPlace(MeasSetup& target, const MeasSetup& source);
MeasSetupBody& AssignMeasSetupBody(MeasSetupBody& target, const MeasSetupBody& source);
// The owner, the size stamps and the other kinds' records take no part.
bool MeasSetupEqual(const MeasSetup& a, const MeasSetup& b);

bool ReadMeasSetup(MeasSetup& setup, Stream& stream);
bool ReadMeasSetupBody(MeasSetupBody& body, Stream& stream);
bool WriteMeasSetup(const MeasSetup& setup, Stream& stream);
bool WriteMeasSetupBody(const MeasSetupBody& body, Stream& stream);
uint64_t MeasSetupSize(const MeasSetup& setup);
uint32_t MeasSetupBodySize(const MeasSetupBody& body);

// A fresh measurement node.
void InitMeasurementNode(MeasSetup& setup);
inline void InitDefaultMeasSetup(MeasSetup& setup) {
    InitMeasurementNode(setup);
}

} // namespace k220
