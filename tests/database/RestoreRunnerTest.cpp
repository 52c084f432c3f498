// The restore runner: the restore as the worker of a "Restore" window that cannot be
// cancelled, its done flag the answer; checked on the two files with the sqlite3 tool.
#include "CellDataFileSupport.h"

#include "database/Progress.h"

#include <QCryptographicHash>
#include <QFile>

#include <thread>

using namespace dbtest;

namespace {

class RestoreRunnerTest : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        SetProgressRunner([this](CProgress&, ProgressJob& job) {
            titles << job.title;
            cancellable = cancellable || job.cancelFlag != nullptr;
            std::thread worker(job.worker, &job);
            worker.join();
        });
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        CellDataFileTest::TearDown();
    }
    static QByteArray Checksum(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QStringList titles;
    bool cancellable = false;
};

TEST_F(RestoreRunnerTest, RestoresUnderAWindowTitledRestore) {
    PlantFile source, target;
    MakeFile(source, QStringLiteral("source"));
    MakeFile(target, QStringLiteral("target"));
    auto* cell = AddCell<CDataCellStatic>(source, 1, QStringLiteral("Overall"));
    StoreValues(cell, {{1, 1.5}, {2, 2.5}});
    AddBranch(*target.db, target.machine, BRANCH_POINT_1D, QStringLiteral("Only in the target"));
    const QString treeRows = QStringLiteral("SELECT ID, Parent, Name FROM Tbl_Tree ORDER BY ID;");
    const QString statRows = QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats;");
    ASSERT_NE(target.Tool(treeRows), source.Tool(treeRows));

    EXPECT_TRUE(target.db->RunRestore(source.db.get()));
    EXPECT_EQ(titles, QStringList({"Restore"}));
    EXPECT_FALSE(cancellable);
    EXPECT_EQ(target.Tool(treeRows), source.Tool(treeRows));
    EXPECT_EQ(target.Tool(statRows), source.Tool(statRows));
    EXPECT_EQ(target.db->GetTreeRoot(), nullptr); // the next open loads what was restored

    // A restore the copy operations refuse answers false, the file untouched.
    const QByteArray before = Checksum(source.path);
    EXPECT_FALSE(source.db->RunRestore(source.db.get()));
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(Checksum(source.path), before);
}

} // namespace
