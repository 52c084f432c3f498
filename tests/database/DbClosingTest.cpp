// Deleting a database, taking it off the list and closing it while another thread reads the
// loaded tree.
#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "core/ProgramFolders.h"
#include "database/DbList.h"
#include "database/DbQuestion.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs removal and closing of a database on a real SQLite file and a real ini file in the data
// folder. The fixture writes an ini with one section, lets CDbList load it and keeps the I_Db
// pointer the list returns. Each fixture test then calls the database and reads the outcome from
// three places: the file on disk, the ini's section names and the list. The thread test needs no
// ini: it fills the tree in memory and closes the database while a second thread walks the cells
// under LockTree.
QByteArray Utf16Ini(const QStringList& lines) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts 16-bit units, so the byte length is twice that: "[Plant]" is 7 units and 14
    // bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

class DbClosing : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
        m_File = m_Dir.file(QStringLiteral("plant.vxb"));
        dbtest::MakeSqliteFile(m_File);
        ASSERT_TRUE(testsupport::WriteBytes(
            GetDbIniPath(), Utf16Ini({QStringLiteral("[General]"), QStringLiteral("Version=2"),
                                      QStringLiteral("[Plant]"), QStringLiteral("Type=SQLite"),
                                      QStringLiteral("Dbase=Plant"), QStringLiteral("DbFile=") + m_File})));
        int result = 0;
        m_List.BuildPrototypeList(false);
        ASSERT_EQ(m_List.Load(result), 1);
        m_Plant = m_List.FindByName(QStringLiteral("Plant"));
        ASSERT_NE(m_Plant, nullptr);
    }
    void TearDown() override {
        // A hook may hold a reference to a local of the test that set it, so it must be gone
        // before the next test runs, also when an ASSERT ended the test early.
        SetDbQuestionHook(nullptr);
        QFile::remove(GetDbIniPath());
    }
    QStringList Sections() const { return platform::GetPrivateProfileSectionNames(GetDbIniPath()); }
    // Makes the drop fail: the path now names a folder.
    void FolderInPlace() {
        // The file has to go first, as no folder can be made at a path a file still holds.
        ASSERT_TRUE(QFile::remove(m_File));
        ASSERT_TRUE(QDir().mkpath(m_File));
    }

    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    // Declared after m_Sink, whose address it takes, so the sink is built before the list and
    // outlives it.
    CDbList m_List{&m_Sink};
    I_Db* m_Plant = nullptr;
    QString m_File;
};

// Only its being non-null matters: with a parent the question may be asked. The hooks here ignore
// it, and it must not be dereferenced.
HostWindow* const kParent = reinterpret_cast<HostWindow*>(0x1);

} // namespace

TEST_F(DbClosing, DeleteRemovesFileSectionAndListEntry) {
    EXPECT_EQ(m_Plant->GetOwnerList(), &m_List);
    ASSERT_TRUE(m_Plant->DeleteDatabase(nullptr));
    EXPECT_FALSE(QFileInfo::exists(m_File));
    EXPECT_FALSE(Sections().contains(QStringLiteral("Plant")));
    // Asked through the list, as m_Plant must not be used after a successful delete.
    EXPECT_EQ(m_List.FindByName(QStringLiteral("Plant")), nullptr);
}

TEST_F(DbClosing, AFailedDropIsOverriddenOnlyByYes) {
    FolderInPlace();
    int asked = 0;
    EXPECT_FALSE(m_Plant->DeleteDatabase(nullptr)); // no parent: not asked
    EXPECT_FALSE(m_Plant->DeleteDatabase(kParent)); // no hook: No
    SetDbQuestionHook([&](HostWindow*, const QString& text, const QString&, int buttons) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("Delete database failed. Delete from list anyway?"));
        EXPECT_EQ(buttons, DB_QUESTION_YES_NO);
        return int(DB_ANSWER_NO);
    });
    EXPECT_FALSE(m_Plant->DeleteDatabase(kParent));
    // The two calls before the hook was set do not count, so exactly one question came from the
    // third.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Sections().contains(QStringLiteral("Plant")));
    ASSERT_EQ(m_List.FindByName(QStringLiteral("Plant")), m_Plant);

    SetDbQuestionHook([](HostWindow*, const QString&, const QString&, int) { return int(DB_ANSWER_YES); });
    EXPECT_TRUE(m_Plant->DeleteDatabase(kParent));
    EXPECT_FALSE(Sections().contains(QStringLiteral("Plant")));
    EXPECT_EQ(m_List.FindByName(QStringLiteral("Plant")), nullptr);
    // Yes drops the section and the list entry only; what stands at the path stays.
    EXPECT_TRUE(QFileInfo(m_File).isDir());
}

TEST_F(DbClosing, RemovingFromTheListKeepsTheFile) {
    EXPECT_TRUE(I_Db::RemoveFromList(m_Plant));
    EXPECT_TRUE(QFileInfo::exists(m_File));
    EXPECT_FALSE(Sections().contains(QStringLiteral("Plant")));
    EXPECT_EQ(m_List.FindByName(QStringLiteral("Plant")), nullptr);
    EXPECT_TRUE(I_Db::RemoveFromList(nullptr));
}

namespace {

class LoadedDb : public dbtest::TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    // Builds the tree without reading the file. m_pTreeRoot owns the root, while m_TreeItems and
    // m_Cells hold plain pointers for look-up by id. The root gets id 1 and the cells count up
    // from 100, so 200 cells have the ids 100 to 299.
    void LoadTree(int cells) {
        auto* root = new CBranch(this, nullptr, 1);
        root->SetId(1);
        m_pTreeRoot.reset(root);
        m_TreeItems[1] = root;
        for (int i = 0; i < cells; ++i) {
            auto* cell = new CDataCell(this, nullptr);
            cell->SetId(100 + i);
            root->InsertChildSorted(cell);
            m_Cells[cell->GetId()] = cell;
        }
    }
};

} // namespace

TEST(DbClosingThreads, CloseWaitsForAReaderOfTheTreeAndLeavesNothingBehind) {
    testsupport::TempFolder dir;
    dbtest::RecordingSink sink;
    LoadedDb db(&sink);
    ASSERT_TRUE(db.Create(dir.file(QStringLiteral("t.vxb"))));
    db.LoadTree(200);
    std::atomic<bool> started{false};
    std::atomic<int64_t> sum{0};
    std::thread reader([&] {
        for (int round = 0; round < 2000; ++round) {
            // Taken anew in each round, so the close can get in between two rounds; the rounds
            // after it find an empty map.
            auto guard = db.LockTree();
            started = true;
            for (const auto& [id, cell] : db.GetCellMap())
                sum += cell->GetId() - id; // reads each cell while it is alive
        }
    });
    // Without this wait the close could be over before the reader first held the lock, and the
    // test would show nothing.
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(db.CloseDatabase());
    reader.join();
    EXPECT_EQ(sum, 0);
    EXPECT_TRUE(db.CloseDatabase()); // twice is fine
    EXPECT_EQ(db.FindCell(100), nullptr);
    EXPECT_EQ(db.FindTreeItem(1), nullptr);
    EXPECT_EQ(db.GetTreeRoot(), nullptr);
}
