// The type parameters of the CTC units: their exact XML, the sensor list, and the password,
// which is stored only through the secret store, checked in a real file with the sqlite3 tool.
#include "database/EvaluationFileSupport.h"

#include "core/ProgramSecrets.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/CtcParams.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"
#include "tests/database/DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A code of these tests only (the traced units of the other tests take 95 to 98 in the same
// process-wide table): a unit whose type parameters are CTCTypeParams.
constexpr int kParamsUnitType = 94;

// Params is filled once, in the constructor, from the definition's type parameters, and
// BuildTypeParams turns the current Params back into text. Both directions of the CTC text thus
// run through a real unit, and a test can look at the parsed values directly.
class ParamsUnit : public IOnlineUnit {
public:
    ParamsUnit(const QString& xml, I_Db* db) : IOnlineUnit(xml, db) {
        // Without a definition there is no text to parse, and Params keeps its defaults.
        if (GetDefinition())
            Params.FromText(GetDefinition()->TypeParams);
    }
    // The body of this destructor runs before Params is destroyed and before the base destructor,
    // so the threads are told to stop while the whole object still exists.
    ~ParamsUnit() override { StopThreads(); }
    QString BuildTypeParams() const override { return Params.ToText(); }
    mutable CTCTypeParams Params;
};

// The element's text as the node wrote it, between its tags.
QString ElementOf(const QString& xml, const QString& name) {
    // The opening tag is matched with its closing bracket, so an element whose name merely begins
    // with the same letters is not taken, nor is one that carries attributes.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype start = xml.indexOf(open);
    const qsizetype end = xml.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), start);
    // An absent element gives a marker instead of an empty string, so a comparison can tell it
    // from an element that is present but empty.
    if (start < 0 || end < 0)
        return QStringLiteral("(missing)");
    // In "<Login>a</Login>" start is 0, the opening tag has 7 characters and end is 8, so one
    // character from position 7 is returned: "a".
    return xml.mid(start + open.size(), end - start - open.size());
}

TEST(CtcParams, DefaultXmlOfTheParametersAndTheSensor) {
    const CTCSensor sensor;
    // The comparison covers the line breaks too: the first field follows the opening tag directly,
    // and a line break stands after each field and after the closing tag.
    EXPECT_EQ(sensor.ToText(),
              QStringLiteral("<CTCSensor><Serial>-1</Serial>\n<NickName></NickName>\n"
                             "<PartNum></PartNum>\n<Coupling>0</Coupling>\n<GMode>16</GMode>\n"
                             "<FreqMode>25600</FreqMode>\n<Samples>25600</Samples>\n"
                             "<ReadInterval>1</ReadInterval>\n</CTCSensor>\n"));
    const CTCTypeParams params;
    // An empty password is written as an empty element, without the mark of the secret store.
    EXPECT_EQ(params.ToText(),
              QStringLiteral("<CTCTypeParams><Login></Login>\n<Password></Password>\n"
                             "<LastValues>1</LastValues>\n<ReadingTout_Sec>100</ReadingTout_Sec>\n"
                             "<BatReadingTout_Sec>86400</BatReadingTout_Sec>\n"
                             "<LogComm>0</LogComm>\n<Sensors></Sensors>\n</CTCTypeParams>\n"));
    EXPECT_EQ(CtcPartWs200, QStringLiteral("WS200"));
    EXPECT_EQ(CtcPartWs300, QStringLiteral("WS300"));

    // A configured sensor writes its whole element inside "Sensors"; the text reads back.
    CTCTypeParams filled;
    filled.Login = QStringLiteral("anna@example.com");
    filled.LogComm = 1;
    // The fields are set before Add; afterwards the test leaves the object to the list and does
    // not delete it.
    auto* s = new CTCSensor();
    s->Serial = 40871;
    s->PartNum = CtcPartWs300;
    s->GMode = 8;
    filled.Sensors.Add(s);
    const QString text = filled.ToText();
    EXPECT_EQ(
        ElementOf(text, QStringLiteral("Sensors")),
        QStringLiteral("<CTCSensor><Serial>40871</Serial>\n<NickName></NickName>\n<PartNum>WS300</PartNum>\n"
                       "<Coupling>0</Coupling>\n<GMode>8</GMode>\n<FreqMode>25600</FreqMode>\n"
                       "<Samples>25600</Samples>\n<ReadInterval>1</ReadInterval>\n</CTCSensor>\n"));
    CTCTypeParams read;
    read.FromText(text);
    EXPECT_EQ(read.Login, QStringLiteral("anna@example.com"));
    EXPECT_EQ(read.LogComm, 1);
    ASSERT_EQ(read.Sensors.GetCount(), 1);
    EXPECT_EQ(read.Sensors[0]->Serial, 40871);
    EXPECT_EQ(read.Sensors[0]->PartNum, CtcPartWs300);
    EXPECT_EQ(read.Sensors[0]->GMode, 8);
    // Writing the parsed object again must give the same text, which also covers the fields not
    // compared one by one above, such as FreqMode and ReadInterval.
    EXPECT_EQ(read.ToText(), text);
}

TEST(CtcParams, TheSensorListAsStored) {
    struct Case {
        // Null and "" are different cases: null leaves the element out of the text, "" writes an
        // empty element, which clears the list.
        const char* sensors; // the content of "Sensors"; null for none
        std::vector<uint32_t> serials;
    };
    // In the last case the first sensor is complete, yet it is dropped with the broken second one:
    // the content is taken as a whole or not at all.
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"<CTCSensor><Serial>1</Serial></CTCSensor><CTCSensor><Serial>2</Serial></CTCSensor>", {1, 2}},
        // An element of another name ends the list.
        {"<CTCSensor><Serial>1</Serial></CTCSensor><Other><Serial>2</Serial></Other>"
         "<CTCSensor><Serial>3</Serial></CTCSensor>",
         {1}},
        // Without "Serial" the sensor keeps -1, the serial 4294967295.
        {"<CTCSensor><PartNum>WS200</PartNum></CTCSensor>", {4294967295u}},
        // One serial twice: both stay.
        {"<CTCSensor><Serial>7</Serial><GMode>2</GMode></CTCSensor><CTCSensor><Serial>7</Serial></CTCSensor>",
         {7, 7}},
        // A malformed content gives an empty list.
        {"<CTCSensor><Serial>1</Serial></CTCSensor><CTCSensor><Serial>2", {}},
    };
    for (const Case& c : cases) {
        CTCTypeParams params;
        // With this one sensor already in the list, an expected empty result proves that reading
        // cleared the list, and not just that nothing was added.
        params.Sensors.Add(new CTCSensor()); // replaced by what is read
        QString text = QStringLiteral("<CTCTypeParams><Login>x</Login>\n");
        if (c.sensors)
            text +=
                QStringLiteral("<Sensors>") + QString::fromLatin1(c.sensors) + QStringLiteral("</Sensors>\n");
        text += QStringLiteral("<LogComm>1</LogComm>\n</CTCTypeParams>\n");
        params.FromText(text);
        std::vector<uint32_t> serials;
        for (int i = 0; i < params.Sensors.GetCount(); ++i)
            serials.push_back(uint32_t(params.Sensors[i]->Serial));
        // For the null case the serials in the table are not compared; the one sensor expected is
        // the one added before reading.
        if (c.sensors)
            EXPECT_EQ(serials, c.serials) << c.sensors;
        else
            EXPECT_EQ(serials.size(), 1u) << "a text without the element leaves the list";
        // LogComm stands behind "Sensors" in the text, so the value 1 shows that even broken
        // sensor content does not keep later fields from being read.
        EXPECT_EQ(params.LogComm, 1) << (c.sensors ? c.sensors : "none");
    }
    CTCTypeParams two;
    two.FromText(
        QStringLiteral("<CTCTypeParams><Sensors><CTCSensor><Serial>7</Serial><GMode>2</GMode></CTCSensor>"
                       "<CTCSensor><Serial>7</Serial><NickName>b</NickName></CTCSensor></Sensors>\n"
                       "</CTCTypeParams>\n"));
    // Sensors with equal serials are neither merged nor mixed: the second has no GMode of its own
    // and gets the default 16, not the 2 of the first.
    ASSERT_EQ(two.Sensors.GetCount(), 2);
    EXPECT_EQ(two.Sensors[0]->GMode, 2);
    EXPECT_EQ(two.Sensors[1]->GMode, 16);
    EXPECT_EQ(two.Sensors[1]->NickName, QStringLiteral("b"));
}

TEST(CtcParams, ThePasswordIsWrittenProtectedAndReadBack) {
    CTCTypeParams params;
    params.Password = QStringLiteral("pa<ss> \"w\\ord");
    const QString text = params.ToText();
    const QString stored = ElementOf(text, QStringLiteral("Password"));
    EXPECT_TRUE(stored.startsWith(SecretStore::Mark())) << stored.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pa<ss>")));
    // A clear password with its angle brackets escaped for XML would pass the check above. This
    // part holds no character that XML has to escape, so it would still show up here.
    EXPECT_FALSE(text.contains(QStringLiteral("w\\ord")));
    CTCTypeParams read;
    read.FromText(text);
    EXPECT_EQ(read.Password, params.Password);

    // An older definition's clear password is read, and written back as it was while no key of
    // its database takes it (every workstation reads it); one typed in its place is protected.
    CTCTypeParams older;
    // The password here carries no mark, so it is taken as it stands.
    older.FromText(QStringLiteral("<CTCTypeParams><Login>a</Login>\n<Password>old-clear</Password>\n"
                                  "</CTCTypeParams>\n"));
    EXPECT_EQ(older.Password, QStringLiteral("old-clear"));
    EXPECT_EQ(ElementOf(older.ToText(), QStringLiteral("Password")), QStringLiteral("old-clear"));
    // Clear text is kept only for the value that was read. Once Password differs from it, neither
    // the new nor the old value may appear in the output.
    older.Password = QStringLiteral("new-typed");
    EXPECT_FALSE(older.ToText().contains(QStringLiteral("new-typed")));
    EXPECT_FALSE(older.ToText().contains(QStringLiteral("old-clear")));

    // Another machine's key: the password reads as empty, the rest as stored.
    testsupport::TempFolder other;
    // This store works with a key file of its own in the temporary folder, so its output is well
    // formed but cannot be opened with the key the parameters use.
    SecretStore foreign(other.file(QStringLiteral("secret.key")));
    QString foreignPassword;
    // If Protect failed and left the text empty, the check for an empty password below would pass
    // without testing anything.
    ASSERT_TRUE(foreign.Protect(QStringLiteral("theirs"), foreignPassword));
    CTCTypeParams alien;
    alien.FromText(
        QStringLiteral("<CTCTypeParams><Login>a</Login>\n<Password>%1</Password>\n<LogComm>3</LogComm>\n"
                       "</CTCTypeParams>\n")
            .arg(foreignPassword));
    EXPECT_TRUE(alien.Password.isEmpty());
    EXPECT_EQ(alien.Login, QStringLiteral("a"));
    // LogComm comes after the password, so a password that cannot be opened does not end the
    // reading.
    EXPECT_EQ(alien.LogComm, 3);
}

class CtcParamsFileTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        // The factory has to be registered before a test body adds or loads units, because the
        // list knows only the type code; the casts to ParamsUnit below depend on it.
        RegisterOnlineUnitType(kParamsUnitType, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
            return new ParamsUnit(xml, db);
        });
    }
};

TEST_F(CtcParamsFileTest, ThePasswordStandsInNoStoredDefinitionAndComesBackAfterReopening) {
    const QString guid = QStringLiteral("7c1d6c7e-0000-4000-8000-000000000095");
    const QString password = QStringLiteral("Very-Secret-4711");
    CTCTypeParams params;
    params.Login = QStringLiteral("anna@example.com");
    params.Password = password;
    auto* s = new CTCSensor();
    s->Serial = 40871;
    s->PartNum = CtcPartWs200;
    params.Sensors.Add(s);
    COnlineUnitList* list = m_Db->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("CTC"), kParamsUnitType,
                                      QStringLiteral("127.0.0.1:9"), 1, 0, QString(), 0, params.ToText()));
    ASSERT_TRUE(list->SaveAll());

    // The tool reads the file from outside the program, so it shows what is really stored and not
    // a value already opened in memory. SaveAll has to come first.
    const QString rows = dbtest::SqliteTool(m_Path, QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;"));
    // Finding the login proves that the row was written; on empty output the two negative checks
    // below would pass for nothing.
    EXPECT_TRUE(rows.contains(QStringLiteral("anna@example.com"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(SecretStore::Mark())) << rows.toStdString();
    EXPECT_FALSE(rows.contains(password)) << rows.toStdString();
    // A fragment is searched as well, which would find a clear password that was cut or changed at
    // its ends.
    EXPECT_FALSE(rows.contains(QStringLiteral("Secret"))) << rows.toStdString();

    Reopen();
    // The list is fetched anew, since the earlier pointer came from the database as it was before
    // reopening.
    COnlineUnitList* again = m_Db->GetOnlineUnitManager();
    ASSERT_NE(again, nullptr);
    again->LoadUnits();
    auto* unit = dynamic_cast<ParamsUnit*>(again->FindUnit(guid));
    // Null here means either that no unit has this GUID or that it was created as another type.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Params.Password, password);
    EXPECT_EQ(unit->Params.Login, QStringLiteral("anna@example.com"));
    ASSERT_EQ(unit->Params.Sensors.GetCount(), 1);
    EXPECT_EQ(unit->Params.Sensors[0]->Serial, 40871);

    // A definition put in with the tool, its password in clear: where no stored text names or
    // uses a key, a save leaves it as every workstation reads it.
    Reopen();
    // This removes the row with the protected password, so no stored text uses a key when the
    // clear one is put in. A DELETE prints no rows, hence the empty output.
    ASSERT_TRUE(dbtest::SqliteTool(m_Path, QStringLiteral("DELETE FROM Tbl_OnlineUnits;")).isEmpty());
    OnlineStruct d;
    d.GUID = guid;
    d.Name = QStringLiteral("CTC");
    d.Type = kParamsUnitType;
    d.TypeParams = QStringLiteral("<CTCTypeParams><Login>b</Login>\n<Password>clear-one</Password>\n"
                                  "</CTCTypeParams>\n");
    QString definition = d.ToText();
    // Single quotes are doubled because the definition is placed inside a quoted SQL literal.
    definition.replace(QLatin1Char('\''), QStringLiteral("''"));
    dbtest::SqliteTool(m_Path,
                       QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(definition));
    Reopen();
    COnlineUnitList* third = m_Db->GetOnlineUnitManager();
    third->LoadUnits();
    auto* older = dynamic_cast<ParamsUnit*>(third->FindUnit(guid));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->Params.Password, QStringLiteral("clear-one"));
    // The change gives SaveAll something to write. Without it, the clear password could still be
    // in the file merely because the row was never rewritten; "touched" in the saved row rules
    // that out.
    older->SetComment(QStringLiteral("touched"));
    ASSERT_TRUE(third->SaveAll());
    const QString saved = dbtest::SqliteTool(m_Path, QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;"));
    EXPECT_TRUE(saved.contains(QStringLiteral("touched"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("clear-one"))) << saved.toStdString();
}

} // namespace
