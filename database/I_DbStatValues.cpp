// The static values of cells: the block content, the rewrite, the append and the selections,
// shared by every back-end over its block operations.
#include "core/CompressedBlock.h"
#include "core/Crc32.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/DbHelpers.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/StatBlockCopy.h"
#include "database/TreeRowBindings.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace {

constexpr uint64_t kValueBytes = sizeof(MeasValue);

// A failed write of the blocks, told; on a lost connection, or a lock held elsewhere, to the log
// only, as that was told once in its own text.
template <typename... Args>
void TellStatFailure(I_Db& db, IDbError* err, const QString& format, const Args&... args) {
    if (db.ConnectionWasLost() || LongWorkBound::BusyTold(&db))
        err->LogText(FormatString(format, args...));
    else
        err->ReportFormat(format, args...);
}

double ValueMs(const MeasValue& v) {
    return FileTimeToMs(v.time);
}

// The time of a value as a block bound, in whole milliseconds.
SQL_TIMESTAMP_STRUCT ValueTimestamp(const MeasValue& v) {
    return MsToSqlTimestamp(ValueMs(v));
}

double YearStartMs(uint16_t year) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = 1;
    st.wDay = 1;
    return SystemTimeToMs(st);
}

const double kValidFromMs = YearStartMs(1990);
const double kValidToMs = YearStartMs(2100);

// Whether normalising would leave the values as they are. Values mostly come that way, and the
// check costs one pass.
bool AreNormalised(const std::vector<MeasValue>& values) {
    StatValueOrder order;
    for (const MeasValue& v : values) {
        if (!order.Next(v.time))
            return false;
    }
    return true;
}

// The header of one chunk of values, all but its size.
StatBlockHeader StatChunkHeader(const MeasValue* chunk, size_t n, int32_t id) {
    StatBlockHeader hdr;
    hdr.Id = id;
    hdr.TimeFrom = ValueTimestamp(chunk[0]);
    hdr.TimeTo = ValueTimestamp(chunk[n - 1]);
    hdr.Count = int32_t(n);
    hdr.CRC = Crc32SignExtended(chunk, uint32_t(n * kValueBytes));
    hdr.Flags = 1;
    return hdr;
}

// The room for compressed chunks, had once for all the chunks of a write.
class ChunkBuffer {
public:
    // Room for a chunk of n values; null when it cannot be had.
    uint8_t* Room(size_t n, uint32_t& size) {
        size = CompressBlockBound(n * kValueBytes);
        if (size == 0)
            return nullptr;
        if (size > m_size) {
            m_data.reset(new (std::nothrow) uint8_t[size]);
            m_size = m_data ? size : 0;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
};

// The compressed block of one chunk, its length into the header; null when the buffer cannot
// be had.
const uint8_t* PackStatChunk(const MeasValue* chunk, size_t n, StatBlockHeader& hdr, ChunkBuffer& buffer) {
    uint32_t size = 0;
    uint8_t* room = buffer.Room(n, size);
    if (!room || !CompressBlock(chunk, n * kValueBytes, room, size))
        return nullptr;
    hdr.Size = int32_t(size);
    return room;
}

bool SameStatBlock(const StatBlockHeader& a, const StatBlockHeader& b) {
    return a.CRC == b.CRC && a.Count == b.Count &&
           SqlTimestampToMs(a.TimeFrom) == SqlTimestampToMs(b.TimeFrom) &&
           SqlTimestampToMs(a.TimeTo) == SqlTimestampToMs(b.TimeTo);
}

// The values of a block read with its header; false for a damaged block or another format.
bool DecodeStatBlock(const StatBlockHeader& read, const uint8_t* blob, std::vector<MeasValue>& values) {
    if (read.Count < 0 || read.Size < 0)
        return false;
    const uint64_t need = uint64_t(read.Count) * kValueBytes;
    if (read.Flags == 0) {
        // A count the stored bytes cannot hold is a damaged block.
        if (need > uint64_t(read.Size))
            return false;
        values.assign(reinterpret_cast<const MeasValue*>(blob),
                      reinterpret_cast<const MeasValue*>(blob) + read.Count);
        return true;
    }
    if (read.Flags != 1)
        return false;
    uint32_t length = 0;
    if (!GetBlockUncompressedSize(blob, uint64_t(read.Size), length) || need > length)
        return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length ? length : 1]);
    if (!bytes)
        return false;
    uint32_t produced = length;
    if (!UncompressBlock(blob, uint64_t(read.Size), bytes.get(), produced) || need > produced)
        return false;
    values.resize(size_t(read.Count));
    if (need)
        std::memcpy(values.data(), bytes.get(), size_t(need));
    return true;
}

// Appends the values of every block; with `kept` each block's stored bytes are kept as well.
bool ReadAllBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress,
                   double from, double to, const std::atomic<int>* cancel,
                   std::vector<StoredStatBlock>* kept) {
    if (!cell || cell->GetId() <= 0)
        return false;
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!db.HasStatBlockList(cell, raw, n))
        return false;
    const std::unique_ptr<StatBlockHeader[]> headers(raw);
    if (progress)
        progress->SetInfoValue(from);
    std::vector<MeasValue> block;
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress->SetInfoValue(from + (to - from) / n);
        StatBlockHeader read = headers[i];
        uint8_t* bytes = nullptr;
        if (!db.ReadStatBlock(cell, read, bytes))
            return false;
        std::unique_ptr<uint8_t[]> blob(bytes);
        if (!DecodeStatBlock(read, blob.get(), block) || (cancel && cancel->load() != 0))
            return false;
        values.insert(values.end(), block.begin(), block.end());
        if (kept)
            kept->push_back({read, std::move(blob)});
    }
    if (progress)
        progress->SetInfoValue(to);
    return true;
}

// The stored block whose bytes chunk j of the values may keep: when the values went through
// normalising unchanged, every block before it held a full chunk, and it holds the chunk's
// values (count and checksum); null otherwise.
const StoredStatBlock* ReusableBlock(const std::vector<StoredStatBlock>* blocks, bool unchanged, size_t j,
                                     const StatBlockHeader& chunk) {
    if (!blocks || !unchanged || j >= blocks->size())
        return nullptr;
    const StoredStatBlock& block = (*blocks)[j];
    if (block.header.Flags != 1 || block.header.Size <= 0 || !block.data ||
        block.header.Count != chunk.Count || block.header.CRC != chunk.CRC)
        return nullptr;
    for (size_t k = 0; k < j; ++k) {
        if ((*blocks)[k].header.Count != I_Db::kStatBlockValues)
            return nullptr;
    }
    return &block;
}

// The cell's row brought up to date after its values. A cell outside the tree has no row that a
// back-end writes: its values stand alone.
bool CellRowWritten(CDataCell* cell) {
    return cell->InsertIntoDb() || ParentIdOf(cell) == 0;
}

// Writes normalised values over the n stored blocks: a block that holds its chunk already
// stays, the others are written (from `blocks` where they are unchanged), and blocks past the
// values go. Then the cell's flag and time. False, with the failure reported, when a write
// fails; the caller undoes what was written.
bool WriteBlocksOver(I_Db& db, CDataCell* cell, const std::vector<MeasValue>& values,
                     const StatBlockHeader* stored, int n, I_InfoWnd* progress, double from, double to,
                     const std::vector<StoredStatBlock>* blocks, bool unchanged) {
    IDbError* err = db.GetErrorSink();
    const size_t total = values.size();
    ChunkBuffer buffer;
    const size_t chunks = (total + I_Db::kStatBlockValues - 1) / I_Db::kStatBlockValues;
    const double step = (to - from) / double(total / I_Db::kStatBlockValues + 1);
    double position = from;
    if (progress)
        progress->SetInfoValue(from);
    // A failure undoes every block written before it: a cell never holds old and new blocks mixed.
    for (size_t j = 0; j < chunks; ++j) {
        if (progress)
            progress->SetInfoValue(position);
        position += step;
        const size_t first = j * I_Db::kStatBlockValues;
        const size_t count = std::min<size_t>(I_Db::kStatBlockValues, total - first);
        const MeasValue* chunk = values.data() + first;
        const bool hasStored = j < size_t(n);
        StatBlockHeader hdr = StatChunkHeader(chunk, count, hasStored ? stored[j].Id : 0);
        if (hasStored && SameStatBlock(stored[j], hdr))
            continue;
        const uint8_t* bytes = nullptr;
        if (const StoredStatBlock* reused = ReusableBlock(blocks, unchanged, j, hdr)) {
            hdr.Size = reused->header.Size;
            bytes = reused->data.get();
        } else if (!(bytes = PackStatChunk(chunk, count, hdr, buffer))) {
            if (err)
                TellStatFailure(db, err,
                                QStringLiteral("Error stat: failed alloc for storing comp data (%d/%d)"),
                                int(j), n);
            return false;
        }
        if (!db.WriteStatBlock(cell, hdr, bytes)) {
            if (err)
                TellStatFailure(db, err, QStringLiteral("Error stat: storing comp data (%d/%d)"), int(j), n);
            return false;
        }
    }
    if (progress)
        progress->SetInfoValue(to);
    for (int j = int(chunks); j < n; ++j) {
        if (!db.DeleteStatBlock(cell, stored[j])) {
            if (err)
                TellStatFailure(db, err, QStringLiteral("Error stat: inserting data(delete) (%d/%d)"),
                                int(chunks), n);
            return false;
        }
    }
    const SYSTEMTIME lastBefore = cell->GetLastMeasured();
    const int32_t flagsBefore = cell->GetDbFlags();
    cell->SetLastMeasuredIfNewer(total ? MsToSystemTime(ValueMs(values.back())) : MsToSystemTime(0));
    // The flag, the time and the modification go into the row in one write. The database has
    // told a row it refused; the cell keeps what its row still holds.
    cell->SetDbFlags(total != 0 ? (flagsBefore | 1) : (flagsBefore & ~1));
    if (!CellRowWritten(cell)) {
        cell->SetLastMeasured(lastBefore);
        cell->SetDbFlags(flagsBefore);
        return false;
    }
    return true;
}

// The normalised values made the cell's blocks in one scope; `unchanged` as WriteBlocksOver.
// With `asRead`, only over stored headers it accepts (else false, `accepted` false).
bool WriteNormalisedBlocks(I_Db& db, CDataCell* cell, const std::vector<MeasValue>& values,
                           I_InfoWnd* progress, double from, double to,
                           const std::vector<StoredStatBlock>* blocks, bool unchanged,
                           const I_Db::StatHeadersCheck* asRead = nullptr, bool* accepted = nullptr) {
    if (!cell || !cell->IsStatic())
        return false;
    IDbError* err = db.GetErrorSink();
    CDbTransaction scope(&db);
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!db.ReadStatBlockHeaders(cell, raw, n))
        return false;
    const std::unique_ptr<StatBlockHeader[]> stored(raw);
    if (asRead && !(*asRead)(stored.get(), n)) {
        *accepted = false;
        return false;
    }
    const int32_t flagsBefore = cell->GetDbFlags();
    if (!WriteBlocksOver(db, cell, values, stored.get(), n, progress, from, to, blocks, unchanged)) {
        scope.Rollback();
        return false;
    }
    const size_t chunks = (values.size() + I_Db::kStatBlockValues - 1) / I_Db::kStatBlockValues;
    // Only a commit that took stores the values; a failed one leaves the file as it was.
    if (!scope.Commit()) {
        // The rollback took the row back as well: only the cell is told.
        cell->SetDbFlags(flagsBefore);
        if (err)
            TellStatFailure(db, err, QStringLiteral("Error stat: storing comp data (commit %d/%d)"),
                            int(chunks), n);
        return false;
    }
    return true;
}

bool WriteAllBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress,
                    double from, double to, const std::vector<StoredStatBlock>* blocks) {
    if (!cell || !cell->IsStatic())
        return false;
    // Blocks are only reused for values that normalising leaves exactly as they are.
    const size_t total = values.size();
    size_t blockValues = 0;
    if (blocks) {
        for (const StoredStatBlock& block : *blocks)
            blockValues += size_t(std::max(0, block.header.Count));
    }
    const bool ordered =
        blocks && blockValues == total && std::is_sorted(values.begin(), values.end(), IsValueTimeEarlier);
    NormaliseStatValues(values);
    const bool unchanged = ordered && values.size() == total;
    return WriteNormalisedBlocks(db, cell, values, progress, from, to, blocks, unchanged);
}

// --- appends at the cost of the new values ---
// The end of the last block that a cell's append wrote, so that the next append into it costs
// the new values only, not the block. It is used only while the stored header is the one
// written: a block changed by anyone else, or a write rolled back, is read and written whole.
struct BlockTail {
    const I_Db* db = nullptr;
    int32_t cellId = 0;
    StatBlockHeader header; // as written; Id 0 for a block that write inserted
    MeasValue last{};       // the block's last value
    GrowingBlockState state;
    std::vector<uint8_t> block; // the stored bytes, while the budget allows; else read again
    uint64_t used = 0;
};

std::mutex g_tailLock;
std::vector<BlockTail> g_tails;
uint64_t g_tailClock = 0;
constexpr size_t kMaxTails = 512; // 8 KiB of window each
constexpr size_t kBlockBudget = 32u << 20; // the kept block bytes of all tails
size_t g_blockBytes = 0;

std::optional<BlockTail> TakeTail(const I_Db* db, int32_t cellId) {
    std::lock_guard lock(g_tailLock);
    for (auto it = g_tails.begin(); it != g_tails.end(); ++it) {
        if (it->db == db && it->cellId == cellId) {
            BlockTail tail = std::move(*it);
            g_tails.erase(it);
            g_blockBytes -= tail.block.size();
            return tail;
        }
    }
    return std::nullopt;
}

void PutTail(BlockTail tail) {
    std::lock_guard lock(g_tailLock);
    tail.used = ++g_tailClock;
    std::erase_if(g_tails, [&](const BlockTail& t) {
        const bool same = t.db == tail.db && t.cellId == tail.cellId;
        if (same)
            g_blockBytes -= t.block.size();
        return same;
    });
    if (g_tails.size() >= kMaxTails) {
        const auto oldest = std::min_element(g_tails.begin(), g_tails.end(),
                                             [](const BlockTail& a, const BlockTail& b) { return a.used < b.used; });
        g_blockBytes -= oldest->block.size();
        g_tails.erase(oldest);
    }
    if (g_blockBytes + tail.block.size() > kBlockBudget)
        std::vector<uint8_t>().swap(tail.block);
    g_blockBytes += tail.block.size();
    g_tails.push_back(std::move(tail));
}

bool IsWrittenTail(const StatBlockHeader& stored, const StatBlockHeader& written) {
    return (written.Id == 0 || written.Id == stored.Id) && stored.Flags == 1 && stored.Size == written.Size &&
           SameStatBlock(stored, written);
}

// One chunk as a new or replaced block in the growable shape; its tail for the next append.
bool WriteGrowingChunk(I_Db& db, CDataCell* cell, const MeasValue* chunk, size_t count, int32_t id,
                       BlockTail& tail, bool& packed) {
    std::vector<uint8_t> block;
    GrowingBlockState state;
    packed = WriteGrowingBlock(chunk, count * kValueBytes, block, state);
    if (!packed)
        return false;
    StatBlockHeader hdr = StatChunkHeader(chunk, count, id);
    hdr.Size = int32_t(block.size());
    if (!db.WriteStatBlock(cell, hdr, block.data()))
        return false;
    tail.db = &db;
    tail.cellId = cell->GetId();
    tail.header = hdr;
    tail.last = chunk[count - 1];
    tail.state = std::move(state);
    tail.block = std::move(block);
    return true;
}

enum class TailAppend { Done, NotApplicable, Failed };

// The values (normalised, all after the stored ones) put at the end of the last block, whose
// tail the last append kept, and past it in new blocks.
TailAppend AppendAtTail(I_Db& db, CDataCell* cell, const StatBlockHeader& stored,
                        const std::vector<MeasValue>& values, IDbError* err) {
    std::optional<BlockTail> tail = TakeTail(&db, cell->GetId());
    if (!tail || !IsWrittenTail(stored, tail->header) || values.empty() ||
        CompareFileTimes(tail->last.time, values.front().time) >= 0)
        return TailAppend::NotApplicable;
    const size_t room = size_t(std::max(0, I_Db::kStatBlockValues - stored.Count));
    const size_t take = std::min(room, values.size());
    if (take > 0) {
        std::vector<uint8_t> block = std::move(tail->block);
        if (block.size() != size_t(std::max(0, stored.Size))) {
            StatBlockHeader read = stored;
            uint8_t* raw = nullptr;
            if (!db.ReadStatBlock(cell, read, raw))
                return TailAppend::NotApplicable;
            const std::unique_ptr<uint8_t[]> owned(raw);
            block.assign(raw, raw + std::max(0, read.Size));
        }
        if (!AppendToGrowingBlock(block, tail->state, values.data(), take * kValueBytes))
            return TailAppend::NotApplicable;
        StatBlockHeader hdr = stored;
        hdr.TimeTo = ValueTimestamp(values[take - 1]);
        hdr.CRC = Crc32SignExtendedAppend(stored.CRC, uint64_t(stored.Count) * kValueBytes, values.data(),
                                          uint32_t(take * kValueBytes));
        hdr.Count = stored.Count + int32_t(take);
        hdr.Size = int32_t(block.size());
        if (!db.WriteStatBlock(cell, hdr, block.data())) {
            if (err)
                TellStatFailure(db, err, QStringLiteral("Error stat append: storing comp data (%d)"),
                                stored.Id);
            return TailAppend::Failed;
        }
        tail->header = hdr;
        tail->last = values[take - 1];
        tail->block = std::move(block);
    }
    for (size_t first = take; first < values.size(); first += size_t(I_Db::kStatBlockValues)) {
        const size_t count = std::min<size_t>(size_t(I_Db::kStatBlockValues), values.size() - first);
        bool packed = false;
        if (!WriteGrowingChunk(db, cell, values.data() + first, count, 0, *tail, packed)) {
            if (err)
                TellStatFailure(
                    db, err,
                    packed ? QStringLiteral("Error stat append: storing comp data (%d)")
                           : QStringLiteral("Error stat append: failed alloc for storing comp data (%d)"),
                    packed ? stored.Id : int(count * kValueBytes));
            return TailAppend::Failed;
        }
    }
    PutTail(std::move(*tail));
    return TailAppend::Done;
}
// --- end appends at the cost of the new values ---

} // namespace

bool ReadStatValuesWithBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values,
                              std::vector<StoredStatBlock>& blocks, I_InfoWnd* progress, double from,
                              double to) {
    blocks.clear();
    return ReadAllBlocks(db, cell, values, progress, from, to, nullptr, &blocks);
}

bool WriteStatValuesFromBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values,
                               const std::vector<StoredStatBlock>& blocks, I_InfoWnd* progress, double from,
                               double to) {
    return WriteAllBlocks(db, cell, values, progress, from, to, &blocks);
}

namespace {

// FileTimeToMs as an integer: the whole milliseconds the comparisons look at. Rising with the
// stamp below kProgramTimeEpochTicks + 2^63.
int64_t WholeMs(uint64_t ticks) {
    return int64_t(ticks - kProgramTimeEpochTicks) / int64_t(kFileTimeTicksPerMs);
}

// The first and the last stamp inside the valid years, found from near them.
struct ValidStamps {
    uint64_t first;
    uint64_t last;
};

const ValidStamps& ValidStampRange() {
    static const ValidStamps range = [] {
        const int64_t from = int64_t(kValidFromMs);
        const int64_t to = int64_t(kValidToMs);
        const int64_t tick = int64_t(kFileTimeTicksPerMs);
        ValidStamps r{uint64_t(int64_t(kProgramTimeEpochTicks) + (from - 1) * tick),
                      uint64_t(int64_t(kProgramTimeEpochTicks) + (to + 1) * tick)};
        while (WholeMs(r.first) < from)
            ++r.first;
        while (WholeMs(r.first - 1) >= from)
            --r.first;
        while (WholeMs(r.last) > to)
            --r.last;
        while (WholeMs(r.last + 1) <= to)
            ++r.last;
        return r;
    }();
    return range;
}

} // namespace

StatValueOrder::StatValueOrder()
    : m_first(ValidStampRange().first), m_last(ValidStampRange().last), m_previous(m_first - kSureStep) {}

bool StatValueOrder::IsLater(uint64_t previous, uint64_t ticks, uint64_t first) {
    return ticks >= first && WholeMs(ticks) > WholeMs(previous);
}

bool NormaliseStatValues(std::vector<MeasValue>& values) {
    if (values.size() < 2)
        return true;
    if (AreNormalised(values))
        return true;
    std::erase_if(values, [&](const MeasValue& v) {
        const double ms = ValueMs(v);
        return ms < kValidFromMs || ms > kValidToMs;
    });
    // Stable: of several values in one millisecond the first in vector order stays. Values
    // mostly come in order already, and the sort would still move every one of them.
    if (!std::is_sorted(values.begin(), values.end(), IsValueTimeEarlier))
        std::stable_sort(values.begin(), values.end(), IsValueTimeEarlier);
    const auto end = std::unique(values.begin(), values.end(), [](const MeasValue& a, const MeasValue& b) {
        return CompareFileTimes(a.time, b.time) == 0;
    });
    values.erase(end, values.end());
    return true;
}

bool I_Db::HasStatBlockList(CDataCell* cell, StatBlockHeader*& headers, int& count) {
    return ReadStatBlockHeaders(cell, headers, count) != 0;
}

bool I_Db::GetStatBlockTotal(CDataCell* cell, int& count) {
    count = 0;
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!ReadStatBlockHeaders(cell, raw, n))
        return false;
    const std::unique_ptr<StatBlockHeader[]> headers(raw);
    for (int i = 0; i < n; ++i)
        count += headers[i].Count;
    return true;
}

bool I_Db::ReadStatBlockValues(CDataCell* cell, const StatBlockHeader& hdr, std::vector<MeasValue>& values) {
    StatBlockHeader read = hdr;
    uint8_t* raw = nullptr;
    if (!ReadStatBlock(cell, read, raw))
        return false;
    const std::unique_ptr<uint8_t[]> blob(raw);
    return DecodeStatBlock(read, blob.get(), values);
}

bool I_Db::ReadAllStatValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress,
                             double from, double to, const std::atomic<int>* cancel) {
    return ReadAllBlocks(*this, cell, values, progress, from, to, cancel, nullptr);
}

bool I_Db::WriteAllStatValues(CDataCell* cell, std::vector<MeasValue>& values, I_InfoWnd* progress,
                              double from, double to) {
    return WriteAllBlocks(*this, cell, values, progress, from, to, nullptr);
}

bool I_Db::WriteNormalisedStatValues(CDataCell* cell, const std::vector<MeasValue>& values,
                                     const StatHeadersCheck& asRead, bool& accepted) {
    accepted = true;
    return WriteNormalisedBlocks(*this, cell, values, nullptr, 0, 100, nullptr, false, &asRead, &accepted);
}

bool I_Db::AppendStatValues(CDataCell* cell, std::vector<MeasValue>& values, int* counter) {
    if (values.empty())
        return true;
    if (!cell)
        return false;
    // One scope for the whole append: a failure anywhere leaves the stored blocks, the
    // readable rows and the caller's counter as they were, so a retry stores nothing twice.
    CDbTransaction scope(this);
    const int counterAtStart = counter ? *counter : 0;
    auto fail = [&] {
        scope.Rollback();
        if (counter)
            *counter = counterAtStart;
        return false;
    };
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!ReadStatBlockHeaders(cell, raw, n))
        return fail();
    const std::unique_ptr<StatBlockHeader[]> stored(raw);
    std::vector<MeasValue> work;
    if (IsReadableStaticsEnabled() && cell->GetStatExport() == 2) {
        cell->AssignValueSeverities(values);
        AppendReadableValues(cell, values, nullptr, 0, 100, counter);
    }
    for (MeasValue& v : values) {
        if (MeasValueHasUtcTime(v))
            SetMeasValueHasUtcTime(v, false);
    }
    NormaliseStatValues(values);

    if (n >= 1 && !values.empty() && ValueMs(values.front()) < SqlTimestampToMs(stored[n - 1].TimeTo)) {
        // The new values reach into stored data: the whole cell is rewritten.
        work.clear();
        if (cell->GetId() <= 0 || !ReadAllStatValues(cell, work)) {
            if (m_pErr)
                m_pErr->ReportFormat(QStringLiteral("Error stat append: reading complete data"));
            return fail();
        }
        work.insert(work.end(), values.begin(), values.end());
        NormaliseStatValues(work);
        // Over the blocks listed above, in this scope.
        if (!cell->IsStatic() ||
            !WriteBlocksOver(*this, cell, work, stored.get(), n, nullptr, 0, 100, nullptr, false)) {
            if (m_pErr)
                m_pErr->ReportFormat(QStringLiteral("Error stat append: put complete data"));
            return fail();
        }
    } else if (n < 1) {
        // An empty cell: the values, normalised already, become its blocks in this scope, which
        // also writes the cell's flag and time.
        if (!cell->IsStatic() ||
            !WriteBlocksOver(*this, cell, values, nullptr, 0, nullptr, 0, 100, nullptr, false))
            return fail();
    } else {
        const TailAppend atTail = AppendAtTail(*this, cell, stored[n - 1], values, m_pErr);
        if (atTail == TailAppend::Failed)
            return fail();
        const std::vector<MeasValue>* written = &values;
        if (atTail == TailAppend::NotApplicable) {
            if (!ReadStatBlockValues(cell, stored[n - 1], work)) {
                if (m_pErr)
                    m_pErr->ReportFormat(QStringLiteral("Error stat append: reading data id:%d l:%d"),
                                         stored[n - 1].Id, n);
                return fail();
            }
            work.insert(work.end(), values.begin(), values.end());
            NormaliseStatValues(work);
            // The last block is replaced, later chunks are new rows, each in the shape that the
            // next append extends.
            BlockTail tail;
            for (size_t first = 0; first < work.size(); first += kStatBlockValues) {
                const size_t count = std::min<size_t>(kStatBlockValues, work.size() - first);
                bool packed = false;
                if (!WriteGrowingChunk(*this, cell, work.data() + first, count,
                                       first == 0 ? stored[n - 1].Id : 0, tail, packed)) {
                    if (m_pErr)
                        m_pErr->ReportFormat(
                            packed ? QStringLiteral("Error stat append: storing comp data (%d)")
                                   : QStringLiteral(
                                         "Error stat append: failed alloc for storing comp data (%d)"),
                            packed ? stored[n - 1].Id : int(count * kValueBytes));
                    return fail();
                }
            }
            PutTail(std::move(tail));
            written = &work;
        }
        if (!written->empty()) {
            const SYSTEMTIME lastBefore = cell->GetLastMeasured();
            cell->SetLastMeasuredIfNewer(MsToSystemTime(ValueMs(written->back())));
            if (!CellRowWritten(cell)) {
                cell->SetLastMeasured(lastBefore);
                return fail();
            }
        }
    }
    // --- cloud upload queue ---
    QueueCellValuesForCloud(cell, values);
    // --- end cloud upload queue ---
    return true;
}

// --- Selections ---

bool I_Db::ReadStatValueSelection(CDataCell* cell, std::vector<MeasValue>& values, uint32_t kind,
                                  int32_t amount, int32_t refMode) {
    if (!cell || amount <= 0 || kind > 8)
        return false;
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!HasStatBlockList(cell, raw, n))
        return false;
    const std::unique_ptr<StatBlockHeader[]> headers(raw);
    if (n == 0)
        return true;
    if (kind < 1 || kind > 7)
        return false;
    if (kind == 5) {
        int64_t sum = 0;
        int e = n - 1;
        for (; e >= 0; --e) {
            sum += headers[e].Count;
            if (sum >= amount)
                break;
        }
        e = std::max(e, 0);
        return ReadLastStatValues(headers.get() + e, n - e, int32_t(std::min<int64_t>(amount, sum)), values,
                                  cell);
    }
    constexpr double kDayMs = 1000.0 * 60 * 60 * 24;
    double duration = 0;
    switch (kind) {
    case 1:
        duration = amount * kDayMs;
        break;
    case 2:
        duration = amount * kDayMs * 7;
        break;
    case 3:
        duration = amount * kDayMs * 30;
        break;
    case 4:
        duration = amount * kDayMs * 365;
        break;
    case 6:
        duration = amount * 1000.0 * 60 * 60;
        break;
    default: // 7
        duration = amount * 1000.0 * 60;
        break;
    }
    const double reference = refMode == 1 ? GetLocalTimeMs() : SqlTimestampToMs(headers[n - 1].TimeTo);
    const double start = reference - duration;
    if (start < SqlTimestampToMs(headers[0].TimeFrom))
        return ReadStatValuesSince(headers.get(), n, start, values, cell);
    if (start > SqlTimestampToMs(headers[n - 1].TimeTo))
        return true;
    int g = n - 1;
    while (g > 0 && SqlTimestampToMs(headers[g].TimeFrom) > start)
        --g;
    return ReadStatValuesSince(headers.get() + g, n - g, start, values, cell);
}

bool I_Db::ReadStatValuesSince(const StatBlockHeader* headers, int count, double startMs,
                               std::vector<MeasValue>& values, CDataCell* cell) {
    if (!headers || count < 1 || !cell || startMs < 0)
        return false;
    int first = count;
    while (first > 0 && SqlTimestampToMs(headers[first - 1].TimeTo) >= startMs)
        --first;
    std::vector<MeasValue> block;
    for (int i = first; i < count; ++i) {
        if (!ReadStatBlockValues(cell, headers[i], block))
            return false;
        auto from = block.begin();
        if (i == first) {
            from = std::lower_bound(block.begin(), block.end(), startMs,
                                    [](const MeasValue& v, double ms) { return ValueMs(v) < ms; });
            if (from == block.end())
                return false;
        }
        values.insert(values.end(), from, block.end());
    }
    return true;
}

bool I_Db::ReadLastStatValues(const StatBlockHeader* headers, int count, int32_t n,
                              std::vector<MeasValue>& values, CDataCell* cell) {
    values.clear();
    if (!headers || count < 1 || !cell)
        return false;
    int first = count - 1;
    int64_t wanted = n;
    while (first > 0 && headers[first].Count < wanted) {
        wanted -= headers[first].Count;
        --first;
    }
    std::vector<MeasValue> block;
    for (int i = first; i < count; ++i) {
        if (!ReadStatBlockValues(cell, headers[i], block))
            return false;
        auto from = block.begin();
        if (i == first) {
            if (int64_t(block.size()) < wanted)
                return false;
            from = block.end() - std::max<int64_t>(wanted, 0);
        }
        values.insert(values.end(), from, block.end());
    }
    return true;
}
