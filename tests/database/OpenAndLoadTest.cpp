// Opening a real .vxb file with a fresh database object: the version checks, the conversion
// question and its backup, the online lock of other back-ends, the repairs made while loading,
// the messages of the create flows, and a whole tree edited, closed and opened again.
#include "InfoReadFailure.h"
#include "TreeFileSupport.h"

#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrDb.h"
#include "database/DbInfoXml.h"
#include "database/DbList.h"
#include "database/Progress.h"
#include "model/tree/TreeXml.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <memory>
#include <typeinfo>
#include <utility>

namespace {

using dbtest::TracedSqliteDb;

// A progress window whose message boxes answer from a script (Cancel when it runs out).
class ScriptedInfoWnd : public I_InfoWnd {
public:
    // One recorded box. The create-flow test copies these out of its window, so they hold their
    // own strings and no pointer back to it.
    struct Box {
        QString text;
        QString caption;
        uint32_t style;
    };
    // The box is recorded before the script is looked at, so a question that finds no answer left
    // is still counted. With answers {7} the first box gets 7 and a second would get 2, which is
    // why tests also check how many boxes came.
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override {
        boxes.push_back({text, caption, style});
        if (answers.empty())
            return 2;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int SetInfoText(const QString& text) override {
        texts << text;
        return 0;
    }
    int SetTitle(const QString& title) override {
        titles << title;
        return 0;
    }
    std::deque<int> answers;
    std::vector<Box> boxes;
    QStringList texts;
    QStringList titles;
};

// The SQLite back-end under another type id, as a server back-end is checked.
class OtherTypeDb : public TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    int GetTypeId() override { return 4711; }
};

class OpenAndLoad : public dbtest::TreeFileTest {
protected:
    void SetUp() override {
        TreeFileTest::SetUp();
        // The fixture's own connection is closed so that each test opens the file through a new
        // object, and so that file bytes and tool queries are not taken while this one is still
        // connected.
        m_Db.Disconnect();
    }
    // The information row as another program wrote it; XmlInfo stays empty (the defaults).
    void Stamp(int version, int programVersion) {
        // The old row is deleted first, so exactly one row remains however often a test stamps the
        // file.
        Sql(QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format) "
                           "VALUES(%1, %2, 1);")
                .arg(version)
                .arg(programVersion));
    }
    // 25 is the current version for these tests: 26 is refused, and 24 and below lead to the
    // conversion question.
    void StampCurrent() { Stamp(25, GetProgramVersionNumber()); }
    // A root with one machine, put in by the other program.
    void PutSmallTree() {
        // The IDs are fixed, so the rows can be put in only while Tbl_Tree holds neither 1 nor 2.
        // The speeds differ on purpose: the zero-speed repair must change the machine's 0.0 and
        // leave the root's 1.0.
        Sql(QStringLiteral(
            "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz) VALUES(1, 'Plant', 0, 0, "
            "1, 1.0); INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz) VALUES(2, 'Fan', "
            "1, 1, 2, 0.0);"));
    }
    // The type parameter lets the lock test open the same file as OtherTypeDb. The caller owns the
    // object, and resets it or lets it go out of scope before comparing the file's bytes.
    template <typename Db = TracedSqliteDb> std::unique_ptr<Db> Fresh() {
        auto db = std::make_unique<Db>(&m_Sink);
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        return db;
    }
    QByteArray Bytes() const { return testsupport::ReadBytes(m_Path); }
    QString StoredVersion() const { return Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")); }
};

TEST_F(OpenAndLoad, ANewerVersionIsRefusedAndTheFileStaysAsItWas) {
    Stamp(26, GetProgramVersionNumber());
    PutSmallTree();
    const QByteArray before = Bytes();
    auto db = Fresh();
    // 1 is also the code of a successful open, so a refusal counts as reported only when the call
    // overwrites it, here with 4.
    int code = 1;
    ScriptedInfoWnd window;
    EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, &window));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(db->GetTreeRoot(), nullptr);
    // OpenAndCheck reports a newer version by its code alone. The message box for the same case
    // comes from CheckAndLoadWorker, checked in the create-flow test below.
    EXPECT_TRUE(window.boxes.empty());
    db.reset();
    EXPECT_EQ(Bytes(), before);
}

// An information text whose read fails is not read: nothing is decided on it, not even the
// first open's repair of a database without a revision.
TEST_F(OpenAndLoad, AnInformationTextThatCannotBeReadOpensNothingAndWritesNothing) {
    StampCurrent();
    PutSmallTree();
    const QByteArray before = Bytes();
    auto db = Fresh();
    int code = 1;
    // A guard object: it lives to the end of the test and so covers the open and the release of
    // the database alike.
    const dbtest::FailedInfoTextReads failing;
    EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, nullptr));
    EXPECT_EQ(code, I_Db::kCodeNotRead);
    EXPECT_EQ(db->NotReadText(), g_strDb.OpenNotRead);
    EXPECT_EQ(db->GetTreeRoot(), nullptr);
    db.reset();
    EXPECT_EQ(Bytes(), before);
}

// Two information rows, as two writers that each found the table empty leave them: the file
// opens on the text of the row with the greater ID, and its next version stamp leaves that row.
TEST_F(OpenAndLoad, ASecondInformationRowOpensOnTheTextOfTheGreaterId) {
    StampCurrent();
    PutSmallTree();
    const QString text = QStringLiteral(
        "<XmlDbInfoParams><DbRevisionVer>1</DbRevisionVer><Cloud><XmlCloud><Srvr>%1</Srvr></XmlCloud>"
        "</Cloud></XmlDbInfoParams>");
    // The UPDATE fills the one stamped row, then INSERT ... SELECT copies that row with the other
    // text, which gives two rows that differ in the server name only. Both texts go in through a
    // single arg() call, so neither is searched for placeholders.
    Sql(QStringLiteral(
            "UPDATE Tbl_Info SET XmlInfo = '%1'; INSERT INTO Tbl_Info(Version, Orvex_Version, "
            "Route_Format, XmlInfo) SELECT Version, Orvex_Version, Route_Format, '%2' FROM Tbl_Info;")
            .arg(text.arg(QStringLiteral("first.example")), text.arg(QStringLiteral("second.example"))));
    ASSERT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info;")), QStringLiteral("2"));
    auto db = Fresh();
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr)) << code;
    ASSERT_NE(db->GetTreeRoot(), nullptr);
    EXPECT_TRUE(db->IsInfoParamsRead());
    EXPECT_EQ(db->GetInfoParams()->Cloud->Srvr, QStringLiteral("second.example"));
    // Stamping the version also tidies the table. The two counts below belong together: one row
    // carries the second text, and one row exists in total, so the row that went is the one with
    // the smaller ID.
    EXPECT_EQ(db->WriteVersion(25, GetProgramVersionNumber()), 1);
    db.reset();
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info WHERE XmlInfo LIKE '%second.example%';")),
              QStringLiteral("1"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info;")), QStringLiteral("1"));
}

TEST_F(OpenAndLoad, OlderVersionsAskAndAreConvertedToTheCurrentOne) {
    for (int version : {20, 23}) {
        Stamp(version, 3000000);
        PutSmallTree();
        auto db = Fresh();
        int code = 1;
        ScriptedInfoWnd window;
        // 7 is No, which converts without a copy; hence no .bkp file is expected further down.
        window.answers = {7};
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, &window)) << version;
        EXPECT_EQ(window.boxes.size(), 1u);
        db.reset();
        EXPECT_EQ(StoredVersion(), QStringLiteral("25"));
        EXPECT_FALSE(QFile::exists(m_Path + QStringLiteral(".bkp")));
        // The next pass inserts IDs 1 and 2 again, which would clash with the rows still there.
        // Tbl_Info needs no such step because Stamp() empties it itself.
        Sql(QStringLiteral("DELETE FROM Tbl_Tree;"));
    }
}

TEST_F(OpenAndLoad, AnEmptyTreeOpensWithCodeFiveAndReadsNoCatalogue) {
    StampCurrent();
    auto db = Fresh();
    int code = 1;
    // Connecting separately keeps the statements of the connect out of the trace, which then holds
    // those of the check and the load.
    ASSERT_TRUE(db->Connect(&code, nullptr));
    db->StartTrace();
    EXPECT_TRUE(db->CheckAndLoad(&code, nullptr));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(db->GetTreeRoot(), nullptr);
    for (const QString& s : db->statements)
        for (const char* table :
             {"Tbl_SubTypes", "Tbl_Severity", "Tbl_Routes", "Tbl_Sensors", "Tbl_TabTempl"})
            EXPECT_FALSE(s.contains(QLatin1String(table))) << s.toStdString();
    // The count is what tells that the tree is empty. Finding it also proves that the trace
    // recorded something, since the loop above would pass on an empty list too.
    EXPECT_FALSE(db->StatementsStartingWith(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree")).isEmpty());
}

TEST_F(OpenAndLoad, TheStoredProgramVersionReadsAsText) {
    for (auto [number, text] : {std::pair{3010203, "3.1.2.3"}, std::pair{30102, "3.1.2"}, std::pair{0, ""}}) {
        Stamp(25, number);
        auto db = Fresh();
        int code = 1;
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr)); // an empty tree: nothing written
        EXPECT_EQ(db->GetProgramVersionText(), QLatin1String(text)) << number;
    }
}

TEST_F(OpenAndLoad, DuplicateSiblingSortIdsAreRepairedInTheFile) {
    StampCurrent();
    // Rows 2 and 3 share sort id 3, while row 4 has 1 and so comes first in the list although it
    // was inserted last.
    Sql(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(1, 'Plant', 0, 0, 1);"
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(2, 'a', 1, 3, 2);"
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(3, 'b', 1, 3, 2);"
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(4, 'c', 1, 1, 2);"));
    auto db = Fresh();
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    EXPECT_EQ(code, 1);
    // Linked in sort order (1, 3, 3), the second 3 moves up.
    EXPECT_EQ(Tool(QStringLiteral("SELECT ID || ':' || SortId FROM Tbl_Tree WHERE Parent = 1 ORDER BY ID;")),
              QStringLiteral("2:3\n3:4\n4:1"));

    // Siblings whose sort ids changed in memory to 3, 3, 1 in list order become 3, 4, 5.
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    ASSERT_EQ(root->GetChildCount(), 3u);
    const int32_t sorts[] = {3, 3, 1};
    QStringList ids;
    for (uint64_t i = 0; i < 3; ++i) {
        // SetSortId leaves the children where they are in the list, so the repair meets the
        // numbers out of order.
        root->GetChild(i)->SetSortId(sorts[i]);
        // The list order is not the order of the IDs, so the row behind each position is noted for
        // the query below.
        ids << QString::number(root->GetChild(i)->AsDbItem()->GetId());
    }
    db->RepairSortOrder(root);
    QList<int32_t> inMemory;
    for (uint64_t i = 0; i < 3; ++i)
        inMemory << root->GetChild(i)->GetSortId();
    // Each number must be greater than the one before it: the first 3 stays, the second 3 becomes
    // 4, and the 1 that follows 4 becomes 5.
    EXPECT_EQ(inMemory, (QList<int32_t>{3, 4, 5}));
    // Only the changed ones are stored.
    EXPECT_EQ(Tool(QStringLiteral("SELECT SortId FROM Tbl_Tree WHERE ID IN (%1, %2) ORDER BY SortId;")
                       .arg(ids[1], ids[2])),
              QStringLiteral("4\n5"));
}

TEST_F(OpenAndLoad, ZeroSpeedsOfThatProgramVersionBecomeUnset) {
    // The database version is current, so no conversion question comes up; it is the stored
    // program version that selects this repair.
    Stamp(25, 301070);
    PutSmallTree();
    auto db = Fresh();
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    // The ! in the format makes SQLite print more than its usual 16 significant digits. Without it
    // the text of DBL_MAX would be rounded and could not be compared exactly.
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g', Speed_Hz) FROM Tbl_Tree ORDER BY ID;")),
              QStringLiteral("1.0\n1.7976931348623156e+308")); // the root keeps its speed
    EXPECT_EQ(db->FindTreeItem(2)->GetSpeedHz(), DBL_MAX);
}

TEST_F(OpenAndLoad, AnOlderVersionAsksAndBacksUpByTheOnlineBackup) {
    Stamp(24, 3000000);
    PutSmallTree();
    const QString bkp = m_Path + QStringLiteral(".bkp");
    // The dump is taken before any conversion. It is compared with the copy by content, because a
    // backup holding the same rows need not match the file byte for byte.
    const QString dump = Tool(QStringLiteral(".dump"));
    const QByteArray before = Bytes();

    {
        auto db = Fresh();
        ScriptedInfoWnd window;
        // 2 is Cancel: the open fails with code 7 and the file must keep every byte.
        window.answers = {2};
        int code = 1;
        EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, &window));
        EXPECT_EQ(code, 7);
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].text, FormatString(g_strDb.Msg_ConvToNewVer, QStringLiteral("Test")));
        EXPECT_EQ(window.boxes[0].caption, g_strCommon.Warning);
        EXPECT_EQ(window.boxes[0].style, 51u);
    }
    EXPECT_EQ(Bytes(), before);

    // An older copy is replaced by the new one.
    ASSERT_TRUE(testsupport::WriteBytes(bkp, QByteArray("older copy")));
    {
        auto db = Fresh();
        ScriptedInfoWnd window;
        // 6 is Yes: the copy is made first, then the file is converted.
        window.answers = {6};
        int code = 1;
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, &window));
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(window.texts.contains(g_strDb.BackUpDbInfo));
        EXPECT_TRUE(window.titles.contains(g_strDb.ConvertVerDiff));
    }
    // The copy equals the dump from before the question, so it was made before the conversion
    // wrote anything, and nothing of the "older copy" bytes is left in it.
    EXPECT_EQ(dbtest::SqliteTool(bkp, QStringLiteral(".dump")), dump);
    EXPECT_EQ(StoredVersion(), QStringLiteral("25"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Orvex_Version FROM Tbl_Info;")),
              QString::number(GetProgramVersionNumber()));
    // No temporary file may stay behind beside the finished copy.
    EXPECT_FALSE(QFile::exists(bkp + QStringLiteral(".tmp")));

    // No converts without a copy.
    ASSERT_TRUE(QFile::remove(bkp));
    // The file was converted above, so it is stamped back to 24 to bring up the question again.
    // The tree rows are still there from the start of the test.
    Stamp(24, 3000000);
    {
        auto db = Fresh();
        ScriptedInfoWnd window;
        window.answers = {7};
        int code = 1;
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, &window));
        EXPECT_NE(db->GetTreeRoot(), nullptr);
    }
    EXPECT_FALSE(QFile::exists(bkp));
    EXPECT_EQ(StoredVersion(), QStringLiteral("25"));
}

TEST_F(OpenAndLoad, AFileGoneAfterConnectingCannotBeBackedUp) {
    Stamp(24, 3000000);
    PutSmallTree();
    auto db = Fresh();
    int code = 1;
    ASSERT_TRUE(db->Connect(&code, nullptr));
    // The connection was opened before the file is removed. On POSIX systems an open file stays
    // readable after its name is gone, so the version check still works, while a backup by path
    // finds no file.
    ASSERT_TRUE(QFile::remove(m_Path));
    ScriptedInfoWnd window;
    window.answers = {6};
    EXPECT_FALSE(db->CheckAndLoad(&code, &window));
    // Code 0 tells the failed backup apart from code 7, the declined question. With Yes answered,
    // a missing copy ends the open instead of letting the conversion go on.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(m_Path + QStringLiteral(".bkp")));
}

TEST_F(OpenAndLoad, DisabledConversionWarnsWithAWindowAndRefusesSilentlyWithout) {
    Stamp(24, 3000000);
    PutSmallTree();
    {
        auto db = Fresh();
        int code = 1;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        // The switch is stored in the file by an object of its own. This happens before the bytes
        // are noted, so the later comparison covers the refused opens only.
        ASSERT_EQ(db->SetConversionEnabled(0), 1);
    }
    const QByteArray before = Bytes();
    auto db = Fresh();
    ScriptedInfoWnd window;
    int code = 1;
    EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, &window));
    EXPECT_EQ(code, 4);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, g_strCommonDb.MsgDbConvertIsDsbl);
    EXPECT_EQ(window.boxes[0].caption, g_strCommon.Warning);
    EXPECT_EQ(window.boxes[0].style, 48u);
    // The code is set back to 1 to show that the refusal without a window leaves it untouched. The
    // return value is then the caller's only sign of it.
    code = 1;
    EXPECT_FALSE(db->CheckAndLoad(&code, nullptr));
    EXPECT_EQ(code, 1);
    db.reset();
    EXPECT_EQ(Bytes(), before);
}

TEST_F(OpenAndLoad, TheOnlineLockStopsOnlyOtherBackEndsAndTheirQuestionNeedsYes) {
    Stamp(24, 3010203);
    PutSmallTree();
    {
        auto db = Fresh();
        int code = 1;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        ASSERT_EQ(db->SetOnlineDatabase(1), 1);
        ASSERT_EQ(db->WriteOnlineLock(QStringLiteral("collector 7")), 1);
    }
    {
        auto db = Fresh<OtherTypeDb>();
        // Emptied so that the message found afterwards must come from this open. The lock is
        // reported through the sink, not by a message box.
        m_Sink.Clear();
        int code = 1;
        ScriptedInfoWnd window;
        EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, &window));
        EXPECT_EQ(code, 8);
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_TRUE(m_Sink.Messages().contains(
            FormatString(g_strDb.Msg_OpnRunOnlnOldOrvex, QStringLiteral("3.1.2.3"))))
            << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
    }
    // With the setting the lock is not read; the question without a backup then needs Yes.
    g_UserGlobalSettings.IgnoreOnlineLock = 1;
    // No, Cancel and an answer that is neither all refuse with code 7. For the SQLite back-end 7
    // means converting without a copy; here no copy is offered, so anything but Yes must leave the
    // file alone.
    for (int answer : {7, 2, 0}) {
        auto db = Fresh<OtherTypeDb>();
        int code = 1;
        ScriptedInfoWnd window;
        window.answers = {answer};
        EXPECT_FALSE(db->OpenAndCheck(&code, nullptr, &window)) << answer;
        EXPECT_EQ(code, 7);
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].text, FormatString(g_strDb.Msg_ConvToNewVerNoBckp, QStringLiteral("Test")));
        EXPECT_EQ(window.boxes[0].style, 52u);
    }
    g_UserGlobalSettings.IgnoreOnlineLock = 0;
    // Still 24 after the three refusals, so the open below meets the conversion question again,
    // with the lock still stored in the file.
    EXPECT_EQ(StoredVersion(), QStringLiteral("24"));
    // The SQLite back-end itself is never held by the lock.
    auto db = Fresh();
    int code = 1;
    ScriptedInfoWnd window;
    window.answers = {7};
    EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, &window));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFile::exists(m_Path + QStringLiteral(".bkp")));
}

TEST_F(OpenAndLoad, TheCreateFlowsStepShowsWhyItFailed) {
    // The outcome is copied into this struct because the window and the step are locals of the
    // lambda and end with it.
    struct Run {
        bool done;
        int code;
        std::vector<ScriptedInfoWnd::Box> boxes;
    };
    // Through the progress runner, as the flows start it.
    auto run = [this](I_Db& db) {
        ScriptedInfoWnd window;
        // This runner calls the worker directly on the calling thread, so the step is filled in
        // when Run() returns. The window is attached for the length of the job only, as the
        // database object outlives it.
        SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&window);
            job.worker(&job);
            owner.SetProgressWindow(nullptr);
        });
        // The flows check a database they have just connected.
        EXPECT_TRUE(db.Connect(nullptr, nullptr));
        // The step carries the database in, and the result and its code out.
        I_Db::CheckAndLoadStep step;
        step.db = &db;
        db.Run(&I_Db::CheckAndLoadWorker, &db, QStringLiteral("Open"), &step, false);
        // The runner holds a reference to the local window, so it has to be removed before the
        // lambda returns.
        SetProgressRunner(nullptr);
        return Run{step.done, step.code, window.boxes};
    };
    Stamp(26, 1);
    PutSmallTree();
    {
        auto db = Fresh();
        const Run r = run(*db);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.code, 4);
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0].text, g_strDb.CantOpenHighVer);
        EXPECT_EQ(r.boxes[0].caption, g_strCommon.Error);
        EXPECT_EQ(r.boxes[0].style, 0u);
    }
    StampCurrent();
    // The version is current and the tree has rows, so the load goes on to the catalogues and
    // fails there with code 6. With an empty tree the missing table would not be noticed, as no
    // catalogue is read then.
    Sql(QStringLiteral("DROP TABLE Tbl_SubTypes;"));
    {
        auto db = Fresh();
        const Run r = run(*db);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.code, 6);
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0].text, g_strDb.FailToInitilize);
    }
    {
        // The version is current, so no upgrade puts the table back: make it as the schema has it.
        m_Db.Connect(nullptr, nullptr);
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        // Disconnected again so that the fresh object below opens the repaired file alone.
        m_Db.Disconnect();
        auto db = Fresh();
        const Run r = run(*db);
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.boxes.empty());
        EXPECT_NE(db->GetTreeRoot(), nullptr);
    }
}

// --- Open, edit, reopen ---

struct CellState {
    int32_t type;
    QString name;
    int32_t sortId;
    QString parentName;
    MeasParamBlock block;
    // The row as the cell would store it. It covers what the parameter block does not, such as the
    // interval, labels, bands and limits.
    CellRec row;
};

// Everything of the tree that must come back the same.
void Describe(I_TreeItem* item, QStringList& shape, std::vector<CellState>& cells) {
    // Walks depth first in list order and writes a branch before its children, so a changed order
    // or a child moved to another parent shows up as a different list of lines.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        I_TreeItem* child = item->GetChild(i);
        if (auto* cell = dynamic_cast<CDataCell*>(child)) {
            CellState s{cell->GetDataType(), cell->GetName(), cell->GetSortId(), item->GetName(), {}, {}};
            cell->GetMeasParamBlock(s.block);
            cell->FillDbRow(s.row);
            cells.push_back(s);
            // The run-time class is part of the line: a cell that came back with the right type
            // number but as another class would differ here.
            shape << QStringLiteral("cell %1 %2 %3 %4")
                         .arg(item->GetName(), cell->GetName())
                         .arg(cell->GetSortId())
                         .arg(typeid(*cell).name());
        } else if (auto* branch = dynamic_cast<CBranch*>(child)) {
            QString params;
            if (branch->GetParams())
                params = branch->GetParams()->ToText();
            // 17 significant digits are enough to tell any two doubles apart. The parameter text
            // is filled in last, because a later arg() would also replace placeholders found in
            // text already inserted.
            shape << QStringLiteral("branch %1 %2 %3 %4 %5 %6")
                         .arg(item->GetName(), branch->GetName())
                         .arg(branch->GetSortId())
                         .arg(branch->GetType())
                         .arg(branch->GetSpeedHz(), 0, 'g', 17)
                         .arg(params);
            Describe(branch, shape, cells);
        }
    }
}

class OpenEditReopen : public OpenAndLoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenEditReopen, EveryCellTypeAndTheTreeComeBackTheSame) {
    // The test runs under the given locale because one with a decimal comma would spoil numbers
    // that are written or read as text by its rules. A machine without that locale skips the case.
    testsupport::ScopedLocale locale(GetParam());
    if (!locale.ok())
        GTEST_SKIP() << "no locale " << GetParam();
    StampCurrent();
    Sql(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(1, 'Plant', 0, 0, 1);"
                       "INSERT INTO Tbl_Severity(Name, Color, Severity) VALUES('Ok', 39168, 1);"
                       "INSERT INTO Tbl_SubTypes(Name, Data) VALUES('Speed', zeroblob(2052));"));
    // The folder may not exist yet on a clean machine. An ini file left from an earlier run is
    // removed next, so the list starts from the one entry written here.
    QDir().mkpath(GetDataFolder());
    const QString ini = GetDbIniPath();
    QFile::remove(ini);
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Plant"), QStringLiteral("Type"),
                                                    QStringLiteral("SQLite"), ini));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Plant"), QStringLiteral("Dbase"),
                                                    QStringLiteral("Plant"), ini));
    ASSERT_TRUE(
        platform::WritePrivateProfileString(QStringLiteral("Plant"), QStringLiteral("DbFile"), m_Path, ini));

    QStringList shape;
    std::vector<CellState> cells;
    {
        CDbList list(&m_Sink);
        list.BuildPrototypeList(false);
        int result = 0;
        ASSERT_EQ(list.Load(result), 1);
        I_Db* db = list.FindByName(QStringLiteral("Plant"));
        ASSERT_NE(db, nullptr);
        int code = 1;
        ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        EXPECT_EQ(code, 1);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(db->FindTreeItem(1), root);

        // Makes a branch, stores it and only then links it under its parent. The pointer passes to
        // the tree; the test never deletes it.
        auto add = [db](CBranch* parent, int32_t type, const QString& name, double speed) {
            auto* b = new CBranch(db, parent, type);
            b->SetName(name);
            b->SetSpeedHz(speed);
            b->SetMinSpeedHz(2.5);
            EXPECT_TRUE(db->StoreBranch(b));
            parent->InsertChildSorted(b);
            return b;
        };
        // DBL_MAX stands for a speed that is not set, so the tree holds set and unset speeds side
        // by side.
        CBranch* site = add(root, BRANCH_GENERAL, QStringLiteral("Hall 1"), DBL_MAX);
        CBranch* machine = add(site, BRANCH_MACHINE, QStringLiteral("Pump, main"), 24.75);
        CBranch* p1 = add(machine, BRANCH_POINT_1D, QStringLiteral("P1"), DBL_MAX);
        CBranch* p2 = add(machine, BRANCH_POINT_3D, QStringLiteral("P2"), 0.5);
        // One cell of each type from 1 to 50, the odd ones under P1 and the even ones under P2,
        // which gives 25 each.
        for (int32_t type = 1; type <= 50; ++type) {
            CBranch* point = type % 2 ? p1 : p2;
            CDataCell* cell = CreateNewDataCell(type, db, point);
            ASSERT_NE(cell, nullptr) << type;
            cell->SetName(QStringLiteral("Cell %1 ½").arg(type));
            MeasParamBlock block{};
            cell->GetMeasParamBlock(block);
            // Changes the defaults by a pattern that depends on the type, so blocks swapped
            // between cells would not match. For type 3 and k = 2 the byte at index 6 is combined
            // with 2 * 7 + 3 = 17. The first four bytes stay as the cell gave them, and the record
            // size of the type bounds the loop.
            for (int32_t k = 0; k < GetMeasParamRecordSize(type); ++k)
                block[size_t(4 + k)] = uint8_t(block[size_t(4 + k)] ^ (k * 7 + type));
            ASSERT_TRUE(cell->SetMeasParamBlock(block));
            // Subtype and interval differ from cell to cell: type 7 gets 7 and 107, so a value
            // stored with the wrong cell is noticed.
            cell->SetSubType(type);
            cell->SetInterval(100 + type);
            cell->SetButtonTrig(3);
            point->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell)) << type;
        }
        // The state is noted before CloseDatabase(), while the tree can still be walked.
        Describe(root, shape, cells);
        ASSERT_EQ(cells.size(), 50u);
        EXPECT_EQ(db->GetCellMap().size(), 50u);
        // The root and the four branches added above; cells are counted in their own map.
        EXPECT_EQ(db->GetTreeItemMap().size(), 5u);
        EXPECT_TRUE(db->CloseDatabase());
    }

    // The second open uses the path directly and a new object, so whatever matches below came from
    // the file.
    auto db = Fresh();
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    EXPECT_EQ(code, 1);
    // The catalogues came with the tree.
    EXPECT_EQ(db->Severities().size(), 1u);
    EXPECT_EQ(db->SubTypes().size(), 1u);
    QStringList shapeAgain;
    std::vector<CellState> cellsAgain;
    Describe(db->GetTreeRoot(), shapeAgain, cellsAgain);
    EXPECT_EQ(shapeAgain, shape);
    // The loop below indexes both vectors by the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(cellsAgain.size(), cells.size());
    // Names, parents and sort ids were compared with the shape lines already, which leaves the
    // type, the block and the stored columns.
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellState& a = cells[i];
        const CellState& b = cellsAgain[i];
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.block, a.block) << a.type;
        EXPECT_EQ(b.row.SubType, a.row.SubType);
        EXPECT_EQ(b.row.Interval, a.row.Interval);
        EXPECT_EQ(b.row.GraphView, a.row.GraphView) << a.type;
        EXPECT_EQ(b.row.Labels, a.row.Labels) << a.type;
        EXPECT_EQ(b.row.Bands, a.row.Bands) << a.type;
        EXPECT_EQ(b.row.Limits, a.row.Limits) << a.type;
        EXPECT_EQ(b.row.XmlParams, a.row.XmlParams) << a.type;
    }
    EXPECT_EQ(db->GetCellMap().size(), 50u);
    // Removed so that the entry, which points to this test's file, is not picked up by a later
    // user of the ini file.
    QFile::remove(ini);
}

INSTANTIATE_TEST_SUITE_P(Locales, OpenEditReopen, ::testing::Values("C", "de_DE.UTF-8"));

} // namespace
