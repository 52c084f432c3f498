/*
 * Runs the conversion of an old database as a progress job and shows its log. Both entry points
 * pass their connector to RunConversion twice, as connection and as progress, together with a
 * connection string. The worker opens the target, tries the old database and leaves its messages
 * in a ConversionTask, which RunConversion turns into a log once the job has returned. A
 * replaceable factory makes the SQL connector.
 */
#include "app/dbtools/LegacyConversion.h"

#include "core/FormatString.h"
#include "core/TextFiles.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrImportDlg.h"
#include "database/DbConvert.h"
#include "database/I_Db.h"
#include "database/odbc/LegacyConnectors.h"
#include "platform/ui/MessageBox.h"

#include <QDir>

#include <vector>

namespace {

// Lives on the stack of RunConversion, so it is valid only until progress.Run returns. The worker
// uses progress and target without a check; RunConversion sets both and refuses a null target
// beforehand.
struct ConversionTask {
    CProgress* progress = nullptr;
    QString connectionString;
    I_Db* target = nullptr;
    std::vector<QString> messages;
};

} // namespace

// The conversion body: the target opened, then the old database reached.
void RunLegacyConversion(ODBC_Server* oldDb, void* userData) {
    auto* task = static_cast<ConversionTask*>(userData);
    int code = 1;
    // A target that is already ready is not opened a second time.
    if (!task->target->IsReady() &&
        !task->target->OpenAndCheck(&code, nullptr, task->progress->GetProgressWindow())) {
        task->messages.push_back(QStringLiteral("Cannot open the new database"));
        return;
    }
    // No driver for the file gives no text: nothing to connect with.
    if (task->connectionString.isEmpty() ||
        !oldDb->Connect(task->connectionString, nullptr, SQL_TXN_READ_UNCOMMITTED)) {
        task->messages.push_back(QStringLiteral("Cannot connect database file"));
        return;
    }
    // Reached only with both databases open. Each way out of this function leaves one message, so
    // a finished job always has something for the log.
    task->messages.push_back(
        QStringLiteral("Orvex2011 database content is not converted by this program version"));
    oldDb->Disconnect();
}

void LegacyConversionWorker(ProgressJob* job) {
    // The cast must name ODBC_Server, the type RunConversion passed in: the connector has several
    // bases, and a void pointer read back as another of them could point to the wrong part of the
    // object.
    RunLegacyConversion(static_cast<ODBC_Server*>(job->arg), job->userData);
}

namespace {

// Without a desktop opener the log would be written where the user never looks.
void WriteAndShowLog(const std::vector<QString>& messages, QWidget* owner) {
    bool opened = false;
    const QString log = WriteConversionLogWithHeading(QStringLiteral("CONVERION LOG\n"), messages, &opened);
    // No path means there is no log to point to, and an opened log needs no second display.
    if (log.isEmpty() || opened)
        return;
    QString text;
    if (!ReadUnicodeTextFile(log, text))
        return;
    // The message box breaks lines at a plain "\n"; the file's carriage returns are taken out.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    platform::ui::ShowMessageBox(
        owner, FormatString(g_strImportDlg.LogNotOpenedFmt, QDir::toNativeSeparators(log), text.trimmed()),
        g_strCommon.Info, platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
}

bool RunConversion(ODBC_Server& connection, CProgress& progress, const QString& connectionString,
                   I_Db* target, QWidget* owner) {
    if (!target)
        return false;
    ConversionTask task;
    task.progress = &progress;
    task.connectionString = connectionString;
    task.target = target;
    progress.Run(&LegacyConversionWorker, &connection, g_strDb.Conversion, &task, false);
    if (!task.messages.empty())
        WriteAndShowLog(task.messages, owner);
    // False even after a run without errors, because no content is converted.
    return false;
}

} // namespace

bool ConvertLegacyDatabase(COrvex_DB* connector, I_Db* target, QWidget* owner) {
    if (!connector)
        return false;
    return RunConversion(*connector, *connector, connector->GetConnectionString(), target, owner);
}

bool ImportParvoDatabase(CPARVO_MDB_DB* connector, I_Db* target, QWidget* owner) {
    if (!connector)
        return false;
    // The Access connection string is built from the file. An empty one is not stopped here but
    // reported by the worker as a failed connection.
    return RunConversion(*connector, *connector, GetAccessConnectionString(connector->GetFile()), target,
                         owner);
}

namespace {

LegacySqlConnectorFactory& SqlConnectorFactory() {
    // Built at the first call, so it exists whenever a caller asks for it, even during static
    // initialization.
    static LegacySqlConnectorFactory factory;
    return factory;
}

} // namespace

LegacySqlConnectorFactory SetLegacySqlConnectorFactory(LegacySqlConnectorFactory factory) {
    LegacySqlConnectorFactory previous = std::move(SqlConnectorFactory());
    // Assigned straight after the move, since a moved-from std::function has no specified content.
    SqlConnectorFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<COrvex_SQL_DB> MakeLegacySqlConnector(const QString& driver, const QString& server,
                                                      const QString& database, const QString& user,
                                                      const QString& password, int32_t trusted,
                                                      const QString& serviceFile, IDbError* sink) {
    // An empty std::function tests as false, and the plain constructor below takes over.
    if (const LegacySqlConnectorFactory& factory = SqlConnectorFactory())
        return factory(driver, server, database, user, password, trusted, serviceFile, sink);
    return std::make_unique<COrvex_SQL_DB>(driver, server, database, user, password, trusted, serviceFile,
                                           sink);
}
