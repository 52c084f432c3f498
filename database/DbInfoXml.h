#pragma once

#include "core/XmlItemVect.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

#include <QString>

#include <cstdint>

// The database's own settings, kept as one XML text in XmlInfo of the information table:
// the information parameters with their test run and their cloud link.

// The link to the cloud workspace. The password is held in clear in memory only: "Pwd" is
// written protected under the database's key (DbSecretKeys), and the data folder's protected
// form and an older clear form are read as they are.
class XmlCloud : public XML_Node {
public:
    XmlCloud();
    void DeclareItems() override;

    // The stored password is protected under a key this program does not hold: it reads as
    // empty, and is written back as it was stored until a new password is set.
    bool IsPwdOfAnotherKey() const { return Pwd.isEmpty() && !PwdUnread.isEmpty(); }

    int32_t Enabled;
    QString Srvr;
    QString Usr;
    QString Pwd;
    int32_t LogLvl; // 2
    // Not items: the id of the key the password is written under, and the stored text of a
    // password that could not be turned back.
    QString PwdKeyId;
    QString PwdUnread;
};

// One cell of a test run with its saving regulator for the run.
class XmlCell : public XML_Node {
public:
    XmlCell();
    void DeclareItems() override;

    int32_t id;
    XmlRegulator* par; // owned; null when the cell had no regulator
};

// The cells of a test run.
class XmlCellList : public XML_ItemVect<XmlCell> {
public:
    // Replaces the content by the "XmlCell" elements of the text, under the list's lock; the
    // first element of another name ends the reading.
    void Read(QStringView text);
    // The list item reader.
    static void ReadItem(QStringView text, void* member, uint32_t size);
};

// A timed period of online collection for chosen cells.
class XmlTestRun : public XML_Node {
public:
    XmlTestRun();
    void DeclareItems() override;

    XmlCellList Cells;
    double start;  // program time
    double lensec; // seconds
    int32_t Finished;
};

// The information parameters of a database.
class XmlDbInfoParams : public XML_Node {
public:
    XmlDbInfoParams();
    void DeclareItems() override;

    int32_t IsOnlineDb;
    int32_t Translate;
    int32_t ReadableStaticsEnabled;
    QString UserInfo;
    int32_t Partitioned;
    int32_t PartitionMBSize; // 9000
    int32_t UseT516Cfg;      // 1
    int32_t KxRed;
    double KxRed_FreqSec;    // 43200
    double KxRed_MaxTimeSec; // 3600
    int32_t KxRed_Shrink;
    QString KxRed_Par;
    int32_t CanConvertDb; // 1
    XML_ItemVect<SDS_INT> ReportDispAlarm;
    XmlTestRun* TestRun; // owned
    double savedTime;    // program time of the last save
    XmlCloud* Cloud;     // owned
    int32_t DbRevisionVer;
    // The id of the database's key (DbSecretKeys), never the key: the key file every
    // workstation writes the database's passwords under, whatever its copy is named there.
    QString DbKeyId;

    // The key id a stored text of the node names, the rest of it not read.
    static QString KeyIdIn(const QString& text);
    // A stored text of the node naming the key id, everything else in it as it was; empty when
    // the text holds no node.
    static QString WithKeyId(const QString& text, const QString& keyId);
};
