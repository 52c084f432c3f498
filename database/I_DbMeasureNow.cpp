// Measure-now requests and results of data cells: the listeners of the views, the reports of
// the online units into the cell's current value, and the readers of the held result.
#include "core/BlobList.h"
#include "core/FormatString.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <cmath>
#include <cstring>
#include <span>

namespace {

// Passes measure-now states and results to a data cell and reads them back as a value, time
// signal, spectrum, orbit or order. The setters hand their data to the cell, which holds it. The
// readers first run ReadMeasureNowFrame, which checks the cell and its unit and copies the cell's
// current value, so that the decoding works on a private copy. The record readers share
// ReadMeasureNowRecord and differ in the item size they expect. A reader may return true for a
// cell that holds just a state, so a caller has to look at the state or the payload before using
// the header.
constexpr int32_t kStateNone = -1;
constexpr int32_t kStateNotConnected = 1;
constexpr int32_t kStateIcpError = 3;
constexpr int32_t kStateComplete = 5;
constexpr int32_t kStateNoState = 6;
constexpr int32_t kStateNoUnit = 7;

enum class ItemKind { TimeSignal, Spectrum, Orbit, Order };

// Bytes an item of the payload takes; 0 for a spectrum kind that has no layout.
int ItemSize(ItemKind kind, int32_t dataKind) {
    switch (kind) {
    case ItemKind::TimeSignal:
        return 5;
    case ItemKind::Orbit:
        return 9;
    case ItemKind::Order:
        return 21;
    case ItemKind::Spectrum:
        // Items are packed floats followed by one byte: kind 2 is four floats and a byte, 4 * 4 +
        // 1 = 17. The odd sizes put later items at unaligned addresses, which is why floats are
        // moved with memcpy and not through a float pointer.
        return dataKind == 0 ? 5 : dataKind == 1 ? 9 : dataKind == 2 ? 17 : 0;
    }
    return 0;
}

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void WriteFloat(uint8_t* p, float f) {
    std::memcpy(p, &f, sizeof f);
}

// The angle in [0, 360).
float WrapDegrees(float degrees) {
    // fmod keeps the sign of its first argument: 725 gives 5, but -30 stays -30 and needs the
    // added turn to become 330.
    double a = std::fmod(double(degrees), 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative angle such as -1e-20 gives exactly 360.0 in the addition above, because the
    // difference is lost in rounding.
    if (a >= 360.0)
        a = 0;
    return float(a);
}

// The result data as its two blocks, the first a whole record header.
bool SplitResult(const std::vector<uint8_t>& data, std::vector<std::span<const uint8_t>>& blocks) {
    // The spans own nothing, so the data must stay alive and unchanged while the blocks are in
    // use. The size test is what lets callers copy a whole DynRecordHeader out of the first block.
    return ParseBlobListViews(data.data(), data.size(), blocks) && blocks.size() == 2 &&
           blocks[0].size() >= sizeof(DynRecordHeader);
}

} // namespace

bool I_Db::RegisterMeasureNowListener(CDataCell* cell, MeasureNowCallback callback, uint64_t& handle) {
    if (!cell)
        return false;
    return cell->AddMeasureNowListener(std::move(callback), handle);
}

void I_Db::RemoveMeasureNowListener(uint64_t handle) {
    // A handle does not tell which cell it came from, so each cell in the map is asked to drop it.
    // The lock is held for the whole walk because the map must not change under the iteration.
    auto treeLock = LockTree();
    for (const auto& [id, cell] : m_Cells) {
        (void)id;
        if (cell)
            cell->RemoveMeasureNowListener(handle);
    }
}

void I_Db::SetCellMeasureNowState(CDataCell* cell, int32_t state, const QString& text,
                                  const k220::PhysicalUnit& unit) {
    if (cell)
        cell->SetCurrentStatus(state, text, unit);
}

bool I_Db::SetCellMeasureNowRecord(CDataCell* cell, int32_t state, const DynRecordHeader& hdr,
                                   const k220::PhysicalUnit& unit, const uint8_t* payload, int32_t size) {
    return cell && cell->SetMeasureNowResult(state, hdr, unit, payload, size);
}

bool I_Db::SetCellMeasureNowValue(CDataCell* cell, int32_t state, const MeasValue& value,
                                  const k220::PhysicalUnit& unit) {
    // The value travels as raw bytes and GetMeasureNowValue copies it back with memcpy, so a
    // change of the structure's size has to be noticed at compile time.
    static_assert(sizeof(MeasValue) == 64);
    DynRecordHeader hdr{};
    hdr.Time = value.time;
    hdr.RedVal = -1.0;
    return SetCellMeasureNowRecord(cell, state, hdr, unit, reinterpret_cast<const uint8_t*>(&value),
                                   int32_t(sizeof value));
}

namespace {

// Steps 1 to 6 of every reader: the checks of cell and unit, then a copy of the cell's state.
bool ReadMeasureNowFrame(CDataCell* cell, int32_t& state, CellCurrentValue& copy, QString* message) {
    state = kStateNone;
    if (!cell) {
        if (message)
            *message = QStringLiteral("not a valid datacell");
        state = kStateNoUnit;
        return false;
    }
    const IOnlineUnit* unit = cell->GetPointSensor();
    if (!unit) {
        if (message)
            *message = QStringLiteral("datacell is not assigned with online unit");
        state = kStateNoUnit;
        return false;
    }
    // This comes before the look at the held value: while the unit is disconnected the readers
    // fail with state 1, even if the cell still holds an earlier result.
    if (!unit->IsConnected()) {
        if (message)
            *message = FormatString(QStringLiteral("untit %s is not connected"), unit->GetName());
        state = kStateNotConnected;
        return false;
    }
    // The one failure here that leaves the message as the caller passed it.
    if (!cell->GetMeasureNowState(copy)) {
        state = kStateNoState;
        return false;
    }
    state = copy.Status;
    if (message)
        *message = copy.Text;
    return true;
}

// A held result that carries a record: a complete one, or a record measured with an ICP error,
// which is drawn with its state over it. A bare state carries none.
bool HoldsRecord(const CellCurrentValue& copy) {
    return copy.Status == kStateComplete || (copy.Status == kStateIcpError && !copy.Data.empty());
}

// The record readers: the held record must be a header and count whole items.
bool ReadMeasureNowRecord(CDataCell* cell, ItemKind kind, int32_t& state, DynRecordHeader& hdr,
                          k220::PhysicalUnit& unit, std::vector<uint8_t>& payload, QString* message) {
    // Cleared before the first check, so a failed read cannot leave the items of an earlier call
    // in the caller's buffer.
    payload.clear();
    CellCurrentValue copy;
    CurrentValueCopyGuard guard(copy);
    if (!ReadMeasureNowFrame(cell, state, copy, message))
        return false;
    unit = copy.Unit;
    // A bare state is a successful read: state and unit are set, the payload is empty and hdr is
    // left untouched.
    if (!HoldsRecord(copy))
        return true;
    std::vector<std::span<const uint8_t>> blocks;
    if (!SplitResult(copy.Data, blocks))
        return false;
    DynRecordHeader read;
    std::memcpy(&read, blocks[0].data(), sizeof read);
    const int size = ItemSize(kind, read.DataKind);
    // The zero test has to come first, as it guards the division. The division rounds down: for a
    // time signal with ItemCount 10, blocks of 50 to 54 bytes pass. A negative ItemCount fails,
    // since the quotient is never negative.
    if (size == 0 || int64_t(blocks[1].size() / size) != int64_t(read.ItemCount))
        return false;
    hdr = read;
    payload.assign(blocks[1].begin(), blocks[1].end());
    return true;
}

} // namespace

bool I_Db::GetMeasureNowValue(CDataCell* cell, int32_t& state, MeasValue& value, k220::PhysicalUnit& unit,
                              QString* message) {
    CellCurrentValue copy;
    CurrentValueCopyGuard guard(copy);
    if (!ReadMeasureNowFrame(cell, state, copy, message))
        return false;
    unit = copy.Unit;
    // Decided by the data and not by the status: without data the caller gets an initialised value
    // carrying the time of the state, and true.
    if (copy.Data.empty()) {
        InitMeasValue(value);
        value.time = copy.Time;
        return true;
    }
    std::vector<std::span<const uint8_t>> blocks;
    if (!ParseBlobListViews(copy.Data.data(), copy.Data.size(), blocks) || blocks.size() != 2 ||
        blocks[1].size() < sizeof(MeasValue))
        return false;
    std::memcpy(&value, blocks[1].data(), sizeof value);
    return true;
}

bool I_Db::GetMeasureNowTimeSignal(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                   k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                   QString* message) {
    return ReadMeasureNowRecord(cell, ItemKind::TimeSignal, state, hdr, unit, payload, message);
}

bool I_Db::GetMeasureNowSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                 k220::PhysicalUnit& unit, std::vector<uint8_t>& payload, QString* message) {
    return ReadMeasureNowRecord(cell, ItemKind::Spectrum, state, hdr, unit, payload, message);
}

bool I_Db::GetMeasureNowAmplitudeSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                          k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                          QString* message) {
    // Value-initialised because a bare state makes the spectrum reader return true without filling
    // it, and the kind is tested right after.
    DynRecordHeader read{};
    std::vector<uint8_t> raw;
    if (!GetMeasureNowSpectrum(cell, state, read, unit, raw, message) || read.DataKind == 1 ||
        read.DataKind == 2)
        return payload.clear(), false;
    hdr = read;
    payload = std::move(raw);
    return true;
}

bool I_Db::GetMeasureNowPhaseSpectrum(CDataCell* cell, int32_t& state, DynRecordHeader& hdr,
                                      k220::PhysicalUnit& unit, std::vector<uint8_t>& payload,
                                      QString* message) {
    payload.clear();
    DynRecordHeader read{};
    std::vector<uint8_t> raw;
    if (!GetMeasureNowSpectrum(cell, state, read, unit, raw, message) ||
        (read.DataKind != 1 && read.DataKind != 2))
        return false;
    // The spectrum reader has matched ItemCount to the block size, so count * 17 bytes of kind 2,
    // or count * 9 of kind 1, are there to read.
    const size_t count = size_t(read.ItemCount);
    payload.resize(count * 9);
    if (read.DataKind == 1) {
        std::memcpy(payload.data(), raw.data(), payload.size());
    } else {
        for (size_t i = 0; i < count; ++i) {
            // Kind 2 is narrowed to the 9-byte layout: the floats at 0 and 12 and the byte at 16
            // are kept, those at 4 and 8 dropped. Item 2 is read from byte 34 and written to byte
            // 18. Phases are wrapped here, while those of kind 1 are copied as they are.
            const uint8_t* in = raw.data() + i * 17;
            uint8_t* out = payload.data() + i * 9;
            WriteFloat(out, ReadFloat(in));
            WriteFloat(out + 4, WrapDegrees(ReadFloat(in + 12)));
            out[8] = in[16];
        }
    }
    // DataKind stays as stored, 1 or 2, yet the payload has 9-byte items in both cases, so its
    // stride must not be derived from the header.
    hdr = read;
    return true;
}

bool I_Db::GetMeasureNowOrbit(CDataCell* cell, int32_t& state, DynRecordHeader& hdr, k220::PhysicalUnit& unit,
                              std::vector<uint8_t>& payload, QString* message) {
    return ReadMeasureNowRecord(cell, ItemKind::Orbit, state, hdr, unit, payload, message);
}

bool I_Db::GetMeasureNowOrder(CDataCell* cell, int32_t& state, DynRecordHeader& hdr, k220::PhysicalUnit& unit,
                              std::vector<uint8_t>& payload, QString* message) {
    return ReadMeasureNowRecord(cell, ItemKind::Order, state, hdr, unit, payload, message);
}

bool I_Db::MeasureNowResultHasPhase(CDataCell* cell, bool& hasPhase) {
    if (!cell)
        return false;
    CellCurrentValue copy;
    CurrentValueCopyGuard guard(copy);
    // Asks the cell directly and not through ReadMeasureNowFrame, so the answer does not depend on
    // a connected unit. On false, hasPhase keeps the caller's value.
    if (!cell->GetMeasureNowState(copy) || !HoldsRecord(copy))
        return false;
    std::vector<std::span<const uint8_t>> blocks;
    if (!SplitResult(copy.Data, blocks))
        return false;
    DynRecordHeader read;
    std::memcpy(&read, blocks[0].data(), sizeof read);
    hasPhase = read.DataKind == 1 || read.DataKind == 2;
    return true;
}

bool I_Db::GetMeasureNowStateTime(CDataCell* cell, double& ms) {
    return cell && cell->GetCurrentValueTime(ms);
}
