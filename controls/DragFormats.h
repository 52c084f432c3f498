#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QMimeData;

// The private formats of drag and drop between the program's own windows, registered
// once per run in this order before the main frame is created.
constexpr std::array<const char*, 7> kDragFormatNames = {"TreeLB",    "Route",    "Zemo4Tree",   "K350Tree",
                                                         "InstrProj", "DATALIST", "RouteMachine"};

void RegisterDragFormats();

// The payloads carry window handles (the toolkit's handle values, resolved by the receiver
// with FromHandle) and ids, never addresses; all numbers little-endian. Each decoder answers
// false for bytes that do not hold exactly what their count says.

// "TreeLB": tree items dragged from the database tree.
struct TreeDragItem {
    uint8_t kind = 0; // 0 branch, 1 data cell
    int32_t treeId = 0;
    friend bool operator==(const TreeDragItem&, const TreeDragItem&) = default;
};
struct TreeLBPayload {
    static constexpr int32_t kAllMachines = 1;
    uint64_t sourceTree = 0;
    int32_t flags = 0;
    std::vector<TreeDragItem> items; // in selection order
    friend bool operator==(const TreeLBPayload&, const TreeLBPayload&) = default;
};
QByteArray EncodeTreeLB(const TreeLBPayload& payload);
bool DecodeTreeLB(const QByteArray& bytes, TreeLBPayload& payload);

// "DATALIST": one record of a data list.
struct DataListPayload {
    uint64_t dataList = 0;
    int32_t cellId = 0;
    double time = 0;
    friend bool operator==(const DataListPayload&, const DataListPayload&) = default;
};
QByteArray EncodeDataList(const DataListPayload& payload);
bool DecodeDataList(const QByteArray& bytes, DataListPayload& payload);

// "InstrProj", "Route" and "RouteMachine": a window and ids of its rows (project row indexes,
// route ids, machine tree ids).
struct IdListPayload {
    uint64_t window = 0;
    std::vector<int32_t> ids;
    friend bool operator==(const IdListPayload&, const IdListPayload&) = default;
};
QByteArray EncodeInstrProj(const IdListPayload& payload);
bool DecodeInstrProj(const QByteArray& bytes, IdListPayload& payload);
QByteArray EncodeRoute(const IdListPayload& payload);
bool DecodeRoute(const QByteArray& bytes, IdListPayload& payload);
QByteArray EncodeRouteMachine(const IdListPayload& payload);
bool DecodeRouteMachine(const QByteArray& bytes, IdListPayload& payload);

// "K350Tree" and "Zemo4Tree": the dragging window alone.
QByteArray EncodeWindowPayload(uint64_t window);
bool DecodeWindowPayload(const QByteArray& bytes, uint64_t& window);

// The payload offered under a format's name in drag data; false when it is missing, not
// registered or offered by another process.
bool GetDragPayload(const QMimeData* data, const QString& format, QByteArray& payload);
// Puts the payload into the data under the format's name; false for a name not registered.
bool SetDragPayload(QMimeData& data, const QString& format, const QByteArray& payload);
