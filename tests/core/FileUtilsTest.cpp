#include "core/FileUtils.h"

#include "core/ProgramVersion.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Runs the scope in another current folder.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder) : m_old(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~ScopedCurrentFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

class FileUtilsFolder : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return tmp.file(name); }
    void Make(const QString& name, const QByteArray& bytes = "x") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(name)).path()));
        ASSERT_TRUE(WriteBytes(Path(name), bytes));
    }
    void MakeFolder(const QString& name) { ASSERT_TRUE(QDir().mkpath(Path(name))); }
    bool Exists(const QString& name) const {
        return QFileInfo(Path(name)).exists() || QFileInfo(Path(name)).isSymLink();
    }

    testsupport::TempFolder tmp;
};

} // namespace

// --- Paths ---

TEST(FileUtilsPaths, SplitAndItsGettersTakeBothSeparators) {
    struct Case {
        QString path, folder, title, extension;
    };
    const Case cases[] = {
        {"/data/db/Orvex.vxb", "/data/db/", "Orvex", ".vxb"},
        {"\\data\\db\\Orvex.vxb", "/data/db/", "Orvex", ".vxb"},
        {"/data\\db/archive.tar.gz", "/data/db/", "archive.tar", ".gz"},
        {"/data/dir.old/file", "/data/dir.old/", "file", ""},
        {"/data/", "/data/", "", ""},
        {"name.txt", "", "name", ".txt"},
        {"/data/.config", "/data/", "", ".config"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        QString drive = "?", folder, title, extension;
        ASSERT_TRUE(SplitPath(c.path, drive, folder, title, extension)) << c.path.toStdString();
        EXPECT_EQ(drive, "");
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(title, c.title) << c.path.toStdString();
        EXPECT_EQ(extension, c.extension) << c.path.toStdString();

        QString out = "old";
        EXPECT_TRUE(GetPathFolder(c.path, out));
        EXPECT_EQ(out, c.folder);
        EXPECT_TRUE(GetPathFileName(c.path, out));
        EXPECT_EQ(out, c.title + c.extension);
        EXPECT_TRUE(GetPathFileTitle(c.path, out));
        EXPECT_EQ(out, c.title);
    }
}

TEST(FileUtilsPaths, SplitFailsForPartsTooLong) {
    QString drive, folder, title, extension;
    EXPECT_TRUE(SplitPath("/d/" + QString(255, u'n') + ".x", drive, folder, title, extension));
    EXPECT_FALSE(SplitPath("/d/" + QString(256, u'n') + ".x", drive, folder, title, extension));
    EXPECT_FALSE(SplitPath("/d/n." + QString(255, u'x'), drive, folder, title, extension));
    EXPECT_FALSE(SplitPath("/" + QString(4095, u'd') + "/n.x", drive, folder, title, extension));

    QString out = "kept";
    EXPECT_FALSE(GetPathFileName("/d/" + QString(300, u'n'), out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(GetPathFolder("/d/" + QString(300, u'n'), out));
    EXPECT_EQ(out, "");
}

TEST(FileUtilsPaths, FileExtensionLooksAtTheWholeText) {
    struct Case {
        QString path;
        bool ok;
        QString extension;
    };
    const Case cases[] = {
        {"/data/report.html", true, "html"},
        {"/data/dir.old/file", true, "old/file"}, // the dot of a folder counts
        {"a.b", false, "unchanged"},              // three characters
        {"abc.", false, "unchanged"},             // nothing after the dot
        {"/data/file", false, "unchanged"},
        {"a.tar.gz", true, "gz"},
    };
    for (const Case& c : cases) {
        QString out = "unchanged";
        EXPECT_EQ(GetFileExtension(c.path, out), c.ok) << c.path.toStdString();
        EXPECT_EQ(out, c.extension) << c.path.toStdString();
    }
}

TEST(FileUtilsPaths, JoinTrimsSeparatorsAndBlanksBetweenTheParts) {
    struct Case {
        QString base, relative, joined;
    };
    const Case cases[] = {
        {"/data/", "/sub", "/data/sub"},
        {"\\data\\\\", "\\sub\\x.txt", "/data/sub/x.txt"},
        {"/data/ ", "x", "/data//x"}, // the blank goes after the separator pass
        {"/data", "  x", "/data/x"},
        {"/", "etc", "/etc"},
        {"", "x", "/x"},
        {"/data", "", "/data/"},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_TRUE(JoinPath(c.base, c.relative, out));
        EXPECT_EQ(out, c.joined) << c.base.toStdString() << " + " << c.relative.toStdString();
    }
}

TEST(FileUtilsPaths, SafeFileNameReplacesTheReservedTexts) {
    EXPECT_EQ(MakeSafeFileName("  Pump 1: bearing/axial.x"), "Pump 1_ bearing_axial_x");
    EXPECT_EQ(MakeSafeFileName("a::b"), "a_b");
    EXPECT_EQ(MakeSafeFileName("a->b"), "a_b");
    EXPECT_EQ(MakeSafeFileName("a////b//c\\\\d\\e"), "a_b_c_d_e");
    EXPECT_EQ(MakeSafeFileName("<a>|b*?,c"), "_a__b___c");
    EXPECT_EQ(MakeSafeFileName("\t x "), "x ");
}

// --- The program and the standard folders ---

TEST(FileUtilsFolders, ProgramAndStandardFolders) {
    EXPECT_EQ(QFileInfo(GetModuleFilePath()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(GetModuleFolder(), QFileInfo(GetModuleFilePath()).path() + "/");
    EXPECT_EQ(GetModuleFileTitle(), "test_core");
    EXPECT_TRUE(GetSystemTempPath().endsWith(u'/'));
    EXPECT_EQ(QDir(GetSystemTempPath()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());

    const QString home = testsupport::ProcessTempRoot() + "/home";
    struct Case {
        bool (*get)(QString&);
        QString path;
    };
    const Case cases[] = {
        {GetMyDocumentsFolder, home + "/Documents"},
        {GetStartupFolder, home + "/.config/autostart"},
        {GetCommonStartupFolder, home + "/.config/autostart"}, // XDG_CONFIG_DIRS of the tests
        {GetUserAppDataFolder, home + "/.config"},
        {GetCommonAppDataFolder, home + "/.local/share"},
        {GetProgramFilesFolder, "/opt"},
        {GetProgramFilesX86Folder, "/opt"},
    };
    for (const Case& c : cases) {
        QString out = "old";
        EXPECT_TRUE(c.get(out));
        EXPECT_EQ(out, c.path);
    }
    QString out = "old";
    EXPECT_FALSE(GetShellFolderPath(0x1234, out));
    EXPECT_EQ(out, "");
}

// --- Existence and creation ---

TEST_F(FileUtilsFolder, ExistenceOfFilesFoldersAndWildcards) {
    Make("a.CSV");
    MakeFolder("sub");
    EXPECT_TRUE(PathExists(Path("a.CSV")));
    EXPECT_TRUE(FileExists(Path("a.CSV")));
    EXPECT_TRUE(PathExists(Path("sub")));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_TRUE(FileExists(tmp.path() + "\\*.csv"));
    EXPECT_FALSE(FileExists(tmp.path() + "/*.txt"));
    EXPECT_FALSE(FileExists(tmp.path() + "/su?"));
    EXPECT_FALSE(PathExists(Path("missing")));
    EXPECT_FALSE(FileExists(Path("missing/a.CSV")));
    EXPECT_FALSE(PathExists({}));
    EXPECT_FALSE(FileExists({}));
}

TEST_F(FileUtilsFolder, EnsureFileExistsCreatesOnlyWhatIsMissing) {
    Make("kept.txt", "content");
    EXPECT_TRUE(EnsureFileExists(Path("kept.txt")));
    EXPECT_EQ(ReadBytes(Path("kept.txt")), "content");

    EXPECT_TRUE(EnsureFileExists(Path("new.txt")));
    EXPECT_TRUE(QFileInfo(Path("new.txt")).isFile());
    EXPECT_EQ(QFileInfo(Path("new.txt")).size(), 0);

    EXPECT_FALSE(EnsureFileExists(Path("missing/new.txt")));
    EXPECT_FALSE(Exists("missing"));

    ScopedCurrentFolder here(tmp.path());
    EXPECT_TRUE(EnsureFileExists(".\\x.txt"));
    EXPECT_TRUE(QFileInfo(Path("x.txt")).isFile());
}

TEST_F(FileUtilsFolder, SharedFilesAndFoldersGetTheSharedModes) {
    const mode_t mask = ::umask(0022);
    ASSERT_TRUE(EnsureFileExists(Path("f")));
    ASSERT_TRUE(CreateFolderForEveryone(Path("d")));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("f")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(Path("d")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(FileUtilsFolder, CreatingOneFolder) {
    EXPECT_TRUE(CreateFolderForEveryone(Path("one")));
    EXPECT_FALSE(CreateFolderForEveryone(Path("one"))); // exists already
    EXPECT_FALSE(CreateFolderForEveryone(Path("a/b"))); // parent missing
    EXPECT_FALSE(Exists("a"));
    EXPECT_TRUE(EnsureFolderExists(Path("one")));
    EXPECT_TRUE(EnsureFolderExists(Path("two")));
    EXPECT_TRUE(QFileInfo(Path("two")).isDir());
    EXPECT_FALSE(EnsureFolderExists(Path("x/y")));
}

TEST_F(FileUtilsFolder, CreateFolderPathMakesEveryMissingFolder) {
    EXPECT_FALSE(CreateFolderPath("/"));
    EXPECT_FALSE(CreateFolderPath("\\"));

    EXPECT_TRUE(CreateFolderPath(tmp.path() + "\\a\\\\b\\\\c\\"));
    EXPECT_TRUE(QFileInfo(Path("a/b/c")).isDir());
    EXPECT_TRUE(CreateFolderPath(Path("a/b/c"))); // all there already
    EXPECT_TRUE(CreateFolderPath(Path("a/b with blank /d")));
    EXPECT_TRUE(QFileInfo(Path("a/b with blank /d")).isDir());

    // A file in the way or a name too long stops it; the folders made before stay.
    Make("a/file");
    EXPECT_FALSE(CreateFolderPath(Path("a/file")));
    EXPECT_FALSE(CreateFolderPath(Path("a/file/x")));
    EXPECT_FALSE(CreateFolderPath(Path("a/new/") + QString(300, u'n') + "/x"));
    EXPECT_TRUE(QFileInfo(Path("a/new")).isDir());

    // A relative path is made in the current folder, not below the root.
    ScopedCurrentFolder here(Path("a"));
    EXPECT_TRUE(CreateFolderPath("rel/x"));
    EXPECT_TRUE(QFileInfo(Path("a/rel/x")).isDir());
}

// --- Copying ---

TEST_F(FileUtilsFolder, CopyReplacesTheTargetContent) {
    QByteArray big(300 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Make("src.bin", big);
    EXPECT_TRUE(CopyFileContents(Path("src.bin"), Path("new.bin")));
    EXPECT_EQ(ReadBytes(Path("new.bin")), big);

    Make("small", "abc");
    Make("long", "a much longer old content");
    EXPECT_TRUE(CopyFileContents(Path("small"), tmp.path() + "\\long"));
    EXPECT_EQ(ReadBytes(Path("long")), "abc");

    // A copy onto itself keeps the content.
    EXPECT_TRUE(CopyFileContents(Path("small"), Path("small")));
    EXPECT_EQ(ReadBytes(Path("small")), "abc");
}

TEST_F(FileUtilsFolder, CopyFailures) {
    Make("src", "abc");
    EXPECT_FALSE(CopyFileContents(Path("src"), Path("missing/target")));
    EXPECT_FALSE(Exists("missing"));
    // A missing source is a failure too, and leaves the created target empty.
    EXPECT_FALSE(CopyFileContents(Path("nosource"), Path("target")));
    EXPECT_EQ(QFileInfo(Path("target")).size(), 0);
    EXPECT_FALSE(CopyFileContents(tmp.path(), Path("target2")));

    // A target cut short (as on a full disk) is a failure as well.
    Make("big", QByteArray(200 * 1024, 'b'));
    testsupport::ScopedFileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(CopyFileContents(Path("big"), Path("copy")));
}

// --- Deleting ---

TEST_F(FileUtilsFolder, DeletesFilesAndWholeTrees) {
    Make("tree/.hidden");
    Make("tree/a.txt");
    Make("tree/sub/.git/config");
    Make("tree/sub/deep/b");
    MakeFolder("tree/empty");
    Make("single.txt");

    EXPECT_TRUE(DeletePathSilently(Path("single.txt")));
    EXPECT_FALSE(Exists("single.txt"));
    EXPECT_TRUE(DeletePathSilently(tmp.path() + "\\tree\\"));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_FALSE(DeletePathSilently(Path("tree"))); // gone already
    EXPECT_FALSE(DeletePathSilently(Path("missing/x")));
}

TEST_F(FileUtilsFolder, DeletesWhatAWildcardNames) {
    Make("f/keep.txt");
    Make("f/a.LOG");
    Make("f/b.log");
    Make("f/dir.log/inner");
    EXPECT_TRUE(DeletePathSilently(Path("f/*.log")));
    EXPECT_TRUE(Exists("f/keep.txt"));
    EXPECT_FALSE(Exists("f/a.LOG"));
    EXPECT_FALSE(Exists("f/b.log"));
    EXPECT_FALSE(Exists("f/dir.log"));
    EXPECT_TRUE(DeletePathSilently(Path("f/*.none"))); // nothing to do
    EXPECT_FALSE(DeletePathSilently(Path("missing/*.*")));
}

TEST_F(FileUtilsFolder, DeleteFolderContentsKeepsTheFolder) {
    Make("f/.profile");
    Make("f/README");
    Make("f/sub/.x/y");
    EXPECT_TRUE(DeleteFolderContents(Path("f")));
    EXPECT_TRUE(QFileInfo(Path("f")).isDir());
    EXPECT_TRUE(QDir(Path("f")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(DeleteFolderContents(Path("f/"))); // already empty
    EXPECT_FALSE(DeleteFolderContents({}));
}

TEST_F(FileUtilsFolder, DeletingNeverFollowsALink) {
    Make("outside/precious");
    Make("tree/file");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("tree/linkdir")));
    ASSERT_TRUE(QFile::link(Path("outside/precious"), Path("tree/linkfile")));
    ASSERT_TRUE(QFile::link(Path("outside"), Path("toplink")));

    EXPECT_TRUE(DeletePathSilently(Path("toplink")));
    EXPECT_FALSE(Exists("toplink"));
    EXPECT_TRUE(DeletePathSilently(Path("tree")));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_EQ(ReadBytes(Path("outside/precious")), "x");

    ASSERT_TRUE(QFile::link(Path("outside"), Path("wild.lnk")));
    EXPECT_TRUE(DeletePathSilently(Path("*.lnk")));
    EXPECT_FALSE(Exists("wild.lnk"));
    EXPECT_EQ(ReadBytes(Path("outside/precious")), "x");
}

TEST_F(FileUtilsFolder, DeletingRefusesTheRootEmptyAndRelativePaths) {
    Make("rel/file");
    ScopedCurrentFolder here(tmp.path());
    for (const QString& path : {QString(), QString("rel"), QString("rel/file"), QString("./rel"),
                                QString(".\\rel\\file"), QString("rel/*.*")}) {
        EXPECT_FALSE(DeletePathSilently(path)) << path.toStdString();
    }
    EXPECT_FALSE(DeleteFolderContents("rel"));
    EXPECT_TRUE(Exists("rel/file"));

    // Each of these names the root or everything in it. Nothing may happen.
    for (const QString& path : {QString("/"), QString("\\"), QString("//"), QString("/."), QString("/tmp/.."),
                                QString("/*"), QString("/*.*"), QString("\\*.*"), QString("/tmp/../*")}) {
        EXPECT_FALSE(DeletePathSilently(path)) << path.toStdString();
    }
    EXPECT_FALSE(DeleteFolderContents("/"));
    EXPECT_FALSE(DeleteFolderContents("\\"));
    EXPECT_TRUE(QFileInfo("/etc").isDir());
    EXPECT_TRUE(Exists("rel/file"));
}

// --- Listing ---

TEST_F(FileUtilsFolder, ListingUsesTheWindowsMatchingRules) {
    Make("d/b.CSV");
    Make("d/a.csv");
    Make("d/README");
    Make("d/.hidden");
    MakeFolder("d/sub.csv");

    std::vector<QString> names = {"stale"};
    EXPECT_TRUE(ListFilesInFolder(Path("d"), "*.csv", names));
    EXPECT_EQ(names, (std::vector<QString>{"a.csv", "b.CSV"}));
    EXPECT_TRUE(ListFilesInFolder(Path("d") + "\\", "*.*", names));
    EXPECT_EQ(names, (std::vector<QString>{".hidden", "a.csv", "b.CSV", "README"}));
    EXPECT_FALSE(ListFilesInFolder(Path("d"), "*.txt", names));
    EXPECT_TRUE(names.empty());

    std::set<QString> set = {"stale"};
    EXPECT_TRUE(CollectFileNames(Path("d"), "?.csv", set));
    EXPECT_EQ(set, (std::set<QString>{"a.csv", "b.CSV"}));
    EXPECT_FALSE(CollectFileNames(Path("d"), "*.txt", set));
    EXPECT_TRUE(set.empty());
}

TEST_F(FileUtilsFolder, ListingEmptyAndMissingFolders) {
    MakeFolder("empty");
    std::vector<QString> names = {"stale"};
    // The folder's own "." entry is found, so the search succeeds.
    EXPECT_TRUE(ListFilesInFolder(Path("empty"), "*.*", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ListFilesInFolder(Path("missing"), "*.*", names));

    names = {"stale"};
    EXPECT_TRUE(ListSubfolders(Path("empty"), names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ListSubfolders(Path("missing"), names));

    std::set<QString> set;
    EXPECT_FALSE(CollectFileNames(Path("missing"), "*.*", set));
}

TEST_F(FileUtilsFolder, ListSubfoldersGivesFoldersOnly) {
    Make("d/file");
    MakeFolder("d/B");
    MakeFolder("d/.git");
    MakeFolder("d/a");
    std::vector<QString> names;
    EXPECT_TRUE(ListSubfolders(Path("d"), names));
    EXPECT_EQ(names, (std::vector<QString>{".git", "a", "B"}));
    EXPECT_TRUE(ListSubfolders(Path("d") + "/", names));
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(FileUtilsFolder, FolderTreeListsFilesThenEachSubfolderWithItsTree) {
    Make("t/z.txt");
    Make("t/a/1");
    Make("t/a/x/2");
    Make("t/b/3");
    // A link back up is listed but not entered.
    ASSERT_TRUE(QFile::link(Path("t"), Path("t/b/up")));

    const QString t = Path("t");
    std::vector<FolderTreeEntry> tree = {{"first", false}};
    EXPECT_TRUE(ListFolderTree(t, tree));
    const std::vector<std::pair<QString, bool>> expected = {
        {"first", false},    {t + "/z.txt", false}, {t + "/a", true},
        {t + "/a/1", false}, {t + "/a/x", true},    {t + "/a/x/2", false},
        {t + "/b", true},    {t + "/b/3", false},   {t + "/b/up", true},
    };
    ASSERT_EQ(tree.size(), expected.size());
    for (size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].path, expected[i].first);
        EXPECT_EQ(tree[i].isFolder, expected[i].second) << tree[i].path.toStdString();
    }
}

TEST(FileUtilsDrives, TheRootVolumeIsListed) {
    std::vector<DriveInfo> drives = {{"kept", "", false}};
    EXPECT_TRUE(ListDrives(drives));
    ASSERT_GE(drives.size(), 2u);
    EXPECT_EQ(drives[0].root, "kept");
    bool root = false;
    for (const DriveInfo& drive : drives)
        root = root || drive.root == "/";
    EXPECT_TRUE(root);
}

// --- Facts about a file ---

TEST_F(FileUtilsFolder, SizeAndLastWriteTime) {
    Make("f", QByteArray(5000, 'x'));
    uint64_t size = 1;
    EXPECT_TRUE(GetFileSize64(tmp.path() + "\\f", size));
    EXPECT_EQ(size, 5000u);
    EXPECT_TRUE(GetFileSize64(tmp.path(), size));
    EXPECT_EQ(size, 0u);
    size = 1;
    EXPECT_FALSE(GetFileSize64(Path("missing/f"), size));
    EXPECT_EQ(size, 0u);

    // 2021-03-04 05:06:07.123 UTC.
    QFile file(Path("f"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 123), Qt::UTC),
                                 QFileDevice::FileModificationTime));
    file.close();
    FILETIME ft{};
    EXPECT_TRUE(GetFileLastWriteTime(Path("f"), ft));
    EXPECT_EQ(platform::FileTimeToTicks(ft), (1614834367ULL + 11644473600ULL) * 10000000ULL + 1230000ULL);

    const FILETIME before = {1, 2};
    ft = before;
    EXPECT_FALSE(GetFileLastWriteTime(Path("missing"), ft));
    EXPECT_EQ(ft, before);

    // The same instant as the local wall clock shows it.
    const QDateTime local = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 123), Qt::UTC).toLocalTime();
    SYSTEMTIME st{};
    ASSERT_TRUE(GetFileWriteSystemTime(Path("f"), st));
    EXPECT_EQ(QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                        QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds)),
              QDateTime(local.date(), local.time()));
    SYSTEMTIME untouched{};
    untouched.wYear = 1999;
    st = untouched;
    EXPECT_FALSE(GetFileWriteSystemTime(Path("missing"), st));
    EXPECT_EQ(st.wYear, 1999);
}

TEST_F(FileUtilsFolder, OurExecutablesCarryTheProgramVersion) {
    const ProgramFileVersion program = GetProgramFileVersion();
    uint16_t major = 9, minor = 9, build = 9, revision = 9;
    ASSERT_TRUE(GetFileVersionNumbers(GetModuleFilePath(), major, minor, build, revision));
    EXPECT_EQ(major, program.major);
    EXPECT_EQ(minor, program.minor);
    EXPECT_EQ(build, program.build);
    EXPECT_EQ(revision, program.revision);

    // The version is in the file, wherever it lies.
    ASSERT_TRUE(QFile::copy(GetModuleFilePath(), Path("copy")));
    major = 0;
    EXPECT_TRUE(GetFileVersionNumbers(Path("copy"), major, minor, build, revision));
    EXPECT_EQ(major, program.major);

    Make("plain.txt", "just text, no version");
    for (const QString& other : {Path("plain.txt"), QString("/bin/sh"), Path("missing")}) {
        major = minor = build = revision = 9;
        EXPECT_FALSE(GetFileVersionNumbers(other, major, minor, build, revision)) << other.toStdString();
        EXPECT_EQ(major + minor + build + revision, 0);
    }
}
