/*
 * Checks the wildcard rules on plain names first, then FindEntries on a real folder that the
 * fixture fills anew for each test. The folder tests fix the order of the results, the file or
 * folder kind of each entry and the three search outcomes.
 */
#include "platform/FileSearch.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using platform::FindEntries;
using platform::MatchesWildcard;
using platform::SearchEntry;
using platform::SearchStatus;

TEST(FileSearch, MatchesWildcardsAsWindowsDoes) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // A star may stand for nothing, so "abc" matches "a*b*c", while a question mark takes exactly
    // one character: "data?.bin" takes data1.bin but neither data12.bin nor data.bin. An empty
    // mask does not match "x".
    const Case cases[] = {
        {"report.CSV", "*.csv", true}, // no regard to case
        {"Report.csv", "REPORT.*", true},
        {"README", "*.*", true}, // "*.*" also takes names without a dot
        {"README", "read*.*", true},
        {".hidden", "*", true}, // a leading dot is an ordinary character
        {".hidden", "*.*", true},
        {".", "*.*", true},
        {"..", "*.*", true},
        {"a.txt.bak", "*.txt", false},
        {".txt", "*.txt", true},
        {"data1.bin", "data?.bin", true},
        {"data12.bin", "data?.bin", false},
        {"data.bin", "data?.bin", false},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"aXbY", "a*b*c", false},
        {"", "*", true},
        {"x", "", false},
        {"Ärger.txt", "ärger.TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " vs " << c.mask;
}

class FileSearchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The files are made out of name order, and one has its extension in capitals, so the
        // listing must both sort and ignore case.
        ASSERT_TRUE(testsupport::WriteBytes(tmp.file("b.CSV"), "1"));
        ASSERT_TRUE(testsupport::WriteBytes(tmp.file("a.csv"), "1"));
        ASSERT_TRUE(testsupport::WriteBytes(tmp.file(".dot"), "1"));
        // A folder whose name fits "*.csv" shows that the mask applies to folders as well.
        ASSERT_TRUE(QDir(tmp.path()).mkdir("sub.csv"));
        ASSERT_TRUE(QFile::link(tmp.file("sub.csv"), tmp.file("link")));
    }

    // Keeps the order of the search results, so comparing the lists also checks the sorting within
    // each kind.
    static QStringList Names(const std::vector<SearchEntry>& entries, bool folders) {
        QStringList names;
        for (const SearchEntry& e : entries)
            if (e.isFolder == folders)
                names << e.name;
        return names;
    }

    testsupport::TempFolder tmp;
};

TEST_F(FileSearchFolder, ListsMatchesSortedWithTheirKind) {
    std::vector<SearchEntry> entries;
    ASSERT_EQ(FindEntries(tmp.path() + "/*.csv", entries), SearchStatus::Found);
    EXPECT_EQ(Names(entries, false), QStringList({"a.csv", "b.CSV"}));
    EXPECT_EQ(Names(entries, true), QStringList({"sub.csv"}));

    // Backslashes separate as well; the folder's own entries and a link to a folder count.
    ASSERT_EQ(FindEntries(tmp.path() + "\\*.*", entries), SearchStatus::Found);
    // The vector still held the first search's results; a.csv listed once shows that a new search
    // replaces them.
    EXPECT_EQ(Names(entries, false), QStringList({".dot", "a.csv", "b.CSV"}));
    EXPECT_EQ(Names(entries, true), QStringList({".", "..", "link", "sub.csv"}));
}

TEST_F(FileSearchFolder, TellsNothingFoundFromAMissingFolder) {
    std::vector<SearchEntry> entries;
    EXPECT_EQ(FindEntries(tmp.path() + "/*.txt", entries), SearchStatus::NothingFound);
    EXPECT_TRUE(entries.empty());
    // A missing folder is a failure with a mask and with an exact name alike; a missing name in an
    // existing folder is only NothingFound.
    EXPECT_EQ(FindEntries(tmp.path() + "/missing/*.*", entries), SearchStatus::Failed);
    EXPECT_EQ(FindEntries(tmp.path() + "/missing/a.csv", entries), SearchStatus::Failed);
    EXPECT_EQ(FindEntries(tmp.path() + "/c.csv", entries), SearchStatus::NothingFound);
}

TEST_F(FileSearchFolder, AnExactNameIsLookedUpAsIs) {
    std::vector<SearchEntry> entries;
    ASSERT_EQ(FindEntries(tmp.path() + "/a.csv", entries), SearchStatus::Found);
    // Must hold before entries[0] is read, hence ASSERT.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.csv");
    EXPECT_FALSE(entries[0].isFolder);
    ASSERT_EQ(FindEntries(tmp.path() + "/sub.csv", entries), SearchStatus::Found);
    EXPECT_TRUE(entries[0].isFolder);
}
