/*
 * Builds one SQLite plant file per process, with a machine, points of several kinds and cells for
 * each type number and for edge cases, and lets tests find them by name. The constructor sets the
 * global settings, stores the sensors, points and cells, closes the file, changes some rows by SQL
 * and opens it again, so that tests get cells as read from disk. That order matters: the SQL must
 * find the rows stored, and the reopening must see its changes. The settings and the plant are
 * shared by the whole process, so a test that changes either changes it for those after it. A copy
 * of the stored rows is taken at the end, as the state to compare with later.
 */
#include "tests/instruments/MappingPlant.h"

#include "core/ProgramFolders.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/SensorSettings.h"
#include "settings/UserGlobalSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace mappingtest {

namespace {

struct PointSpec {
    QString name;
    int32_t type;
    // Channel per position 1 to 6 (used for the positions of the point kind).
    std::vector<int32_t> channels;
};

void WriteCfgIni() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    QDir().mkpath(GetDataFolder());
    // Without the old file, the Load that follows cannot pick up values an earlier run has saved.
    QFile::remove(GetCfgIniPath());
    s.Load();
    // Velocity displayed zero-to-peak, acceleration peak-to-peak; velocity in mm/s.
    s.DetectType_Vel = 2;
    s.DetectType_Acc = 3;
    s.DetectType_Disp = 1;
    s.Velocity = k220::UnitMmPerS;
    s.Acceleration = k220::UnitG;
    s.Displacement = k220::UnitMicrometre;
    s.Save();
    // Read back after saving, so the program works with the values as the file holds them.
    s.Load();
    // Through the setter: the limit is read once a process, maybe before the plant was made.
    s.SetVirtualUnitMaxChannels(16);
}

} // namespace

// The plant is built at the first call and kept until the process ends, so the first test to ask
// pays for it and the others share the same cells.
Plant& Plant::Get() {
    static Plant plant;
    return plant;
}

std::unique_ptr<DB_SQLite> Plant::OpenFile(const QString& path) {
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), nullptr);
    db->SetDatabaseFile(path);
    int code = 1;
    // The load is tried only on a connected database. If either step fails the caller gets null,
    // and the half-opened database is freed on the way out.
    if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
        return nullptr;
    return db;
}

k220::MeasSetupSection2 Plant::FreshSettings() {
    k220::MeasSetupSection2 settings;
    k220::InitMeasSetupSection2(settings);
    // Set after the initialisation, so that this size is the one that stays.
    settings.recordSize = 984;
    return settings;
}

Plant::Plant() {
    // Static, so the folder outlasts the constructor. It is finished before the plant is, and
    // statics are destroyed in reverse order, so the database is closed before its folder is
    // removed.
    static QTemporaryDir dir(testsupport::ProcessTempRoot() + QStringLiteral("/plant-XXXXXX"));
    m_Path = dir.filePath(QStringLiteral("plant.vxb"));
    // Before any database object exists, so that everything below is made under the same known
    // settings.
    WriteCfgIni();

    // Serves only to call the creating method, which returns another object for the new file.
    DB_SQLite prototype(QString(), nullptr);
    std::unique_ptr<DB_SQLite> db(prototype.CreateAndOpenDatabase(m_Path, QStringLiteral("Plant")));
    // On failure m_Db stays null, and Cell and Branch then answer null for each name.
    if (!db)
        return;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());

    SensorRec longName;
    // 200 characters of one byte each in UTF-8. The other name has 100 characters of two bytes, so
    // both take 200 bytes while their character counts differ.
    longName.Name = QString(200, QChar(u'L'));
    db->StoreSensor(longName);
    // The id is read after storing, since the database gives it to the record there.
    m_LongNameId = longName.Id;
    SensorRec twoByte;
    twoByte.Name = QString(100, QChar(u'\u00e4'));
    db->StoreSensor(twoByte);
    m_TwoByteNameId = twoByte.Id;

    // Stores the branch before it goes into the parent's sorted children, and returns it for
    // further changes. Whatever is changed on it later has to be stored again.
    auto addBranch = [&](CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->SetName(name);
        db->StoreBranch(branch);
        parent->InsertChildSorted(branch);
        return branch;
    };
    CBranch* machine = addBranch(root, BRANCH_MACHINE, QStringLiteral("Machine"));

    // Each point's sensors: the given channels; the first sensor names the long library entry.
    auto setSensors = [&](CBranch* point, const std::vector<int32_t>& channels,
                          const std::function<void(ChannelSensorRec*)>& more) {
        ChannelSensorRec block[kChannelSensorCount];
        // The whole block is read, changed and written back, so the slots without a given channel
        // keep what they had.
        point->GetChannelSensors(block, false);
        // The first position depends on the point's kind, and the channels fill the positions from
        // there on: for P3 the list {0, 1, 2} goes to three positions in a row.
        const int32_t first = FirstSensorPosition(point->GetType());
        for (size_t i = 0; i < channels.size(); ++i) {
            ChannelSensorRec* rec = GetChannelSensorSlot(block, uint32_t(first + int32_t(i)));
            rec->Channel = channels[i];
            // Each given channel gets this entry, not just the first, so a 2D or 3D point refers
            // to the long name more than once.
            rec->SensorId = m_LongNameId;
        }
        // Runs after the channels and ids are set, so what a point changes here wins over them,
        // and before the block is written, so it is stored with them.
        if (more)
            more(block);
        point->SetChannelSensors(block, false);
    };
    auto addPoint = [&](const QString& name, int32_t type, const std::vector<int32_t>& channels,
                        const std::function<void(ChannelSensorRec*)>& more = {}) {
        CBranch* point = addBranch(machine, type, name);
        setSensors(point, channels, more);
        return point;
    };
    addPoint(QStringLiteral("P1"), BRANCH_POINT_1D, {0});
    addPoint(QStringLiteral("P2"), BRANCH_POINT_2D, {0, 1});
    addPoint(QStringLiteral("P3"), BRANCH_POINT_3D, {0, 1, 2});
    CBranch* bump = addPoint(QStringLiteral("Bump"), BRANCH_POINT_1D, {0});
    bump->SetBumpTest(1, 3, false);
    // addPoint has already stored the branch, before the bump test was set, so it has to be
    // written once more.
    bump->InsertIntoDb();
    addPoint(QStringLiteral("C3"), BRANCH_POINT_1D, {3});
    addPoint(QStringLiteral("C5"), BRANCH_POINT_1D, {5});
    // Channel 256 lies far above the limit of 16 channels set in WriteCfgIni.
    addPoint(QStringLiteral("C256"), BRANCH_POINT_1D, {256});
    addPoint(QStringLiteral("Wireless"), BRANCH_POINT_1D, {0}, [](ChannelSensorRec* block) {
        SensorRec& s = block[0].Sensor;
        s.Type = 1;
        SetSensorWirelessId(s, 77);
        SetSensorWirelessAxis(s, 0, 1);
        SetSensorSsFlag(s);
    });
    // Both directions read the same channel, where P2 has two different ones.
    addPoint(QStringLiteral("Same"), BRANCH_POINT_2D, {1, 1});
    // A 2D point whose sensors are AC-coupled, for the recording, and one on channel -1.
    addPoint(QStringLiteral("RecAc"), BRANCH_POINT_2D, {0, 1}, [](ChannelSensorRec* block) {
        // The two sensors of a 2D point are in slots 1 and 2 of the block, while the 1D points
        // here change slot 0.
        block[1].Sensor.Input = 1;
        block[2].Sensor.Input = 1;
    });
    addPoint(QStringLiteral("RecNeg"), BRANCH_POINT_1D, {-1},
             [](ChannelSensorRec* block) { block[0].Sensor.Input = 0; });
    addPoint(QStringLiteral("Settle"), BRANCH_POINT_1D, {0},
             [](ChannelSensorRec* block) { block[0].Sensor.Settling = 5000; });

    // The cells: name, point, type, parameters.
    struct CellSpec {
        QString name;
        QString point;
        int32_t type;
        std::function<void(CDataCell*)> set;
    };
    std::vector<CellSpec> specs;
    // One cell for each type number from 1 to 50, named T1 to T50, with nothing set beyond the
    // name.
    for (int32_t type = 1; type <= 50; ++type)
        specs.push_back({QStringLiteral("T%1").arg(type), QStringLiteral("P1"), type, {}});
    // These types are added twice more with two inputs, at positions 2 and 3: on P2, where these
    // are two channels, and on Same, where both are channel 1. The two sets differ only in the
    // point, so a different result comes from the shared channel.
    for (int32_t type : {5, 12, 17, 18, 22, 27, 34, 42, 50}) {
        specs.push_back({QStringLiteral("2D-T%1").arg(type), QStringLiteral("P2"), type, [](CDataCell* c) {
                             c->SetInput(2, 0);
                             c->SetInput(3, 1);
                         }});
        specs.push_back(
            {QStringLiteral("Same-T%1").arg(type), QStringLiteral("Same"), type, [](CDataCell* c) {
                 c->SetInput(2, 0);
                 c->SetInput(3, 1);
             }});
    }
    // Sets the first input and leaves the second as it was created.
    auto input = [](int32_t position) { return [position](CDataCell* c) { c->SetInput(position, 0); }; };
    specs.push_back({QStringLiteral("P1-A"), QStringLiteral("P1"), 7, input(2)});
    specs.push_back({QStringLiteral("P2-X"), QStringLiteral("P2"), 7, input(4)});
    specs.push_back({QStringLiteral("P3-0"), QStringLiteral("P3"), 7, input(0)});
    specs.push_back({QStringLiteral("P3-Z"), QStringLiteral("P3"), 7, input(6)});
    specs.push_back({QStringLiteral("Sound-2D"), QStringLiteral("P2"), 33, input(3)});
    specs.push_back({QStringLiteral("C3-Spec"), QStringLiteral("C3"), 7, {}});
    specs.push_back({QStringLiteral("C3-ManualWB"), QStringLiteral("C3"), 1, {}});
    specs.push_back({QStringLiteral("C3-ManualDC"), QStringLiteral("C3"), 4, {}});
    specs.push_back({QStringLiteral("C5-Spec"), QStringLiteral("C5"), 7, {}});
    specs.push_back({QStringLiteral("C256-Spec"), QStringLiteral("C256"), 7, {}});
    specs.push_back({QStringLiteral("ManualWB"), QStringLiteral("P1"), 1,
                     [](CDataCell* c) { c->SetUnit(k220::UnitMPerS2); }});
    specs.push_back({QStringLiteral("ManualCell"), QStringLiteral("P1"), 3, {}});
    // The SQL update further down compares whole names, so this cell does not get the route entry
    // that ManualCell gets.
    specs.push_back({QStringLiteral("ManualCell-RE2"), QStringLiteral("P1"), 3, {}});
    specs.push_back({QStringLiteral("Spec-RE3"), QStringLiteral("P1"), 7, {}});
    specs.push_back({QStringLiteral("Bump-Spec"), QStringLiteral("Bump"), 7,
                     [](CDataCell* c) { c->SetWindowType(5, 0); }});
    specs.push_back(
        {QStringLiteral("Spec-30000"), QStringLiteral("P1"), 7, [](CDataCell* c) { c->SetLines(30000); }});
    // The band range of 12000 goes beyond the envelope's own maximum of 10000.
    specs.push_back({QStringLiteral("Env-12000"), QStringLiteral("P1"), 8, [](CDataCell* c) {
                         c->SetEnvFreqMax(10000.0f);
                         c->SetBandRange(12000.0f);
                     }});
    specs.push_back({QStringLiteral("Ordspec-40000"), QStringLiteral("P1"), 29, [](CDataCell* c) {
                         c->SetLines(40000);
                         c->SetOrders(20);
                     }});
    // The sampling frequency is zero, so the cell gives only 1000 Hz and 2 s to work from.
    specs.push_back({QStringLiteral("Time-2s"), QStringLiteral("P1"), 9, [](CDataCell* c) {
                         c->SetFreqMax(1000.0f);
                         c->SetDuration(2.0f);
                         c->SetSamplingFreq(0.0f);
                     }});
    specs.push_back({QStringLiteral("Time-Trig0"), QStringLiteral("P1"), 9, [](CDataCell* c) {
                         c->SetTrigControl(2);
                         c->SetTrigCount(0);
                     }});
    specs.push_back({QStringLiteral("Orbit-Trig0"), QStringLiteral("P2"), 12, [](CDataCell* c) {
                         c->SetInput(2, 0);
                         c->SetInput(3, 1);
                         c->SetTrigControl(2);
                         c->SetTrigCount(0);
                     }});
    // At 1024 samples per second, 10 s make 10240 samples, 64 s exactly 65536 and 100 s 102400, so
    // the three cells lie below, on and above 2 to the power of 16.
    auto vornic = [](float seconds) {
        return [seconds](CDataCell* c) {
            c->SetDuration(seconds);
            c->SetVornicFs(1024.0f);
        };
    };
    specs.push_back({QStringLiteral("Vornic-10"), QStringLiteral("P1"), 15, vornic(10.0f)});
    specs.push_back({QStringLiteral("Vornic-100"), QStringLiteral("P1"), 15, vornic(100.0f)});
    specs.push_back({QStringLiteral("Vornic-64"), QStringLiteral("P1"), 15, vornic(64.0f)});
    specs.push_back(
        {QStringLiteral("Order-Set3"), QStringLiteral("P1"), 13, [](CDataCell* c) { c->SetOrderSet(3); }});
    specs.push_back(
        {QStringLiteral("Order-Set5"), QStringLiteral("P1"), 13, [](CDataCell* c) { c->SetOrderSet(5); }});
    specs.push_back(
        {QStringLiteral("Octave-R2"), QStringLiteral("P1"), 30, [](CDataCell* c) { c->SetOctaveRange(2); }});
    specs.push_back({QStringLiteral("Octave-R10"), QStringLiteral("P1"), 30,
                     [](CDataCell* c) { c->SetOctaveRange(10); }});
    specs.push_back({QStringLiteral("Rec-All"), QStringLiteral("P1"), 16, [](CDataCell* c) {
                         MeasParamBlock block{};
                         // The block is read first, so that only its elements 4 to 11 change and
                         // the rest stays as created.
                         c->GetMeasParamBlock(block);
                         for (int i = 0; i < 8; ++i)
                             block[4 + i] = 1;
                         c->SetMeasParamBlock(block);
                     }});
    specs.push_back({QStringLiteral("Rec-Ac"), QStringLiteral("RecAc"), 16, {}});
    specs.push_back({QStringLiteral("Rec-Neg"), QStringLiteral("RecNeg"), 16, {}});
    auto speed = [](int32_t in) { return [in](CDataCell* c) { c->SetSpeedChannel(in); }; };
    // One speed cell for each input value from 0 to 5, alike in everything but name and input.
    for (int32_t in = 0; in <= 5; ++in)
        specs.push_back({QStringLiteral("Speed-%1").arg(in), QStringLiteral("P1"), 6, speed(in)});
    specs.push_back({QStringLiteral("Aps-50"), QStringLiteral("P1"), 14, [](CDataCell* c) {
                         c->SetFrequencyValue(50.0);
                         c->SetTrackFreqMax(10000.0f);
                     }});
    specs.push_back({QStringLiteral("Pshift-5000"), QStringLiteral("P2"), 18, [](CDataCell* c) {
                         c->SetInput(2, 0);
                         c->SetInput(3, 1);
                         c->SetTrackFreqMax(5000.0f);
                     }});
    // Like Time-2s without a sampling frequency, but on a 2D point, so it needs both inputs set as
    // well.
    specs.push_back({QStringLiteral("Smax-20000"), QStringLiteral("P2"), 5, [](CDataCell* c) {
                         c->SetInput(2, 0);
                         c->SetInput(3, 1);
                         c->SetFreqMax(20000.0f);
                         c->SetDuration(1.0f);
                         c->SetSamplingFreq(0.0f);
                     }});
    specs.push_back({QStringLiteral("Sound-mPa"), QStringLiteral("P1"), 33, [](CDataCell* c) {
                         c->SetUnit(k220::PhysicalUnit{36, 20, 5, {}, 0});
                     }});
    specs.push_back(
        {QStringLiteral("Bin-8"), QStringLiteral("P1"), 20, [](CDataCell* c) { c->SetBinaryInput(8); }});
    specs.push_back(
        {QStringLiteral("Dens-5"), QStringLiteral("P1"), 35, [](CDataCell* c) { c->SetDensInterval(5); }});
    specs.push_back({QStringLiteral("Dens-10"), QStringLiteral("P1"), 35, [](CDataCell* c) {
                         c->SetDensInterval(10);
                         c->SetDensBandsPerInterval(20);
                         c->SetAccumDuration(3600);
                     }});
    specs.push_back({QStringLiteral("MinMax-Ord"), QStringLiteral("P1"), 38,
                     [](CDataCell* c) { c->SetAccumDuration(600); }});
    specs.push_back({QStringLiteral("Delvan-Clamp"), QStringLiteral("P1"), 23, [](CDataCell* c) {
                         // Values the setters would not store, as a foreign file may hold them.
                         MeasParamBlock block{};
                         c->GetMeasParamBlock(block);
                         const float velocity = 0.5f;
                         const float acceleration = 20000.0f;
                         // Copies the float's bytes as they are to offset 8, and the other to
                         // offset 16, without asking for any alignment of the block. The values
                         // around them stay as read.
                         std::memcpy(block.data() + 8, &velocity, 4);
                         std::memcpy(block.data() + 16, &acceleration, 4);
                         c->SetMeasParamBlock(block);
                     }});
    // Measured as an acceleration but shown as a velocity, so the view is of another quantity.
    // Spec-GView below stays within acceleration, where g and m/s2 differ by a factor only.
    specs.push_back({QStringLiteral("Spec-Acc"), QStringLiteral("P1"), 7, [](CDataCell* c) {
                         c->SetUnit(k220::UnitMPerS2);
                         c->SetViewUnit(k220::UnitMmPerS);
                     }});
    specs.push_back({QStringLiteral("Spec-GView"), QStringLiteral("P1"), 7, [](CDataCell* c) {
                         c->SetUnit(k220::UnitG);
                         c->SetViewUnit(k220::UnitMPerS2);
                     }});
    specs.push_back({QStringLiteral("Spec-View3"), QStringLiteral("P1"), 7,
                     [](CDataCell* c) { c->GetGraphView()->ViewDetectTp = 3; }});

    // Each spec has to name one of the points added above. The search runs through all children
    // and the last match counts, so point names must be unique under the machine.
    for (const CellSpec& spec : specs) {
        CBranch* point = nullptr;
        for (uint64_t i = 0; i < machine->GetChildCount(); ++i) {
            auto* b = dynamic_cast<CBranch*>(machine->GetChild(i));
            if (b && b->GetName() == spec.point)
                point = b;
        }
        CDataCell* cell = CreateNewDataCell(spec.type, db.get(), point);
        cell->SetName(spec.name);
        // Name and parameters are set before AddCell, so that they are part of the row it stores.
        if (spec.set)
            spec.set(cell);
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        // The view settings are saved by a call of their own, once the cell is in the database.
        // Without it a change such as Spec-View3's would be missing after the reopening.
        cell->SaveGraphView();
    }
    // A cell that hangs directly under the machine, with no point between them. It is made outside
    // the loop because the loop looks only for points.
    CDataCell* machineCell = CreateNewDataCell(1, db.get(), machine);
    machineCell->SetName(QStringLiteral("MachineCell"));
    machine->InsertChildSorted(machineCell);
    db->AddCell(machineCell);
    // The machine's own first sensor sits on input 2.
    ChannelSensorRec block[kChannelSensorCount];
    machine->GetChannelSensors(block, false);
    block[0].Channel = 2;
    machine->SetChannelSensors(block, false);
    // Closed before another program changes the file. The branch and cell pointers used so far
    // belong to this database and are not used again.
    db.reset();

    // Changes the stored rows directly, by exact name, so the cells come up with this route entry
    // when the file is loaded.
    Sql(QStringLiteral("UPDATE Tbl_Cell SET RouteEntry = 3 WHERE Name IN ('ManualWB', 'C3-ManualWB', "
                       "'C3-ManualDC', 'ManualCell', 'Spec-RE3');"));
    m_Db = OpenFile(m_Path);
    // Taken after the last change made here, so a later difference in StoredRows means that
    // something has written to the file since.
    m_RowsBefore = StoredRows();
}

// Runs the sqlite3 command-line program, which must be on the path, and so sees what is in the
// file and not what m_Db holds in memory. The query is passed as one argument without a shell, so
// its quotes need no escaping. Only the standard output is returned: a failed query, a program
// that does not start or one that takes over a minute shows as empty or short text, not as an
// error.
QString Plant::Sql(const QString& query) const {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {m_Path, query});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sorted, so that two results can be compared as plain text; without an order, equal rows might
// come out in different sequences.
QString Plant::StoredRows() const {
    return Sql(QStringLiteral("SELECT * FROM Tbl_Cell ORDER BY ID; SELECT * FROM Tbl_Tree ORDER BY ID; "
                              "SELECT * FROM Tbl_Tree_Sensors ORDER BY 1;"));
}

CDataCell* Plant::Cell(const QString& name) const {
    if (!m_Db)
        return nullptr;
    // Walks the whole map and returns the first cell of that name, so cells meant to be found need
    // unique names. The cell stays the database's.
    for (const auto& [id, cell] : m_Db->GetCellMap())
        if (cell->GetName() == name)
            return cell;
    return nullptr;
}

CBranch* Plant::Branch(const QString& name) const {
    if (!m_Db)
        return nullptr;
    std::vector<I_DB_TreeItem*> items;
    // Gathers the branches at all depths below the root, so points are found as well as the
    // machine.
    m_Db->GetTreeRoot()->CollectDbDescendants(items, TREE_ITEM_BRANCH);
    for (I_DB_TreeItem* item : items)
        if (auto* b = dynamic_cast<CBranch*>(item); b && b->GetName() == name)
            return b;
    return nullptr;
}

std::vector<std::string> Lines(const TransferMessageList& messages) {
    std::vector<std::string> lines;
    // A message of level 1 with text "abc" for cell T7 becomes "1|abc|T7", and one without a cell
    // ends in "-". Text and name are filled in by a single arg call, so a percent sign with a
    // digit in the text is not taken for a place to fill.
    for (const TransferMessage& m : messages)
        lines.push_back(QStringLiteral("%1|%2|%3")
                            .arg(m.level)
                            .arg(m.text, m.cell ? m.cell->GetName() : QStringLiteral("-"))
                            .toStdString());
    return lines;
}

} // namespace mappingtest
