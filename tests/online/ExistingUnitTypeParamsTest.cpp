// New type parameters given to a unit that the list holds already (AddOrUpdateUnit of its
// guid): every unit type that writes its own type parameters takes them at once and stores
// them, in a real file read back with the sqlite3 tool and by a reopening.
#include "tests/database/CellDataFileSupport.h"

#include "core/JsonUtils.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"
#include "online/t516/T516Unit.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What a unit's type parameters say, by name; the same names whether read from a text or
// from a unit object.
using Fields = std::map<std::string, std::string>;

std::string Str(const QString& text) {
    return text.toStdString();
}

std::string Str(int value) {
    return std::to_string(value);
}

std::string Joined(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& item : items)
        out += item + ";";
    return out;
}

// --- CTC ---

struct CtcSensorRow {
    int serial;
    const char* part;
    int gMode;
    int samples;
    int readInterval;
};

QString CtcText(const char* login, const char* password, int logComm, int readingTimeout,
                const std::vector<CtcSensorRow>& sensors) {
    CTCTypeParams p;
    p.Login = QString::fromUtf8(login);
    p.Password = QString::fromUtf8(password);
    p.LogComm = logComm;
    p.ReadingTout_Sec = readingTimeout;
    for (const CtcSensorRow& row : sensors) {
        auto* s = new CTCSensor();
        s->Serial = row.serial;
        s->PartNum = QString::fromLatin1(row.part);
        s->GMode = row.gMode;
        s->Samples = row.samples;
        s->ReadInterval = row.readInterval;
        p.Sensors.Add(s);
    }
    return p.ToText();
}

std::string CtcSensorText(int serial, const QString& part, int gMode, int samples, int readInterval) {
    return Str(serial) + " " + Str(part) + " " + Str(gMode) + " " + Str(samples) + " " + Str(readInterval);
}

Fields CtcFieldsOfText(const QString& text) {
    CTCTypeParams p;
    p.FromText(text);
    std::vector<std::string> sensors;
    for (int i = 0; i < p.Sensors.GetCount(); ++i) {
        const CTCSensor* s = p.Sensors[i];
        sensors.push_back(CtcSensorText(s->Serial, s->PartNum, s->GMode, s->Samples, s->ReadInterval));
    }
    return {{"login", Str(p.Login)},
            {"password", Str(p.Password)},
            {"traffic log", Str(p.LogComm != 0)},
            {"reading timeout", Str(p.ReadingTout_Sec)},
            {"sensors", Joined(sensors)}};
}

// The parameters as the unit uses them: the login, the link's traffic-log switch and the
// configured sensors that the collection checks and reads.
Fields CtcFieldsOfUnit(IOnlineUnit* unit) {
    auto* ctc = dynamic_cast<CCTC_Unit*>(unit);
    if (!ctc)
        return {};
    std::vector<std::string> sensors;
    for (const auto& [serial, e] : ctc->GetConfiguredSensors())
        sensors.push_back(CtcSensorText(int(serial), e.PartNum, e.GRange, e.Samples, e.ReadInterval));
    return {{"login", Str(ctc->GetTypeParams()->Login)},
            {"password", Str(ctc->GetTypeParams()->Password)},
            {"traffic log", Str(ctc->GetTrafficLog())},
            {"reading timeout", Str(ctc->GetTypeParams()->ReadingTout_Sec)},
            {"sensors", Joined(sensors)}};
}

// --- OPC DA ---

QString OpcDaText(const char* instance, int type) {
    OPCDATypeParams p;
    p.Instance = QString::fromLatin1(instance);
    p.Type = type;
    return p.ToText();
}

Fields OpcDaFieldsOfText(const QString& text) {
    OPCDATypeParams p;
    p.FromText(text);
    return {{"instance", Str(p.Instance)}, {"type", Str(p.Type)}};
}

Fields OpcDaFieldsOfUnit(IOnlineUnit* unit) {
    auto* da = dynamic_cast<COpcDA_Unit*>(unit);
    if (!da || !da->GetTypeParams())
        return {};
    // The source text names the server instance that Connect opens.
    return {{"instance", Str(da->GetSourceText().section(QStringLiteral(" - "), 1))},
            {"type", Str(da->GetTypeParams()->Type)}};
}

// --- OPC UA ---

QString OpcUaText(int anonymous, const char* user, const char* password, int secondary, const char* backup) {
    OPCUATypeParams p;
    p.Anonymous = anonymous;
    p.User = QString::fromUtf8(user);
    p.Password = QString::fromUtf8(password);
    p.Secondary = secondary;
    p.SecondaryNetId = QString::fromLatin1(backup);
    return p.ToText();
}

Fields OpcUaFieldsOfText(const QString& text) {
    OPCUATypeParams p;
    p.FromText(text);
    return {{"anonymous", Str(p.Anonymous)},
            {"user", Str(p.User)},
            {"password", Str(p.Password)},
            {"secondary", Str(p.Secondary)},
            {"backup endpoint", Str(p.SecondaryNetId)}};
}

Fields OpcUaFieldsOfUnit(IOnlineUnit* unit) {
    auto* ua = dynamic_cast<COPCUA_Unit*>(unit);
    if (!ua)
        return {};
    return {{"anonymous", Str(ua->Anonymous)},
            {"user", Str(ua->User)},
            {"password", Str(ua->Password)},
            {"secondary", Str(ua->Secondary)},
            {"backup endpoint", Str(ua->SecondaryNetId)}};
}

// --- T516 and T600 ---

QString T516Text(int mpx, int loops, int relays, int logger, int mpxTime, int trigTimeout, int extLog) {
    T516TypeParam p;
    p.MPXEnabled = mpx;
    p.LoopNo = loops;
    p.RelayNo = relays;
    p.DataLoggerMode = logger;
    p.MPXTime = mpxTime;
    p.MPXTrigTout = trigTimeout;
    p.ExtLog = extLog;
    return p.ToText();
}

Fields T516Fields(int mpx, int loops, int relays, int logger, int mpxTime, int trigTimeout, int extLog) {
    return {{"mpx", Str(mpx)},
            {"loops", Str(loops)},
            {"relays", Str(relays)},
            {"logger mode", Str(logger)},
            {"mpx time", Str(mpxTime)},
            {"mpx trigger timeout", Str(trigTimeout)},
            {"extended log", Str(extLog)}};
}

Fields T516FieldsOfText(const QString& text) {
    T516TypeParam p;
    p.FromText(text);
    return T516Fields(p.MPXEnabled, p.LoopNo, p.RelayNo, p.DataLoggerMode, p.MPXTime, p.MPXTrigTout,
                      p.ExtLog);
}

Fields T516FieldsOfUnit(IOnlineUnit* unit) {
    auto* t = dynamic_cast<CT516_Unit*>(unit);
    if (!t || !t->GetTypeParams())
        return {};
    // A T600 answers IsMpxEnabled true whatever its parameters say.
    return T516Fields(t->GetTypeParams()->MPXEnabled, t->GetLoopCount(), t->GetRelayCount(),
                      t->GetDataLoggerMode(), t->GetMpxTime(), t->GetMpxTrigTimeout(), t->GetExtLog());
}

// --- Nimbet ---

Fields NimbetFieldsOfText(const QString& text) {
    Json::Value root;
    if (!JsonParseText(text, &root) || !root.isObject())
        return {};
    std::vector<std::string> sensors;
    for (const Json::Value& s : root["sensors"])
        sensors.push_back(s["uuid"].asString() + " " + s["name"].asString() + " " + Str(s["fs"].asInt()) +
                          " " + Str(s["cnt"].asInt()) + " " + Str(s["wks"].asInt()));
    return {{"site", root["site"].asString()}, {"sensors", Joined(sensors)}};
}

Fields NimbetFieldsOfUnit(IOnlineUnit* unit) {
    auto* n = dynamic_cast<Nimbet_Unit*>(unit);
    if (!n)
        return {};
    std::vector<std::string> sensors;
    for (const auto& [key, s] : n->Sensors)
        sensors.push_back(s.Uuid + " " + s.Name + " " + Str(s.SampleRate) + " " + Str(s.TraceLen) + " " +
                          Str(s.WakeupInterval));
    return {{"site", n->TypeParams["site"].asString()}, {"sensors", Joined(sensors)}};
}

struct Family {
    Fields (*ofText)(const QString& typeParams);
    Fields (*ofUnit)(IOnlineUnit* unit);
};

const Family kCtc{&CtcFieldsOfText, &CtcFieldsOfUnit};
const Family kOpcDa{&OpcDaFieldsOfText, &OpcDaFieldsOfUnit};
const Family kOpcUa{&OpcUaFieldsOfText, &OpcUaFieldsOfUnit};
const Family kT516{&T516FieldsOfText, &T516FieldsOfUnit};
const Family kNimbet{&NimbetFieldsOfText, &NimbetFieldsOfUnit};

struct Case {
    const char* what;
    int type;
    Family family;
    QString oldParams;
    QString newParams;
    const char* secret; // the new password, never to stand in clear in the file; "" for none
};

const QString kGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-0000000000C7");

class ExistingUnitTypeParams : public dbtest::CellDataFileTest {
protected:
    bool AddOrUpdate(dbtest::PlantFile& file, const Case& c, const QString& typeParams) {
        return file.db->GetOnlineUnitManager()->AddOrUpdateUnit(kGuid, QStringLiteral("Unit"), c.type,
                                                                QStringLiteral("127.0.0.1"), 1, 0, QString(),
                                                                0, typeParams);
    }
    // The type parameters of the file's one unit row, as the sqlite3 tool reads it.
    static QString StoredTypeParams(const dbtest::PlantFile& file) {
        EXPECT_EQ(file.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")), QStringLiteral("1"));
        OnlineStruct definition;
        definition.FromText(file.Tool(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;")));
        return definition.TypeParams;
    }
};

TEST_F(ExistingUnitTypeParams, NewParametersReachTheUnitTheFileAndAReopening) {
    const Case cases[] = {
        {"CTC", OnlineUnitType::Ctc, kCtc,
         CtcText("old@example.com", "old-pw-1", 0, 100, {{5001, "WS200", 16, 25600, 1}}),
         CtcText("new@example.com", "new-pw-Ctc9", 1, 300,
                 {{6002, "WS300", 8, 12800, 5}, {6003, "WS200", 4, 6400, 2}}),
         "new-pw-Ctc9"},
        {"OPC DA, DAZ 6000", OnlineUnitType::Daz6000OpcDa, kOpcDa, OpcDaText("Old.Server.1", 0),
         OpcDaText("New.Server.2", 1), ""},
        {"OPC DA, generic", OnlineUnitType::GenericOpcDa, kOpcDa, OpcDaText("Old.Server.1", 1),
         OpcDaText("New.Server.2", 0), ""},
        {"OPC UA, Ostrel", OnlineUnitType::OstrelOpcUa, kOpcUa,
         OpcUaText(1, "", "", 0, "opc.tcp://127.0.0.1:4841/old"),
         OpcUaText(0, "operator", "new-pw-Ua7", 1, "opc.tcp://127.0.0.1:4842/backup"), "new-pw-Ua7"},
        {"OPC UA, generic", OnlineUnitType::GenericOpcUa, kOpcUa,
         OpcUaText(0, "old-user", "old-pw-2", 1, "opc.tcp://127.0.0.1:4841/old"),
         OpcUaText(1, "Jiří", "new-pw-Ua8", 0, "opc.tcp://127.0.0.1:4842/backup"), "new-pw-Ua8"},
        {"T516", OnlineUnitType::T516, kT516, T516Text(0, 16, 16, 0, 0, 10, 0),
         T516Text(1, 8, 4, 2, 30, 5, 1), ""},
        {"T600", OnlineUnitType::T600, kT516, T516Text(1, 8, 4, 2, 30, 5, 1),
         T516Text(0, 16, 16, 0, 0, 10, 0), ""},
        {"Nimbet", OnlineUnitType::Nimbet, kNimbet,
         QStringLiteral(R"({"site": "north", "sensors": [{"uuid": "s-old", "name": "A", "fs": 25600, )"
                        R"("cnt": 1024, "wks": 60}]})"),
         QStringLiteral(R"({"site": "south", "sensors": [{"uuid": "s-new", "name": "B", "fs": 12800, )"
                        R"("cnt": 2048, "wks": 30}]})"),
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fields before = c.family.ofText(c.oldParams);
        const Fields after = c.family.ofText(c.newParams);
        // Every field differs, so that any one of them left behind shows.
        ASSERT_FALSE(after.empty());
        for (const auto& [name, value] : after)
            EXPECT_NE(before.at(name), value) << name;

        dbtest::PlantFile file;
        MakeFile(file, QStringLiteral("plant%1").arg(++n));
        ASSERT_TRUE(AddOrUpdate(file, c, c.oldParams));
        ASSERT_TRUE(file.db->GetOnlineUnitManager()->SaveAll());
        Reopen(file);
        EXPECT_EQ(c.family.ofText(StoredTypeParams(file)), before);
        IOnlineUnit* unit = file.db->GetOnlineUnitManager()->FindUnit(kGuid);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetUnitType(), c.type);
        EXPECT_EQ(c.family.ofUnit(unit), before);

        // The same guid with new parameters: the object the list holds takes them at once.
        ASSERT_TRUE(AddOrUpdate(file, c, c.newParams));
        EXPECT_EQ(file.db->GetOnlineUnitManager()->FindUnit(kGuid), unit);
        EXPECT_EQ(c.family.ofUnit(unit), after);
        EXPECT_EQ(c.family.ofText(unit->BuildTypeParams()), after);
        ASSERT_TRUE(file.db->GetOnlineUnitManager()->SaveAll());
        Reopen(file);

        EXPECT_EQ(c.family.ofText(StoredTypeParams(file)), after);
        if (*c.secret) {
            EXPECT_EQ(file.Count(QStringLiteral("Tbl_OnlineUnits"),
                                 QStringLiteral("Params LIKE '%%1%'").arg(QString::fromLatin1(c.secret))),
                      0);
        }
        unit = file.db->GetOnlineUnitManager()->FindUnit(kGuid);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(c.family.ofUnit(unit), after);
        EXPECT_TRUE(file.db->CloseDatabase());
    }
}

} // namespace
