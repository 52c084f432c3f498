// The records the collection makes of the unit's results, by the cell's type, stored in a real
// file and read back through a fresh database object.
#include "online/UnitSupport.h"
#include "support/TestSupport.h"

#include "analyser/MeasDefinition.h"
#include "core/k220/DensityHistogram.h"
#include "model/CellTestSupport.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeXml.h"

#include <array>
#include <cfloat>
#include <functional>

namespace {

using namespace unittest;

// Gives a fixed moment, midnight of 1 March 2024 plus the seconds, in the file-time form the
// blocks carry. The tests compare a stored header's time with this same function, so both sides go
// through one conversion and RecordTicks(10) must come back exactly.
uint64_t RecordTicks(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return MsToFileTime(SystemTimeToMs(st) + seconds * 1000.0);
}

// Lays out a block with ValueBlock and then overwrites three of its fields in place. Their offsets
// are counted after the block's first four bytes: time at 12, item count at 53, first auxiliary
// value at 65. The count is not derived from the data: a spectrum with phases passes four floats
// and a count of 2. The time is RecordTicks(10) unless the caller writes over it.
QByteArray T516CollectRecordsResult(uint32_t status, const QByteArray& data, int32_t count, float aux1 = 0) {
    QByteArray block = ValueBlock(int32_t(status), data);
    qToLittleEndian<uint64_t>(RecordTicks(10), block.data() + 4 + 12);
    qToLittleEndian<float>(aux1, block.data() + 4 + 65);
    qToLittleEndian<int32_t>(count, block.data() + 4 + 53);
    return block;
}

// Takes the block by value, so the caller's copy stays without a speed. The double fills bytes 41
// to 48 and the integer bytes 49 to 52, directly before the count at 53, so a wider type in either
// place would overwrite its neighbour.
QByteArray WithSpeed(QByteArray block, double hz) {
    qToLittleEndian<double>(hz, block.data() + 4 + 41);
    qToLittleEndian<int32_t>(13, block.data() + 4 + 49);
    return block;
}

// Packs the values without gaps in little-endian order. The caller names T because it decides the
// width: {1, 2} gives 8 bytes as float but 16 as double.
template <typename T> QByteArray T516CollectRecordsBytes(std::initializer_list<T> values) {
    QByteArray out;
    for (T v : values) {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        out.append(b, sizeof(T));
    }
    return out;
}

// The length in front counts the 128-byte name field and the result but not its own four bytes, so
// an item takes 132 bytes plus the result. Because the length separates them, several items can be
// joined into one queue element.
QByteArray T516CollectRecordsItem(const QByteArray& name, const QByteArray& result) {
    QByteArray item(4, '\0');
    qToLittleEndian<int32_t>(int32_t(128 + result.size()), item.data());
    return item + Field(name, 128) + result;
}

// What one SaveOne call found in the file. A static cell fills only the values; any other cell
// adds at most one header with its data at the same index, and an octave cell its summary too.
// Everything stays empty when no record was stored, and a test can expect just that.
struct Stored {
    std::vector<MeasValue> values;
    std::vector<DynRecordHeader> headers;
    std::vector<std::vector<uint8_t>> data;
    OctaveSummary octave;
};

// Runs a result along the whole path: a new cell and its assignment, the simulated unit's queue,
// SaveData, then a reopened file from which the record is read. The checks thus see what was
// written, not what the objects in memory still hold. SaveOne also leaves the cell's id and speed
// ratio in the fixture for checks that need them.
class T516CollectRecords : public UnitTest {
protected:
    // Saves one result for a new cell of the type and reads what the file holds.
    // prepare: the new cell before it is saved; define: the measurement's definition.
    Stored SaveOne(int32_t type, const QByteArray& result,
                   const std::function<void(CDataCell&)>& prepare = {},
                   const std::function<void(k220::MeasDefinition&)>& define = {}, CBranch* parent = nullptr) {
        // The cell is called C and its type number, which the test of the unknown kind finds again
        // in the log. Several cases may use one type, so the cell is looked up later by id and not
        // by name.
        CDataCell* cell = AddCell(m_File, type, QStringLiteral("C%1").arg(type), parent);
        EXPECT_NE(cell, nullptr);
        // The ASSERT macros return without a value and can't be used in a function that returns
        // Stored, so a failed expectation is followed by a return of its own.
        if (!cell)
            return {};
        // Runs before the ratio is read and before the unit exists, so a speed factor, limits or
        // sensor positions set here already apply to the collection.
        if (prepare)
            prepare(*cell);
        // The id is kept as a number because the cell object belongs to the database that Reopen
        // replaces; the pointer must not be used after that.
        const int32_t id = cell->GetId();
        cellId = id;
        ratio = cell->GetSpeedRatioToMachine();
        auto unit = MakeUnit();
        auto entry = std::make_unique<T516Assignment>();
        k220::InitMeasurementNode(entry->setup);
        // The definition and the name are filled in before the measurement is constructed from the
        // setup.
        if (define)
            define(entry->setup.body.measurement.params);
        // The queued item below carries the same name, which ties the result to this assignment. A
        // test with several assignments needs a different name for each.
        std::strncpy(entry->setup.name, "M", sizeof entry->setup.name - 1);
        entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
        entry->valueCell = cell;
        unit->Assignments().push_back(std::move(entry));
        // Assigning the queue replaces whatever an earlier call left there, so the pass meets
        // exactly this one item.
        sim.With([&](sim::State& s) {
            s.queue = {T516CollectRecordsItem("M", result)};
            return 0;
        });
        // True does not mean that a record was stored: the pass also succeeds for a failed order
        // analysis and for a kind that can't be saved. Those outcomes show only in the file and in
        // the log.
        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        // The unit's assignments point to cells of the open database, so the unit goes before
        // Reopen takes that database away.
        unit.reset();
        Reopen(m_File);
        Stored out;
        CDataCell* again = m_File.db->FindCell(id);
        EXPECT_NE(again, nullptr);
        if (!again)
            return out;
        // Static cells keep plain values and have no dynamic record to look up, so the two kinds
        // are read by different calls.
        if (again->IsStatic()) {
            m_File.db->ReadAllStatValues(again, out.values);
            return out;
        }
        int recordId = 0;
        // A cell without a record leaves headers and data empty and reports no failure here;
        // whether that is right is for the calling test to say.
        if (again->GetLastDynRecordId(recordId) && recordId > 0) {
            // An octave record is read through its own call, which separates the summary from the
            // bands. The data then holds band entries only.
            if (again->IsOctaveSpec()) {
                DynRecordHeader h{};
                std::vector<uint8_t> bands;
                EXPECT_TRUE(m_File.db->ReadOctaveRecord(again, recordId, h, out.octave, bands));
                out.headers.push_back(h);
                out.data.push_back(bands);
                return out;
            }
            DynRecordHeader h{};
            std::vector<uint8_t> data;
            int flags = 0;
            EXPECT_TRUE(m_File.db->ReadDynRecordData(again, recordId, h, data, flags));
            out.headers.push_back(h);
            out.data.push_back(data);
        }
        return out;
    }
    // Asks the row in the file for the severity of the cell that the latest SaveOne call made, so
    // a level held only by an object in memory would not satisfy the check.
    int CellSeverity() const {
        return m_File.Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cellId))
            .toInt();
    }
    double ratio = 1;
    int32_t cellId = 0;
};

TEST_F(T516CollectRecords, EachTypeStoresItsRecord) {
    // Three doubles at different offsets of an otherwise zero block. The check further down finds
    // 1.25 from offset 8 at 100 of the stored data and 0.2 from offset 30 at 124, so a shifted
    // copy would show.
    QByteArray faultSource(79, '\0');
    qToLittleEndian<double>(0.05, faultSource.data() + 22);
    qToLittleEndian<double>(0.2, faultSource.data() + 30);
    qToLittleEndian<double>(1.25, faultSource.data() + 8);
    k220::DensityHistogram histogram;
    // The bands are set before the byte array is sized, and size and content come from the same
    // histogram. WriteChunk then fills the array in place through mem, so the array must not be
    // resized while it is attached.
    histogram.positiveBands = {{3, 7}, {4, 2}};
    QByteArray densityChunk(int(histogram.GetChunkSize()), '\0');
    {
        k220::StreamMem mem;
        ASSERT_TRUE(mem.Attach(densityChunk.data(), uint32_t(densityChunk.size())));
        ASSERT_TRUE(histogram.WriteChunk(mem));
        mem.Detach();
    }
    // One row of the table: the block the unit delivers and the check of what the file holds
    // afterwards. A row without a prepare step gets the ungeared one in the loop.
    struct Case {
        const char* what;
        int32_t type;
        QByteArray result;
        std::function<void(const Stored&)> check;
        std::function<void(CDataCell&)> prepare = {};
    };
    // The speed of a cell one gear stage of factor 2 beyond the machine's tacho.
    const auto geared = [](CDataCell& cell) {
        // With the tacho setting on and a factor of 2 the cell's ratio becomes 2, which the first
        // case asserts before it relies on it.
        cell.GetMachine()->GetParams()->TachoHere = 1;
        cell.GetMeasPoint()->SetSpeedFactor(2);
    };
    // Used for each row that names no preparation, so that such a row runs at factor 1 whatever
    // the row before it had set.
    const auto ungeared = [](CDataCell& cell) {
        cell.GetMachine()->GetParams()->TachoHere = 0;
        cell.GetMeasPoint()->SetSpeedFactor(1);
    };
    const std::vector<Case> cases = {
        {"a speed cell times its ratio", 6, T516CollectRecordsResult(0, T516CollectRecordsBytes<double>({12.0}), 1),
         [&](const Stored& s) {
             // SaveOne has set the ratio by the time this runs, since its result is the argument
             // of the check. The lambda captures the fixture and reads the member then, not when
             // the table is built.
             EXPECT_EQ(ratio, 2.0);
             ASSERT_EQ(s.values.size(), 1u);
             EXPECT_EQ(s.values[0].value1, 12.0 * 2);
             EXPECT_EQ(s.values[0].instrType, 7);
         },
         geared},
        {"a spectrum at the cell's speed", 7, WithSpeed(T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}), 2), 10),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             // The block gives 10 Hz and the factor is 2, so this type's header holds 20. The
             // order spectrum in the next row gets the same block and keeps 10.
             EXPECT_EQ(testsupport::Unpacked(s.headers[0].Speed), 20.0);
         },
         geared},
        {"an order spectrum at the result's speed", 29, WithSpeed(T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}), 2), 10),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             EXPECT_EQ(testsupport::Unpacked(s.headers[0].Speed), 10.0);
         },
         geared},
        {"amplitude and phase without a phase", 14, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({3.5f}), 1),
         [](const Stored& s) {
             ASSERT_EQ(s.values.size(), 1u);
             // The block has one float where two belong. The value is still stored as amplitude
             // and phase, with phase 0 and the invalid flag, so a reader must look at the flag
             // before using the phase.
             EXPECT_EQ(GetMeasValueType(s.values[0]), 2);
             EXPECT_EQ(s.values[0].value1, 3.5);
             EXPECT_EQ(s.values[0].value2, 0.0);
             EXPECT_NE(s.values[0].flags & MEAS_FLAG_INVALID, 0);
         }},
        {"amplitude and a phase of the largest float, raw speed", 14,
         WithSpeed(T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({3.5f, FLT_MAX}), 1), 10),
         [](const Stored& s) {
             ASSERT_EQ(s.values.size(), 1u);
             // A phase of FLT_MAX counts as no phase and ends like a missing one: 0 with the
             // invalid flag. It must not reach the file as a number.
             EXPECT_EQ(s.values[0].value2, 0.0);
             EXPECT_NE(s.values[0].flags & MEAS_FLAG_INVALID, 0);
             // Type 14 keeps the 10 Hz of the block, while type 34 in the next row stores 10 * 2 =
             // 20 under the same gearing.
             EXPECT_EQ(s.values[0].speed, 10.0);
         },
         geared},
        {"amplitude and phase at the cell's speed", 34, WithSpeed(T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({3.5f, 90}), 1), 10),
         [](const Stored& s) {
             ASSERT_EQ(s.values.size(), 1u);
             EXPECT_EQ(s.values[0].value1, 3.5);
             EXPECT_EQ(s.values[0].value2, 90.0);
             EXPECT_EQ(s.values[0].flags & MEAS_FLAG_INVALID, 0);
             EXPECT_EQ(s.values[0].speed, 20.0);
         },
         geared},
        {"a spectrum without limits", 7, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 3, 4}), 4),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             EXPECT_EQ(s.headers[0].Time, RecordTicks(10));
             EXPECT_EQ(s.headers[0].ItemCount, 4);
             // Without limits on the cell nothing is graded, and the header says so with -1 rather
             // than with the id of some level.
             EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), -1);
             EXPECT_EQ(s.headers[0].Instrument, 7);
             // Each sample takes 5 bytes, a float and one further byte, so four samples make 20.
             EXPECT_EQ(s.data[0].size(), 4u * 5u);
         }},
        {"a spectrum with phase, phase not kept", 7, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 90, 180}), 2),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             // Four floats with a count of 2 are two amplitudes followed by two phases. This type
             // drops the phases here, which leaves 2 * 5 = 10 bytes.
             EXPECT_EQ(s.data[0].size(), 2u * 5u);
         }},
        {"a full spectrum keeps its phase", 50, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 90, 180}), 2),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             // The same block for type 50 gives 9 bytes a sample: amplitude, phase and the further
             // byte, 18 in all.
             EXPECT_EQ(s.data[0].size(), 2u * 9u);
         }},
        {"a time waveform", 9, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 3}) + QByteArray("\x01\x00\x01", 3), 3, 0.75f),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             // The first auxiliary value of the block, 0.75, ends up in this header field.
             EXPECT_EQ(s.headers[0].DC_A, 0.75f);
             EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), -1);
             // The block has three floats and then three bytes 1, 0, 1; the record interleaves
             // them to 3 * (4 + 1) = 15 bytes. Byte 4 is therefore the one of the first sample and
             // byte 9 that of the second.
             ASSERT_EQ(s.data[0].size(), 15u);
             EXPECT_EQ(s.data[0][4], 1);
             EXPECT_EQ(s.data[0][9], 0);
         }},
        {"an order analysis of no amplitudes", 13, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({FLT_MAX, FLT_MAX, 0, 0}), 2),
         [](const Stored& s) { EXPECT_TRUE(s.headers.empty()); }},
        {"a fault-source block", 23, T516CollectRecordsResult(0, faultSource, 1),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             // The last double read starts at 124, well within 164 bytes. The doubles are copied
             // out with memcpy because the byte vector promises no alignment at these offsets.
             ASSERT_GE(s.data[0].size(), 164u);
             double at100 = 0, at116 = 0, at124 = 0;
             std::memcpy(&at100, s.data[0].data() + 100, 8);
             std::memcpy(&at116, s.data[0].data() + 116, 8);
             std::memcpy(&at124, s.data[0].data() + 124, 8);
             EXPECT_EQ(at100, 1.25);
             // 0.15 is none of the values put into the block, while its two neighbours here come
             // back unchanged.
             EXPECT_EQ(at116, 0.15);
             EXPECT_EQ(at124, 0.2);
         }},
        {"a frequency response without the point's sensors", 22,
         T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 3, 10, 20, 30, 0.5f, 0.6f, 0.7f}), 3),
         [](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             EXPECT_EQ(s.headers[0].ItemCount, 3);
             EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), -1);
             // The parameter block's two units, then 3 samples of 13 bytes.
             ASSERT_EQ(s.data[0].size(), 328u + 3u * 13u);
             k220::PhysicalUnit first{}, second{};
             // The two units open the parameter block one directly behind the other, so the second
             // is found by the size of the first. They are compared byte by byte with the
             // undefined unit.
             std::memcpy(&first, s.data[0].data(), sizeof first);
             std::memcpy(&second, s.data[0].data() + sizeof first, sizeof second);
             EXPECT_EQ(std::memcmp(&first, &kUndefinedUnit, sizeof first), 0);
             EXPECT_EQ(std::memcmp(&second, &kUndefinedUnit, sizeof second), 0);
         }},
        {"a density record", 35, T516CollectRecordsResult(0, densityChunk, 1),
         [&](const Stored& s) {
             ASSERT_EQ(s.headers.size(), 1u);
             EXPECT_EQ(s.headers[0].Instrument, 7);
             EXPECT_EQ(s.headers[0].Time, RecordTicks(10));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The log is emptied for each row, so the messages printed after a failure start with this
        // row.
        m_Sink.Clear();
        // SaveOne is evaluated before the check is entered, so the check already sees the ratio
        // and id of this row's cell.
        k.check(SaveOne(k.type, k.result, k.prepare ? k.prepare : ungeared));
        // HasFailure covers the whole test so far: after one failed row, the later rows print
        // their messages too, even when they pass.
        if (::testing::Test::HasFailure())
            std::cerr << m_Sink.Messages().join(QLatin1Char('\n')).toStdString() << "\n";
    }
    // The order analysis counted as failed.
}

TEST_F(T516CollectRecords, FailedAndUnknownKindsAreLogged) {
    // Both amplitudes are FLT_MAX, so there is nothing to store. The pass writes no record and
    // counts one failed dynamic value.
    SaveOne(13, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({FLT_MAX, FLT_MAX, 0, 0}), 2));
    // The list must contain this text as one whole message; a longer line with the same words in
    // it would not match.
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("ErrSaving 1 dyn values")));
    m_Sink.Clear();
    // The text holds both the cell's name, C3, and the type in brackets, so it depends on how
    // SaveOne names its cells.
    SaveOne(3, T516CollectRecordsResult(0, T516CollectRecordsBytes<double>({1.0}), 1));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Saving C3 not implemented(3)")))
        << m_Sink.Messages().join('\n').toStdString();
}

} // namespace

namespace {

// Values without a speed of the unit take their own machine's speed from the tree, also when
// one block holds values of cells under several machines.
TEST_F(T516CollectRecords, ValuesWithoutTheUnitsSpeedTakeTheirMachinesSpeed) {
    auto* root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
    ASSERT_NE(root, nullptr);
    // This test builds its own assignments because SaveOne handles only one cell and one item for
    // each pass.
    auto unit = MakeUnit();
    std::vector<int32_t> ids;
    QByteArray block;
    const double speeds[] = {10.0, 20.0};
    for (int m = 0; m < 2; ++m) {
        CBranch* machine = AddBranch(*m_File.db, root, BRANCH_MACHINE, QStringLiteral("M%1").arg(m));
        // The speed is stored with the branch before the collection runs. It is the only speed in
        // this test, since none of the blocks below is passed through WithSpeed.
        machine->SetSpeedHz(speeds[m]);
        ASSERT_TRUE(m_File.db->StoreBranch(machine));
        CBranch* point = AddBranch(*m_File.db, machine, BRANCH_POINT_1D, QStringLiteral("P"));
        // Both cells have the same name and type and differ only in the machine above them, so a
        // mix-up can show only in the speed.
        CDataCell* cell = AddCell(m_File, 1, QStringLiteral("V"), point);
        ASSERT_NE(cell, nullptr);
        ids.push_back(cell->GetId());
        auto entry = std::make_unique<T516Assignment>();
        k220::InitMeasurementNode(entry->setup);
        // The names M0 and M1 match the queued items and decide which cell a value goes to.
        const QByteArray name = "M" + QByteArray::number(m);
        std::strncpy(entry->setup.name, name.constData(), sizeof entry->setup.name - 1);
        entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
        entry->valueCell = entry->sourceCell = cell;
        unit->Assignments().push_back(std::move(entry));
    }
    // Alternating, in one queue element: the speed of the first cell must not stick.
    for (int i = 0; i < 4; ++i) {
        // Items 0 and 2 carry the values 1 and 3 for M0, items 1 and 3 the values 2 and 4 for M1.
        // Their times run from 10 to 13 seconds, so no two values of a cell share a time.
        QByteArray result = T516CollectRecordsResult(0, T516CollectRecordsBytes<double>({1.0 + i}), 1);
        qToLittleEndian<uint64_t>(RecordTicks(10 + i), result.data() + 4 + 12);
        block += T516CollectRecordsItem("M" + QByteArray::number(i % 2), result);
    }
    sim.With([&](sim::State& s) {
        // The four items form a single queue element, so one block has to be split and its speed
        // looked up anew for each value.
        s.queue = {block};
        return 0;
    });
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    unit.reset();
    Reopen(m_File);
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        std::vector<MeasValue> values;
        CDataCell* cell = m_File.db->FindCell(ids[size_t(m)]);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(m_File.db->ReadAllStatValues(cell, values));
        // Two values for each cell show that none was lost or put under the other machine; only
        // then does comparing the speeds, 10 Hz for M0 and 20 Hz for M1, mean something.
        ASSERT_EQ(values.size(), 2u);
        for (const MeasValue& v : values)
            EXPECT_EQ(v.speed, speeds[m]);
    }
}

} // namespace

namespace {

// A definition of the data type with its fields set at their offsets in the type's layout.
void Define(k220::MeasDefinition& def, int32_t type, const std::vector<std::pair<uint32_t, float>>& floats,
            const std::vector<std::pair<uint32_t, int32_t>>& ints) {
    // The type comes first because an offset means something only within the layout of that type.
    // The offsets are not checked here, so each caller must take them from the right layout.
    def.SetDataType(type);
    for (const auto& [offset, v] : floats)
        def.Set<float>(offset, v);
    for (const auto& [offset, v] : ints)
        def.Set<int32_t>(offset, v);
}

// The data step and the spectrum kind of a record come from the measurement's definition as the
// analyser computes them: the given sampling rate of a waveform, span over lines of a spectrum.
TEST_F(T516CollectRecords, DataStepAndKindFromTheDefinition) {
    // The offsets of the line count and the window come from the layouts. The presence checks stop
    // the test before it would write through the offset of a field the type doesn't have.
    const k220::MeasDefinitionLayout* spectrum = k220::GetMeasDefinitionLayout(4);
    const k220::MeasDefinitionLayout* orders = k220::GetMeasDefinitionLayout(29);
    ASSERT_TRUE(spectrum && spectrum->lines.present() && spectrum->window.present());
    ASSERT_TRUE(orders && orders->lines.present());
    const auto window = [](k220::MeasDefinition& def, uint32_t offset, int32_t code) {
        // The whole window structure is written at the offset; apart from the code it keeps its
        // default values.
        k220::WindowDefinition w;
        w.code = code;
        def.Set(offset, w);
    };
    struct Case {
        const char* what;
        int32_t cellType;
        QByteArray result;
        std::function<void(k220::MeasDefinition&)> define;
        double step;
        int32_t kind; // header offset 64; -1 not looked at
    };
    // The length is given with the literal because the two bytes are zeros; without it the array
    // would end at the first zero and be empty.
    const QByteArray wave = T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}) + QByteArray("\0\0", 2), 2);
    const std::vector<Case> cases = {
        // 5120 samples a second given, whatever the band: 1/5120 s, stored in ms.
        {"a waveform at its given rate", 9, wave,
         [](k220::MeasDefinition& d) {
             // The rate of 5120 alone decides the step, 1000 / 5120 = 0.1953125 ms. The second
             // value, 1000, is there to show that it has no influence.
             Define(d, 2, {{84, 5120.f}, {88, 1000.f}}, {});
         },
         1000.0 / 5120, -1},
        {"a spectrum of 1000 Hz in 400 lines, window of kind 1", 7, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}), 2),
         [&](k220::MeasDefinition& d) {
             // 1000 Hz over 400 lines gives 2.5 Hz a line. Window code 1 is stored as kind 1.
             Define(d, 4, {{24, 1000.f}}, {{spectrum->lines.offset, 400}});
             window(d, spectrum->window.offset, 1);
         },
         2.5, 1},
        {"a spectrum with a window of another kind", 7, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}), 2),
         [&](k220::MeasDefinition& d) {
             Define(d, 4, {{24, 1000.f}}, {{spectrum->lines.offset, 400}});
             // Code 3 is stored as kind 2, so the header's value is not simply the code.
             window(d, spectrum->window.offset, 3);
         },
         2.5, 2},
        // An order spectrum of 10 orders in 100 lines at 25 Hz: 0.1 order a line, 2.5 Hz.
        {"an order spectrum at 25 Hz", 29, WithSpeed(T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}), 2), 25),
         [&](k220::MeasDefinition& d) {
             // The step is stored in Hz, so it depends on the speed in the block: 10 / 100 * 25 =
             // 2.5.
             Define(d, 29, {{68, 10.f}}, {{orders->lines.offset, 100}});
         },
         2.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No preparation is passed, so the cell keeps the speed settings it was made with.
        const Stored s = SaveOne(c.cellType, c.result, {}, c.define);
        ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
        EXPECT_DOUBLE_EQ(s.headers[0].DataStep, c.step);
        if (c.kind >= 0) {
            EXPECT_EQ(s.headers[0].FFTWindow, c.kind);
        }
    }
}

// Adds three levels of rising grade, 11 to 13, to the file, so that a test can tell from the
// stored id which side of a threshold a value fell on.
class T516CollectGraded : public T516CollectRecords {
protected:
    // The base class has to create the file before rows can be added, and the file is opened again
    // afterwards so that the new levels are known to the database object the tests use.
    void SetUp() override {
        T516CollectRecords::SetUp();
        m_File.Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                   "(11,'L1',1,1),(12,'L2',2,2),(13,'L3',3,3);"));
        Reopen(m_File);
    }
    // One threshold pack: below 2 grade 1, up to 4 grade 2, above grade 3.
    static void Limits(CDataCell& cell, double order = 0) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        // Two thresholds need three levels, one below, one between and one above. With 2 and 4 an
        // amplitude of 1 gives 11, 3 gives 12 and 5 gives 13.
        packs.push_back(
            celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {11, 12, 13}, cell.GetUnit()));
        // The order ties the pack to one entry of an order record. The octave test leaves it at 0.
        packs.back()->ord_o = order;
        cell.AdoptLimitPacks(packs);
        EXPECT_TRUE(cell.InsertIntoDb());
    }
};

// Octave bands with their nominal centres and the setup's weighting, graded by the cell's bands.
TEST_F(T516CollectGraded, OctaveRecordsCarryTheirCentresAndGrade) {
    // Third octaves of the full range, A weighting (2); the overall levels 70.5 and 68.25.
    const auto define = [](k220::MeasDefinition& d) { Define(d, 19, {}, {{24, 1}, {28, 0}, {32, 2}}); };
    // Three leading floats come before the bands, so a count of 3 goes with six floats. The bands
    // are 1, 5 and 3.
    const QByteArray result = T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({70.5f, 68.25f, 0, 1, 5, 3}), 3);
    // The run without limits shows that centres and levels don't depend on grading and that an
    // ungraded record keeps -1.
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        const Stored s = SaveOne(
            30, result,
            [&](CDataCell& cell) {
                if (limited)
                    Limits(cell);
            },
            define);
        ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
        EXPECT_EQ(s.headers[0].ItemCount, 3);
        // The highest band, 5, lies above 4 and gives level 13; the bands of 1 and 3 alone would
        // reach only 12. The same level must also arrive in the cell's row.
        EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), limited ? 13 : -1);
        if (limited) {
            EXPECT_EQ(CellSeverity(), 13);
        }
        EXPECT_EQ(s.octave.A, 70.5);
        EXPECT_EQ(s.octave.B, 68.25);
        // The 2 is the weighting from the definition, not the third float of the block, which is
        // 0.
        EXPECT_EQ(s.octave.C, 2);
        // A band takes 17 bytes: the level and the centre as doubles and one further byte.
        ASSERT_EQ(s.data[0].size(), 3u * 17);
        const double values[] = {1, 5, 3};
        // The three bands delivered get the last three centres of the full range, up to 20000 Hz.
        const double centres[] = {12500, 16000, 20000};
        for (size_t i = 0; i < 3; ++i) {
            double v = 0, centre = 0;
            std::memcpy(&v, s.data[0].data() + i * 17, 8);
            std::memcpy(&centre, s.data[0].data() + i * 17 + 8, 8);
            EXPECT_EQ(v, values[i]);
            EXPECT_EQ(centre, centres[i]);
            EXPECT_EQ(s.data[0][i * 17 + 16], 0);
        }
    }
}

// The entry of order 1 lies between the cell's order limits of that order: grade 2.
TEST_F(T516CollectGraded, OrderRecordsAreGradedByTheirOrderLimits) {
    // Amplitudes 1 (order 0.5) and 3 (order 1), phases 0.
    const QByteArray result = T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 3, 0, 0}), 2);
    // Only the limited run may grade: amplitude 3 at order 1 lies between 2 and 4 and gives 12,
    // and without a pack the header stays at -1.
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        const Stored s = SaveOne(13, result, [&](CDataCell& cell) {
            if (limited)
                Limits(cell, 1.0);
        });
        ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
        EXPECT_EQ(s.headers[0].ItemCount, 2);
        EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), limited ? 12 : -1);
        if (limited) {
            EXPECT_EQ(CellSeverity(), 12);
        }
    }
}

} // namespace

namespace {

// The two units handed to the store of a frequency response: the point's sensors at both of the
// cell's channel positions, else both undefined.
TEST_F(T516CollectRecords, FrequencyResponseUnitsNeedBothChannelSensors) {
    // The two units differ, so a swap of the first and the second would show in the comparison.
    k220::PhysicalUnit g{}, v{};
    g.unit = 3;
    v.unit = 5;
    v.prefix = 3;
    struct Case {
        const char* what;
        bool first, second;
        k220::PhysicalUnit a, b;
    };
    const std::vector<Case> cases = {
        {"both sensors", true, true, g, v},
        {"only the first", true, false, kUndefinedUnit, kUndefinedUnit},
        {"only the second", false, true, kUndefinedUnit, kUndefinedUnit},
    };
    const QByteArray result = T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 3, 10, 20, 30, 0.5f, 0.6f, 0.7f}), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SaveOne reopens the file in each round, so the root is fetched again and the pointers of
        // the round before are left alone.
        auto* root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        // Each case gets a machine and a point of its own, so the sensors set for one case can't
        // serve the next.
        CBranch* machine = AddBranch(*m_File.db, root, BRANCH_MACHINE, QString::fromLatin1(c.what));
        CBranch* point = AddBranch(*m_File.db, machine, BRANCH_POINT_2D, QStringLiteral("XY"));
        std::array<ChannelSensorRec, kChannelSensorCount> block{};
        ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
        const bool present[] = {c.first, c.second};
        const k220::PhysicalUnit units[] = {g, v};
        for (uint32_t i = 0; i < 2; ++i) {
            // Slots 2 and 3 are the ones the cell is given as its sensor positions further down;
            // the numbers have to agree in both places.
            ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), 2 + i);
            ASSERT_NE(slot, nullptr);
            slot->Channel = int32_t(i);
            // A missing sensor has id 0 in both fields but still carries its unit. An undefined
            // unit in the record therefore follows from the id and not from an empty unit.
            slot->SensorId = present[i] ? 1 : 0;
            slot->Sensor.Id = present[i] ? 1 : 0;
            slot->Sensor.Unit = units[i];
        }
        ASSERT_TRUE(point->SetChannelSensors(block.data(), true));
        const Stored s = SaveOne(
            22, result,
            [](CDataCell& cell) {
                // Position 2 goes with channel 0 and position 3 with channel 1, just as the slots
                // were filled above.
                cell.SetSensorPosition(2, 0);
                cell.SetSensorPosition(3, 1);
            },
            {}, point);
        ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
        k220::PhysicalUnit first{}, second{};
        std::memcpy(&first, s.data[0].data(), sizeof first);
        std::memcpy(&second, s.data[0].data() + sizeof first, sizeof second);
        // With only one sensor present, both stored units must be undefined; the unit of the
        // sensor that is there is not kept on its own.
        EXPECT_EQ(std::memcmp(&first, &c.a, sizeof first), 0);
        EXPECT_EQ(std::memcmp(&second, &c.b, sizeof second), 0);
    }
}

} // namespace

namespace {

// "SaveSpecPhase" keeps the phase of every spectrum; a full spectrum keeps it always.
TEST_F(T516CollectRecords, SpectrumPhaseKeptByTypeAndSetting) {
    // The setting is global and the loop changes it, so its value is kept here and put back after
    // the loop.
    const int32_t saved = g_UserGlobalSettings.SaveSpecPhase;
    struct Case {
        int32_t setting, type;
        size_t sampleBytes;
    };
    // Only type 7 with the setting off loses its phase, 5 bytes a sample; the other three
    // combinations give 9.
    const Case cases[] = {{0, 7, 5}, {0, 50, 9}, {1, 7, 9}, {1, 50, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("SaveSpecPhase %1, type %2").arg(c.setting).arg(c.type).toStdString());
        g_UserGlobalSettings.SaveSpecPhase = c.setting;
        const Stored s = SaveOne(c.type, T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2, 90, 270}), 2));
        ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
        ASSERT_EQ(s.data[0].size(), 2 * c.sampleBytes);
        if (c.sampleBytes == 9) {
            float phase = 0;
            // The phase of the second sample, past the first sample's 9 bytes and its own 4-byte
            // amplitude. It is 270, the last float of the block, so phases stored in the wrong
            // order would show.
            std::memcpy(&phase, s.data[0].data() + 9 + 4, 4);
            EXPECT_EQ(phase, 270.f);
        }
    }
    g_UserGlobalSettings.SaveSpecPhase = saved;
}

} // namespace

namespace {

// A measurement in another prefix of the cell's unit: the waveform's samples and its first
// auxiliary value are scaled to the cell's unit; the header's severity stays -1.
TEST_F(T516CollectRecords, TimeWaveformScaledToTheCellsUnit) {
    const k220::MeasDefinitionLayout* layout = k220::GetMeasDefinitionLayout(2);
    ASSERT_TRUE(layout && layout->unit.present());
    // Both units are filled inside SaveOne: prepare sets them from the cell and define, which runs
    // after it, writes the changed one into the setup. They are valid only once SaveOne has
    // returned.
    k220::PhysicalUnit cellUnit{}, setupUnit{};
    const QByteArray wave = T516CollectRecordsResult(0, T516CollectRecordsBytes<float>({1, 2}) + QByteArray("\1\0", 2), 2, 0.75f);
    const Stored s = SaveOne(
        9, wave,
        [&](CDataCell& cell) {
            cellUnit = cell.GetUnit();
            setupUnit = cellUnit;
            // Picks prefix 4, or 3 when the cell already has 4, so the two units differ whatever
            // unit the cell starts with.
            setupUnit.prefix = cellUnit.prefix == 4 ? 3 : 4;
        },
        [&](k220::MeasDefinition& d) {
            Define(d, 2, {{84, 5120.f}}, {});
            d.Set(layout->unit.offset, setupUnit);
        });
    double factor = 1, offset = 0;
    ASSERT_TRUE(k220::GetUnitConversion(setupUnit, cellUnit, factor, offset));
    // With a factor of 1 the expectations below would hold even if nothing were scaled, so the
    // test stops here in that case.
    ASSERT_NE(factor, 1.0);
    ASSERT_EQ(s.headers.size(), 1u) << m_Sink.Messages().join('\n').toStdString();
    // The auxiliary value is converted like the samples, as value * factor + offset, starting from
    // 0.75. The time step further down must stay unscaled.
    EXPECT_FLOAT_EQ(s.headers[0].DC_A, float(0.75 * factor + offset));
    EXPECT_EQ(testsupport::Unpacked(s.headers[0].MaxSeverityId), -1);
    EXPECT_DOUBLE_EQ(s.headers[0].DataStep, 1000.0 / 5120);
    ASSERT_EQ(s.data[0].size(), 10u);
    float first = 0, second = 0;
    std::memcpy(&first, s.data[0].data(), 4);
    // Samples are 5 bytes apart, so the second float begins at offset 5 and two samples make the
    // 10 bytes checked above.
    std::memcpy(&second, s.data[0].data() + 5, 4);
    EXPECT_FLOAT_EQ(first, float(1 * factor + offset));
    EXPECT_FLOAT_EQ(second, float(2 * factor + offset));
}

} // namespace
