// Writes the installation's sample database and its database list: "demoDbBckp.dat", a new
// database named "Orvex" with its default content and the sample plant, and "dbIniBckp.ini",
// the db.ini that names it as the default. The first start copies both into the data folder.
// The clock and the GUIDs of the run are pinned, so two builds write the same content.
//
//     orvex_make_sample_db OUTPUT_FOLDER
//
// The database is made in a private working folder that also serves as the data folder of
// this run, so the db.ini section the creation writes never reaches a real one.
#include "SamplePlant.h"

#include "core/FileUtils.h"
#include "core/NumericUtils.h"
#include "core/PrivateTempDir.h"
#include "database/gui/PictureCodecQt.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <random>

namespace {

const QString kName = QStringLiteral("Orvex");

bool WriteDbIni(const QString& path) {
    QFile::remove(path);
    using platform::ProfileEncoding;
    using platform::WritePrivateProfileString;
    const auto write = [&path](const QString& section, const QString& key, const QString& value) {
        return WritePrivateProfileString(section, key, value, path, ProfileEncoding::Utf16LE);
    };
    return write(QStringLiteral("General"), QStringLiteral("Version"), QStringLiteral("2")) &&
           write(QStringLiteral("General"), QStringLiteral("DefaultDB"), kName) &&
           write(kName, QStringLiteral("Type"), QStringLiteral("SQLite")) &&
           write(kName, QStringLiteral("Dbase"), kName) &&
           write(kName, QStringLiteral("DbFile"),
                 QStringLiteral("%DB_FOLDER%/") + kName + QStringLiteral(".vxb"));
}

// Copies under a temporary name and renames, so a stopped build leaves no cut file.
bool Publish(const QString& source, const QString& target) {
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!CopyFileContents(source, partial))
        return false;
    QFile::remove(target);
    return QFile::rename(partial, target);
}

int Fail(const char* what) {
    std::fprintf(stderr, "orvex_make_sample_db: %s\n", what);
    return 1;
}

// GUIDs of the version 4 form from a seeded generator.
void PinGuids() {
    auto generator = std::make_shared<std::mt19937_64>(0x0A5E5A3B1Eull);
    SetGuidSource([generator] {
        const uint64_t a = (*generator)();
        const uint64_t b = (*generator)();
        return QStringLiteral("%1-%2-4%3-%4-%5")
            .arg(a >> 32, 8, 16, QLatin1Char('0'))
            .arg((a >> 16) & 0xFFFF, 4, 16, QLatin1Char('0'))
            .arg(a & 0xFFF, 3, 16, QLatin1Char('0'))
            .arg(0x8000 | ((b >> 48) & 0x3FFF), 4, 16, QLatin1Char('0'))
            .arg(b & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'));
    });
}

class StderrSink : public IDbError {
public:
    void OutputText(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return Fail("usage: orvex_make_sample_db OUTPUT_FOLDER");
    const QString output = QFile::decodeName(argv[1]);

    PrivateTempDir work(QStringLiteral("orvex-sample-db"));
    if (!work.IsValid())
        return Fail("no working folder");
    // The data folder and the lock folder of this run are inside the working folder.
    const QString root = work.Path();
    for (const char* sub : {"/share", "/config", "/run"})
        QDir().mkpath(root + QLatin1String(sub));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/run")));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SYSTEMTIME written = sampleplant::kReferenceDate;
    written.wHour = 18;
    platform::SetFixedLocalTime(&written);
    PinGuids();
    RegisterQtPictureCodec();
    // The settings of this run's own data folder: the program's defaults.
    g_UserGlobalSettings.Load();

    const QString database = root + QStringLiteral("/") + kName + QStringLiteral(".vxb");
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(kName, database));
    if (!made)
        return Fail("the database could not be made");
    made.reset();
    {
        StderrSink sink;
        DB_SQLite db(kName, &sink);
        int code = 1;
        if (!db.SetDatabaseFile(database) || !db.OpenAndCheck(&code, nullptr, nullptr))
            return Fail("the new database could not be opened");
        QString failure;
        if (!sampleplant::WriteSamplePlant(db, failure))
            return Fail(qPrintable(QStringLiteral("the sample plant could not be written: ") + failure));
        if (!db.CloseDatabase())
            return Fail("the database could not be closed");
    }

    if (!QDir().mkpath(output))
        return Fail("no output folder");
    const QString iniWork = root + QStringLiteral("/dbIniBckp.ini");
    if (!WriteDbIni(iniWork))
        return Fail("dbIniBckp.ini could not be written");
    if (!Publish(database, output + QStringLiteral("/demoDbBckp.dat")) ||
        !Publish(iniWork, output + QStringLiteral("/dbIniBckp.ini")))
        return Fail("the outputs could not be written");
    return 0;
}
