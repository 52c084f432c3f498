#pragma once

#include <QString>
#include <QStringList>

class I_Db;

// The stored texts of a database as they were when a save of several of its texts began. While
// one lives, the key choices of its thread for that database (I_Db::SecretKeyToWrite) judge
// which keys the database's texts use and name on these texts, not on what the save has written
// since: the keys chosen do not depend on the order in which the texts are saved. Made on the
// saving thread and ended there, before anything of the save is written.
class SecretKeyTexts {
public:
    explicit SecretKeyTexts(I_Db& db);
    ~SecretKeyTexts();
    SecretKeyTexts(const SecretKeyTexts&) = delete;
    SecretKeyTexts& operator=(const SecretKeyTexts&) = delete;

    // The one in force on this thread for the database, or null.
    static const SecretKeyTexts* Of(const I_Db* db);

    bool infoRead = false;
    QString info;
    // The key the database named, from its text or the parameters this connection read.
    QString named;
    bool unitsRead = false;
    QStringList units;

private:
    const I_Db* m_pDb;
    const SecretKeyTexts* m_pOuter;
};
