#pragma once

// A small plant on a real database file, built through the data layer as the program builds
// it: the root with two sites, three machines, measuring points of the three kinds with own,
// inherited and wireless sensors, bearings, a machine report, a bump-test point and a point
// group, and cells of many kinds, some with stored values and severities.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/RibbonElement.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

namespace treetest {

// 2024-03-01 plus seconds, in program milliseconds.
inline double At(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

// The first item of that name in the subtree, depth first.
inline I_DB_TreeItem* FindByName(I_TreeItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->GetName() == name)
        return item->AsDbItem();
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (I_DB_TreeItem* found = FindByName(item->GetChild(i), name))
            return found;
    return nullptr;
}

// A value of the static cells at that time.
inline MeasValue StaticValue(double seconds, double v) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    SetRecordTimeMs(m, At(seconds));
    SetMeasValueMain(m, v);
    return m;
}

// The rows of a table as the sqlite3 tool counts them in the file; -1 when it fails.
inline int CountRows(const QString& file, const QString& table) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)});
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
        return -1;
    bool ok = false;
    const int count = QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? count : -1;
}

// Root "Plant"
//   North (general)
//     Pump (machine, report, own bearings, group "G1" of 1H and 2V)
//       1H (1D, own sensor on channel 0)                 Overall(1, data), Spectrum(7, data, due),
//                                                        Wave(9, route member), Record(16)
//       2V (2D, channels 0 and 1)                        Orbit(12), Spectrum(7) "Spectrum"
//       Hit (1D bump test point, own bearings, sensor inherited from Pump)  Bump(22, due)
//     Fan (machine, bearings only in a gearbox)
//       W1 (1D wireless, axis 1)                         Env(6, data), Spectrum(7) "spectrum"
//       W3 (3D wireless)                                 Photo(19), Balance(21)
//   South (general)
//     Press (machine)
//       P1 (1D, switched off online, instrument "NONE")  Txt(25), Pic(31), Pic2(32),
//                                                        Spectrum(7) "Spectrum"
class TreePlant {
public:
    // The file made when missing, connected and its tree loaded, as the program opens one.
    static std::unique_ptr<DB_SQLite> Open(const QString& file) {
        std::unique_ptr<DB_SQLite> out;
        if (QFile::exists(file)) {
            DB_SQLite prototype(QString(), nullptr);
            out.reset(
                dynamic_cast<DB_SQLite*>(prototype.CreateFromFile(nullptr, QStringLiteral("Plant"), file)));
        } else {
            out.reset(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), file));
        }
        int code = 0;
        if (!out || !out->Connect(&code, nullptr) || !out->CheckAndLoad(&code, nullptr))
            return nullptr;
        return out;
    }

    TreePlant() : TreePlant(QString()) {}
    // The file in that folder (a disk of its own, say) when one is given.
    explicit TreePlant(const QString& fileFolder) {
        path = fileFolder.isEmpty() ? folder.file(QStringLiteral("plant.vxb"))
                                    : QDir(fileFolder).filePath(QStringLiteral("plant.vxb"));
        db = Open(path);
        if (!db || !db->GetTreeRoot()) {
            ADD_FAILURE() << "no database";
            return;
        }
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        for (const SeverityRec& level : db->GetSeverityLevels())
            severityIds.push_back(level.Id);
        Build();
    }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(db->AddCell(cell));
        return cell;
    }
    void StoreValues(CDataCell* cell, int count) {
        auto* statics = dynamic_cast<CDataCellStatic*>(cell);
        ASSERT_NE(statics, nullptr);
        std::vector<MeasValue> values;
        for (int i = 0; i < count; ++i)
            values.push_back(StaticValue(i * 60.0, 1.0 + i));
        ASSERT_TRUE(statics->StoreStaticValues(values, nullptr, 0, 100));
    }
    void StoreSpectrum(CDataCell* cell) {
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        ASSERT_NE(dynamic, nullptr);
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        ASSERT_TRUE(
            dynamic->StoreDynRecordValues(id, MsToFileTime(At(0)), 2, 1.0, DBL_MAX, 0, 0, s, 1.f, 0, 0));
    }
    // A sensor of the kind (0 wired, 1 wireless) at the channel's positions of the point.
    void SetSensors(CBranch* point, std::initializer_list<std::pair<int, int>> positionsAndChannels,
                    int32_t sensorType, uint32_t axis = 0) {
        SensorRec sensor;
        sensor.Name = QStringLiteral("S%1").arg(++m_sensorCount);
        sensor.Type = sensorType;
        ASSERT_TRUE(db->StoreSensor(sensor));
        std::vector<ChannelSensorRec> block(6);
        ASSERT_TRUE(point->GetChannelSensors(block.data(), false));
        for (const auto& [position, channel] : positionsAndChannels) {
            ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), uint32_t(position));
            ASSERT_NE(slot, nullptr);
            slot->SensorId = sensor.Id;
            slot->Sensor = sensor;
            slot->Channel = channel;
            SetSensorWirelessAxis(slot->Sensor, 0, axis);
        }
        ASSERT_TRUE(point->SetChannelSensors(block.data(), false));
    }
    void SetBearings(CBranch* branch) {
        BearingRec bearing;
        bearing.Name = QStringLiteral("6205");
        bearing.NB = 9;
        bearing.BD = 7.9;
        bearing.PD = 39;
        ASSERT_TRUE(branch->SetBearings({bearing}));
    }
    // The severity level at the index of the default content (0 the lowest).
    int32_t Level(size_t index) const { return index < severityIds.size() ? severityIds[index] : 0; }

    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    CBranch *north = nullptr, *south = nullptr;
    CBranch *pump = nullptr, *fan = nullptr, *press = nullptr;
    CBranch *p1H = nullptr, *p2V = nullptr, *hit = nullptr, *w1 = nullptr, *w3 = nullptr, *pP1 = nullptr;
    CDataCell *overall = nullptr, *spec1H = nullptr, *wave = nullptr, *record = nullptr;
    CDataCell *orbit = nullptr, *spec2V = nullptr, *bump = nullptr;
    CDataCell *env = nullptr, *specW1 = nullptr, *photo = nullptr, *balance = nullptr;
    CDataCell *txt = nullptr, *pic = nullptr, *pic2 = nullptr, *specP1 = nullptr;
    std::vector<int32_t> severityIds;

private:
    void Build() {
        north = AddBranch(root, BRANCH_GENERAL, QStringLiteral("North"));
        south = AddBranch(root, BRANCH_GENERAL, QStringLiteral("South"));
        pump = AddBranch(north, BRANCH_MACHINE, QStringLiteral("Pump"));
        fan = AddBranch(north, BRANCH_MACHINE, QStringLiteral("Fan"));
        press = AddBranch(south, BRANCH_MACHINE, QStringLiteral("Press"));

        p1H = AddBranch(pump, BRANCH_POINT_1D, QStringLiteral("1H"));
        p2V = AddBranch(pump, BRANCH_POINT_2D, QStringLiteral("2V"));
        hit = AddBranch(pump, BRANCH_POINT_1D, QStringLiteral("Hit"));
        w1 = AddBranch(fan, BRANCH_POINT_1D, QStringLiteral("W1"));
        w3 = AddBranch(fan, BRANCH_POINT_3D, QStringLiteral("W3"));
        pP1 = AddBranch(press, BRANCH_POINT_1D, QStringLiteral("P1"));

        SetSensors(p1H, {{1, 0}}, 0);
        SetSensors(p2V, {{2, 0}, {3, 1}}, 0);
        SetSensors(pump, {{1, 2}}, 0); // Hit inherits it
        SetSensors(w1, {{1, 0}}, 1, 1);
        SetSensors(w3, {{4, 0}, {5, 1}, {6, 2}}, 1);
        SetBearings(pump);
        ASSERT_TRUE(pump->SetMachineReportJson(QStringLiteral("{\"report\": 1}")));
        ASSERT_TRUE(hit->SetBumpTest(1, 3, false));
        GroupsXml groups;
        auto* group = new GroupXml;
        group->GroupName = QStringLiteral("G1");
        group->MPoints.Add(new SDS_INT(p1H->GetId()));
        group->MPoints.Add(new SDS_INT(p2V->GetId()));
        groups.GroupVect.Add(group);
        pump->SetGroups(groups);
        ASSERT_TRUE(db->StoreBranch(pump));
        auto* stage = new XmlGearboxStage;
        stage->B_In["brgs"].append(Json::Value("6205"));
        fan->GetParams()->Gearbox->Stages.Add(stage);
        ASSERT_TRUE(db->StoreBranch(fan));
        pP1->SetOnlineInstrumentGuid(QStringLiteral("NONE"));
        ASSERT_TRUE(pP1->SetEnabledInOnline(0));

        overall = AddCell(p1H, 1, QStringLiteral("Overall"));
        spec1H = AddCell(p1H, 7, QStringLiteral("Spectrum"));
        wave = AddCell(p1H, 9, QStringLiteral("Wave"));
        record = AddCell(p1H, 16, QStringLiteral("Record"));
        orbit = AddCell(p2V, 12, QStringLiteral("Orbit"));
        spec2V = AddCell(p2V, 7, QStringLiteral("Spectrum"));
        bump = AddCell(hit, 22, QStringLiteral("Bump"));
        env = AddCell(w1, 6, QStringLiteral("Env"));
        specW1 = AddCell(w1, 7, QStringLiteral("spectrum"));
        photo = AddCell(w3, 19, QStringLiteral("Photo"));
        balance = AddCell(w3, 21, QStringLiteral("Balance"));
        txt = AddCell(pP1, 25, QStringLiteral("Txt"));
        pic = AddCell(pP1, 31, QStringLiteral("Pic"));
        pic2 = AddCell(pP1, 32, QStringLiteral("Pic2"));
        specP1 = AddCell(pP1, 7, QStringLiteral("Spectrum"));

        // Route states: the pump's spectrum and the bump cell are due, the waveform is a route
        // member that is not.
        for (CDataCell* due : {spec1H, bump}) {
            due->SetInterval(1);
            due->SetIntervalType(1);
        }
        wave->SetToRoute(1);
        SetBearings(hit);

        StoreValues(overall, 3);
        StoreValues(env, 2);
        StoreSpectrum(spec1H);
        overall->SetSeverityId(Level(1));
        spec1H->SetSeverityId(Level(3));
        env->SetSeverityId(Level(2));
    }

    int m_sensorCount = 0;
};

// A setting changed for the scope.
class ScopedSetting {
public:
    ScopedSetting(int32_t& setting, int32_t value) : m_setting(setting), m_saved(setting) { setting = value; }
    ~ScopedSetting() { m_setting = m_saved; }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    int32_t& m_setting;
    int32_t m_saved;
};

// Closes a database window as a test ends: the pages the test made are not kept, their
// question answered No.
inline void CloseDiscardingPages(QWidget* window) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr)
            no->click();
    });
    poll.start(10);
    window->close();
}

inline void SaveArtefact(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
}

// The drop-down menu of a ribbon button, opened below the button as a click opens it; null
// when the button has no widget or no menu, or the menu does not show.
inline QMenu* OpenRibbonMenu(platform::ui::RibbonElement* element) {
    auto* button = element ? qobject_cast<QToolButton*>(element->GetWidget()) : nullptr;
    QMenu* menu = button ? button->menu() : nullptr;
    if (!menu)
        return nullptr;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
}

// The plant in a database window (of the class) of a shown main frame, its tree half the
// window wide and fully expanded; the built-in accounts loaded and switched off.
template <class Child> class TreeWindowTest : public ::testing::Test {
protected:
    TreeWindowTest() = default;
    // The plant's file in that folder.
    explicit TreeWindowTest(const QString& plantFolder) : plant(plantFolder) {}

    void SetUp() override {
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)colours;
        ASSERT_TRUE(plant.root);
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(plant.folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        m_savedShare = g_UserGlobalSettings.TreeWndRelSize;
        g_UserGlobalSettings.TreeWndRelSize = 0.5f;
        child = new Child(plant.db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child));
        tree = child->GetTree();
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        g_UserAccounts = CUserAccounts();
        g_UserGlobalSettings.TreeWndRelSize = m_savedShare;
        if (child)
            CloseDiscardingPages(child);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ExpandAll() {
        tree->ExpandItemFully(plant.root);
        QCoreApplication::processEvents();
    }
    QRect RowRect(const I_TreeItem* item) const {
        const platform::ui::RECT r = tree->GetItemRect(tree->RowOfItem(item));
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // A point on the row's text.
    QPoint TextPoint(const I_TreeItem* item) const {
        return QPoint(20 * item->GetAuxIntA() + 40, RowRect(item).center().y());
    }
    std::vector<I_DB_TreeItem*> Selected() const {
        std::vector<I_DB_TreeItem*> items;
        tree->GetSelectedDbItems(items);
        return items;
    }

    TreePlant plant;
    CMainFrame frame;
    Child* child = nullptr;
    CDBTree* tree = nullptr;
    float m_savedShare = 0;
};

} // namespace treetest
