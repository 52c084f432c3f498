// The generic OPC configuration saved to its setup file and loaded back into the units of the
// dialog, on real files in a temporary folder.
#include "online/opcda/OpcTreeSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/TextFiles.h"
#include "online/opcda/OpcSetupXml.h"
#include "online/units/IReadableOPCUnit.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace opctreetest;

namespace {

// Checks that the generic OPC configuration survives its setup file, and pins down the exact text
// of that file. Each test adds units to the fixture's database and then either saves a
// configuration or writes the file by hand. What LoadOpcSetupFile returns is flattened by Describe
// into one string, so a single comparison covers units, lines, flags and their order. The
// configurations hold plain pointers into the database's unit list, so they are usable only while
// that database is open.
class OpcSetupXmlTest : public OpcUnitsFileTest {
protected:
    void SetUp() override {
        OpcUnitsFileTest::SetUp();
        m_File = m_Dir.file(QStringLiteral("setup.opc"));
    }
    // The result is null when the unit was not added or its type does not implement
    // IReadableOPCUnit. AddUnit only records a failure and goes on, so the tests assert on the
    // pointers before using them.
    IReadableOPCUnit* Unit(const QString& name, const QString& netId, const QString& instance) {
        const QString guid = AddUnit(6, name, netId, instance, 0);
        return dynamic_cast<IReadableOPCUnit*>(Units().FindUnit(guid));
    }
    // Each entry becomes its source text, a colon, its lines and a semicolon. An enabled line
    // Press.Force reads " Press.Force+(...)", a disabled one has "-" instead, and an entry without
    // a unit shows "?". An entry with no lines still leaves its source text, so a dropped entry is
    // noticed.
    static std::string Describe(const OpcGenericConfig& config) {
        std::string out;
        for (const OpcGenericEntry& entry : config) {
            out += (entry.Unit ? entry.Unit->GetSourceText() : QStringLiteral("?")).toStdString() + ":";
            for (const OpcGenericLine& line : entry.Lines) {
                out += " " + line.Tag.toStdString() + (line.Enabled ? "+" : "-") +
                       FormatUnitText(line.Unit).toStdString();
            }
            out += ";";
        }
        return out;
    }
    static QString FormatUnitText(const k220::PhysicalUnit& unit) {
        return QStringLiteral("(%1,%2,%3,%4,%5)")
            .arg(unit.recordSize)
            .arg(unit.unit)
            .arg(unit.prefix)
            .arg(QString::fromLatin1(unit.text))
            .arg(unit.codePage);
    }
    QString m_File;
};

// The saved order is press, idle, boiler, unlike the unit list given to the load. The tag
// Press.<Raw> holds markup characters that must come back unchanged, and idle has no lines but
// must keep its entry.
TEST_F(OpcSetupXmlTest, ASavedConfigurationLoadsBackEqualInTheDialogsUnitOrder) {
    IReadableOPCUnit* boiler =
        Unit(QStringLiteral("Boiler"), QStringLiteral("host-a"), QStringLiteral("Sim.1"));
    IReadableOPCUnit* press =
        Unit(QStringLiteral("Press"), QStringLiteral("host-b"), QStringLiteral("Sim.2"));
    IReadableOPCUnit* idle = Unit(QStringLiteral("Idle"), QStringLiteral("host-c"), QStringLiteral("Sim.3"));
    ASSERT_TRUE(boiler && press && idle);
    OpcGenericConfig config = {
        {press, {{"Press.Force", true, k220::UnitNewton}, {"Press.<Raw>", false, MakeCustomUnit("kN/m")}}},
        {idle, {}},
        {boiler,
         {{"Boiler.Temp", true, k220::UnitCelsius},
          {"Boiler.Flow", true, k220::UnitNone},
          {"Boiler.A", false, k220::UnitMillivolt}}},
    };
    ASSERT_TRUE(SaveOpcSetupFile(m_File, config));

    // Loading starts from a filled configuration, so a load that appended instead of replacing
    // would leave the "stale" line in the result.
    OpcGenericConfig loaded = {{boiler, {{"stale", true, k220::UnitG}}}};
    ASSERT_TRUE(LoadOpcSetupFile(m_File, {boiler, press, idle}, loaded));
    // Entries follow the unit list given to the load, not the file: boiler was saved third, press
    // first and idle second, hence indexes 2, 0, 1.
    const OpcGenericConfig expected = {config[2], config[0], config[1]};
    EXPECT_EQ(Describe(loaded), Describe(expected));

    // A file that can't be read leaves the configuration as it was.
    EXPECT_FALSE(LoadOpcSetupFile(m_Dir.file(QStringLiteral("missing.opc")), {boiler}, loaded));
    EXPECT_EQ(Describe(loaded), Describe(expected));
}

TEST_F(OpcSetupXmlTest, TheFileIsTheSetupTextInUtf16WithByteOrderMarkAndCrLf) {
    IReadableOPCUnit* boiler =
        Unit(QStringLiteral("Boiler"), QStringLiteral("host-a"), QStringLiteral("Sim.1"));
    IReadableOPCUnit* idle = Unit(QStringLiteral("Idle"), QStringLiteral("host-c"), QStringLiteral("Sim.3"));
    ASSERT_TRUE(boiler && idle);
    const OpcGenericConfig config = {{boiler, {{"Boiler.Temp", true, k220::UnitMmPerS}}}, {idle, {}}};
    ASSERT_TRUE(SaveOpcSetupFile(m_File, config));
    // Ident is the net id and the instance joined by " - "; the unit's name is not stored. A unit
    // without lines still writes an empty Lines element.
    const char16_t expected[] = u"<XML_OPC_SETUP><Units><XML_OPC_UNIT><Ident>host-a - Sim.1</Ident>\r\n"
                                u"<Lines><XML_OPC_LINE><Line>Boiler.Temp</Line>\r\n"
                                u"<Enabled>1</Enabled>\r\n"
                                u"<Unit>5, 5, , 0</Unit>\r\n"
                                u"</XML_OPC_LINE>\r\n"
                                u"</Lines>\r\n"
                                u"</XML_OPC_UNIT>\r\n"
                                u"<XML_OPC_UNIT><Ident>host-c - Sim.3</Ident>\r\n"
                                u"<Lines></Lines>\r\n"
                                u"</XML_OPC_UNIT>\r\n"
                                u"</Units>\r\n"
                                u"</XML_OPC_SETUP>\r\n";
    QByteArray bytes("\xff\xfe", 2);
    // Each code unit goes out low byte first, so '<' becomes 3c 00, whatever the byte order of the
    // host. The loop ends at the literal's terminating zero, which is not part of the file.
    for (const char16_t* c = expected; *c; ++c) {
        bytes.append(char(*c & 0xff));
        bytes.append(char(*c >> 8));
    }
    QFile file(m_File);
    // Opened without the Text flag, so CR LF reaches the comparison untranslated.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex().toStdString(), bytes.toHex().toStdString());
}

TEST_F(OpcSetupXmlTest, LoadingMatchesUnitsByIdentityAndReadsWhatTheFileHolds) {
    IReadableOPCUnit* boiler =
        Unit(QStringLiteral("Boiler"), QStringLiteral("host-a"), QStringLiteral("Sim.1"));
    IReadableOPCUnit* press =
        Unit(QStringLiteral("Press"), QStringLiteral("host-b"), QStringLiteral("Sim.2"));
    ASSERT_TRUE(boiler && press);
    // Written by hand: a unit whose Instance changed since, the same unit twice, values the
    // dialog never writes, and a list that stops at a foreign element.
    const QString text = QStringLiteral(
        "<XML_OPC_SETUP><Units>"
        "<XML_OPC_UNIT><Ident>host-b - Sim.OLD</Ident>\n<Lines><XML_OPC_LINE><Line>Gone</Line>\n"
        "<Enabled>1</Enabled>\n<Unit>5, 5, , 0</Unit>\n</XML_OPC_LINE>\n</Lines>\n</XML_OPC_UNIT>\n"
        "<XML_OPC_UNIT><Ident>host-a - Sim.1</Ident>\n<Lines>"
        "<XML_OPC_LINE><Line>Two</Line>\n<Enabled>2</Enabled>\n<Unit>10, 4, , 0</Unit>\n</XML_OPC_LINE>\n"
        "<XML_OPC_LINE><Line>Empty</Line>\n<Enabled>1</Enabled>\n<Unit></Unit>\n</XML_OPC_LINE>\n"
        "<XML_OPC_LINE><Line>Three</Line>\n<Enabled>1</Enabled>\n<Unit>1, 2</Unit>\n</XML_OPC_LINE>\n"
        "<Foreign><Line>Never</Line>\n</Foreign>\n"
        "<XML_OPC_LINE><Line>After</Line>\n<Enabled>1</Enabled>\n</XML_OPC_LINE>\n"
        "</Lines>\n</XML_OPC_UNIT>\n"
        "<XML_OPC_UNIT><Ident>host-a - Sim.1</Ident>\n<Lines><XML_OPC_LINE><Line>Again</Line>\n"
        "<Enabled>1</Enabled>\n<Unit>5, 5, , 0</Unit>\n</XML_OPC_LINE>\n</Lines>\n</XML_OPC_UNIT>\n"
        "</Units>\n</XML_OPC_SETUP>\n");
    ASSERT_TRUE(WriteUnicodeTextFile(m_File, text, false));
    OpcGenericConfig loaded;
    ASSERT_TRUE(LoadOpcSetupFile(m_File, {press, boiler}, loaded));
    // Sim.OLD matches no unit, so press gets an entry without lines. Both boiler elements feed one
    // entry, which is why Again follows Three. Enabled 2 loads as off, and an empty or two-value
    // Unit loads as UnitNone. After is missing because the list ended at Foreign, yet the units
    // behind it are still read.
    const OpcGenericConfig expected = {
        {press, {}},
        {boiler,
         {{"Two", false, k220::UnitCelsius},
          {"Empty", true, k220::UnitNone},
          {"Three", true, k220::UnitNone},
          {"Again", true, k220::UnitMmPerS}}},
    };
    EXPECT_EQ(Describe(loaded), Describe(expected));
}

} // namespace
