// The measurement script of a T516 unit built from the cells of a real file: the report list,
// the module and measurement records, conditions, loops and relays, and the script stream.
#include "online/UnitSupport.h"

#include "core/k220/Stream.h"
#include "database/DbInfoXml.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RegulatorSettings.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "online/t516/T516Script.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <array>
#include <limits>

using namespace unittest;

namespace {

// Points that carry this guid belong to the unit under test. A cell below a point without it is
// not measured by the unit, even when it is enabled for online use; several tests place a control
// or threshold cell there on purpose.
const QString kT516ScriptGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");

// Tests put cells below m_File.point, make a unit, let Run build its script and check two results:
// the report, flattened by Lines, and the records, decoded from the bytes by ReadBack. Since the
// records pass through the stream, a fault in writing or reading shows up here as well as one in
// the building.
class T516Script : public UnitTest {
protected:
    // The base SetUp must come first, as m_File.point is used right after it. The point is stored
    // with its guid so that it still belongs to the unit when a test reopens the file. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        UnitTest::SetUp();
        m_File.point->SetOnlineInstrumentGuid(kT516ScriptGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
    }
    // Adds a cell that is enabled for online use and stores it at once. Without a parent it lands
    // below the fixture's point, as the path Pump\P1\Speed level in a later check shows. A test
    // that changes the cell afterwards and then reopens the file must insert it again. The check
    // is an EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    CDataCell* Cell(int32_t type, const QString& name, CBranch* parent = nullptr) {
        CDataCell* cell = AddCell(m_File, type, name, parent);
        cell->SetEnableInOnline(1);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // Holds the result of one build. Run starts with a new one, so the report and the lists cannot
    // carry entries over from an earlier build.
    struct Build {
        bool ok = false;
        QByteArray script;
        std::vector<UnitReportMessage> report;
        std::vector<T516LimitRecord> limits;
        std::vector<T516OpcNameRecord> names;
    };
    Build Run(CT516_Unit& unit) {
        Build b;
        // The result is kept rather than checked here, because true does not mean that a script
        // exists: a disabled unit also gives true, with empty bytes.
        b.ok = unit.BuildMeasurementScript(b.script, b.report, b.limits, b.names);
        return b;
    }
    // Turns a report entry into level|text|cell name. An entry without a cell ends in a bare bar,
    // as in "1|Unit A is not enabled|". The order of the report is kept, so comparing the whole
    // list also checks the order of the messages.
    static QStringList Lines(const Build& b) {
        QStringList out;
        // The level is filled in first, then text and name together in one arg call. That call
        // replaces both places in a single pass, so a percent sign with a digit inside a message
        // or a cell name is not taken for a place to fill.
        for (const auto& m : b.report)
            out << QStringLiteral("%1|%2|%3")
                       .arg(m.level)
                       .arg(m.text, m.cell ? m.cell->GetName() : QString());
        return out;
    }
    // Decodes a script that is expected to be valid, where Read gives 0. After a failure the
    // document is still returned, so callers assert the size of a list before they index into it.
    static MeasurementScript ReadBack(const QByteArray& bytes) {
        MeasurementScript doc;
        // The stream wants a writable buffer, so it works on a copy of its own, which has to live
        // until Read is done.
        QByteArray copy = bytes;
        k220::StreamMem stream;
        EXPECT_TRUE(stream.Attach(copy.data(), uint32_t(copy.size())));
        EXPECT_EQ(doc.Read(stream), 0);
        return doc;
    }
};

// A disabled unit is a successful build with a single message of level 1. The build stops before
// it touches the assignments, so those of the last enabled build survive.
TEST_F(T516Script, DisabledUnitLeavesTheListAndGivesAnEmptyScript) {
    CDataCell* cell = Cell(1, QStringLiteral("Velocity"));
    auto unit = MakeUnit({.enable = 0});
    // An entry of an earlier build stays as it is.
    auto earlier = std::make_unique<T516Assignment>();
    k220::InitMeasurementNode(earlier->setup);
    earlier->valueCell = cell;
    // The address is taken before the move. Moving the unique_ptr leaves the object where it is,
    // so comparing addresses later proves that the entry is the same object and not an equal one
    // built anew.
    const T516Assignment* kept = earlier.get();
    unit->Assignments().push_back(std::move(earlier));
    Build b = Run(*unit);
    EXPECT_TRUE(b.ok);
    EXPECT_TRUE(b.script.isEmpty());
    EXPECT_EQ(Lines(b), QStringList{QStringLiteral("1|Unit A is not enabled|")});
    ASSERT_EQ(unit->Assignments().size(), 1u);
    EXPECT_EQ(unit->Assignments()[0].get(), kept);
}

// Loops, relays, shared and new conditions, a control cell outside the unit and a long name,
// stored in the file and built after reopening it.
TEST_F(T516Script, FixtureReportAndRecordsAfterReopening) {
    // This point gets no instrument guid, so the cell Outside is not measured by the unit and
    // cannot serve as a control cell for D.
    CBranch* other = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("P2"));
    // The delay belongs to the machine but comes back in each measurement record below it, as
    // optionFlag 1 and optionValue 7.
    ASSERT_TRUE(m_File.machine->SetDelaySecAfterMin(7));
    ASSERT_TRUE(m_File.machine->InsertIntoDb());
    CDataCell* control = Cell(1, QStringLiteral("Speed level"));
    CDataCell* outside = Cell(1, QStringLiteral("Outside"), other);
    // With 60 characters the name is longer than a record holds. The OK message and the record
    // carry the first 49, while the cell itself keeps the full name, as the last column of the
    // report shows.
    const QString longName = QString(60, QLatin1Char('n'));
    CDataCell* a = Cell(1, QStringLiteral("A"));
    CDataCell* b2 = Cell(1, QStringLiteral("B"));
    CDataCell* c = Cell(1, longName);
    CDataCell* d = Cell(1, QStringLiteral("D"));
    // Save type 2 selects a condition by interval, so from and to count. The alarm test uses type
    // 3, where CtrlAlarm decides instead.
    auto setControl = [](CDataCell* cell, int32_t id, double from, double to) {
        XmlCellParams* p = cell->GetParams();
        p->CtrlCellId = id;
        p->CtrlFrom = from;
        p->CtrlTo = to;
        p->CtrlSaveType = 2;
    };
    // A and B name the same control cell and the same interval, so they share one condition. C
    // differs only in its lower bound, which is enough for a second one. D gets none, since its
    // control cell is not part of the unit.
    setControl(a, control->GetId(), 1, 5);
    setControl(b2, control->GetId(), 1, 5);
    setControl(c, control->GetId(), 2, 5);
    setControl(d, outside->GetId(), 0, 1);
    // Loop and relay numbers count from 0 in the cell and from 1 in the report: LoopNumber 2 is
    // reported as Loop 3 and fills loops[2], RelayNumber 1 is reported as Relay 2.
    a->GetParams()->Loop->LoopNumber = 2;
    a->GetParams()->Loop->Name = QStringLiteral("L3");
    d->GetParams()->Loop->LoopNumber = 3;
    a->GetParams()->Relay->RelayNumber = 1;
    a->GetParams()->Relay->Val = 2.5;
    b2->GetParams()->Relay->RelayNumber = 1;
    b2->GetParams()->Relay->Val = 3.0;
    // Cell stored these cells before their control, loop and relay settings were made. Without
    // this second insert the reopened file would lack them.
    for (CDataCell* cell : {a, b2, c, d})
        ASSERT_TRUE(cell->InsertIntoDb());
    // The checks after Reopen go by these ids and not by cell pointers taken from the tree before
    // it. The first four stand in the order of the measurements, so ids[i] belongs to record i;
    // the last one, D, gets no record.
    const std::array ids{control->GetId(), a->GetId(), b2->GetId(), c->GetId(), d->GetId()};
    Reopen(m_File);

    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    const QString n49 = QString(49, QLatin1Char('n'));
    const QString ctl = QString::number(ids[0]);
    // Lines for the whole unit come first, then the cells one after another. Within a cell the
    // order is loop, relay, condition and result. The LowState line appears with A only, because B
    // uses a relay that is already described. D has no OK line, since it is dropped at its control
    // cell.
    const QStringList expected{
        QStringLiteral("0|Unit A MPX not enabled|"),
        QStringLiteral("0|Unit A - Datalogger not enabled |"),
        QStringLiteral("0|Unit A - Measurement Speed level OK |Speed level"),
        QStringLiteral("0|Unit A Loop 3 was assigned|A"),
        QStringLiteral("0|Unit A Relay 2: LowState Deennerg.; Fn. OR; Alm: 0[s]; DeAlm 0[s]; Hold False|A"),
        QStringLiteral(
            "0|Unit A Relay 2: Value 2.500 (Rel: LS Deennerg.; Fn OR; Alm: 0[s]; DeAlm: 0[s]; Hold: "
            "False)|A"),
        QStringLiteral("0|Unit A - controlled by %1 - int: 1 - 5|A").arg(ctl),
        QStringLiteral("0|Unit A - Measurement A OK |A"),
        QStringLiteral(
            "0|Unit A Relay 2: Value 3.000 (Rel: LS Deennerg.; Fn OR; Alm: 0[s]; DeAlm: 0[s]; Hold: "
            "False)|B"),
        QStringLiteral("0|Unit A - controlled by %1 - int: 1 - 5|B").arg(ctl),
        QStringLiteral("0|Unit A - Measurement B OK |B"),
        QStringLiteral("0|Unit A - controlled by %1 - int: 2 - 5|%2").arg(ctl, longName),
        QStringLiteral("0|Unit A - Measurement %1 OK |%2").arg(n49, longName),
        QStringLiteral("0|Unit A Loop 4 was assigned|D"),
        QStringLiteral("0|Unit A - controllcell not found... |D"),
    };
    EXPECT_EQ(Lines(b), expected);

    // Five cells below the point are enabled, and D is dropped, which leaves four assignments and
    // four records.
    ASSERT_EQ(unit->Assignments().size(), 4u);
    const MeasurementScript doc = ReadBack(b.script);
    ASSERT_EQ(doc.measurements.size(), 4u);
    ASSERT_EQ(doc.channels.size(), 4u);
    ASSERT_EQ(doc.conditions.size(), 2u);
    EXPECT_EQ(doc.title, m_File.db->GetTitle());
    // Two conditions: the shared one (index 1) and the other interval (index 2).
    EXPECT_EQ(doc.conditions[0].setup.number, 1u);
    // Mode 4 is the plain interval with both bounds written, here 1 in value3 and 5 in value5. The
    // modes 0 to 3 belong to binary control cells.
    EXPECT_EQ(doc.conditions[0].value4, 4);
    EXPECT_EQ(doc.conditions[0].value3, 1.0);
    EXPECT_EQ(doc.conditions[0].value5, 5.0);
    EXPECT_EQ(doc.conditions[1].setup.number, 2u);
    EXPECT_EQ(doc.conditions[1].value3, 2.0);
    EXPECT_TRUE(doc.conditions[0].name.endsWith(QStringLiteral("Pump\\P1\\Speed level")));
    // A measurement names its condition by number, counted from 1, and 0 means none. So Speed
    // level has 0, A and B share 1, and C has 2.
    const std::array<uint32_t, 4> conditionIndex{0, 1, 1, 2};
    for (size_t i = 0; i < 4; ++i) {
        const k220::MeasSetup& s = doc.measurements[i].setup;
        SCOPED_TRACE(i);
        // The record size is checked on the unit's own assignment; the checks that follow use the
        // record decoded from the stream.
        EXPECT_EQ(unit->Assignments()[i]->setup.recordSize, 3896u);
        // The cell's id serves as the measurement number, which is what allows other records, such
        // as loops and threshold links, to refer to a measurement by cell id.
        EXPECT_EQ(int32_t(s.number), ids[i]);
        EXPECT_EQ(s.treeItemId, ids[i]);
        EXPECT_EQ(s.body.kind, uint32_t(k220::Measurement));
        EXPECT_EQ(s.body.measurement.word2, conditionIndex[i]);
        EXPECT_EQ(s.body.measurement.optionFlag, 1);
        EXPECT_EQ(s.body.measurement.optionValue, 7u);
        EXPECT_EQ(s.body.measurement.word3, 0u);
    }
    EXPECT_EQ(QString::fromLatin1(doc.measurements[3].setup.name), n49);
    // Both relay users carry the relay output; the relay is described once.
    for (size_t i : {1u, 2u}) {
        const k220::MeasSetup& s = doc.measurements[i].setup;
        EXPECT_EQ(s.hasList, 1);
        // The size is asserted before the first item is read, since an empty list would make the
        // next lines read out of bounds.
        ASSERT_EQ(s.list.items.size(), 1u);
        EXPECT_EQ(s.list.items[0].code, 1u);
        EXPECT_EQ(s.list.items[0].flag5, 1);
    }
    // The value that switches the relay is stored with the measurement. A and B can therefore
    // share relay 2 and still switch it at 2.5 and 3.0.
    EXPECT_EQ(doc.measurements[1].setup.list.tail.tailD, 2.5);
    EXPECT_EQ(doc.measurements[2].setup.list.tail.tailD, 3.0);
    // The script has 16 loop and 16 relay records however few are in use. A cell's number is the
    // index into them, so unused ones are told apart by their flag and not by being absent.
    ASSERT_EQ(doc.loops.size(), 16u);
    EXPECT_EQ(doc.loops[2].flag, 1);
    // The loop points back at its cell by id, here that of A.
    EXPECT_EQ(doc.loops[2].value, ids[1]);
    EXPECT_EQ(doc.loops[2].text, QStringLiteral("L3"));
    // The dropped cell's loop stays marked.
    EXPECT_EQ(doc.loops[3].flag, 1);
    EXPECT_EQ(doc.loops[0].flag, 0);
    ASSERT_EQ(doc.relays.size(), 16u);
    EXPECT_EQ(doc.relays[1].entryA, 1u);
    // No point of the tree has a sensor: every input stays inactive.
    for (size_t m = 0; m < doc.channels.size(); ++m)
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(doc.channels[m].section.channelSetups[ch].active, 0) << m << ch;
}

// A module has four inputs, so 4 modules cover channels 0 to 15 and the 16 of a multiplexer cover
// 0 to 63. A unit of type 4 reports and writes the multiplexer times with the switch off, yet
// keeps 4 modules.
TEST_F(T516Script, ModulesByMultiplexerAndUnitKind) {
    Cell(1, QStringLiteral("Velocity"));
    struct Case {
        int type;
        bool mpx;
        size_t modules;
        // Holds just the first lines of the report, because the lines of the cell that follow are
        // the same in the three cases.
        QStringList head;
    };
    const std::vector<Case> cases{
        {1, false, 4, {QStringLiteral("0|Unit A MPX not enabled|")}},
        {1,
         true,
         16,
         {QStringLiteral("0|Unit A MPX enabled|"),
          QStringLiteral("0|Unit A - MPX time 30, MPX trig tout 4|")}},
        {4,
         false,
         4,
         {QStringLiteral("0|Unit A MPX present|"),
          QStringLiteral("0|Unit A - MPX time 30, MPX trig tout 4|")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules);
        DefinitionFields f;
        f.type = c.type;
        f.netId = sim.Address();
        std::unique_ptr<CT516_Unit> unit;
        // The class has to fit the type. Run takes a reference to the base class, so both kinds
        // are built through the same call.
        if (c.type == 4)
            unit = std::make_unique<CT600_Unit>(Definition(f), Db());
        else
            unit = std::make_unique<CT516_Unit>(Definition(f), Db());
        unit->SetMpxEnabled(c.mpx ? 1 : 0);
        // The times are also set where the multiplexer is off. That shows they are not written
        // then: setting5 is 0 instead of 30 and setting6 is 10 instead of 4.
        unit->SetMpxTime(30);
        unit->SetMpxTrigTimeout(4);
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(Lines(b).mid(0, c.head.size()), c.head);
        const MeasurementScript doc = ReadBack(b.script);
        ASSERT_EQ(doc.channels.size(), c.modules);
        const bool on = c.mpx || c.type == 4;
        EXPECT_EQ(doc.channels[0].section.setting5, on ? 30u : 0u);
        EXPECT_EQ(doc.channels[0].section.setting6, on ? 4u : 10u);
    }
}

// A unit that the list holds already, given its multiplexer and times as new type parameters
// (a second AddOrUpdateUnit of its guid), builds its next script with them.
TEST_F(T516Script, NewTypeParametersOfAnExistingUnitShapeItsNextScript) {
    Cell(1, QStringLiteral("Velocity"));
    COnlineUnitList* list = m_File.db->GetOnlineUnitManager();
    // Only the type parameters vary between the calls. The guid stays the same, so the second call
    // finds the unit and updates it instead of adding another.
    const auto addOrUpdate = [&](const T516TypeParam& params) {
        return list->AddOrUpdateUnit(kT516ScriptGuid, QStringLiteral("Unit A"), OnlineUnitType::T516, sim.Address(), 1,
                                     0, QString(), 0, params.ToText());
    };
    ASSERT_TRUE(addOrUpdate(T516TypeParam()));
    auto* unit = dynamic_cast<CT516_Unit*>(list->FindUnit(kT516ScriptGuid));
    ASSERT_NE(unit, nullptr);
    // The default parameters leave the multiplexer off, which gives 4 modules to compare with the
    // 16 of the second script.
    Build before = Run(*unit);
    ASSERT_TRUE(before.ok);
    EXPECT_EQ(ReadBack(before.script).channels.size(), 4u);

    T516TypeParam params;
    params.MPXEnabled = 1;
    params.MPXTime = 30;
    params.MPXTrigTout = 4;
    ASSERT_TRUE(addOrUpdate(params));
    // The list must keep the same object, because the pointer taken above goes on being used. A
    // replaced unit would leave it dangling.
    ASSERT_EQ(list->FindUnit(kT516ScriptGuid), unit);
    Build after = Run(*unit);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(Lines(after).mid(0, 2),
              (QStringList{QStringLiteral("0|Unit A MPX enabled|"),
                           QStringLiteral("0|Unit A - MPX time 30, MPX trig tout 4|")}));
    const MeasurementScript doc = ReadBack(after.script);
    ASSERT_EQ(doc.channels.size(), 16u);
    EXPECT_EQ(doc.channels[0].section.setting5, 30u);
    EXPECT_EQ(doc.channels[0].section.setting6, 4u);
}

// The machine's lowest speed shapes two settings. The time-out in setting7 is 5 at 1 Hz, reaches
// 3600 at 0.001 Hz and is 0 at 10000 Hz as well as at speed 0, so a missing speed causes no
// division by zero. The fraction is the speed itself up to a limit of 0.5: 0.001 stays 0.001,
// while 1 and 10000 both give 0.5.
TEST_F(T516Script, MachineSpeedsGiveModuleTimeOut) {
    Cell(1, QStringLiteral("Velocity"));
    const std::vector<std::pair<double, uint32_t>> cases{{0.001, 3600}, {1, 5}, {10000, 0}, {0, 0}};
    for (const auto& [speed, timeout] : cases) {
        SCOPED_TRACE(speed);
        // The speed is set in the open tree with no insert after it, and the next build already
        // uses it.
        ASSERT_TRUE(m_File.machine->SetMinSpeedHz(speed));
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        const MeasurementScript doc = ReadBack(b.script);
        EXPECT_EQ(doc.channels[0].section.setting7, timeout);
        EXPECT_EQ(doc.channels[0].section.processingOptions.fraction, std::min(0.5, speed));
    }
}

// For a binary control cell the interval is reduced to one of four modes. The bounds are matched
// as they stand, not by which of the values 0 and 1 they cover: 0 to 1 is always true, 1 to 1
// means not 0, 0 to 0 means 0. The interval -1 to 0 contains 0 and 1 to 2 contains 1, yet both
// count as always false.
TEST_F(T516Script, BinaryControlIntervals) {
    CDataCell* control = Cell(20, QStringLiteral("Running"));
    CDataCell* cell = Cell(1, QStringLiteral("Velocity"));
    struct Case {
        double from, to;
        int32_t mode;
        // The expected message names the control cell Running, not the cell Velocity that carries
        // the condition.
        QString line;
    };
    const std::vector<Case> cases{
        {0, 1, 0, QStringLiteral("1|Unit A - Condition will always be true|Running")},
        {1, 1, 2, QStringLiteral("0|Unit A - Condition true if bin != 0 |Running")},
        {0, 0, 1, QStringLiteral("0|Unit A - Condition true if bin == 0 |Running")},
        {-1, 0, 3, QStringLiteral("1|Unit A - Condition will always be false|Running")},
        {1, 2, 3, QStringLiteral("1|Unit A - Condition will always be false|Running")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        XmlCellParams* p = cell->GetParams();
        p->CtrlCellId = control->GetId();
        p->CtrlFrom = c.from;
        p->CtrlTo = c.to;
        p->CtrlSaveType = 2;
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        EXPECT_TRUE(Lines(b).contains(c.line)) << Lines(b).join(QLatin1Char('\n')).toStdString();
        const MeasurementScript doc = ReadBack(b.script);
        ASSERT_EQ(doc.conditions.size(), 1u);
        EXPECT_EQ(doc.conditions[0].value4, c.mode);
        // The bounds written are 0 and DBL_MAX whatever the interval was, so for a binary cell the
        // mode alone carries the meaning. Even the conditions that are always true or always false
        // get a record.
        EXPECT_EQ(doc.conditions[0].value3, 0.0);
        EXPECT_EQ(doc.conditions[0].value5, DBL_MAX);
    }
}

// The point's first sensor gets the input channel and the settling value, stored in the file.
void SetPointSensor(CBranch* point, int32_t channel, int32_t settling) {
    std::array<ChannelSensorRec, kChannelSensorCount> block{};
    // The stored block is read first and written back whole with one slot changed, so the other
    // sensors of the point keep their settings.
    ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
    // Where the first sensor sits depends on the type of the point, so its slot is looked up
    // instead of assumed to be at index 0.
    ChannelSensorRec* slot =
        GetChannelSensorSlot(block.data(), uint32_t(FirstSensorPosition(point->GetType())));
    ASSERT_NE(slot, nullptr);
    slot->Channel = channel;
    slot->SensorId = 1;
    slot->Sensor.Settling = settling;
    ASSERT_TRUE(point->SetChannelSensors(block.data(), false));
}

// Channels 0, 1 and 2 share the first module, which has a single speed and a single settling value
// for its inputs. The higher speed wins, 30 over 25, and the replacement is reported at level 1.
// Of the settling values 200, 5000 and 10 the largest decides, but it is written as 1000.
TEST_F(T516Script, PointSpeedsAndSettlingOfOneModule) {
    std::vector<CBranch*> points{m_File.point};
    for (const char* name : {"P2", "P3"}) {
        CBranch* p = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QString::fromLatin1(name));
        p->SetOnlineInstrumentGuid(kT516ScriptGuid);
        ASSERT_TRUE(p->InsertIntoDb());
        points.push_back(p);
    }
    const std::array<double, 3> speeds{25, 30, 30};
    const std::array<int32_t, 3> settling{200, 5000, 10};
    for (size_t i = 0; i < 3; ++i) {
        points[i]->SetSpeedHz(speeds[i]);
        ASSERT_TRUE(points[i]->InsertIntoDb());
        // The loop index is the channel, which puts the three points on neighbouring inputs of
        // module 0.
        SetPointSensor(points[i], int32_t(i), settling[i]);
        Cell(1, QStringLiteral("V%1").arg(i), points[i]);
    }
    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    // Only the lines of this module are kept, as the report also has lines for the unit and for
    // each cell.
    QStringList moduleLines;
    for (const QString& line : Lines(b))
        if (line.contains(QStringLiteral("Module A")))
            moduleLines << line;
    // The sensor mapping already raised the settling, so only the speeds are reported; the third
    // point's equal speed adds nothing.
    EXPECT_EQ(moduleLines, (QStringList{
                               QStringLiteral("0|Unit A - Module A - Setting speed 25 Hz|"),
                               QStringLiteral("1|Unit A - Module A - Overwriting speed 25 Hz with 30 Hz|"),
                           }));
    const MeasurementScript doc = ReadBack(b.script);
    EXPECT_EQ(doc.channels[0].section.setting1, 30.0);
    EXPECT_EQ(doc.channels[0].section.setting2, 1000u);
    EXPECT_EQ(unit->Assignments().size(), 3u);
    // bytesA has one entry per input. The three used by the points are set, the fourth stays 0.
    EXPECT_EQ((std::array{doc.channels[0].bytesA[0], doc.channels[0].bytesA[1], doc.channels[0].bytesA[2],
                          doc.channels[0].bytesA[3]}),
              (std::array<uint8_t, 4>{1, 1, 1, 0}));
}

// A channel that lies in no module costs the unit this one measurement and not the script: the
// build still gives true, the cell is reported at level 2 and gets no assignment. Without a
// multiplexer the last channel is 15.
TEST_F(T516Script, ChannelsBeyondTheModulesAreRefused) {
    Cell(1, QStringLiteral("Velocity"));
    // Channel 17 lies in module 4, channel 61 in module 15, the last a multiplexer has.
    for (int32_t channel : {17, 61}) {
        // Each channel is tried with and without the multiplexer. The setting is the same in both
        // runs, so the module count alone decides between refused and accepted.
        SetPointSensor(m_File.point, channel, 0);
        for (int mpx : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("channel %1, mpx %2").arg(channel).arg(mpx).toStdString());
            auto unit = MakeUnit();
            unit->SetMpxEnabled(mpx);
            Build b = Run(*unit);
            ASSERT_TRUE(b.ok);
            const QString refused = QStringLiteral("2|Unit A -  channels are not valid|Velocity");
            EXPECT_EQ(Lines(b).contains(refused), mpx == 0) << Lines(b).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(unit->Assignments().size(), mpx ? 1u : 0u);
            if (mpx) {
                const MeasurementScript doc = ReadBack(b.script);
                ASSERT_EQ(doc.channels.size(), 16u);
                // The channel splits into module and input by 4: channel 17 is module 4, input 1,
                // and channel 61 is module 15, input 1.
                EXPECT_EQ(doc.channels[size_t(channel / 4)].bytesA[channel % 4], 1);
            }
        }
    }
}

// With UseT516Cfg at 0 a measurement carries the regulator extension; at 1 it is left out and
// hasExtension is 0.
TEST_F(T516Script, RegulatorFollowsTheDatabaseSwitch) {
    Cell(1, QStringLiteral("Velocity"));
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        // The switch is set in the open database before the unit is made, so the unit sees it both
        // when it is created and when it builds.
        Db()->GetDbInfoParams()->UseT516Cfg = own;
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        const MeasurementScript doc = ReadBack(b.script);
        ASSERT_EQ(doc.measurements.size(), 1u);
        const k220::MeasSetupSection2& m = doc.measurements[0].setup.body.measurement;
        EXPECT_EQ(m.hasExtension, own ? 0 : 1);
        // The extension's values are checked only where the record has one, since they mean
        // nothing without it.
        if (!own) {
            EXPECT_EQ(m.extension.e3, 21600u);
            EXPECT_EQ(m.extension.e9, 3600u);
        }
    }
}

// The 16 records have the indexes 0 to 15, so 16 is the first number without one. It is passed
// over without a message, and the cell is still measured, just with no output list.
TEST_F(T516Script, LoopAndRelayNumbersWithoutRecordChangeNothing) {
    CDataCell* cell = Cell(1, QStringLiteral("Velocity"));
    cell->GetParams()->Loop->LoopNumber = 16;
    cell->GetParams()->Relay->RelayNumber = 16;
    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    for (const QString& line : Lines(b)) {
        EXPECT_FALSE(line.contains(QStringLiteral("Loop"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Relay"))) << line.toStdString();
    }
    const MeasurementScript doc = ReadBack(b.script);
    EXPECT_EQ(doc.measurements[0].setup.hasList, 0);
    EXPECT_TRUE(doc.measurements[0].setup.list.items.empty());
    for (const auto& loop : doc.loops)
        EXPECT_EQ(loop.flag, 0);
}

// Follows one script from the unit through a file into a document and back to bytes, then breaks
// the file in two ways. The same document is used throughout, so the empty lists after a failed
// read show that the records of the good read are gone.
TEST_F(T516Script, ScriptStreamReadBackAndBrokenStreams) {
    Cell(1, QStringLiteral("Velocity"));
    Cell(1, QStringLiteral("Temp"));
    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    const QString path = m_Dir.file(QStringLiteral("line1.t500"));
    // The file closes when the lambda ends, so its bytes are on disk before ReadFile opens it.
    // Truncate matters for the shortened script, which would otherwise keep the tail of the longer
    // one.
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    writeFile(b.script);
    MeasurementScript doc;
    ASSERT_EQ(doc.ReadFile(path), 0);
    EXPECT_EQ(doc.channels.size(), 4u);
    ASSERT_EQ(doc.measurements.size(), 2u);
    EXPECT_EQ(QString::fromLatin1(doc.measurements[1].setup.name), QStringLiteral("Temp"));
    // Written again, the document gives the same bytes.
    std::vector<uint8_t> buffer(b.script.size() + 64);
    k220::StreamMem out;
    ASSERT_TRUE(out.Attach(buffer.data(), uint32_t(buffer.size())));
    ASSERT_EQ(doc.Write(out), 0);
    // Tell gives the number of bytes written. Only those are compared, since the buffer is larger
    // than the script.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(out.Tell())), b.script);

    // Another version word: 3, no modules or measurements.
    QByteArray other = b.script;
    // The stream opens with the version as a little-endian word, so changing its first byte turns
    // version 1 into 2.
    other[0] = 2;
    writeFile(other);
    EXPECT_EQ(doc.ReadFile(path), 3);
    EXPECT_TRUE(doc.channels.empty());
    EXPECT_TRUE(doc.measurements.empty());
    // A file that ends inside the last measurement: 20, and no records kept.
    writeFile(b.script.left(b.script.size() - 10));
    EXPECT_EQ(doc.ReadFile(path), 20);
    EXPECT_TRUE(doc.channels.empty());
    EXPECT_TRUE(doc.measurements.empty());
}

// A condition on an alarm of the control cell: the interval over the bands of at least the
// alarm's rank.
TEST_F(T516Script, AlarmConditionsFromTheControlCellsLimits) {
    // Alarm ids need not rise with their severity, so they are read in the order of severity; the
    // index in this list is the rank that the limits below go by.
    QList<int32_t> levels; // by rank
    for (const QString& id : m_File.Tool(QStringLiteral("SELECT ID FROM Tbl_Severity ORDER BY Severity;"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        levels << id.trimmed().toInt();
    // The limit pack uses the four lowest ranks, so fewer rows would put the indexes below out of
    // range.
    ASSERT_GE(levels.size(), 4);
    CDataCell* control = Cell(1, QStringLiteral("Level"));
    {
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->type = LIMIT_PACK_THRESHOLD;
        pack->unit = control->GetUnit();
        // Three thresholds divide the range into four bands, and each band takes one alarm: below
        // 2 rank 0, from 2 rank 1, from 5 rank 2 and from 8 rank 3. That is why there is one alarm
        // id more than there are limits.
        for (double v : {2.0, 5.0, 8.0})
            pack->limits.Add(new SDS_DOUBLE(v));
        for (int i = 0; i < 4; ++i)
            pack->alarmId.Add(new SDS_INT(levels[i]));
        packs.limVect.Add(pack);
        control->SetLimitPacks(packs);
    }
    CDataCell* cell = Cell(1, QStringLiteral("Velocity"));
    const QString ctl = QString::number(control->GetId());
    struct Case {
        int32_t alarm;
        QString line;
        size_t conditions;
    };
    // Stands for an alarm that has no row in the severity table.
    const int32_t unknownInDb = levels.back() + 1000;
    // The lower bound is where the band of the wanted alarm begins, so rank 2 starts at 5 and rank
    // 1 at 2. The upper bound is open, because higher ranks count too, and DBL_MAX is printed as
    // 1.79769e+308. An unknown alarm is reported at level 0 and yields no condition.
    const std::vector<Case> cases{
        {levels[2], QStringLiteral("0|Unit A - controlled by %1 - int: 5 - 1.79769e+308|Velocity").arg(ctl),
         1},
        {levels[1], QStringLiteral("0|Unit A - controlled by %1 - int: 2 - 1.79769e+308|Velocity").arg(ctl),
         1},
        {unknownInDb, QStringLiteral("0|Unit A - alarm %1 not found in db???|Velocity").arg(unknownInDb), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        XmlCellParams* p = cell->GetParams();
        p->CtrlCellId = control->GetId();
        p->CtrlSaveType = 3;
        p->CtrlAlarm = c.alarm;
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        EXPECT_TRUE(Lines(b).contains(c.line)) << Lines(b).join(QLatin1Char('\n')).toStdString();
        const MeasurementScript doc = ReadBack(b.script);
        EXPECT_EQ(doc.conditions.size(), c.conditions);
        // The control cell Level is measured in any case. Velocity joins it only if its condition
        // could be made, so the count drops from 2 to 1 for the unknown alarm.
        EXPECT_EQ(unit->Assignments().size(), c.conditions ? 2u : 1u);
    }
}

// The cell counts the quantifier types from 1 and the record from 0, so 1 becomes 0 and 2 becomes
// 1. Type 5 has no counterpart: it is reported, falls back to 0 and does not cost the cell its
// measurement.
TEST_F(T516Script, QuantifierOfTheRegulator) {
    CDataCell* octave = Cell(30, QStringLiteral("Octave"));
    const std::vector<std::pair<int32_t, uint32_t>> cases{{1, 0}, {2, 1}, {5, 0}};
    for (const auto& [type, quantifier] : cases) {
        SCOPED_TRACE(type);
        octave->GetParams()->Regulator->QuantifierType = type;
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(Lines(b).contains(QStringLiteral("0|Unit A - unknown quantifier type 5|Octave")),
                  type == 5);
        const MeasurementScript doc = ReadBack(b.script);
        ASSERT_EQ(doc.measurements.size(), 1u) << Lines(b).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(doc.measurements[0].setup.body.measurement.extension.e6, quantifier);
    }
}

// The machine-run threshold: the cell that holds it carries its value, the other cells of the
// machine measured by the unit link to its measurement, and a threshold cell of another unit is
// reported.
TEST_F(T516Script, ThresholdTextsAndLinksAfterReopening) {
    auto* root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
    ASSERT_NE(root, nullptr);
    // Run holds the threshold of the machine Pump and is measured by the unit itself, so A on the
    // same machine can link to it.
    CDataCell* run = Cell(1, QStringLiteral("Run"));
    ASSERT_TRUE(run->SetMachineRunThreshold(true, 2.5));
    ASSERT_TRUE(run->InsertIntoDb());
    Cell(1, QStringLiteral("A"));
    // The second machine is the opposite case. B is measured through point P, but the threshold
    // cell Run2 sits below Q, which has no guid and so is not part of the unit.
    CBranch* pump2 = AddBranch(*m_File.db, root, BRANCH_MACHINE, QStringLiteral("Pump2"));
    CBranch* p = AddBranch(*m_File.db, pump2, BRANCH_POINT_1D, QStringLiteral("P"));
    p->SetOnlineInstrumentGuid(kT516ScriptGuid);
    ASSERT_TRUE(p->InsertIntoDb());
    CBranch* q = AddBranch(*m_File.db, pump2, BRANCH_POINT_1D, QStringLiteral("Q"));
    CDataCell* run2 = Cell(1, QStringLiteral("Run2"), q);
    ASSERT_TRUE(run2->SetMachineRunThreshold(true, 4));
    ASSERT_TRUE(run2->InsertIntoDb());
    Cell(1, QStringLiteral("B"), p);
    const int32_t runId = run->GetId();
    Reopen(m_File);

    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    // Each cell's OK line says how its threshold was found. A missing threshold cell is mentioned
    // at level 0 with B and then again at level 2 for Run2 itself, after the lines of the measured
    // cells. B is still measured.
    const QStringList expected{
        QStringLiteral("0|Unit A MPX not enabled|"),
        QStringLiteral("0|Unit A - Datalogger not enabled |"),
        QStringLiteral("0|Unit A - Measurement Run OK  threshold 2.5|Run"),
        QStringLiteral("0|Unit A - Measurement A OK  thld cell : Pump\\P1\\Run|A"),
        QStringLiteral("0|Unit A - Measurement B OK  thld cell not found, different txxx device? "
                       "Pump2\\Q\\Run2 |B"),
        QStringLiteral("2|Unit A - Cell not found on same txxx - Pump2\\Q\\Run2 |Run2"),
    };
    EXPECT_EQ(Lines(b), expected);
    const MeasurementScript doc = ReadBack(b.script);
    ASSERT_EQ(doc.measurements.size(), 3u);
    struct Row {
        double threshold;
        uint32_t thresholdMeas;
    };
    // Minus infinity marks a measurement that holds no threshold of its own. A plain 0 could not
    // do so, as it is a possible threshold.
    const double none = -std::numeric_limits<double>::infinity();
    // Run has its value and no link, A has no value but names the measurement of Run by its cell
    // id, and B has neither because Run2 is not in the unit.
    const Row rows[] = {{2.5, 0}, {none, uint32_t(runId)}, {none, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const k220::MeasSetupSection2& m = doc.measurements[i].setup.body.measurement;
        EXPECT_EQ(m.tailValue1, rows[i].threshold);
        EXPECT_EQ(m.tailWord1, rows[i].thresholdMeas);
    }
}

// Readings kept for their changes only where the cell kind may be saved that way.
TEST_F(T516Script, IntervalModeOnlyForCellsSavedByChanges) {
    struct Case {
        int32_t type;
        bool changes;
    };
    const Case cases[] = {{1, true},   {7, true},   {13, true},  {22, false}, {23, false},
                          {35, false}, {36, false}, {39, false}, {43, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CDataCell* cell = Cell(c.type, QStringLiteral("C%1").arg(c.type));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(SupportsChangeSaving(*cell), c.changes);
        for (int intervalOnly : {0, 1}) {
            cell->GetParams()->Regulator->intervalOnly = intervalOnly;
            // A new section for each pass keeps a value of the pass before from hiding one that
            // was not written.
            k220::MeasSetupSection2 section;
            FillRegulatorSettings(cell, section, nullptr, QStringLiteral("Unit A"));
            EXPECT_EQ(section.hasExtension, 1);
            EXPECT_EQ(section.extension.e2, c.changes && intervalOnly == 0 ? 1 : 0) << intervalOnly;
        }
    }
}

// The settings of a speed cell go to a module and not to its measurement: speed channel 2 fills
// the options of channels[2] with the pulses per revolution as count and the trigger level as
// scale. The button trigger is a matter of the measurement and shows in word3.
TEST_F(T516Script, SpeedChannelAndButtonTrigger) {
    CDataCell* speed = Cell(6, QStringLiteral("Speed"));
    speed->SetSpeedChannel(2);
    speed->SetPulsesPerRev(2);
    speed->SetTachoTrigLevel(1.5f);
    CDataCell* button = Cell(1, QStringLiteral("Button"));
    button->SetButtonTrig(2);
    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    const QStringList lines = Lines(b);
    EXPECT_TRUE(lines.contains(QStringLiteral("0|Unit A - speed channel :2 - ppr:2, trig_th : 1.5 |Speed")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("0|Unit A - button triggered measurement!|Button")));
    const MeasurementScript doc = ReadBack(b.script);
    ASSERT_EQ(doc.measurements.size(), 2u);
    EXPECT_EQ(doc.channels[2].section.processingOptions.count, 2.0);
    EXPECT_EQ(doc.channels[2].section.processingOptions.scale, 1.5f);
    EXPECT_EQ(doc.channels[2].section.processingOptions.kind, 0u); // TrexoTriggerEdge 1
    EXPECT_EQ(doc.measurements[0].setup.body.measurement.word3, 0u);
    // The record only notes that a button triggers the measurement: the 2 set on the cell arrives
    // as 1.
    EXPECT_EQ(doc.measurements[1].setup.body.measurement.word3, 1u);
}

// Both inputs of a two-channel measurement must lie in one module. Channels 0 and 1 are both in
// module 0 and pass, while 1 and 5 fall into modules 0 and 1 and are refused at level 2.
TEST_F(T516Script, TwoChannelMeasurementInTwoModulesIsRefused) {
    CBranch* point = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_2D, QStringLiteral("XY"));
    point->SetOnlineInstrumentGuid(kT516ScriptGuid);
    ASSERT_TRUE(point->InsertIntoDb());
    for (const auto& [channels, refused] :
         std::vector<std::pair<std::array<int32_t, 2>, bool>>{{{0, 1}, false}, {{1, 5}, true}}) {
        SCOPED_TRACE(refused);
        std::array<ChannelSensorRec, kChannelSensorCount> block{};
        ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
        for (uint32_t i = 0; i < 2; ++i) {
            // The sensors take the positions 2 and 3, the same ones that are given to the cell
            // with SetSensorPosition below.
            ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), 2 + i);
            slot->Channel = channels[i];
            slot->SensorId = 1;
        }
        ASSERT_TRUE(point->SetChannelSensors(block.data(), false));
        CDataCell* cell = Cell(17, QStringLiteral("CL %1").arg(refused), point);
        cell->SetSensorPosition(2, 0);
        cell->SetSensorPosition(3, 1);
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        const QString line = QStringLiteral("2|Unit A - invalid channel setup for 2 channel measurement|%1")
                                 .arg(cell->GetName());
        EXPECT_EQ(Lines(b).contains(line), refused) << Lines(b).join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(unit->Assignments().size(), refused ? 0u : 1u);
        if (!refused) {
            // A centre line reads both inputs as DC.
            const MeasurementScript doc = ReadBack(b.script);
            EXPECT_EQ(
                (std::array{doc.channels[0].bytesB[0], doc.channels[0].bytesB[1], doc.channels[0].bytesA[0]}),
                (std::array<uint8_t, 3>{1, 1, 0}));
        }
        // Both passes add a cell to the same point. If the first one stayed enabled, the second
        // build would include it too and the count of assignments would no longer be 0.
        cell->SetEnableInOnline(0);
    }
}

// Averaging by tacho trigger changes the whole module, not just one cell. With the mode on, the
// averages count of 4 arrives in param2 and byteC is set; with it off both stay 0 although the
// cells are the same.
TEST_F(T516Script, TachoTriggerOnlyInCompatibilityMode) {
    CDataCell* time = Cell(9, QStringLiteral("Wave"));
    time->SetAveragesCount(4);
    CDataCell* spectrum = Cell(8, QStringLiteral("Spec"));
    spectrum->SetAveragesCount(4);
    spectrum->SetSpecAverageType(6);
    // The setting is global to the process, so its old value is put back at the end for the tests
    // that run after this one.
    const int32_t saved = g_UserGlobalSettings.TrexoTriggerCompat;
    for (int32_t compat : {0, 1}) {
        SCOPED_TRACE(compat);
        g_UserGlobalSettings.TrexoTriggerCompat = compat;
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        QStringList tacho;
        for (const QString& line : Lines(b))
            if (line.contains(QStringLiteral("tacho trigger")))
                tacho << line;
        // The module is switched once: the second cell finds it in tacho mode already.
        EXPECT_EQ(tacho, compat ? QStringList{QStringLiteral(
                                      "0|Unit A - Time avg meas - setting tacho trigger on module 1|Wave")}
                                : QStringList{})
            << Lines(b).join(QLatin1Char('\n')).toStdString();
        const MeasurementScript doc = ReadBack(b.script);
        EXPECT_EQ(doc.channels[0].section.pointParams.param2, compat ? 4u : 0u);
        EXPECT_EQ(doc.channels[0].byteC, compat ? 1 : 0);
    }
    g_UserGlobalSettings.TrexoTriggerCompat = saved;
}

// The setters store copies, including the list inside a setup, so a caller may go on using and
// changing one module or setup for the next index. An index beyond the size given to SetSize is
// ignored and does not make the lists grow.
TEST_F(T516Script, DocumentNamesCopyDeeplyAndIgnoreIndexBeyondTheList) {
    MeasurementScript doc;
    doc.SetSize(2, 2);
    ModuleSetup module;
    k220::InitT516Channel(module);
    module.bytesA[1] = 1;
    doc.SetModule(1, module);
    // Changed after the call on purpose: if the document shared the caller's data, the check below
    // would find 0.
    module.bytesA[1] = 0;
    EXPECT_EQ(doc.channels[1].bytesA[1], 1);
    k220::MeasSetup setup;
    k220::InitMeasSetup(setup);
    setup.number = 42;
    setup.list.items.resize(1);
    doc.SetMeasurement(0, setup);
    setup.number = 1;
    setup.list.items.clear();
    EXPECT_EQ(doc.measurements[0].setup.number, 42u);
    EXPECT_EQ(doc.measurements[0].setup.list.items.size(), 1u);
    doc.SetModule(5, module);
    doc.SetMeasurement(5, setup);
    EXPECT_EQ(doc.channels.size(), 2u);
    EXPECT_EQ(doc.measurements.size(), 2u);
    doc.ClearModulesAndMeasurements();
    EXPECT_TRUE(doc.channels.empty());
    EXPECT_TRUE(doc.measurements.empty());
}

} // namespace

namespace {

// Writes a document into a buffer of 1 MiB and returns only the part that was used. The result is
// a copy, so it outlives the buffer.
QByteArray WriteScript(MeasurementScript& doc) {
    std::vector<uint8_t> buffer(1 << 20);
    k220::StreamMem out;
    EXPECT_TRUE(out.Attach(buffer.data(), uint32_t(buffer.size())));
    EXPECT_EQ(doc.Write(out), 0);
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(out.Tell()));
}

// Takes the bytes by value, so the writable buffer that the stream needs is never the caller's.
// The code of Read is returned unchecked, because some callers expect 20 and not 0.
int32_t ReadScript(MeasurementScript& doc, QByteArray bytes) {
    k220::StreamMem in;
    EXPECT_TRUE(in.Attach(bytes.data(), uint32_t(bytes.size())));
    return doc.Read(in);
}

// Fixes the byte order whatever the machine, so the expected bytes do not depend on the host.
QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian<uint32_t>(v, b.data());
    return b;
}

// The bytes of a new document, written out field by field.
QByteArray NewDocumentBytes() {
    // This block begins with its own length, which counts the length word too: 4 + 4 + 4 + 1 + 4 +
    // 2 + 4 + 200 = 223. The -1 and the 200 are the defaults that come back as value1 and
    // byteCount.
    QByteArray unitHeader = Le32(223) + Le32(uint32_t(-1)) + Le32(0) + QByteArray(1, '\0') + Le32(0) +
                            QByteArray(2, '\0') + Le32(200) + QByteArray(200, '\0');
    QByteArray body = Le32(0) + Le32(0) + Le32(0) + QByteArray("\x01\x00\x00\x00", 4) + QByteArray(32, '\0') +
                      unitHeader + Le32(0) + Le32(0) + Le32(0) + QByteArray(1, '\0') + Le32(0) +
                      QByteArray(1, '\0');
    // The second word is the length of the header chunk, again counting itself but not the version
    // word before it. The body has 289 bytes, so the word is 293 and the whole document 297.
    return Le32(1) + Le32(uint32_t(4 + body.size())) + body;
}

// Pins the layout byte by byte and then the reader's tolerance: a chunk that is shorter than
// today's is accepted as long as its required part is there, and what it lacks takes the defaults.
// The size of 297 serves as the base for the offsets in the later blocks.
TEST(T516ScriptStream, NewDocumentBytesAndWhatAReaderMakesOfOtherStreams) {
    MeasurementScript fresh;
    const QByteArray bytes = WriteScript(fresh);
    EXPECT_EQ(bytes, NewDocumentBytes());
    EXPECT_EQ(bytes.size(), 297);
    {
        MeasurementScript doc;
        // The document is filled with other values first, so the checks show that reading replaced
        // them and did not merely leave the defaults of a new document.
        doc.flags[0] = 0;
        doc.block.value1 = 5;
        doc.block.byteCount = 7;
        ASSERT_EQ(ReadScript(doc, bytes), 0);
        EXPECT_EQ((std::array{doc.flags[0], doc.flags[1], doc.flags[2], doc.flags[3]}),
                  (std::array<uint8_t, 4>{1, 0, 0, 0}));
        EXPECT_EQ(doc.block.value1, -1);
        EXPECT_EQ(doc.block.byteCount, 200);
        EXPECT_EQ(doc.channelCount, 0u);
        EXPECT_EQ(doc.measurementCount, 0u);
        EXPECT_TRUE(doc.loops.empty() && doc.relays.empty() && doc.conditions.empty());
        EXPECT_EQ(WriteScript(doc), bytes);
    }
    {
        // A flag byte stored as 7 reads as 1.
        QByteArray seven = bytes;
        // The offset passes the version, the chunk length and three words, 20 bytes in all, and
        // then two flag bytes, which leads to flags[2].
        seven[4 + 4 + 12 + 2] = 7;
        MeasurementScript doc;
        ASSERT_EQ(ReadScript(doc, seven), 0);
        EXPECT_EQ(doc.flags[2], 1);
    }
    {
        // An older writer's header chunk ends after the flag bytes: the rest keeps its defaults.
        const QByteArray older =
            Le32(1) + Le32(20) + Le32(0) + Le32(0) + Le32(9) + QByteArray("\x00\x01\x00\x01", 4);
        // The length of 20 is the length word, three words and four flag bytes: 4 + 12 + 4. The
        // third word is the 9 that comes back as setting.
        MeasurementScript doc;
        // Neither this value nor the title is in the short chunk. Both still lose what they held,
        // so the reader sets the defaults before it reads and does not keep old contents.
        doc.block.value1 = 5;
        doc.title = QStringLiteral("kept?");
        ASSERT_EQ(ReadScript(doc, older), 0);
        EXPECT_EQ(doc.setting, 9u);
        EXPECT_EQ((std::array{doc.flags[0], doc.flags[1], doc.flags[2], doc.flags[3]}),
                  (std::array<uint8_t, 4>{0, 1, 0, 1}));
        EXPECT_EQ(doc.block.value1, -1);
        EXPECT_EQ(doc.block.byteCount, 200);
        EXPECT_TRUE(doc.title.isEmpty());
        EXPECT_TRUE(doc.loops.empty());
    }
    {
        // A loop named with 5 characters: a chunk of 61 bytes and the text's 14.
        MeasurementScript doc;
        k220::T516Loop loop;
        k220::InitT516Loop(loop);
        loop.text = QStringLiteral("Loop1");
        doc.loops.push_back(loop);
        const QByteArray withLoop = WriteScript(doc);
        ASSERT_EQ(withLoop.size(), bytes.size() + 75);
        // The offset is the sum of the fields before the first loop: version, length, three words,
        // flags, the 32 bytes, the unit header of 223 and two more words, which makes 287.
        const qsizetype loopAt = 4 + 4 + 12 + 4 + 32 + 223 + 4 + 4;
        // The loop's length word covers the fixed 61 bytes and the text after them, 61 + 14 = 75.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(withLoop.constData() + loopAt), 75u);
        const QByteArray text = withLoop.mid(loopAt + 61, 14);
        // The text is stored as UTF-16 after a length word that counts bytes, not characters: 5
        // characters give a length of 10, and 4 + 10 makes the 14 bytes.
        EXPECT_EQ(text, Le32(10) + QByteArray(reinterpret_cast<const char*>(u"Loop1"), 10));
        MeasurementScript back;
        ASSERT_EQ(ReadScript(back, withLoop), 0);
        ASSERT_EQ(back.loops.size(), 1u);
        EXPECT_EQ(back.loops[0].text, QStringLiteral("Loop1"));
    }
    {
        // A module chunk announcing less than its hardware block, and a stream ending inside the
        // chunk: 20. Announced short by one trailing byte, that byte keeps its default.
        MeasurementScript doc;
        doc.SetSize(1, 0);
        // This is the last byte of the module chunk and 0 by default, so a 9 here shows whether
        // the end of the chunk was read.
        doc.channels[0].bytesD[31] = 9;
        const QByteArray withModule = WriteScript(doc);
        ASSERT_GT(withModule.size(), bytes.size());
        // The counts in the header have a fixed size, so a document with one module has a header
        // as long as that of the empty one, and the module starts right where the empty document
        // ends.
        const qsizetype moduleAt = bytes.size();
        const uint32_t length = qFromLittleEndian<uint32_t>(withModule.constData() + moduleAt);
        EXPECT_EQ(moduleAt + qsizetype(length), withModule.size());
        // Returns the stream with only the module's length word changed. The data stays complete,
        // so what the reader does then follows from the announced length alone.
        const auto announced = [&](uint32_t n) {
            QByteArray b = withModule;
            qToLittleEndian<uint32_t>(n, b.data() + moduleAt);
            return b;
        };
        for (const QByteArray& broken : {announced(4 + 10), withModule.left(withModule.size() - 5)}) {
            MeasurementScript back;
            EXPECT_EQ(ReadScript(back, broken), 20);
        }
        {
            MeasurementScript back;
            // The byte that is no longer announced stays unread at the end of the stream. That is
            // not an error here, as one module and no measurement are all the header promises.
            ASSERT_EQ(ReadScript(back, announced(length - 1)), 0);
            ASSERT_EQ(back.channels.size(), 1u);
            EXPECT_EQ(back.channels[0].bytesD[31], 0);
        }
        // The unchanged bytes are read last, which shows that the failures above come from the
        // altered length and the cut, not from the module itself.
        MeasurementScript back;
        ASSERT_EQ(ReadScript(back, withModule), 0);
        EXPECT_EQ(back.channels.size(), 1u);
    }
}

} // namespace
