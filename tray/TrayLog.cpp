#include "tray/TrayLog.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "platform/CodePage.h"
#include "platform/WinTime.h"
#include "tray/TrayUtils.h"

#include <QFile>

namespace {

constexpr int kMaxOpenFailures = 10;
const QString kDashes = QStringLiteral("------------------------------");

QString TimeStamp() {
    SYSTEMTIME now;
    platform::GetLocalTime(now);
    return FormatString(u"%04d/%02d/%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour,
                        now.wMinute, now.wSecond, now.wMilliseconds);
}

} // namespace

CTrayLog::CTrayLog() = default;

CTrayLog::~CTrayLog() {
    CloseFile();
}

bool CTrayLog::Open(const QString& folder, const QString& baseName, int level, int64_t limitThousands) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_level = level;
    m_limit = limitThousands * 1000;
    m_path.clear();
    const QString extension = QStringLiteral("log");
    if (!folder.isEmpty() && !baseName.isEmpty()) {
        QString path;
        if ((PathExistsAttr(folder) || CreateFolderTree(folder)) &&
            BuildFileName(folder, baseName, extension, path))
            m_path = path;
    }
    return true;
}

bool CTrayLog::OpenFileLocked() {
    if (m_file)
        return true;
    auto file = std::make_unique<QFile>(m_path);
    if (m_path.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (++m_openFailures >= kMaxOpenFailures)
            m_level = 0;
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool CTrayLog::RotateIfFull() {
    if (!m_file)
        return true;
    uint64_t size = 0;
    if (!GetFileSize64(m_path, size))
        return false;
    if (int64_t(size) < m_limit)
        return true;
    m_file.reset();
    QString drive, folder, name, extension;
    SplitPathParts(m_path, drive, folder, name, extension);
    const QString old = MakePathFromParts(drive, folder, name + QStringLiteral("_old"), extension);
    if (PathExistsAttr(old) && !QFile::remove(old))
        return false;
    if (!QFile::rename(m_path, old))
        return false;
    return OpenFileLocked();
}

bool CTrayLog::WriteLineLocked(const QString& line) {
    if (!m_file)
        return false;
    QByteArray bytes;
    platform::EncodeCodePage(CP_ACP, QString(line + QStringLiteral("\r\n")), bytes);
    const bool written = m_file->write(bytes) == bytes.size();
    m_file->flush();
    return written;
}

bool CTrayLog::Write(const QString& text, int level) {
    if (m_level < level)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!OpenFileLocked())
        return false;
    if (!RotateIfFull())
        m_level = 0;
    return WriteLineLocked(TimeStamp() + QStringLiteral(" - ") + text);
}

bool CTrayLog::WriteStartBanner(const QString& title, const QString& extra) {
    const bool existed = !m_path.isEmpty() && PathExistsAttr(m_path);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!OpenFileLocked())
        return false;
    if (!RotateIfFull())
        m_level = 0;
    bool ok = true;
    if (existed) {
        ok = WriteLineLocked(QString()) && ok;
        ok = WriteLineLocked(QString()) && ok;
    }
    ok = WriteLineLocked(kDashes) && ok;
    ok = WriteLineLocked(TimeStamp()) && ok;
    ok =
        WriteLineLocked(title.isEmpty() ? QStringLiteral("Running..") : QStringLiteral("Running ") + title) &&
        ok;
    if (!extra.isEmpty())
        ok = WriteLineLocked(u'[' + extra + u']') && ok;
    ok = WriteLineLocked(kDashes) && ok;
    return ok;
}

void CTrayLog::CloseFile() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file) {
        m_file->flush();
        m_file.reset();
    }
}
