// Unit definitions: the stored text of a full record, defaults of a text without items, and
// texts that are no definition.
#include "database/OnlineStruct.h"
#include "tests/database/DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The expected text is written out in full instead of being built by the class, so a change to the
// stored form shows even when writing and reading still agree with each other.
TEST(OnlineStruct, FullRecordWritesItsExactTextAndReadsItBack) {
    OnlineStruct d;
    d.GUID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    d.Name = QStringLiteral("Pump 50%");
    d.NetId = QStringLiteral("10.1.2.3");
    // The opening bracket in a<b is stored as &$&lt##, the closing one in c>d as &$&gt##, and the
    // lone ampersand between them stays as it is.
    d.Comment = QStringLiteral("a<b & c>d");
    d.Type = 6;
    d.TypeParams = QStringLiteral("<OPCDATypeParams><Browser>1</Browser></OPCDATypeParams>");
    // Both switches default to 1, so a 0 read back proves that the stored items were used.
    d.Enable = 0;
    d.CurrentValuesAvailable = 0;
    d.RdpPort = 3389;
    const QString expected =
        QStringLiteral("<OnlineStruct>"
                       "<GUID>0f8fad5b-d9cb-469f-a165-70867728950e</GUID>\n"
                       "<Name>Pump 50%</Name>\n"
                       "<NetId>10.1.2.3</NetId>\n"
                       "<Comment>a&$&lt##b & c&$&gt##d</Comment>\n"
                       "<Type>6</Type>\n"
                       "<TypeParams>&$&lt##OPCDATypeParams&$&gt##&$&lt##Browser&$&gt##1&$&lt##/Browser&$&gt##"
                       "&$&lt##/OPCDATypeParams&$&gt##</TypeParams>\n"
                       "<Enable>0</Enable>\n"
                       "<CurrentValuesAvailable>0</CurrentValuesAvailable>\n"
                       "<RdpPort>3389</RdpPort>\n"
                       "</OnlineStruct>\n");
    EXPECT_EQ(d.ToText(), expected);

    OnlineStruct back;
    back.FromText(expected);
    EXPECT_EQ(back.GUID, d.GUID);
    EXPECT_EQ(back.Name, d.Name);
    EXPECT_EQ(back.NetId, d.NetId);
    EXPECT_EQ(back.Comment, d.Comment);
    EXPECT_EQ(back.Type, 6);
    EXPECT_EQ(back.Enable, 0);
    EXPECT_EQ(back.CurrentValuesAvailable, 0);
    EXPECT_EQ(back.RdpPort, 3389);
    EXPECT_EQ(back.TypeParams, d.TypeParams);
    EXPECT_EQ(back.ToText(), expected);
}

TEST(OnlineStruct, MissingItemsKeepTheirDefaults) {
    OnlineStruct d;
    // No line breaks separate the items here, so reading does not depend on the ones ToText
    // writes.
    d.FromText(QStringLiteral("<OnlineStruct><GUID>g</GUID><Type>8</Type></OnlineStruct>"));
    EXPECT_EQ(d.GUID, QStringLiteral("g"));
    EXPECT_EQ(d.Type, 8);
    EXPECT_EQ(d.Enable, 1);
    EXPECT_EQ(d.CurrentValuesAvailable, 1);
    EXPECT_EQ(d.RdpPort, 0);
    EXPECT_TRUE(d.NetId.isEmpty());
}

TEST(OnlineStruct, TextsThatAreNoDefinitionGiveTypeZero) {
    // Nothing at all, a plain word, a type under another root element, and a type that is no
    // number with its root element left open.
    for (const char* text : {"", "hello", "<Other><Type>5</Type></Other>", "<OnlineStruct><Type>x</Type>"}) {
        OnlineStruct d;
        d.FromText(QString::fromLatin1(text));
        EXPECT_EQ(d.Type, 0) << text;
        // Reading the type alone must agree with the full read of the same text.
        EXPECT_EQ(ReadOnlineUnitType(QString::fromLatin1(text)), 0) << text;
    }
    EXPECT_EQ(ReadOnlineUnitType(QStringLiteral("<OnlineStruct><Type>7</Type></OnlineStruct>\n")), 7);
}

} // namespace
