/*
 * Checks the helpers that join and split paths, create and list folders, and build the names of a
 * project's numbered files. Path and name building is compared as plain strings, while the folder
 * tests work on real entries in a temporary folder and compare numeric result codes, where 0 is
 * success. Listing and sorting are separate steps: ListFolder adds to a list, and the tests sort
 * it before they compare names.
 */
#include "analyser/AnalyserPaths.h"
#include "analyser/AnalyserFiles.h"
#include "support/TestSupport.h"
#include "tests/analyser/AnalyserTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

using namespace k220;
using analysertest::FromCalendar;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

std::vector<QString> Names(const std::vector<FolderEntry>& list) {
    std::vector<QString> names;
    for (const FolderEntry& e : list)
        names.push_back(e.fileName);
    return names;
}

} // namespace

TEST(AnalyserPaths, JoinAndSplit) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    // An empty first part adds no separator. Otherwise one "/" goes in without a look at either
    // part, so "/p/" and "a.bin" give two in a row and an empty second part leaves "/p/".
    const Case joins[] = {
        {"", "a.bin", "a.bin"},
        {"/p", "a.bin", "/p/a.bin"},
        {"/p/", "a.bin", "/p//a.bin"}, // the second part is appended as it is
        {"/p", "", "/p/"},
        {"/p", "/a.bin", "/p//a.bin"},
    };
    for (const Case& c : joins)
        EXPECT_EQ(JoinPath(c.first, c.second), QString(c.joined)) << c.first << " + " << c.second;
    EXPECT_EQ(JoinPath3("/p", "data", "a.bin"), "/p/data/a.bin");
    EXPECT_EQ(JoinPath3("", "", "a.bin"), "a.bin");

    struct Split {
        const char* path;
        const char* parent;
        const char* name;
    };
    // The cut is at the last separator of either kind, and that separator belongs to neither half.
    // In "/p\q/a.bin" it is the "/", so the earlier "\" stays in the parent.
    const Split splits[] = {
        {"a.bin", "", "a.bin"},
        {"/p/a.bin", "/p", "a.bin"},
        {"C:\\p\\a.bin", "C:\\p", "a.bin"}, // a stored path's "\" separates too
        {"/p\\q/a.bin", "/p\\q", "a.bin"},
        {"/p/q\\a.bin", "/p/q", "a.bin"},
        {"/p/", "/p", ""},
        {"", "", ""},
    };
    for (const Split& c : splits) {
        EXPECT_EQ(ParentPath(c.path), QString(c.parent)) << c.path;
        EXPECT_EQ(PathFileName(c.path), QString(c.name)) << c.path;
    }
}

TEST(AnalyserPaths, CreateFolderRecursiveCodes) {
    TempFolder dir;
    const QString deep = dir.file("one/two/three");
    EXPECT_EQ(CreateFolderRecursive(deep), 0u);
    EXPECT_TRUE(QDir(dir.file("one")).exists());
    EXPECT_TRUE(QDir(dir.file("one/two")).exists());
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_EQ(CreateFolderRecursive(deep), 9u) << "exists";
    EXPECT_EQ(CreateFolderPath(dir.file("x\\y")), 0u) << "a stored path's \"\\\" separates";
    EXPECT_TRUE(QDir(dir.file("x/y")).exists());

    struct Case {
        QString path;
        uint32_t code;
    };
    ASSERT_TRUE(WriteBytes(dir.file("file"), "x"));
    // Code 12 is for names that are refused: empty, ending in a dot, a blank or a tab, or too
    // long, as 300 characters exceed the usual limit of 255 for one name. An existing file gives 9
    // just as an existing folder does, so 9 alone does not show that a folder is there.
    const Case cases[] = {
        {"", 12},
        {dir.file("dot."), 12},
        {dir.file("blank "), 12},
        {dir.file("tab\t"), 12},
        {dir.file("file/sub"), 11}, // below a file
        {dir.file("file"), 9},
        {dir.file(QString(300, u'n')), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateFolderRecursive(c.path), c.code) << c.path.toStdString();
    // The platform itself would allow these two names, so their absence shows that the refusal
    // came before anything was made.
    EXPECT_FALSE(QFile::exists(dir.file("dot.")));
    EXPECT_FALSE(QFile::exists(dir.file("blank ")));

    EXPECT_TRUE(EnsureFolder(deep));
    EXPECT_TRUE(EnsureFolder(dir.file("new/nested")));
    EXPECT_TRUE(QDir(dir.file("new/nested")).exists());
    // CreateFolderRecursive gives 9 here as it does for deep, yet EnsureFolder accepts the folder
    // and refuses the file.
    EXPECT_FALSE(EnsureFolder(dir.file("file"))) << "a file is no folder";
}

TEST(AnalyserPaths, MapLastErrorByErrno) {
    const std::pair<int, uint32_t> cases[] = {
        {ENOENT, 11},       {ENOTDIR, 11}, {EEXIST, 9},  {ENOSPC, 23}, {EDQUOT, 23},
        {ENAMETOOLONG, 12}, {EINVAL, 12},  {EILSEQ, 12}, {EACCES, 77}, {0, 77},
    };
    for (const auto& [number, code] : cases) {
        // Set directly before the call, since a library call in between could change errno. The
        // argument 77 is the code for error numbers without one of their own, here EACCES and 0.
        errno = number;
        EXPECT_EQ(MapLastError(77), code) << number;
    }
}

TEST(AnalyserPaths, ListFolderAppendsMatchesWithoutDotEntries) {
    TempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.file("b.bin"), "12345"));
    ASSERT_TRUE(WriteBytes(dir.file("A.BIN"), ""));
    ASSERT_TRUE(WriteBytes(dir.file(".hidden"), "x"));
    ASSERT_TRUE(QDir().mkdir(dir.file("sub")));

    std::vector<FolderEntry> list(1);
    list[0].fileName = "kept";
    EXPECT_EQ(ListFolder(dir.file("missing"), "*", list), 14u);
    ASSERT_EQ(list.size(), 1u) << "a missing folder leaves the list";

    EXPECT_EQ(ListFolder(dir.path(), "*", list), 0u);
    // The system hands out folder entries in no fixed order, so the list is sorted before its
    // names are compared.
    SortFolderListing(list);
    EXPECT_EQ(Names(list), (std::vector<QString>{".hidden", "A.BIN", "b.bin", "kept", "sub"}));
    for (const FolderEntry& e : list) {
        if (e.fileName == "b.bin") {
            EXPECT_EQ(e.size, 5u);
            EXPECT_EQ(e.attributes, FolderEntryNormal);
            EXPECT_NE(platform::FileTimeToTicks(e.lastWriteTime), 0u);
        }
        if (e.fileName == "sub") {
            EXPECT_EQ(e.attributes, FolderEntryDirectory);
            EXPECT_EQ(e.size, 0u);
        }
    }

    std::vector<FolderEntry> bins;
    EXPECT_EQ(ListFolder(dir.path(), "*.bin", bins), 0u);
    SortFolderEntries(bins);
    EXPECT_EQ(Names(bins), (std::vector<QString>{"A.BIN", "b.bin"})) << "matched without regard to case";
    std::vector<FolderEntry> none;
    // No match is a success with nothing added, unlike a missing folder, which gives 14.
    EXPECT_EQ(ListFolder(dir.path(), "*.txt", none), 0u);
    EXPECT_TRUE(none.empty());
}

TEST(AnalyserPaths, SortIsByUtf16CodeUnits) {
    std::vector<FolderEntry> list(5);
    const QString names[] = {"b", QString(QChar(0xFFFD)), "a", "B", QString::fromUcs4(U"\U0001F600", 1)};
    for (int i = 0; i < 5; ++i)
        list[size_t(i)].fileName = names[i];
    SortFolderListing(list);
    // A surrogate pair (0xD83D ...) sorts before U+FFFD, unlike by code point.
    EXPECT_EQ(Names(list), (std::vector<QString>{"B", "a", "b", QString::fromUcs4(U"\U0001F600", 1),
                                                 QString(QChar(0xFFFD))}));
}

TEST(AnalyserPaths, NodeFileNames) {
    const FILETIME time = FromCalendar(2024, 1, 31, 13, 45, 7, 250);
    EXPECT_EQ(ProjectDataFilePath("/proj", 7), "/proj/data/Data_00007.bin");
    EXPECT_EQ(ImageFilePath("/proj", 7, time), "/proj/images/Images_00007/2024_01_31_13_45_07_250");
    EXPECT_EQ(FormatImageFolder("/proj", 7, time), "/proj/images/Images_00007/2024_01_31_13_45_07_250");
    EXPECT_EQ(ImageFolderPath("/proj", 12), "/proj/images/Images_00012");
    EXPECT_EQ(RecordsFolderPath("/proj", 12), "/proj/records/Records_00012");
    // Takes the data folder itself, while ProjectDataFilePath above takes the project folder and
    // adds "data" on its own.
    EXPECT_EQ(DataFilePath("/proj/data", 12), "/proj/data/Data_00012.bin");
    EXPECT_EQ(FormatDataFileName("/proj/data", 12), "/proj/data/Data_00012.bin");
    // The number comes first here but second in FormatReferenceFileName; both must give the same
    // path.
    EXPECT_EQ(ReferenceFilePath(12, "/proj"), "/proj/Ref_00012.bin");
    EXPECT_EQ(FormatReferenceFileName("/proj", 12), "/proj/Ref_00012.bin");
    EXPECT_EQ(DataFilePath("", 100000), "Data_100000.bin") << "all digits of a large number";
    EXPECT_EQ(FormatNodeFileName(u"Ref_%05d.bin", 2147483647, "/p"), "/p/Ref_2147483647.bin");
    EXPECT_EQ(TimeFileName(time), "2024_01_31_13_45_07_250");
}

TEST(AnalyserPaths, ExistenceOfPaths) {
    TempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.file("f"), "abc"));
    EXPECT_TRUE(PathExists(dir.file("f")));
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_FALSE(PathExists(dir.file("missing")));
    EXPECT_FALSE(PathExists(QString()));
    // The pointer leads into a temporary QString, which lives until the end of this full
    // expression and so outlasts the call.
    EXPECT_TRUE(PathExists(reinterpret_cast<const char16_t*>(dir.file("f").utf16())));
    // The cast selects the overload for a UTF-16 pointer, for which null counts as a path that
    // does not exist.
    EXPECT_FALSE(PathExists(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(IsExistingFile(dir.file("f")));
    EXPECT_FALSE(IsExistingFile(dir.path()));
    EXPECT_EQ(GetPathFileSize(dir.file("f")), 3u);
}
