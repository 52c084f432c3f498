#pragma once

#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include <json/json.h>

#include <QString>
#include <QStringView>

#include <cstdint>

// The part numbers of the CTC sensors the program knows: a single-axis sensor, whose values are
// taken as the Z axis, and a three-axis sensor.
inline const QString CtcPartWs200 = QStringLiteral("WS200");
inline const QString CtcPartWs300 = QStringLiteral("WS300");

// One configured sensor of a CTC unit, as stored in its type parameters.
class CTCSensor : public XML_Node {
public:
    CTCSensor();
    void DeclareItems() override;

    int32_t Serial = -1; // the key of the sensor in the unit, used as unsigned
    QString NickName;    // read by no operation of the unit
    QString PartNum;     // CtcPartWs200 or CtcPartWs300
    int32_t Coupling = 0;
    int32_t GMode = 16; // measuring range in g
    int32_t FreqMode = 25600;
    int32_t Samples = 25600;
    int32_t ReadInterval = 1;
};

// The type parameters of a CTC unit: the login to the system, switches and the configured
// sensors. The password is never stored in clear: under the database's key (DbSecretKeys) of
// PasswordKeyId, else the data folder's; the data folder's form and an older clear text are read.
class CTCTypeParams : public XML_Node {
public:
    CTCTypeParams();
    void DeclareItems() override;

    // The stored password is protected under a key this program does not hold: it reads as
    // empty, and is written back as it was stored until a new password is set.
    bool IsPasswordOfAnotherKey() const { return Password.isEmpty() && !PasswordUnread.isEmpty(); }

    // Reader of the "Sensors" element: replaces the list under its lock; an element of another
    // name ends the reading, a malformed content leaves the list empty.
    static void ReadSensorsXml(QStringView text, void* member, uint32_t size);

    QString Login;
    QString Password;
    int32_t LastValues = 1;
    int32_t ReadingTout_Sec = 100;
    int32_t BatReadingTout_Sec = 86400;
    int32_t LogComm = 0; // non-zero: the traffic log of the websocket link
    XML_ItemVect<CTCSensor> Sensors;
    // Not items: the id of the key the password is written under, and the stored text of a
    // password that could not be turned back.
    QString PasswordKeyId;
    QString PasswordUnread;
};

// A sensor as the unit keeps it: configured (from CTCSensor) or as the system reported it.
struct CTCSensorEntry {
    CTCSensorEntry() = default;
    // A new entry for a key: the defaults, with the key as the serial.
    explicit CTCSensorEntry(uint32_t key) : Serial(key) {}

    // Fills the entry from one sensor object of the "GET_DYN" answer; missing members give
    // the defaults of the system's answer.
    void FromSystemJson(const Json::Value& sensor);
    // Takes the settings of a "NOT_DYN_CONFIG_UPDATE" Data; part number and connection state
    // stay as they are.
    void UpdateFromConfigJson(const Json::Value& data);

    int32_t Coupling = 0;
    uint32_t Serial = 0xFFFFFFFFu;
    QString PartNum;
    int32_t ReadInterval = 1;
    int32_t GRange = 16; // g
    int32_t FreqMode = 25600;
    int32_t Samples = 12800;
    int32_t ConnectionState = 0; // 0 unknown, 1 connected, 2 not connected
    int32_t ReadingState = 0;    // 0 not set, 1 no reading due, 2 a reading is due
};

inline void CopyCTCSensorEntry(CTCSensorEntry& target, const CTCSensorEntry& source) {
    target = source;
}

// The g range of a "GMode" member: the number of "+/- %dg"; 16 when the text does not match,
// and for a missing member as for "+/- 16g".
int32_t ParseCtcGMode(const Json::Value& gMode);
