// Writes the installation's sample database and its database list: "demoDbBckp.dat", a new
// database named "Orvex" with its default content, and "dbIniBckp.ini", the db.ini that names
// it as the default. The first start copies both into the data folder.
//
//     orvex_make_sample_db OUTPUT_FOLDER
//
// The database is made in a private working folder that also serves as the data folder of
// this run, so the db.ini section the creation writes never reaches a real one.
#include "core/FileUtils.h"
#include "core/PrivateTempDir.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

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
    QCoreApplication app(argc, argv);

    const QString database = root + QStringLiteral("/") + kName + QStringLiteral(".vxb");
    std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(kName, database));
    if (!db)
        return Fail("the database could not be made");
    db.reset();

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
