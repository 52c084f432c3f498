#pragma once

// What the online page's tests share: a real online database file (made once per program and
// copied for each test) with a T516 unit of 4 loops and 6 relays, an OPC DA unit, an OPC UA
// unit and a point without a unit, static and octave cells under them, a machine whose
// threshold holder is a cell of its own, severity levels and control cells with limit packs;
// the data cell dialog opened on its cells with the real online page, and the page's rows.
#include "CellSaveTestSupport.h"
#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/texts/StrMenu.h"
#include "dialogs/cell/OnlinePage.h"
#include "model/cells/CellXml.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"
#include "online/t516/T516Unit.h"
#include "online/units/OnlineUnitTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace onlinepage_test {

using celldlg_test::CellDlgHost;
using celldlg_test::EventLog;

// The guids of the units.
inline const QString kT516Guid = QStringLiteral("7A51-0001");
inline const QString kDaGuid = QStringLiteral("0DA0-0002");
inline const QString kUaGuid = QStringLiteral("0AA0-0003");

// The ids of the master file's items (the same in every copy).
struct OnlineIds {
    int32_t machine = 0;
    int32_t pT516 = 0, pDa = 0, pUa = 0, pNone = 0;
    // Under the T516 point: two wideband cells and an octave spectrum.
    int32_t wbT516 = 0, wb2T516 = 0, octT516 = 0;
    // One wideband cell under each other point.
    int32_t wbDa = 0, wbUa = 0, wbNone = 0;
    // Control cells under the point without a unit: mm/s with one pack of kind 4 (ids
    // lowId, warnId, alarmId), ips with the same, and mm/s with two packs.
    int32_t ctrlMm = 0, ctrlIps = 0, ctrlTwoPacks = 0;
    // The machine's threshold holder (2.5 mm/s), under the point without a unit.
    int32_t holder = 0;
    // Severity levels: low (id 1 or the lowest id), warn, alarm.
    int32_t lowId = 0, warnId = 0, alarmId = 0;
    // A second machine with its own holder (for "defined in cell id").
    int32_t machine2 = 0, holder2 = 0, wbMachine2 = 0;
};

// A kind-4 pack of limits with the severity ids.
inline LimitsPack* UserPack(const std::vector<double>& limits, const std::vector<int32_t>& ids) {
    auto* pack = new LimitsPack();
    pack->type = 4;
    pack->unit = k220::UnitMmPerS;
    for (double v : limits)
        pack->limits.Add(new SDS_DOUBLE(v));
    for (int32_t id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

class OnlineMaster {
public:
    static OnlineMaster& Get() {
        static OnlineMaster instance;
        return instance;
    }
    QString path;
    OnlineIds ids;

private:
    OnlineMaster() {
        SetSchemaPauseFunction([](int) {});
        RegisterOnlineUnitTypes();
        path = dir.file(QStringLiteral("online-page.vxb"));
        Make();
    }
    void Make() {
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Online"), path);
        graphpane_test::QuietSink sink;
        DB_SQLite db(QStringLiteral("Online"), &sink);
        int code = 1;
        if (!db.SetDatabaseFile(path) || !db.OpenAndCheck(&code, nullptr, nullptr)) {
            ADD_FAILURE() << "the online master does not open";
            return;
        }
        db.SetOnlineDatabase(1);
        auto addUnit = [&db](const QString& guid, int type, const QString& typeParams) {
            OnlineStruct def;
            def.GUID = guid;
            def.Name = QStringLiteral("Unit ") + guid;
            def.Type = type;
            def.TypeParams = typeParams;
            def.Enable = 1;
            int id = 0;
            EXPECT_TRUE(db.SaveOnlineUnit(id, def.ToText()));
        };
        T516TypeParam t516;
        t516.LoopNo = 4;
        t516.RelayNo = 6;
        addUnit(kT516Guid, OnlineUnitType::T516, t516.ToText());
        addUnit(kDaGuid, OnlineUnitType::GenericOpcDa, QString());
        addUnit(kUaGuid, OnlineUnitType::GenericOpcUa, QString());

        std::vector<SeverityRec> levels(3);
        levels[0].Name = QStringLiteral("Low");
        levels[0].Color = 0x00C000;
        levels[0].Severity = 5;
        levels[1].Name = QStringLiteral("Warn");
        levels[1].Color = 0x00C0C0;
        levels[1].Severity = 50;
        levels[2].Name = QStringLiteral("Alarm");
        levels[2].Color = 0x0000FF;
        levels[2].Severity = 90;
        EXPECT_TRUE(db.SaveSeverities(levels));
        EXPECT_TRUE(db.ReadSeverities());
        OnlineIds made;
        // The lowest id of the file stands for the ids of 1 or less that are never offered.
        made.lowId = 1;
        made.warnId = levels[1].Id;
        made.alarmId = levels[2].Id;

        auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
        auto addBranch = [&db](CBranch* parent, int32_t type, const QString& name, const QString& guid) {
            auto* b = new CBranch(&db, parent, type);
            b->SetName(name);
            if (!guid.isEmpty())
                b->SetOnlineInstrumentGuid(guid);
            EXPECT_TRUE(db.StoreBranch(b));
            parent->InsertChildSorted(b);
            return b;
        };
        int names = 0;
        auto addCell = [&db, &names](CBranch* point, int32_t type, const k220::PhysicalUnit& unit,
                                     const std::function<void(CDataCell*)>& edit = {}) {
            CDataCell* cell = CreateNewDataCell(type, &db, point);
            cell->SetName(QStringLiteral("C%1").arg(++names));
            cell->SetUnit(unit);
            if (edit)
                edit(cell);
            point->InsertChildSorted(cell);
            EXPECT_TRUE(db.AddCell(cell)) << type;
            return cell->GetId();
        };
        CBranch* machine = addBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"), {});
        CBranch* pT516 = addBranch(machine, BRANCH_POINT_1D, QStringLiteral("P T516"), kT516Guid);
        CBranch* pDa = addBranch(machine, BRANCH_POINT_1D, QStringLiteral("P DA"), kDaGuid);
        CBranch* pUa = addBranch(machine, BRANCH_POINT_1D, QStringLiteral("P UA"), kUaGuid);
        CBranch* pNone = addBranch(machine, BRANCH_POINT_1D, QStringLiteral("P none"), {});
        made.machine = machine->GetId();
        made.pT516 = pT516->GetId();
        made.pDa = pDa->GetId();
        made.pUa = pUa->GetId();
        made.pNone = pNone->GetId();
        // The holder first in tree order: the machine's threshold is its own.
        made.holder = addCell(pNone, 1, k220::UnitMmPerS, [](CDataCell* c) {
            c->GetParams()->ValMachRunThld = 2.5;
            c->SetName(QStringLiteral("A holder"));
        });
        made.wbT516 = addCell(pT516, 1, k220::UnitMmPerS);
        made.wb2T516 = addCell(pT516, 1, k220::UnitMmPerS);
        made.octT516 = addCell(pT516, 30, k220::UnitMmPerS);
        made.wbDa = addCell(pDa, 1, k220::UnitMmPerS);
        made.wbUa = addCell(pUa, 1, k220::UnitMmPerS);
        made.wbNone = addCell(pNone, 1, k220::UnitMmPerS);
        const std::vector<int32_t> levelIds{made.lowId, made.warnId, made.alarmId};
        auto onePack = [levelIds](CDataCell* c) {
            LimPackVect packs;
            packs.limVect.Add(UserPack({2.0, 5.0}, levelIds));
            c->SetLimitPacks(packs);
        };
        made.ctrlMm = addCell(pNone, 1, k220::UnitMmPerS, onePack);
        made.ctrlIps = addCell(pNone, 1, k220::UnitIps, onePack);
        made.ctrlTwoPacks = addCell(pNone, 1, k220::UnitMmPerS, [levelIds](CDataCell* c) {
            LimPackVect packs;
            packs.limVect.Add(UserPack({2.0, 5.0}, levelIds));
            packs.limVect.Add(UserPack({3.0, 6.0}, levelIds));
            c->SetLimitPacks(packs);
        });
        CBranch* machine2 = addBranch(root, BRANCH_MACHINE, QStringLiteral("Fan"), {});
        CBranch* p2 = addBranch(machine2, BRANCH_POINT_1D, QStringLiteral("P fan"), {});
        made.machine2 = machine2->GetId();
        made.holder2 = addCell(p2, 1, k220::UnitMmPerS, [](CDataCell* c) {
            c->GetParams()->ValMachRunThld = 4.0;
            c->SetName(QStringLiteral("A holder"));
        });
        made.wbMachine2 = addCell(p2, 1, k220::UnitMmPerS);
        ids = made;
        db.StopCloudWorker();
        db.CloseDatabase();
    }

    testsupport::TempFolder dir;
};

// A copy of the master opened for the test, the recording host as the database window, and the
// dialog with its real pages.
class OnlinePageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        graphpane_test::PinLook();
        SetSchemaPauseFunction([](int) {});
        m_Saved = g_UserGlobalSettings;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        g_UserGlobalSettings.ValPrec = 3;
        OnlineMaster::Get();
        RegisterCellDlgPages();
        OpenCopy();
        SetDbWindowFinder([this](I_Db* db) -> QObject* { return db == m_Db.get() ? host.get() : nullptr; });
    }
    void TearDown() override {
        m_Dialog.reset();
        SetDbWindowFinder(nullptr);
        m_NewCells.clear();
        Close();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserGlobalSettings = m_Saved;
    }
    void OpenCopy() {
        Close();
        m_Path = m_Dir.file(QStringLiteral("online-page.vxb"));
        QFile::remove(m_Path);
        ASSERT_TRUE(QFile::copy(OnlineMaster::Get().path, m_Path));
        QFile::setPermissions(m_Path, QFile::ReadOwner | QFile::WriteOwner);
        Open();
    }
    void Open() {
        testdb::OpenFile(m_Db, std::make_unique<DB_SQLite>(QStringLiteral("Online"), &m_Sink), m_Path);
    }
    void Close() { testdb::CloseFile(m_Db); }
    // Closes the dialog, then the file, and opens it again: the cells of the ids in the new tree.
    std::vector<CDataCell*> Reopen(const std::vector<int32_t>& ids) {
        m_Dialog.reset();
        Close();
        Open();
        std::vector<CDataCell*> cells;
        for (int32_t id : ids)
            cells.push_back(m_Db->FindCell(id));
        return cells;
    }
    const OnlineIds& Ids() const { return OnlineMaster::Get().ids; }
    CDataCell* Cell(int32_t id) const { return m_Db->FindCell(id); }
    CBranch* Branch(int32_t id) const {
        return dynamic_cast<CBranch*>(m_Db->GetTreeRoot()->FindItem(id, m_Db->GetTreeRoot()->GetItemKind()));
    }
    // Changes the stored cell's parameters and stores them.
    void Edit(int32_t id, const std::function<void(XmlCellParams&)>& edit) {
        CDataCell* cell = Cell(id);
        ASSERT_NE(cell, nullptr);
        edit(*cell->GetParams());
        ASSERT_TRUE(cell->InsertIntoDb());
    }
    // A cell not stored yet under the point (id 0).
    CDataCell* NewCell(int32_t pointId, int32_t type) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), Branch(pointId));
        cell->SetName(QStringLiteral("New"));
        m_NewCells.emplace_back(cell);
        return cell;
    }

    // The dialog shown modeless over the cells, on its Online tab; the page, built.
    CellOnline2* Show(const std::vector<CDataCell*>& cells) {
        m_Dialog.reset();
        m_Dialog = std::make_unique<CDataCellDlg>(nullptr, cells, host.get(), g_strMenu.Online);
        m_Dialog->Create(nullptr);
        m_Dialog->show();
        QApplication::processEvents();
        return Page();
    }
    CellOnline2* Page() const {
        return m_Dialog ? dynamic_cast<CellOnline2*>(m_Dialog->GetPage(CellPageKind::Online)) : nullptr;
    }
    CPropertyGridCtrl* Grid() const { return Page() ? Page()->Grid() : nullptr; }
    IPropertyItem* Row(int32_t id) const { return Grid() ? Grid()->FindItemById(id) : nullptr; }
    bool Has(int32_t id) const { return Row(id) != nullptr; }
    bool Enabled(int32_t id) const { return Row(id) && Row(id)->IsEnabled() != 0; }
    QString Name(int32_t id) const { return Row(id) ? Row(id)->GetName() : QStringLiteral("<no row>"); }
    // The text a row shows.
    QString Text(int32_t id) const {
        IPropertyItem* item = Row(id);
        if (auto* c = dynamic_cast<CComboTextDataProperty*>(item))
            return c->GetValueText();
        if (auto* c = dynamic_cast<CComboIntTextProperty*>(item))
            return c->GetValueText();
        if (auto* c = dynamic_cast<CComboDblTextProperty*>(item))
            return c->GetValueText();
        if (auto* c = dynamic_cast<CComboTextProperty*>(item))
            return c->GetText();
        if (auto* c = dynamic_cast<CEditTextProperty*>(item))
            return c->GetText();
        if (auto* c = dynamic_cast<CComboClrStrProperty*>(item)) {
            ColorTextOption option;
            return c->GetSelectedOption(option) ? option.text : QString();
        }
        if (auto* c = dynamic_cast<CEditDblProperty*>(item))
            return QString::number(c->GetValue());
        if (auto* c = dynamic_cast<CEditIntProperty*>(item))
            return QString::number(c->m_value);
        return item ? QStringLiteral("<unknown item>") : QStringLiteral("<no row>");
    }
    // The option texts a row offers.
    QStringList Options(int32_t id) const {
        QStringList texts;
        IPropertyItem* item = Row(id);
        if (auto* c = dynamic_cast<CComboTextDataProperty*>(item))
            for (const auto& o : c->m_options)
                texts << o.text;
        if (auto* c = dynamic_cast<CComboIntTextProperty*>(item))
            for (const auto& o : c->m_options)
                texts << o.text;
        if (auto* c = dynamic_cast<CComboDblTextProperty*>(item))
            for (const auto& o : c->m_options)
                texts << o.text;
        if (auto* c = dynamic_cast<CComboTextProperty*>(item))
            for (const auto& o : c->m_options)
                texts << o.text;
        if (auto* c = dynamic_cast<CComboClrStrProperty*>(item))
            for (const auto& o : c->m_options)
                texts << o.text;
        return texts;
    }
    // The user's edit of a row: a typed or chosen text handed to the item as its editor does.
    void Set(int32_t id, const QString& text) {
        IPropertyItem* item = Row(id);
        ASSERT_NE(item, nullptr) << id;
        item->SetValueText(text);
        item->NotifyValueChanged();
        QApplication::processEvents();
    }
    // OK through the save thread (a worker of its own, as the progress window runs it).
    void PressOk() {
        ASSERT_TRUE(m_Dialog);
        cellsave_test::PressOk(*m_Dialog);
        QApplication::processEvents();
    }
    // The grid's picture, saved as build/screens/<name>.png and in the artefacts.
    QImage SaveScreen(const QString& name) {
        QWidget* window = m_Dialog.get();
        if (!window)
            return {};
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        const QString screens = QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens");
        QDir().mkpath(screens);
        image.save(screens + QStringLiteral("/") + name + QStringLiteral(".png"));
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name + QStringLiteral(".png"));
        return image;
    }

    cUserGlobalSettings m_Saved;
    testsupport::TempFolder m_Dir;
    QString m_Path;
    graphpane_test::QuietSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    std::vector<std::unique_ptr<CDataCell>> m_NewCells;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::unique_ptr<CellDlgHost> host = std::make_unique<CellDlgHost>(log);
    cellsave_test::PumpingRunner m_Runner;
    std::unique_ptr<CDataCellDlg> m_Dialog;
};

} // namespace onlinepage_test
