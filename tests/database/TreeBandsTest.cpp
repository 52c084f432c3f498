// Bands in force for tree items and the conversion of old band rows, on trees in memory and
// on a real file.
#include "model/tree/TreeBands.h"

#include "TracedSqliteDb.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

namespace {

// Builds a small tree in memory to check which bands apply to an item and where a band is found by
// its guid, then converts old band rows of a real file into bands of a branch. GiveBands fills an
// item from short guid and ignore pairs, and Guids reduces a result to its order of guids for
// comparison. BandCell keeps its bands in memory, and StoredBranch decides whether a store
// succeeds, so the tests control what the functions meet.
std::unique_ptr<BandXml> Band(const QString& guid, int ignore = 0) {
    auto b = std::make_unique<BandXml>();
    b->guid = guid;
    b->name = guid;
    b->ignore = ignore;
    return b;
}

void GiveBands(I_DB_TreeItem* item, std::initializer_list<std::pair<const char*, int>> bands) {
    std::vector<std::unique_ptr<BandXml>> list;
    for (const auto& [guid, ignore] : bands)
        list.push_back(Band(QString::fromLatin1(guid), ignore));
    item->SetBands(list);
}

QStringList Guids(const std::vector<std::unique_ptr<BandXml>>& list) {
    QStringList out;
    for (const auto& b : list)
        out << b->guid;
    return out;
}

// A cell with bands of its own, as the cell classes keep them.
class BandCell : public CDataCell {
public:
    explicit BandCell(I_Db* db) : CDataCell(db, nullptr) {}
    // Hands out copies, so callers cannot change the stored bands, and appends to out without
    // clearing it. Ignored bands come along only on request.
    void GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const override {
        for (int i = 0; i < bands.BandVect.GetCount(); ++i) {
            const BandXml* b = bands.BandVect.GetAt(i);
            if (b->ignore && !withIgnored)
                continue;
            auto copy = std::make_unique<BandXml>();
            b->CopyTo(copy.get());
            copy->branchId = -1;
            out.push_back(std::move(copy));
        }
    }
    BandsXml* GetBandsCopy() const override {
        auto* copy = new BandsXml;
        bands.CopyTo(copy);
        return copy;
    }
    void SetBands(const std::vector<std::unique_ptr<BandXml>>& list) override {
        // The new list replaces the old one. Each band is copied because the caller keeps
        // ownership of its list.
        bands.BandVect.RemoveAll();
        for (const auto& b : list) {
            auto* copy = new BandXml;
            b->CopyTo(copy);
            bands.BandVect.Add(copy);
        }
    }
    QString GetIgnoredInheritedBands() const override { return ignored; }
    BandsXml bands;
    QString ignored;
};

class TreeBands : public ::testing::Test {
protected:
    // Resulting tree: root 1, below it machines 2 and 4, point 3 under machine 2, and the cell 50
    // under the point.
    void SetUp() override {
        root.reset(new CBranch(&db, nullptr, 1));
        root->SetId(1);
        machine = Add(root.get(), 2, 2);
        point = Add(machine, 3, 3);
        otherMachine = Add(root.get(), 2, 4);
        cell = new BandCell(&db);
        cell->SetId(50);
        point->InsertChildSorted(cell);
    }
    CBranch* Add(CBranch* parent, int32_t type, int32_t id) {
        auto* b = new CBranch(&db, parent, type);
        b->SetId(id);
        parent->InsertChildSorted(b);
        return b;
    }
    // Declared before root so that it is destroyed after the tree whose items point to it.
    I_Db db{QStringLiteral("Bands"), nullptr};
    std::unique_ptr<CBranch> root;
    CBranch *machine, *point, *otherMachine;
    BandCell* cell;
};

} // namespace

TEST_F(TreeBands, IgnoredTextsOfAncestorsAndCellsSwitchInheritedBandsOff) {
    GiveBands(root.get(), {{"R", 0}});
    GiveBands(machine, {{"M1", 0}, {"M2", 0}, {"Mi", 1}});
    GiveBands(cell, {{"C", 0}, {"Cx", 1}});
    point->SetIgnoredInheritedBands(QStringLiteral("{M1}"));
    otherMachine->SetIgnoredInheritedBands(QStringLiteral("M2"));

    std::vector<std::unique_ptr<BandXml>> list;
    EXPECT_EQ(CollectInheritedBands(cell, list, 1, 0), 1);
    // Ancestors first, the root's at the front; M1 switched off by the point, Mi and Cx by
    // their own items; the other machine's text has no effect here.
    EXPECT_EQ(Guids(list), (QStringList{"R", "M2", "C"}));

    // The machine collected for itself with its switched-off band.
    list.clear();
    EXPECT_EQ(CollectInheritedBands(machine, list, 1, 0), 1);
    // M1 is back because the point that switches it off lies below the machine.
    EXPECT_EQ(Guids(list), (QStringList{"R", "M1", "M2", "Mi"}));

    // A guid that is part of a longer one in the text goes as well.
    cell->ignored = QStringLiteral("xxM2xx");
    list.clear();
    CollectInheritedBands(cell, list, 1, 0);
    EXPECT_EQ(Guids(list), (QStringList{"R", "C"}));

    I_DB_TreeItem* none = nullptr;
    EXPECT_EQ(CollectInheritedBands(none, list, 1, 0), 0);
}

TEST_F(TreeBands, BandFoundOnTheGrandparentLeavesItsBandsAlone) {
    // G sits in the middle so that both removing it and putting it back at the end would show in
    // the order.
    GiveBands(machine, {{"A", 0}, {"G", 0}, {"B", 0}});
    std::unique_ptr<BandXml> band;
    I_DB_TreeItem* owner = nullptr;
    ASSERT_EQ(TakeBandByGuid(cell, QStringLiteral("G"), band, owner), 1);
    EXPECT_EQ(owner, machine);
    EXPECT_EQ(band->guid, QStringLiteral("G"));
    std::vector<std::unique_ptr<BandXml>> stored;
    machine->GetBands(stored, true);
    EXPECT_EQ(Guids(stored), (QStringList{"A", "G", "B"}));
    // Out arguments already set are refused.
    EXPECT_EQ(TakeBandByGuid(cell, QStringLiteral("G"), band, owner), 0);

    std::unique_ptr<BandXml> found;
    // -1 is neither of the two answers, so the checks show that the call has set it.
    int inherited = -1;
    ASSERT_EQ(FindCellBand(cell, QStringLiteral("A"), found, inherited), 1);
    EXPECT_EQ(inherited, 1);
    GiveBands(cell, {{"own", 0}});
    found.reset();
    ASSERT_EQ(FindCellBand(cell, QStringLiteral("own"), found, inherited), 1);
    EXPECT_EQ(inherited, 0);
    found.reset();
    EXPECT_EQ(FindCellBand(cell, QStringLiteral("none"), found, inherited), 0);
}

namespace {

// A branch whose store the test answers.
class StoredBranch : public CBranch {
public:
    StoredBranch(I_Db* db, int32_t id) : CBranch(db, nullptr, 2) { SetId(id); }
    // Counts refused stores too and writes nothing to the file itself, so a change in
    // Tbl_CellBands is the conversion's own work.
    bool InsertIntoDb() override {
        ++stores;
        return storeOk;
    }
    bool storeOk = true;
    int stores = 0;
};

class BandConversion : public dbtest::SchemaFileTest {};

} // namespace

TEST_F(BandConversion, OldRowsBecomeXmlBandsOnceAndARefusedStoreKeepsThem) {
    // Rows 7 and 8 belong to branch 30, row 9 to a cell of the same id. The SELECT at the end
    // gives the tool some output to compare, since INSERT prints nothing.
    ASSERT_EQ(
        Tool(QStringLiteral(
            "INSERT INTO Tbl_CellBands(ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch) VALUES"
            "(7, 30, 'low', 4, 1.5, 10, 4, 1),(8, 30, 'high', 1, 10, 100, 2, 1),"
            "(9, 30, 'cell', 1, 0, 1, 1, 0); SELECT 'ok';")),
        QStringLiteral("ok"));
    StoredBranch refused(&m_Db, 30);
    refused.storeOk = false;
    std::map<int32_t, QString> map;
    // The rows may go only after the bands are stored; with the store refused all three are still
    // there.
    EXPECT_EQ(ConvertCellBands(&refused, &map), 0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellBands;")), QStringLiteral("3"));

    StoredBranch item(&m_Db, 30);
    map.clear();
    ASSERT_EQ(ConvertCellBands(&item, &map), 1);
    std::vector<std::unique_ptr<BandXml>> bands;
    item.GetBands(bands, true);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0]->name, QStringLiteral("low"));
    // The old codes are translated, not copied: row 7 with UnitType 4 and EvalType 4 gives unit 5
    // and detectTp 7, row 8 with 2 and 1 gives 4 and 1.
    EXPECT_EQ(bands[0]->unit, 5);
    EXPECT_EQ(bands[0]->detectTp, 7);
    EXPECT_EQ(bands[0]->min, 1.5);
    EXPECT_EQ(bands[1]->unit, 4);
    EXPECT_EQ(bands[1]->detectTp, 1);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[7], bands[0]->guid);
    EXPECT_EQ(map[8], bands[1]->guid);
    EXPECT_NE(bands[0]->guid, bands[1]->guid);
    // The branch's rows are gone, the cell's of the same id stays.
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(ID) FROM Tbl_CellBands;")), QStringLiteral("9"));

    // A second run finds no rows for the branch: it reports success, leaves the two bands and does
    // not store again, so stores stays 1.
    EXPECT_EQ(ConvertCellBands(&item, &map), 1);
    bands.clear();
    item.GetBands(bands, true);
    EXPECT_EQ(bands.size(), 2u);
    EXPECT_EQ(item.stores, 1);
    EXPECT_EQ(ConvertCellBands(&item, nullptr), 0);
}
