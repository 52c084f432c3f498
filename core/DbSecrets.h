#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class SecretStore;

// Secrets kept inside a database (its cloud login). They are protected with a key of the
// database instead of the data folder's, so that every workstation and collector of a shared
// database can turn them back once it holds the database's key file. Key files ("*.dbkey",
// 32 random bytes, mode 0600) lie beside db.ini, where a copied one is found whatever its name:
// a protected text names its key by an id (a hash of the key), never holds the key.
// Form: "$OVXD1$" + 16 hex digits of the id + "$" + the Base64 the secret store gives.
class DbSecretKeys {
public:
    explicit DbSecretKeys(QString folder);
    ~DbSecretKeys();
    DbSecretKeys(const DbSecretKeys&) = delete;
    DbSecretKeys& operator=(const DbSecretKeys&) = delete;

    static QString Mark();
    // What a password field shows in place of a stored password whose key is not held here.
    static QString OtherKeyHint();
    // The key id a protected text of this form names; empty for any other text.
    static QString KeyIdOf(const QString& stored);

    // The clear text of a stored form: this form through the key file of its id, the data
    // folder's protected form, or an older clear text as it stands. False, clear empty, when
    // the key is not held here or the text is damaged.
    bool Unprotect(const QString& stored, QString& clear);
    // The protected form under the key of the id. False, stored empty, when the key is not
    // held here; an empty text stays empty.
    bool Protect(const QString& clear, const QString& keyId, QString& stored);
    // The key file of the id is beside db.ini.
    bool Holds(const QString& keyId);
    // The id of the key named "<name>.dbkey" (its letters other than A-Z, a-z, 0-9, "-" and "_"
    // as "_"), made when missing; empty when it cannot be read or made.
    QString KeyFor(const QString& name);
    // The key file of the id, or empty.
    QString FindKeyFile(const QString& keyId);

    // The key ids of the protected texts found within the stored texts, the most used first.
    static QStringList KeyIdsIn(const QStringList& storedTexts);
    // The key that most of the protected texts found within the stored texts are under, of the
    // keys held here (under any file name); empty when none is held.
    QString HeldKeyOf(const QStringList& storedTexts);
    // The key a clear text of the named database is written under: its own key (keyId) when
    // held here, as the text was read under it; else the key the database names (databaseKeyId)
    // when held here; else none for an older clear text (IsClearForm) where the database names
    // a key not held here; else the held key of the database's other stored texts (HeldKeyOf);
    // else none for an older clear text, which stays as it is; else the key file of the
    // database's name (KeyFor), made for a text typed here. None for no text.
    QString KeyToWrite(const QString& clear, const QString& keyId, const QString& unread,
                       const QString& databaseKeyId, const QStringList& databaseTexts,
                       const QString& databaseName);
    // The secret was read as an older clear text and is unchanged: its stored text (unread) is
    // the clear text itself and it is under no key.
    static bool IsClearForm(const QString& clear, const QString& keyId, const QString& unread);
    // The key a database that names none is to name once a text went under `written`: that key
    // when the database's texts use it, or when none of them is protected under any key (it is
    // the database's first); else none, as a key of this workstation's own is not the database's.
    static QString KeyToName(const QString& written, const QStringList& databaseTexts);
    // The stored text of a secret: a stored text that could not be turned back (unread) as it
    // was while no new clear text is set, an older clear text as it was while no key takes it
    // (none once its clear text was emptied),
    // else the clear text under the key of the id, or under the data folder's where that key is
    // not held.
    QString StoredText(const QString& clear, const QString& keyId, const QString& unread);
    // A stored text read: its clear text and the id of its key; unread keeps the stored text
    // when it could not be turned back or is an older clear text, else it is empty.
    void ReadStoredText(const QString& stored, QString& clear, QString& keyId, QString& unread);

    const QString& GetFolder() const { return m_Folder; }

private:
    SecretStore* StoreOf(const QString& keyId);

    QString m_Folder;
    std::mutex m_Lock;
    std::map<QString, std::unique_ptr<SecretStore>> m_Stores; // by key id, of found files
};

// The keys beside the program's db.ini.
DbSecretKeys& ProgramDbSecretKeys();

// Item writer and reader of a secret of a node stored in a database: the clear text, the id
// of its key and an unread stored text are members of the node (the item's member is the node).
QString XmlDbSecretToText(const QString& clear, const QString& keyId, const QString& unread);
void XmlTextToDbSecret(QStringView text, QString& clear, QString& keyId, QString& unread);
template <class Node, QString Node::*Clear, QString Node::*KeyId, QString Node::*Unread>
QString XmlDbSecretItemToText(const void* node, uint32_t /*size*/) {
    const auto* n = static_cast<const Node*>(node);
    return XmlDbSecretToText(n->*Clear, n->*KeyId, n->*Unread);
}
template <class Node, QString Node::*Clear, QString Node::*KeyId, QString Node::*Unread>
void XmlTextToDbSecretItem(QStringView text, void* node, uint32_t /*size*/) {
    auto* n = static_cast<Node*>(node);
    XmlTextToDbSecret(text, n->*Clear, n->*KeyId, n->*Unread);
}
