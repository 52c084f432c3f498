// The icons of a new database are stored as the PNG encoding of their pictures, decoded by the
// Qt picture codec; a file that is no picture stores no bytes and one error line.
#include "core/ProgramLog.h"
#include "support/TestSupport.h"
#include "support/FreshProgramLog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the sqlite3 command-line program on the file and gives its standard output, trimmed, so the
// newline after the last row is gone. Neither the result of the wait nor the error output is
// looked at: if the program cannot be started, the text is empty and the caller's comparison
// fails.
QString Sqlite(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 90));
    return image;
}

#ifdef ORVEX_NEW_DB_ICONS_PROBE
TEST(NewDbIcons, PicturesAreStoredAsPngAndAFileThatIsNoPictureAsNull) {
    testsupport::TempFolder root;
    const QString probe = root.file(QStringLiteral("new_db_icons_probe"));
    // The icons are taken from the folder of the running executable, so a copy of the probe is
    // started here and finds the three files written below.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_NEW_DB_ICONS_PROBE), probe));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("icons")));
    ASSERT_TRUE(Picture(12, 7).save(root.file(QStringLiteral("icons/Pump_48_S.png")), "PNG"));
    // A JPEG file under a PNG name, as a copied icon may be.
    ASSERT_TRUE(Picture(20, 10).save(root.file(QStringLiteral("icons/photo.png")), "JPEG"));
    ASSERT_TRUE(testsupport::WriteBytes(root.file(QStringLiteral("icons/x.png")), "no picture at all\n"));
    testsupport::FreshProgramLog();

    const QString path = root.file(QStringLiteral("icons.vxb"));
    QProcess p;
    p.start(probe, {path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // The eight bytes 89504E470D0A1A0A are the PNG signature. photo.png holds JPEG data, which
    // begins differently, so its row proves that the picture was encoded anew and not copied.
    // typeof tells NULL from an empty blob, and hex of NULL is empty, which leaves the x row
    // ending in a bar.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT Name, typeof(ImgData), hex(substr(ImgData, 1, 8)) FROM "
                                          "Tbl_Images ORDER BY Name;")),
              QStringLiteral("Pump_48_S|blob|89504E470D0A1A0A\nphoto|blob|89504E470D0A1A0A\nx|null|"));
    const struct {
        const char* name;
        QSize size;
    } pictures[] = {{"Pump_48_S", {12, 7}}, {"photo", {20, 10}}};
    for (const auto& c : pictures) {
        // Hex carries the blob unchanged through the text output of the sqlite3 process.
        const QByteArray png = QByteArray::fromHex(
            Sqlite(path, QStringLiteral("SELECT hex(ImgData) FROM Tbl_Images WHERE Name = '%1';")
                             .arg(QLatin1String(c.name)))
                .toLatin1());
        const QImage stored = QImage::fromData(png, "PNG");
        EXPECT_EQ(stored.size(), c.size) << c.name;
    }
    const QStringList errors = testsupport::ReadUtf16LeText(GetLogFilePath())
                                   .split(QStringLiteral("\r\n"))
                                   .filter(QStringLiteral("Error image:"));
    // Only x.png counts as an error; photo.png logs none in spite of its wrong extension.
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().contains(root.file(QStringLiteral("icons/x.png"))))
        << errors.first().toStdString();
}
#endif

} // namespace
