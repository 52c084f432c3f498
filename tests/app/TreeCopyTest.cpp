// The copy engine on the fixture plant: copies into the same database and into a second file,
// checked in the files after reopening; the finishing passes for bands, ignored bands, limit
// packs and pictures; the periodic commit; the move into another database with its failures.
#include "TreeCopyTestSupport.h"
#include "app/tree/DBTree.h"
#include "database/I_Db.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreeXml.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace {

using copytest::At;
using copytest::BoxAnswerer;
using copytest::CellAt;
using copytest::Child;
using copytest::ChildNames;
using copytest::CopyFixture;
using copytest::DataCount;
using copytest::RecordingProgress;
using copytest::TargetDb;
using treetest::CountRows;

std::unique_ptr<BandXml> Band(const QString& guid, const QString& name) {
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = name;
    band->min = 10;
    band->max = 100;
    return band;
}

void SetOwnBands(I_DB_TreeItem* item, std::initializer_list<std::pair<const char*, const char*>> bands) {
    std::vector<std::unique_ptr<BandXml>> list;
    for (const auto& [guid, name] : bands)
        list.push_back(Band(QString::fromUtf8(guid), QString::fromUtf8(name)));
    item->SetBands(list);
    ASSERT_TRUE(item->InsertIntoDb());
}

std::vector<std::unique_ptr<BandXml>> OwnBands(const I_DB_TreeItem* item) {
    std::vector<std::unique_ptr<BandXml>> list;
    if (item)
        item->GetBands(list, true);
    return list;
}

void GivePack(CDataCell* cell, const QString& band, const std::vector<int32_t>& levels) {
    auto pack = std::make_unique<LimitsPack>();
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->guid = QStringLiteral("pack-1");
    pack->bandGuid = band;
    for (double limit : {1.0, 2.0})
        pack->limits.Add(new SDS_DOUBLE(limit));
    for (int32_t id : levels)
        pack->alarmId.Add(new SDS_INT(id));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(std::move(pack));
    cell->AdoptLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
}

std::vector<LimitsPackPtr> Packs(const CDataCell* cell) {
    std::vector<LimitsPackPtr> packs;
    if (cell)
        cell->GetLimitPacks(packs, true);
    return packs;
}

// A small real picture: the database keeps pictures as PNG.
QByteArray Picture(QRgb colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The rows of the table as the sqlite3 tool prints them in id order, without the columns that
// take the time of writing and with the new GUIDs of copied packs and bands blanked.
// What the sqlite3 tool prints for the statement on the file.
QString SqliteOutput(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    sqlite.waitForFinished(10000);
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

QString TableRows(const QString& file, const QString& table) {
    const auto run = [&file](const QString& sql) { return SqliteOutput(file, sql); };
    const QString columns = run(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('%1') "
                                               "WHERE name NOT IN ('Modified');")
                                    .arg(table));
    if (columns.isEmpty())
        return {};
    static const QRegularExpression guid(QStringLiteral("<guid>[^<]*</guid>"));
    return run(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, table))
        .replace(guid, QStringLiteral("<guid/>"));
}

class TreeCopyTest : public CopyFixture {
protected:
    // The move task run directly, from the plant's tree to the target's root.
    TreeMoveJob MoveToTargetRoot(std::vector<I_DB_TreeItem*> items) {
        TreeMoveJob job;
        job.targetParent = targetRoot;
        job.target = targetRoot;
        job.items = std::move(items);
        job.sourceTree = tree;
        CDBTree::RunMoveTask(targetTree, job);
        return job;
    }
    // The paste task run directly on one target, as the paste command's worker runs it.
    TreeCopyJob Paste(std::vector<I_DB_TreeItem*> sources, I_DB_TreeItem* under, bool copyData,
                      CDBTree* reporter = nullptr) {
        m_sources = std::move(sources);
        TreeCopyJob job;
        job.sources = &m_sources;
        job.target = under;
        job.copyData = copyData;
        CDBTree::RunPasteTask(reporter, job);
        return job;
    }
    // The target made anew on the small disk in the folder, in its window, with an empty log
    // that each commit has to grow; the disk fills at the next commit.
    void PutTargetOnASmallDisk(const testsupport::TempFolder& folder) {
        target->CloseDatabase();
        targetPath = folder.file(QStringLiteral("target.vxb"));
        target = TargetDb::Open(targetPath);
        ASSERT_TRUE(target && target->GetTreeRoot());
        targetRoot = dynamic_cast<CBranch*>(target->GetTreeRoot());
        OpenTargetWindow();
        ExpandAll();
        target->CSqliteDb::Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        m_filler = folder.file(QStringLiteral("filler"));
        target->onCommit = [this] {
            if (!m_full)
                m_full = testsupport::FillUp(m_filler);
        };
    }
    std::vector<I_DB_TreeItem*> m_sources;
    QString m_filler;
    bool m_full = false;
};

TEST_F(TreeCopyTest, NestedSelectionCopiesTheMachineOnceWithItsWholeSubtree) {
    const int treeRows = CountRows(targetPath, QStringLiteral("Tbl_Tree"));
    const int cellRows = CountRows(targetPath, QStringLiteral("Tbl_Cell"));
    TreeCopyJob job = Paste({plant.overall, plant.pump, plant.p1H}, targetRoot, false);
    EXPECT_EQ(job.result, 1);
    ASSERT_EQ(job.createdCopies.size(), 1u);
    EXPECT_EQ(job.createdCopies[0]->GetName(), QStringLiteral("Pump"));

    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Tree")), treeRows + 4);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Cell")), cellRows + 7);
    I_DB_TreeItem* pump = Child(again->GetTreeRoot(), QStringLiteral("Pump"));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(ChildNames(again->GetTreeRoot()), QStringList{QStringLiteral("Pump")});
    EXPECT_EQ(ChildNames(pump), (QStringList{"1H", "2V", "Hit"}));
    EXPECT_EQ(ChildNames(Child(pump, QStringLiteral("1H"))),
              (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
    // The copied points joined the copied machine's group of the same name.
    std::unique_ptr<GroupsXml> groups = dynamic_cast<CBranch*>(pump)->GetGroupsCopy();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->GroupVect.GetCount(), 1);
    GroupXml* group = groups->GroupVect.GetAt(0);
    EXPECT_EQ(group->GroupName, QStringLiteral("G1"));
    std::vector<int32_t> members;
    for (int i = 0; i < group->MPoints.GetCount(); ++i)
        members.push_back(group->MPoints.GetAt(i)->iVal);
    EXPECT_EQ(members, (std::vector<int32_t>{Child(pump, QStringLiteral("1H"))->GetId(),
                                             Child(pump, QStringLiteral("2V"))->GetId()}));
    again->CloseDatabase();
}

TEST_F(TreeCopyTest, CopyJobOfAnInnerItemRecreatesItsAncestorsAlone) {
    TreeCopyJob job;
    job.pairs = {{plant.p1H, targetRoot}};
    job.copyData = true;
    EXPECT_EQ(tree->RunCopyJob(job), 1);
    ASSERT_EQ(job.createdCopies.size(), 1u);
    EXPECT_EQ(job.createdCopies[0]->GetName(), QStringLiteral("1H"));
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(again->GetTreeRoot()), QStringList{QStringLiteral("North")});
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North"})), QStringList{QStringLiteral("Pump")});
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North", "Pump"})), QStringList{QStringLiteral("1H")});
    EXPECT_EQ(DataCount(CellAt(again->GetTreeRoot(), {"North", "Pump", "1H", "Overall"})), 3u);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Cell")), 4);
    again->CloseDatabase();
}

TEST_F(TreeCopyTest, BandsGetNewIdsAndIgnoredIdsFollowThemInTheSameDatabase) {
    SetOwnBands(plant.north, {{"north-band", "N"}});
    SetOwnBands(plant.pump, {{"pump-a", "A"}, {"pump-b", "B"}});
    plant.overall->SetIgnoredInheritedBands(QStringLiteral("pump-a;north-band;"));
    ASSERT_TRUE(plant.overall->InsertIntoDb());

    TreeCopyJob job = Paste({plant.pump}, plant.south, false);
    ASSERT_EQ(job.result, 1);
    const int32_t copyId = job.createdCopies.at(0)->GetId();
    const int32_t pumpId = plant.pump->GetId();

    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_DB_TreeItem* copy = again->GetTreeRoot()->FindItem(copyId, TREE_ITEM_BRANCH);
    ASSERT_NE(copy, nullptr);
    auto bands = OwnBands(copy);
    ASSERT_EQ(bands.size(), 2u);
    QString newA;
    for (const auto& band : bands) {
        EXPECT_NE(band->guid, QStringLiteral("pump-a"));
        EXPECT_NE(band->guid, QStringLiteral("pump-b"));
        EXPECT_FALSE(band->guid.contains(QLatin1Char('{')) || band->guid.contains(QLatin1Char('}')));
        EXPECT_EQ(band->guid.size(), 36);
        if (band->name == QStringLiteral("A"))
            newA = band->guid;
    }
    ASSERT_FALSE(newA.isEmpty());
    EXPECT_NE(bands[0]->guid, bands[1]->guid);
    // The source keeps its own.
    auto source = OwnBands(again->GetTreeRoot()->FindItem(pumpId, TREE_ITEM_BRANCH));
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[0]->guid, QStringLiteral("pump-a"));
    CDataCell* overall = CellAt(copy, {"1H", "Overall"});
    ASSERT_NE(overall, nullptr);
    EXPECT_EQ(overall->GetIgnoredInheritedBands(), newA + QLatin1Char(';'));
    again->CloseDatabase();
}

// The spectrum cell's pack refers to a band of the site above the copied point.
class LimitQuestionTest : public TreeCopyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LimitQuestionTest, PackWithAForeignBandAsksOnceForTheCell) {
    const bool yes = GetParam();
    SetOwnBands(plant.north, {{"north-band", "Gear"}});
    GivePack(plant.spec1H, QStringLiteral("north-band"), {plant.Level(0), plant.Level(1), plant.Level(2)});
    // A second pack on the same band: the answer holds for it, no second question.
    {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        for (const LimitsPackPtr& p : Packs(plant.spec1H))
            packs.push_back(CopyLimitsPack(*p));
        packs.push_back(CopyLimitsPack(*packs.front()));
        plant.spec1H->AdoptLimitPacks(packs);
        ASSERT_TRUE(plant.spec1H->InsertIntoDb());
    }
    RecordingProgress progress;
    tree->SetProgressWindow(&progress);
    std::vector<QString> asked;
    {
        BoxAnswerer answer(yes ? QMessageBox::Yes : QMessageBox::No);
        TreeCopyJob job = Paste({plant.p1H}, targetRoot, true, tree);
        EXPECT_EQ(job.result, 1);
        QTest::qWait(10);
        asked = answer.texts;
    }
    tree->SetProgressWindow(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QStringLiteral("Copied Limits Pack has a link to non copied band. You can create "
                                       "local copy. If no, Limits Pack can't be copied."));
    // Yes copies every pack: the copies keep their severities; No re-evaluates them.
    EXPECT_EQ(progress.Saw(QStringLiteral("Evaluating")), !yes);

    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    CDataCell* spec = CellAt(again->GetTreeRoot(), {"1H", "Spectrum"});
    CDataCell* overall = CellAt(again->GetTreeRoot(), {"1H", "Overall"});
    ASSERT_TRUE(spec && overall);
    const std::vector<LimitsPackPtr> packs = Packs(spec);
    auto bands = OwnBands(spec);
    if (yes) {
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0]->name, QStringLiteral("Gear(copy)"));
        EXPECT_NE(bands[0]->guid, QStringLiteral("north-band"));
        ASSERT_EQ(packs.size(), 2u);
        for (const LimitsPackPtr& pack : packs)
            EXPECT_EQ(pack->bandGuid, bands[0]->guid);
        EXPECT_NE(packs[0]->guid, QStringLiteral("pack-1"));
        EXPECT_EQ(overall->GetSeverityId(), plant.overall->GetSeverityId());
    } else {
        EXPECT_TRUE(packs.empty());
        EXPECT_TRUE(bands.empty());
        // The evaluation wrote the copies' severities anew: no limits, no alarm state.
        EXPECT_NE(overall->GetSeverityId(), plant.overall->GetSeverityId());
    }
    again->CloseDatabase();
}

INSTANTIATE_TEST_SUITE_P(Answers, LimitQuestionTest, ::testing::Bool());

TEST(MatchSeverityLevelTest, LevelOfTheSameNumberOrTheNearestEnd) {
    std::vector<SeverityRec> levels;
    for (int n = 1; n <= 4; ++n) {
        SeverityRec level;
        level.Id = 10 + n;
        level.Severity = n;
        levels.push_back(level);
    }
    struct Case {
        int32_t number;
        int32_t id;
    };
    for (const Case& c : {Case{6, 14}, Case{0, 11}, Case{-3, 11}, Case{3, 13}, Case{1, 11}, Case{4, 14}}) {
        SeverityRec source;
        source.Severity = c.number;
        EXPECT_EQ(MatchSeverityLevel(source, levels), c.id) << c.number;
    }
    // A gap in the numbers gives the first level.
    std::vector<SeverityRec> gapped = {levels[0], levels[3]};
    SeverityRec two;
    two.Severity = 2;
    EXPECT_EQ(MatchSeverityLevel(two, gapped), 11);
    EXPECT_EQ(MatchSeverityLevel(two, {}), -1);
}

TEST_F(TreeCopyTest, PackLevelsAreTranslatedIntoTheTargetsLevelsByNumber) {
    // The pack of a cell bound to no band: no question, its levels by number in the target.
    std::vector<SeverityRec> source = plant.db->GetSeverityLevels();
    std::vector<SeverityRec> levels = target->GetSeverityLevels();
    ASSERT_GE(source.size(), 2u);
    ASSERT_FALSE(levels.empty());
    GivePack(plant.overall, QString(), {source.front().Id, source.back().Id});
    TreeCopyJob job = Paste({plant.overall}, targetRoot, true);
    ASSERT_EQ(job.result, 1);
    SeverityRec first = source.front(), last = source.back();
    const std::vector<int32_t> expected = {MatchSeverityLevel(first, levels),
                                           MatchSeverityLevel(last, levels)};
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    const std::vector<LimitsPackPtr> packs = Packs(CellAt(again->GetTreeRoot(), {"Overall"}));
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), expected);
    EXPECT_TRUE(packs[0]->bandGuid.isEmpty());
    again->CloseDatabase();
}

TEST_F(TreeCopyTest, PasteWithoutDataResetsSeveritiesAndLabelsAndEvaluatesOnlyWhenNeeded) {
    plant.pump->SetSeverityId(plant.Level(2));
    ASSERT_TRUE(plant.db->StoreBranch(plant.pump));
    RecordingProgress progress;
    tree->SetProgressWindow(&progress);
    TreeCopyJob one = Paste({plant.pump}, plant.south, false, tree);
    // All packs copied (there are none): the single-target paste does not evaluate.
    EXPECT_FALSE(progress.Saw(QStringLiteral("Evaluating")));

    // Under two targets the copies are evaluated.
    std::vector<I_DB_TreeItem*> sources = {plant.fan};
    TreeCopyJob multi;
    multi.sources = &sources;
    multi.target = plant.south;
    multi.targets = {plant.south, plant.north};
    CDBTree::RunMultiPasteTask(tree, multi);
    tree->SetProgressWindow(nullptr);
    EXPECT_EQ(multi.result, 1);
    EXPECT_EQ(
        std::count_if(multi.createdCopies.begin(), multi.createdCopies.end(), [](auto* c) { return c; }), 2);
    EXPECT_TRUE(progress.Saw(QStringLiteral("Evaluating")));

    const int32_t copyId = one.createdCopies.at(0)->GetId();
    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_DB_TreeItem* copy = again->GetTreeRoot()->FindItem(copyId, TREE_ITEM_BRANCH);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSeverityId(), 0);
    EXPECT_EQ(Child(copy, QStringLiteral("1H"))->GetSeverityId(), 0);
    std::vector<CDataCell*> cells;
    copy->CollectCells(cells);
    ASSERT_EQ(cells.size(), 7u);
    for (CDataCell* cell : cells) {
        EXPECT_EQ(cell->GetSeverityId(), -1) << cell->GetName().toStdString();
        EXPECT_EQ(DataCount(cell), 0u);
    }
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"South"})), (QStringList{"Press", "Pump", "Fan"}));
    again->CloseDatabase();
}

TEST_F(TreeCopyTest, OnlyWithDataKeepsNoPointOrMachineWithoutDataInTheRange) {
    TreeCopyJob job;
    job.pairs = {{plant.north, targetRoot}, {plant.south, targetRoot}};
    job.copyData = true;
    job.onlyWithData = true;
    // Only the third value of Overall lies in the range; the spectrum and Env hold none there.
    job.from = treetest::At(100);
    job.to = treetest::At(200);
    CDBTree::RunCopyToDatabaseTask(nullptr, job);
    EXPECT_EQ(job.result, 1);

    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(again->GetTreeRoot()), QStringList{QStringLiteral("North")});
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North"})), QStringList{QStringLiteral("Pump")});
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North", "Pump"})), QStringList{QStringLiteral("1H")});
    CDataCell* overall = CellAt(again->GetTreeRoot(), {"North", "Pump", "1H", "Overall"});
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North", "Pump", "1H"})),
              QStringList{QStringLiteral("Overall")});
    EXPECT_EQ(DataCount(overall), 1u);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Cell")), 1);
    again->CloseDatabase();
}

TEST_F(TreeCopyTest, EveryFiftiethItemCommitsAndBeginsATransaction) {
    // The pump is 11 items: from 49 on the 50th is its first; from 95 the 100th its fifth.
    for (uint64_t start : {49u, 95u}) {
        g_TreeCopyItemCount = start;
        target->commits = 0;
        ASSERT_TRUE(target->BeginTransaction());
        TreeCopyJob job;
        TreeCopyMap map;
        I_DB_TreeItem* copy = nullptr;
        ASSERT_TRUE(CopyTreeItem(targetRoot, plant.pump, copy, map, job, nullptr, 0, 1, false, QString()));
        EXPECT_EQ(target->commits, 1) << start;
        EXPECT_TRUE(target->IsInTransaction());
        EXPECT_EQ(g_TreeCopyItemCount.load(), start + 11);
        target->CommitTransaction();
    }
}

// The reads of another database share one read transaction of it from item to item; it ends
// before the target commits and when the copy is done, and a move ends it with each item.
TEST_F(TreeCopyTest, SourceReadsShareATransactionThatEndsAtEachCommitAndWithTheCopy) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        int branches = 0;
        int keptAtBranch = 0;
        int keptAtCommit = 0;
        target->onInsertBranch = [&](CBranch*) {
            // The first branch comes before any read of the source.
            if (++branches > 1 && plant.db->IsInTransaction())
                ++keptAtBranch;
        };
        target->onCommit = [&] {
            if (plant.db->IsInTransaction())
                ++keptAtCommit;
        };
        // The 50th item falls inside the copy.
        g_TreeCopyItemCount = 45;
        target->commits = 0;
        ASSERT_TRUE(target->BeginTransaction());
        TreeCopyJob job;
        job.copyData = true;
        job.move = move;
        TreeCopyMap map;
        I_DB_TreeItem* copy = nullptr;
        ASSERT_TRUE(CopyTreeItem(targetRoot, plant.north, copy, map, job, nullptr, 0, 1, true, QString()));
        EXPECT_FALSE(plant.db->IsInTransaction());
        EXPECT_GE(target->commits, 1);
        EXPECT_EQ(keptAtCommit, 0);
        EXPECT_GT(branches, 2);
        if (move)
            EXPECT_EQ(keptAtBranch, 0);
        else
            EXPECT_GT(keptAtBranch, 0);
        target->onInsertBranch = nullptr;
        target->onCommit = nullptr;
        ASSERT_TRUE(target->CommitTransaction());
    }
    // Nothing holds the source file: another program writes it at once.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {plant.path, QStringLiteral("PRAGMA busy_timeout=0; BEGIN IMMEDIATE; COMMIT;")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

TEST_F(TreeCopyTest, ImageAlreadyInTheTargetIsReused) {
    tImage image;
    image.Name = QStringLiteral("pump.png");
    image.Type = 1;
    image.Bytes = Picture(qRgb(200, 10, 10));
    image.ByteSize = image.Bytes.size();
    tImage there = image;
    // Another image first, so that the ids of the two files differ.
    tImage other = image;
    ASSERT_TRUE(plant.db->SaveImage(&image));
    other.Name = QStringLiteral("other.png");
    other.Bytes = Picture(qRgb(10, 200, 10));
    other.ByteSize = other.Bytes.size();
    ASSERT_TRUE(target->SaveImage(&other));
    ASSERT_TRUE(target->SaveImage(&there));
    ASSERT_NE(there.Id, image.Id);
    plant.pump->SetIconId(image.Id);
    ASSERT_TRUE(plant.db->StoreBranch(plant.pump));
    const int images = CountRows(targetPath, QStringLiteral("Tbl_Images"));

    TreeCopyJob job = Paste({plant.pump}, targetRoot, false);
    ASSERT_EQ(job.result, 1);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Images")), images);
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(At(again->GetTreeRoot(), {"Pump"})->GetIconId(), there.Id);
    again->CloseDatabase();
}

// Notes, marks, references, bands, packs and pictures for the whole copy.
class WholeCopyTest : public TreeCopyTest, public ::testing::WithParamInterface<int> {
protected:
    void Prepare() {
        SetOwnBands(plant.pump, {{"pump-a", "A"}});
        plant.spec2V->SetIgnoredInheritedBands(QStringLiteral("pump-a;"));
        ASSERT_TRUE(plant.spec2V->InsertIntoDb());
        GivePack(plant.spec1H, QStringLiteral("pump-a"), {plant.Level(0), plant.Level(1), plant.Level(2)});
        tImage image;
        image.Name = QStringLiteral("pump.png");
        image.Bytes = Picture(qRgb(20, 30, 240));
        image.ByteSize = image.Bytes.size();
        ASSERT_TRUE(plant.db->SaveImage(&image));
        plant.pump->SetIconId(image.Id);
        ASSERT_TRUE(plant.db->StoreBranch(plant.pump));
        TreeNoteRec note;
        note.text = QStringLiteral("bearing noise");
        ASSERT_TRUE(plant.db->SaveTreeNoteCached(plant.pump, note));
        TreeMarkRec mark;
        mark.Name = QStringLiteral("Mark");
        mark.Value = 12.5;
        ASSERT_TRUE(plant.db->SaveTreeMark(plant.pump, mark));
        ASSERT_TRUE(plant.overall->SaveNote(0, SYSTEMTIME{2024, 3, 5, 1, 8, 0, 0, 0}, QStringLiteral("oil")));
        ASSERT_TRUE(plant.overall->SaveRefValues({treetest::StaticValue(0, 7.5)}));
        RefSpec reference;
        reference.Defined = 1;
        reference.StepHz = 2.5;
        reference.lines.Add(new SDS_FLOAT(3.f));
        ASSERT_TRUE(plant.spec1H->SaveRefXml(reference));
    }
};

TEST_P(WholeCopyTest, CopyIntoANewFileCarriesEverythingOfTheItem) {
    Prepare();
    // As the support exchange drives it: a transaction, the copy, the passes, the commit.
    TreeCopyJob job;
    job.copyData = true;
    job.selectionMode = GetParam();
    job.from = treetest::At(30);
    job.to = treetest::At(130);
    job.time = treetest::At(61);
    ASSERT_TRUE(target->BeginTransaction());
    TreeCopyMap map;
    I_DB_TreeItem* copy = nullptr;
    ASSERT_TRUE(CopyTreeItem(targetRoot, plant.pump, copy, map, job, nullptr, 0, 1, true, QString()));
    ASSERT_TRUE(CopyItemImages(map, plant.db.get(), target.get()));
    int notAll = 0;
    ASSERT_TRUE(FinishCopiedItems(map, targetRoot, notAll));
    EXPECT_EQ(notAll, 0);
    ASSERT_TRUE(target->CommitTransaction());

    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    I_DB_TreeItem* pump = At(again->GetTreeRoot(), {"Pump"});
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Tree")), 1 + 4);
    EXPECT_EQ(CountRows(targetPath, QStringLiteral("Tbl_Cell")), 7);
    // Bands with new ids; the ignored list and the pack follow the new id.
    auto bands = OwnBands(pump);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NE(bands[0]->guid, QStringLiteral("pump-a"));
    EXPECT_EQ(CellAt(pump, {"2V", "Spectrum"})->GetIgnoredInheritedBands(),
              bands[0]->guid + QLatin1Char(';'));
    CDataCell* spec = CellAt(pump, {"1H", "Spectrum"});
    ASSERT_EQ(Packs(spec).size(), 1u);
    EXPECT_EQ(Packs(spec)[0]->bandGuid, bands[0]->guid);
    // The picture, the notes, the mark and the references.
    tImage image;
    ASSERT_GT(pump->GetIconId(), 0);
    ASSERT_TRUE(again->ReadImage(pump->GetIconId(), &image));
    EXPECT_EQ(QImage::fromData(image.Bytes).pixel(1, 1), qRgb(20, 30, 240));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(again->ReadTreeNotes(pump, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, QStringLiteral("bearing noise"));
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(again->ReadTreeMarks(pump, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Name, QStringLiteral("Mark"));
    EXPECT_DOUBLE_EQ(marks[0].Value, 12.5);
    CDataCell* overall = CellAt(pump, {"1H", "Overall"});
    std::vector<TreeNoteRec> cellNotes;
    ASSERT_TRUE(again->ReadCellNotes(overall, cellNotes));
    ASSERT_EQ(cellNotes.size(), 1u);
    EXPECT_EQ(cellNotes[0].text, QStringLiteral("oil"));
    std::vector<MeasValue> reference;
    ASSERT_TRUE(overall->LoadRefValues(reference));
    ASSERT_EQ(reference.size(), 1u);
    double main = 0;
    ASSERT_TRUE(GetMeasValueComponent(reference[0], 0, main));
    EXPECT_DOUBLE_EQ(main, 7.5);
    std::unique_ptr<RefSpec> refSpec;
    ASSERT_TRUE(spec->LoadRefSpec(refSpec));
    EXPECT_DOUBLE_EQ(refSpec->StepHz, 2.5);
    // Mode 0: the values at 60 s and 120 s, not the spectrum of 0 s; mode 1: the nearest of each.
    if (GetParam() == 0) {
        EXPECT_EQ(DataCount(overall), 2u);
        EXPECT_EQ(DataCount(spec), 0u);
    } else {
        EXPECT_EQ(DataCount(overall), 1u);
        EXPECT_EQ(DataCount(spec), 1u);
    }
    again->CloseDatabase();
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeCopyTest, ::testing::Values(0, 1));

TEST_F(TreeCopyTest, MoveIntoAnotherDatabaseDeletesOnlyWhatWasCopied) {
    AddTargetSite(QStringLiteral("Site"));
    OpenTargetWindow();
    // A machine whose branch id is that of a cell, refused by the target.
    CBranch* refused = plant.AddBranch(plant.north, BRANCH_MACHINE, QStringLiteral("Refused"));
    CDataCell* twin = plant.db->FindCell(refused->GetId());
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetParent(), refused);
    const int32_t twinId = twin->GetId();
    const QString twinName = twin->GetName();
    target->refusedName = QStringLiteral("Refused");
    tree->ReloadRows();
    ExpandAll();

    RecordingProgress progress;
    targetTree->SetProgressWindow(&progress);
    const TreeMoveJob job = MoveToTargetRoot({twin, refused, plant.fan});
    targetTree->SetProgressWindow(nullptr);
    EXPECT_EQ(job.result, 0);
    // No copy is a cell with packs: no evaluation.
    EXPECT_FALSE(progress.Saw(QStringLiteral("Evaluating")));
    // The twin cell moved; the refused machine stays, and the later fan was not copied.
    EXPECT_EQ(plant.db->FindCell(twinId), nullptr);
    EXPECT_EQ(plant.db->FindTreeItem(twinId), refused);
    EXPECT_EQ(Child(plant.north, QStringLiteral("Refused")), refused);
    EXPECT_EQ(Child(plant.north, QStringLiteral("Fan")), plant.fan);
    EXPECT_GE(tree->RowOfItem(refused), 0);
    EXPECT_TRUE(tree->RowIndexMatches());
    EXPECT_EQ(ChildNames(targetRoot), (QStringList{QStringLiteral("Site"), twinName}));
    ASSERT_EQ(targetRoot->GetChildCount(), 2u);
    EXPECT_GE(targetTree->RowOfItem(targetRoot->GetChild(1)), 0);
    EXPECT_TRUE(targetTree->RowIndexMatches());

    std::unique_ptr<DB_SQLite> source = ReopenPlant();
    ASSERT_TRUE(source);
    EXPECT_NE(source->GetTreeRoot()->FindItem(twinId, TREE_ITEM_BRANCH), nullptr);
    EXPECT_EQ(source->GetTreeRoot()->FindItem(twinId, TREE_ITEM_DATA_CELL), nullptr);
    source->CloseDatabase();
}

// A move into a file on a disk that is full when the target commits: the point stays in the
// source, in its file with its data and in its tree.
TEST_F(TreeCopyTest, AMoveWhoseTargetCommitFindsNoRoomKeepsTheSources) {
    testsupport::TempFolder folder;
    testsupport::SmallFileSystem disk(folder.path(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    PutTargetOnASmallDisk(folder);
    const int32_t pointId = plant.p1H->GetId();
    const int32_t overallId = plant.overall->GetId();
    const QString countValues =
        QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(overallId);
    const QString rows = SqliteOutput(plant.path, countValues);
    ASSERT_NE(rows.toInt(), 0);
    const TreeMoveJob job = MoveToTargetRoot({plant.p1H});
    target->onCommit = nullptr;
    EXPECT_TRUE(m_full);
    EXPECT_TRUE(target->IsStorageFull());
    EXPECT_EQ(job.result, 0);
    EXPECT_EQ(Child(plant.pump, QStringLiteral("1H")), plant.p1H);
    EXPECT_GE(tree->RowOfItem(plant.p1H), 0);
    EXPECT_TRUE(tree->RowIndexMatches());
    ASSERT_TRUE(QFile::remove(m_filler));

    ReopenPlant()->CloseDatabase();
    ReopenTarget()->CloseDatabase();
    EXPECT_EQ(
        SqliteOutput(plant.path, QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE ID = %1;").arg(pointId)),
        QStringLiteral("1"));
    EXPECT_EQ(SqliteOutput(plant.path, countValues), rows);
    EXPECT_EQ(SqliteOutput(targetPath, QStringLiteral("SELECT count(*) FROM Tbl_Cell;")),
              QStringLiteral("0"));
}

// A paste, on one target or on several, into a file on a disk that is full when the target
// commits is a failed copy.
TEST_F(TreeCopyTest, APasteWhoseTargetCommitFindsNoRoomFails) {
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several);
        testsupport::TempFolder folder;
        testsupport::SmallFileSystem disk(folder.path(), "8m");
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        PutTargetOnASmallDisk(folder);
        m_full = false;
        m_sources = {plant.p1H};
        TreeCopyJob job;
        job.sources = &m_sources;
        job.target = targetRoot;
        job.copyData = true;
        if (several) {
            job.targets = {targetRoot, AddTargetSite(QStringLiteral("Site"))};
            m_full = false;
            CDBTree::RunMultiPasteTask(nullptr, job);
        } else {
            CDBTree::RunPasteTask(nullptr, job);
        }
        target->onCommit = nullptr;
        EXPECT_TRUE(m_full);
        EXPECT_TRUE(target->IsStorageFull());
        EXPECT_EQ(job.result, 0);
        EXPECT_FALSE(target->IsInTransaction());
        ASSERT_TRUE(QFile::remove(m_filler));
        ReopenTarget()->CloseDatabase();
        EXPECT_EQ(SqliteOutput(targetPath, QStringLiteral("SELECT count(*) FROM Tbl_Cell;")),
                  QStringLiteral("0"));
    }
}

TEST_F(TreeCopyTest, MoveEvaluatesWhenACopiedCellHasLimitPacks) {
    OpenTargetWindow();
    GivePack(plant.overall, QString(), {plant.Level(0), plant.Level(1), plant.Level(2)});
    RecordingProgress progress;
    targetTree->SetProgressWindow(&progress);
    const TreeMoveJob job = MoveToTargetRoot({plant.p1H});
    targetTree->SetProgressWindow(nullptr);
    EXPECT_EQ(job.result, 1);
    EXPECT_TRUE(progress.Saw(QStringLiteral("Evaluating")));
    EXPECT_EQ(Child(plant.pump, QStringLiteral("1H")), nullptr);
    EXPECT_EQ(ChildNames(Child(targetRoot, QStringLiteral("1H"))),
              (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
}

TEST_F(TreeCopyTest, CopyToDatabaseTaskWritesWhatEvaluatingEachCopyInTurnWrites) {
    GivePack(plant.overall, QString(), {plant.Level(0), plant.Level(1), plant.Level(2)});
    GivePack(plant.spec1H, QString(), {plant.Level(0), plant.Level(1), plant.Level(2)});
    TreeCopyJob job;
    job.copyData = true;
    job.pairs = {{plant.north, targetRoot}};
    ASSERT_TRUE(target->BeginTransaction());
    CDBTree::RunCopyToDatabaseTask(nullptr, job);
    ASSERT_TRUE(target->CommitTransaction());
    ASSERT_EQ(job.result, 1);

    // The same copy with every copied item evaluated in copy order, each with its subtree.
    const QString eachPath = plant.folder.file(QStringLiteral("each.vxb"));
    std::unique_ptr<TargetDb> each = TargetDb::Open(eachPath);
    ASSERT_TRUE(each);
    ASSERT_TRUE(each->BeginTransaction());
    TreeCopyJob plain;
    plain.copyData = true;
    TreeCopyMap map;
    I_DB_TreeItem* copy = nullptr;
    ASSERT_TRUE(CopyTreeItem(each->GetTreeRoot()->AsDbItem(), plant.north, copy, map, plain, nullptr, 0, 100,
                             true, plant.north->GetName()));
    ASSERT_TRUE(CopyItemImages(map, plant.db.get(), each.get()));
    int notAll = 0;
    ASSERT_TRUE(FinishCopiedItems(map, each->GetTreeRoot()->AsDbItem(), notAll));
    ASSERT_GT(map.size(), 5u);
    for (const auto& [source, copied] : map)
        EvaluateSubtreeAlarms(copied, nullptr, 0, 100, true);
    ASSERT_TRUE(each->CommitTransaction());
    each->CloseDatabase();
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    // The evaluation took: the overall copy no longer carries the severity it was copied with.
    CDataCell* overall = CellAt(again->GetTreeRoot(), {"North", "Pump", "1H", "Overall"});
    ASSERT_NE(overall, nullptr);
    EXPECT_NE(overall->GetSeverityId(), plant.overall->GetSeverityId());
    again->CloseDatabase();

    for (const char* table : {"Tbl_Tree", "Tbl_Cell", "Tbl_Cell_Stats", "Tbl_Cell_Dyns", "Tbl_CellNotes",
                              "Tbl_TreeNotes", "Tbl_Sensors", "Tbl_Images"}) {
        SCOPED_TRACE(table);
        const QString rows = TableRows(targetPath, QString::fromUtf8(table));
        EXPECT_EQ(rows, TableRows(eachPath, QString::fromUtf8(table)));
    }
    EXPECT_FALSE(TableRows(targetPath, QStringLiteral("Tbl_Cell_Stats")).isEmpty());
}

} // namespace
