#include "core/DbSecrets.h"

#include "core/ProgramFolders.h"
#include "core/ProgramSecrets.h"
#include "core/XmlNode.h"
#include "core/texts/StrCommon.h"
#include "platform/SecretStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kKeySize = 32;
constexpr qsizetype kIdDigits = 16;

// The key bytes of a key file, or empty when it holds no key.
QByteArray ReadKey(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QByteArray();
    struct stat st {};
    QByteArray key;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeySize) {
        key.resize(kKeySize);
        if (::read(fd, key.data(), size_t(kKeySize)) != kKeySize)
            key.clear();
    }
    ::close(fd);
    return key;
}

QString IdOfKey(const QByteArray& key) {
    if (key.size() != kKeySize)
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(kIdDigits / 2).toHex());
}

QString KeyFileName(const QString& name) {
    QString safe = name;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("database");
    return safe + QStringLiteral(".dbkey");
}

} // namespace

DbSecretKeys::DbSecretKeys(QString folder) : m_Folder(std::move(folder)) {}

DbSecretKeys::~DbSecretKeys() = default;

QString DbSecretKeys::Mark() {
    return QStringLiteral("$OVXD1$");
}

QString DbSecretKeys::OtherKeyHint() {
    return g_strCommon.PasswordOfOtherKey;
}

QString DbSecretKeys::KeyIdOf(const QString& stored) {
    if (!stored.startsWith(Mark()) || stored.size() < Mark().size() + kIdDigits + 1 ||
        stored[Mark().size() + kIdDigits] != u'$')
        return QString();
    return stored.mid(Mark().size(), kIdDigits);
}

QString DbSecretKeys::FindKeyFile(const QString& keyId) {
    if (keyId.isEmpty())
        return QString();
    const QStringList files =
        QDir(m_Folder).entryList({QStringLiteral("*.dbkey")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        const QString path = m_Folder + u'/' + file;
        QByteArray key = ReadKey(path);
        const bool match = IdOfKey(key) == keyId;
        key.fill('\0');
        if (match)
            return path;
    }
    return QString();
}

SecretStore* DbSecretKeys::StoreOf(const QString& keyId) {
    std::lock_guard guard(m_Lock);
    // A key file taken away while the program runs is missed at its next use.
    const auto found = m_Stores.find(keyId);
    if (found != m_Stores.end() && QFileInfo::exists(found->second->GetKeyFilePath()))
        return found->second.get();
    if (found != m_Stores.end())
        m_Stores.erase(found);
    // A key imported while the program runs is found at its next use.
    const QString path = FindKeyFile(keyId);
    if (path.isEmpty())
        return nullptr;
    return m_Stores.emplace(keyId, std::make_unique<SecretStore>(path)).first->second.get();
}

bool DbSecretKeys::Holds(const QString& keyId) {
    return !keyId.isEmpty() && StoreOf(keyId) != nullptr;
}

bool DbSecretKeys::Unprotect(const QString& stored, QString& clear) {
    clear.clear();
    if (!stored.startsWith(Mark()))
        return ProgramSecretStore().Unprotect(stored, clear);
    const QString id = KeyIdOf(stored);
    SecretStore* store = id.isEmpty() ? nullptr : StoreOf(id);
    return store && store->Unprotect(SecretStore::Mark() + stored.mid(Mark().size() + kIdDigits + 1), clear);
}

bool DbSecretKeys::Protect(const QString& clear, const QString& keyId, QString& stored) {
    stored.clear();
    if (clear.isEmpty())
        return true;
    SecretStore* store = keyId.isEmpty() ? nullptr : StoreOf(keyId);
    QString inner;
    if (!store || !store->Protect(clear, inner))
        return false;
    stored = Mark() + keyId + u'$' + inner.mid(SecretStore::Mark().size());
    return true;
}

QString DbSecretKeys::KeyFor(const QString& name) {
    const QString path = m_Folder + u'/' + KeyFileName(name);
    {
        // Protecting a text makes a missing key file: two programs making it at once end with one.
        SecretStore maker(path);
        QString ignored;
        if (!QFileInfo::exists(path) && !maker.Protect(QStringLiteral("-"), ignored))
            return QString();
    }
    QByteArray key = ReadKey(path);
    const QString id = IdOfKey(key);
    key.fill('\0');
    return id;
}

QStringList DbSecretKeys::KeyIdsIn(const QStringList& storedTexts) {
    static const QRegularExpression protectedText(QRegularExpression::escape(Mark()) +
                                                  QStringLiteral("([0-9a-f]{%1})\\$").arg(kIdDigits));
    // Each id with its count, in the order met.
    std::vector<std::pair<QString, int>> uses;
    for (const QString& text : storedTexts)
        for (auto it = protectedText.globalMatch(text); it.hasNext();) {
            const QString id = it.next().captured(1);
            const auto found =
                std::find_if(uses.begin(), uses.end(), [&id](const auto& u) { return u.first == id; });
            if (found != uses.end())
                ++found->second;
            else
                uses.emplace_back(id, 1);
        }
    std::stable_sort(uses.begin(), uses.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList ids;
    for (const auto& use : uses)
        ids.push_back(use.first);
    return ids;
}

QString DbSecretKeys::HeldKeyOf(const QStringList& storedTexts) {
    for (const QString& id : KeyIdsIn(storedTexts))
        if (Holds(id))
            return id;
    return QString();
}

bool DbSecretKeys::IsClearForm(const QString& clear, const QString& keyId, const QString& unread) {
    return keyId.isEmpty() && !clear.isEmpty() && unread == clear;
}

QString DbSecretKeys::KeyToWrite(const QString& clear, const QString& keyId, const QString& unread,
                                 const QString& databaseKeyId, const QStringList& databaseTexts,
                                 const QString& databaseName) {
    if (clear.isEmpty())
        return QString();
    // A text read under a key stays under it: every workstation that read it reads it still.
    if (Holds(keyId))
        return keyId;
    // The key the database names is every workstation's, whatever the name of its copy here.
    if (Holds(databaseKeyId))
        return databaseKeyId;
    // Where the database names a key this workstation lacks, a key it holds is its own: a
    // clear text under it would be lost to every workstation that holds the named one.
    if (!databaseKeyId.isEmpty() && IsClearForm(clear, keyId, unread))
        return QString();
    // A copy of the database's key may lie here under any name: a second key would leave the
    // text unreadable for every workstation that holds only the first.
    if (const QString used = HeldKeyOf(databaseTexts); !used.isEmpty())
        return used;
    // A clear text every workstation reads is not taken from them by a key of this one's own.
    if (IsClearForm(clear, keyId, unread))
        return QString();
    return databaseName.isEmpty() ? QString() : KeyFor(databaseName);
}

QString DbSecretKeys::KeyToName(const QString& written, const QStringList& databaseTexts) {
    if (written.isEmpty())
        return QString();
    const QStringList used = KeyIdsIn(databaseTexts);
    return used.isEmpty() || used.contains(written) ? written : QString();
}

QString DbSecretKeys::StoredText(const QString& clear, const QString& keyId, const QString& unread) {
    QString stored;
    // An older clear text kept while its clear text was emptied was cleared: it is not kept.
    QString read;
    const bool clearedOlderText = clear.isEmpty() && !unread.isEmpty() && !unread.startsWith(Mark()) &&
                                  Unprotect(unread, read) && read == unread;
    if ((clear.isEmpty() && !unread.isEmpty() && !clearedOlderText) || IsClearForm(clear, keyId, unread))
        stored = unread;
    else if (!Protect(clear, keyId, stored))
        ProgramSecretStore().Protect(clear, stored);
    return stored;
}

void DbSecretKeys::ReadStoredText(const QString& stored, QString& clear, QString& keyId, QString& unread) {
    keyId = KeyIdOf(stored);
    const bool read = Unprotect(stored, clear);
    // An older clear text is kept as it was stored, to be written back so while no key takes it.
    unread = read && !IsClearForm(clear, keyId, stored) ? QString() : stored;
}

QString XmlDbSecretToText(const QString& clear, const QString& keyId, const QString& unread) {
    const QString stored = ProgramDbSecretKeys().StoredText(clear, keyId, unread);
    return XmlStringToText(&stored, 0);
}

void XmlTextToDbSecret(QStringView text, QString& clear, QString& keyId, QString& unread) {
    QString stored;
    XmlTextToString(text, &stored, 0);
    ProgramDbSecretKeys().ReadStoredText(stored, clear, keyId, unread);
}

DbSecretKeys& ProgramDbSecretKeys() {
    static DbSecretKeys keys(QFileInfo(GetDbIniPath()).absolutePath());
    return keys;
}
