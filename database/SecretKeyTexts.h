#pragma once

#include <QString>
#include <QStringList>

class I_Db;

// A save that tells its own failure: while one lives on a database, the connection's waits for
// another connection's locks are bounded by I_Db::kInfoSaveWaitS and its reports go to the log,
// the save telling the user once. Nested ones end with the outermost.
class InfoSaveBound {
public:
    explicit InfoSaveBound(I_Db& db);
    ~InfoSaveBound();
    InfoSaveBound(const InfoSaveBound&) = delete;
    InfoSaveBound& operator=(const InfoSaveBound&) = delete;

private:
    I_Db& m_Db;
};

// The stored texts of a database as they were when a save of several of its texts began. While
// one lives, the key choices of its thread for that database (I_Db::SecretKeyToWrite) judge
// which keys the database's texts use and name on these texts, not on what the save has written
// since: the keys chosen do not depend on the order in which the texts are saved. Made on the
// saving thread and ended there, before anything of the save is written. Its reads and what the
// save runs while it lives are bounded as by InfoSaveBound.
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
    InfoSaveBound m_Bound;
    const I_Db* m_pDb;
    const SecretKeyTexts* m_pOuter;
};
