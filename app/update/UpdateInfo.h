#pragma once

#include <QString>
#include <QStringList>

#include <climits>

// The update information the maker's server offers: the version, the installer's link and
// the release notes in the user's language.
class UpdateInfo {
public:
    static constexpr qsizetype kReadLimit = 30000;

    // 0 valid; 1 the check failed; -1 before a fetch.
    int status = -1;
    QString version;
    QString link;
    QStringList items;
    int notesFormat = INT_MAX;

    // "https://" + QuelmServer + "//orvex_scripts//orvex_update.xml"; empty without a host.
    static QString UpdateFileUrl();

    // Downloads the file into the temporary folder and parses it; status 0 (true) or 1.
    bool Fetch();
    bool Parse(const QString& path);
    // Against the running program; without the fourth part when asked.
    bool IsNewerThanProgram(bool ignoreLastPart) const;
    bool IsNewerThan(int versionNumber) const;
    int GetOfferedVersionNumber() const;
    bool GetDownloadLink(QString& out) const;
    // The link's file name in the temporary folder; false without a title or an extension.
    bool GetDownloadTarget(QString& out) const;
};
