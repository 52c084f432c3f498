// The OPC UA unit's Connect and collection thread against the server script, collecting into a
// real file that is checked after reopening.
#include "online/ReconnectSupport.h"
#include "online/opcua/OpcUaUnitRunSupport.h"
#include "online/opcua/OpcUaWaveReaders.h"

#include "core/k220/PhysicalUnit.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreePaths.h"

#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <typeinfo>

using namespace uarun;

namespace {

// A channel of an Ostrel-like system and a generic value; Bulk holds twelve more values.
QJsonObject OpcUaUnitRunSpace(int maxNodesPerRead = 0) {
    // The values here are the ones the tests look for in the file later: 1.5 from Ch1.Value, 2.5
    // from Gen.Value, 1500 from RotationSpeed. Both wave blocks hold four samples at 1000 Hz, so a
    // stored record has length 4 and a spacing of 1 ms. Changing a value here means changing the
    // expected one in the cycle test too.
    QJsonArray nodes{
        Folder("ns=2;s=Ch1", "Ch1"),
        Var("ns=2;s=Ch1.ChannelOK", "ChannelOK", "Boolean", true, "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.Value", "Value", "Double", 1.5, "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.RotationSpeed", "RotationSpeed", "Double", 1500, "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.Wave", "Wave", "ByteString", WaveBlock(1000, 2, {2, -2, 4, -4}), "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.Wave2", "Wave2", "ByteString", WaveBlock(1000, 1, {1, -1, 3, -3}), "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.Gap1", "Gap1", "Double", -8.0, "ns=2;s=Ch1"),
        Var("ns=2;s=Ch1.Gap2", "Gap2", "Double", -12.0, "ns=2;s=Ch1"),
        Folder("ns=2;s=Gen", "Gen"),
        Var("ns=2;s=Gen.Value", "Value", "Double", 2.5, "ns=2;s=Gen"),
        Folder("ns=2;s=Bulk", "Bulk"),
    };
    // V0 to V11 carry their own index as value. Twelve variables are more than the ten, or five,
    // nodes per read that the error test lets the server accept, so one request for them all is
    // refused there.
    for (int i = 0; i < 12; ++i)
        nodes.append(Var(QStringLiteral("ns=2;s=Bulk.V%1").arg(i), QStringLiteral("V%1").arg(i), "Double", i,
                         "ns=2;s=Bulk"));
    // Two channels of order components: OK, OV, A1 to A5 and P1 to P5.
    for (const char* ch : {"Ord", "Ord2"}) {
        const QString id = QStringLiteral("ns=2;s=") + QLatin1String(ch);
        nodes.append(Folder(id, QLatin1String(ch)));
        nodes.append(Var(id + ".OK", "OK", "Boolean", true, id));
        nodes.append(Var(id + ".OV", "OV", "Boolean", true, id));
        // Component k has amplitude k and phase 10 * k, so A3 is 3 and P3 is 30: a mixed-up pair
        // shows in the numbers.
        for (int k = 1; k <= 5; ++k) {
            nodes.append(Var(id + ".A" + QString::number(k), "A" + QString::number(k), "Float", k, id));
            nodes.append(Var(id + ".P" + QString::number(k), "P" + QString::number(k), "Float", 10 * k, id));
        }
    }
    QJsonObject config{{"nodes", nodes}};
    // With 0 the key is left out, so the script gets no limit from the test.
    if (maxNodesPerRead > 0)
        config["maxNodesPerRead"] = maxNodesPerRead;
    return config;
}

// Type 13 names the Boolean of the channel and type 1 the value itself. The generic list below has
// only the value, so a cell with it adds one variable to a cycle and a cell with this one adds
// two.
const std::vector<Line> kOpcUaUnitRunOverall{{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\Value"}};
const std::vector<Line> kOpcUaUnitRunGeneric{{1, "root\\Gen\\Value"}};

// The unit of the gap sensors: mm.
k220::PhysicalUnit MilliMetre() {
    // The prefix is stored as an index into SiPrefixTable, so it is looked up by its factor and
    // not written as a fixed number. Without an entry of exactly 1e-3 the result is the plain
    // metre, and the -1.0 expected for the centre line would no longer fit.
    for (int i = 0; i < k220::SiPrefixTableSize; ++i)
        if (k220::SiPrefixTable[i].factor == 1e-3)
            return k220::PhysicalUnit{36, k220::UnitMetre.unit, i, {}, 0};
    return k220::UnitMetre;
}
// The lines of an order channel: OK, the speed, amplitude and phase pairs from the first type
// on, order valid.
std::vector<Line> OrderLines(const QString& ch, int okType, int firstType, int validType, bool speed) {
    // Amplitudes take firstType + 2k and phases the number after it. With firstType 3 the five
    // pairs fill types 3 to 12, with 19 they fill 19 to 28. The two channels of an FO cell
    // therefore never share a line type, as long as okType and validType stay outside those ranges
    // (13 and 17, 14 and 18).
    std::vector<Line> lines{{okType, "root\\" + ch + "\\OK"}};
    // The speed comes from Ch1 whatever channel is asked for. An FO cell joins two of these lists,
    // and only the first asks for the speed, so that type 2 occurs once in it.
    if (speed)
        lines.push_back({2, "root\\Ch1\\RotationSpeed"});
    for (int k = 0; k < 5; ++k) {
        lines.push_back({firstType + 2 * k, QStringLiteral("root\\%1\\A%2").arg(ch).arg(k + 1)});
        lines.push_back({firstType + 2 * k + 1, QStringLiteral("root\\%1\\P%2").arg(ch).arg(k + 1)});
    }
    lines.push_back({validType, "root\\" + ch + "\\OV"});
    return lines;
}

// Adds to the base fixture the skip without a server, the bulk cells and two readers of results:
// the requests that the server counted and the values that the file holds.
class OpcUaUnitRun : public UaRunTest {
protected:
    void SetUp() override {
        // Stands before the base SetUp, so that no plant file is prepared for a skipped test.
        // GoogleTest still calls TearDown after a skip, which is why the base tests m_File.db
        // before it closes the file.
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        UaRunTest::SetUp();
    }
    // The generic cells of the twelve bulk values.
    void BulkCells() {
        // The cells go to the point that m_File holds at the time of the call, so a NewPoint after
        // it would leave them out of the collection.
        for (int i = 0; i < 12; ++i)
            Cell(3, QStringLiteral("B%1").arg(i), {{1, QStringLiteral("root\\Bulk\\V%1").arg(i)}});
    }
    // One entry per read request, in the order in which the server reported them, with the number
    // of variables in it. Events dropped by an earlier ClearEvents are not counted.
    std::vector<int> ReadCounts(UaTestServer& server) {
        std::vector<int> counts;
        for (const QJsonObject& e : server.Events("read"))
            counts.push_back(e["count"].toInt());
        return counts;
    }
    // The values of a cell in the file as the program reads them.
    std::vector<MeasValue> Stored(int32_t id) {
        // Takes an id and not a cell, because the tests call it after Reopen, when the cell
        // pointers of the earlier database object must no longer be used. An unknown id records a
        // failure and gives an empty list, so the caller's size check fails too instead of the
        // test crashing.
        std::vector<MeasValue> values;
        CDataCell* cell = m_File.db->FindCell(id);
        EXPECT_NE(cell, nullptr);
        if (cell) {
            EXPECT_TRUE(m_File.db->ReadAllStatValues(cell, values));
        }
        return values;
    }
};

// Connects the same unit twice and asks for the same result both times: the second Connect has to
// replace the readers of the first, not add to them, and must not load the settings again.
TEST_F(OpcUaUnitRun, ConnectMakesTheReaderOfEveryCellTypeOnce) {
    auto server = StartServer(OpcUaUnitRunSpace());
    const QString name = "connect";
    WriteConfig(name);
    struct Case {
        int32_t type;
        const std::type_info& reader;
    };
    const Case cases[] = {
        {1, typeid(COPCUA_DC_OstrelStatic)},  {2, typeid(COPCUA_DC_OstrelStatic)},
        {4, typeid(COPCUA_DC_OstrelStatic)},  {5, typeid(COPCUA_DC_OstrelStatic)},
        {3, typeid(COPCUA_DC_GenericStatic)}, {6, typeid(COPCUA_DC_OstrelSpeed)},
        {14, typeid(COPCUA_DC_APS)},          {17, typeid(COPCUA_DC_CL)},
        {46, typeid(COPCUA_DC_Eccentricity)}, {9, typeid(COPCUA_DC_Time)},
        {12, typeid(COPCUA_DC_Orbit)},        {13, typeid(COPCUA_DC_Order)},
        {27, typeid(COPCUA_DC_FO)},
    };
    // Keyed by the cell object, which stays the same over both rounds since the database is not
    // reopened in this test. Its size, 13, is the base of the counts below.
    std::map<CDataCell*, const std::type_info*> expected;
    for (const Case& c : cases)
        expected[Cell(c.type, QStringLiteral("T%1").arg(c.type), c.type == 3 ? kOpcUaUnitRunGeneric : kOpcUaUnitRunOverall)] =
            &c.reader;
    CDataCell* spectrum = Cell(7, "Spectrum", kOpcUaUnitRunOverall);
    CDataCell* disabled = Cell(1, "Disabled", kOpcUaUnitRunOverall, 0);
    CDataCell* unbound = Cell(3, "Unbound", {{1, "root\\Gen\\Missing"}});
    // A status of 5 is set beforehand so that a reset to 0 can be told from a cell that was never
    // touched.
    for (CDataCell* c : {spectrum, disabled, unbound})
        c->SetCurrentStatus(5, "before", kUndefinedUnit);

    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Emptied in each round, so that the message checks below see one Connect only; otherwise
        // front() and the settings count would still show the first round in the second.
        m_Sink.Clear();
        ASSERT_TRUE(unit->Connect());
        EXPECT_TRUE(unit->IsConnected());
        // Held while Cells is walked and released at the end of the loop body, before the next
        // round calls Connect.
        std::lock_guard lock(unit->UnitLock);
        // 13 readers and the unbound cell make 14. The cell of type 7 and the disabled one get no
        // reader.
        ASSERT_EQ(unit->Cells.size(), expected.size() + 1) << "every reader, the unbound one kept";
        for (ODQ_Cell* q : unit->Cells) {
            if (q->GetDataCell() == unbound)
                continue;
            ASSERT_TRUE(expected.count(q->GetDataCell()));
            // typeid of the dereferenced pointer gives the dynamic class, and the comparison is
            // exact: a reader class derived from the expected one fails here.
            EXPECT_EQ(typeid(*q), *expected[q->GetDataCell()]) << q->GetDataCell()->GetName().toStdString();
        }
        const QStringList m = Messages(name);
        EXPECT_EQ(m.front(), "Preparing data collection..");
        // 13 + 3 = 16: this count takes in the cell without a reader type, the unbound cell and
        // also the disabled one, unlike the size of Cells above.
        EXPECT_TRUE(m.contains(QStringLiteral("Meas count : %1").arg(expected.size() + 3)));
        EXPECT_TRUE(m.contains(GetTreeItemPath(spectrum, true) + " - DT 7 not implemented"));
        EXPECT_TRUE(m.contains(GetTreeItemPath(unbound, true) + " is not available - root\\Gen\\Missing"));
        EXPECT_EQ(m.filter("Disabled").size(), 0);
        EXPECT_EQ(m.back(), "Nodes prepared...");
        // Either message will do, since it depends on the settings files present which of them is
        // written. The sum must be 1 in the first round and 0 in the second.
        EXPECT_EQ(CountStarting(name, "Using default cfg file") + CountStarting(name, "Loading config from"),
                  round == 0 ? 1 : 0)
            << "the unit's settings and their dump once per object";
        EXPECT_EQ(LiveState(spectrum), 0) << "reset although it has no reader";
        EXPECT_EQ(LiveState(unbound), 0);
        EXPECT_EQ(LiveState(disabled), 5) << "a disabled cell is left alone";
    }
}

TEST_F(OpcUaUnitRun, CyclesReadOncePerBatchAndStoreEveryCellWithTheCycleTimeAndTheVariantsCode) {
    // Both unit classes run the same cells and differ in the instrument code they store: 14 for
    // the generic unit, 9 for the Ostrel one.
    for (const bool ostrel : {false, true}) {
        SCOPED_TRACE(ostrel);
        auto server = StartServer(OpcUaUnitRunSpace());
        const QString name = ostrel ? "cycles-ostrel" : "cycles-generic";
        WriteConfig(name, "MaxBatchSize=3\n");
        // Both passes use one plant file. A new point for each keeps the cells of the first pass
        // out of the second unit, whose Cells.size() is compared with the exact number of cells
        // made here.
        NewPoint(name);
        // Two gap sensors at positions 2 and 3 for the centre line: 8 V per mm, so -8 V is -1 mm.
        ChannelSensorRec sensors[6];
        ASSERT_TRUE(m_File.point->GetChannelSensors(sensors, false));
        for (int pos : {2, 3}) {
            SensorRec& s = sensors[pos - 1].Sensor;
            s.Type = 3;
            s.Input = 0;
            s.K = 8.0;
            s.Q = DBL_MAX;
            s.Unit = MilliMetre();
            sensors[pos - 1].SensorId = 100 + pos;
        }
        ASSERT_TRUE(m_File.point->SetChannelSensors(sensors, true));

        // A cell of every reader kind; two cells on one variable both decode it.
        const int32_t overall = Cell(1, name + "-overall", kOpcUaUnitRunOverall)->GetId();
        const int32_t a = Cell(3, name + "-a", kOpcUaUnitRunGeneric)->GetId();
        const int32_t b = Cell(3, name + "-b", kOpcUaUnitRunGeneric)->GetId();
        const int32_t speed =
            Cell(6, name + "-speed", {{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\RotationSpeed"}})
                ->GetId();
        const int32_t aps =
            Cell(14, name + "-aps",
                 {{13, "root\\Ord\\OK"}, {17, "root\\Ord\\OV"}, {3, "root\\Ord\\A1"}, {4, "root\\Ord\\P1"}})
                ->GetId();
        CDataCell* cl = Cell(17, name + "-cl",
                             {{13, "root\\Ch1\\ChannelOK"},
                              {14, "root\\Ch1\\ChannelOK"},
                              {15, "root\\Ch1\\Gap1"},
                              {16, "root\\Ch1\\Gap2"}});
        // Cell() has already stored the cell, so the unit and the inputs set afterwards need a
        // second InsertIntoDb to reach the file. The inputs 2 and 3 are the positions given
        // sensors above.
        cl->SetUnit(MilliMetre());
        cl->SetInput(2, 0);
        cl->SetInput(3, 1);
        ASSERT_TRUE(cl->InsertIntoDb());
        const int32_t centre = cl->GetId();
        const int32_t eccentricity = Cell(46, name + "-ecc", kOpcUaUnitRunOverall)->GetId();
        const int32_t wave =
            Cell(9, name + "-wave", {{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\Wave"}})->GetId();
        const int32_t orbit =
            Cell(12, name + "-orbit",
                 {{13, "root\\Ch1\\ChannelOK"}, {15, "root\\Ch1\\Wave"}, {16, "root\\Ch1\\Wave2"}})
                ->GetId();
        const int32_t order = Cell(13, name + "-order", OrderLines("Ord", 13, 3, 17, true))->GetId();
        std::vector<Line> foLines = OrderLines("Ord", 13, 3, 17, true);
        // The second channel has its own type range and no speed line, so the joined list holds 13
        // + 12 = 25 lines without a repeated type.
        for (const Line& l : OrderLines("Ord2", 14, 19, 18, false))
            foLines.push_back(l);
        const int32_t fo = Cell(27, name + "-fo", foLines)->GetId();
        // The cells are split by where their readings end up: single values in Tbl_Cell_Stats,
        // records in Tbl_Cell_Dyns. The checks after the reopening differ accordingly.
        const std::vector<int32_t> statics{overall, a, b, speed, aps, centre, eccentricity};
        const std::vector<int32_t> records{wave, orbit, order, fo};

        COPCUA_Unit* unit = MakeUnit(name, server->Url(), ostrel);
        ASSERT_TRUE(unit->Connect());
        // What a cycle reads: the variables of every read list, each list's own.
        size_t perCycle = 0;
        {
            std::lock_guard lock(unit->UnitLock);
            ASSERT_EQ(unit->Cells.size(), statics.size() + records.size());
            for (ODQ_Cell* q : unit->Cells) {
                std::vector<COPCUA_Node_Variable*> list;
                dynamic_cast<IOpcUaCellReader*>(q)->CollectVariables(list);
                // Null entries are passed over, since only real variables make up a request. A
                // variable that two cells use counts twice, as with Gen.Value for the cells a and
                // b.
                perCycle += size_t(std::count_if(list.begin(), list.end(), [](auto* v) { return v; }));
            }
        }
        // Cleared after Connect and before the start, so that the counts below begin with the
        // first request of the collection thread. Without it the check for whole cycles could be
        // off by reads made while connecting.
        server->ClearEvents();
        ASSERT_TRUE(unit->StartCollectionThread());
        // Rounded up for batches of three: 59 variables, for example, give (59 + 2) / 3 = 20
        // requests, 19 full ones and a last one with 59 - 57 = 2.
        const size_t requestsPerCycle = (perCycle + 2) / 3;
        ASSERT_TRUE(server->WaitForCount("read", int(4 * requestsPerCycle), 15000));
        const std::map<int32_t, int> queued = uaunit::StopCollectingBetweenDecodes(*unit);
        const QString log = Messages(name).join('\n');
        EXPECT_TRUE(Logged(name, "DC - running"));
        EXPECT_TRUE(Logged(name, "Unit is prepared"));
        EXPECT_EQ(Messages(name).filter("DC - stopped").size(), 1);
        EXPECT_EQ(Messages(name).filter("? DC - aborted").size(), 0) << log.toStdString();
        // Every cell has queued one reading of every cycle decoded.
        ASSERT_EQ(queued.size(), statics.size() + records.size());
        // The count of the first cell serves as the number of decoded cycles. The loop below holds
        // the other cells to it, and the row counts in the file are compared with it at the end.
        const size_t decoded = size_t(queued.begin()->second);
        EXPECT_GE(decoded, 4u);
        for (const auto& [id, n] : queued)
            EXPECT_EQ(size_t(n), decoded) << id;

        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        // The server reports a request before it answers it: once the session is closed, the
        // events of every read are in.
        unit->Disconnect();
        ASSERT_TRUE(server->WaitFor("sessionClosed", 5000));
        // The variables in batches of three: the same requests in every cycle, the last one
        // with the rest, and one read per cycle.
        const std::vector<int> counts = ReadCounts(*server);
        // The stop may come at any time but must not cut a cycle in two: a remainder here means
        // that some batches of a cycle were sent and the rest were not.
        ASSERT_EQ(counts.size() % requestsPerCycle, 0u) << "whole cycles only";
        const size_t cycles = counts.size() / requestsPerCycle;
        // Each cycle read was decoded, but for one that had passed its session check when the
        // stop came: it reads and decodes nothing.
        EXPECT_TRUE(cycles == decoded || cycles == decoded + 1)
            << cycles << " read, " << decoded << " decoded";
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(size_t(counts[i]), i % requestsPerCycle == requestsPerCycle - 1
                                             ? perCycle - 3 * (requestsPerCycle - 1)
                                             : 3)
                << i;
        // The units hold the raw pointer of the database given to them in MakeUnit, so they have
        // to go before Reopen replaces it.
        m_Units.clear();
        Reopen(m_File);
        // aps is the amplitude A1 = 1 divided by the root of 2, about 0.7071. centre comes from
        // Gap1: -8 V / 8 V per mm = -1 mm. The other values are stored as the server gave them.
        for (const auto& [id, value] : std::vector<std::pair<int32_t, double>>{{overall, 1.5},
                                                                               {a, 2.5},
                                                                               {b, 2.5},
                                                                               {speed, 1500.0},
                                                                               {aps, 1 / 1.4142135381698608},
                                                                               {centre, -1.0},
                                                                               {eccentricity, 1.5}}) {
            const std::vector<MeasValue> stored = Stored(id);
            // Every reading queued, one a cycle, each with its cycle's time.
            EXPECT_EQ(stored.size(), decoded) << id;
            std::set<uint64_t> times;
            for (const MeasValue& v : stored) {
                EXPECT_NEAR(v.value1, value, 1e-6) << id;
                EXPECT_EQ(int(v.instrType), ostrel ? 9 : 14) << id;
                // Collected in a set, so that two readings with the same time stamp make its size
                // smaller than the number of cycles.
                times.insert(v.time);
            }
            EXPECT_EQ(times.size(), decoded) << id;
        }
        // The records: the variant's code, their lengths and spacings.
        for (const auto& [id, length, step] : std::vector<std::tuple<int32_t, int, double>>{
                 {wave, 4, 1.0}, {orbit, 4, 1.0}, {order, 5, 0.0}, {fo, 5, 0.0}}) {
            // The result is one row with seven fields separated by '|', and the checks below go by
            // position: count, shortest and longest length, spacing, highest and lowest instrument
            // code, number of different times. Equal minimum and maximum mean that all rows of the
            // cell agree.
            const QString rows = m_File.Tool(
                QStringLiteral("SELECT count(*), min(DataLength), max(DataLength), min(DataStep), "
                               "max(Instrument), min(Instrument), count(DISTINCT Time) FROM Tbl_Cell_Dyns "
                               "WHERE CellId = %1;")
                    .arg(id));
            const QStringList r = rows.trimmed().split('|');
            ASSERT_EQ(r.size(), 7) << rows.toStdString();
            EXPECT_EQ(size_t(r[0].toInt()), decoded) << id;
            EXPECT_EQ(size_t(r[6].toInt()), decoded) << id;
            EXPECT_EQ(r[1].toInt(), length) << id;
            EXPECT_EQ(r[2].toInt(), length) << id;
            EXPECT_DOUBLE_EQ(r[3].toDouble(), step) << id;
            EXPECT_EQ(r[4], ostrel ? "9" : "14") << id;
            EXPECT_EQ(r[5], ostrel ? "9" : "14") << id;
        }
        // One time stamp per cycle for all cells of it, values and records alike.
        QStringList ids;
        for (const int32_t id : statics)
            ids << QString::number(id);
        QStringList recordIds;
        for (const int32_t id : records)
            recordIds << QString::number(id);
        // The inner query puts the times of both tables together and the outer one counts the
        // different ones. A cell that took its own time instead of the cycle's would raise the
        // number above the decoded cycles, even if its own rows looked right.
        const QString distinct =
            m_File
                .Tool(
                    QStringLiteral("SELECT count(DISTINCT t) FROM (SELECT TimeFrom AS t FROM Tbl_Cell_Stats "
                                   "WHERE CellId IN (%1) UNION ALL SELECT Time FROM Tbl_Cell_Dyns WHERE "
                                   "CellId IN (%2));")
                        .arg(ids.join(','), recordIds.join(',')))
                .trimmed();
        EXPECT_EQ(size_t(distinct.toInt()), decoded) << distinct.toStdString();
    }
}

TEST_F(OpcUaUnitRun, ReadErrorsHalveTheBatchAndDisconnectAfterTheToleratedOnes) {
    struct Case {
        int maxNodesPerRead;
        QByteArray settings;
        std::vector<int> halved;
    };
    // The first case needs no batch size of its own: starting from 10000, halving gives 5000, 2500
    // and so on, with fractions dropped (625 to 312), and ends at 19, which is no longer above 20.
    // A batch of 19 still takes all twelve variables, more than the ten allowed, so the reads go
    // on failing. In the second case 10 is already below the bound and above the server's 5.
    const Case cases[] = {
        {10, "", {5000, 2500, 1250, 625, 312, 156, 78, 39, 19}},
        {5, "MaxBatchSize=10\n", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxNodesPerRead);
        auto server = StartServer(OpcUaUnitRunSpace(c.maxNodesPerRead));
        const QString name = QStringLiteral("errors-%1").arg(n++);
        WriteConfig(name, c.settings);
        // n was counted up when the name was made, so 1 means the first pass. The second pass
        // makes no new point and collects the same twelve cells again.
        if (n == 1)
            BulkCells();
        COPCUA_Unit* unit = MakeUnit(name, server->Url());
        ASSERT_TRUE(unit->Connect());
        ASSERT_TRUE(unit->StartCollectionThread());
        // Waiting for the second such message shows that the unit connected again and went through
        // a whole new series of failures.
        ASSERT_TRUE(WaitUntil(30000, [&] { return CountStarting(name, "Sync read error") >= 2; }));
        unit->StopCollectionThread();

        std::vector<int> halved;
        const QString prefix = "Sync read - decreasing MaxBatchSize - ";
        // Goes through the messages of both series of errors. The sizes may appear once only, so
        // the reconnect must keep the reduced batch size and not start again from the large one.
        for (const QString& m : Messages(name))
            if (m.startsWith(prefix))
                halved.push_back(m.mid(prefix.size()).toInt());
        EXPECT_EQ(halved, c.halved) << "halved while above 20 only";
        // Five failed reads pass, the sixth disconnects; the next cycle connects again.
        const QStringList m = Messages(name);
        const qsizetype first = m.indexOf("Sync read error 5 times in a row disconnecting");
        ASSERT_GE(first, 0);
        // The message says five while six failed reads stand before it: five are tolerated and the
        // sixth brings the disconnect.
        EXPECT_EQ(m.mid(0, first).filter("Read result not ok").size(), 6);
        EXPECT_EQ(m.value(first + 1), "disconnecting...");
        const QStringList after = m.mid(first);
        const qsizetype aborted = after.indexOf("? DC - aborted");
        ASSERT_GE(aborted, 0);
        EXPECT_GE(after.mid(aborted).indexOf("Nodes prepared..."), 0);
        EXPECT_GE(unit->GetConnectionErrorCount(), 2);
    }
}

TEST_F(OpcUaUnitRun, CyclesWithoutValuesDisconnectAfterTheTimeOut) {
    struct Case {
        const char* name;
        bool cells;
        int timeoutSec;
    };
    // The three cases are bad values with a wait of one second, bad values without a wait, and a
    // point without cells, where there is nothing to read at all.
    const Case cases[] = {{"bad-1", true, 1}, {"bad-0", true, 0}, {"empty-1", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = StartServer(OpcUaUnitRunSpace());
        WriteConfig(c.name, "RecvDataToutSec=" + QByteArray::number(c.timeoutSec) + "\n");
        NewPoint(c.name);
        if (c.cells) {
            Cell(1, QStringLiteral("%1-o").arg(c.name), kOpcUaUnitRunOverall);
            Cell(3, QStringLiteral("%1-g").arg(c.name), kOpcUaUnitRunGeneric);
        }
        COPCUA_Unit* unit = MakeUnit(c.name, server->Url());
        ASSERT_TRUE(unit->Connect());
        ASSERT_TRUE(unit->StartCollectionThread());
        if (c.cells) {
            // Good cycles first, then every variable turns bad.
            ASSERT_TRUE(server->WaitForCount("read", 2, 5000));
            EXPECT_EQ(CountStarting(c.name, "DC - unable"), 0);
            server->Command(QJsonObject{{"cmd", "statusAll"}, {"status", "0x80020000"}});
            // Waits until the server confirms the change, so that the messages awaited next belong
            // to variables that are bad already.
            ASSERT_TRUE(server->WaitFor("statusAll", 5000));
        }
        ASSERT_TRUE(WaitUntil(
            8000, [&] { return CountStarting(c.name, "DC - unable to read single value restart") >= 2; }));
        unit->StopCollectionThread();
        // The middle number equals the number of cells, two or none. The text is compared as a
        // whole, so different counters in the message make the search fail.
        const QString counters = c.cells ? "(0,2,0)" : "(0,0,0)";
        const QStringList m = Messages(c.name);
        const qsizetype restart = m.indexOf("DC - unable to read single value restart" + counters);
        ASSERT_GE(restart, 0) << m.join('\n').toStdString();
        EXPECT_EQ(m.value(restart + 1), "disconnecting...");
        const qsizetype waiting = m.indexOf(
            QStringLiteral("DC - unable to read single value waiting %1 more seconds").arg(c.timeoutSec) +
            counters);
        // With a time-out of 0 the first cycle without values restarts at once, and no waiting
        // message may be written. With 1 the waiting message has to come before the restart.
        if (c.timeoutSec == 0) {
            EXPECT_LT(waiting, 0) << "no wait with a time-out of 0";
        } else {
            ASSERT_GE(waiting, 0);
            EXPECT_LT(waiting, restart);
        }
        if (!c.cells) {
            EXPECT_TRUE(m.contains("Nothing to read.."));
        } else {
            // The read log names each bad variable of a cycle: three a cycle.
            qsizetype bad = 0;
            for (const QString& line : m.mid(0, restart))
                bad += line.endsWith("(0x80020000)") ? 1 : 0;
            if (c.timeoutSec == 0)
                EXPECT_EQ(bad, 3) << "the first cycle without values restarts";
            else
                EXPECT_GE(bad, 3 * 4) << "a second of cycles without values first";
        }
        EXPECT_GE(unit->GetConnectionErrorCount(), 2);
    }
}

TEST_F(OpcUaUnitRun, AFullQueueIsReducedAndAStopDuringTheSessionCheckEndsTheRun) {
    auto server = StartServer(OpcUaUnitRunSpace());
    const QString name = "limit";
    // This line stands before the default of 2000 ms in the file and therefore holds. The long
    // wait is needed at the end of the test, where only the stop can end it early enough.
    WriteConfig(name, "TotalIterateTimeoutMs=20000\n");
    Cell(3, "g", kOpcUaUnitRunGeneric);
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->Connect());
    unit->QueueLimit.store(1);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil(5000, [&] { return CountStarting(name, "Reduced to(") >= 1; }));
    const QStringList m = Messages(name);
    // The first number is fixed, and it is 20 although 1 was stored in QueueLimit. The second
    // depends on how much was queued at that moment, so any digits will do.
    const qsizetype reached =
        m.indexOf(QRegularExpression("^Reached mem limit\\(20\\)\\(\\d+\\) reducing queue sizes$"));
    ASSERT_GE(reached, 0);
    EXPECT_TRUE(m.value(reached + 1).startsWith("Reduced to("));

    // The server drops the session: the next read fails and the session check after it waits
    // up to its 20 s for the session to come back; the stop ends it.
    server->Command(QJsonObject{{"cmd", "closeSessions"}});
    ASSERT_TRUE(WaitUntil(5000, [&] { return CountStarting(name, "Read result not ok") > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(Logged(name, "? DC - aborted")) << "still in the session check";
    const auto start = std::chrono::steady_clock::now();
    unit->StopCollectionThread();
    // Half of the 20 s that the session check may take: a stop that waited for the check to run
    // out would go past it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(Logged(name, "EndDataCollectionRq"));
    EXPECT_EQ(Messages(name).back(), "DC - stopped");
}

TEST_F(OpcUaUnitRun, AStopKeepsTheQueuedValuesForTheSaveAfterIt) {
    // Where the stop finds the thread: in the pause between two cycles of a good session, or in
    // the session check waiting for a session that the server dropped. The run ends there
    // without a reconnect, which would delete the queue cells with the values not saved yet.
    struct Case {
        const char* name;
        QByteArray settings;
        bool dropSession;
    };
    // The first case lengthens the pause to two seconds so that the stop falls into it. The second
    // lengthens the session check to 20 s so that it is still waiting when the stop comes.
    const Case cases[] = {
        {"stop-pause", "PoolingIntervalmSec=2000\n", false},
        {"stop-check", "TotalIterateTimeoutMs=20000\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = StartServer(OpcUaUnitRunSpace());
        WriteConfig(c.name, c.settings);
        NewPoint(c.name);
        const int32_t id = Cell(3, QStringLiteral("%1-g").arg(c.name), kOpcUaUnitRunGeneric)->GetId();
        COPCUA_Unit* unit = MakeUnit(c.name, server->Url());
        ASSERT_TRUE(unit->Connect());
        server->ClearEvents();
        ASSERT_TRUE(unit->StartCollectionThread());
        // One variable makes one request a cycle, so two requests are two cycles. The sleep below
        // leaves time to decode the second, and at least two readings have to be queued at the
        // stop.
        ASSERT_TRUE(server->WaitForCount("read", 2, 10000));
        if (c.dropSession) {
            server->Command(QJsonObject{{"cmd", "closeSessions"}});
            ASSERT_TRUE(WaitUntil(5000, [&] { return CountStarting(c.name, "Read result not ok") > 0; }));
        }
        // Well into the pause of two seconds, or into the session check after the failed read.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::map<int32_t, int> queued = uaunit::StopCollectingBetweenDecodes(*unit);
        ASSERT_EQ(queued.count(id), 1u);
        EXPECT_GE(queued.at(id), 2);

        const QStringList m = Messages(c.name);
        const qsizetype stopping = m.indexOf("DC Stopping..");
        ASSERT_GE(stopping, 0);
        // Compares the whole rest of the log: one more line after the stop request, such as a
        // disconnect or a reconnect, fails here.
        EXPECT_EQ(m.mid(stopping), QStringList({"DC Stopping..", "EndDataCollectionRq", "DC - stopped"}))
            << m.join('\n').toStdString();
        EXPECT_EQ(m.filter("? DC - aborted").size(), 0);
        EXPECT_EQ(m.filter("Preparing data collection..").size(), 1) << "no reconnect";

        EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
        m_Units.clear();
        Reopen(m_File);
        const std::vector<MeasValue> stored = Stored(id);
        // The number queued at the stop has to be the number in the file, so that neither a lost
        // reading nor one stored twice goes unnoticed.
        EXPECT_EQ(int(stored.size()), queued.at(id));
        for (const MeasValue& v : stored)
            EXPECT_DOUBLE_EQ(v.value1, 2.5);
    }
}

// The server drops the session: the session check gives up and the unit connects again. What
// was read before stays for the next save; a cell taken out of the collection meanwhile drops
// its values with one error line.
TEST_F(OpcUaUnitRun, AReconnectKeepsEveryValueReadBeforeIt) {
    auto server = StartServer(OpcUaUnitRunSpace());
    const QString name = "reconnect";
    WriteConfig(name);
    NewPoint(name);
    const int32_t keptId = Cell(3, "reconnect-g", kOpcUaUnitRunGeneric)->GetId();
    CDataCell* removed = Cell(3, "reconnect-r", {{1, "root\\Bulk\\V1"}});
    // The id is kept because the checks after Reopen can no longer use the cell pointer.
    const int32_t removedId = removed->GetId();
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->Connect());
    ASSERT_TRUE(unit->StartCollectionThread());
    // Both cells fit into one request a cycle. The server reports a request before it answers it,
    // so at the third one the two cycles before are complete, which the check for two queued
    // readings relies on.
    ASSERT_TRUE(server->WaitForCount("read", 3, 10000));
    reconnecttest::QueuedTimes before;
    {
        // The collection thread reads and connects under this lock.
        std::lock_guard lock(unit->UnitLock);
        // The queued times are noted and the cell is disabled under one lock, so no cycle can add
        // readings between the two steps. The removed cell keeps its reader until the next
        // Connect, which passes over disabled cells.
        before = reconnecttest::TakeQueuedTimes(*unit);
        removed->SetEnableInOnline(0);
    }
    ASSERT_GE(before[keptId].size(), 2u);
    server->Command(QJsonObject{{"cmd", "closeSessions"}});
    ASSERT_TRUE(WaitUntil(20000, [&] { return CountStarting(name, "Nodes prepared...") >= 2; }));
    // count() tells only whether the kept cell is in the map. This waits until it has queued
    // something after the reconnect, so that the save covers readings from both sides of it.
    ASSERT_TRUE(WaitUntil(5000, [&] { return reconnecttest::TakeQueuedTimes(*unit).count(keptId) == 1; }));
    uaunit::StopCollectingBetweenDecodes(*unit);
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    reconnecttest::ExpectDropLines(Messages(name), before, {removedId});
    m_Units.clear();
    Reopen(m_File);
    // The times noted before the reconnect have to be in the file, except those of the removed
    // cell, whose loss is covered by the error line checked above.
    reconnecttest::ExpectAllStored(*m_File.db, "OPC UA", before, {removedId});
}

} // namespace
