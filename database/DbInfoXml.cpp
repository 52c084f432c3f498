#include "database/DbInfoXml.h"

#include "core/DbSecrets.h"

#include <QMutexLocker>

XmlCloud::XmlCloud() : XML_Node(QStringLiteral("XmlCloud")) {
    XmlCloud::DeclareItems();
}

void XmlCloud::DeclareItems() {
    XmlAddInt(*this, "Enabled", Enabled, 0);
    XmlAddText(*this, "Srvr", Srvr);
    XmlAddText(*this, "Usr", Usr);
    Pwd.clear();
    PwdKeyId.clear();
    PwdUnread.clear();
    // Under the database's key when it is held, else under the data folder's (a node copied
    // before a key was chosen); an unreadable stored text goes back unchanged.
    AddItem(QStringLiteral("Pwd"), this, 0,
            XmlDbSecretItemToText<XmlCloud, &XmlCloud::Pwd, &XmlCloud::PwdKeyId, &XmlCloud::PwdUnread>,
            XmlTextToDbSecretItem<XmlCloud, &XmlCloud::Pwd, &XmlCloud::PwdKeyId, &XmlCloud::PwdUnread>);
    XmlAddInt(*this, "LogLvl", LogLvl, 2);
}

XmlCell::XmlCell() : XML_Node(QStringLiteral("XmlCell")) {
    XmlCell::DeclareItems();
}

void XmlCell::DeclareItems() {
    XmlAddInt(*this, "id", id, 0);
    XmlAddChild(*this, "par", par);
}

void XmlCellList::Read(QStringView text) {
    QMutexLocker lock(&GetLock());
    XmlItemVectFromText<XmlCell>(text, this, 0);
}

void XmlCellList::ReadItem(QStringView text, void* member, uint32_t /*size*/) {
    static_cast<XmlCellList*>(member)->Read(text);
}

XmlTestRun::XmlTestRun() : XML_Node(QStringLiteral("XmlTestRun")) {
    XmlTestRun::DeclareItems();
}

void XmlTestRun::DeclareItems() {
    Cells.RemoveAll();
    AddItem(QStringLiteral("Cells"), &Cells, 0, XmlItemVectToText, XmlCellList::ReadItem);
    XmlAddDouble(*this, "start", start, 0);
    XmlAddDouble(*this, "lensec", lensec, 0);
    XmlAddInt(*this, "Finished", Finished, 0);
}

XmlDbInfoParams::XmlDbInfoParams() : XML_Node(QStringLiteral("XmlDbInfoParams")) {
    XmlDbInfoParams::DeclareItems();
}

void XmlDbInfoParams::DeclareItems() {
    XmlAddInt(*this, "IsOnlineDb", IsOnlineDb, 0);
    XmlAddInt(*this, "Translate", Translate, 0);
    XmlAddInt(*this, "ReadableStaticsEnabled", ReadableStaticsEnabled, 0);
    XmlAddText(*this, "UserInfo", UserInfo);
    XmlAddInt(*this, "Partitioned", Partitioned, 0);
    XmlAddInt(*this, "PartitionMBSize", PartitionMBSize, 9000);
    XmlAddInt(*this, "UseT516Cfg", UseT516Cfg, 1);
    XmlAddInt(*this, "KxRed", KxRed, 0);
    XmlAddDouble(*this, "KxRed_FreqSec", KxRed_FreqSec, 43200.0);
    XmlAddDouble(*this, "KxRed_MaxTimeSec", KxRed_MaxTimeSec, 3600.0);
    XmlAddInt(*this, "KxRed_Shrink", KxRed_Shrink, 0);
    XmlAddText(*this, "KxRed_Par", KxRed_Par);
    XmlAddInt(*this, "CanConvertDb", CanConvertDb, 1);
    XmlAddList(*this, "ReportDispAlarm", ReportDispAlarm);
    XmlAddChild(*this, "TestRun", TestRun);
    XmlAddDouble(*this, "savedTime", savedTime, 0);
    XmlAddChild(*this, "Cloud", Cloud);
    XmlAddInt(*this, "DbRevisionVer", DbRevisionVer, 0);
}
