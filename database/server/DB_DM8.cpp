/*
 * Supplies the DM8 names, instances and connection text built from the login; CreateOnServer
 * creates nothing and succeeds with an open or newly opened connection.
 */
#include "database/server/DB_DM8.h"

QString DB_DM8::GetDriverName() {
    return QStringLiteral("DM8 ODBC DRIVER");
}

QString DB_DM8::GetServerTypeName() {
    return QStringLiteral("Dameng DM8");
}

I_Db* DB_DM8::NewInstance(const QString& name, IDbError* sink) {
    return new DB_DM8(name, sink);
}

QString DB_DM8::GetConnectionString(HostWindow*) {
    return Dm8ConnectionText(Login());
}

bool DB_DM8::CreateOnServer() {
    return IsConnected() || Connect(nullptr, nullptr);
}
