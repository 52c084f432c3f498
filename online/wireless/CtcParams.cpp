/*
 * Binds the stored settings of a CTC unit and its sensors to named XML items, and fills sensor
 * entries from the JSON that the system sends. Both constructors run their class's DeclareItems,
 * so a new object holds the defaults before a text is read into it. The JSON side goes through
 * small readers that put a default in place of a missing or unsuitable member, so a partial
 * message still gives a complete entry.
 */
#include "online/wireless/CtcParams.h"

#include "core/DbSecrets.h"
#include "online/wireless/WirelessJson.h"

#include <QMutexLocker>

#include <cstdio>

CTCSensor::CTCSensor() : XML_Node(QStringLiteral("CTCSensor")) {
    CTCSensor::DeclareItems();
}

// The last argument of the number items equals the member's initializer in the class; change the
// two together.
void CTCSensor::DeclareItems() {
    XmlAddInt(*this, "Serial", Serial, -1);
    XmlAddText(*this, "NickName", NickName);
    XmlAddText(*this, "PartNum", PartNum);
    XmlAddInt(*this, "Coupling", Coupling, 0);
    XmlAddInt(*this, "GMode", GMode, 16);
    XmlAddInt(*this, "FreqMode", FreqMode, 25600);
    XmlAddInt(*this, "Samples", Samples, 25600);
    XmlAddInt(*this, "ReadInterval", ReadInterval, 1);
}

CTCTypeParams::CTCTypeParams() : XML_Node(QStringLiteral("CTCTypeParams")) {
    CTCTypeParams::DeclareItems();
}

void CTCTypeParams::DeclareItems() {
    XmlAddText(*this, "Login", Login);
    // The password is written in a protected form; an older clear text is taken as it is and
    // protected at the next save.
    Password.clear();
    // The two converters below use both fields along with the password, so they are reset with it.
    // An unread text left beside an empty password would make IsPasswordOfAnotherKey true.
    PasswordKeyId.clear();
    PasswordUnread.clear();
    using P = CTCTypeParams;
    AddItem(QStringLiteral("Password"), this, 0,
            XmlDbSecretItemToText<P, &P::Password, &P::PasswordKeyId, &P::PasswordUnread>,
            XmlTextToDbSecretItem<P, &P::Password, &P::PasswordKeyId, &P::PasswordUnread>);
    XmlAddInt(*this, "LastValues", LastValues, 1);
    XmlAddInt(*this, "ReadingTout_Sec", ReadingTout_Sec, 100);
    XmlAddInt(*this, "BatReadingTout_Sec", BatReadingTout_Sec, 86400);
    XmlAddInt(*this, "LogComm", LogComm, 0);
    Sensors.RemoveAll();
    AddItem(QStringLiteral("Sensors"), &Sensors, 0, XmlItemVectToText, CTCTypeParams::ReadSensorsXml);
}

// The lock is held over the whole replacement, so ConfiguredSensorsOf, which takes the same lock,
// does not meet a half-read list. The cast is unchecked: member has to be the list registered in
// DeclareItems.
void CTCTypeParams::ReadSensorsXml(QStringView text, void* member, uint32_t size) {
    auto* list = static_cast<XML_ItemVect<CTCSensor>*>(member);
    QMutexLocker lock(&list->GetLock());
    XmlItemVectFromText<CTCSensor>(text, member, size);
}

int32_t ParseCtcGMode(const Json::Value& gMode) {
    const std::string text = gMode.isNull()     ? std::string("+/- 16g")
                             : gMode.isString() ? gMode.asString()
                                                : "";
    int g = 0;
    // "+/- 8g" gives 8. A GMode that is a number or another kind became an empty text above,
    // matches nothing and gives 16.
    if (std::sscanf(text.c_str(), "+/- %dg", &g) != 1)
        return 16;
    return g;
}

namespace {

int32_t IntOr(const Json::Value& object, const char* key, int32_t fallback) {
    const Json::Value& m = WirelessMember(object, key);
    return m.isInt() ? m.asInt() : fallback;
}

// A negative number or a text such as "5" is not unsigned and gives the fallback.
uint32_t UIntOr(const Json::Value& object, const char* key, uint32_t fallback) {
    const Json::Value& m = WirelessMember(object, key);
    return m.isUInt() ? m.asUInt() : fallback;
}

// The library's boolean reading of a member: numbers count when not zero, other kinds false.
int32_t BoolMember(const Json::Value& object, const char* key) {
    const Json::Value& m = WirelessMember(object, key);
    if (m.isBool())
        return m.asBool() ? 1 : 0;
    if (m.isNumeric())
        return m.asDouble() != 0.0 ? 1 : 0;
    return 0;
}

} // namespace

void CTCSensorEntry::FromSystemJson(const Json::Value& sensor) {
    const Json::Value& part = WirelessMember(sensor, "PartNum");
    PartNum = part.isString() ? QString::fromStdString(part.asString()) : QString();
    Serial = UIntOr(sensor, "Serial", 0);
    Coupling = BoolMember(sensor, "Coupling");
    ReadInterval = IntOr(sensor, "ReadRate", 0);
    GRange = ParseCtcGMode(WirelessMember(sensor, "GMode"));
    FreqMode = IntOr(sensor, "FreqMode", 25600);
    Samples = IntOr(sensor, "Samples", 12800);
    // Other values, or none, leave the state as it was, so the caller sets the starting state.
    const Json::Value& connected = WirelessMember(sensor, "Connected");
    if (connected.isInt() && connected.asInt() == 0)
        ConnectionState = 2;
    else if (connected.isInt() && connected.asInt() == 1)
        ConnectionState = 1;
}

// Missing members are reset, not kept: Data without "Samples" gives 12800 whatever the entry held
// before.
void CTCSensorEntry::UpdateFromConfigJson(const Json::Value& data) {
    Serial = UIntOr(data, "Serial", 0);
    Coupling = BoolMember(data, "Coupling");
    ReadInterval = IntOr(data, "ReadInterval", 0);
    GRange = ParseCtcGMode(WirelessMember(data, "GMode"));
    FreqMode = IntOr(data, "FreqMode", 25600);
    Samples = IntOr(data, "Samples", 12800);
}
