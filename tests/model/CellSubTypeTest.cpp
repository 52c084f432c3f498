// Subtypes: their stored form, the renewal of their guids and their application to cells.
#include "model/cells/CellSubType.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellPackSupport.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A database that answers the subtype texts it holds; any other id cannot be read.
class SubtypeDb : public I_Db {
public:
    SubtypeDb() : I_Db(QStringLiteral("Subtypes"), nullptr) {}
    bool ReadSubTypeXmlParams(int id, QString* text) override {
        // Both failure paths leave *text untouched. An id that is present with an empty text still
        // returns true, and the tests rely on that difference: id 2 with an empty text resets a
        // cell, while the absent id 5 makes ApplySubtype fail.
        auto it = texts.find(id);
        if (it == texts.end() || !text)
            return false;
        *text = it->second;
        return true;
    }
    std::map<int, QString> texts;
};

BandXml* AddBand(XmlSubtypePar& set, const char* guid) {
    auto* band = new BandXml;
    band->guid = QString::fromLatin1(guid);
    // The set receives a raw pointer here, and the same pointer is returned so that a caller can
    // go on changing the band before the set is written with ToText.
    set.Bands->BandVect.Add(band);
    return band;
}

void AddPack(XmlSubtypePar& set, const char* name, const char* band) {
    auto pack = celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1.0}, {1, 2}, k220::UnitMmPerS, 1,
                                         QString::fromLatin1(band));
    pack->name = QString::fromLatin1(name);
    // The old guid is built from the name, "{old pack a}" for pack a, so a test can rebuild it
    // later from the name alone and check that it was replaced.
    pack->guid = QStringLiteral("{old pack %1}").arg(QString::fromLatin1(name));
    // release() gives up the unique_ptr's hold, because the list takes a raw pointer; passing
    // get() instead would leave the list with a dangling pointer at the end of this function.
    set.LimitPacks->limVect.Add(pack.release());
}

// One band with two packs bound to it, a pack bound elsewhere and an unbound one.
QString TemplateText() {
    XmlSubtypePar set;
    AddBand(set, "{old band}");
    AddPack(set, "a", "{old band}");
    AddPack(set, "b", "{old band}");
    AddPack(set, "outside", "{band of another item}");
    AddPack(set, "unbound", "");
    // Each route value and the online flag differ from the defaults (1, 1, 0, 2 and 1), so a value
    // that was not applied shows up in the checks.
    set.Route->ToRoute = 0;
    set.Route->IntType = 3;
    set.Route->IntSize = 15;
    set.Route->Entry = 1;
    set.UseInOnline = 0;
    // Loop 7 and relay 8 are in the text to prove that they do not reach the cell, which keeps its
    // own numbers 2 and 3.
    set.Loops->LoopNumber = 7;
    set.Relays->RelayNumber = 8;
    return set.ToText();
}

std::vector<std::unique_ptr<BandXml>> OwnBands(const CDataCell& cell) {
    std::vector<std::unique_ptr<BandXml>> bands;
    cell.GetBands(bands, true);
    return bands;
}

} // namespace

// The texts are compared character by character, so a renamed, reordered or added item fails here,
// as does a line break in another place. Subtypes already stored in a database depend on this
// form.
TEST(CellSubType, TheDefaultTextsHoldEveryItemInOrder) {
    EXPECT_EQ(XmlRoutePar().ToText(),
              QStringLiteral("<XmlRoutePar><ToRoute>1</ToRoute>\n<IntType>1</IntType>\n"
                             "<IntSize>0</IntSize>\n<Entry>2</Entry>\n</XmlRoutePar>\n"));
    // Doubles are written as the hex of their bytes (10.0 is DX0000000000002440).
    const char* const expected =
        "<XmlSubtypePar><LimitPacks><LimPackVect><limVect></limVect>\n</LimPackVect>\n</LimitPacks>\n"
        "<Bands><BandsXml><BandVect></BandVect>\n</BandsXml>\n</Bands>\n"
        "<Route><XmlRoutePar><ToRoute>1</ToRoute>\n<IntType>1</IntType>\n<IntSize>0</IntSize>\n"
        "<Entry>2</Entry>\n</XmlRoutePar>\n</Route>\n"
        "<UseInOnline>1</UseInOnline>\n"
        "<Loops><XmlLoop><Name></Name>\n<LoopNumber>-1</LoopNumber>\n<Val_4ma>DX0000000000000000</Val_4ma>\n"
        "<Val_20ma>DX0000000000002440</Val_20ma>\n<Val_Lower>DX0000000000001040</Val_Lower>\n"
        "<Val_Higher>DX0000000000003640</Val_Higher>\n<Val_OverLoad>DX0000000000003840</Val_OverLoad>\n"
        "<Val_ICP>DX0000000000000C40</Val_ICP>\n</XmlLoop>\n</Loops>\n"
        "<Relays><XmlRelay><Name></Name>\n<RelayNumber>-1</RelayNumber>\n<Val>DX000000000000F03F</Val>\n"
        "<LowerState>1</LowerState>\n<Latch>0</Latch>\n<sec_ToAlarm>0</sec_ToAlarm>\n"
        "<sec_ToDealarm>0</sec_ToDealarm>\n<LogicalFunction>0</LogicalFunction>\n</XmlRelay>\n</Relays>\n"
        "</XmlSubtypePar>\n";
    // With a std::string on one side, gtest compares the contents of the expected text and not the
    // address of the literal.
    EXPECT_EQ(XmlSubtypePar().ToText().toStdString(), expected);
}

TEST(CellSubType, ApplyingRenewsTheGuidsAndKeepsEachPackOnItsBand) {
    SubtypeDb db;
    db.texts[4] = TemplateText();
    CDataCellWideband cell(&db, nullptr);
    cell.GetParams()->Loop->LoopNumber = 2;
    cell.GetParams()->Relay->RelayNumber = 3;
    // The whole loop and relay texts are kept, not just the numbers, so a change to any item they
    // write would be noticed after the subtype is applied.
    const QString loopBefore = cell.GetParams()->Loop->ToText();
    const QString relayBefore = cell.GetParams()->Relay->ToText();
    ASSERT_TRUE(cell.ApplySubtype(4));

    const auto bands = OwnBands(cell);
    ASSERT_EQ(bands.size(), 1u);
    const QString bandGuid = bands[0]->guid;
    EXPECT_NE(bandGuid, QStringLiteral("{old band}"));
    // 36 characters is a GUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(bandGuid.size(), 36);
    auto packs = celltest::PacksByName(cell);
    ASSERT_EQ(packs.size(), 4u);
    for (const auto& [name, pack] : packs) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(pack->guid, QStringLiteral("{old pack %1}").arg(name));
        EXPECT_EQ(pack->guid.size(), 36);
    }
    // Packs name their band by guid. When "{old band}" is renewed, packs a and b must receive the
    // same new value, or they would point at a band the cell does not have.
    EXPECT_EQ(packs["a"]->bandGuid, bandGuid);
    EXPECT_EQ(packs["b"]->bandGuid, bandGuid);
    // Each pack needs a fresh guid of its own; one new guid shared by the whole set would pass the
    // checks in the loop above.
    EXPECT_NE(packs["a"]->guid, packs["b"]->guid);
    // This guid matches no band of the set, so there is nothing to map it to and it stays as
    // stored. The empty binding likewise stays empty instead of being given a band.
    EXPECT_EQ(packs["outside"]->bandGuid, QStringLiteral("{band of another item}"));
    EXPECT_EQ(packs["unbound"]->bandGuid, QString());

    EXPECT_EQ(cell.GetToRoute(), 0);
    EXPECT_EQ(cell.GetIntervalType(), 3);
    EXPECT_EQ(cell.GetInterval(), 15);
    EXPECT_EQ(cell.GetRouteEntry(), 1);
    EXPECT_EQ(cell.GetEnableInOnline(), 0);
    EXPECT_EQ(cell.GetLoopNumber(), 2);
    EXPECT_EQ(cell.GetRelayNumber(), 3);
    EXPECT_EQ(cell.GetParams()->Loop->ToText(), loopBefore);
    EXPECT_EQ(cell.GetParams()->Relay->ToText(), relayBefore);

    // A second cell from the same subtype gets guids of its own.
    CDataCellWideband second(&db, nullptr);
    ASSERT_TRUE(second.ApplySubtype(4));
    const auto secondBands = OwnBands(second);
    ASSERT_EQ(secondBands.size(), 1u);
    EXPECT_NE(secondBands[0]->guid, bandGuid);
    auto secondPacks = celltest::PacksByName(second);
    EXPECT_EQ(secondPacks["a"]->bandGuid, secondBands[0]->guid);
    // The packs of the two cells are paired by name, since their guids are what must differ.
    for (const auto& [name, pack] : secondPacks)
        EXPECT_NE(pack->guid, packs[name]->guid) << name.toStdString();
}

TEST(CellSubType, AnEmptyOrForeignTextGivesTheDefaults) {
    SubtypeDb db;
    db.texts[1] = TemplateText();
    db.texts[2] = QString();
    // This is well-formed text with the wrong root element. Its ToRoute of 0 must not leak into
    // the cell, which is why 1 is expected below.
    db.texts[3] = QStringLiteral("<XmlRoutePar><ToRoute>0</ToRoute>\n</XmlRoutePar>\n");
    for (int id : {2, 3}) {
        SCOPED_TRACE(id);
        CDataCellWideband cell(&db, nullptr);
        // The cell is first moved away from the defaults, with packs, a band and an interval of
        // 99. On a new cell the checks could pass even if the second call did nothing.
        ASSERT_TRUE(cell.ApplySubtype(1));
        cell.SetInterval(99);
        // The read itself succeeds for both ids, so the result is true although the text holds no
        // usable subtype.
        ASSERT_TRUE(cell.ApplySubtype(id));
        EXPECT_TRUE(celltest::PacksByName(cell).empty());
        EXPECT_TRUE(OwnBands(cell).empty());
        EXPECT_EQ(cell.GetToRoute(), 1);
        EXPECT_EQ(cell.GetIntervalType(), 1);
        EXPECT_EQ(cell.GetInterval(), 0);
        EXPECT_EQ(cell.GetRouteEntry(), 2);
        EXPECT_EQ(cell.GetEnableInOnline(), 1);
    }
}

TEST(CellSubType, AnUnreadableSubtypeChangesNothing) {
    SubtypeDb db;
    db.texts[1] = TemplateText();
    CDataCellWideband cell(&db, nullptr);
    ASSERT_TRUE(cell.ApplySubtype(1));
    // The row is taken after a successful application, so limits, bands and parameters have
    // content that a half-done second application could damage.
    CellRec before;
    cell.FillDbRow(before);
    EXPECT_FALSE(cell.ApplySubtype(5));
    CellRec after;
    cell.FillDbRow(after);
    EXPECT_EQ(after.Limits, before.Limits);
    EXPECT_EQ(after.Bands, before.Bands);
    EXPECT_EQ(after.XmlParams, before.XmlParams);
    EXPECT_EQ(after.ToRoute, before.ToRoute);
    EXPECT_EQ(after.Interval, before.Interval);

    CDataCellWideband noDb(nullptr, nullptr);
    EXPECT_FALSE(noDb.ApplySubtype(1));
    EXPECT_FALSE(RenewSubtypeGuids(nullptr));
}

TEST(CellSubType, APackListThatEndsEarlyGivesThePacksBeforeTheFault) {
    XmlSubtypePar set;
    AddPack(set, "kept", "");
    AddPack(set, "after the fault", "");
    QString text = set.ToText();
    // The inner search finds the first pack and the outer one starts a character later, so it
    // finds the second. A missing pack gives -1, which the assertion below catches before the
    // insert.
    const qsizetype second =
        text.indexOf(QStringLiteral("<LimitsPack>"), text.indexOf(QStringLiteral("<LimitsPack>")) + 1);
    ASSERT_GT(second, 0);
    // The unknown element sits exactly between the two packs. Reading stops there, yet the subtype
    // still counts as applied and "kept" survives.
    text.insert(second, QStringLiteral("<Foreign></Foreign>\n"));
    SubtypeDb db;
    db.texts[1] = text;
    CDataCellWideband cell(&db, nullptr);
    ASSERT_TRUE(cell.ApplySubtype(1));
    auto packs = celltest::PacksByName(cell);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs.begin()->first, QStringLiteral("kept"));
}
