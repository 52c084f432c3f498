/*
 * Builds data cells whose parameters hold typed OPC lines, turns them into readers and checks each
 * step from the line texts to the values stored in the database. Bind resolves the lines to
 * variables of the node tree, and CollectVariables lists the ones the unit has to read. After
 * ReplaceCells has given the readers to the unit, Collect reads all variables at once and lets
 * each reader decode its own into a MeasValue, so binding comes before collecting. The tests talk
 * to the script server through s_server and clear its events before they wait for or count new
 * ones.
 */
#include "online/opcua/UaReaderSuite.h"

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/units/OdqDebugger.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// The folders of this address space are nodes of the kind object, and FindFolder and the line
// paths go through them like through plain folders.
QJsonObject OpcUaReadersFolder(const QString& nodeId, const QString& browseName, const QString& parent = {}) {
    return UaFolderNode(nodeId, browseName, parent, "object");
}

// The address space of the reader cases: an Ostrel-like rack, a generic value and a few odd ones.
QJsonObject OpcUaReadersServerConfig() {
    // Browse names and node ids differ on purpose in the data: Channel1 has the id Ch1, and
    // GenValue has Gen.Value. A path in a line is matched by browse names, while a node-id text
    // goes straight to the node. There are two variables named Speed, one under the root and one
    // in Slot2, so a path has to be followed to its end to get the right one.
    QJsonArray nodes{
        UaVariableNode("ns=2;s=Speed", "Speed", "Double", 1500),
        UaVariableNode("ns=2;s=Gen.Value", "GenValue", "Double", 10),
        UaVariableNode("ns=2;s=Gen.Text", "GenText", "String", "ten"),
        UaVariableNode("ns=2;s=Gen.Bad", "GenBad", "Double", 3, {}, "0x80340000"),
        OpcUaReadersFolder("ns=2;s=Rack1", "Rack1"),
        OpcUaReadersFolder("ns=2;s=Slot2", "Slot2", "ns=2;s=Rack1"),
        UaVariableNode("ns=2;s=Slot2.Speed", "Speed", "Double", 1500, "ns=2;s=Slot2"),
        OpcUaReadersFolder("ns=2;s=Ch1", "Channel1", "ns=2;s=Slot2"),
        UaVariableNode("ns=2;s=Ch1.ChannelOK", "ChannelOK", "Boolean", true, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.NotOK", "NotOK", "Boolean", false, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.IntFlag", "IntFlag", "Int32", 1, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.Value", "Value", "Double", 10, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.RotationSpeed", "RotationSpeed", "Double", 1500, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.RotationFrequency", "RotationFrequency", "Double", 25, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.OrderValid", "OrderValid", "Boolean", true, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.Peak", "Peak", "Double", 1.0, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.Phase", "Phase", "Double", 45.5, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.Gap1", "Gap1", "Double", -8.0, "ns=2;s=Ch1"),
        UaVariableNode("ns=2;s=Ch1.Gap2", "Gap2", "Double", -12.0, "ns=2;s=Ch1"),
        OpcUaReadersFolder("ns=2;s=Wide", "Wide"),
    };
    // A folder of many channels that two threads bind into at once.
    for (int i = 0; i < 30; ++i) {
        // The id of the folder is also the start of the ids of its two variables, which keeps all
        // ids in Wide distinct although the browse names repeat.
        const QByteArray folder = "ns=2;s=Wide.C" + QByteArray::number(i);
        nodes.append(OpcUaReadersFolder(folder.constData(), ("C" + QByteArray::number(i)).constData(), "ns=2;s=Wide"));
        nodes.append(UaVariableNode((folder + ".ChannelOK").constData(), "ChannelOK", "Boolean", true,
                                    folder.constData()));
        nodes.append(
            UaVariableNode((folder + ".Value").constData(), "Value", "Double", i, folder.constData()));
    }
    // At four references a response, the 30 folders of Wide arrive in eight parts, one from Browse
    // and seven from BrowseNext.
    return QJsonObject{{"nodes", nodes}, {"maxReferencesPerNode", 4}};
}

// One OPC line of a cell. The type gives the line its role for the reader: in these tests 13 goes
// with the valid flag, 1 with the value, 2 with the speed and 34 with a node-id text instead of a
// path.
struct ReaderLine {
    int type;
    const char* text;
};

// Returns the index of the prefix in the table and not its factor, as that index is what the units
// below take. The factors are compared exactly, and 4 comes back if none matches.
double Micro() {
    for (int i = 0; i < k220::SiPrefixTableSize; ++i)
        if (k220::SiPrefixTable[i].factor == 1e-6)
            return i;
    return 4;
}
// The same search for 1e-3; the callers turn the result into an int32_t.
double Milli() {
    for (int i = 0; i < k220::SiPrefixTableSize; ++i)
        if (k220::SiPrefixTable[i].factor == 1e-3)
            return i;
    return 4;
}

// Takes the reading out of the raw bytes of the current value. If their size doesn't fit, for
// instance because nothing has been decoded yet, the result is all zeros, so a test that has to
// tell this from a real 0 checks the blob size first.
MeasValue ReadingOf(ODQ_Cell* cell) {
    MeasValue mv{};
    const QueuedValue& current = cell->GetCurrentValue();
    if (current.blob.size() == sizeof(MeasValue))
        std::memcpy(&mv, current.blob.data(), sizeof mv);
    return mv;
}

class OpcUaReaders : public UaReaderSuite<OpcUaReadersServerConfig> {
protected:
    // Puts the lines into the parameters of the cell in the given order. They have to be there
    // before Bind runs, since it resolves what it finds at that moment. An empty list gives a cell
    // whose lines the test adds itself.
    template <class Cell> Cell* AddCellWithLines(const QString& name, std::initializer_list<ReaderLine> lines) {
        Cell* cell = AddCell<Cell>(name);
        for (const ReaderLine& l : lines) {
            auto* line = new XmlOpcLine;
            line->Type = l.type;
            line->Line = QString::fromUtf8(l.text);
            cell->GetParams()->OpcLines.Add(line);
        }
        return cell;
    }
    // Reads every reader's variables and decodes each reader whose values are all there.
    void Collect() {
        // Good describes the request as a whole and also comes back when single variables such as
        // Gen.Bad have a bad status. A failure here leaves only Collect, not the test that called
        // it.
        ASSERT_EQ(m_Unit->ReadAll(), ua::status::Good);
        for (ODQ_Cell* cell : m_Unit->Cells) {
            // The result is used without a check, so the unit may hold nothing but OPC UA readers
            // when Collect is called.
            auto* reader = dynamic_cast<COPCUA_DC*>(cell);
            // Takes back the ready mark of the previous round before this round is judged.
            reader->ClearValuesReady();
            // A reader whose list has only empty entries counts as complete, so an unbound one is
            // decoded as well. One with a listed variable that got no value is left out and keeps
            // its last result.
            if (reader->HasAllValues())
                reader->SetLastCollectOk(reader->DecodeLatest());
        }
    }
};

const char kOk[] = "root\\Rack1\\Slot2\\Channel1\\ChannelOK";
const char kValue[] = "root\\Rack1\\Slot2\\Channel1\\Value";

} // namespace

// Whether a line that fails to resolve matters depends on the kind of cell. For kind 1 the flag
// and the value are required, while a bad speed line is dropped and the reader still binds. For
// kind 14 the speed line may be absent, but one that is there has to resolve.
TEST_F(OpcUaReaders, BindRulesAndReadLists) {
    Connect(true);
    struct Case {
        const char* name;
        int kind; // 3 generic, 1 Ostrel value, 14 amplitude and phase, 17 centre line
        std::vector<ReaderLine> lines;
        bool bound;
        QString error;    // after a start of "unchanged"
        QStringList list; // paths of the read list, "NA" for an empty entry
    };
    // The list has a fixed order for each kind, whatever the order of the lines: a speed line
    // given first still ends up behind the flag and the value. The error receives the text of the
    // line that didn't resolve and is left alone if a required line is absent altogether. Of two
    // value lines the first one counts, so the bad second one does no harm.
    const Case cases[] = {
        {"no lines", 3, {}, false, "unchanged", {"NA"}},
        {"one-part path", 3, {{1, "root"}}, false, "root", {"NA"}},
        {"root\\Speed", 3, {{1, "root\\Speed"}}, true, "unchanged", {"root\\Speed"}},
        {"first part any text", 3, {{1, "server\\Speed"}}, true, "unchanged", {"root\\Speed"}},
        {"first of two value lines", 3, {{1, kValue}, {1, "root\\Nothing"}}, true, "unchanged", {kValue}},
        {"node-id text", 3, {{34, "ns=2;s=Gen.Value"}}, true, "unchanged", {"root\\ns=2;s=Gen.Value"}},
        {"Ostrel speed that does not resolve",
         1,
         {{13, kOk}, {1, kValue}, {2, "root\\Rack1\\Slot2\\Channel1\\NoSpeed"}},
         true,
         "unchanged",
         {kOk, kValue}},
        {"Ostrel with speed",
         1,
         {{2, "root\\Rack1\\Slot2\\Speed"}, {13, kOk}, {1, kValue}},
         true,
         "unchanged",
         {kOk, kValue, "root\\Rack1\\Slot2\\Speed"}},
        {"Ostrel value missing",
         1,
         {{13, kOk}, {1, "root\\Rack1\\Slot9\\Value"}},
         false,
         "root\\Rack1\\Slot9\\Value",
         {kOk, "NA"}},
        {"Ostrel without valid flag line", 1, {{1, kValue}}, false, "unchanged", {"NA", kValue}},
        {"APS speed that does not resolve",
         14,
         {{13, kOk},
          {17, "root\\Rack1\\Slot2\\Channel1\\OrderValid"},
          {3, "root\\Rack1\\Slot2\\Channel1\\Peak"},
          {4, "root\\Rack1\\Slot2\\Channel1\\Phase"},
          {2, "root\\Rack1\\Slot2\\Channel1\\NoSpeed"}},
         false,
         "root\\Rack1\\Slot2\\Channel1\\NoSpeed",
         {kOk, "NA", "root\\Rack1\\Slot2\\Channel1\\Peak", "root\\Rack1\\Slot2\\Channel1\\Phase"}},
        {"APS without speed",
         14,
         {{13, kOk},
          {17, "root\\Rack1\\Slot2\\Channel1\\OrderValid"},
          {3, "root\\Rack1\\Slot2\\Channel1\\Peak"},
          {4, "root\\Rack1\\Slot2\\Channel1\\Phase"}},
         true,
         "unchanged",
         {kOk, "NA", "root\\Rack1\\Slot2\\Channel1\\Peak", "root\\Rack1\\Slot2\\Channel1\\Phase"}},
        {"centre line",
         17,
         {{13, kOk},
          {14, kOk},
          {15, "root\\Rack1\\Slot2\\Channel1\\Gap1"},
          {16, "root\\Rack1\\Slot2\\Channel1\\Gap2"},
          {2, "root\\Rack1\\Slot2\\Speed"}},
         true,
         "unchanged",
         {kOk, kOk, "root\\Rack1\\Slot2\\Channel1\\Gap1", "root\\Rack1\\Slot2\\Channel1\\Gap2",
          "root\\Rack1\\Slot2\\Speed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCell* cell = nullptr;
        // The class of the cell is what MakeStaticOpcUaReader has to go by when it picks the
        // reader.
        switch (c.kind) {
        case 3:
            cell = AddCellWithLines<CDataCellManual>(c.name, {});
            break;
        case 1:
            cell = AddCellWithLines<CDataCellWideband>(c.name, {});
            break;
        case 14:
            cell = AddCellWithLines<CDataCellAPS>(c.name, {});
            break;
        default:
            cell = AddCellWithLines<CDataCellCL>(c.name, {});
        }
        // The lines are added here because the helper takes an initializer list, which can't be
        // made from the vector of a case.
        for (const ReaderLine& l : c.lines) {
            auto* line = new XmlOpcLine;
            line->Type = l.type;
            line->Line = QString::fromUtf8(l.text);
            cell->GetParams()->OpcLines.Add(line);
        }
        // These readers are never given to the unit, so the test owns them.
        std::unique_ptr<COPCUA_DC_Static> reader(MakeStaticOpcUaReader(m_Unit.get(), cell));
        ASSERT_NE(reader, nullptr);
        // A text that Bind would not write itself, which makes an untouched error visible.
        QString error = "unchanged";
        EXPECT_EQ(reader->Bind(error), c.bound);
        EXPECT_EQ(error, c.error);
        std::vector<COPCUA_Node_Variable*> list;
        // An entry without a variable is a null pointer in the list and shows up as NA in the
        // paths.
        reader->CollectVariables(list);
        EXPECT_EQ(Paths(list), c.list);
        // A reader bound or not is ready when its listed variables hold values: an unbound
        // one lists only empty entries.
        if (!c.bound && std::all_of(list.begin(), list.end(), [](auto* v) { return v == nullptr; })) {
            EXPECT_TRUE(reader->HasAllValues());
        }
    }
}

TEST_F(OpcUaReaders, DecodedReadingsOfEveryStaticKind) {
    Connect(true);
    // Two length units that differ only in the prefix: the sensors are calibrated in mm and the
    // cells show µm, so the decoding has to convert between them.
    const k220::PhysicalUnit um{36, k220::UnitMetre.unit, int32_t(Micro()), {}, 0};
    const k220::PhysicalUnit mm{36, k220::UnitMetre.unit, int32_t(Milli()), {}, 0};
    // Two gap sensors at positions 2 and 3 of the point: 8 V per mm, the second with an offset.
    ChannelSensorRec block[6];
    ASSERT_TRUE(m_Point->GetChannelSensors(block, false));
    for (int pos : {2, 3}) {
        SensorRec& s = block[pos - 1].Sensor;
        s.Type = 3;
        s.Input = 0;
        s.K = 8.0;
        // DBL_MAX stands for no offset. The first gap is therefore calculated with 0, not with
        // this number.
        s.Q = pos == 2 ? DBL_MAX : 2.0;
        s.Unit = mm;
        block[pos - 1].SensorId = 100 + pos;
    }
    ASSERT_TRUE(m_Point->SetChannelSensors(block, true));

    auto* generic = AddCellWithLines<CDataCellManual>("Generic", {{1, kValue}});
    generic->GetParams()->OPC_K = 2;
    // The scale applies to a cell with a single line. The next cell gets the same factors but has
    // two lines, and its value stays 10 instead of 21.
    generic->GetParams()->OPC_Q = 1;
    auto* ostrel = AddCellWithLines<CDataCellWideband>("Ostrel", {{13, kOk}, {1, kValue}});
    ostrel->GetParams()->OPC_K = 2;
    ostrel->GetParams()->OPC_Q = 1;
    auto* notValid = AddCellWithLines<CDataCellWideband>(
        "Not valid", {{13, "root\\Rack1\\Slot2\\Channel1\\NotOK"}, {1, kValue}});
    auto* intValid = AddCellWithLines<CDataCellDC>(
        "Int valid", {{13, "root\\Rack1\\Slot2\\Channel1\\IntFlag"}, {1, kValue}});
    auto* rpm = AddCellWithLines<CDataCellSpeed>(
        "RPM in Hz", {{13, kOk}, {1, "root\\Rack1\\Slot2\\Channel1\\RotationSpeed"}});
    // Both speed cells show Hz and both variables hold 1500, yet only the one named RotationSpeed
    // is taken as RPM and divided by 60, which gives 25. The variable named Speed is passed on as
    // it is.
    rpm->SetUnit(k220::UnitHz);
    auto* plain =
        AddCellWithLines<CDataCellSpeed>("Speed in Hz", {{13, kOk}, {1, "root\\Rack1\\Slot2\\Speed"}});
    plain->SetUnit(k220::UnitHz);
    auto* aps = AddCellWithLines<CDataCellAPS>("APS", {{13, kOk},
                                                       {17, "root\\Rack1\\Slot2\\Channel1\\OrderValid"},
                                                       {3, "root\\Rack1\\Slot2\\Channel1\\Peak"},
                                                       {4, "root\\Rack1\\Slot2\\Channel1\\Phase"},
                                                       {2, "root\\Rack1\\Slot2\\Speed"}});
    const std::initializer_list<ReaderLine> clLines{{13, kOk},
                                              {14, kOk},
                                              {15, "root\\Rack1\\Slot2\\Channel1\\Gap1"},
                                              {16, "root\\Rack1\\Slot2\\Channel1\\Gap2"}};
    auto* cl = AddCellWithLines<CDataCellCL>("CL", clLines);
    cl->SetUnit(um);
    // The first argument is the sensor position and the second the gap: the sensor at position 2
    // calibrates Gap1 and the one at position 3 Gap2.
    cl->SetInput(2, 0);
    cl->SetInput(3, 1);
    auto* clMissing = AddCellWithLines<CDataCellCL>("CL missing", clLines);
    clMissing->SetUnit(um);
    clMissing->SetInput(2, 0);
    clMissing->SetInput(0, 1); // no sensor at that position

    // The order of the cells is also the order of the expected rows and of the fixed index 7 used
    // below, so a new cell has to be added in both places.
    std::vector<ODQ_Cell*> readers;
    for (CDataCell* cell : std::initializer_list<CDataCell*>{generic, ostrel, notValid, intValid, rpm, plain,
                                                             aps, cl, clMissing}) {
        COPCUA_DC_Static* reader = MakeStaticOpcUaReader(m_Unit.get(), cell);
        ASSERT_NE(reader, nullptr);
        QString error;
        // All nine bind, even the one without a sensor: Bind looks only at the lines, and the
        // calibration fails later, at the decoding.
        EXPECT_TRUE(reader->Bind(error)) << cell->GetName().toStdString() << " " << error.toStdString();
        readers.push_back(reader);
    }
    // The unit takes the readers over here, and this test doesn't delete them.
    m_Unit->ReplaceCells(readers);
    Collect();

    // What one reader gives after a collect. The numbers count only if the result is 0; the rows
    // of failed readers just fill them with zeros. A speed of DBL_MAX means that no speed was
    // read.
    struct Expected {
        int result;
        int type;
        double first, second;
        double speed;
    };
    // The amplitude is the peak of 1.0 divided by the root of 2, about 0.7071. The divisor is
    // written as the float value because the root in double precision differs from the eighth
    // decimal on, which the comparison would not accept.
    const Expected expected[] = {
        {0, 1, 21, 0, DBL_MAX},                       // 2 x 10 + 1
        {0, 1, 10, 0, DBL_MAX},                       // two lines: no OPC scale
        {2, 0, 0, 0, 0},                              // the flag is false
        {5, 0, 0, 0, 0},                              // an Int32 is no flag
        {0, 1, 25, 0, DBL_MAX},                       // 1500 RPM in Hz
        {0, 1, 1500, 0, DBL_MAX},                     // "Speed" is not converted
        {0, 2, 1.0 / 1.4142135381698608, 45.5, 1500}, // the float nearest to the root of 2
        {0, 3, -1000, -1250, DBL_MAX},                // (-8 + 0) / 8 mm, (-12 + 2) / 8 mm in µm
        {4, 0, 0, 0, 0},                              // the calibration fails
    };
    for (size_t i = 0; i < readers.size(); ++i) {
        auto* reader = dynamic_cast<COPCUA_DC_Static*>(readers[i]);
        const Expected& e = expected[i];
        SCOPED_TRACE(readers[i]->GetDataCell()->GetName().toStdString());
        // This says only that the values had arrived, so it also holds for the readers whose
        // decoding failed.
        EXPECT_TRUE(reader->ValuesReady());
        EXPECT_EQ(reader->GetLastResult(), e.result);
        EXPECT_EQ(reader->GetLastCollectOk(), e.result == 0);
        const QueuedValue& current = readers[i]->GetCurrentValue();
        // A failed decoding leaves the current value empty, without a time and without bytes, so
        // there is nothing more to compare.
        if (e.result != 0) {
            EXPECT_EQ(current.time, 0u);
            EXPECT_TRUE(current.blob.empty());
            continue;
        }
        ASSERT_EQ(current.blob.size(), sizeof(MeasValue));
        const MeasValue mv = ReadingOf(readers[i]);
        EXPECT_EQ(GetMeasValueType(mv), e.type);
        EXPECT_EQ(GetMeasValueUnitCode(mv), COPCUA_Unit_Ostrel::kInstrumentCode);
        EXPECT_EQ(mv.severity, 0);
        EXPECT_TRUE(MeasValueHasUtcTime(mv));
        EXPECT_EQ(current.time, GetMeasValueUtcTime(mv));
        // The times count units of 100 ns, so dividing by 1e7 gives seconds; the reading may be up
        // to 10 s away from now.
        EXPECT_NEAR(double(int64_t(current.time) - ua::DateTimeNow()) / 1e7, 0.0, 10.0);
        double c0 = 0, c1 = 0;
        GetMeasValueComponent(mv, 0, c0);
        GetMeasValueComponent(mv, 1, c1);
        EXPECT_DOUBLE_EQ(c0, e.first);
        // Type 1 is a single number, so its second component is not compared.
        if (e.type != 1) {
            EXPECT_DOUBLE_EQ(c1, e.second);
        }
        EXPECT_EQ(mv.speed, e.speed);
        // Each reading also gives one point with the two components as x and y; for a single
        // number y is 0.
        ASSERT_EQ(current.points.size(), 1u);
        EXPECT_DOUBLE_EQ(current.points[0].x, e.first);
        EXPECT_DOUBLE_EQ(current.points[0].y, e.type == 1 ? 0.0 : e.second);
    }
    // The failed calibration is not tried again, whatever the sensors become.
    ChannelSensorRec all[6];
    ASSERT_TRUE(m_Point->GetChannelSensors(all, false));
    // Position 1 gets a copy of the sensor at position 2, and the cell is then pointed to it. The
    // calibration would now find a sensor, so a result that is still 4 shows that the failure was
    // remembered.
    all[0] = all[1];
    ASSERT_TRUE(m_Point->SetChannelSensors(all, true));
    clMissing->SetInput(1, 1);
    Collect();
    EXPECT_EQ(dynamic_cast<COPCUA_DC*>(readers.back())->GetLastResult(), 4);
    EXPECT_EQ(dynamic_cast<COPCUA_DC*>(readers[7])->GetLastResult(), 0);

    // The readings go through the queue cells into the file, as the collect step hands them on.
    std::vector<int32_t> ids;
    // The ids are kept because the cell pointers are no longer valid once the database has been
    // reopened.
    for (ODQ_Cell* cell : readers) {
        ids.push_back(cell->GetDataCell()->GetId());
        if (dynamic_cast<COPCUA_DC*>(cell)->GetLastCollectOk()) {
            // The reading gets its time before ProcessLatest passes it on. Readers that failed to
            // decode are left out, as their current value is empty.
            cell->SetReadingTime(cell->GetCurrentValue().time);
            cell->ProcessLatest();
        }
    }
    // Save also succeeds for a reader with nothing to store.
    for (ODQ_Cell* cell : readers)
        EXPECT_TRUE(cell->Save(nullptr));
    // The readers refer to cells of the open database, so the unit goes first and the database is
    // reopened after that.
    m_Unit.reset();
    Reopen();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<MeasValue> stored;
        CDataCell* cell = m_Db->FindCell(ids[i]);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(m_Db->ReadAllStatValues(cell, stored));
        if (expected[i].result != 0) {
            EXPECT_TRUE(stored.empty());
            continue;
        }
        // One value although Collect ran twice: decoding only replaces the current value, and
        // storing takes ProcessLatest, which ran once for each reader.
        ASSERT_EQ(stored.size(), 1u);
        double c0 = 0, c1 = 0;
        GetMeasValueComponent(stored[0], 0, c0);
        GetMeasValueComponent(stored[0], 1, c1);
        EXPECT_DOUBLE_EQ(c0, expected[i].first);
        if (expected[i].type != 1) {
            EXPECT_DOUBLE_EQ(c1, expected[i].second);
        }
        EXPECT_EQ(GetMeasValueType(stored[0]), expected[i].type);
    }
}

TEST_F(OpcUaReaders, GenericValuesCurrentValueAndControlRange) {
    ASSERT_TRUE(QDir().mkpath(GetTempFolder())); // where the cells keep their debug logs
    // With false the readings carry the instrument code of the generic unit, as checked below; the
    // tests with true get the other one.
    Connect(false, 2);
    auto* value = AddCellWithLines<CDataCellManual>("Value", {{34, "ns=2;s=Gen.Value"}});
    auto* text = AddCellWithLines<CDataCellManual>("Text", {{34, "ns=2;s=Gen.Text"}});
    auto* bad = AddCellWithLines<CDataCellManual>("Bad", {{34, "ns=2;s=Gen.Bad"}});
    auto* missing = AddCellWithLines<CDataCellManual>("Missing", {{34, "ns=2;s=Gen.Nothing"}});
    auto* unbound = AddCellWithLines<CDataCellManual>("Unbound", {{1, "root\\Nothing"}});
    auto* controlled = AddCellWithLines<CDataCellManual>("Controlled", {});
    controlled->GetParams()->CtrlFrom = 10;
    controlled->GetParams()->CtrlTo = 20;
    std::vector<ODQ_Cell*> readers;
    // The result of Bind is ignored because the last cell is meant to stay unbound. The positions
    // in this list are the reader numbers used in the table further down.
    for (CDataCell* cell : {value, text, bad, missing, unbound}) {
        COPCUA_DC_Static* reader = MakeStaticOpcUaReader(m_Unit.get(), cell);
        QString error;
        reader->Bind(error);
        readers.push_back(reader);
    }
    m_Unit->ReplaceCells(readers);
    auto* valueReader = dynamic_cast<COPCUA_DC_Static*>(readers[0]);
    // Before the first decoding there is no value to compare, and that counts as out of range.
    EXPECT_FALSE(valueReader->IsControlValueInRange(controlled)); // not decoded yet
    EXPECT_TRUE(valueReader->IsStaticOpcCell());

    struct Case {
        double value;
        bool inRange;
    };
    // Both ends belong to the range from 10 to 20, so 10 and 20 pass and 20.0001 doesn't. The last
    // value, 9.5, stays on the server and is expected again below.
    for (const Case& c : {Case{10, true}, Case{20, true}, Case{20.0001, false}, Case{9.5, false}}) {
        SCOPED_TRACE(c.value);
        s_server->Command(QJsonObject{{"cmd", "set"}, {"nodeId", "ns=2;s=Gen.Value"}, {"value", c.value}});
        // The new value is in place only once the server has reported it; reading earlier could
        // still bring the old one. The events are then cleared so that the next round doesn't take
        // this report for its own.
        ASSERT_TRUE(s_server->WaitFor("set", 3000));
        s_server->ClearEvents();
        Collect();
        EXPECT_EQ(valueReader->GetLastValue(), c.value);
        EXPECT_EQ(ReadingOf(valueReader).value1, c.value);
        EXPECT_EQ(GetMeasValueUnitCode(ReadingOf(valueReader)), COPCUA_Unit_GENERIC::kInstrumentCode);
        EXPECT_EQ(valueReader->IsControlValueInRange(controlled), c.inRange);
        EXPECT_FALSE(valueReader->IsControlValueInRange(nullptr));
    }
    // The value that is not there: no value after the read, so no decoding.
    auto* missingReader = dynamic_cast<COPCUA_DC*>(readers[3]);
    EXPECT_FALSE(missingReader->HasAllValues());

    struct Current {
        int reader;
        int result;
        QString message;
    };
    // The result is 0 for a value, 1 for a reader that isn't bound and 3 for a bad status or a
    // value that can't be decoded. The message is written only on a failure, so the first row
    // finds its own text again. A text value reads well and fails only at the conversion, whose
    // error is added to the message.
    const Current currents[] = {
        {0, 0, "kept"},
        {1, 3, "Err decoding value : Does not contain double value?"},
        {2, 3, "UA err:0x80340000"},
        {3, 3, "UA err:0x80340000"}, // no value, the status the server carried
        {4, 1, "value not available"},
    };
    for (const Current& c : currents) {
        SCOPED_TRACE(c.reader);
        QString message = "kept";
        MeasValue out{};
        EXPECT_EQ(dynamic_cast<COPCUA_DC_Static*>(readers[size_t(c.reader)])->GetCurrentValue(out, &message),
                  c.result);
        EXPECT_EQ(message, c.message);
        MeasValue none{};
        // The message is optional: a null pointer gives the same result.
        EXPECT_EQ(dynamic_cast<COPCUA_DC_Static*>(readers[size_t(c.reader)])->GetCurrentValue(none, nullptr),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(out.value1, 9.5);
        }
    }

    // The debug log of the cell holds one line per decoded value.
    const QString logPath = valueReader->GetDebugLog()->GetPath();
    m_Unit.reset();
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray raw = log.readAll();
    // The log is UTF-16. Its first two bytes are not part of the text and are skipped, and the
    // rest is halved to get the number of characters.
    const QString logText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    const QStringList lines = logText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four lines for the four rounds of Collect. The calls of GetCurrentValue after them also
    // looked at this reader but added no line.
    ASSERT_EQ(lines.size(), 4) << logText.toStdString();
    const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d - Decoded Value - (.*)$");
    QStringList values;
    // A line of another form gives an empty string here and so fails the comparison of the values.
    for (const QString& l : lines)
        values << re.match(l).captured(1);
    EXPECT_EQ(values, (QStringList{"10", "20", "20.0001", "9.5"}));
}

TEST_F(OpcUaReaders, ReportLines) {
    Connect(true);
    auto* aps = AddCellWithLines<CDataCellAPS>("APS", {{13, kOk},
                                                       {17, "root\\Rack1\\Slot2\\Channel1\\OrderValid"},
                                                       {3, "root\\Rack1\\Slot2\\Channel1\\Peak"},
                                                       {4, "root\\Rack1\\Slot2\\Channel1\\Phase"}});
    auto* ostrel = AddCellWithLines<CDataCellWideband>(
        "Vel_0P", {{13, kOk}, {1, kValue}, {2, "root\\Rack1\\Slot2\\Channel1\\RotationFrequency"}});
    std::unique_ptr<COPCUA_DC_Static> apsReader(MakeStaticOpcUaReader(m_Unit.get(), aps));
    std::unique_ptr<COPCUA_DC_Static> ostrelReader(MakeStaticOpcUaReader(m_Unit.get(), ostrel));
    QString error;
    ASSERT_TRUE(apsReader->Bind(error));
    ASSERT_TRUE(ostrelReader->Bind(error));
    // The report gives the path of the cell, its id and then the read list in its fixed order,
    // with three bars after each entry. The entry without a variable is written as NA, so the
    // places of the others don't move.
    EXPECT_EQ(GetOpcCellReportText(ostrelReader.get()),
              QStringLiteral("Plant\\Fan\\Bearing\\Vel_0P(%1) -- OPC : {%2|||%3|||%4|||}")
                  .arg(ostrel->GetId())
                  .arg(kOk, kValue, "root\\Rack1\\Slot2\\Channel1\\RotationFrequency"));
    EXPECT_EQ(GetOpcCellReportText(apsReader.get()),
              QStringLiteral("Plant\\Fan\\Bearing\\APS(%1) -- OPC : {%2|||NA|||%3|||%4|||}")
                  .arg(aps->GetId())
                  .arg(kOk, "root\\Rack1\\Slot2\\Channel1\\Peak", "root\\Rack1\\Slot2\\Channel1\\Phase"));
    EXPECT_EQ(apsReader->GetReportLine(), GetOpcCellReportText(apsReader.get()));
    // The cell is a valid one, so the first error text comes from the class of the object, which
    // is no OPC UA reader.
    ODQ_Cell_Static notReader(m_Unit.get(), aps);
    EXPECT_EQ(GetOpcCellReportText(&notReader), "Err ODQ pCell");
    // Here the class is right and the cell is null; the report has to notice that before it asks
    // for a name or an id.
    COPCUA_DC_OstrelStatic noCell(m_Unit.get(), nullptr);
    EXPECT_EQ(GetOpcCellReportText(&noCell), "Err pCell");
}

// Readers of two threads bind into folders that are not loaded yet: each folder is browsed
// once (through BrowseNext, the server giving 4 references at a time) and every reader binds.
TEST_F(OpcUaReaders, TwoThreadsBindIntoUnloadedFolders) {
    Connect(true);
    std::vector<COPCUA_DC_Static*> readers[2];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 30; ++i) {
            const QByteArray base = "root\\Wide\\C" + QByteArray::number(i);
            auto* cell = AddCellWithLines<CDataCellWideband>(QStringLiteral("W%1-%2").arg(t).arg(i), {});
            // The texts are null because only the types are used; the paths are put together from
            // the channel number below.
            for (const ReaderLine& l : {ReaderLine{13, nullptr}, ReaderLine{1, nullptr}}) {
                auto* line = new XmlOpcLine;
                line->Type = l.type;
                line->Line = QString::fromUtf8(base + (l.type == 13 ? "\\ChannelOK" : "\\Value"));
                cell->GetParams()->OpcLines.Add(line);
            }
            // All 60 readers are made before the threads start, two for each channel, so the
            // threads do nothing but bind.
            readers[t].push_back(MakeStaticOpcUaReader(m_Unit.get(), cell));
        }
    }
    s_server->ClearEvents();
    int bound[2] = {0, 0};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (COPCUA_DC_Static* r : readers[t]) {
                QString error;
                // Each thread counts in its own element, and the sums are read after both joins,
                // so no lock is needed for them.
                bound[t] += r->Bind(error) ? 1 : 0;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bound[0], 30);
    EXPECT_EQ(bound[1], 30);
    COPCUA_Node_Folder* wide = nullptr;
    // Wide is already loaded, so this lookup adds no Browse to the 32 counted below.
    ASSERT_TRUE(m_Unit->GetRootFolder()->FindFolder("Wide", wide));
    EXPECT_EQ(wide->Children.size(), 30u);
    // Both threads' readers of a channel share its variables.
    for (int i = 0; i < 30; ++i) {
        std::vector<COPCUA_Node_Variable*> a, b;
        readers[0][size_t(i)]->CollectVariables(a);
        readers[1][size_t(i)]->CollectVariables(b);
        // The vectors hold pointers, so being equal means the same nodes and not just the same
        // paths.
        EXPECT_EQ(a, b);
    }
    // The root, Wide and each of the 30 channels: one Browse each.
    EXPECT_TRUE(s_server->WaitForCount("browse", 32, 3000));
    EXPECT_EQ(s_server->Count("browse"), 32);
    // The unit takes over the readers of the first thread. Those of the second were never handed
    // on and are deleted here.
    m_Unit->ReplaceCells(std::vector<ODQ_Cell*>(readers[0].begin(), readers[0].end()));
    for (COPCUA_DC_Static* r : readers[1])
        delete r;
}
