// Routes on a real file: creation and storing with the parameter XML, reloading, cells dropped
// on loading (and the row left alone in a database open for viewing only), the item list and
// the user's machine order.
#include "CellDataFileSupport.h"

#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

namespace {

using dbtest::PlantFile;

// A database that reports itself open for viewing only, as while a collector runs elsewhere.
class ViewOnlyDb : public dbtest::TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    // Only the answer to this question differs from the base class; opening, reading and writing
    // go through the same code as in the other tests.
    bool IsViewOnly() override { return true; }
};

class RouteTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        // New cells go to routes, as the setting's default says once the settings are read.
        m_SavedToRoute = g_UserGlobalSettings.ToRoute;
        // The setting is global to the process, so the old value is kept for TearDown. A 1 left
        // behind would carry over into whatever test runs next.
        g_UserGlobalSettings.ToRoute = 1;
        MakeFile(file, QStringLiteral("Routes"));
        // The three cells are added in a row, and a later test counts on consecutive ids: it finds
        // B again as the id of A plus 1.
        for (const char* name : {"A", "B", "C"})
            cells.push_back(AddCell(file, 1, QString::fromLatin1(name)));
    }
    void TearDown() override {
        g_UserGlobalSettings.ToRoute = m_SavedToRoute;
        CellDataFileTest::TearDown();
    }
    // EXPECT does not stop the test, so the pointer comes back even when the save failed. It is
    // good only while the database object lives; callers that close the database take the route's
    // id first.
    CRoute* Stored(std::unique_ptr<CRoute> route) {
        EXPECT_TRUE(route->Save());
        return route.release(); // the database's list has it
    }
    // Gives null for an empty list, so the caller checks before using it. With two or more routes
    // the expectation fails and the first one is returned.
    CRoute* OnlyRoute() {
        EXPECT_EQ(file.db->GetRoutes().size(), 1u);
        return file.db->GetRoutes().empty() ? nullptr : file.db->GetRoutes()[0].get();
    }
    // Keeps the order of the route, so comparing two such lists checks the order of the items as
    // well as their presence.
    std::vector<int32_t> ItemIds(const CRoute& route) {
        std::vector<int32_t> ids;
        for (const CDataCell* cell : route.GetItems())
            ids.push_back(cell->GetId());
        return ids;
    }
    // Builds the text that SQLite's hex() gives for a cell list: four bytes per id, low byte
    // first, upper case. The id 258 (0x0102) becomes 02010000. The cast to unsigned keeps the
    // shift from spreading a sign bit.
    static QString LittleEndianHex(std::initializer_list<int32_t> ids) {
        QString hex;
        for (int32_t id : ids)
            for (int i = 0; i < 4; ++i)
                hex += QStringLiteral("%1")
                           .arg(uint8_t(uint32_t(id) >> (8 * i)), 2, 16, QLatin1Char('0'))
                           .toUpper();
        return hex;
    }

    PlantFile file;
    // Plain pointers into the open database. After a Reopen they no longer point to live cells, so
    // the tests clear the list or fill it again by id.
    std::vector<CDataCell*> cells;
    int32_t m_SavedToRoute = 0;
};

// The items go in as B, A and the sort values as 40, 12. The item list has to keep the order of
// adding, while the sort map comes out by key.
TEST_F(RouteTest, ANewRouteIsStoredWithItsParameterXmlAndComesBackTheSame) {
    auto created = CreateNewRoute(file.db.get(), QStringLiteral("Weekly"));
    // A route that has no row yet has the id -1; the first save gives it a positive one.
    EXPECT_EQ(created->GetDbId(), -1);
    EXPECT_EQ(created->GetSortMode(), 0);
    ASSERT_TRUE(created->AddItem(cells[1]));
    ASSERT_TRUE(created->AddItem(cells[0]));
    created->SetSortMode(1);
    created->SetSortValue(40, 1);
    created->SetSortValue(12, 0);
    CRoute* route = Stored(std::move(created));
    ASSERT_GT(route->GetDbId(), 0);
    const QString guid = route->GetGuid();
    // Built from the id alone, so the same tail serves the queries before and after the reopen.
    const QString where = QStringLiteral(" FROM Tbl_Routes WHERE ID = %1;").arg(route->GetDbId());
    EXPECT_EQ(file.Tool(QStringLiteral("SELECT Guid") + where), guid);
    EXPECT_FALSE(guid.contains(u'{') || guid.contains(u'}'));
    // 32 hex digits and 4 hyphens, the length without braces.
    EXPECT_EQ(guid.size(), 36);
    // The line feeds are shown as bars so that the XML compares as one line. Id 12 stands before
    // 40 although it was set later.
    EXPECT_EQ(file.Tool(QStringLiteral("SELECT replace(Params, char(10), '|')") + where),
              QStringLiteral("<RouteParamsXml><RouteSrt>1</RouteSrt>|<sort><idsrt><id>12</id>|<srt>0</srt>|"
                             "</idsrt>|<idsrt><id>40</id>|<srt>1</srt>|</idsrt>|</sort>|</RouteParamsXml>|"));
    // Two cells make a blob of 8 bytes, 16 hex digits, with B first as in the item list.
    EXPECT_EQ(file.Tool(QStringLiteral("SELECT CellCount, hex(CellList)") + where),
              QStringLiteral("2|") + LittleEndianHex({cells[1]->GetId(), cells[0]->GetId()}));

    // Read while the cells still exist; the reopen discards them.
    const std::vector<int32_t> ids{cells[1]->GetId(), cells[0]->GetId()};
    Reopen(file);
    cells.clear();
    CRoute* back = OnlyRoute();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetGuid(), guid);
    EXPECT_EQ(back->GetName(), QStringLiteral("Weekly"));
    EXPECT_EQ(ItemIds(*back), ids);
    EXPECT_EQ(back->GetSortMap(), (std::map<int, int>{{12, 0}, {40, 1}}));

    // Sort mode 0 writes an empty list, and the GUID stays through later saves.
    back->SetSortMode(0);
    ASSERT_TRUE(back->Save());
    // Of the two bars before the GUID, the first is the closing line feed of the XML and the
    // second is the tool's column separator.
    EXPECT_EQ(file.Tool(QStringLiteral("SELECT replace(Params, char(10), '|'), Guid") + where),
              QStringLiteral("<RouteParamsXml><RouteSrt>0</RouteSrt>|<sort></sort>|</RouteParamsXml>||") +
                  guid);
}

// Each round stores a route of its own, changes its row from outside and loads it again. The route
// of the first round is still in the file during the second, so the lookup below goes by id and
// not through OnlyRoute.
TEST_F(RouteTest, CellsGoneOrNoLongerOnRoutesAreDroppedOnLoading) {
    for (bool viewOnly : {false, true}) {
        SCOPED_TRACE(viewOnly ? "view only" : "writable");
        auto created = CreateNewRoute(file.db.get(), viewOnly ? QStringLiteral("V") : QStringLiteral("W"));
        for (CDataCell* cell : cells)
            created->AddItem(cell);
        const int32_t routeId = Stored(std::move(created))->GetDbId();
        const QString where = QStringLiteral(" FROM Tbl_Routes WHERE ID = %1;").arg(routeId);
        const int32_t a = cells[0]->GetId(), c = cells[2]->GetId();
        file.db->CloseDatabase();
        file.db.reset();
        // Machine and point went with the object; a reopen finds them by their ids.
        file.machine = nullptr;
        file.point = nullptr;
        // The middle cell id names no cell any more; the last one must not go to routes.
        file.Tool(QStringLiteral("UPDATE Tbl_Routes SET CellList = x'%1' WHERE ID = %2;")
                      .arg(LittleEndianHex({a, 999999, c}))
                      .arg(routeId));
        file.Tool(QStringLiteral("UPDATE Tbl_Cell SET ToRoute = 0 WHERE ID = %1;").arg(c));
        // Taken after the edits, so the later comparison shows what loading did and nothing else.
        // CellCount still says 3 here.
        const QString before = file.Tool(QStringLiteral("SELECT CellCount, hex(CellList)") + where);

        if (viewOnly) {
            file.db = std::make_unique<ViewOnlyDb>(&m_Sink);
            ASSERT_TRUE(file.db->SetDatabaseFile(file.path));
            int code = 1;
            ASSERT_TRUE(file.db->OpenAndCheck(&code, nullptr, nullptr));
        } else {
            Open(file);
        }
        CRoute* back = nullptr;
        for (const auto& r : file.db->GetRoutes())
            if (r->GetDbId() == routeId)
                back = r.get();
        ASSERT_NE(back, nullptr);
        // Both rounds drop the cells from the route in memory; only the writable one also rewrites
        // the row, from 3 cells to 1.
        EXPECT_EQ(ItemIds(*back), std::vector<int32_t>{a});
        if (viewOnly)
            EXPECT_EQ(file.Tool(QStringLiteral("SELECT CellCount, hex(CellList)") + where), before);
        else
            EXPECT_EQ(file.Tool(QStringLiteral("SELECT CellCount, hex(CellList)") + where),
                      QStringLiteral("1|") + LittleEndianHex({a}));
        // Puts C back on routes for the next round. The reopen makes the cell objects read the
        // changed column, and the list is then refilled in the order A, B, C.
        file.Tool(QStringLiteral("UPDATE Tbl_Cell SET ToRoute = 1;"));
        Reopen(file);
        cells.clear();
        for (int32_t id : {a, int32_t(a + 1), c})
            cells.push_back(file.db->FindCell(id));
    }
}

TEST_F(RouteTest, ItemsMachinesAndPoints) {
    CBranch* second = AddBranch(*file.db, file.machine, BRANCH_POINT_1D, QStringLiteral("P2"));
    CDataCell* onSecond = AddCell(file, 1, QStringLiteral("D"), second);
    CDataCell* refused = AddCell(file, 1, QStringLiteral("E"));
    // With the value 2 the cell is not taken by AddItem, unlike the others, which were created
    // under the setting 1.
    refused->SetToRoute(2);
    auto route = CreateNewRoute(file.db.get(), QStringLiteral("R"));
    EXPECT_TRUE(route->AddItem(cells[0]));
    EXPECT_FALSE(route->AddItem(cells[0])) << "listed once";
    EXPECT_FALSE(route->AddItem(refused));
    EXPECT_TRUE(route->AddItem(onSecond));
    EXPECT_TRUE(route->AddItem(cells[1]));
    EXPECT_EQ(ItemIds(*route),
              (std::vector<int32_t>{cells[0]->GetId(), onSecond->GetId(), cells[1]->GetId()}));

    // The list goes in with an entry already in it. It comes back replaced, with each point once
    // and in the order the items first reach it: A, then D on P2, while B adds nothing new.
    std::vector<CBranch*> points{second};
    route->GetMeasPoints(points);
    EXPECT_EQ(points, (std::vector<CBranch*>{file.point, second}));
    EXPECT_TRUE(route->ContainsMachine(file.machine));
    EXPECT_FALSE(route->ContainsMachine(file.point));
    EXPECT_TRUE(route->ContainsMeasPoint(second));
    EXPECT_TRUE(route->ContainsItem(onSecond));

    EXPECT_TRUE(route->RemoveItem(onSecond));
    EXPECT_FALSE(route->RemoveItem(onSecond));
    // D was the only item on P2, so the point leaves the route with it.
    EXPECT_FALSE(route->ContainsMeasPoint(second));
    EXPECT_EQ(ItemIds(*route), (std::vector<int32_t>{cells[0]->GetId(), cells[1]->GetId()}));

    // An unsaved route's delete deletes nothing.
    EXPECT_TRUE(route->Delete());
    EXPECT_EQ(file.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Routes;")), QStringLiteral("0"));
}

TEST_F(RouteTest, TheSortMapAndTheParameterText) {
    auto route = CreateNewRoute(file.db.get(), QStringLiteral("S"));
    // -1 stands for a key without an entry. Setting a key twice keeps the later value, and erasing
    // a key that is already gone does no harm.
    EXPECT_EQ(route->LookupIntMapValue(5), -1);
    route->SetSortValue(5, 2);
    route->SetSortValue(5, 7);
    EXPECT_EQ(route->LookupIntMapValue(5), 7);
    route->EraseSortValue(5);
    route->EraseSortValue(5);
    EXPECT_EQ(route->LookupIntMapValue(5), -1);

    // Rows with the parameter texts: entries read in sort mode 0 are ignored, the later of two
    // entries wins, unreadable text gives mode 0.
    struct Case {
        const char* params;
        int mode;
        std::map<int, int> map;
    } const cases[] = {
        {"<RouteParamsXml><RouteSrt>0</RouteSrt><sort><idsrt><id>3</id><srt>1</srt></idsrt></sort></"
         "RouteParamsXml>",
         0,
         {}},
        {"<RouteParamsXml><RouteSrt>1</RouteSrt><sort><idsrt><id>3</id><srt>1</srt></idsrt>"
         "<idsrt><id>3</id><srt>4</srt></idsrt><idsrt><id>8</id></idsrt></sort></RouteParamsXml>",
         1,
         {{3, 4}, {8, 0}}},
        {"<RouteParamsXml><RouteSrt>1</RouteSrt><sort><idsrt><id>3", 0, {}},
        {"not xml at all", 0, {}},
        {"", 0, {}},
    };
    // In the second text, id 8 has no srt and is read as 0. The third is cut off after naming mode
    // 1, yet gives mode 0 and an empty map: nothing is kept from text that cannot be read whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        RouteRec rec;
        rec.Id = 77;
        rec.Params = QString::fromLatin1(c.params);
        // Built straight from a record, so no row with the id 77 has to exist.
        CRoute read(file.db.get(), rec);
        EXPECT_EQ(read.GetSortMode(), c.mode);
        EXPECT_EQ(read.GetSortMap(), c.map);
    }
}

} // namespace
