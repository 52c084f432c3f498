// Creates a database file with its default content at the path given, with the Qt picture
// codec of the programs that show images: the icons come from the folder of this executable.
#include "core/ProgramLog.h"
#include "database/gui/PictureCodecQt.h"
#include "database/sqlite/DB_SQLite.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: new_db_icons_probe <file>\n");
        return 2;
    }
    InitLog();
    RegisterQtPictureCodec();
    std::unique_ptr<DB_SQLite> db(
        DB_SQLite::CreateDatabaseAt(QStringLiteral("Probe"), QString::fromLocal8Bit(argv[1])));
    return db ? 0 : 1;
}
