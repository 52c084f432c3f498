// New database files with their default content, the creators of the SQLite back-end and the
// register flows with scripted dialogs; every file is checked with the sqlite3 tool.
#include "TracedSqliteDb.h"
#include "core/DurationText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrDb.h"
#include "database/DbDialogs.h"
#include "database/DbInfoXml.h"
#include "database/DbList.h"
#include "platform/PrivateProfile.h"
#include "support/FileLockHolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <deque>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default subtypes as the table of the format gives them, built here on their own.
struct Block {
    uint8_t b[2052] = {};
    void I(int o, int32_t v) { memcpy(b + o, &v, 4); }
    void F(int o, float v) { memcpy(b + o, &v, 4); }
    void D(int o, double v) { memcpy(b + o, &v, 8); }
    void U(int o, int32_t unit, int32_t prefix) {
        I(o, 36);
        I(o + 4, unit);
        I(o + 8, prefix);
    }
    QString Hex() const {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 2052).toHex().toUpper());
    }
};

Block ExpectedBlock(int k) {
    Block x;
    if (k == 1) {
        x.I(0, 6);
        x.I(4, 1);
        x.I(8, 1);
        x.U(12, 14, 4);
        x.D(52, 1.0);
        x.b[60] = 1;
        x.F(61, 1.0f);
    } else if (k <= 9) {
        const int v = (k - 2) % 4;
        const float low[] = {10.0f, 5000.0f, 500.0f, 0.0f};
        const float high[] = {1000.0f, 25600.0f, 25600.0f, 25600.0f};
        x.I(0, 1);
        x.I(4, k >= 6 ? 2 : 1);
        x.I(12, 1);
        x.I(16, 1);
        x.F(20, low[v]);
        x.F(24, high[v]);
        x.F(28, 1.0f);
        if (v == 0)
            x.U(32, 5, 5);
        else
            x.U(32, 8, 4);
        x.I(68, 1);
        x.I(72, 4);
    } else if (k <= 13) {
        const int v = k - 10;
        const float low[] = {10.0f, 5000.0f, 500.0f, 0.0f};
        const float high[] = {1000.0f, 25600.0f, 25600.0f, 25600.0f};
        const float third[] = {1.0f, 0.5f, 0.5f, 1.0f};
        x.I(0, 9);
        x.I(8, 1);
        x.F(12, low[v]);
        x.F(16, high[v]);
        x.F(20, third[v]);
        if (v == 0)
            x.U(24, 5, 5);
        else
            x.U(24, 8, 4);
        x.I(60, 1);
        x.I(64, 4);
    } else {
        x.I(0, 7);
        x.I(8, k == 14 ? 4 : 16);
        x.I(12, 1);
        x.I(20, 1600);
        x.F(24, k == 14 ? 10.0f : 0.0f);
        x.F(28, k == 14 ? 1600.0f : 25600.0f);
        if (k == 14)
            x.U(32, 5, 5);
        else
            x.U(32, 8, 4);
        x.I(68, 2);
    }
    return x;
}

// Scripted answers of the two dialogs: each entry is one showing, null for Cancel.
class ScriptedDialogs : public IDbDialogs {
public:
    struct Answer {
        bool ok;
        QString name;
        QString path;
    };
    bool ShowNewSqliteDialog(HostWindow*, QString& name, QString& path) override { return Next(name, path); }
    bool ShowAddSqliteDialog(HostWindow*, QString& name, QString& path) override { return Next(name, path); }
    std::deque<Answer> answers;
    int shown = 0;

private:
    bool Next(QString& name, QString& path) {
        ++shown;
        if (answers.empty())
            return false;
        Answer a = answers.front();
        answers.pop_front();
        name = a.name;
        path = a.path;
        return a.ok;
    }
};

class NewDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        SetDbDialogs(&m_Dialogs);
        // The data folder of db.ini, as the database list makes it when it loads.
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        SetDbDialogs(nullptr);
        SetSchemaPauseFunction(nullptr);
        DB_SQLite::SetDefaultVacuumMode(m_SavedVacuum);
    }
    QString Tool(const QString& path, const QString& sql) const { return SqliteTool(path, sql); }
    // The section names of db.ini.
    static QStringList DbIniSections() { return platform::GetPrivateProfileSectionNames(GetDbIniPath()); }
    static QString DbIniValue(const QString& section, const QString& key) {
        return platform::GetPrivateProfileString(section, key, QString(), GetDbIniPath());
    }
    // A host window pointer the flows only pass on.
    HostWindow* Window() { return reinterpret_cast<HostWindow*>(&m_WindowStandIn); }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    ScriptedDialogs m_Dialogs;
    int m_SavedVacuum = DB_SQLite::GetDefaultVacuumMode();
    int m_WindowStandIn = 0;
};

TEST_F(NewDatabase, CreateDatabaseAtWritesTheDefaultContent) {
    // In the database folder of the test's own home.
    ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
    const QString path = GetDatabaseFolder() + QStringLiteral("/Orvex.vxb");
    std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(QStringLiteral("Orvex"), path));
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->IsConnected());

    EXPECT_EQ(Tool(path, QStringLiteral("SELECT Name, Parent, Type FROM Tbl_Tree;")),
              QStringLiteral("Orvex|0|1"));

    // Fifteen subtypes, the speed one last, each block as the table gives it.
    const QStringList subtypes =
        Tool(path,
             QStringLiteral(
                 "SELECT Name || '|' || length(Data) || '|' || hex(Data) FROM Tbl_SubTypes ORDER BY ID;"))
            .split(QLatin1Char('\n'));
    ASSERT_EQ(subtypes.size(), 15);
    const QString* names[] = {
        &g_strDb.Subtype_ISO_RMS,      &g_strDb.Subtype_BEARING_RMS,   &g_strDb.Subtype_LBEARING_RMS,
        &g_strDb.Subtype_OVERALL_RMS,  &g_strDb.Subtype_ISO_0P,        &g_strDb.Subtype_BEARING_0P,
        &g_strDb.Subtype_LBEARING_0P,  &g_strDb.Subtype_OVERALL_0P,    &g_strDb.Subtype_ISO_TIME,
        &g_strDb.Subtype_BEARING_TIME, &g_strDb.Subtype_LBEARING_TIME, &g_strDb.Subtype_OVERALL_TIME,
        &g_strDb.Subtype_ISO_SPEC,     &g_strDb.Subtype_OVERALL_SPEC};
    for (int i = 0; i < 15; ++i) {
        const int k = i < 14 ? i + 2 : 1;
        const QString name = k == 1 ? QStringLiteral("Speed") : *names[i];
        EXPECT_EQ(subtypes[i], name + QStringLiteral("|2052|") + ExpectedBlock(k).Hex()) << "k " << k;
    }

    EXPECT_EQ(Tool(path, QStringLiteral("SELECT Name, Color, Severity FROM Tbl_Severity ORDER BY ID;")),
              QStringLiteral("%1|%2|1\n%3|%4|2\n%5|%6|3\n%7|%8|4")
                  .arg(g_strDb.Alert_def_Ok)
                  .arg(0x009900)
                  .arg(g_strDb.Alert_def_Warning)
                  .arg(0x00F0FF)
                  .arg(g_strDb.Alert_def_Alert)
                  .arg(0x0099FF)
                  .arg(g_strDb.Alert_def_Danger)
                  .arg(0x0000FF));

    // One image per shipped icon, with its own bytes.
    const QDir icons(GetProgramFolder() + QStringLiteral("icons"));
    const QStringList files = icons.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 4);
    const QString images = Tool(path, QStringLiteral("SELECT count(*) FROM Tbl_Images;"));
    EXPECT_EQ(images, QString::number(files.size()));
    const std::map<QString, int> subTypes = {{QStringLiteral("Sensor01_32_S"), 2},
                                             {QStringLiteral("Sensor02_32_S"), 3},
                                             {QStringLiteral("Sensor03_32_S"), 4},
                                             {QStringLiteral("Pump_48_S"), 1}};
    for (const auto& [name, subType] : subTypes) {
        const QByteArray bytes = ReadBytes(icons.filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_EQ(
            Tool(path, QStringLiteral("SELECT Type, SubType, ifnull(Note, ''), hex(ImgData) FROM Tbl_Images "
                                      "WHERE Name = '%1';")
                           .arg(name)),
            QStringLiteral("1|%1||%2").arg(subType).arg(QString::fromLatin1(bytes.toHex().toUpper())));
    }

    EXPECT_EQ(Tool(path, QStringLiteral("SELECT Version, Orvex_Version, Route_Format FROM Tbl_Info;")),
              QStringLiteral("25|%1|1").arg(GetProgramVersionNumber()));
    EXPECT_EQ(Tool(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(Tool(path, QStringLiteral(
                             "SELECT count(*) FROM sqlite_master WHERE name GLOB 'Tbl_Cell_Dyn_[0-9]*' OR "
                             "name GLOB 'Tbl_Cell_Stat_[0-9]*';")),
              QStringLiteral("0"));
    // No connection is left: another program gets the file at once.
    EXPECT_EQ(Tool(path, QStringLiteral("BEGIN EXCLUSIVE; SELECT 'got it'; COMMIT;")),
              QStringLiteral("got it"));

    // The information defaults, as a fresh object reads them.
    EXPECT_TRUE(
        Tool(path, QStringLiteral("SELECT XmlInfo FROM Tbl_Info;")).contains(QStringLiteral("KxRed_Par")));
    DB_SQLite reader(QStringLiteral("Orvex"), &m_Sink);
    ASSERT_TRUE(reader.CSqliteDb::Open(path, 1000));
    XmlDbInfoParams* info = reader.GetInfoParams();
    ASSERT_TRUE(reader.IsInfoParamsRead());
    EXPECT_EQ(info->IsOnlineDb, 0);
    EXPECT_EQ(info->UseT516Cfg, 0);
    EXPECT_EQ(info->KxRed, 1);
    EXPECT_EQ(info->KxRed_FreqSec, 21600.0);
    EXPECT_EQ(info->KxRed_MaxTimeSec, 1800.0);
    EXPECT_EQ(info->KxRed_Shrink, 0);
    ReductionRuleSet rules;
    SetDefaultReductionRules(rules);
    EXPECT_EQ(info->KxRed_Par, ReductionRuleSetToText(rules));
    reader.Close();

    // The db.ini section.
    EXPECT_TRUE(DbIniSections().contains(QStringLiteral("Orvex")));
    EXPECT_EQ(DbIniValue(QStringLiteral("Orvex"), QStringLiteral("DbFile")), path);
    EXPECT_EQ(DbIniValue(QStringLiteral("Orvex"), QStringLiteral("Type")), QStringLiteral("SQLite"));

    // A second call on the same path changes nothing.
    const QByteArray before = ReadBytes(path);
    EXPECT_EQ(DB_SQLite::CreateDatabaseAt(QStringLiteral("Orvex"), path), nullptr);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(NewDatabase, FileCreatorsOfThePrototype) {
    DB_SQLite prototype(QString(), &m_Sink);
    const QString bkpPath = m_Dir.file(QStringLiteral("copy.vxb"));
    std::unique_ptr<DB_SQLite> bkp(prototype.CreateNewDatabaseFile(bkpPath));
    ASSERT_NE(bkp, nullptr);
    EXPECT_EQ(bkp->GetName(), QStringLiteral("bkp"));
    EXPECT_FALSE(bkp->IsConnected());
    EXPECT_EQ(Tool(bkpPath, QStringLiteral("SELECT Name FROM Tbl_Tree;")), QStringLiteral("bkp"));
    EXPECT_EQ(Tool(bkpPath, QStringLiteral("SELECT count(*) FROM Tbl_SubTypes;")), QStringLiteral("15"));

    m_Sink.Clear();
    EXPECT_EQ(prototype.CreateNewDatabaseFile(bkpPath), nullptr);
    EXPECT_EQ(m_Sink.Texts(), QStringList{g_strDb.FileAlreadyExists});

    const QString openPath = m_Dir.file(QStringLiteral("open.vxb"));
    std::unique_ptr<DB_SQLite> open(prototype.CreateAndOpenDatabase(openPath, QStringLiteral("Plant")));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsConnected());
    ASSERT_NE(open->GetTreeRoot(), nullptr);
    EXPECT_EQ(open->GetTreeRoot()->GetName(), QStringLiteral("Plant"));
    EXPECT_EQ(open->GetTreeItemMap().size(), 1u);

    // Attaching by path opens nothing; a missing file gives null without a word.
    m_Sink.Clear();
    EXPECT_EQ(prototype.CreateFromFile(nullptr, QStringLiteral("x"), m_Dir.file(QStringLiteral("none.vxb"))),
              nullptr);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
    std::unique_ptr<I_Db> byPath(prototype.CreateFromFile(nullptr, QStringLiteral("Copy"), bkpPath));
    ASSERT_NE(byPath, nullptr);
    EXPECT_FALSE(byPath->IsConnected());
}

TEST_F(NewDatabase, DialogsOfCreateAndAttach) {
    DB_SQLite prototype(QString(), &m_Sink);
    const QString existing = m_Dir.file(QStringLiteral("there.vxb"));
    MakeSqliteFile(existing);
    const QByteArray before = ReadBytes(existing);

    // An existing path is refused and the dialog shown again; Cancel then gives null.
    m_Dialogs.answers = {{true, QStringLiteral("There"), existing}, {false, {}, {}}};
    EXPECT_EQ(prototype.CreateDatabase(Window()), nullptr);
    EXPECT_EQ(m_Dialogs.shown, 2);
    EXPECT_EQ(m_Sink.Texts(), QStringList{g_strDb.FileAlreadyExists});
    EXPECT_EQ(ReadBytes(existing), before);

    // With the vacuum mode setting 1 the new file has auto_vacuum 1.
    DB_SQLite::SetDefaultVacuumMode(1);
    const QString fresh = m_Dir.file(QStringLiteral("fresh.vxb"));
    m_Dialogs.answers = {{true, QStringLiteral("Fresh"), fresh}};
    std::unique_ptr<I_Db> created(prototype.CreateDatabase(Window()));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsConnected());
    EXPECT_EQ(created->GetName(), QStringLiteral("Fresh"));
    created.reset();
    EXPECT_EQ(Tool(fresh, QStringLiteral("PRAGMA auto_vacuum;")), QStringLiteral("1"));

    // The add dialog: a missing file is reported, an existing one is taken without opening it.
    m_Sink.Clear();
    m_Dialogs.answers = {{true, QStringLiteral("Gone"), m_Dir.file(QStringLiteral("gone.vxb"))}};
    EXPECT_EQ(prototype.AttachWithDialog(Window()), nullptr);
    EXPECT_EQ(m_Sink.Texts(), QStringList{g_strDb.FileDoesNotExists});
    m_Dialogs.answers = {{true, QStringLiteral("There"), existing}};
    std::unique_ptr<I_Db> attached(prototype.AttachWithDialog(Window()));
    ASSERT_NE(attached, nullptr);
    EXPECT_FALSE(attached->IsConnected());
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(prototype.AttachWithDialog(nullptr), nullptr);

    // Without registered dialogs nothing is made.
    SetDbDialogs(nullptr);
    EXPECT_EQ(prototype.CreateDatabase(Window()), nullptr);
    EXPECT_EQ(prototype.AttachWithDialog(Window()), nullptr);
}

// With db.ini's lock kept by another process, a new database is not made and an added one not
// added (its file stays), each told through the sink with the file's name; nothing is listed.
TEST_F(NewDatabase, RegisterFlowsWhoseEntryCannotBeWrittenAddNothingAndSaySo) {
    CDbList list(&m_Sink);
    ASSERT_GE(list.BuildPrototypeList(false), 1);
    I_Db* prototype = list.FindPrototypeById(DB_SQLite::kTypeId);
    ASSERT_NE(prototype, nullptr);
    const QString existing = m_Dir.file(QStringLiteral("Existing.vxb"));
    m_Dialogs.answers = {{true, QStringLiteral("Existing"), existing}};
    ASSERT_NE(prototype->CreateAndRegister(Window()), nullptr);
    const QByteArray iniBefore = ReadBytes(GetDbIniPath());
    const size_t listed = list.GetAll().size();
    testsupport::FileLockHolder holder(GetDbIniPath());
    ASSERT_TRUE(holder.held());
    const QString locked =
        QStringLiteral("Settings not saved: %1 is locked by another process\n").arg(GetDbIniPath());

    m_Sink.Clear();
    const QString fresh = m_Dir.file(QStringLiteral("Fresh.vxb"));
    m_Dialogs.answers = {{true, QStringLiteral("Fresh"), fresh}};
    EXPECT_EQ(prototype->CreateAndRegister(Window()), nullptr);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(m_Sink.Texts(), QStringList{locked + QStringLiteral("The database 'Fresh' was not created.")});

    m_Sink.Clear();
    m_Dialogs.answers = {{true, QStringLiteral("Again"), existing}};
    EXPECT_EQ(prototype->AttachAndRegister(Window()), nullptr);
    EXPECT_TRUE(QFileInfo::exists(existing));
    EXPECT_EQ(m_Sink.Texts(), QStringList{locked + QStringLiteral("The database 'Again' was not added.")});

    EXPECT_EQ(list.GetAll().size(), listed);

    // Taken off the list, a database whose section cannot be removed says that it stays there.
    m_Sink.Clear();
    EXPECT_TRUE(I_Db::RemoveFromList(list.FindByName(QStringLiteral("Existing"))));
    EXPECT_EQ(m_Sink.Texts(),
              QStringList{locked + QStringLiteral("The entry of database 'Existing' stays in it: "
                                                  "the database is listed again at the next start.")});
    EXPECT_EQ(list.GetAll().size(), listed - 1);
    holder.release();
    EXPECT_EQ(ReadBytes(GetDbIniPath()), iniBefore);
}

TEST_F(NewDatabase, RegisterFlowsAddClosedDatabasesToTheList) {
    CDbList list(&m_Sink);
    ASSERT_GE(list.BuildPrototypeList(false), 1);
    I_Db* prototype = list.FindPrototypeById(DB_SQLite::kTypeId);
    ASSERT_NE(prototype, nullptr);

    const QString path = m_Dir.file(QStringLiteral("Site.vxb"));
    m_Dialogs.answers = {{true, QStringLiteral("Site"), path}};
    I_Db* site = prototype->CreateAndRegister(Window());
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(list.FindByName(QStringLiteral("Site")), site);
    EXPECT_FALSE(site->IsConnected());
    EXPECT_EQ(site->GetTreeRoot(), nullptr);
    EXPECT_EQ(
        Tool(path, QStringLiteral("SELECT count(*) FROM Tbl_Tree UNION ALL SELECT count(*) FROM Tbl_SubTypes "
                                  "UNION ALL SELECT count(*) FROM Tbl_Severity;")),
        QStringLiteral("1\n15\n4"));
    EXPECT_EQ(DbIniValue(QStringLiteral("Site"), QStringLiteral("DbFile")), path);

    // An existing path asks again; Cancel gives null.
    m_Dialogs.answers = {{true, QStringLiteral("Again"), path}, {false, {}, {}}};
    EXPECT_EQ(prototype->CreateAndRegister(Window()), nullptr);
    EXPECT_EQ(list.FindByName(QStringLiteral("Again")), nullptr);

    // Attaching a file that has a tree keeps its tree rows.
    const QString copy = m_Dir.file(QStringLiteral("Copy.vxb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    Tool(copy, QStringLiteral("INSERT INTO Tbl_Tree(Name, Parent, SortId, Type) VALUES('Fan', 1, 5, 2);"));
    const QString dump = Tool(copy, QStringLiteral(".dump Tbl_Tree"));
    m_Dialogs.answers = {{true, QStringLiteral("Copy"), copy}};
    I_Db* attached = prototype->AttachAndRegister(Window());
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(list.FindByName(QStringLiteral("Copy")), attached);
    EXPECT_EQ(Tool(copy, QStringLiteral(".dump Tbl_Tree")), dump);

    // A file of a newer version is refused in the progress window, a file that is no
    // database through the prototype's sink; neither is added.
    struct MessageWnd : RecordingInfoWnd {
        int ShowMessageBox(const QString& text, const QString&, uint32_t) override {
            messages << text;
            return 0;
        }
        QStringList messages;
    } wnd;
    QStringList titles;
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        titles << job.title;
        owner.SetProgressWindow(&wnd);
        job.worker(&job);
        owner.SetProgressWindow(nullptr);
    });
    const QString newer = m_Dir.file(QStringLiteral("Newer.vxb"));
    ASSERT_TRUE(QFile::copy(path, newer));
    Tool(newer, QStringLiteral("UPDATE Tbl_Info SET Version = 26;"));
    const size_t count = list.GetAll().size();
    m_Dialogs.answers = {{true, QStringLiteral("Newer"), newer}};
    EXPECT_EQ(prototype->AttachAndRegister(Window()), nullptr);
    EXPECT_EQ(list.GetAll().size(), count);
    EXPECT_EQ(list.FindByName(QStringLiteral("Newer")), nullptr);
    EXPECT_EQ(wnd.messages, QStringList{g_strDb.CantOpenHighVer});
    EXPECT_EQ(titles, (QStringList{QString(), g_strDb.TreeReading}));
    EXPECT_EQ(Tool(newer, QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("26"));

    const QString junk = m_Dir.file(QStringLiteral("Junk.vxb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    m_Sink.Clear();
    m_Dialogs.answers = {{true, QStringLiteral("Junk"), junk}};
    EXPECT_EQ(prototype->AttachAndRegister(Window()), nullptr);
    EXPECT_EQ(list.GetAll().size(), count);
    EXPECT_TRUE(m_Sink.Texts().contains(g_strDb.CannotConnect))
        << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
    SetProgressRunner(nullptr);

    // By path, the same flow; without a dialog nothing.
    const QString second = m_Dir.file(QStringLiteral("Second.vxb"));
    ASSERT_TRUE(QFile::copy(path, second));
    I_Db* byPath = prototype->CreateFromFileAndRegister(Window(), QStringLiteral("Second"), second);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(list.FindByName(QStringLiteral("Second")), byPath);
    EXPECT_EQ(prototype->CreateFromFileAndRegister(nullptr, QStringLiteral("Junk"), junk), nullptr);
    EXPECT_EQ(prototype->AttachAndRegister(nullptr), nullptr);
}

// Under a file size limit the creation fails half-way: nothing of it stays behind.
TEST_F(NewDatabase, FailedCreationLeavesNoFileAndNoSection) {
    const QString path = m_Dir.file(QStringLiteral("Limited.vxb"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        // db.ini is written before the file grows: it is small, the schema is not.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        DB_SQLite* db = DB_SQLite::CreateDatabaseAt(QStringLiteral("Limited"), path);
        _exit(db ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(DbIniSections().contains(QStringLiteral("Limited")));
    // The next try makes it.
    std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(QStringLiteral("Limited"), path));
    EXPECT_NE(db, nullptr);
    EXPECT_TRUE(DbIniSections().contains(QStringLiteral("Limited")));
}

#ifdef ORVEX_NEW_DB_PROBE
// The probe creates a database from a temporary installation root: its icons are what the
// root's folder holds.
TEST_F(NewDatabase, ProbeTakesTheIconsOfItsInstallationRoot) {
    struct Case {
        bool withIcons;
        QString expected;
    };
    const Case cases[] = {{true, QStringLiteral("Fan|0\nPump_48_S|1")}, {false, QString()}};
    for (const Case& c : cases) {
        testsupport::TempFolder root;
        const QString probe = root.file(QStringLiteral("new_db_probe"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_NEW_DB_PROBE), probe));
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.withIcons) {
            ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("icons")));
            const QString pump = QStringLiteral(ORVEX_SOURCE_DIR "/database/icons/Pump_48_S.png");
            ASSERT_TRUE(QFile::copy(pump, root.file(QStringLiteral("icons/Pump_48_S.png"))));
            ASSERT_TRUE(QFile::copy(pump, root.file(QStringLiteral("icons/Fan.png"))));
        }
        const QString path = root.file(QStringLiteral("probe.vxb"));
        QProcess p;
        p.start(probe, {path});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(Tool(path, QStringLiteral("SELECT Name, SubType FROM Tbl_Images ORDER BY Name;")),
                  c.expected);
        EXPECT_EQ(Tool(path, QStringLiteral("SELECT count(*) FROM Tbl_SubTypes;")), QStringLiteral("15"));
    }
}
#endif

} // namespace
