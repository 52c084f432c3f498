// The folder functions fix their answers for the life of a process, so every case runs
// the probe program in a fresh process from a made-up installation, with HOME and the
// XDG folders of its own.
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <ostream>

namespace {

using testsupport::WriteBytes;

using Folders = std::map<QString, QString>;

class ProgramFolders : public ::testing::Test {
protected:
    void SetUp() override {
        base = tmp.path();
        // Ends with a slash, unlike the other three, so tests append names to it directly. Run
        // adds its own slash as well, so passing root itself starts the probe from a path with a
        // doubled slash.
        root = base + "/inst/";
        home = base + "/home";
        commonData = base + "/xdg-data";
        userData = base + "/xdg-config";
        for (const QString& folder : {root, home, commonData, userData})
            ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Writes paths.ini into the installation root; a null text writes none.
    void WritePathsIni(const QByteArray& text) { ASSERT_TRUE(WriteBytes(root + "paths.ini", text)); }

    // For files whose presence alone matters. Missing parent folders are created first, so a file
    // can be put into win64 before any probe has run there.
    void MakeFile(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(WriteBytes(path, "x"));
    }

    // Copies the probe to folder/name and runs it there; the output as name -> path.
    Folders Run(const QString& folder, const QString& name = "folders_probe", const QStringList& args = {}) {
        Folders out;
        const QString exe = folder + "/" + name;
        // EXPECT rather than ASSERT throughout this method: a fatal assertion expands to a plain
        // return, which does not compile in a function that returns a value. A failure here is
        // therefore recorded and the run goes on.
        EXPECT_TRUE(QDir().mkpath(folder));
        // QFile::copy refuses to overwrite, and several tests run the probe repeatedly from the
        // same folder.
        QFile::remove(exe);
        EXPECT_TRUE(QFile::copy(ORVEX_FOLDERS_PROBE, exe)) << exe.toStdString();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", commonData);
        env.insert("XDG_CONFIG_HOME", userData);
        env.insert("XDG_DATA_DIRS", commonData);
        env.insert("XDG_CONFIG_DIRS", userData);
        // An inherited value must not influence the {userdocuments} case, which expects Documents
        // below the made-up home.
        env.remove("XDG_DOCUMENTS_DIR");
        QProcess probe;
        probe.setProcessEnvironment(env);
        // Not the installation root, so a lookup relative to the working directory would miss the
        // test's paths.ini.
        probe.setWorkingDirectory(base);
        probe.start(exe, args);
        EXPECT_TRUE(probe.waitForFinished(10000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Splits at the first '=', so a path may contain more of them. The empty piece after
            // the last newline is skipped, while a name with an empty value stays in the map, as
            // X64ProgramExePath needs.
            if (eq > 0)
                out[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        }
        return out;
    }

    testsupport::TempFolder tmp;
    QString base, root, home, commonData, userData;
};

TEST_F(ProgramFolders, WithoutPathsIniEveryFolderHangsOffTheTwoRoots) {
    Folders f = Run(root + "win64");
    const QString data = commonData + "/Orvex";
    const Folders expected = {
        {"ModuleFolder", root + "win64/"},
        {"ProgramFolder", root},
        {"DataFolder", data},
        {"DbIniPath", data + "/db.ini"},
        {"LegacyDbIniPath", commonData + "/Pallix/db.ini"},
        {"DatabaseFolder", data + "/DB"},
        {"LogFolder", data + "/Log"},
        {"ExportFolder", data + "/Export"},
        {"TempFolder", data + "/Temp"},
        {"MachineReportsFolder", data + "/MachReports"},
        {"ToolsFolder", data + "/Tools"},
        {"DataViewerFolder", data + "/Data Viewer"},
        {"CfgIniPath", data + "/cfg.ini"},
        {"ProgramDataSubfolder", root + "data"},
        {"DefaultUserCfgIniPath", root + "data/defusercfg.ini"},
        {"ReportTemplatesFolder", root + "data/report"},
        {"HelpFolder", root + "help"},
        {"LanguageFolder", root + "lng"},
        {"StornetExePath", root + "Stornet"},
        {"StornetExeName", "Stornet"},
        {"VigiloExePath", root + "Vigilo"},
        {"VigiloExeName", "Vigilo"},
        {"X64ProgramExePath", ""},
    };
    // Compares the whole map: a name the probe prints in addition fails just like a missing one or
    // a wrong path.
    EXPECT_EQ(f, expected);
    // Nothing is created.
    EXPECT_FALSE(QFileInfo::exists(data));
}

TEST_F(ProgramFolders, DataValuesOfPathsIni) {
    struct Case {
        const char* ini;
        QString expected;
    };
    // A paths.ini without a usable Data value gives the common data folder itself, not its Orvex
    // subfolder as when the file is absent. A leading ".\" stands for the installation root, but
    // "..\data" only gets its slashes turned and stays relative. One kind of placeholder is
    // replaced, at each place it occurs; others stay as text.
    const Case cases[] = {
        {"[Paths]\r\n", commonData},
        {"[Paths]\r\nData=\r\n", commonData},
        {"[paths]\r\ndata = .\r\n", root},
        {"[Paths]\r\nData=.\\data\r\n", root + "data"},
        {"[Paths]\r\nData=.\\\\data\r\n", root + "data"},
        {"[Paths]\r\nData=.\\..\\data\r\n", root + "data"},
        {"[Paths]\r\nData=./data/\r\n", root + "data/"},
        {"[Paths]\r\nData=..\\data\r\n", "../data"},
        {"[Paths]\r\nData=/srv/orvex data\r\n", "/srv/orvex data"},
        {"[Paths]\r\nData={userdocuments}\\Orvex\r\n", home + "/Documents/Orvex"},
        {"[Paths]\r\nData={userappdata}/Orvex\r\n", userData + "/Orvex"},
        {"[Paths]\r\nData={commonappdata}/a/{commonappdata}\r\n", commonData + "/a/" + commonData},
        // The placeholders are looked for in a fixed order, not in the order they stand.
        {"[Paths]\r\nData={userappdata}/x/{commonappdata}/y\r\n", "{userappdata}/x/" + commonData + "/y"},
        {"[Paths]\r\nData={commonappdata}/x/{userappdata}\r\n", commonData + "/x/{userappdata}"},
        {"[Paths]\r\nData={home}\\Orvex\r\n", "{home}/Orvex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WritePathsIni(c.ini);
        const Folders f = Run(root + "win64");
        EXPECT_EQ(f.at("DataFolder"), c.expected);
        // The subfolder is appended without tidying: "./data/" keeps its slash, so the database
        // folder ends in "data//DB".
        EXPECT_EQ(f.at("DatabaseFolder"), c.expected + "/DB");
        EXPECT_EQ(f.at("CfgIniPath"), c.expected + "/cfg.ini");
    }
}

TEST_F(ProgramFolders, UnicodePathsIniIsReadAsWell) {
    QByteArray utf16("\xff\xfe");
    for (QChar c : QString("[Paths]\r\nData=/srv/\u010dp\r\n")) {
        // Low byte first, matching the mark. U+010D becomes 0D 01, so a reader going byte by byte
        // would take the letter for a carriage return and cut the path.
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    WritePathsIni(utf16);
    EXPECT_EQ(Run(root).at("DataFolder"), QString("/srv/\u010dp"));
}

TEST_F(ProgramFolders, InstallationRootIsCutBeforeTheFirstWin32ElseWin64) {
    struct Case {
        QString folder;
        QString expected;
    };
    // The match is on text, not on whole folder names: "/win32tools/x" is cut in the middle of a
    // name, leaving "/". The temporary folder's own path must therefore contain neither word.
    const Case cases[] = {
        {root.chopped(1), root},
        {root + "win64", root},
        {root + "win32", root},
        {base + "/win32tools/x", base + "/"},
        // "win32" is looked for first, wherever it lies.
        {base + "/win64/x/win32", base + "/win64/x/"},
        // Case-sensitive.
        {base + "/Win64", base + "/Win64/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const Folders f = Run(c.folder);
        EXPECT_EQ(f.at("ProgramFolder"), c.expected);
        EXPECT_EQ(f.at("HelpFolder"), c.expected + "help");
    }
}

TEST_F(ProgramFolders, PathsIniIsReadFromTheRootNotFromTheSubfolder) {
    // Creates the win64 folder, which does not exist before the first run; the next line replaces
    // the filler content.
    MakeFile(root + "win64/paths.ini");
    ASSERT_TRUE(WriteBytes(root + "win64/paths.ini", "[Paths]\r\nData=/nowhere\r\n"));
    WritePathsIni("[Paths]\r\nData=/srv/root\r\n");
    EXPECT_EQ(Run(root + "win64").at("DataFolder"), "/srv/root");
}

TEST_F(ProgramFolders, DbIniBesideTheProgramIsTakenOnlyWhenTheDataFolderHasNone) {
    WritePathsIni("[Paths]\r\nData=" + (base + "/data").toUtf8() + "\r\n");
    const QString inData = base + "/data/db.ini";
    // The folder of the running program, not the root.
    const QString besideProgram = root + "win64//db.ini";

    // No db.ini exists yet, and the path in the data folder is still the answer. The steps below
    // add one file at a time: the root's changes nothing, the one beside the program wins, and the
    // data folder's takes over again.
    EXPECT_EQ(Run(root + "win64").at("DbIniPath"), inData);
    MakeFile(root + "db.ini");
    EXPECT_EQ(Run(root + "win64").at("DbIniPath"), inData);
    MakeFile(root + "win64/db.ini");
    EXPECT_EQ(Run(root + "win64").at("DbIniPath"), besideProgram);
    MakeFile(inData);
    EXPECT_EQ(Run(root + "win64").at("DbIniPath"), inData);
}

TEST_F(ProgramFolders, FirstAnswersHoldForTheLifeOfTheProcess) {
    MakeFile(root + "db.ini");
    const QString later = base + "/later";
    const Folders f = Run(root, "folders_probe", {"--rewrite", later});
    EXPECT_EQ(f.at("DataFolder"), commonData + "/Orvex");
    EXPECT_EQ(f.at("DataFolderAgain"), commonData + "/Orvex");
    // Here the program runs from the root, so the file made there counts as the one beside it.
    EXPECT_EQ(f.at("DbIniPath"), root + "/db.ini");
    EXPECT_EQ(f.at("DbIniPathAgain"), root + "/db.ini");
    // The next start sees the new paths.ini and its db.ini.
    const Folders next = Run(root);
    EXPECT_EQ(next.at("DataFolder"), later);
    // The root's db.ini is still there, so this also shows the data folder's file taking
    // precedence.
    EXPECT_EQ(next.at("DbIniPath"), later + "/db.ini");
}

TEST_F(ProgramFolders, SixtyFourBitProgram) {
    // A program without "Orvex" in its title has none.
    EXPECT_EQ(Run(root).at("X64ProgramExePath"), "");
    // "Orvex" in the title but no such file in win64.
    EXPECT_EQ(Run(root, "Orvex").at("X64ProgramExePath"), "");
    MakeFile(root + "win64/Orvex_x64");
    EXPECT_EQ(Run(root, "Orvex").at("X64ProgramExePath"), root + "win64/Orvex_x64");
    // Run from a win32 folder, every "Orvex" of the title replaced.
    MakeFile(root + "win64/Orvex_x64Orvex_x64");
    // Both the name and the folder are derived: "OrvexOrvex" becomes "Orvex_x64Orvex_x64", and
    // win64 is taken below the root found by cutting the path at win32.
    EXPECT_EQ(Run(root + "win32", "OrvexOrvex").at("X64ProgramExePath"), root + "win64/Orvex_x64Orvex_x64");
    // The 64-bit build names itself.
    EXPECT_EQ(Run(base + "/elsewhere", "Orvex_x64").at("X64ProgramExePath"), base + "/elsewhere/Orvex_x64");
}

} // namespace
