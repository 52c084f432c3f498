/*
 * Fetches an XML file from the configured server and works out whether the version it offers is
 * newer, where its installer comes from and where it is to be stored. Fetch drives this: it
 * downloads into the temporary folder and hands the file to Parse, which fills the public fields.
 * The link and target getters answer only while status is 0, so a successful Fetch has to come
 * first; the version comparisons don't look at status.
 */
#include "app/update/UpdateInfo.h"

#include "app/update/Download.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramVersion.h"
#include "core/XmlExtract.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QUrl>

namespace {

bool EnsureTempFolder(QString& folder) {
    folder = GetTempFolder();
    return PathExists(folder) || CreateFolderForEveryone(folder);
}

} // namespace

QString UpdateInfo::UpdateFileUrl() {
    const QString host = g_UserGlobalSettings.QuelmServer.trimmed();
    if (host.isEmpty())
        return {};
    return QStringLiteral("https://") + host + QStringLiteral("//orvex_scripts//orvex_update.xml");
}

bool UpdateInfo::Fetch() {
    // Counts as failed from the start, so each early return below leaves status at 1.
    status = 1;
    QString folder;
    const QString url = UpdateFileUrl();
    if (url.isEmpty() || !EnsureTempFolder(folder))
        return false;
    const QString path = folder + QStringLiteral("/orvex_update.xml");
    // Clears the file of an earlier check, so Parse can't read a leftover.
    QFile::remove(path);
    DownloadRequest request;
    request.url = url;
    request.target = path;
    request.httpsOnly = true;
    if (DownloadToFile(request) != DWLD_OK || !Parse(path))
        return false;
    status = 0;
    return true;
}

bool UpdateInfo::Parse(const QString& path) {
    QString text;
    if (!ReadTextFileLimited(path, kReadLimit, text))
        return false;
    // The order matters: "&amp;ndash;" first shrinks to "ndash;", which the next line turns into
    // "-".
    text.remove(QStringLiteral("&amp;"));
    text.replace(QStringLiteral("ndash;"), QStringLiteral("-"));
    QString release, txtVer;
    if (!ExtractXmlElement(text, QStringLiteral("release"), release) ||
        !ExtractXmlElement(release, QStringLiteral("version"), version) ||
        !ExtractXmlElement(release, QStringLiteral("link"), link) ||
        !ExtractXmlElement(release, QStringLiteral("txtVer"), txtVer))
        return false;
    if (version.count(QLatin1Char('.')) == 2)
        version += QStringLiteral(".0");
    notesFormat = TextToInt(txtVer);
    QString language = g_UserGlobalSettings.Language.second;
    if (language.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive))
        language.chop(4);
    // A language of "deu.lng" looks for "text_deu", then for "text_eng". With neither, items stays
    // empty and Parse still succeeds.
    QString notes;
    if (!ExtractXmlElement(release, QStringLiteral("text_") + language, notes))
        ExtractXmlElement(release, QStringLiteral("text_eng"), notes);
    items.clear();
    if (!notes.isEmpty())
        items = ExtractXmlItems(notes, QStringLiteral("li"));
    return true;
}

bool UpdateInfo::IsNewerThanProgram(bool ignoreLastPart) const {
    int own = GetProgramVersionNumber();
    int offered = GetOfferedVersionNumber();
    if (offered < 0)
        return false;
    // Drops the last two decimal digits: 50213 and 50200 both become 502, so neither is newer than
    // the other.
    if (ignoreLastPart) {
        own /= 100;
        offered /= 100;
    }
    return offered > own;
}

bool UpdateInfo::IsNewerThan(int versionNumber) const {
    return GetOfferedVersionNumber() > versionNumber;
}

int UpdateInfo::GetOfferedVersionNumber() const {
    return ParseVersionNumber(version);
}

bool UpdateInfo::GetDownloadLink(QString& out) const {
    if (status != 0)
        return false;
    out = link;
    return true;
}

bool UpdateInfo::GetDownloadTarget(QString& out) const {
    QString folder;
    if (status != 0 || !EnsureTempFolder(folder))
        return false;
    // The link's last path segment, without its query.
    const QString name = QUrl(link).fileName();
    QString drive, dir, title, extension;
    SplitPath(name, drive, dir, title, extension);
    if (title.isEmpty() || extension.isEmpty() || extension == QStringLiteral("."))
        return false;
    // A link ending in "/files/setup.exe?x=1" gives "setup.exe" in the temporary folder.
    out = folder + QLatin1Char('/') + title + extension;
    return true;
}
