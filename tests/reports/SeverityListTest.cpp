// The severity list of the reports: the short names and the legend on the plant's levels
// renamed by the test, and the two checks on level lists and limit packs.
#include "ReportTestSupport.h"
#include "database/I_Db.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/SdsInt.h"
#include "reports/SeverityList.h"

#include <QMutexLocker>

namespace {

using reports_test::ParseReport;
using reports_test::PlantTest;

// The helpers work on m_db as it is when they are called, so a test changes the levels first and
// loads its list afterwards.
class SeverityListTest : public PlantTest {
protected:
    // The position decides the level: names[0] goes to ID 1, names[1] to ID 2. The names enter the
    // SQL text as they are, so they must hold no single quote and no placeholder such as %2.
    void Rename(const QStringList& names) {
        QString sql;
        for (int i = 0; i < names.size(); ++i)
            sql += QStringLiteral("UPDATE Tbl_Severity SET Name = '%1' WHERE ID = %2;").arg(names[i]).arg(i + 1);
        ReopenAfter(sql);
    }
    QStringList ShortNames() {
        std::vector<SeverityEntry> list;
        EXPECT_TRUE(LoadSeverityList(list, m_db.get()));
        QStringList names;
        for (const SeverityEntry& e : list)
            names << e.shortName;
        return names;
    }
    // A pack whose levels carry the ids in order.
    static std::unique_ptr<LimitsPack> Pack(std::initializer_list<int32_t> ids) {
        auto pack = std::make_unique<LimitsPack>();
        // The lock is released only after the pack has moved into the return value. The LimitsPack
        // stays at its place on the heap, so the mutex is still valid then.
        QMutexLocker lock(&pack->alarmId.GetLock());
        for (int32_t id : ids)
            pack->alarmId.Add(new SDS_INT(id));
        return pack;
    }
};

TEST_F(SeverityListTest, ShortNamesAreTheShortestPrefixesThatDifferWithoutCase) {
    struct Case {
        QStringList names;
        QStringList shortNames;
    };
    // One length serves the whole list. "Alert" and "Alarm" still agree at "Al", so three letters
    // are used and "Danger" becomes "Dan" too. In the second row an exact comparison would stop at
    // one letter, as "a" and "A" differ. In the third one letter is enough, yet "Ok" stays whole.
    const Case cases[] = {
        {{"Ok", "Alert", "Alarm", "Danger"}, {"Ok", "Ale", "Ala", "Dan"}},
        {{"Ok", "alarm", "Alert", "Danger"}, {"Ok", "ala", "Ale", "Dan"}},
        {{"Ok", "Warning", "Alert", "Danger"}, {"Ok", "W", "A", "D"}},
    };
    for (const Case& c : cases) {
        Rename(c.names);
        EXPECT_EQ(ShortNames(), c.shortNames) << c.names.join(u',').toStdString();
    }
    std::vector<SeverityEntry> list;
    ASSERT_TRUE(LoadSeverityList(list, m_db.get()));
    // The database still holds the last row's names, so id 3 is "Alert" and its short name "A" is
    // returned. An unknown id gives an empty text.
    EXPECT_EQ(FindSeverityName(list, 3), QStringLiteral("A"));
    EXPECT_EQ(FindSeverityName(list, 99), QString());
}

TEST_F(SeverityListTest, LegendListsEveryLevelWithItsShortName) {
    Rename({"Ok", "Alert", "Alarm", "Danger"});
    std::vector<SeverityEntry> list;
    ASSERT_TRUE(LoadSeverityList(list, m_db.get()));
    QString legend;
    ASSERT_TRUE(FormatSeverityLegend(list, legend));
    const QJsonArray paragraphs = ParseReport(legend).value(QStringLiteral("paragraphs")).toArray();
    ASSERT_EQ(paragraphs.size(), 1);
    EXPECT_EQ(paragraphs[0].toString(), QStringLiteral("( Ok - Ok, Alert - Ale, Alarm - Ala, Danger - Dan )"));

    Rename({"Ok", "Warning", "<Danger>", "D&D"});
    // The list is used again without clearing. The exact legend below shows that loading replaces
    // the old entries and does not append to them.
    ASSERT_TRUE(LoadSeverityList(list, m_db.get()));
    ASSERT_TRUE(FormatSeverityLegend(list, legend));
    // The short name is cut from the plain name and escaped afterwards. Cutting the escaped form
    // would give "&" in place of "<".
    EXPECT_EQ(ParseReport(legend).value(QStringLiteral("paragraphs")).toArray().at(0).toString(),
              QStringLiteral("( Ok - Ok, Warning - W, <Danger> - <, D&D - D )"));
    EXPECT_FALSE(legend.contains(QStringLiteral("<Danger>")));
}

TEST_F(SeverityListTest, NoLevelsGiveAnEmptyList) {
    // The entry put in beforehand shows that a failed load empties the list and leaves no old
    // levels behind. Both a null database and a table without rows count as failure.
    std::vector<SeverityEntry> list{{1, "x", "x"}};
    EXPECT_FALSE(LoadSeverityList(list, nullptr));
    EXPECT_TRUE(list.empty());
    ReopenAfter(QStringLiteral("DELETE FROM Tbl_Severity;"));
    list.push_back({1, "x", "x"});
    EXPECT_FALSE(LoadSeverityList(list, m_db.get()));
    EXPECT_TRUE(list.empty());
}

TEST_F(SeverityListTest, LimitLevelsMustRiseInSeverity) {
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P2", "Pump DE H"}));
    ASSERT_NE(cell, nullptr);
    // The plant's ids 1 to 4 rise in severity; 77 is no level.
    struct Case {
        std::initializer_list<int32_t> ids;
        int ascending;
    };
    // Equal neighbours do not rise, while a single id or none at all passes. The unknown 77 is
    // skipped and its neighbours are compared with each other: {1, 77, 2} checks 1 against 2 and
    // passes, {2, 77, 1} checks 2 against 1 and fails.
    const Case cases[] = {
        {{1, 3, 2}, 0}, {{1, 1}, 0}, {{3}, 1}, {{}, 1}, {{1, 77, 2}, 1}, {{2, 77, 1}, 0}, {{1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreLimitSeveritiesAscending(Pack(c.ids).get(), cell), c.ascending) << c.ids.size();
    // A missing pack gives 0, unlike the empty pack above, which gives 1.
    EXPECT_EQ(AreLimitSeveritiesAscending(nullptr, cell), 0);
    EXPECT_EQ(AreLimitSeveritiesAscending(Pack({1, 2}).get(), nullptr), 0);
}

TEST_F(SeverityListTest, NamePrefixesCompareExactly) {
    auto levels = [](std::initializer_list<const char*> names) {
        std::vector<SeverityRec> list;
        for (const char* name : names)
            list.push_back(SeverityRec{1, int32_t(list.size() + 1), QString::fromUtf8(name), 0, 0});
        return list;
    };
    const std::vector<SeverityRec> alarm = levels({"Alarm", "Alert"});
    // Two letters give "Al" twice, three give "Ala" and "Ale". At zero or below the prefixes are
    // empty and therefore equal.
    EXPECT_FALSE(AreNamePrefixesUnique(&alarm, 2));
    EXPECT_TRUE(AreNamePrefixesUnique(&alarm, 3));
    EXPECT_FALSE(AreNamePrefixesUnique(&alarm, 0));
    EXPECT_FALSE(AreNamePrefixesUnique(&alarm, -4));
    const std::vector<SeverityRec> nested = levels({"Dan", "Danger"});
    // A length beyond a name takes the whole name, so "Dan" and "Danger" differ.
    EXPECT_TRUE(AreNamePrefixesUnique(&nested, 50));
    const std::vector<SeverityRec> cased = levels({"alarm", "Alarm"});
    // The exact check tells "a" from "A" at the first letter. The severity check ignores case and
    // finds both names equal over all five letters.
    EXPECT_TRUE(AreNamePrefixesUnique(&cased, 1));
    EXPECT_FALSE(AreSeverityPrefixesUnique(&cased, 5));
    const std::vector<SeverityRec> none;
    // Without a pair to compare nothing can clash, so an empty list and a null one pass even at
    // length 0.
    EXPECT_TRUE(AreNamePrefixesUnique(&none, 0));
    EXPECT_TRUE(AreNamePrefixesUnique(nullptr, 0));
}

} // namespace
