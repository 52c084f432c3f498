// The measurement script of a T516 unit built from the cells of a real file: the report list,
// the module and measurement records, conditions, loops and relays, and the script stream.
#include "online/UnitSupport.h"

#include "core/k220/Stream.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "online/t516/T516Script.h"

#include <QDir>

using namespace unittest;

namespace {

const QString kGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");

class T516Script : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        m_File.point->SetOnlineInstrumentGuid(kGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
    }
    CDataCell* Cell(int32_t type, const QString& name, CBranch* parent = nullptr) {
        CDataCell* cell = AddCell(m_File, type, name, parent);
        cell->SetEnableInOnline(1);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    struct Build {
        bool ok = false;
        QByteArray script;
        std::vector<UnitReportMessage> report;
        std::vector<T516LimitRecord> limits;
        std::vector<T516OpcNameRecord> names;
    };
    Build Run(CT516_Unit& unit) {
        Build b;
        b.ok = unit.BuildMeasurementScript(b.script, b.report, b.limits, b.names);
        return b;
    }
    static QStringList Lines(const Build& b) {
        QStringList out;
        for (const auto& m : b.report)
            out << QStringLiteral("%1|%2|%3")
                       .arg(m.level)
                       .arg(m.text, m.cell ? m.cell->GetName() : QString());
        return out;
    }
    static MeasurementScript ReadBack(const QByteArray& bytes) {
        MeasurementScript doc;
        QByteArray copy = bytes;
        k220::StreamMem stream;
        EXPECT_TRUE(stream.Attach(copy.data(), uint32_t(copy.size())));
        EXPECT_EQ(doc.Read(stream), 0);
        return doc;
    }
};

TEST_F(T516Script, DisabledUnitLeavesTheListAndGivesAnEmptyScript) {
    Cell(1, QStringLiteral("Velocity"));
    auto unit = MakeUnit({.enable = 0});
    Build b = Run(*unit);
    EXPECT_TRUE(b.ok);
    EXPECT_TRUE(b.script.isEmpty());
    EXPECT_EQ(Lines(b), QStringList{QStringLiteral("1|Unit A is not enabled|")});
    EXPECT_TRUE(unit->Assignments().empty());
}

// Loops, relays, shared and new conditions, a control cell outside the unit and a long name,
// stored in the file and built after reopening it.
TEST_F(T516Script, FixtureReportAndRecordsAfterReopening) {
    CBranch* other = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("P2"));
    ASSERT_TRUE(m_File.machine->SetDelaySecAfterMin(7));
    ASSERT_TRUE(m_File.machine->InsertIntoDb());
    CDataCell* control = Cell(1, QStringLiteral("Speed level"));
    CDataCell* outside = Cell(1, QStringLiteral("Outside"), other);
    const QString longName = QString(60, QLatin1Char('n'));
    CDataCell* a = Cell(1, QStringLiteral("A"));
    CDataCell* b2 = Cell(1, QStringLiteral("B"));
    CDataCell* c = Cell(1, longName);
    CDataCell* d = Cell(1, QStringLiteral("D"));
    auto setControl = [](CDataCell* cell, int32_t id, double from, double to) {
        XmlCellParams* p = cell->GetParams();
        p->CtrlCellId = id;
        p->CtrlFrom = from;
        p->CtrlTo = to;
        p->CtrlSaveType = 2;
    };
    setControl(a, control->GetId(), 1, 5);
    setControl(b2, control->GetId(), 1, 5);
    setControl(c, control->GetId(), 2, 5);
    setControl(d, outside->GetId(), 0, 1);
    a->GetParams()->Loop->LoopNumber = 2;
    a->GetParams()->Loop->Name = QStringLiteral("L3");
    d->GetParams()->Loop->LoopNumber = 3;
    a->GetParams()->Relay->RelayNumber = 1;
    a->GetParams()->Relay->Val = 2.5;
    b2->GetParams()->Relay->RelayNumber = 1;
    b2->GetParams()->Relay->Val = 3.0;
    for (CDataCell* cell : {a, b2, c, d})
        ASSERT_TRUE(cell->InsertIntoDb());
    const std::array ids{control->GetId(), a->GetId(), b2->GetId(), c->GetId(), d->GetId()};
    Reopen(m_File);

    auto unit = MakeUnit();
    Build b = Run(*unit);
    ASSERT_TRUE(b.ok);
    const QString n49 = QString(49, QLatin1Char('n'));
    const QString ctl = QString::number(ids[0]);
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

    ASSERT_EQ(unit->Assignments().size(), 4u);
    const MeasurementScript doc = ReadBack(b.script);
    ASSERT_EQ(doc.measurements.size(), 4u);
    ASSERT_EQ(doc.channels.size(), 4u);
    ASSERT_EQ(doc.conditions.size(), 2u);
    EXPECT_EQ(doc.title, m_File.db->GetTitle());
    // Two conditions: the shared one (index 1) and the other interval (index 2).
    EXPECT_EQ(doc.conditions[0].setup.number, 1u);
    EXPECT_EQ(doc.conditions[0].value4, 4);
    EXPECT_EQ(doc.conditions[0].value3, 1.0);
    EXPECT_EQ(doc.conditions[0].value5, 5.0);
    EXPECT_EQ(doc.conditions[1].setup.number, 2u);
    EXPECT_EQ(doc.conditions[1].value3, 2.0);
    EXPECT_TRUE(doc.conditions[0].name.endsWith(QStringLiteral("Pump\\P1\\Speed level")));
    const std::array<uint32_t, 4> conditionIndex{0, 1, 1, 2};
    for (size_t i = 0; i < 4; ++i) {
        const k220::MeasSetup& s = doc.measurements[i].setup;
        SCOPED_TRACE(i);
        EXPECT_EQ(unit->Assignments()[i]->setup.recordSize, 3896u);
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
        ASSERT_EQ(s.list.items.size(), 1u);
        EXPECT_EQ(s.list.items[0].code, 1u);
        EXPECT_EQ(s.list.items[0].flag5, 1);
    }
    EXPECT_EQ(doc.measurements[1].setup.list.tail.tailD, 2.5);
    EXPECT_EQ(doc.measurements[2].setup.list.tail.tailD, 3.0);
    ASSERT_EQ(doc.loops.size(), 16u);
    EXPECT_EQ(doc.loops[2].flag, 1);
    EXPECT_EQ(doc.loops[2].value, ids[1]);
    EXPECT_EQ(doc.loops[2].text, QStringLiteral("L3"));
    // The dropped cell's loop stays marked.
    EXPECT_EQ(doc.loops[3].flag, 1);
    EXPECT_EQ(doc.loops[0].flag, 0);
    ASSERT_EQ(doc.relays.size(), 16u);
    EXPECT_EQ(doc.relays[1].entryA, 1u);
    // Only the input that received the point's sensor is active again.
    for (size_t m = 0; m < doc.channels.size(); ++m)
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(doc.channels[m].section.channelSetups[ch].active, m == 0 && ch == 0 ? 1 : 0) << m << ch;
}

TEST_F(T516Script, ModulesByMultiplexerAndUnitKind) {
    Cell(1, QStringLiteral("Velocity"));
    struct Case {
        int type;
        bool mpx;
        size_t modules;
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
        if (c.type == 4)
            unit = std::make_unique<CT600_Unit>(Definition(f), Db());
        else
            unit = std::make_unique<CT516_Unit>(Definition(f), Db());
        unit->SetMpxEnabled(c.mpx ? 1 : 0);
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

TEST_F(T516Script, MachineSpeedsGiveModuleTimeOut) {
    Cell(1, QStringLiteral("Velocity"));
    const std::vector<std::pair<double, uint32_t>> cases{{0.001, 3600}, {1, 5}, {10000, 0}, {0, 0}};
    for (const auto& [speed, timeout] : cases) {
        SCOPED_TRACE(speed);
        ASSERT_TRUE(m_File.machine->SetMinSpeedHz(speed));
        auto unit = MakeUnit();
        Build b = Run(*unit);
        ASSERT_TRUE(b.ok);
        const MeasurementScript doc = ReadBack(b.script);
        EXPECT_EQ(doc.channels[0].section.setting7, timeout);
        EXPECT_EQ(doc.channels[0].section.processingOptions.fraction, std::min(0.5, speed));
    }
}

TEST_F(T516Script, BinaryControlIntervals) {
    CDataCell* control = Cell(20, QStringLiteral("Running"));
    CDataCell* cell = Cell(1, QStringLiteral("Velocity"));
    struct Case {
        double from, to;
        int32_t mode;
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
        EXPECT_EQ(doc.conditions[0].value3, 0.0);
        EXPECT_EQ(doc.conditions[0].value5, DBL_MAX);
    }
}

TEST_F(T516Script, DocumentNamesCopyDeeplyAndIgnoreIndexBeyondTheList) {
    MeasurementScript doc;
    doc.SetSize(2, 2);
    ModuleSetup module;
    k220::InitT516Channel(module);
    module.bytesA[1] = 1;
    doc.SetModule(1, module);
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
