// The failures report on a copy of the sample plant with Delvan cells and notes added: the
// level of a share, the worst finding per kind and machine, the notes that pass the filter,
// the branches a selection covers, the labels, the row order and the page as printed.
#include "FailureTestSupport.h"
#include "ReportPageSupport.h"
#include "core/DateTimeText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/TreePaths.h"
#include "reports/FailureReportData.h"
#include "reports/HTMLReport.h"

#include <QJsonArray>

#include <cmath>
#include <functional>

namespace {

using namespace reports_test;

// Keeps the order of the rows, so a comparison with a list also checks the sorting.
QStringList KindTexts(const std::vector<FailureRow>& rows) {
    QStringList texts;
    for (const FailureRow& row : rows)
        texts << row.kindText;
    return texts;
}

// Gives the first match or null. The pointer leads into the vector passed in and holds as long as
// that vector is neither changed nor destroyed.
const FailureRow* RowOfKind(const std::vector<FailureRow>& rows, const QString& kind) {
    for (const FailureRow& row : rows)
        if (row.kindText == kind)
            return &row;
    return nullptr;
}

QJsonArray Rows(const QJsonObject& table) {
    return table[QStringLiteral("rows")].toArray();
}

// Row 0 is the header, so the data starts at row 1. Check the sizes before calling this with a
// fixed row and cell.
QString CellText(const QJsonArray& rows, int row, int cell) {
    return rows[row].toArray()[cell].toObject()[QStringLiteral("text")].toString();
}

// Gives an empty string when the cell has no background colour.
QString CellColour(const QJsonArray& rows, int row, int cell) {
    return rows[row].toArray()[cell].toObject()[QStringLiteral("bgcolor")].toString();
}

class FailuresReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // With the setting at 0 the labels are full tree paths. A test that wants the short ones
        // sets it to 1 itself, and TearDown restores the user's value.
        m_savedReduce = g_UserGlobalSettings.ReportReducePath;
        g_UserGlobalSettings.ReportReducePath = 0;
        ASSERT_TRUE(CDataCell::GetDefaultAlarmStatesOfDb(m_db.get(), m_levels));
        // The tests index the levels 0 to 2 directly; a failure here keeps their bodies from
        // running.
        ASSERT_EQ(m_levels.size(), 3u);
    }
    void TearDown() override {
        g_UserGlobalSettings.ReportReducePath = m_savedReduce;
        PlantTest::TearDown();
    }
    // The branches are looked up on each call and not kept, so a caller gets those of the tree as
    // it is now, also after a reopening.
    CBranch* P1() const { return Branch({"Pump station", "Pump P1"}); }
    CBranch* P2() const { return Branch({"Pump station", "Pump P2"}); }
    CBranch* Point(const char* machine, const char* point) const {
        return Branch({"Pump station", QString::fromLatin1(machine), QString::fromLatin1(point)});
    }
    CDataCellDelvan* AddDelvan(I_DB_TreeItem* parent, const QString& name) {
        return AddDelvanCell(m_db.get(), parent, name);
    }
    void AddNote(CBranch* branch, const NoteSpec& spec) { AddTreeNote(m_db.get(), branch, spec); }

    int32_t m_savedReduce = 0;
    // Ordered from the lowest level to the highest, as read before a test changes the database.
    std::vector<SeverityLevel> m_levels;
};

TEST_F(FailuresReportTest, ShareLevelsByStrictThirds) {
    struct Case {
        double share;
        int level; // index into the three default levels
    };
    // A share of exactly one third still belongs to the lower level, and the next larger double to
    // the upper one; the same holds at two thirds. The share must stay a double on its way, since
    // a float would merge the two neighbours.
    const Case cases[] = {
        {0.0, 0}, {1.0 / 3.0, 0}, {std::nextafter(1.0 / 3.0, 1.0), 1},
        {0.5, 1}, {2.0 / 3.0, 1}, {std::nextafter(2.0 / 3.0, 1.0), 2},
        {1.0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectSeverityByShare(m_levels, c.share).Id, m_levels[size_t(c.level)].Id) << c.share;
    // The Delvan levels 1 to 3; anything else is the highest.
    const int byLevel[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 2}, {7, 2}};
    // Each pair is the level passed in and the index expected: level 1 gives index 0, while 0 and
    // 7 are out of range and give index 2.
    for (const auto& c : byLevel)
        EXPECT_EQ(SelectSeverityByLevel(m_levels, c[0]).Id, m_levels[size_t(c[1])].Id) << c[0];
}

TEST_F(FailuresReportTest, DelvanRowsCarryTheWorstShareOfEachKind) {
    CDataCellDelvan* cell = AddDelvan(Point("Pump P1", "Motor DE H"), QStringLiteral("Delvan"));
    ASSERT_NE(cell, nullptr);
    // The two records together give bearing 0.4, misalignment 0.1 and other 0.1 from hour 10, and
    // looseness 0.8 and unbalance 0.5 from hour 5. The order of the rows checked further down
    // follows from these times and shares.
    StoreDelvan(cell, PlantHour(10),
                {.bearing = 0.4, .unbalance = 0.5, .misalignment = 0.1, .looseness = 0.1, .other = 0.1});
    // Stored later though measured earlier: the later record of the index wins the tie.
    StoreDelvan(cell, PlantHour(5),
                {.bearing = 0.2, .unbalance = 0.5, .misalignment = 0.05, .looseness = 0.8});

    // Source 2 stands for the Delvan cells, 3 for the notes and 4 for both.
    FailureReportData data(OpenFilter(2));
    // The cell of the other point adds nothing: the five rows that follow are the five kinds of
    // the one Delvan cell. The machine value has no row of its own.
    EXPECT_EQ(data.BuildDelvanRows({cell, FirstCell(Point("Pump P1", "Pump DE H"))}), 1);
    EXPECT_TRUE(data.m_NoteRows.empty());
    ASSERT_EQ(data.m_DelvanRows.size(), 5u);
    const FailureRow* unbalance = RowOfKind(data.m_DelvanRows, g_strCommon.Unbalance);
    ASSERT_NE(unbalance, nullptr);
    // The unbalance is 0.5 in both records, so the time tells which of them won the tie.
    EXPECT_EQ(unbalance->time, PlantHour(5));
    // Compared with a tolerance, as the row keeps its share as a float.
    EXPECT_NEAR(unbalance->share, 0.5, 1e-6);
    EXPECT_EQ(unbalance->colour, m_levels[1].Color);
    const FailureRow* bearing = RowOfKind(data.m_DelvanRows, g_strCommon.Bearing);
    ASSERT_NE(bearing, nullptr);
    EXPECT_EQ(bearing->time, PlantHour(10));
    EXPECT_NEAR(bearing->share, 0.4, 1e-6);
    const FailureRow* looseness = RowOfKind(data.m_DelvanRows, g_strCommon.Looseness);
    ASSERT_NE(looseness, nullptr);
    // 0.8 is past two thirds, hence the highest level; the 0.1 of the other share below stays in
    // the first third.
    EXPECT_EQ(looseness->colour, m_levels[2].Color);
    const FailureRow* other = RowOfKind(data.m_DelvanRows, g_strCommon.Other);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->colour, m_levels[0].Color);
    for (const FailureRow& row : data.m_DelvanRows) {
        EXPECT_EQ(row.source, g_strDelvan.DelvanCell);
        EXPECT_EQ(row.label, QStringLiteral("Orvex sample plant\\Pump station\\Pump P1"));
        EXPECT_TRUE(row.noteText.isEmpty());
    }
    // Newest first, then the larger share.
    EXPECT_EQ(KindTexts(data.m_DelvanRows),
              (QStringList{g_strCommon.Bearing, g_strCommon.Misalignment, g_strCommon.Other,
                           g_strCommon.Looseness, g_strCommon.Unbalance}));

    // The setting is read while the rows are built, so it takes a new FailureReportData to see the
    // short label.
    g_UserGlobalSettings.ReportReducePath = 1;
    FailureReportData reduced(OpenFilter(4));
    reduced.BuildDelvanRows({cell});
    ASSERT_FALSE(reduced.m_DelvanRows.empty());
    EXPECT_EQ(reduced.m_DelvanRows[0].label, QStringLiteral("Pump P1"));

    // With the severity check at 0 every kind of the cell qualifies.
    FailureFilter all = OpenFilter(2);
    all.severityOn = 1;
    all.severity = 0;
    // One entry is evaluated four times with different filters. Each call replaces the faults of
    // the one before, so the counts go 5, 2, 0, 0 and do not add up.
    DelvanCellEntry entry(cell);
    entry.EvaluateFiltered(all);
    EXPECT_EQ(entry.m_Faults.size(), 5u);
    // The minimum is in percent: 45 keeps the unbalance of 0.5 and the looseness of 0.8, and drops
    // the bearing of 0.4.
    all.severity = 45;
    entry.EvaluateFiltered(all);
    ASSERT_EQ(entry.m_Faults.size(), 2u);
    EXPECT_EQ(entry.m_Faults[0].kind, 3);
    // The kinds of the faults are numbered apart from the codes of the filter: 5 is the looseness
    // here, while a failureCode of 5 selects the misalignment.
    EXPECT_EQ(entry.m_Faults[1].kind, 5);
    // Outside the time range and on the notes source alone nothing is read.
    FailureFilter late = OpenFilter(2);
    // The records are at hours 5 and 10, both before hour 11.
    late.from = PlantHour(11);
    entry.EvaluateFiltered(late);
    EXPECT_TRUE(entry.m_Faults.empty());
    entry.EvaluateFiltered(OpenFilter(3));
    EXPECT_TRUE(entry.m_Faults.empty());
}

TEST_F(FailuresReportTest, OneRowPerKindAndMachineWhicheverCellComesFirst) {
    CDataCellDelvan* weak = AddDelvan(Point("Pump P1", "Motor DE H"), QStringLiteral("Delvan weak"));
    CDataCellDelvan* strong = AddDelvan(Point("Pump P1", "Pump DE H"), QStringLiteral("Delvan strong"));
    ASSERT_TRUE(weak && strong);
    StoreDelvan(weak, PlantHour(1), {.bearing = 0.4});
    StoreDelvan(strong, PlantHour(2), {.bearing = 0.7});
    // Both orders must give the same row. If the first or the last cell simply won, one of the two
    // runs would report 0.4 from hour 1.
    const std::vector<CDataCell*> orders[] = {{weak, strong}, {strong, weak}};
    for (const auto& order : orders) {
        FailureReportData data(OpenFilter(2));
        data.BuildDelvanRows(order);
        // The two cells hang on different points, but both points belong to Pump P1, so there is
        // one group that holds both cells.
        ASSERT_EQ(data.m_Delvan.m_Groups.size(), 1u);
        EXPECT_EQ(data.m_Delvan.m_Groups[0]->m_Cells.size(), 2u);
        EXPECT_EQ(KindTexts(data.m_DelvanRows).count(g_strCommon.Bearing), 1);
        const FailureRow* bearing = RowOfKind(data.m_DelvanRows, g_strCommon.Bearing);
        ASSERT_NE(bearing, nullptr);
        EXPECT_NEAR(bearing->share, 0.7, 1e-6);
        EXPECT_EQ(bearing->time, PlantHour(2));
        EXPECT_EQ(bearing->colour, m_levels[2].Color);
    }
    // A cell given twice is one entry.
    DelvanFaultCollection collection(OpenFilter(2));
    // The result tells whether the cell was added: a repeated cell and a null pointer both give 0
    // and do no harm to the collection.
    EXPECT_EQ(collection.AddCell(weak), 1);
    EXPECT_EQ(collection.AddCell(weak), 0);
    EXPECT_EQ(collection.AddCell(nullptr), 0);
}

TEST_F(FailuresReportTest, KindCheckReadsTheShareItNames) {
    CDataCellDelvan* cell = AddDelvan(Point("Pump P2", "Pump DE H"), QStringLiteral("Delvan"));
    ASSERT_NE(cell, nullptr);
    // The five shares all differ, so a kind that read the value of another one would show up in
    // the share.
    StoreDelvan(cell, PlantHour(3),
                {.bearing = 0.9, .unbalance = 0.2, .misalignment = 0.3, .looseness = 0.6, .other = 0.5});
    struct Case {
        int32_t kind;
        QString text; // empty: no row at all
        double share;
    };
    const strCommon& c = g_strCommon;
    // The codes 3, 4 and 5 select unbalance, looseness and misalignment. The codes 1, 2 and 6 give
    // no Delvan row, although the bearing share of 0.9 is the largest of the record.
    const Case cases[] = {
        {1, {}, 0},
        {2, {}, 0},
        {6, {}, 0},
        {3, c.Unbalance, 0.2},
        {4, c.Looseness, 0.6},
        {5, c.Misalignment, 0.3},
    };
    for (const Case& k : cases) {
        FailureFilter filter = OpenFilter(2);
        filter.failureOn = 1;
        filter.failureCode = k.kind;
        FailureReportData data(filter);
        data.BuildDelvanRows({cell});
        if (k.text.isEmpty()) {
            EXPECT_TRUE(data.m_DelvanRows.empty()) << k.kind;
            continue;
        }
        ASSERT_EQ(data.m_DelvanRows.size(), 1u) << k.kind;
        EXPECT_EQ(data.m_DelvanRows[0].kindText, k.text);
        EXPECT_NEAR(data.m_DelvanRows[0].share, k.share, 1e-6);
    }
}

TEST_F(FailuresReportTest, UnreadableRecordDropsItsWholeCell) {
    CDataCellDelvan* broken = AddDelvan(Point("Pump P1", "Motor DE H"), QStringLiteral("Delvan broken"));
    CDataCellDelvan* sound = AddDelvan(Point("Pump P2", "Motor DE H"), QStringLiteral("Delvan sound"));
    ASSERT_TRUE(broken && sound);
    // This record stays readable and would give the highest bearing row. That it is missing in the
    // result shows that the cell is dropped as a whole, not just its cut record.
    StoreDelvan(broken, PlantHour(1), {.bearing = 0.9});
    const int32_t cut = StoreDelvan(broken, PlantHour(2), {.bearing = 0.1});
    StoreDelvan(sound, PlantHour(3), {.unbalance = 0.5});
    // Three bytes are too few for a block of Delvan results. The tree is loaded anew here, so the
    // cells are collected again from the root and the pointers taken before are not used any more.
    ReopenAfter(
        QStringLiteral("UPDATE Tbl_Cell_Dyns SET Data = x'010203', Size = 3 WHERE ID = %1;").arg(cut));
    std::vector<CDataCell*> cells;
    Root()->CollectCells(cells);
    std::vector<CDataCell*> delvan;
    for (CDataCell* cell : cells)
        if (dynamic_cast<CDataCellDelvan*>(cell))
            delvan.push_back(cell);
    // Both cells are still in the tree; the broken one is left out later, when its records are
    // read.
    ASSERT_EQ(delvan.size(), 2u);
    FailureReportData data(OpenFilter(2));
    data.BuildDelvanRows(delvan);
    // The machine of the broken cell does not even get a group.
    ASSERT_EQ(data.m_Delvan.m_Groups.size(), 1u);
    EXPECT_EQ(data.m_Delvan.m_Groups[0]->m_pMachine->GetName(), QStringLiteral("Pump P2"));
    EXPECT_FALSE(data.m_DelvanRows.empty());
}

TEST_F(FailuresReportTest, FewerThanThreeLevelsGiveNoRows) {
    CDataCellDelvan* cell = AddDelvan(Point("Pump P1", "Motor DE H"), QStringLiteral("Delvan"));
    ASSERT_NE(cell, nullptr);
    StoreDelvan(cell, PlantHour(1), {.bearing = 0.9});
    // Leaves at most two severities, too few for the three thirds of a share. The fixture has read
    // its own copy of the levels before this.
    ReopenAfter(QStringLiteral("DELETE FROM Tbl_Severity WHERE ID > 2;"));
    CDelvanReport report;
    report.SetFilter(OpenFilter(4));
    report.SetItems({Root()});
    ASSERT_NE(report.m_pData, nullptr);
    EXPECT_TRUE(report.m_pData->m_DelvanRows.empty());
    // The sample plant has notes of its own and source 4 includes them, so the empty list shows
    // that missing levels stop the notes too.
    EXPECT_TRUE(report.m_pData->m_NoteRows.empty());
    // A refused report must leave the caller's string as it was.
    QString html = QStringLiteral("kept");
    EXPECT_FALSE(report.Generate(html));
    EXPECT_EQ(html, QStringLiteral("kept"));
}

TEST_F(FailuresReportTest, NotesThatPassTheFilter) {
    CBranch* point = Point("Pump P1", "Motor DE H");
    ASSERT_NE(point, nullptr);
    // The function starts from an open filter and switches on a single check, so each case tests
    // one condition.
    struct Case {
        NoteSpec note;
        std::function<void(FailureFilter&)> set;
        bool qualifies;
    };
    // The parameters are captured by value, because the returned function is called long after
    // this one has ended.
    auto kind = [](int32_t code, QString text = {}) {
        return [=](FailureFilter& f) {
            f.failureOn = 1;
            f.failureCode = code;
            f.failureText = text;
        };
    };
    auto minimum = [](int32_t percent) {
        return [=](FailureFilter& f) {
            f.severityOn = 1;
            f.severity = percent;
        };
    };
    auto confirmation = [](int32_t state) {
        return [=](FailureFilter& f) {
            f.confirmationOn = 1;
            f.confirmed = state;
        };
    };
    auto containing = [](QString text) {
        return [=](FailureFilter& f) {
            f.noteOn = 1;
            f.noteText = text;
        };
    };
    // The notes are listed as kind, user text, severity, confirmation, text and time. For kind 2
    // the user text must match too, including its case; for kind 3 the code is enough. The minimum
    // severity is inclusive: 50 passes a minimum of 50 and 49 does not. An empty search text lets
    // the note pass.
    const Case cases[] = {
        {{2, "Worn belt", 60}, kind(2, "Worn belt"), true},
        {{2, "Worn belt", 60}, kind(2, "worn belt"), false},
        {{2, "Worn belt", 60}, kind(3), false},
        {{3, {}, 60}, kind(3), true},
        {{3, {}, 60}, kind(4), false},
        {{4, {}, 60}, kind(-1), false}, // a typed text that names no entry
        {{1, {}, 50}, minimum(50), true},
        {{1, {}, 49}, minimum(50), false},
        {{1, {}, 90, 1}, confirmation(0), false},
        {{1, {}, 90, 0}, confirmation(0), true},
        {{1, {}, 90, 1}, confirmation(1), true},
        {{5, {}, 10, 1, "shaft is loose"}, containing("loose"), true},
        {{5, {}, 10, 1, "shaft is loose"}, containing("Loose"), false},
        {{5, {}, 10, 1, "shaft is loose"}, containing(""), true},
        {{6, {}, 10, 1, {}, PlantHour(-1)}, [](FailureFilter& f) { f.from = PlantHour(0); }, false},
        {{6, {}, 10, 1, {}, PlantHour(1)}, [](FailureFilter& f) { f.to = PlantHour(0); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        NoteSpec note = c.note;
        // The notes pile up on the same point from case to case, so each one gets a text of its
        // own by which it is found again.
        note.text = QStringLiteral("case %1 ").arg(n) + note.text;
        // A time of 0 means that the case gave none. The last two cases set theirs, one hour
        // before the start and one hour after the end of the range.
        if (note.ms == 0)
            note.ms = PlantHour(n);
        AddNote(point, note);
        FailureFilter filter = OpenFilter(3);
        c.set(filter);
        BranchNoteEntry entry(point);
        // The result is 1 even if no note passes the filter, as in the second case, so it says
        // nothing about the number of notes found.
        ASSERT_EQ(entry.CollectFiltered(filter), 1);
        bool found = false;
        for (const NoteFaultEntry& e : entry.m_Notes)
            if (e.noteText == note.text) {
                found = true;
                EXPECT_EQ(e.kind, note.kind);
                EXPECT_EQ(e.time, note.ms);
                // Notes store their severity in percent: 60 becomes a share of 0.6.
                EXPECT_NEAR(e.share, note.severity / 100.0, 1e-6);
            }
        EXPECT_EQ(found, c.qualifies) << n;
    }

    // Severity 0 passes as white with no share.
    AddNote(point, {1, {}, 0, 1, "no severity", PlantHour(100)});
    FailureReportData data(OpenFilter(3));
    // Hour 100 is later than all the notes of the cases, so the new note is the first row.
    data.BuildNoteRows({point});
    ASSERT_FALSE(data.m_NoteRows.empty());
    EXPECT_EQ(data.m_NoteRows[0].noteText, QStringLiteral("no severity"));
    EXPECT_EQ(data.m_NoteRows[0].share, 0.f);
    EXPECT_EQ(data.m_NoteRows[0].colour, 0xFFFFFF);
    EXPECT_EQ(data.m_NoteRows[0].kindText, g_strCommon.None2);
    EXPECT_EQ(data.m_NoteRows[0].source, g_strCommon.Note);

    // The Delvan source alone reads no notes.
    BranchNoteEntry delvanOnly(point);
    // A result of 0 sets a source without notes apart from a branch whose notes all fail the
    // filter.
    EXPECT_EQ(delvanOnly.CollectFiltered(OpenFilter(2)), 0);
    EXPECT_TRUE(delvanOnly.m_Notes.empty());
}

TEST_F(FailuresReportTest, PlantNotesAndTheTreeFilter) {
    FailureReportData data(OpenFilter(3));
    // The result counts the branch that was passed in, not the rows, of which the plant's own
    // notes give two.
    EXPECT_EQ(data.BuildNoteRows({Root()}), 1);
    EXPECT_TRUE(data.m_DelvanRows.empty());
    ASSERT_EQ(data.m_NoteRows.size(), 2u);
    const FailureRow& pump = data.m_NoteRows[0];
    EXPECT_EQ(pump.label, QStringLiteral("Orvex sample plant\\Pump station\\Pump P2"));
    EXPECT_EQ(pump.kindText, QStringLiteral("Bearing outer race defect"));
    EXPECT_TRUE(pump.noteText.startsWith(QStringLiteral("Outer race defect on the pump DE bearing")));
    // The severities of 80 % and 40 % lie in the highest and the middle third.
    EXPECT_NEAR(pump.share, 0.8, 1e-6);
    EXPECT_EQ(pump.colour, m_levels[2].Color);
    const FailureRow& fan = data.m_NoteRows[1];
    EXPECT_EQ(fan.label, QStringLiteral("Orvex sample plant\\Air handling\\Fan F1"));
    EXPECT_EQ(fan.kindText, QStringLiteral("Fan rotor unbalance"));
    EXPECT_NEAR(fan.share, 0.4, 1e-6);
    EXPECT_EQ(fan.colour, m_levels[1].Color);
    EXPECT_GT(pump.time, fan.time);

    // A machine outside the tree filter is not visited, nor the points below it.
    CBranch* below = Point("Pump P2", "Motor DE H");
    ASSERT_NE(below, nullptr);
    AddNote(below, {3, {}, 70, 1, "below the filtered machine", PlantHour(1)});
    // A mark of 0 puts the machine outside the tree filter. The point below keeps its own mark, so
    // its note can be missing only because the descent stops at the machine.
    P2()->SetAuxIntC(0);
    FailureReportData filtered(OpenFilter(3));
    filtered.BuildNoteRows({Root()});
    ASSERT_EQ(filtered.m_NoteRows.size(), 1u);
    EXPECT_EQ(filtered.m_NoteRows[0].kindText, QStringLiteral("Fan rotor unbalance"));
    BranchNoteCollection collection(OpenFilter(3));
    // Neither a filtered branch nor a null pointer is added. Once the mark is back the same branch
    // is taken, and a second time it is refused as already there.
    EXPECT_EQ(collection.AddBranch(P2()), 0);
    EXPECT_EQ(collection.AddBranch(nullptr), 0);
    P2()->SetAuxIntC(1);
    EXPECT_EQ(collection.AddBranch(P2()), 1);
    EXPECT_EQ(collection.AddBranch(P2()), 0);
    // Pump P2 and its point with the new note. The points without notes get no entry.
    EXPECT_EQ(collection.m_Entries.size(), 2u);
}

TEST_F(FailuresReportTest, LabelsAndNotesOfTheEntries) {
    CBranch* point = Point("Pump P1", "Motor DE H");
    CBranch* site = Branch({"Pump station"});
    ASSERT_TRUE(point && site && P1());
    AddNote(point, {3, {}, 50, 1, "point", PlantHour(1)});
    AddNote(P1(), {4, {}, 50, 1, "machine", PlantHour(2)});
    AddNote(site, {5, {}, 50, 1, "site", PlantHour(3)});
    BranchNoteCollection notes(OpenFilter(3));
    // One call adds the branch and all that lies below it; the entries come in tree order, parents
    // before children.
    ASSERT_EQ(notes.AddBranch(site), 1);
    // The site, its first machine and point, then the plant's note on the second machine.
    ASSERT_EQ(notes.m_Entries.size(), 4u);
    struct Case {
        int index;
        bool reduce;
        QString label;
    };
    // The short form is the branch's own name for a machine or a point of a machine. A site has no
    // machine above it and keeps its full path even when the short form is asked for.
    const Case cases[] = {
        {0, true, "Orvex sample plant\\Pump station"}, // no machine above
        {1, true, "Pump P1"},
        {2, true, "Motor DE H"},
        {2, false, "Orvex sample plant\\Pump station\\Pump P1\\Motor DE H"},
        {1, false, "Orvex sample plant\\Pump station\\Pump P1"},
        {3, true, "Pump P2"},
    };
    for (const Case& c : cases) {
        QString label;
        EXPECT_TRUE(notes.GetBranchLabel(c.index, label, c.reduce));
        EXPECT_EQ(label, c.label) << c.index << c.reduce;
    }
    QString label = QStringLiteral("kept");
    // The four entries have the indexes 0 to 3, so 4 and -1 are both out of range. The label
    // passed in stays as it was.
    EXPECT_FALSE(notes.GetLabel(4, label, false));
    EXPECT_FALSE(notes.GetLabel(-1, label, false));
    EXPECT_EQ(label, QStringLiteral("kept"));

    // One record is already in the vector, which shows that copying appends: the note of the point
    // ends up at index 1.
    std::vector<NoteFaultEntry> copied(1);
    EXPECT_TRUE(notes.CopyBranchRecords(2, copied));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1].noteText, QStringLiteral("point"));
    EXPECT_FALSE(notes.GetNotes(4, copied));
    EXPECT_FALSE(notes.GetNotes(-1, copied));
    // An entry without branch has nothing to copy and no label.
    notes.m_Entries.push_back(std::make_unique<BranchNoteEntry>(nullptr));
    // The index is valid now, so the call succeeds, but there is nothing to append and the size
    // stays 2.
    EXPECT_TRUE(notes.GetNotes(4, copied));
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_FALSE(notes.GetLabel(4, label, true));

    g_UserGlobalSettings.ReportReducePath = 1;
    FailureReportData data(OpenFilter(3));
    data.BuildNoteRows({site});
    QStringList labels;
    for (const FailureRow& row : data.m_NoteRows)
        labels << row.label;
    // Newest first: the plant's note on Pump P2 is later than hour 3, then come the site at hour
    // 3, the machine at hour 2 and the point at hour 1.
    EXPECT_EQ(labels, (QStringList{"Pump P2", "Orvex sample plant\\Pump station", "Pump P1", "Motor DE H"}));
}

TEST_F(FailuresReportTest, OnlyTheOutermostBranchesOfTheSelection) {
    CBranch* point = Point("Pump P1", "Motor DE H");
    ASSERT_TRUE(point && P1() && P2());
    AddNote(point, {3, {}, 50, 1, "point", PlantHour(1)});
    AddNote(P1(), {4, {}, 50, 1, "machine", PlantHour(2)});
    struct Case {
        const char* name;
        std::vector<I_TreeItem*> selection;
        std::vector<CBranch*> entries;
        int rows;
    };
    // A selected point below a selected machine is not visited by itself; it is reached through
    // the machine and follows it, whatever the order of the selection. Machines side by side keep
    // the order in which they were selected, so Pump P2 with its own note comes first in the last
    // case.
    const Case cases[] = {
        {"a machine and one of its points", {point, P1()}, {P1(), point}, 2},
        {"a machine alone", {P1()}, {P1(), point}, 2},
        {"the same point twice", {point, point}, {point}, 1},
        {"two machines", {P2(), P1()}, {P2(), P1(), point}, 3},
    };
    for (const Case& c : cases) {
        CDelvanReport report;
        report.SetFilter(OpenFilter(3));
        report.SetItems(c.selection);
        ASSERT_NE(report.m_pData, nullptr);
        std::vector<CBranch*> entries;
        // The branches are compared as pointers, in the order of the entries, which a comparison
        // of labels would not tell as sharply.
        for (const auto& entry : report.m_pData->m_Notes.m_Entries)
            entries.push_back(entry->m_pBranch);
        EXPECT_EQ(entries, c.entries) << c.name;
        EXPECT_EQ(int(report.m_pData->m_NoteRows.size()), c.rows) << c.name;
        EXPECT_EQ(report.m_pDb, m_db.get());
    }
}

TEST_F(FailuresReportTest, RowsSortNewestFirstThenLargerShare) {
    // The first field serves as the name of the row; the third is the time and the sixth the
    // share.
    std::vector<FailureRow> rows{
        {"a", "a", 10, {}, {}, 0.2f}, {"b", "b", 20, {}, {}, 0.1f}, {"c", "c", 10, {}, {}, 0.5f},
        {"d", "d", 10, {}, {}, 0.2f}, {"e", "e", 30, {}, {}, 0.0f},
    };
    SortFailureRows(rows);
    QStringList order;
    for (const FailureRow& row : rows)
        order << row.source;
    // The times 30 and 20 come first. At time 10 the share of 0.5 leads, and the equal rows "a"
    // and "d" keep their order, so the sort has to be stable.
    EXPECT_EQ(order, (QStringList{"e", "b", "c", "a", "d"}));
}

TEST_F(FailuresReportTest, SelectionNeedsAFilterAndASource) {
    CDataCellDelvan* cell = AddDelvan(Point("Pump P1", "Motor DE H"), QStringLiteral("Delvan"));
    ASSERT_NE(cell, nullptr);
    StoreDelvan(cell, PlantHour(1), {.bearing = 0.9});
    CDelvanReport unfiltered;
    unfiltered.SetItems({Root()});
    // Without a filter no data is built, but the database is still taken from the selected items.
    EXPECT_EQ(unfiltered.m_pData, nullptr);
    EXPECT_EQ(unfiltered.m_pDb, m_db.get());
    QString html;
    EXPECT_FALSE(unfiltered.Generate(html));
    EXPECT_TRUE(html.isEmpty());
    // Source numbers other than 2, 3 and 4 gather nothing. The data object exists all the same, so
    // its lists can be read.
    for (int32_t sources : {0, 1, 5}) {
        CDelvanReport none;
        none.SetFilter(OpenFilter(sources));
        none.SetItems({Root()});
        EXPECT_TRUE(none.m_pData->m_DelvanRows.empty()) << sources;
        EXPECT_TRUE(none.m_pData->m_NoteRows.empty()) << sources;
        EXPECT_FALSE(none.Generate(html));
    }
    struct Case {
        int32_t sources;
        bool delvan;
        bool notes;
    };
    // The cell stored above and the plant's own notes make sure that both sources have something
    // to give.
    for (const Case c : {Case{2, true, false}, Case{3, false, true}, Case{4, true, true}}) {
        CDelvanReport report;
        report.SetFilter(OpenFilter(c.sources));
        report.SetItems({Root()});
        EXPECT_EQ(!report.m_pData->m_DelvanRows.empty(), c.delvan) << c.sources;
        EXPECT_EQ(!report.m_pData->m_NoteRows.empty(), c.notes) << c.sources;
    }
    // An unmarked cell is not gathered.
    cell->SetAuxIntC(0);
    // The mark works for cells as it does for branches: with 0 the cell is skipped when the tree
    // is searched.
    CDelvanReport unmarked;
    unmarked.SetFilter(OpenFilter(2));
    unmarked.SetItems({Root()});
    EXPECT_TRUE(unmarked.m_pData->m_DelvanRows.empty());
}

TEST_F(FailuresReportTest, PageOfTheRowsItHas) {
    const strCommon& c = g_strCommon;
    const strDelvan& d = g_strDelvan;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    CDelvanReport report;
    // The database and the rows are set by hand and SetItems is not called, so the writing of the
    // page is checked apart from the gathering of the data.
    report.m_pDb = m_db.get();
    report.SetFilter(OpenFilter(4));
    QString html = QStringLiteral("kept");
    // Both lists are still empty, and a report without rows makes no page.
    EXPECT_FALSE(report.Generate(html));
    EXPECT_EQ(html, QStringLiteral("kept"));

    // Only notes: the date lines and the notes table.
    report.m_pData->m_NoteRows.push_back(
        {c.Note, "Site<1>", PlantHour(2), "Worn & torn", "<b>worn</b> & loose", 0.5f, m_levels[1].Color});
    html.clear();
    ASSERT_TRUE(report.Generate(html));
    // A table without rows is left out together with its heading.
    EXPECT_FALSE(html.contains(d.DelvanSeverities));
    QJsonObject page = ParseReport(html);
    const QJsonArray headings = page[QStringLiteral("headings")].toArray();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings[0].toObject()[QStringLiteral("text")].toString(), t.FailureReport);
    const QJsonArray paragraphs = page[QStringLiteral("paragraphs")].toArray();
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0].toString(), c.Database + QStringLiteral(": ") + m_db->GetName());
    EXPECT_EQ(paragraphs[1].toString(),
              t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    QJsonArray tables = page[QStringLiteral("tables")].toArray();
    ASSERT_EQ(tables.size(), 1);
    QJsonArray rows = Rows(tables[0].toObject());
    ASSERT_EQ(rows.size(), 2);
    QStringList header;
    for (const auto& cell : rows[0].toArray())
        header << cell.toObject()[QStringLiteral("text")].toString();
    EXPECT_EQ(header, (QStringList{c.TreeItem, c.Date, d.FaultType, c.Text, d.FaultValue, c.Alarm}));
    // The label, kind and text contain markup characters. They come back unchanged from the parsed
    // page, which proves that they were escaped when written.
    EXPECT_EQ(CellText(rows, 1, 0), QStringLiteral("Site<1>"));
    EXPECT_EQ(CellText(rows, 1, 1), FormatMsTime(PlantHour(2), false));
    EXPECT_EQ(CellText(rows, 1, 2), QStringLiteral("Worn & torn"));
    EXPECT_EQ(CellText(rows, 1, 3), QStringLiteral("<b>worn</b> & loose"));
    EXPECT_EQ(CellText(rows, 1, 4), QStringLiteral("50%"));
    // The alarm column shows the level as its background colour.
    EXPECT_EQ(CellColour(rows, 1, 5), HtmlColour(m_levels[1].Color));
    EXPECT_TRUE(html.contains(QStringLiteral("<h3 style=\"padding-bottom: 0px; margin-bottom: 5px;\">") +
                              c.UserNotes + QStringLiteral("</h3><table width = \"99%\">")));

    // The result table comes first; its severities rounded half up, or "None".
    const float shares[] = {0.456f, 0.125f, 0.0f};
    // The shares trace as 45.6 to 46 %, 12.5 to 13 % and 0 to "None". The colours go by the index
    // and do not fit the shares, so the page must take the colour from the row and not work it out
    // again.
    for (int i = 0; i < 3; ++i)
        report.m_pData->m_DelvanRows.push_back(
            {d.DelvanCell, "Pump P1", PlantHour(5 - i), c.Bearing, {}, shares[i], m_levels[size_t(i)].Color});
    html.clear();
    ASSERT_TRUE(report.Generate(html));
    EXPECT_LT(html.indexOf(d.DelvanSeverities), html.indexOf(c.UserNotes));
    page = ParseReport(html);
    tables = page[QStringLiteral("tables")].toArray();
    ASSERT_EQ(tables.size(), 2);
    rows = Rows(tables[0].toObject());
    ASSERT_EQ(rows.size(), 4);
    // This table has no text column, so it has five cells and not six, with the share at index 3
    // and the alarm at index 4.
    EXPECT_EQ(rows[0].toArray().size(), 5);
    const char* expected[] = {"46%", "13%", "None"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CellText(rows, i + 1, 0), QStringLiteral("Pump P1"));
        EXPECT_EQ(CellText(rows, i + 1, 2), c.Bearing);
        EXPECT_EQ(CellText(rows, i + 1, 3), QString::fromLatin1(expected[i]));
        // The alarm cell has no text, just its colour.
        EXPECT_EQ(CellText(rows, i + 1, 4), QString());
        EXPECT_EQ(CellColour(rows, i + 1, 4), HtmlColour(m_levels[size_t(i)].Color));
    }
    EXPECT_TRUE(tables[0].toObject()[QStringLiteral("stray")].toString().trimmed().isEmpty());
    EXPECT_TRUE(tables[1].toObject()[QStringLiteral("stray")].toString().trimmed().isEmpty());
}

class FailuresPageTest : public ReportPageTest {};

TEST_F(FailuresPageTest, BothSourcesOnTheirPage) {
    CBranch* point = Branch({"Pump station", "Pump P1", "Motor DE H"});
    ASSERT_NE(point, nullptr);
    CDataCellDelvan* cell = AddDelvanCell(m_db.get(), point, QStringLiteral("Delvan"));
    ASSERT_NE(cell, nullptr);
    // The worst shares are unbalance 0.75, looseness 0.45, misalignment 0.2 and other 0.1 from
    // hour 80, and bearing 0.5 from hour 86.
    StoreDelvan(cell, PlantHour(80),
                {.bearing = 0.3, .unbalance = 0.75, .misalignment = 0.2, .looseness = 0.45, .other = 0.1});
    StoreDelvan(cell, PlantHour(86), {.bearing = 0.5, .unbalance = 0.4, .misalignment = 0.1});
    // One note of each kind from 1 to 6. The severities run from none to 70 %, the fourth note is
    // unconfirmed and the second has markup in its text.
    const NoteSpec notes[] = {
        {1, {}, 0, 1, "Checked after the overhaul", PlantHour(20)},
        {2, "Worn coupling", 55, 1, "<b>worn</b> & loose", PlantHour(30)},
        {3, {}, 70, 1, "1x dominant after the impeller change", PlantHour(40)},
        {4, {}, 35, 0, "Foot bolts found loose", PlantHour(50)},
        {5, {}, 20, 1, "2x in the axial direction", PlantHour(60)},
        {6, {}, 5, 1, "Sensor cable replaced", PlantHour(70)},
    };
    for (const NoteSpec& note : notes)
        AddTreeNote(m_db.get(), point, note);
    CDelvanReport report;
    report.SetFilter(OpenFilter(4));
    report.SetItems({Root()});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    const QJsonArray tables = ParseReport(html)[QStringLiteral("tables")].toArray();
    ASSERT_EQ(tables.size(), 2);
    // The header and one row for each of the five kinds; the two records do not double them.
    EXPECT_EQ(Rows(tables[0].toObject()).size(), 6);
    // The header, the six notes added here and the two that the sample plant brings along.
    EXPECT_EQ(Rows(tables[1].toObject()).size(), 9);
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("failures"), report.GetTabTitle(Tabs())));
}

} // namespace
