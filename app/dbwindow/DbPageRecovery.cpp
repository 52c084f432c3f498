// The user's pages at a termination signal: nobody is there to answer the save question, so
// the pages with unsaved changes go to a recovery file of the database in the data folder,
// never over the stored page sets. The next opening of the database offers them again.
#include "app/DbChild.h"

#include "app/MainFrame.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTab.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/MessageBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <set>

namespace {

// What a recovery file holds; false when there is no file or nothing in it reads as a page.
bool ReadKeptPages(const QString& path, Protocol& kept) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    kept.FromText(QString::fromUtf8(file.readAll()));
    return kept.Tabs.GetCount() > 0;
}

bool WriteKeptPages(const QString& path, const Protocol& kept) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Complete or not at all: a write cut short leaves the earlier file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(kept.ToText().toUtf8()) >= 0 && file.commit();
}

} // namespace

QString CDBChild::KeptPagesPath(const QString& dbName, const QString& driver) {
    // Each part as a file name of its own: a '/' or '..' in it stays inside the folder.
    const QByteArray dot = QByteArrayLiteral(".");
    QByteArray name =
        QUrl::toPercentEncoding(dbName, {}, dot) + '.' + QUrl::toPercentEncoding(driver, {}, dot);
    // A file name has at most 255 bytes: a longer one keeps its start and a digest of the whole.
    constexpr qsizetype kMaxName = 200;
    if (name.size() > kMaxName) {
        const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex();
        name = name.left(kMaxName - digest.size() - 1) + '-' + digest;
    }
    return GetDataFolder() + QStringLiteral("/Recovery/") + QString::fromLatin1(name) +
           QStringLiteral(".pages");
}

void CDBChild::KeepPagesForNextStart() {
    m_bEndingWithoutQuestions = true;
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !m_pDb)
        return;
    Protocol kept;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (CTab* page = tabs->GetPageAt(i); HasUnsavedChanges(page))
            if (ProtocolTab* described = tabs->DescribePage(page, 0))
                kept.Tabs.Add(described);
    if (kept.Tabs.GetCount() == 0)
        return;
    const QString path = KeptPagesPath(m_pDb->GetName(), m_pDb->GetDriverName());
    // Pages kept at an earlier signal and not offered since stay in the file after these.
    Protocol earlier;
    if (ReadKeptPages(path, earlier))
        for (int i = 0; i < earlier.Tabs.GetCount(); ++i)
            if (ProtocolTab* tab = earlier.Tabs[i]) {
                auto* copy = new ProtocolTab;
                tab->CopyTo(copy);
                kept.Tabs.Add(copy);
            }
    if (WriteKeptPages(path, kept))
        WriteLog(QStringLiteral("Unsaved pages of %s kept in %s"), m_pDb->GetName(), path);
    else
        WriteLog(QStringLiteral("Unsaved pages of %s could not be kept in %s"), m_pDb->GetName(), path);
}

void CDBChild::OfferKeptPages() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !m_pDb)
        return;
    const QString path = KeptPagesPath(m_pDb->GetName(), m_pDb->GetDriverName());
    Protocol kept;
    if (!ReadKeptPages(path, kept))
        return;
    QStringList titles;
    for (int i = 0; i < kept.Tabs.GetCount(); ++i)
        if (kept.Tabs[i])
            titles << QLatin1Char('\'') + kept.Tabs[i]->Name + QLatin1Char('\'');
    QWidget* owner = GetMainFrame() ? static_cast<QWidget*>(GetMainFrame()) : this;
    const int answer = platform::ui::ShowMessageBox(
        owner, FormatString(g_strTab.OpenKeptPagesFmt, m_pDb->GetName(), titles.join(QStringLiteral(", "))),
        g_strCommon.Question, platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION);
    // A box that got no answer (a signal ended it) keeps the file for the next time.
    if (answer != platform::ui::IDYES && answer != platform::ui::IDNO)
        return;
    if (answer == platform::ui::IDYES) {
        std::set<CTab*> before;
        for (int i = 0; i < tabs->GetTabCount(); ++i)
            before.insert(tabs->GetPageAt(i));
        tabs->OpenStoredPages(&kept);
        for (int i = 0; i < tabs->GetTabCount(); ++i)
            if (CTab* page = tabs->GetPageAt(i); !before.count(page))
                m_keptPages.emplace_back(page);
    }
    if (!QFile::remove(path))
        WriteLog(QStringLiteral("Kept pages file %s could not be removed"), path);
}
