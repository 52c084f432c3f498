#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class COrvex_DB;
class COrvex_SQL_DB;
class CPARVO_MDB_DB;
class I_Db;
class IDbError;
class ODBC_Server;
class QWidget;
struct ProgressJob;

// The conversions of old databases into a new database of this program. This version reaches
// the old database only: it reports what it could not do in the conversion log, which it
// opens for the user, and converts no content; where no program opens the log, a message box
// on the owner shows its place and text. The new database stays listed, closed by the caller.
// Both answer whether the content was converted.
bool ConvertLegacyDatabase(COrvex_DB* connector, I_Db* target, QWidget* owner = nullptr);
bool ImportParvoDatabase(CPARVO_MDB_DB* connector, I_Db* target, QWidget* owner = nullptr);

// The progress worker of both: the job's argument is the old database's connection, its user
// data the conversion's own record; hands both to RunLegacyConversion.
void LegacyConversionWorker(ProgressJob* job);
void RunLegacyConversion(ODBC_Server* oldDb, void* userData);

// Makes the connector of an old database on SQL Server from the values of the import dialog.
using LegacySqlConnectorFactory = std::function<std::unique_ptr<COrvex_SQL_DB>(
    const QString& driver, const QString& server, const QString& database, const QString& user,
    const QString& password, int32_t trusted, const QString& serviceFile, IDbError* sink)>;

// Replaces the maker of the SQL import's connector, so that a test can watch the connector it
// gets; an empty one restores the plain constructor. Gives the previous one.
LegacySqlConnectorFactory SetLegacySqlConnectorFactory(LegacySqlConnectorFactory factory);
std::unique_ptr<COrvex_SQL_DB> MakeLegacySqlConnector(const QString& driver, const QString& server,
                                                      const QString& database, const QString& user,
                                                      const QString& password, int32_t trusted,
                                                      const QString& serviceFile, IDbError* sink);
