/*
 * Builds the text a user reads about a T516 unit: the report of the last script build, and a log
 * file on disk. FormatReportText is a pure function over the message list, while the unit methods
 * work on m_ReportList and m_pLogFile under m_UnitLock. The report is built on demand when the
 * list is empty, and the log file is opened at the first write and kept open until it grows too
 * large.
 */
#include "online/t516/T516Report.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "online/t516/T516Script.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <cerrno>

namespace {

// The item must not be null. The root is the topmost parent, so the path text is relative to the
// whole tree.
QString PathWithoutRoot(const I_TreeItem* item) {
    const I_TreeItem* root = item;
    while (root->GetParent())
        root = root->GetParent();
    QString path;
    BuildItemPathText(item, root, path, false);
    return path;
}

// Without a database or an error sink the text is dropped.
void Message(I_Db* db, const QString& text) {
    if (db && db->GetErrorSink())
        db->GetErrorSink()->OutputText(text);
}

} // namespace

QString FormatReportText(const std::vector<TransferMessage>& report) {
    if (report.empty())
        return QStringLiteral("No Report Messages...");
    QStringList lines;
    for (const TransferMessage& message : report) {
        QString level;
        switch (message.level) {
        case 0:
            level = QStringLiteral("OK");
            break;
        case 1:
            level = QStringLiteral("WARN");
            break;
        case 2:
            level = QStringLiteral("ERR");
            break;
        // An unknown level stays visible as a number: 7 gives "LVL:7".
        default:
            level = QStringLiteral("LVL:%1").arg(message.level);
            break;
        }
        if (message.cell)
            lines << QStringLiteral("%1 - %2 - %3").arg(level, message.text, PathWithoutRoot(message.cell));
        else
            lines << QStringLiteral("%1 - %2").arg(level, message.text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString CT516_Unit::GetUnitLogPath() const {
    I_Db* db = GetDatabase();
    const QString title = db ? db->GetTitle() : QString();
    // The unit name is the user's text: it must not leave the log folder.
    return GetLogFolder() + QLatin1Char('/') +
           MakeSafeFileName(QStringLiteral("%1_%2").arg(title, GetName())) + QStringLiteral(".log");
}

void CT516_Unit::WriteUnitLog(const QByteArray& lines) {
    std::lock_guard lock(m_UnitLock);
    I_Db* db = GetDatabase();
    const QString path = GetUnitLogPath();
    // After a failed open the pointer stays null, so the next write tries again and these lines
    // are lost.
    if (!m_pLogFile) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) {
            Message(db,
                    QString::asprintf("Err opening file %s - %d", qUtf8Printable(path), int(file->error())));
            return;
        }
        m_pLogFile = std::move(file);
        Message(db, QString::asprintf("Opened log file %s", qUtf8Printable(path)));
    }
    m_pLogFile->write(lines);
    m_pLogFile->flush();
    // Read once, at the first write: a changed setting counts only after a restart. The 64-bit
    // product matters from 2048 MB on, which is 2^31 bytes.
    static const int64_t limit = int64_t(g_UserGlobalSettings.GetLogTrexoMaxSizeMb()) * (int64_t(1) << 20);
    if (m_pLogFile->size() > limit) {
        m_pLogFile->close();
        m_pLogFile.reset();
        Message(db, QString::asprintf("Backup log file %s", qUtf8Printable(path)));
        const QString backup = path + QLatin1Char('_');
        // QFile::rename does not overwrite, so the old backup must go first. One backup is kept.
        QFile::remove(backup);
        QFile::rename(path, backup);
    }
}

QString CT516_Unit::GetReportText() {
    std::lock_guard lock(m_UnitLock);
    // The build is run for its messages; the script and lists are dropped.
    if (m_ReportList.empty()) {
        QByteArray script;
        std::vector<T516LimitRecord> limits;
        std::vector<T516OpcNameRecord> names;
        BuildMeasurementScript(script, m_ReportList, limits, names);
    }
    return FormatReportText(m_ReportList);
}
