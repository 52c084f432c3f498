// The database window's Data Viewer commands: layout files opened as tabs, the database's open
// list, the reload of a tab's configuration, and where the video tools' ffmpeg comes from.
#include "app/DbChild.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvTab.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/MessageBox.h"
#include "tools/gui/FfmpegPlugin.h"

#include <json/json.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace platform::ui;

namespace {

// The layout files of the list's "auto_open" texts, in order; empty for a list that cannot be
// read or parsed.
std::vector<QString> ReadOpenList(const QString& listPath, const QString& listFolder) {
    std::vector<QString> files;
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return files;
    const QByteArray bytes = file.readAll();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The object test guards the lookup by name below, which jsoncpp allows only on an object or a
    // null value.
    if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors) || !root.isObject())
        return files;
    // A missing "auto_open" comes back as a null value, fails the array test and gives an empty
    // list.
    const Json::Value& list = root["auto_open"];
    if (!list.isArray())
        return files;
    for (const Json::Value& item : list) {
        if (!item.isString())
            continue;
        QString text = QString::fromStdString(item.asString());
        // Done before the prefix test, so an entry written as ".\views" is recognised as relative
        // too.
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (text.startsWith(QStringLiteral("./"))) {
            // Only the leading dots go and the slash stays, as the folder comes without a trailing
            // one: "./views/a.json" under "/data" becomes "/data/views/a.json".
            while (text.startsWith(QLatin1Char('.')))
                text.remove(0, 1);
            text = listFolder + text;
        }
        // A name with this ending is taken without looking at the disk; OpenDataViewerTabs later
        // skips a path that is no file. Other entries count only if they are folders, which stand
        // for the json files in them.
        if (text.endsWith(QStringLiteral(".json"))) {
            files.push_back(text);
            continue;
        }
        if (!QFileInfo(text).isDir())
            continue;
        std::vector<QString> names;
        ListFilesInFolder(text, QStringLiteral("*.json"), names);
        // Trailing slashes are trimmed so that the join below puts exactly one before the name; a
        // lone "/" is kept.
        while (text.endsWith(QLatin1Char('/')) && text.size() > 1)
            text.chop(1);
        for (const QString& name : names)
            files.push_back(text + QLatin1Char('/') + name);
    }
    return files;
}

} // namespace

// Opens a tab for each path that is a file and returns how many were made. Paths that fail are
// skipped without a message, and the first tab made becomes the active one, not the last.
int CDBChild::OpenDataViewerTabs(const std::vector<QString>& paths) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return 0;
    CTab* first = nullptr;
    int opened = 0;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        CTab* page = tabs->CreateLayoutPage(path, -1, true);
        if (!page)
            continue;
        ++opened;
        if (!first)
            first = page;
    }
    if (first) {
        tabs->ActivatePage(first);
        first->update();
    }
    return opened;
}

void CDBChild::OnDataViewerOpen() {
    QStringList chosen;
    if (!ShowOpenFilesDialog({QStringLiteral("json"), QStringLiteral("*")}, chosen, this) || chosen.isEmpty())
        return;
    OpenDataViewerTabs(std::vector<QString>(chosen.begin(), chosen.end()));
}

void CDBChild::OnDataViewerOpenAll() {
    OpenDataViewerList(true);
}

// With ask false a missing folder or list file ends the call quietly; with ask true the user is
// told and may pick a list file by hand.
void CDBChild::OpenDataViewerList(bool ask) {
    if (!m_pDb)
        return;
    QString folder = GetDataViewerFolder();
    if (!QFileInfo(folder).isDir()) {
        if (ask)
            ShowMessageBox(this, QStringLiteral("Directory ") + folder + QStringLiteral(" not found!"),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // The list belongs to the database by its title: a database titled "Plant" looks for
    // "Plant.open" in the viewer folder.
    QString listPath = folder + QLatin1Char('/') + m_pDb->GetTitle() + QStringLiteral(".open");
    if (!QFileInfo::exists(listPath)) {
        if (!ask)
            return;
        if (ShowMessageBox(this,
                           QStringLiteral("Open file ") + listPath +
                               QStringLiteral(" not found!\n\nDo you want to select open file manually?"),
                           g_strCommon.Error, MB_YESNO | MB_ICONERROR) != IDYES)
            return;
        QStringList chosen;
        if (!ShowOpenFilesDialog({QStringLiteral("open")}, chosen, this) || chosen.size() != 1)
            return;
        listPath = chosen.first();
        if (!QFileInfo::exists(listPath)) {
            ShowMessageBox(this, QStringLiteral("Open file ") + listPath + QStringLiteral(" not found!"),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
        // Relative entries of a list picked by hand are resolved against that list's own folder,
        // not the viewer folder.
        folder = QFileInfo(listPath).absolutePath();
    }
    // ReadOpenList puts this folder directly before text that starts with a slash, so it must not
    // end with one.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    const std::vector<QString> files = ReadOpenList(listPath, folder);
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || files.empty())
        return;
    // One repaint once every tab is made.
    QPointer<CTab> active = tabs->GetActiveTab();
    // Must be matched by the enabling at the end, so no return may be added in between.
    tabs->setUpdatesEnabled(false);
    if (active)
        active->setUpdatesEnabled(false);
    OpenDataViewerTabs(files);
    // Tested again because the QPointer turns null if the tab was destroyed while the others were
    // opened.
    if (active)
        active->setUpdatesEnabled(true);
    tabs->setUpdatesEnabled(true);
}

void CDBChild::OnDataViewerReload() {
    // Besides choosing the kind of page, this test stands before the tab control is used without a
    // null check.
    if (!IsActivePageDataViewer())
        return;
    if (auto* tab = dynamic_cast<IDatViewTab*>(GetGraphTabCtrl()->GetActiveTab()))
        tab->Reload();
}

void CDBChild::OnDownloadVideoPlugin() {
    // Nothing is downloaded: the system's ffmpeg program serves the video tools.
    const QString program = GetFfmpegExePath();
    if (program.isEmpty()) {
        ShowMessageBox(
            this,
            QStringLiteral("FFmpeg not found. The system's ffmpeg package provides it; or name the "
                           "program in FFmpegPath of section Other_v2 of cfg.ini."),
            QString(), MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(this,
                   QStringLiteral("The video tools use the FFmpeg program ") + program + QStringLiteral("."),
                   QString(), MB_OK | MB_ICONINFORMATION);
}
