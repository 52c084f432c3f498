// The branch's row texts and the note rows in a real SQLite file made by the shipping table
// creation, read back after reopening into the row records the back-ends fill.
#include "DbTestSupport.h"

#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/SqliteTables.h"
#include "model/TreeDbDouble.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

using dbtest::SqliteTool;

// 6.120's column list, bound field by field into a record.
SqlBindingList TreeRowBindings(TreeItemRec& r) {
    // Each entry points into r, so the record must outlive the query that fills it. The sixteen
    // entries follow the column order of kTreeSelect; moving one without the other would put
    // values into the wrong fields. The second number is the field's byte size, with 0 for texts.
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.Type, 4, COLTYPE_INT},
            {&r.Speed_Hz, 8, COLTYPE_DOUBLE},
            {&r.Speed_Factor, 8, COLTYPE_DOUBLE},
            {&r.Tacho_Factor, 8, COLTYPE_DOUBLE},
            {&r.Stopped, 4, COLTYPE_INT},
            {&r.IcoId, 4, COLTYPE_INT},
            {&r.Labels, 0, COLTYPE_TEXT},
            {&r.Bands, 0, COLTYPE_TEXT},
            {&r.IgnrInhBands, 0, COLTYPE_TEXT},
            {&r.Groups, 0, COLTYPE_TEXT},
            {&r.XmlParams, 0, COLTYPE_TEXT},
            {&r.Modified, 16, COLTYPE_DATETIME}};
}

// The first placeholder takes the table name and the second the row ID. The runs of tabs and
// blanks are plain whitespace to SQL.
const QString kTreeSelect = QStringLiteral(
    "SELECT \t\t\t\t  \t\tID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
    "Stopped, IcoId, \t\t\t\t\t\tLabels, Bands, IgnrInhBands, Groups, XmlParams, Modified  "
    "\t\t\t\t   FROM %1 WHERE ID = %2");

class TreeRowsSqlite : public dbtest::SqliteFileTest {
protected:
    // The base set-up must come first, because the table creation below already works on m_Db. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        dbtest::SqliteFileTest::SetUp();
        ASSERT_EQ(CreateOrAlterTable(m_Db, Tbl_Tree, 1), 1);
        ASSERT_EQ(CreateOrAlterTable(m_Db, Tbl_TreeNotes, 1), 1);
    }
};

// Binds a branch's values into one row, reads that row into a record after a reopen and builds a
// second branch from it. Bands, groups and parameters are compared through ToText, so a difference
// anywhere in those texts fails the test.
TEST_F(TreeRowsSqlite, ABranchWritesTheSameTextsAfterReopening) {
    CBranch machine(nullptr, nullptr, BRANCH_MACHINE);
    machine.SetName(QStringLiteral("Čerpadlo <A>"));
    std::vector<std::unique_ptr<BandXml>> bands;
    auto band = std::make_unique<BandXml>();
    band->guid = QStringLiteral("{b1}");
    band->name = QStringLiteral("Ložisko <1x> & más");
    band->min = 10;
    bands.push_back(std::move(band));
    machine.SetBands(bands);
    machine.SetIgnoredInheritedBands(QStringLiteral("{x}"));
    GroupsXml groups;
    auto* group = new GroupXml;
    group->GroupName = QStringLiteral("Motor <DE> → Lüfter");
    group->MPoints.Add(new SDS_INT(12));
    groups.GroupVect.Add(group);
    machine.SetGroups(groups);
    // The leading @ is not shown: the display text expected further down ends in "Ž<>".
    machine.SetShortName(QStringLiteral("@Ž<>"));
    auto* stage = new XmlGearboxStage;
    BearingRec b;
    b.Name = QStringLiteral("ložisko <NU>");
    b.NB = 9;
    b.BD = 8;
    b.PD = 40;
    // The bearing list is JSON stored inside the XML parameters, so its angle brackets and
    // non-ASCII letters have to survive both formats.
    stage->B_In = WriteBearingListJson({b});
    machine.GetParams()->Gearbox->Stages.Add(stage);
    machine.SetSpeedHz(24.5);

    std::unique_ptr<BandsXml> bandsXml(machine.GetBandsCopy());
    std::unique_ptr<GroupsXml> groupsXml = machine.GetGroupsCopy();
    // The insert binds addresses, so the values are copied into locals that live until the
    // statement has run.
    QString name = machine.GetName(), ignored = machine.GetIgnoredInheritedBands();
    double speed = machine.GetSpeedHz(), factor = machine.GetPointSpeedFactor(),
           tacho = machine.GetTachoFactor();
    SQL_TIMESTAMP_STRUCT modified = machine.GetModified();
    // The fraction is cleared before storing, so the equality check after reading back does not
    // depend on digits below a second.
    modified.fraction = 0;
    // Nine placeholders take the nine bindings in order; the other values are literals, among them
    // type 2, which the branch read back must report as a machine. ID and Labels are left out: the
    // row is then expected under ID 1 with an empty label text. The XML columns are bound as
    // objects, not as finished texts.
    ASSERT_EQ(
        m_Db.ExecuteBound(QStringLiteral("INSERT INTO Tbl_Tree(Name, Parent, SortId, Type, Speed_Hz, "
                                         "Speed_Factor, Tacho_Factor, Stopped, IcoId, Bands, IgnrInhBands, "
                                         "Groups, XmlParams, Modified) VALUES(?, 0, 0, 2, ?, ?, ?, 0, 3, ?, "
                                         "?, ?, ?, ?);"),
                          {{&name, 0, COLTYPE_TEXT},
                           {&speed, 8, COLTYPE_DOUBLE},
                           {&factor, 8, COLTYPE_DOUBLE},
                           {&tacho, 8, COLTYPE_DOUBLE},
                           {bandsXml.get(), 0, COLTYPE_XML},
                           {&ignored, 0, COLTYPE_TEXT},
                           {groupsXml.get(), 0, COLTYPE_XML},
                           {machine.GetParams(), 0, COLTYPE_XML},
                           {&modified, 16, COLTYPE_DATETIME}}),
        1);
    // Reopening makes the read depend on what reached the file, not on the state of the connection
    // that wrote it.
    ASSERT_TRUE(m_Db.Close());
    ASSERT_TRUE(m_Db.Open(m_Path, -1));

    TreeItemRec row;
    ASSERT_TRUE(m_Db.QueryRow(kTreeSelect.arg(QStringLiteral("Tbl_Tree")).arg(1), TreeRowBindings(row)));
    EXPECT_EQ(row.ID, 1);
    EXPECT_EQ(row.Type, 2);
    EXPECT_EQ(row.IcoId, 3);
    EXPECT_EQ(row.Labels, QString());
    CBranch back(nullptr, row);
    EXPECT_EQ(back.GetName(), QStringLiteral("Čerpadlo <A>"));
    EXPECT_EQ(back.GetSpeedHz(), 24.5);
    EXPECT_TRUE(back.IsMachine());
    EXPECT_EQ(back.GetIconId(), 3);
    EXPECT_EQ(back.GetIgnoredInheritedBands(), QStringLiteral("{x}"));
    EXPECT_EQ(CompareSqlTimestamps(back.GetModified(), modified), 0);
    std::unique_ptr<BandsXml> backBands(back.GetBandsCopy());
    EXPECT_EQ(backBands->ToText(), bandsXml->ToText());
    EXPECT_EQ(back.GetGroupsCopy()->ToText(), groupsXml->ToText());
    EXPECT_EQ(back.GetParams()->ToText(), machine.GetParams()->ToText());
    EXPECT_EQ(back.GetDisplayText(true), QStringLiteral("Čerpadlo <A> Ž<>"));
    const std::vector<BearingRec> brgs =
        ReadBearingListJson(back.GetParams()->Gearbox->Stages[0]->B_In, true);
    // Stops the test here if the list came back empty, since the next line reads its first
    // element.
    ASSERT_EQ(brgs.size(), 1u);
    EXPECT_EQ(brgs[0].Name, QStringLiteral("ložisko <NU>"));
    // The texts are stored with the core's escapes, never as raw markup.
    EXPECT_TRUE(SqliteTool(m_Path, QStringLiteral("SELECT Groups FROM Tbl_Tree;"))
                    .contains(QStringLiteral("Motor &$&lt##DE&$&gt## → Lüfter")));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(TreeRowsSqlite, NoteRowsOfBothFormsConvertAndOnlyTheOlderOneCounts) {
    // Builds a time in March 2024 on the full hour; the value initialisation leaves minutes,
    // seconds and fraction at zero.
    auto ts = [](int day, int hour) {
        SQL_TIMESTAMP_STRUCT t{};
        t.year = 2024;
        t.month = 3;
        t.day = SQLUSMALLINT(day);
        t.hour = SQLUSMALLINT(hour);
        return t;
    };
    const double time = SqlTimestampToMs(ts(2, 9)), confirmOld = SqlTimestampToMs(ts(3, 10)),
                 confirmNew = SqlTimestampToMs(ts(20, 8));
    // The rows are written by the sqlite3 tool, so the test's own connection is closed first and
    // opened again afterwards.
    ASSERT_TRUE(m_Db.Close());
    // Both rows share the same Time and differ in ConfirmTime. Format 'f' with precision 0 writes
    // the milliseconds as whole digits without an exponent. The closing SELECT makes the tool
    // print 2 if both rows went in.
    const QString seed =
        QStringLiteral(
            "INSERT INTO Tbl_TreeNotes(TreeId, Time, ConfirmTime, Text, Type, Confirm, XmlData) VALUES"
            "(1, %1, %2, 'old note', 2, 1, '<TreeNoteXml><editable>1</editable>\n<failure>4</failure>\n"
            "</TreeNoteXml>\n'),"
            "(1, %1, %3, 'confirmed', 3, 1, '');"
            "SELECT COUNT(*) FROM Tbl_TreeNotes;")
            .arg(time, 0, 'f', 0)
            .arg(confirmOld, 0, 'f', 0)
            .arg(confirmNew, 0, 'f', 0);
    ASSERT_EQ(SqliteTool(m_Path, seed), QStringLiteral("2"));
    ASSERT_TRUE(m_Db.Open(m_Path, -1));

    NoteRowRec rows[2];
    uint64_t count = 2;
    // Only the first element is bound; the record size passed to QueryRows is the step to the
    // second one. Ordering by ID puts the old note into rows[0] and the confirmation into rows[1].
    NoteRowRec& r = rows[0];
    ASSERT_TRUE(
        m_Db.QueryRows(QStringLiteral("SELECT ID, TreeId, Time, Text, XmlData, ConfirmTime, Type, Confirm "
                                      "FROM Tbl_TreeNotes WHERE TreeId = 1 ORDER BY ID;"),
                       &count, sizeof(NoteRowRec), nullptr, QString(), 0, 0,
                       {{&r.Id, 4, COLTYPE_INT},
                        {&r.OwnerId, 4, COLTYPE_INT},
                        {&r.Time, 16, COLTYPE_DATETIME},
                        {&r.Text, 0, COLTYPE_TEXT},
                        {&r.XmlData, 0, COLTYPE_TEXT},
                        {&r.ConfirmTime, 16, COLTYPE_DATETIME},
                        {&r.Type, 4, COLTYPE_INT},
                        {&r.Confirm, 4, COLTYPE_INT}}));
    ASSERT_EQ(count, 2u);

    TreeNoteRec old, confirmation;
    ASSERT_EQ(TreeNoteFromDbRow(old, &rows[0]), 1);
    ASSERT_EQ(TreeNoteFromDbRow(confirmation, &rows[1]), 1);
    EXPECT_EQ(old.text, QStringLiteral("old note"));
    // The stored XML says editable 1 and the column says type 2, yet the converted note must have
    // 0 and 3.
    EXPECT_EQ(old.editable, 0);
    EXPECT_EQ(old.failureType, 1); // the stored failure 4 is dropped
    EXPECT_EQ(old.type, 3);
    EXPECT_EQ(FileTimeToMs(old.time), time);
    // This row has no XML text, so editable and failureType hold the values a note gets without
    // it, while type 3 stays as stored.
    EXPECT_EQ(confirmation.editable, 1);
    EXPECT_EQ(confirmation.failureType, 1);
    EXPECT_EQ(confirmation.type, 3);
    EXPECT_EQ(FileTimeToMs(confirmation.confirmTime), confirmNew);

    // Handed out by a database, the older confirmed note counts, the confirmation note not.
    TreeDbDouble db;
    auto* root = new CBranch(&db, nullptr, BRANCH_GENERAL);
    // The branch is inserted before its ID is used as the key under which the double keeps the
    // note rows.
    ASSERT_TRUE(root->InsertIntoDb());
    db.noteRows[root->GetId()] = {rows[0], rows[1]};
    double latest = 0;
    // The old note was made on 2 March at 09:00 and confirmed on 3 March at 10:00, and this
    // confirm time is the result. The other row's 20 March at 08:00 is later but must not win.
    EXPECT_TRUE(root->GetLatestNoteTime(latest));
    EXPECT_EQ(latest, confirmOld);
}

} // namespace
