#pragma once

// What the data cell dialog's tests share: a real database file (made once per program and
// copied for each test) with a machine of points of one, two and three directions and one
// stored cell of each type code 1 to 50, the same as an online database, a database window
// that records what the dialog asks of it and holds a graph pane, and a recording test page
// registered for every page kind.
#include "../app/ModalDriver.h"
#include "../graphs/GraphPaneTestSupport.h"
#include "SpeedAndLimitsTestSupport.h"
#include "controls/MyTabCtrl.h"
#include "core/ProgramTime.h"
#include "database/DbHelpers.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSubType.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/support/DbFileSupport.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QThread>

#include <set>

namespace celldlg_test {

using graphwnd_test::EventLog;

constexpr int32_t kLastType = 50;

// 2024-03-01 10:00, program time: when the fixture's data was measured.
inline const double kDataTime = [] {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    st.wHour = 10;
    return SystemTimeToMs(st);
}();

// The machine of the shared files: points "P1" (one direction), "P2" (two) and "P3" (three);
// P1 holds one stored cell "T<code>" of each type code.
struct MachineIds {
    int32_t machine = 0;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    std::map<int32_t, int32_t> cellOfType;
};

// The two master files, made once: the plain database and the online one.
class MasterFiles {
public:
    static MasterFiles& Get() {
        static MasterFiles instance;
        return instance;
    }
    QString plain;
    QString online;
    MachineIds ids; // the same in both

private:
    MasterFiles() {
        SetSchemaPauseFunction([](int) {});
        plain = dir.file(QStringLiteral("cells.vxb"));
        online = dir.file(QStringLiteral("online.vxb"));
        Make(plain, false);
        Make(online, true);
    }
    void Make(const QString& path, bool onlineDb) {
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Cells"), path);
        graphpane_test::QuietSink sink;
        DB_SQLite db(QStringLiteral("Cells"), &sink);
        int code = 1;
        if (!db.SetDatabaseFile(path) || !db.OpenAndCheck(&code, nullptr, nullptr)) {
            ADD_FAILURE() << "the master database does not open";
            return;
        }
        if (onlineDb)
            db.SetOnlineDatabase(1);
        auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
        auto add = [&db](CBranch* parent, int32_t type, const char* name) {
            auto* b = new CBranch(&db, parent, type);
            b->SetName(QString::fromLatin1(name));
            EXPECT_TRUE(db.StoreBranch(b));
            parent->InsertChildSorted(b);
            return b;
        };
        CBranch* machine = add(root, BRANCH_MACHINE, "Pump");
        CBranch* p1 = add(machine, BRANCH_POINT_1D, "P1");
        CBranch* p2 = add(machine, BRANCH_POINT_2D, "P2");
        CBranch* p3 = add(machine, BRANCH_POINT_3D, "P3");
        MachineIds made{machine->GetId(), p1->GetId(), p2->GetId(), p3->GetId(), {}};
        for (int32_t type = 1; type <= kLastType; ++type) {
            CDataCell* cell = CreateNewDataCell(type, &db, p1);
            if (!cell)
                continue;
            cell->SetName(QStringLiteral("T%1").arg(type));
            p1->InsertChildSorted(cell);
            EXPECT_TRUE(db.AddCell(cell)) << type;
            made.cellOfType[type] = cell->GetId();
        }
        ids = made;
        db.StopCloudWorker();
        db.CloseDatabase();
    }

    testsupport::TempFolder dir;
};

// The database window: records each service the dialog asks for and holds a graph pane.
class CellDlgHost : public graphpane_test::TestHost {
public:
    using TestHost::TestHost;
    QString GetDatabaseName() const override { return databaseName; }
    void RemoveFromRoutes(I_DB_TreeItem* item) override {
        removedFromRoutes.push_back(item);
        removedOnGuiThread.push_back(QThread::currentThread() == qApp->thread());
        log->Add("RemoveFromRoutes");
    }
    QString databaseName = QStringLiteral("Cells");
    std::vector<I_DB_TreeItem*> removedFromRoutes;
    std::vector<bool> removedOnGuiThread;
};

// A graph window of the pane that shows one cell in a unit.
class UnitGraphWnd : public graphpane_test::SeverityGraphWnd {
public:
    using SeverityGraphWnd::SeverityGraphWnd;
    bool UsesDataCell(CDataCell* c) const override { return c && c == cell; }
    k220::PhysicalUnit GetDisplayUnit() const override { return unit; }
    CDataCell* cell = nullptr;
    k220::PhysicalUnit unit;
};

// --- Recording pages ---

inline const char* KindName(CellPageKind kind) {
    static const char* const names[kCellPageKindCount] = {
        "Params",           "Route",  "Image", "File",    "Balance",  "Bands",   "StatLimits", "OctLimits",
        "UltrasoundLimits", "Delvan", "OrdA",  "SpecAbs", "EditData", "StatRef", "SpecRef",    "Online",
        "CenterLine"};
    return names[int(kind)];
}

constexpr int kPagePlaceholder = 1026;
constexpr uint32_t kPageShown = platform::ui::WS_CHILD | platform::ui::WS_VISIBLE;
constexpr platform::ui::DialogItem kPageItems[] = {
    {kPagePlaceholder, platform::ui::ControlKind::Static, kPageShown | platform::ui::SS_LEFT, 7, 7, 392, 138,
     ""},
};
constexpr platform::ui::DialogTemplate kPageTemplate{
    "", platform::ui::WS_CHILD, 406, 152, "MS Shell Dlg", 8, kPageItems};

// A page that records each step the dialog or the save thread calls, with "(gui)" or
// "(worker)" for the thread, as "<kind> <step>".
class RecordingPage : public platform::ui::Dialog, public ICellDlgPage, public IInfoTab {
public:
    RecordingPage(CDataCellDlg& dialog, CellPageKind kind, std::shared_ptr<EventLog> log)
        : Dialog(&kPageTemplate), dialog(dialog), kind(kind), log(std::move(log)) {}

    platform::ui::Dialog* GetPageWindow() override { return this; }
    void PrepareSave() override { Record("PrepareSave"); }
    void ApplyToCells() override { Record("ApplyToCells"); }
    bool SaveStep(int& changed, I_InfoWnd*, double from, double to) override {
        Record("SaveStep " + std::to_string(int(from)) + " " + std::to_string(int(to)));
        changed = saveChanged;
        return true;
    }
    void ApplyBands(int& changed, int& affected) override {
        Record("ApplyBands");
        changed = saveChanged;
        affected = 0;
    }
    bool SaveBinary() override {
        Record("SaveBinary");
        return true;
    }
    void ReadTemplate(XmlSubtypePar& set) override {
        Record("ReadTemplate");
        readUseInOnline = set.UseInOnline;
        readRouteInterval = set.Route->IntSize;
    }
    void WriteTemplate(XmlSubtypePar& set) override {
        Record("WriteTemplate");
        if (writeUseInOnline >= 0)
            set.UseInOnline = writeUseInOnline;
        if (writeRouteInterval >= 0)
            set.Route->IntSize = writeRouteInterval;
    }
    void OnUnitChanged(const k220::PhysicalUnit& unit) override {
        units.push_back(unit);
        Record("OnUnitChanged");
    }
    void Refresh() override { Record("Refresh"); }
    bool SetGapReference(double first, double second, const k220::PhysicalUnit&, double) override {
        gap = {first, second};
        Record("SetGapReference");
        return true;
    }
    bool CanLeave() override {
        Record("CanLeave");
        return !refuseLeave;
    }

    CDataCellDlg& dialog;
    CellPageKind kind;
    std::shared_ptr<EventLog> log;
    bool refuseLeave = false;
    int saveChanged = 0;
    int readUseInOnline = -1;
    int writeUseInOnline = -1;
    int readRouteInterval = -1;
    int writeRouteInterval = -1;
    std::vector<k220::PhysicalUnit> units;
    std::pair<double, double> gap{0, 0};

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kPagePlaceholder)))
            label->setText(QString::fromLatin1(KindName(kind)));
        return true;
    }

private:
    void Record(const std::string& step) {
        const bool gui = QThread::currentThread() == qApp->thread();
        log->Add(std::string(KindName(kind)) + " " + step + (gui ? " (gui)" : " (worker)"));
    }
};

// Registers a recording page for every kind (except those in `keep`, whose creators stay) and
// restores the previous creators when it goes. Pages made are listed in `pages`.
class RecordingPages {
public:
    explicit RecordingPages(std::shared_ptr<EventLog> log = std::make_shared<EventLog>(),
                            std::set<CellPageKind> keep = {})
        : log(std::move(log)) {
        for (int k = 0; k < kCellPageKindCount; ++k) {
            const auto kind = CellPageKind(k);
            saved[size_t(k)] = FindCellDlgPageCreator(kind);
            if (keep.count(kind))
                continue;
            RegisterCellDlgPage(kind, [this](CDataCellDlg& dialog, CellPageKind made) {
                auto page = std::make_unique<RecordingPage>(dialog, made, this->log);
                pages.push_back(page.get());
                if (refusing.count(made))
                    page->refuseLeave = true;
                return std::unique_ptr<ICellDlgPage>(std::move(page));
            });
        }
    }
    ~RecordingPages() {
        for (int k = 0; k < kCellPageKindCount; ++k)
            RegisterCellDlgPage(CellPageKind(k), saved[size_t(k)]);
    }
    // The live page of that kind: a dialog closed before took its pages with it.
    RecordingPage* Page(CellPageKind kind) const {
        for (RecordingPage* page : pages)
            if (page && page->kind == kind)
                return page;
        return nullptr;
    }

    std::shared_ptr<EventLog> log;
    std::vector<QPointer<RecordingPage>> pages; // owned by their dialogs; null once deleted
    std::set<CellPageKind> refusing;            // kinds made to refuse being left

private:
    std::array<CellPageCreator, kCellPageKindCount> saved;
};

// --- The fixture ---

// A copy of the master file opened for the test (the online one with OpenOnline), the
// recording host, and helpers to make cells, templates and data.
class CellDlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        graphpane_test::PinLook();
        SetSchemaPauseFunction([](int) {});
        g_UserGlobalSettings.CellToAllInput = 0;
        g_UserGlobalSettings.AdvDatProc = 0;
        g_UserGlobalSettings.DispDataInMultiEdit = 1;
        g_UserGlobalSettings.OrvexLogLevel = 5;
        g_UserGlobalSettings.DbgSkipEval = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        OpenCopy(false);
        SetDbWindowFinder([this](I_Db* db) -> QObject* { return db == m_Db.get() ? host.get() : nullptr; });
    }
    void TearDown() override {
        SetDbWindowFinder(nullptr);
        m_NewCells.clear();
        Close();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Replaces the test's database by a fresh copy of the plain or the online master.
    void OpenCopy(bool online) {
        Close();
        const MasterFiles& master = MasterFiles::Get();
        m_Path = m_Dir.file(online ? QStringLiteral("online.vxb") : QStringLiteral("cells.vxb"));
        QFile::remove(m_Path);
        ASSERT_TRUE(QFile::copy(online ? master.online : master.plain, m_Path));
        QFile::setPermissions(m_Path, QFile::ReadOwner | QFile::WriteOwner);
        Open();
    }
    void Open() {
        testdb::OpenFile(m_Db, std::make_unique<DB_SQLite>(QStringLiteral("Cells"), &m_Sink), m_Path);
    }
    void Close() { testdb::CloseFile(m_Db); }
    // Closes and opens the file again: the items of the old tree are gone.
    void Reopen() {
        Close();
        Open();
    }
    I_Db* Db() const { return m_Db.get(); }
    CBranch* Branch(int32_t id) const {
        return dynamic_cast<CBranch*>(m_Db->GetTreeRoot()->FindItem(id, m_Db->GetTreeRoot()->GetItemKind()));
    }
    CBranch* P1() const { return Branch(MasterFiles::Get().ids.p1); }
    CBranch* P2() const { return Branch(MasterFiles::Get().ids.p2); }
    CBranch* P3() const { return Branch(MasterFiles::Get().ids.p3); }
    // The stored cell of the type under P1.
    CDataCell* Stored(int32_t type) const {
        auto it = MasterFiles::Get().ids.cellOfType.find(type);
        return it == MasterFiles::Get().ids.cellOfType.end() ? nullptr : m_Db->FindCell(it->second);
    }
    // A cell of the type under the parent, stored when asked (else id 0, not in the tree).
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name, bool store = true) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), parent);
        cell->SetName(name);
        if (!store) {
            m_NewCells.emplace_back(cell);
            return cell;
        }
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    // One stored value (static cells) or one two-line record (dynamic cells).
    void GiveData(CDataCell* cell) {
        if (cell->IsStatic()) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            v.time = MsToFileTime(kDataTime);
            SetMeasValueMain(v, 1.5);
            std::vector<MeasValue> values{v};
            EXPECT_TRUE(cell->AppendStaticValues(values));
        } else if (auto* dyn = dynamic_cast<CDataCellDynamic*>(cell)) {
            int32_t id = 0;
            DynSample s[2] = {{1.f, 0}, {2.f, 1}};
            EXPECT_TRUE(
                dyn->StoreDynRecordValues(id, MsToFileTime(kDataTime), 2, 1.0, 25, 0, 0, s, 0.f, 3, 0));
        }
        ASSERT_TRUE(cell->TestFlagRecursive());
    }
    // The stored templates whose block is for the type.
    std::vector<SubTypeRec> TemplatesOfType(int32_t type) {
        std::vector<SubTypeRec> out;
        for (const SubTypeRec& rec : m_Db->GetSubTypesCopy()) {
            int32_t blockType = 0;
            memcpy(&blockType, rec.Data, sizeof blockType);
            if (blockType == type)
                out.push_back(rec);
        }
        return out;
    }
    // A new template for the type; its id.
    int32_t AddTemplate(int32_t type, const QString& name) {
        uint8_t block[SubTypeRec::kDataSize] = {};
        memcpy(block, &type, sizeof type);
        int id = -1;
        EXPECT_TRUE(m_Db->StoreSubType(id, name, block));
        return id;
    }

    // The dialog shown modeless over the cells (the host as its database window unless
    // told otherwise), its pages built.
    std::unique_ptr<CDataCellDlg> Show(const std::vector<CDataCell*>& cells, bool withHost = true,
                                       const QString& initialPage = {}) {
        auto dlg =
            std::make_unique<CDataCellDlg>(nullptr, cells, withHost ? host.get() : nullptr, initialPage);
        dlg->Create(nullptr);
        dlg->show();
        QApplication::processEvents();
        return dlg;
    }
    // The titles of the dialog's tabs, in order.
    static std::vector<QString> Tabs(CDataCellDlg& dlg) {
        std::vector<QString> titles;
        for (int i = 0; i < dlg.GetTabs()->GetTabBar()->count(); ++i)
            titles.push_back(dlg.GetTabs()->GetTabBar()->tabText(i));
        return titles;
    }
    template <class T> static T* Item(CDataCellDlg& dlg, int id) { return modaltest::Item<T>(&dlg, id); }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    graphpane_test::QuietSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    std::vector<std::unique_ptr<CDataCell>> m_NewCells;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::unique_ptr<CellDlgHost> host = std::make_unique<CellDlgHost>(log);
};

} // namespace celldlg_test
