// The unit list on a real file: loading by type, adding and changing units, marks, saving the
// definitions back, and deleting units only after their threads ended.
#include "InfoReadFailure.h"
#include "UnitBaseSupport.h"

#include <QRegularExpression>

using namespace dbtest;

namespace {

class OnlineUnitListTest : public UnitRowsFileTest {
protected:
    void SetUp() override {
        UnitRowsFileTest::SetUp();
        COnlineUnitList::SetUnitFactory(&MakeTracedUnit);
    }
    void TearDown() override {
        UnitRowsFileTest::TearDown();
        COnlineUnitList::SetUnitFactory(nullptr);
    }
    static QStringList Guids(const std::vector<IOnlineUnit*>& units) {
        QStringList guids;
        for (const IOnlineUnit* u : units)
            guids << u->GetGuid();
        return guids;
    }
};

TEST_F(OnlineUnitListTest, LoadsTheTypesThatHaveAClassAndLooksUnitsUp) {
    MakeUnitFile({{QStringLiteral("A"), 1}, {QStringLiteral("N"), 3}, {QStringLiteral("B"), 6}});
    COnlineUnitList list(m_File.db.get());
    EXPECT_FALSE(list.LoadUnits()); // type 3 gives no unit
    EXPECT_EQ(Guids(list.GetAllUnits()), QStringList({"A", "B"}));
    EXPECT_EQ(list.CountUnits(0), 2);
    EXPECT_EQ(list.CountUnits(6), 1);
    EXPECT_TRUE(list.GetUnitsOfType(0).empty());
    EXPECT_TRUE(list.GetUnitsOfType(10).empty());
    EXPECT_EQ(Guids(list.GetUnitsOfType(1)), QStringList({"A"}));
    std::vector<IOnlineUnit*> units{nullptr};
    EXPECT_TRUE(list.GetUnits(&units, 0));
    EXPECT_EQ(Guids(units), QStringList({"A", "B"}));
    EXPECT_FALSE(list.GetUnits(nullptr, 0));

    // A marked unit is no longer counted, and still found.
    ASSERT_TRUE(list.MarkDeleted(QStringLiteral("B")));
    EXPECT_FALSE(list.MarkDeleted(QStringLiteral("b")));
    EXPECT_EQ(list.CountUnits(0), 1);
    EXPECT_EQ(list.CountUnits(6), 0);
    ASSERT_NE(list.FindUnit(QStringLiteral("B")), nullptr);
    EXPECT_EQ(list.FindUnit(QStringLiteral("B"))->GetGuid(), QStringLiteral("B"));
    EXPECT_EQ(Guids(list.GetAllUnits()), QStringList({"A"}));

    // The stored units of a type, made afresh for the caller; reading stops at the first
    // definition that gives no unit.
    std::vector<std::unique_ptr<IOnlineUnit>> ones = list.CreateStoredUnitsOfType(1);
    ASSERT_EQ(ones.size(), 1u);
    EXPECT_EQ(ones[0]->GetGuid(), QStringLiteral("A"));
    EXPECT_NE(ones[0].get(), list.FindUnit(QStringLiteral("A")));
    EXPECT_TRUE(list.CreateStoredUnitsOfType(6).empty()); // behind the type 3 row
    EXPECT_EQ(UnitTraces::Get().Of(QStringLiteral("B"))->destroyed.load(), 0);
}

TEST_F(OnlineUnitListTest, AddingAndChangingUnits) {
    MakeUnitFile({{QStringLiteral("A"), 1}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());

    // A new unit with an empty guid gets a new one.
    ASSERT_TRUE(list.AddOrUpdateUnit(QString(), QStringLiteral("New"), 6, QStringLiteral("10.0.0.5"), 0, 0,
                                     QStringLiteral("c<1>"), 3389, QStringLiteral("<P>1</P>")));
    IOnlineUnit* added = list.FindUnitByName(QStringLiteral("New"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetGuid().size(), 36);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                    .match(added->GetGuid())
                    .hasMatch())
        << added->GetGuid().toStdString();
    EXPECT_EQ(added->GetUnitType(), 6);
    EXPECT_EQ(added->GetNetId(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(added->IsEnabled(), 0);
    EXPECT_EQ(added->GetCurrentValuesAvailable(), 0);
    EXPECT_EQ(added->GetComment(), QStringLiteral("c<1>"));
    EXPECT_EQ(added->GetRdpPort(), 3389);
    EXPECT_EQ(list.GetEntries().back().storedId, -1);
    // A type without a class adds nothing.
    EXPECT_FALSE(
        list.AddOrUpdateUnit(QString(), QStringLiteral("T3"), 3, QString(), 1, 1, QString(), 0, QString()));
    EXPECT_EQ(list.GetEntries().size(), 2u);

    // The existing guid changes that unit; its type stays, and only a new NetId disconnects it.
    IOnlineUnit* a = list.FindUnit(QStringLiteral("A"));
    UnitTrace& trace = *UnitTraces::Get().Of(QStringLiteral("A"));
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("Renamed"), 6,
                                     QStringLiteral("host-1"), 0, 0, QStringLiteral("note"), 5900,
                                     QStringLiteral("<Q/>")));
    EXPECT_EQ(trace.disconnects.load(), 1);
    EXPECT_EQ(list.FindUnit(QStringLiteral("A")), a);
    EXPECT_EQ(a->GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(a->GetUnitType(), 1);
    EXPECT_EQ(a->IsEnabled(), 0);
    EXPECT_EQ(a->GetRdpPort(), 5900);
    EXPECT_EQ(a->GetComment(), QStringLiteral("note"));
    EXPECT_EQ(a->GetNetId(), QStringLiteral("host-1"));
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("Renamed again"), 1,
                                     QStringLiteral("host-1"), 1, 1, QString(), 0, QString()));
    EXPECT_EQ(trace.disconnects.load(), 1);
    EXPECT_EQ(a->GetName(), QStringLiteral("Renamed again"));
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("Renamed"), 1,
                                     QStringLiteral("host-2"), 1, 1, QString(), 0, QString()));
    EXPECT_EQ(a->GetNetId(), QStringLiteral("host-2"));
    EXPECT_EQ(trace.disconnects.load(), 2);
    EXPECT_EQ(list.GetEntries().size(), 2u);

    // Without a database nothing is added or changed.
    COnlineUnitList none(nullptr);
    EXPECT_FALSE(
        none.AddOrUpdateUnit(QString(), QStringLiteral("X"), 1, QString(), 1, 1, QString(), 0, QString()));
    EXPECT_FALSE(none.SaveAll());
}

// A unit without a NetId answers its name for it, but an update that leaves the NetId empty
// changes nothing of its address; a settings text of several lines is saved and read back whole.
TEST_F(OnlineUnitListTest, AnUnchangedEmptyNetIdStaysConnectedAndTypeParamsKeepTheirLines) {
    MakeUnitFile({{QStringLiteral("A"), 1}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    const QString params = QStringLiteral("line 1\nline 2\r\n<x>3</x>\n");
    const auto update = [&](const QString& netId) {
        return list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("Unit A"), 1, netId, 1, 1, QString(),
                                    0, params);
    };
    UnitTrace& trace = *UnitTraces::Get().Of(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(update(QString()));
    IOnlineUnit* a = list.FindUnit(QStringLiteral("A"));
    EXPECT_EQ(a->GetNetId(), QStringLiteral("Unit A"));
    EXPECT_EQ(trace.disconnects.load(), 0);
    // The name itself given as NetId is a change of the stored text, and so is going back.
    ASSERT_TRUE(update(QStringLiteral("Unit A")));
    ASSERT_TRUE(update(QString()));
    EXPECT_EQ(trace.disconnects.load(), 2);

    EXPECT_EQ(a->GetDefinition()->TypeParams, params);

    // The definition text through the file and back.
    OnlineStruct written;
    written.GUID = QStringLiteral("unit-1");
    written.TypeParams = params;
    written.Comment = QStringLiteral("one\ntwo");
    int id = 0;
    ASSERT_TRUE(m_File.db->SaveOnlineUnit(id, written.ToText()));
    Reopen(m_File);
    std::vector<OnlineUnitRec> rows;
    ASSERT_TRUE(m_File.db->ReadOnlineUnits(&rows));
    const auto row =
        std::find_if(rows.begin(), rows.end(), [id](const OnlineUnitRec& r) { return r.Id == id; });
    ASSERT_NE(row, rows.end());
    OnlineStruct read;
    read.FromText(row->Params);
    EXPECT_EQ(read.GUID, QStringLiteral("unit-1"));
    EXPECT_EQ(read.TypeParams, params);
    // Other texts read as they always did: without their line feeds.
    EXPECT_EQ(read.Comment, QStringLiteral("onetwo"));
}

TEST_F(OnlineUnitListTest, SavingStoresInsertsUpdatesAndDeletions) {
    MakeUnitFile({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 6}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("C"), QStringLiteral("Third"), 6, QString(), 1, 1,
                                     QString(), 0, QString()));
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("First"), 1, QString(), 1, 1,
                                     QString(), 0, QString()));
    ASSERT_TRUE(list.MarkDeleted(QStringLiteral("B")));
    // A unit added and marked before any save goes without a database call.
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("D"), QStringLiteral("Gone"), 6, QString(), 1, 1,
                                     QString(), 0, QString()));
    ASSERT_TRUE(list.MarkDeleted(QStringLiteral("D")));

    m_File.db->StartTrace();
    ASSERT_TRUE(list.SaveAll());
    m_File.db->StopTrace();
    EXPECT_EQ(m_File.db->StatementsStartingWith(QStringLiteral("DELETE")).size(), 1);
    EXPECT_EQ(UnitTraces::Get().Of(QStringLiteral("D"))->destroyed.load(), 1);
    EXPECT_EQ(UnitTraces::Get().Of(QStringLiteral("B"))->destroyed.load(), 1);
    EXPECT_EQ(list.FindUnit(QStringLiteral("B")), nullptr);
    EXPECT_EQ(Guids(list.GetAllUnits()), QStringList({"A", "C"}));
    for (const auto& e : list.GetEntries())
        EXPECT_GT(e.storedId, 0);

    // What the file holds, through the sqlite3 tool: A updated, B deleted, C inserted.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")), QStringLiteral("2"));
    EXPECT_EQ(
        m_File.Tool(QStringLiteral("SELECT ID FROM Tbl_OnlineUnits WHERE Params LIKE '%<GUID>A</GUID>%';")),
        QStringLiteral("1"));
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits WHERE Params LIKE "
                                         "'%<Name>First</Name>%';")),
              QStringLiteral("1"));
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits WHERE Params LIKE "
                                         "'%<GUID>C</GUID>%<Type>6</Type>%';")),
              QStringLiteral("1"));

    // A fresh object reads the saved list back.
    Reopen(m_File);
    COnlineUnitList again(m_File.db.get());
    ASSERT_TRUE(again.LoadUnits());
    EXPECT_EQ(Guids(again.GetAllUnits()), QStringList({"A", "C"}));
    EXPECT_EQ(again.FindUnit(QStringLiteral("A"))->GetName(), QStringLiteral("First"));
}

TEST_F(OnlineUnitListTest, AnInsertTheDatabaseRefusesIsNotReportedAsSavedAndIsTriedAgain) {
    MakeUnitFile({{QStringLiteral("A"), 1}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("N"), QStringLiteral("New"), 6, QString(), 1, 1,
                                     QString(), 0, QString()));
    m_File.Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_OnlineUnits BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(list.SaveAll());
    EXPECT_EQ(list.GetEntries().back().storedId, -1);
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")), QStringLiteral("1"));

    m_File.Tool(QStringLiteral("DROP TRIGGER refuse;"));
    EXPECT_TRUE(list.SaveAll());
    EXPECT_GT(list.GetEntries().back().storedId, 1);
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits WHERE Params LIKE "
                                         "'%<GUID>N</GUID>%';")),
              QStringLiteral("1"));
    EXPECT_TRUE(list.SaveAll()); // now an update: still one row
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")), QStringLiteral("2"));
}

// An information text whose read fails: no unit is written on keys chosen without it.
TEST_F(OnlineUnitListTest, ASaveBesideAnInformationTextThatCannotBeReadWritesNothing) {
    MakeUnitFile({{QStringLiteral("A"), 1}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("N"), QStringLiteral("New"), 6, QString(), 1, 1,
                                     QString(), 0, QString()));
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("A"), QStringLiteral("First"), 1, QString(), 1, 1,
                                     QString(), 0, QString()));
    const QString before = UnitRows();
    {
        const FailedInfoTextReads failing;
        EXPECT_FALSE(list.SaveAll());
    }
    EXPECT_EQ(list.GetEntries().back().storedId, -1);
    ASSERT_TRUE(m_File.db->CloseDatabase());
    m_File.db.reset();
    EXPECT_EQ(UnitRows(), before);
}

// Two information rows are read through the one with the greater ID: the save goes through.
TEST_F(OnlineUnitListTest, ASaveBesideASecondInformationRowSavesTheUnits) {
    MakeUnitFile({{QStringLiteral("A"), 1}});
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    ASSERT_TRUE(list.AddOrUpdateUnit(QStringLiteral("N"), QStringLiteral("New"), 6, QString(), 1, 1,
                                     QString(), 0, QString()));
    m_File.Tool(QStringLiteral("INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format, XmlInfo) SELECT "
                               "Version, Orvex_Version, Route_Format, XmlInfo FROM Tbl_Info;"));
    ASSERT_EQ(m_File.Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info;")), QStringLiteral("2"));
    EXPECT_TRUE(list.SaveAll());
    EXPECT_GT(list.GetEntries().back().storedId, 0);
    ASSERT_TRUE(m_File.db->CloseDatabase());
    m_File.db.reset();
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")), QStringLiteral("2"));
}

// Both threads of each unit run when the list deletes the units: each is stopped and joined
// before its unit is destroyed, also where a loop takes a while to end.
TEST_F(OnlineUnitListTest, DeletingUnitsJoinsTheirRunningThreadsFirst) {
    MakeUnitFile({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 6}, {QStringLiteral("C"), 6}});
    for (const char* guid : {"A", "B", "C"})
        UnitTraces::Get().Of(QString::fromLatin1(guid))->stopDelayMs = 100;
    COnlineUnitList list(m_File.db.get());
    ASSERT_TRUE(list.LoadUnits());
    for (IOnlineUnit* unit : list.GetAllUnits()) {
        ASSERT_TRUE(unit->StartCollectionThread());
        ASSERT_TRUE(unit->RestartCurrentValuesThread());
    }
    auto running = [](const char* guid) {
        const auto trace = UnitTraces::Get().Of(QString::fromLatin1(guid));
        return trace->loopsRunning.load() + trace->collectionRunning.load();
    };
    for (int i = 0; i < 200 && running("A") + running("B") + running("C") < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(running("A") + running("B") + running("C"), 6);

    // Through a saved deletion, then all the others at once.
    ASSERT_TRUE(list.MarkDeleted(QStringLiteral("B")));
    ASSERT_TRUE(list.SaveAll());
    EXPECT_EQ(UnitTraces::Get().Of(QStringLiteral("B"))->destroyed.load(), 1);
    EXPECT_EQ(UnitTraces::Get().Of(QStringLiteral("A"))->destroyed.load(), 0);
    list.DeleteAllUnits();
    for (const char* guid : {"A", "B", "C"}) {
        const auto trace = UnitTraces::Get().Of(QString::fromLatin1(guid));
        EXPECT_EQ(trace->destroyed.load(), 1) << guid;
        EXPECT_EQ(trace->destroyedWhileRunning.load(), 0) << guid;
        EXPECT_EQ(trace->collectionsEnded.load(), 1) << guid;
        EXPECT_EQ(trace->loopsStarted.load(), 1) << guid;
    }
}

} // namespace
