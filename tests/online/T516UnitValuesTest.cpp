// The measurements a T516 unit object holds: their results from the simulated unit, the static
// current value made of one, their release with the unit, and the transaction restart.
#include "online/UnitSupport.h"

#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

namespace {

using namespace unittest;

using T516Values = UnitTest;

// The returned assignment owns its measurement but only borrows the cell, which serves as both
// value and source cell. The setup is initialised and named before the measurement is built from
// it. The copy stops one byte short of the name field, so the last byte stays as
// InitMeasurementNode left it.
std::unique_ptr<T516Assignment> Entry(const char* name, CDataCell* cell = nullptr) {
    auto entry = std::make_unique<T516Assignment>();
    k220::InitMeasurementNode(entry->setup);
    std::strncpy(entry->setup.name, name, sizeof entry->setup.name - 1);
    entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
    entry->valueCell = cell;
    entry->sourceCell = cell;
    return entry;
}

QByteArray T516UnitValuesF64(double v) {
    QByteArray bytes(8, '\0');
    qToLittleEndian<double>(v, bytes.data());
    return bytes;
}

TEST_F(T516Values, ResultsOfTheEntriesComeInOneRequest) {
    sim.With([](sim::State& s) {
        s.values["Fan DE"] = ValueBlock(0, T516UnitValuesF64(2.5));
        s.values["Motor"] = ValueBlock(0, T516UnitValuesF64(-1.0));
        return 0;
    });
    auto unit = MakeUnit();
    auto a = Entry("Fan DE");
    auto b = Entry("Motor");
    // The third entry repeats the first name. The request must carry that name once, so three
    // entries give two name fields in order of first appearance, and the single 2.5 of the reply
    // still reaches both entries.
    auto c = Entry("Fan DE");
    int clientResult = -1;
    ASSERT_TRUE(unit->RefreshMeasurementResults({a.get(), b.get(), c.get()}, clientResult));
    EXPECT_EQ(clientResult, 0);
    const auto requests = sim.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().command, 19);
    EXPECT_EQ(requests.back().data, Field("Fan DE", 128) + Field("Motor", 128));
    for (auto [entry, expected] : {std::pair{a.get(), 2.5}, {b.get(), -1.0}, {c.get(), 2.5}}) {
        double v = 0;
        ASSERT_TRUE(entry->meas->GetScalar(v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_EQ(GetMeasSetupNameW(a->setup), QStringLiteral("Fan DE"));

    sim::SimUnit closed(false);
    auto lost = MakeUnit({.netId = closed.Address()});
    EXPECT_FALSE(lost->RefreshMeasurementResults({a.get()}, clientResult));
}

TEST_F(T516Values, StaticCurrentValuesOfScalarCellsOnly) {
    auto unit = MakeUnit();
    CDataCell* scalarCell = AddCell(m_File, 1, QStringLiteral("Overall"));
    ASSERT_NE(scalarCell, nullptr);
    auto entry = Entry("Overall", scalarCell);
    QByteArray block = ValueBlock(0, T516UnitValuesF64(4.25));
    // Speed 1500 in unit 14 (per minute): 25 Hz.
    qToLittleEndian<double>(1500.0, block.data() + 4 + 41);
    // The speed is an 8-byte double at offset 45 and its unit code follows directly at 53, both
    // little-endian. They must be patched in before SetValueBlob takes the block.
    qToLittleEndian<int32_t>(14, block.data() + 4 + 49);
    ASSERT_TRUE(entry->meas->SetValueBlob(block));

    MeasValue value{};
    k220::PhysicalUnit physical{};
    ASSERT_TRUE(MakeStaticCurrentValue(*entry, *entry->meas, *unit, value, physical));
    EXPECT_EQ(GetMeasValueType(value), 1);
    EXPECT_EQ(value.value1, 4.25);
    EXPECT_EQ(value.instrType, 7);
    EXPECT_TRUE(MeasValueHasUtcTime(value));
    // The 25 Hz still pass through the cell's own speed conversion, so the expectation calls that
    // conversion instead of naming a fixed number.
    EXPECT_EQ(value.speed, scalarCell->MachineSpeedToCellSpeed(25.0));

    // No scalar in the measurement: the cell's state 2, no value.
    auto empty = Entry("Overall", scalarCell);
    EXPECT_FALSE(MakeStaticCurrentValue(*empty, *empty->meas, *unit, value, physical));
    CellCurrentValue current;
    ASSERT_TRUE(scalarCell->GetCurrentValue(current));
    EXPECT_EQ(current.Status, 2);
    EXPECT_TRUE(current.Text.isEmpty());
    ReleaseCurrentValueCopy(current);

    // A cell of another type is left alone.
    CDataCell* spectrum = AddCell(m_File, 7, QStringLiteral("Spectrum"));
    ASSERT_NE(spectrum, nullptr);
    // Guards the case itself: with data type 1 the refusal below would say nothing about other
    // cell types.
    ASSERT_NE(spectrum->GetDataType(), 1);
    auto other = Entry("Spectrum", spectrum);
    EXPECT_FALSE(MakeStaticCurrentValue(*other, *other->meas, *unit, value, physical));
    // Not even a status is stored here, unlike the scalar cell above, which got state 2.
    EXPECT_FALSE(spectrum->GetCurrentValue(current));
}

TEST_F(T516Values, DeletingAUnitReleasesItsMeasurementsAndClient) {
    // Static because a local class cannot use the automatic variables of its function. It is set
    // to 0 again below, since it outlives one run of the test.
    static int released = 0;
    class Counted : public CT500ClientMeas {
    public:
        using CT500ClientMeas::CT500ClientMeas;
        ~Counted() override { ++released; }
    };
    released = 0;
    auto unit = MakeUnit();
    ASSERT_TRUE(unit->Connect());
    for (const char* name : {"A", "B"}) {
        auto entry = Entry(name);
        // Replaces the plain measurement made by Entry, so that the destructor of each one the
        // unit owns is counted.
        entry->meas = std::make_unique<Counted>(entry->setup);
        unit->Assignments().push_back(std::move(entry));
    }
    unit.reset();
    EXPECT_EQ(released, 2);
    EXPECT_TRUE(sim.WaitClosedByPeer(1));
}

TEST_F(T516Values, AnOpenTransactionIsCommittedAndBegunAgain) {
    I_Db* db = Db();
    CommitAndRestartTransaction(db); // outside a transaction: nothing
    EXPECT_FALSE(db->IsInTransaction());
    ASSERT_TRUE(db->BeginTransaction());
    AddCell(m_File, 1, QStringLiteral("Inside"));
    CommitAndRestartTransaction(db);
    // Being in a transaction would also hold if the call had done nothing. The count read over the
    // other connection proves the commit, because an uncommitted row is not visible there.
    EXPECT_TRUE(db->IsInTransaction());
    // Another connection sees the row.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Name = 'Inside';")).toInt(), 1);
    EXPECT_TRUE(db->CommitTransaction());
}

} // namespace
