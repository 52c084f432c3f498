/*
 * Runs PrivateTempDir against a real folder named by TMPDIR, with symbolic links placed both
 * beside and inside the private folders. Two objects with the same name live at once, one is
 * cleared and refilled, and both are then destroyed at the end of the inner block. The checks
 * after that block show what their destruction removed and what it left.
 */
#include "core/PrivateTempDir.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Uses lstat, so a link reports its own mode and not that of its target. A failed call gives 0,
// which cannot equal the expected 0700.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

TEST(PrivateTempDir, EachUseGetsItsOwnPrivateFolderRemovedAfterwards) {
    testsupport::TempFolder tmp;
    testsupport::ScopedEnv env("TMPDIR", QFile::encodeName(tmp.path()));
    // A link planted under the bare name is neither used nor followed.
    testsupport::TempFolder elsewhere;
    ASSERT_TRUE(WriteBytes(elsewhere.file("keep"), "victim"));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(tmp.file("rectemp")).constData()),
              0);

    // Declared outside the block because the path is needed after the object is gone.
    QString firstPath;
    {
        PrivateTempDir first("rectemp");
        PrivateTempDir second("rectemp");
        ASSERT_TRUE(first.IsValid());
        ASSERT_TRUE(second.IsValid());
        firstPath = first.Path();
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(first.Path().startsWith(tmp.file("rectemp")));
        EXPECT_EQ(QFileInfo(first.Path()).path(), QDir::cleanPath(tmp.path()));
        EXPECT_EQ(ModeOf(first.Path()), mode_t(0700));
        EXPECT_TRUE(QFileInfo(first.Path()).isDir());
        EXPECT_FALSE(QFileInfo(first.Path()).isSymLink());

        // Links inside are removed themselves: what they point at stays.
        ASSERT_TRUE(WriteBytes(first.FilePath("a.rec"), "data"));
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                            QFile::encodeName(first.FilePath("dirlink")).constData()),
                  0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.file("keep")).constData(),
                            QFile::encodeName(second.FilePath("filelink")).constData()),
                  0);
        // A nested folder with a dot file: a listing that leaves out hidden entries would miss it
        // and could not empty the tree.
        ASSERT_TRUE(QDir().mkpath(first.FilePath("sub/deeper")));
        ASSERT_TRUE(WriteBytes(first.FilePath("sub/deeper/.hidden"), "x"));
        EXPECT_TRUE(first.Clear());
        EXPECT_TRUE(QDir(first.Path())
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QFileInfo::exists(first.Path()));
        // Clear keeps the folder usable. This new file also means the destructor meets a folder
        // that is not empty.
        ASSERT_TRUE(WriteBytes(first.FilePath("b.rec"), "more"));
    }
    EXPECT_FALSE(QFileInfo::exists(firstPath));
    // Covers both ways of deleting: the folder link went through Clear, the file link through the
    // destructor of the second object.
    EXPECT_EQ(ReadBytes(elsewhere.file("keep")), QByteArray("victim"));
    // Only the planted link is left in the temporary folder.
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"rectemp"});
}

TEST(PrivateTempDir, NoFolderWhenTheTemporaryFolderIsUnusable) {
    testsupport::TempFolder tmp;
    // This path is not created, so no private folder can be made beneath it.
    testsupport::ScopedEnv env("TMPDIR", QFile::encodeName(tmp.file("missing")));
    PrivateTempDir dir("orvex_temp_rec");
    EXPECT_FALSE(dir.IsValid());
    EXPECT_TRUE(dir.Path().isEmpty());
    EXPECT_FALSE(dir.Clear());
    // With no folder there is nothing to remove, which counts as success, whereas Clear reports
    // failure.
    EXPECT_TRUE(dir.Remove());
}

} // namespace
