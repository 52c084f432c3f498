// Two workstations on one server database, each in a process of its own: A's session is killed
// on the server while B saves on. Each of A's next actions is told once and asks A's window to
// close, stores nothing; B sees no error, and A, opened again, reads all that B saved.
#include "ServerDbSupport.h"

#include "core/texts/StrDb.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/DbHelpers.h"
#include "database/DbInfoXml.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace servertest;

namespace twoworkstations {

// "port database cell stopFile" of the parent's server for workstation B.
constexpr const char* kPeerEnv = "ORVEX_SERVER_WORKSTATION_B";

// One number gives both the time and the main value: Value(1000) lies 1000 seconds after Value(0)
// and reads back as 1000. Different numbers therefore never share a time.
MeasValue Value(int i) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    SetRecordTimeMs(v, 86400000.0 * 8800 + 1000.0 * i);
    SetMeasValueMain(v, i);
    return v;
}

} // namespace twoworkstations

using namespace twoworkstations;

// Workstation B: saves a value every few milliseconds and a branch every tenth until the stop
// file appears, then says how many; any failure or report fails it.
TEST(ServerTwoWorkstationsPeer, WorkstationB) {
    // In an ordinary run the variable is not set and this case skips; only the process started by
    // workstation A's case carries it.
    if (!qEnvironmentVariableIsSet(kPeerEnv))
        GTEST_SKIP() << "only as workstation B";
    // The four parts are joined with single spaces, so none of them, the stop file's path
    // included, may contain one.
    const QStringList args = QString::fromLocal8Bit(qgetenv(kPeerEnv)).split(u' ');
    RecordingSink sink;
    auto db = ServerDbObject(args.value(0).toInt(), args.value(1), &sink);
    int code = 1;
    ASSERT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
    CDataCell* cell = db->FindCell(args.value(2).toInt());
    ASSERT_NE(cell, nullptr);
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    // The parent waits for this word before it kills anything. Its output is a pipe here, so
    // without the flush the word could sit in the buffer until the process ends.
    std::printf("working\n");
    std::fflush(stdout);
    int values = 0;
    int branches = 0;
    // Starting at 1000 keeps these times clear of the values 0 to 9 the parent stored. The first
    // round already stores a branch, B1000, and the next one follows at B1010.
    for (int i = 1000; !QFile::exists(args.value(3)); ++i) {
        std::vector<MeasValue> one{Value(i)};
        ASSERT_TRUE(db->AppendStatValues(cell, one)) << i;
        ++values;
        if (i % 10 == 0) {
            auto* branch = new CBranch(db.get(), root, BRANCH_POINT_1D);
            branch->SetName(QStringLiteral("B%1").arg(i));
            ASSERT_TRUE(db->StoreBranch(branch)) << i;
            root->InsertChildSorted(branch);
            ++branches;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A report fails this process even when every call returned true; the parent sees it in the
    // exit code.
    for (const QString& r : sink.reports)
        ADD_FAILURE() << r.toStdString();
    // The parent reads both counts out of this line with a regular expression, so the wording here
    // and there must change together.
    std::printf("saved %d values %d branches\n", values, branches);
}

TEST_F(ServerDbTest, AWorkstationWhoseSessionIsKilledIsToldOnceWhileTheOtherSavesOn) {
    // Keeps a process that is itself workstation B from starting another one, should it be run
    // without the filter.
    if (qEnvironmentVariableIsSet(kPeerEnv))
        GTEST_SKIP() << "only as workstation A";
    int cellId = 0;
    {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        int code = 1;
        ASSERT_TRUE(made->CheckAndLoad(&code, nullptr)) << Reports();
        // "pw-1" is the value the last check expects to read back; A's failing save later tries to
        // replace it with "pw-A".
        ASSERT_EQ(made->SaveInfoParams(made->GetInfoParams(), {},
                                       [](XmlDbInfoParams& p) { p.Cloud->Pwd = QStringLiteral("pw-1"); }),
                  1);
        CDataCell* cell = AddPointWithCell(*made, 3);
        ASSERT_NE(cell, nullptr);
        std::vector<MeasValue> first;
        // These ten values are the fixed part of the final count, to which B's are added.
        for (int i = 0; i < 10; ++i)
            first.push_back(Value(i));
        ASSERT_TRUE(made->AppendStatValues(cell, first));
        cellId = cell->GetId();
    }
    COnlineUnitList::SetUnitFactory([](const QString& xml, I_Db* db) { return new IOnlineUnit(xml, db); });
    I_Db* shown = nullptr;
    WindowDouble window;
    // The finder holds a reference to the variable, so assigning "shown" is enough to move the
    // window to another database. For any other database, or none, there is no window.
    SetDbWindowFinder([&](I_Db* asked) -> QObject* { return asked && asked == shown ? &window : nullptr; });
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcess b;
    // Declared after the process, the folder and the window, so it is destroyed before them. When
    // an ASSERT leaves the test early, it still clears the two hooks, one of which refers to
    // locals, and creates the stop file so that B ends by itself before its QProcess and the
    // folder go.
    struct Reset {
        QProcess& b;
        const QString& stop;
        ~Reset() {
            SetDbWindowFinder(nullptr);
            COnlineUnitList::SetUnitFactory(nullptr);
            QFile(stop).open(QIODevice::WriteOnly);
            b.waitForFinished(30000);
        }
    } reset{b, stop};
    // The variable goes into a copy of the environment, so this process does not become a
    // workstation B itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerEnv),
               QStringLiteral("%1 %2 %3 %4").arg(server->Port()).arg(dbName).arg(cellId).arg(stop));
    b.setProcessEnvironment(env);
    // Failure messages on either stream end up in "said", which the assertions below print.
    b.setProcessChannelMode(QProcess::MergedChannels);
    b.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ServerTwoWorkstationsPeer.*")});
    QByteArray said;
    // The test framework's own lines come first and output arrives in pieces, so reading goes on
    // until the word is there. Ten seconds without output, or the end of the process, stops it.
    while (!said.contains("working") && b.waitForReadyRead(10000))
        said += b.readAll();
    ASSERT_TRUE(said.contains("working")) << said.toStdString();

    const QString closed = QStringLiteral("\n\n") + g_strDb.LostConnectionClosed;
    const QString lost =
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port());
    struct Case {
        const char* name;
        // Returns whether the action succeeded; with the session killed, each one has to return
        // false.
        std::function<bool(DB_MySql&, COnlineUnitList&)> run;
        // The caller's own text of the failure, when it tells one.
        std::function<QString(DB_MySql&, COnlineUnitList&)> told;
        QString expected; // the start of the one text
    };
    const Case cases[] = {
        {"information save",
         [](DB_MySql& a, COnlineUnitList&) {
             return a.SaveInfoParams(a.GetInfoParams(), {},
                                     [](XmlDbInfoParams& p) { p.Cloud->Pwd = QStringLiteral("pw-A"); }) == 1;
         },
         [](DB_MySql& a, COnlineUnitList&) {
             // An empty string means there is nothing to tell, and the loop does not count it as a
             // text.
             return a.InfoNotSavedToTell() ? a.InfoNotSavedText() : QString();
         },
         g_strDb.InfoNotSavedLost + closed},
        {"unit save",
         [](DB_MySql&, COnlineUnitList& units) {
             return units.AddOrUpdateUnit(QString(), QStringLiteral("New"), 6, QStringLiteral("10.0.0.5"), 0,
                                          0, QString(), 0, QString()) &&
                    units.SaveAll();
         },
         [](DB_MySql&, COnlineUnitList& units) {
             return units.UnitsNotSavedToTell() ? units.UnitsNotSavedText() : QString();
         },
         g_strT516InstrDlg.Msg_UnitsNotSavedLost + closed},
        {"graph read",
         [&](DB_MySql& a, COnlineUnitList&) {
             std::vector<MeasValue> back;
             return a.ReadAllStatValues(a.FindCell(cellId), back);
         },
         {},
         lost},
        {"tree edit",
         [](DB_MySql& a, COnlineUnitList&) {
             auto* root = dynamic_cast<CBranch*>(a.GetTreeRoot());
             auto branch = std::make_unique<CBranch>(&a, root, BRANCH_POINT_1D);
             // If the store fails, the unique_ptr still owns the branch and deletes it. After a
             // success release() gives a pointer that is not null, so the whole expression is
             // true.
             branch->SetName(QStringLiteral("A-edit"));
             // Taken, it is the database's.
             return a.StoreBranch(branch.get()) && branch.release();
         },
         {},
         lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an object and a session of its own, since the kill ends the one before.
        auto a = NewObject();
        int code = 1;
        ASSERT_TRUE(a->Connect(&code, nullptr) && a->CheckAndLoad(&code, nullptr)) << Reports();
        // The information is read while the session still lives, so the save that follows starts
        // from loaded parameters.
        ASSERT_TRUE(a->GetInfoParams() && a->IsInfoParamsRead());
        QString session;
        // Asked over A's own connection, this is the number KILL needs to hit A and leave B alone.
        ASSERT_EQ(a->QueryRow(QStringLiteral("SELECT CONNECTION_ID()"), {{&session, 0, COLTYPE_TEXT}}), 1);
        shown = a.get();
        window.closeRequests = 0;
        sink.reports.clear();
        COnlineUnitList units(a.get());
        // A fatal failure inside a called function only returns from that function; the macro
        // makes it end this test too.
        ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("KILL ") + session}));

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.run(*a, units));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        // Texts from the sink and the caller's own text are counted together, so a loss told in
        // both places makes two and fails.
        std::vector<QString> texts = sink.reports;
        if (c.told) {
            if (const QString t = c.told(*a, units); !t.isEmpty())
                texts.push_back(t);
        }
        // An ASSERT, because the checks below index the first text.
        ASSERT_EQ(texts.size(), 1u) << Reports();
        EXPECT_TRUE(texts[0].startsWith(c.expected)) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].endsWith(closed)) << texts[0].toStdString();
        // No event loop runs here, so a close request posted to the window is delivered by hand
        // before it is counted.
        QCoreApplication::sendPostedEvents(&window);
        EXPECT_EQ(window.closeRequests, 1);
        // Cleared before the object goes away, so the finder never compares with a database that
        // no longer exists.
        shown = nullptr;
        a->CloseDatabase();
    }

    // Opening for writing creates the file, and its existence is all B looks at. The temporary
    // closes it at once.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(b.waitForFinished(30000));
    said += b.readAll();
    ASSERT_EQ(b.exitCode(), 0) << said.toStdString();
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("saved (\\d+) values (\\d+) branches"))
            .match(QString::fromLocal8Bit(said));
    ASSERT_TRUE(saved.hasMatch()) << said.toStdString();
    // With nothing saved by B, the comparisons below would prove nothing.
    ASSERT_GT(saved.captured(1).toInt(), 0);

    // Nothing of A's stored; all of B's there when A opens again.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_OnlineUnits")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'A-edit'")),
              QStringList{QStringLiteral("0")});
    // The pattern counts every tree row whose name begins with B, so the test's other branches
    // must not be named that way.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name LIKE 'B%'")),
              QStringList{saved.captured(2)});
    auto a = NewObject();
    int code = 1;
    ASSERT_TRUE(a->Connect(&code, nullptr) && a->CheckAndLoad(&code, nullptr)) << Reports();
    EXPECT_EQ(a->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
    std::vector<MeasValue> back;
    ASSERT_TRUE(a->ReadAllStatValues(a->FindCell(cellId), back));
    // If B said 37 values, 47 must come back: the ten from the setup and all of B's, none from A.
    EXPECT_EQ(back.size(), size_t(10 + saved.captured(1).toInt()));
}
