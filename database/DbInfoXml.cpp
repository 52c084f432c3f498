/*
 * Maps the information parameters of a database, with their nested cloud and test run nodes, to
 * and from XML text. Each node's constructor calls its DeclareItems, which binds element names to
 * members, and the parsing and writing then go through those bindings. Beside this, KeyIdIn and
 * WithKeyId read and replace the key id directly in a stored text, without building the whole
 * parameter tree.
 */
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
    // The three password members are cleared together because the item below reads and writes them
    // as one unit: the password, the id of its key and the stored text that could not be read.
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
    // Held for the whole parse, so a thread that takes the same lock does not see a half-filled
    // list.
    QMutexLocker lock(&GetLock());
    XmlItemVectFromText<XmlCell>(text, this, 0);
}

void XmlCellList::ReadItem(QStringView text, void* member, uint32_t /*size*/) {
    // The untyped address is the one given to AddItem with this function, so it may be registered
    // for an XmlCellList member and nothing else.
    static_cast<XmlCellList*>(member)->Read(text);
}

XmlTestRun::XmlTestRun() : XML_Node(QStringLiteral("XmlTestRun")) {
    XmlTestRun::DeclareItems();
}

void XmlTestRun::DeclareItems() {
    // Declaring the items again starts from an empty list, without cells of an earlier read.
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
    // The quoted names are the element names in stored texts: a renamed one no longer matches what
    // existing databases hold.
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
    // Last: older readers skip an element they do not know.
    XmlAddText(*this, "DbKeyId", DbKeyId);
}

namespace {

// Only the key id of the information parameters.
class XmlDbKeyName : public XML_Node {
public:
    // Has the root name of XmlDbInfoParams so that it accepts the same text. The password item is
    // not declared here, so looking up the key id does not run the password conversion.
    XmlDbKeyName() : XML_Node(QStringLiteral("XmlDbInfoParams")) { XmlAddText(*this, "DbKeyId", keyId); }
    QString keyId;
};

const QString kKeyIdElement = QStringLiteral("<DbKeyId>");
const QString kKeyIdEnd = QStringLiteral("</DbKeyId>");

} // namespace

QString XmlDbInfoParams::KeyIdIn(const QString& text) {
    XmlDbKeyName name;
    try {
        name.FromText(text);
    } catch (const XmlException&) {
        // A text that cannot be parsed gives the same empty result as one without a key id;
        // callers cannot tell the two apart.
        return QString();
    }
    return name.keyId;
}

// Edits the text itself instead of parsing and writing it again, so the other elements, including
// ones this program does not know, stay as they were. An empty result means that the text has no
// complete root element, and must not be taken for a new text.
QString XmlDbInfoParams::WithKeyId(const QString& text, const QString& keyId) {
    const QString end = QStringLiteral("</XmlDbInfoParams>");
    const qsizetype close = text.lastIndexOf(end);
    if (!text.contains(QStringLiteral("<XmlDbInfoParams>")) || close < 0)
        return QString();
    QString element = kKeyIdElement + XmlStringToText(&keyId, 0) + kKeyIdEnd;
    QString result = text;
    // Text values have their "<" escaped: a "<DbKeyId>" is the element. Of several the first is read.
    const qsizetype at = result.indexOf(kKeyIdElement);
    const qsizetype atEnd = at < 0 ? -1 : result.indexOf(kKeyIdEnd, at);
    // The length runs from the opening mark to the end of the closing one. With the id "a" at
    // position 20, atEnd is 30 and the closing mark has 10 characters, so 30 + 10 - 20 = 20
    // characters are replaced.
    if (atEnd >= 0)
        return result.replace(at, atEnd + kKeyIdEnd.size() - at, element);
    // The position was found in text, but still fits because result is an unchanged copy up to
    // here. The element goes in just before the root's end and so becomes the last one.
    return result.insert(close, element + u'\n');
}
