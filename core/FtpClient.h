#pragma once

#include <QByteArray>
#include <QString>

#include <QStringList>

// File transfers with one FTP server over libcurl (opened through the CurlLibrary table):
// active mode, binary type, the system's proxy variables honoured. Every operation makes
// its own connection and logs in again, so no state of the server outlives a call except
// the folder this object keeps as its current one.
struct FtpSettings {
    // "host" or "host:port" (21 when none is given).
    QString host;
    QString user;
    QString password;
};

class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);

    // Logs in once to see that the server answers; false without a host, without libcurl or
    // when the login is refused.
    bool Connect();

    // The folder the transfers and the listing act on: a path relative to the start folder
    // of the login, or from the server's root when it starts with "/". False (the folder
    // stays) when the server cannot enter it.
    bool SetCurrentFolder(const QString& path);
    const QString& GetCurrentFolder() const { return m_folder; }

    // Folder and file commands, relative to the current folder.
    bool CreateFolder(const QString& name);
    bool DeleteFile(const QString& path);
    bool RemoveFolder(const QString& path);

    // The whole reply of "MLSD" on the current folder.
    bool ListFolder(QByteArray& reply);
    // Uploads the local file as the name in the current folder.
    bool PutFile(const QString& localPath, const QString& remoteName);
    // Downloads the name of the current folder into the local file, which it replaces; a
    // failed download leaves no local file.
    bool GetFile(const QString& remoteName, const QString& localPath);

    // The error text of the last failed operation.
    const QString& GetLastError() const { return m_lastError; }

private:
    struct Request;
    // The URL of a path (folder when it ends with "/"), its parts escaped.
    QByteArray UrlOf(const QString& path) const;
    bool Perform(Request& request);
    // The commands run after the login, in the current folder.
    bool RunCommands(const QStringList& commands);

    FtpSettings m_settings;
    QString m_folder;
    QString m_lastError;
};
