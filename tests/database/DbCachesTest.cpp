// The severity, catalogue and note caches of the database object, its wrappers and routes,
// on real files with a statement trace.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "core/ProgramFolders.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

namespace {

// A data cell with a chosen id, as the limit group calls go by the cell's id.
class Cell : public CDataCell {
public:
    Cell(I_Db* db, int32_t id) : CDataCell(db, nullptr) { SetId(id); }
};

// Fixture for the cached look-ups of m_Db. Tests compare two views: the statements m_Db sent since
// StartTrace, which show whether a cache was used, and the table itself as the separate sqlite3
// tool sees it.
class DbCaches : public dbtest::SchemaFileTest {
protected:
    // Counts by the beginning of the text, so the prefix has to match the statement as it is sent,
    // column list and spacing included.
    int Traced(const QString& start) const { return int(m_Db.StatementsStartingWith(start).size()); }
    void Sql(const QString& sql) {
        // The added SELECT prints "ok" only when the statements before it went through and printed
        // nothing themselves. The text passed in must end with a semicolon. These changes go past
        // m_Db, so its caches do not learn of them.
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }
    void AddLevels() {
        // Levels 1 and 4 share the lowest severity 0, which gives the look-up for the lowest level
        // a tie to settle.
        Sql(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                           "(1,'ok',10,0),(2,'warn',20,5),(3,'alarm',30,9),(4,'also ok',40,0);"));
    }
};

} // namespace

TEST_F(DbCaches, SeverityLookUpsReadTheTableOnceAndOnlyWhenEmpty) {
    int32_t color = 0;
    // GetSeverityColor only looks into the list in memory and does not load it, unlike
    // FindSeverityLevel further down.
    EXPECT_FALSE(m_Db.GetSeverityColor(1, color)); // nothing read yet
    SeverityRec level;
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.GetLowestSeverityLevel(level));
    EXPECT_FALSE(m_Db.GetLowestSeverityLevel(level));
    EXPECT_EQ(Traced(QStringLiteral("SELECT COUNT(*) FROM Tbl_Severity")), 2); // read at every call

    AddLevels();
    m_Db.StartTrace();
    // Ten look-ups go through the ids 1 to 4 in turn. The first finds the list empty and loads it,
    // the other nine must do without a SELECT.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_Db.FindSeverityLevel(1 + i % 4, level));
    EXPECT_EQ(Traced(QStringLiteral("SELECT ID, Name, Color, Severity FROM Tbl_Severity")), 1);
    EXPECT_TRUE(m_Db.GetSeverityColor(3, color));
    EXPECT_EQ(color, 30);
    QString name;
    EXPECT_TRUE(m_Db.GetSeverityName(2, name));
    EXPECT_EQ(name, QStringLiteral("warn"));
    ASSERT_TRUE(m_Db.GetLowestSeverityLevel(level));
    EXPECT_EQ(level.Id, 1); // the first of the two lowest
    std::vector<int32_t> colors;
    m_Db.GetSeverityColors(colors);
    EXPECT_EQ(colors.size(), 4u);

    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.RemoveSeverity(-1));
    // A negative id is turned away before any SQL is sent. StartTrace has emptied the list of
    // statements, so nothing earlier is counted.
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_TRUE(m_Db.RemoveSeverity(2));
    // The level has to leave the list in memory together with its row.
    EXPECT_FALSE(m_Db.GetSeverityColor(2, color));
    EXPECT_TRUE(m_Db.RemoveSeverity(77)); // not listed: deleted in the table, true

    std::vector<SeverityRec> added(1);
    added[0].Name = QStringLiteral("new");
    added[0].Severity = 3;
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.StoreSeverities(added));
    // Storing reads the whole table again, once, so the list also holds the rows that were not in
    // the vector.
    EXPECT_EQ(Traced(QStringLiteral("SELECT ID, Name, Color, Severity FROM Tbl_Severity")), 1);
    // The new id was written back into the caller's record, and the list already knows it.
    EXPECT_TRUE(m_Db.FindSeverityLevel(added[0].Id, level));
}

TEST_F(DbCaches, SensorAndSubtypeLookUpsAndTheirStatements) {
    SensorRec wired;
    wired.Name = QStringLiteral("Accel");
    wired.Type = 0;
    // The wired sensor gets the same wireless id 7 as the radio. The look-up by wireless id must
    // pass over it because its Type is 0.
    SetSensorWirelessId(wired, 7);
    SensorRec wireless;
    wireless.Name = QStringLiteral("Radio");
    wireless.Type = 1;
    SetSensorWirelessId(wireless, 7);
    SensorRec plain;
    plain.Name = QStringLiteral("Plain");
    plain.Type = 1;
    ASSERT_TRUE(m_Db.StoreSensor(wired));
    ASSERT_TRUE(m_Db.StoreSensor(wireless));
    ASSERT_TRUE(m_Db.StoreSensor(plain));
    EXPECT_GT(wired.Id, 0);
    EXPECT_EQ(m_Db.FindSensorByName(QStringLiteral("Accel"))->Id, wired.Id);
    // Names are compared with regard to case, for sensors here and for subtypes below.
    EXPECT_EQ(m_Db.FindSensorByName(QStringLiteral("accel")), nullptr);
    EXPECT_EQ(m_Db.FindWirelessSensor(7)->Id, wireless.Id);
    // An id of 0 finds the sensor of Type 1 that was never given a wireless id.
    EXPECT_EQ(m_Db.FindWirelessSensor(0)->Id, plain.Id);

    // An existing sensor's cached copy takes the values.
    wired.Name = QStringLiteral("Accel 2");
    // wired has its id from the first store, so this call changes the existing row instead of
    // adding one.
    ASSERT_TRUE(m_Db.StoreSensor(wired));
    EXPECT_EQ(m_Db.FindSensor(wired.Id)->Name, QStringLiteral("Accel 2"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_Sensors WHERE Id = %1;").arg(wired.Id)),
              QStringLiteral("Accel 2"));

    m_Db.StartTrace();
    SensorRec unstored;
    // A sensor that was never stored has no row to delete: the call succeeds and sends nothing.
    EXPECT_TRUE(m_Db.RemoveSensor(unstored));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_TRUE(m_Db.RemoveSensor(wired));
    EXPECT_EQ(m_Db.FindSensor(wired.Id), nullptr);

    // -1 marks a new subtype. SaveSubType replaces it with the id of the row, which the look-up
    // below relies on.
    int id = -1;
    uint8_t block[SubTypeRec::kDataSize] = {1, 2, 3};
    ASSERT_TRUE(m_Db.SaveSubType(id, QStringLiteral("Sub"), block));
    m_Db.StartTrace();
    // The row is in the table, but removal goes by the list in memory and fails without a
    // statement until ReadSubTypes has filled it.
    EXPECT_FALSE(m_Db.RemoveSubType(id)); // not read into the list yet
    EXPECT_TRUE(m_Db.statements.isEmpty());
    ASSERT_TRUE(m_Db.ReadSubTypes());
    EXPECT_EQ(m_Db.FindSubTypeByName(QStringLiteral("Sub"))->Id, id);
    EXPECT_EQ(m_Db.FindSubTypeByName(QStringLiteral("sub")), nullptr);
    EXPECT_TRUE(m_Db.RemoveSubType(id));
    EXPECT_EQ(m_Db.FindSubType(id), nullptr);
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_SubTypes;")), QStringLiteral("0"));
}

TEST_F(DbCaches, TemplatesUserFailuresAndNotes) {
    // The test never deletes this object. After StoreTabTemplate it belongs to the list, and the
    // pointer is not used again once the removal has succeeded.
    auto* tmpl = new Protocol;
    tmpl->m_Name = QStringLiteral("Tabs");
    ASSERT_TRUE(m_Db.StoreTabTemplate(tmpl));
    ASSERT_EQ(m_Db.GetTabTemplates().size(), 1u);
    // The trigger makes each DELETE on the table fail. The template must then stay in the list, so
    // that memory and file still agree.
    Sql(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON Tbl_TabTempl BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    EXPECT_FALSE(m_Db.RemoveTabTemplate(tmpl));
    ASSERT_EQ(m_Db.GetTabTemplates().size(), 1u);
    EXPECT_EQ(m_Db.GetTabTemplates()[0]->m_Name, QStringLiteral("Tabs")); // still alive
    Sql(QStringLiteral("DROP TRIGGER keep;"));
    EXPECT_TRUE(m_Db.RemoveTabTemplate(tmpl));
    EXPECT_TRUE(m_Db.GetTabTemplates().empty());

    std::vector<UserFailureRec> failures(2);
    failures[0].Name = QStringLiteral("Zeta");
    failures[1].Name = QStringLiteral("alpha");
    ASSERT_TRUE(m_Db.BeginTransaction());
    ASSERT_TRUE(m_Db.StoreUserFailures(failures));
    EXPECT_TRUE(m_Db.IsInTransaction()); // the caller's transaction stays open
    ASSERT_TRUE(m_Db.CommitTransaction());
    std::vector<UserFailureRec> sorted;
    ASSERT_TRUE(m_Db.ReadUserFailuresSorted(sorted));
    ASSERT_EQ(sorted.size(), 2u);
    // The order ignores case. By plain character codes "Zeta" would come before "alpha", since
    // capitals have the lower codes.
    EXPECT_EQ(sorted[0].Name, QStringLiteral("alpha"));
    std::vector<UserFailureRec> more(1);
    more[0].Name = QStringLiteral("Beta");
    // This time there is no transaction of the caller's around the call, and it has to work as
    // well.
    ASSERT_TRUE(m_Db.StoreUserFailures(more));
    ASSERT_TRUE(m_Db.ReadUserFailuresSorted(sorted));
    ASSERT_EQ(sorted.size(), 3u); // read again, not appended
    EXPECT_EQ(sorted[1].Name, QStringLiteral("Beta"));
    EXPECT_TRUE(m_Db.RemoveUserFailures(sorted));
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_User_Failure;")), QStringLiteral("0"));

    CBranch item(&m_Db, nullptr, 2);
    item.SetId(40);
    TreeNoteRec note;
    note.text = QStringLiteral("first");
    // Saving a note for an item whose notes were never read must not start a cache entry, because
    // that entry would lack notes already in the table. The one SELECT counted below shows that
    // the read went to the file.
    ASSERT_TRUE(m_Db.SaveTreeNoteCached(&item, note)); // never read: no entry
    m_Db.StartTrace();
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_Db.ReadTreeNotesCached(&item, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(Traced(QStringLiteral("SELECT Id, TreeId")), 1);
    TreeNoteRec second;
    second.text = QStringLiteral("second");
    // Now the item has an entry, and the save has to add the note to it: the next read gives two
    // notes without a SELECT.
    ASSERT_TRUE(m_Db.SaveTreeNoteCached(&item, second));
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadTreeNotesCached(&item, notes));
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(Traced(QStringLiteral("SELECT")), 0); // from the cache
    // Deleting takes the note out of the table and out of the entry, so the read after it gives
    // just the second one.
    ASSERT_TRUE(m_Db.DeleteTreeNoteCached(&item, notes[0]));
    ASSERT_TRUE(m_Db.ReadTreeNotesCached(&item, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, QStringLiteral("second"));
}

TEST_F(DbCaches, WrappersOfImagesLimitGroupsSelectionsAndTheLock) {
    int32_t id = 5;
    m_Db.StartTrace();
    // An empty name is answered with false before any SQL is sent.
    EXPECT_FALSE(m_Db.FindImageIdByName(QString(), id));
    EXPECT_TRUE(m_Db.statements.isEmpty());

    LimitGroupRec a;
    a.DataCellId = 11;
    a.LimitGType = 1;
    LimitGroupRec b;
    b.DataCellId = 12;
    b.LimitGType = 2;
    ASSERT_TRUE(m_Db.SaveLimitGroup(a));
    ASSERT_TRUE(m_Db.SaveLimitGroup(b));
    AddLevels();
    LimitLevelRec level;
    level.AlertType = 2;
    level.H3Up = 1;
    // Only group a gets a level; b stays without one for the deletion below.
    ASSERT_TRUE(m_Db.SaveLimitLevel(level, a.Id));
    std::vector<LimitGroupRec> groups;
    ASSERT_TRUE(m_Db.ReadLimitGroups(0, 1, groups));
    EXPECT_EQ(groups.size(), 2u); // every cell's, whatever the type

    Cell never(&m_Db, 0);
    m_Db.StartTrace();
    // A cell with id 0 has nothing in the table, so the call succeeds without a statement.
    EXPECT_TRUE(m_Db.DeleteCellLimitGroups(&never));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    Cell first(&m_Db, 11), second(&m_Db, 12);
    EXPECT_TRUE(m_Db.DeleteCellLimitGroups(&first));
    EXPECT_TRUE(m_Db.DeleteCellLimitGroups(&second)); // a group without levels goes too
    // Counts cannot be negative, so a sum of 0 means that both tables are empty and no level
    // outlived its group.
    EXPECT_EQ(Tool(QStringLiteral("SELECT (SELECT COUNT(*) FROM Tbl_LimitGroups) + (SELECT COUNT(*) FROM "
                                  "Tbl_LimitLevels);")),
              QStringLiteral("0"));

    TreeSelection s1, bad, s3;
    s1.Name = QStringLiteral("one");
    s1.Order = 2;
    s1.Items = {{5, true}};
    bad.Name = QString(); // refused
    bad.Items = {{6, true}};
    s3.Name = QStringLiteral("three");
    s3.Order = 1;
    s3.Items = {{7, false}};
    std::vector<TreeSelection*> list{&s1, &bad, &s3};
    // One refused selection makes the whole call return false, but the ones after it are still
    // tried.
    EXPECT_FALSE(m_Db.SaveTreeSelections(&list));
    EXPECT_FALSE(m_Db.SaveTreeSelections(nullptr));
    std::vector<TreeSelection*> read;
    ASSERT_TRUE(m_Db.ReadTreeSelectionsSorted(&read));
    ASSERT_EQ(read.size(), 2u); // the one after the failure was saved
    // Sorted by Order, so "three" with 1 comes before "one" with 2, although it was saved later.
    EXPECT_EQ(read[0]->Name, QStringLiteral("three"));
    // The selections that were read belong to the caller.
    for (TreeSelection* s : read)
        delete s;

    // The lock text results pass through unchanged.
    QString text, direct;
    EXPECT_EQ(m_Db.SetOnlineLockText(QStringLiteral("locked by me")),
              m_Db.WriteOnlineLock(QStringLiteral("locked by me")));
    EXPECT_EQ(m_Db.GetOnlineLockText(text), m_Db.ReadOnlineLock(direct));
    EXPECT_EQ(text, direct);
}

TEST_F(DbCaches, RoutesJoinTheListInItsOrderAndLeaveItOnlyWhenDeleted) {
    // The settings object is global, so its value is kept here and put back at the end.
    const int32_t savedSort = g_UserGlobalSettings.RouteSort;
    // The order comes from cfg.ini, as the program loads it.
    QDir().mkpath(GetDataFolder());
    // An ASSERT in here leaves only the lambda, so the value is checked again after the first
    // call.
    const auto setRouteSort = [](const char* value) {
        ASSERT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("Other_v2"), QStringLiteral("RouteSort"), QString::fromLatin1(value),
            GetCfgIniPath(), platform::ProfileEncoding::Utf16LE));
        ASSERT_TRUE(g_UserGlobalSettings.Load());
    };
    setRouteSort("1");
    ASSERT_EQ(g_UserGlobalSettings.RouteSort, 1);
    // Inserted before "Alpha" and thus given the lower id. The two sort orders then give opposite
    // results: Alpha first by name, bravo first by id.
    Sql(QStringLiteral("INSERT INTO Tbl_Routes(Name, CellCount, CellList) VALUES('bravo', 0, x'');"));
    ASSERT_TRUE(m_Db.LoadRoutes());
    auto created = CreateNewRoute(&m_Db, QStringLiteral("Alpha"));
    ASSERT_TRUE(m_Db.StoreRoute(created.get()));
    // The list holds this very object after StoreRoute, as the comparison of pointers below shows.
    // The unique_ptr has to let go, or the route would be deleted twice.
    CRoute* route = created.release();
    EXPECT_GT(route->GetDbId(), 0);
    ASSERT_EQ(m_Db.GetRoutes().size(), 2u);
    EXPECT_EQ(m_Db.GetRoutes()[0].get(), route); // by lower-cased name
    EXPECT_TRUE(m_Db.RouteNameExists(QStringLiteral("Alpha")));
    EXPECT_FALSE(m_Db.RouteNameExists(QStringLiteral("alpha")));
    setRouteSort("0");
    // Loading the setting does not reorder the list; that takes this call.
    m_Db.SortRoutes();
    EXPECT_EQ(m_Db.GetRoutes()[1].get(), route); // by id

    auto never = CreateNewRoute(&m_Db, QStringLiteral("never"));
    EXPECT_TRUE(m_Db.RemoveRoute(never.get()));
    auto stranger = CreateNewRoute(&m_Db, QStringLiteral("stranger"));
    // Same database id, but not the object in the list. Removal goes by the object, so the call is
    // refused and the row of the real route stays.
    stranger->SetDbId(route->GetDbId());
    EXPECT_FALSE(m_Db.RemoveRoute(stranger.get()));
    Sql(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON Tbl_Routes BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    // When the DELETE fails, the route has to stay in the list too, and the pointer remains usable
    // for the second try.
    EXPECT_FALSE(m_Db.RemoveRoute(route));
    EXPECT_EQ(m_Db.GetRoutes().size(), 2u);
    Sql(QStringLiteral("DROP TRIGGER keep;"));
    EXPECT_TRUE(m_Db.RemoveRoute(route));
    EXPECT_EQ(m_Db.GetRoutes().size(), 1u);
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Name) FROM Tbl_Routes;")), QStringLiteral("bravo"));
    g_UserGlobalSettings.RouteSort = savedSort;
}

TEST_F(DbCaches, LookUpsOnManyThreadsWhileTheListsAreStored) {
    // Through the connection, not the sqlite3 tool: this toolchain's ThreadSanitizer misses the
    // lock hand-offs in a process that forked before its threads started.
    ASSERT_TRUE(
        m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                    "(1,'ok',10,0),(2,'warn',20,5),(3,'alarm',30,9),(4,'also ok',40,0);")));
    ASSERT_TRUE(m_Db.Execute(QStringLiteral("PRAGMA synchronous = OFF;"))); // the writes, not the disk
    CBranch item(&m_Db, nullptr, 2);
    item.SetId(41);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            // Each thread has its own results, so what the threads share is m_Db, the item and the
            // stop flag.
            SeverityRec level;
            std::vector<TreeNoteRec> notes;
            while (!stop) {
                m_Db.FindSeverityLevel(1, level);
                (void)m_Db.GetSeverityLevels();
                m_Db.ReadTreeNotesCached(&item, notes);
            }
        });
    // An empty list adds no level. It sends the store through its work again and again while the
    // readers look up level 1.
    std::vector<SeverityRec> none;
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(m_Db.StoreSeverities(none));
        TreeNoteRec note;
        note.text = QString::number(i);
        ASSERT_TRUE(m_Db.SaveTreeNoteCached(&item, note));
    }
    // The threads use locals of this test by reference, so they must be stopped and joined before
    // those go out of scope, and before the final comparison.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(m_Db.ReadTreeNotesCached(&item, notes));
    // The cached notes must be as many as the rows in the table: no note was lost or entered twice
    // while readers filled the cache and the loop added to it.
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeNotes;")), QString::number(notes.size()));
}
