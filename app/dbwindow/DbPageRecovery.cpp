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
#include "database/sqlite/DB_SQLite.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/FdIo.h"
#include "platform/FileLock.h"
#include "platform/ReplaceFile.h"
#include "platform/ui/MessageBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A recovery file: the pages, and the identity of the database they came from.
class KeptPages : public Protocol {
public:
    // After the page set's own items, which its constructor declared.
    KeptPages() { KeptPages::DeclareItems(); }
    void DeclareItems() override { XmlAddText(*this, "KeptFrom", KeptFrom); }
    QString KeptFrom; // empty in a file of the previous version
};

// What tells this database from another made later under its name and driver: the inode and
// birth time of its file (a file made anew has another, even where the inode number comes back).
// Empty where none is known (a server database): its pages go by name and driver alone.
struct DatabaseIdentity {
    QString text;
    int64_t bornNs = -1; // the file's birth, where the file system keeps it
};

DatabaseIdentity IdentityOf(I_Db* db) {
    auto* file = dynamic_cast<DB_SQLite*>(db);
    struct statx st {};
    if (!file || file->GetFilePath().isEmpty() ||
        ::statx(AT_FDCWD, QFile::encodeName(file->GetFilePath()).constData(), 0, STATX_INO | STATX_BTIME,
                &st) != 0)
        return {};
    if (!(st.stx_mask & STATX_BTIME))
        return {QStringLiteral("%1").arg(st.stx_ino)};
    const int64_t born = int64_t(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return {QStringLiteral("%1-%2").arg(st.stx_ino).arg(born), born};
}

// The kept pages are this database's: its own identity, or a file of the previous version
// written after this database's file was made (so not of an earlier one of the name).
bool KeptFromThis(const QString& path, const KeptPages& kept, const DatabaseIdentity& id) {
    if (id.text.isEmpty())
        return true;
    if (!kept.KeptFrom.isEmpty())
        return kept.KeptFrom == id.text;
    struct statx st {};
    return id.bornNs >= 0 &&
           ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_MTIME, &st) == 0 &&
           int64_t(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec > id.bornNs;
}

// What a recovery file holds; false when there is no file or nothing in it reads as a page.
bool ReadKeptPages(const QString& path, KeptPages& kept) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    kept.FromText(QString::fromUtf8(file.readAll()));
    return kept.Tabs.GetCount() > 0;
}

bool WriteKeptPages(const QString& path, const KeptPages& kept) {
    // Complete or not at all: a write cut short leaves the earlier file as it was.
    return platform::ReplaceFileContents(path, kept.ToText().toUtf8(), 0644);
}

// The recovery folder's lock, which every program's read, merge and replace of a recovery file
// holds: waited for as long as a settings file's, then given up (errno EWOULDBLOCK).
class RecoveryFolderLock {
public:
    explicit RecoveryFolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        m_locked = m_fd.get() >= 0 &&
                   platform::LockWholeFile(m_fd.get(), platform::FileLockKind::Exclusive,
                                           platform::kProfileLockWaitMs) == platform::FileLockResult::Locked;
    }
    ~RecoveryFolderLock() {
        if (m_locked)
            platform::UnlockWholeFile(m_fd.get());
    }
    RecoveryFolderLock(const RecoveryFolderLock&) = delete;
    RecoveryFolderLock& operator=(const RecoveryFolderLock&) = delete;
    bool locked() const { return m_locked; }

private:
    platform::UniqueFd m_fd;
    bool m_locked = false;
};

QString WhyNot(int error) {
    return error == EWOULDBLOCK ? QStringLiteral("locked by another process")
                                : QString::fromLocal8Bit(strerror(error));
}

// Copies of the pages of one file after those of another, but for the pages left out (by text).
void AppendCopies(const KeptPages& from, KeptPages& to, const std::set<QString>& leftOut = {}) {
    for (int i = 0; i < from.Tabs.GetCount(); ++i)
        if (ProtocolTab* tab = from.Tabs[i]; tab && !leftOut.count(tab->ToText())) {
            auto* copy = new ProtocolTab;
            tab->CopyTo(copy);
            to.Tabs.Add(copy);
        }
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
    const KeptPagesCopy copy = DescribeKeptPages();
    if (!copy.text.isEmpty())
        StoreKeptPages(copy);
}

KeptPagesCopy CDBChild::DescribeKeptPages() {
    CGraphTabCtrl* tabs = m_bPagesDescribable ? GetGraphTabCtrl() : nullptr;
    if (!tabs || !m_pDb)
        return {};
    KeptPages kept;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (CTab* page = tabs->GetPageAt(i); HasUnsavedChanges(page))
            if (ProtocolTab* described = tabs->DescribePage(page, 0))
                kept.Tabs.Add(described);
    if (kept.Tabs.GetCount() == 0)
        return {};
    const DatabaseIdentity id = IdentityOf(m_pDb);
    kept.KeptFrom = id.text;
    return {m_pDb->GetName(), KeptPagesPath(m_pDb->GetName(), m_pDb->GetDriverName()), id.text, id.bornNs,
            kept.ToText()};
}

void CDBChild::StoreKeptPages(const KeptPagesCopy& copy) {
    KeptPages kept;
    kept.FromText(copy.text);
    if (kept.Tabs.GetCount() == 0)
        return;
    const QString& path = copy.path;
    const DatabaseIdentity id{copy.identity, copy.bornNs};
    const QString folder = QFileInfo(path).absolutePath();
    // Two programs ending at one logout may keep pages of one database at once: each reads,
    // merges and replaces the file under the folder's lock.
    if (!QDir().mkpath(folder)) {
        WriteLog(QStringLiteral("Unsaved pages of %s could not be kept in %s"), copy.dbName, path);
        return;
    }
    const RecoveryFolderLock lock(folder);
    if (!lock.locked()) {
        WriteLog(QStringLiteral("Unsaved pages of %s could not be kept in %s: %s"), copy.dbName, path,
                 WhyNot(errno));
        return;
    }
    // Pages kept at an earlier signal and not offered since stay in the file after these; those
    // of an earlier database of this name and driver can be offered to none and are replaced.
    KeptPages earlier;
    if (ReadKeptPages(path, earlier)) {
        if (KeptFromThis(path, earlier, id))
            AppendCopies(earlier, kept);
        else
            WriteLog(QStringLiteral("Kept pages in %s were of an earlier database %s and are replaced"), path,
                     copy.dbName);
    }
    if (WriteKeptPages(path, kept))
        WriteLog(QStringLiteral("Unsaved pages of %s kept in %s"), copy.dbName, path);
    else
        WriteLog(QStringLiteral("Unsaved pages of %s could not be kept in %s"), copy.dbName, path);
}

void CDBChild::OfferKeptPages() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !m_pDb)
        return;
    const QString path = KeptPagesPath(m_pDb->GetName(), m_pDb->GetDriverName());
    KeptPages kept;
    if (!ReadKeptPages(path, kept))
        return;
    if (!KeptFromThis(path, kept, IdentityOf(m_pDb))) {
        WriteLog(QStringLiteral("Kept pages in %s are of an earlier database %s: not offered"), path,
                 m_pDb->GetName());
        return;
    }
    QStringList titles;
    std::set<QString> offered;
    for (int i = 0; i < kept.Tabs.GetCount(); ++i)
        if (kept.Tabs[i]) {
            titles << QLatin1Char('\'') + kept.Tabs[i]->Name + QLatin1Char('\'');
            offered.insert(kept.Tabs[i]->ToText());
        }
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
    // Pages another program kept while the question was open stay for the next time. Without the
    // lock the file stays whole too: its pages are offered again rather than lost.
    const RecoveryFolderLock lock(QFileInfo(path).absolutePath());
    if (!lock.locked()) {
        WriteLog(QStringLiteral("Kept pages file %s could not be removed: %s"), path, WhyNot(errno));
        return;
    }
    KeptPages now;
    if (ReadKeptPages(path, now)) {
        KeptPages rest;
        rest.KeptFrom = now.KeptFrom;
        AppendCopies(now, rest, offered);
        if (rest.Tabs.GetCount() > 0) {
            if (!WriteKeptPages(path, rest))
                WriteLog(QStringLiteral("Kept pages file %s could not be rewritten"), path);
            return;
        }
    }
    if (!QFile::remove(path))
        WriteLog(QStringLiteral("Kept pages file %s could not be removed"), path);
}
