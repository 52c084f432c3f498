// The structure report of the sample plant with the test's additions, read back through the
// report parser: the nesting, the texts of every kind of item, and the escaping of names.
#include "ReportPageSupport.h"
#include "ReportTestSupport.h"
#include "core/NumberText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellFactory.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeXml.h"
#include "reports/HTMLReport.h"

#include <QDir>
#include <QRegularExpression>

#include <cfloat>
#include <functional>

namespace {

using reports_test::ParseReport;
using reports_test::PlantTest;

// A unit that has nothing but its stored definition.
class NamedUnit : public IOnlineUnit {
public:
    using IOnlineUnit::IOnlineUnit;
    // The same type number is passed to AddOrUpdateUnit when the plant test creates its unit.
    int GetUnitType() const override { return 6; }
};

// A cell whose caption is empty.
class CaptionlessCell : public CDataCellWideband {
public:
    using CDataCellWideband::CDataCellWideband;
    // Returns true with an empty text, so the report cannot go by the result alone: it has to look
    // at the text to leave out the comma after the id.
    bool GetCaption(QString& text) override {
        text.clear();
        return true;
    }
};

// Separates an item's name from its bracket: two no-break spaces and a plain one. Tests also
// append it to a name to match that name exactly and not a longer one that starts alike.
const QString kNbsp2 = QStringLiteral("\u00A0\u00A0 ");

// Each test changes the plant in memory, runs the report through Report() and checks the parsed
// page, going back to the raw HTML where escaping or exact markup matters.
class StructureReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // The factory is static, so it outlives the test object; TearDown resets it to null before
        // the base class takes the plant down.
        COnlineUnitList::SetUnitFactory(
            [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new NamedUnit(xml, db, 0); });
    }
    void TearDown() override {
        COnlineUnitList::SetUnitFactory(nullptr);
        PlantTest::TearDown();
    }
    // The report of the selection, written and parsed.
    QJsonObject Report(const std::vector<I_TreeItem*>& selection, QString* html = nullptr,
                       CStructureReport* out = nullptr) {
        // A caller that passes its own report can read m_Items afterwards and build the expected
        // order from it; otherwise a local one serves for the call.
        CStructureReport local;
        CStructureReport& report = out ? *out : local;
        report.SetItems(selection);
        // The text starts non-empty to show that Generate replaces it; the test of the empty
        // selection compares the whole page and would find a leftover "old".
        QString text = QStringLiteral("old");
        EXPECT_TRUE(report.Generate(text));
        if (html)
            *html = text;
        return ParseReport(text);
    }
    // A new cell of the type under the parent, stored.
    CDataCell* AddCell(int32_t type, I_DB_TreeItem* parent, const QString& name) {
        CDataCell* cell = CreateCellOfType(type, m_db.get(), parent);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        // The name is set before the cell is written to the database and placed among its
        // siblings, so both steps see the final name.
        cell->SetName(name);
        EXPECT_TRUE(cell->InsertIntoDb());
        parent->InsertChildSorted(cell);
        return cell;
    }
    // The parsed items as "depth:text".
    static QStringList Items(const QJsonObject& page) {
        QStringList items;
        // Keeps the order of the page, so a machine two levels below the top list reads "3:Pump
        // P1" plus its bracket.
        for (const QJsonValue& item : page["items"].toArray())
            items << QString::number(item["depth"].toInt()) + ":" + item["text"].toString();
        return items;
    }
    // Returns the first item whose text starts with the given words, or an empty string. Where a
    // name occurs under several machines, callers add the separator and part of the bracket to
    // pick the right one.
    static QString ItemText(const QJsonObject& page, const QString& name) {
        for (const QJsonValue& item : page["items"].toArray())
            if (item["text"].toString().startsWith(name))
                return item["text"].toString();
        return {};
    }
};

TEST_F(StructureReportTest, PlantWithEveryKindOfItem) {
    // Two OPC lines on a cell, an id that is grouped.
    CDataCell* opc = FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"}));
    ASSERT_NE(opc, nullptr);
    // Each type number appears in front of its line on the page, as in "(1) Plant.P1.NDE".
    for (auto [type, line] : {std::pair{1, "Plant.P1.NDE"}, std::pair{2, "Plant.P1.NDE.RMS"}}) {
        auto* binding = new XmlOpcLine;
        binding->Type = type;
        binding->Line = QString::fromUtf8(line);
        opc->GetParams()->OpcLines.Add(binding);
    }
    // Five digits are needed to see the grouping: the page has to show 12,345.
    opc->SetId(12345);
    // A text with two lines.
    CDataCell* text = AddCell(25, Item({"Pump station"}), QStringLiteral("Shift notes"));
    // The line break must become a <br> and the angle brackets must be escaped, both checked in
    // the raw HTML below.
    ASSERT_TRUE(text->SaveTextItem(QStringLiteral("Check the guard.\r\nLog <the> oil level."), 9.0e11));
    // A cell without caption (every stored type has one).
    auto* plain = new CaptionlessCell(m_db.get(), Item({"Pump station"}));
    // This cell is only put into the tree and not stored, so its id is set by hand; 7 also shows
    // an id too short to be grouped.
    plain->SetName(QStringLiteral("Plain cell"));
    plain->SetId(7);
    Item({"Pump station"})->InsertChildSorted(plain);
    // A 2-D point: A at 90 degrees, B without an angle.
    CBranch* journal = Branch({"Air handling", "Compressor C1", "Journal DE"});
    ChannelSensorRec block[kChannelSensorCount];
    ResetChannelSensors6(block);
    ASSERT_TRUE(journal->GetChannelSensors(block, false));
    // Entries 1 and 2 of the block are the positions A and B of a two-probe point. DBL_MAX stands
    // for a missing angle and is shown as a question mark.
    block[1].Angle = 90;
    block[2].Angle = DBL_MAX;
    ASSERT_TRUE(journal->SetChannelSensors(block, false));
    // A 3-D point.
    CBranch* triaxial = Branch({"Pump station", "Pump P2", "Motor DE H"});
    // The type is changed before the sensors are read and written, so both calls work on a 3-D
    // point. Entries 3, 4 and 5 are its X, Y and Z.
    triaxial->SetType(BRANCH_POINT_3D);
    ASSERT_TRUE(triaxial->GetChannelSensors(block, false));
    block[3].Angle = 0;
    block[4].Angle = 120;
    block[5].Angle = 240;
    ASSERT_TRUE(triaxial->SetChannelSensors(block, false));
    // An online unit on an online point.
    COnlineUnitList* units = m_db->GetOnlineUnitManager();
    // The name holds markup characters on purpose: it must read back unchanged from the parser and
    // stand escaped in the HTML.
    ASSERT_TRUE(units->AddOrUpdateUnit(QString(), QStringLiteral("Unit <U1> & co"), 6,
                                       QStringLiteral("10.0.0.5"), 1, 1, QString(), 0, QString()));
    IOnlineUnit* unit = units->FindUnitByName(QStringLiteral("Unit <U1> & co"));
    ASSERT_NE(unit, nullptr);
    CBranch* online = Branch({"Pump station", "Pump P1", "Pump DE H"});
    // The point refers to its unit by GUID, which is why the unit has to be created and found
    // first.
    online->GetParams()->OnlineInstrument_GUID = unit->GetGuid();
    online->GetParams()->EnableInOnline = 1;
    // A factor of one half, a machine without speed.
    CBranch* half = Branch({"Pump station", "Gearbox G1", "Output NDE H"});
    half->SetLocation(3, 0);
    half->SetSpeedFactor(0.5);
    // DBL_MAX means no speed: this machine shows "[Machine]" alone, while Pump P1 keeps its 24.7
    // Hz.
    Branch({"Pump station", "Pump P2"})->SetSpeedHz(DBL_MAX);
    // Gives the angles and speeds one decimal, as in 90.0 and 24.7, on which the texts below
    // depend.
    g_UserGlobalSettings.ReportPrec = 1;

    QString html;
    CStructureReport report;
    const QJsonObject page = Report({Root()}, &html, &report);
    // The folder is created first because opening a QFile does not create it. The page is written
    // before the comparisons, so it can be looked at when one of them fails.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR "/reports"));
    QFile dump(QStringLiteral(ORVEX_ARTEFACT_DIR "/reports/structure.html"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(html.toUtf8());
    dump.close();

    // Every item at its tree depth, in the report's order; the OPC lines one level deeper.
    QStringList expected;
    // The expected list comes from the report's own items after Generate has run. The stored depth
    // is one less than the list depth of the parser, hence the + 1, and the OPC lines follow their
    // cell one level further down.
    for (I_TreeItem* item : report.m_Items) {
        const int depth = item->GetAuxIntA() + 1;
        expected << QString::number(depth) + ":" + item->GetName();
        if (item == opc)
            expected << QString::number(depth + 1) + ":(1) Plant.P1.NDE"
                     << QString::number(depth + 1) + ":(2) Plant.P1.NDE.RMS";
    }
    QStringList found = Items(page);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        EXPECT_TRUE(found[i] == expected[i] || found[i].startsWith(expected[i] + kNbsp2))
            << found[i].toStdString() << " / " << expected[i].toStdString();
    EXPECT_EQ(page["starts"]["ul"].toInt(), page["ends"]["ul"].toInt());

    const QJsonArray headings = page["headings"].toArray();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings[0]["class"].toString(), QStringLiteral("myH1"));
    EXPECT_EQ(headings[0]["text"].toString(), QStringLiteral("Structure Report"));
    EXPECT_EQ(page["paragraphs"].toArray().at(0).toString(), QStringLiteral("Database: ") + m_db->GetName());
    EXPECT_EQ(page["paragraphs"].toArray().at(1).toString(), QStringLiteral("Report Date: 11/30/2026"));

    QString caption;
    ASSERT_TRUE(opc->GetCaption(caption));
    // The short prefix only finds the item; the whole text is then compared. The <br> leaves no
    // trace in the parsed text, so "OPC : " follows the bracket directly, and the nested lines are
    // items of their own.
    EXPECT_EQ(ItemText(page, "Overall velocity" + kNbsp2 + "[Id:12,345"),
              "Overall velocity" + kNbsp2 + "[Id:12,345, " + caption + "]OPC : ");
    EXPECT_TRUE(html.contains(
        QStringLiteral("<br>OPC : <ul><li>(1) Plant.P1.NDE</li><li>(2) Plant.P1.NDE.RMS</li></ul>")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("<br>TXT : <ul>Check the guard.<br>Log &lt;the&gt; oil level.</ul>")));
    QJsonValue textList;
    // The note's text stands directly in a <ul> without an <li>, so it is missing from the items
    // and has to be searched among the lists. These can hang below an item or directly below
    // another list, so both ways are followed.
    std::function<void(const QJsonArray&)> findText = [&](const QJsonArray& lists) {
        for (const QJsonValue& list : lists) {
            if (list["text"].toString().startsWith(QStringLiteral("Check the guard.")))
                textList = list;
            for (const QJsonValue& item : list["items"].toArray())
                findText(item["lists"].toArray());
            findText(list["lists"].toArray());
        }
    };
    findText(page["lists"].toArray());
    // The two lines join without a space because the <br> between them adds no text.
    EXPECT_EQ(textList["text"].toString(), QStringLiteral("Check the guard.Log <the> oil level."));
    EXPECT_EQ(ItemText(page, "Plain cell"), "Plain cell" + kNbsp2 + "[Id:7]");

    const QString journalText = ItemText(page, "Journal DE");
    // The part between channel and angle is left open by [^,]*, so the test does not depend on the
    // sensor's name.
    EXPECT_TRUE(journalText.contains(QRegularExpression(
        QStringLiteral("\\[2D, A: Ch:\\d+, [^,]*, 90\\.0\u00B0, B: Ch:\\d+, [^,]*, \\?\u00B0"))))
        << journalText.toStdString();
    // Both pumps have a point of this name; the "[3D" picks the one changed above.
    const QString triaxialText = ItemText(page, "Motor DE H" + kNbsp2 + "[3D");
    EXPECT_TRUE(triaxialText.contains(
        QRegularExpression(QStringLiteral("X: Ch:\\d+, [^,]*, 0\\.0\u00B0, Y: Ch:\\d+, [^,]*, 120\\.0\u00B0, "
                                          "Z: Ch:\\d+, [^,]*, 240\\.0\u00B0"))))
        << triaxialText.toStdString();
    EXPECT_TRUE(
        ItemText(page, "Pump DE H" + kNbsp2 + "[1D, Ch:").contains(QStringLiteral(", Unit <U1> & co")));
    EXPECT_TRUE(html.contains(QStringLiteral("Unit &lt;U1&gt; &amp; co")));
    EXPECT_TRUE(ItemText(page, "Output NDE H").endsWith(QStringLiteral(", 0.5 xSpeed]")))
        << ItemText(page, "Output NDE H").toStdString();
    EXPECT_EQ(ItemText(page, "Pump P2"), "Pump P2" + kNbsp2 + "[Machine]");
    EXPECT_EQ(ItemText(page, "Pump P1"), "Pump P1" + kNbsp2 + "[Machine, 24.7 Hz]");
    // A plain branch shows its name without any bracket.
    EXPECT_EQ(ItemText(page, "Pump station"), QStringLiteral("Pump station"));
}

TEST_F(StructureReportTest, EmptySelectionGivesTheFrameAndAnEmptyList) {
    QString html;
    const QJsonObject page = Report({}, &html);
    // With nothing selected the database name stays empty, but the frame is complete and the empty
    // list is still opened and closed.
    EXPECT_EQ(html, QStringLiteral("<div class=\"myH1\">Structure Report</div><p>Database: </p>"
                                   "<p>Report Date: 11/30/2026</p><br /><ul></ul>"));
    EXPECT_EQ(page["lists"].toArray().size(), 1);
    EXPECT_TRUE(page["items"].toArray().isEmpty());
}

TEST_F(StructureReportTest, NamesFromTheDatabaseShowAsWritten) {
    CBranch* machine = Branch({"Pump station", "Pump P1"});
    machine->SetName(QStringLiteral("<b>A&B</b>"));
    // The path has to use the new name, since the machine has just been renamed.
    CDataCell* cell = FirstCell(Item({"Pump station", "<b>A&B</b>", "Motor NDE H"}));
    ASSERT_NE(cell, nullptr);
    cell->SetName(QStringLiteral("x<script>y"));
    QString html;
    // Only the cell is selected, yet the machine above it must appear too, so both names can be
    // checked.
    const QJsonObject page = Report({cell}, &html);
    EXPECT_EQ(ItemText(page, "<b>A&B</b>"), "<b>A&B</b>" + kNbsp2 + "[Machine, 24.7 Hz]");
    EXPECT_TRUE(ItemText(page, "x<script>y" + kNbsp2 + "[Id:").size() > 0) << html.toStdString();
    // The parser counts the start tags it meets, so a name written unescaped would show up here as
    // a tag.
    EXPECT_FALSE(page["starts"].toObject().contains("b"));
    EXPECT_FALSE(page["starts"].toObject().contains("script"));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
}

TEST_F(StructureReportTest, ItemBelowAnUnmarkedPointStandsAtItsDepth) {
    I_DB_TreeItem* site = Item({"Pump station"});
    I_DB_TreeItem* point = Item({"Pump station", "Pump P1", "Motor NDE H"});
    CDataCell* cell = FirstCell(point);
    // Clears the point's mark before the report runs. The point is then left out while its cell
    // stays, so the list goes from depth 3 straight to depth 5.
    point->SetAuxIntC(0);
    QString html;
    CStructureReport report;
    const QJsonObject page = Report({site, cell}, &html, &report);
    // The skipped level still needs its own <ul>, and the return to depth 4 must close it again.
    EXPECT_EQ(html.count(QStringLiteral("<ul>")), html.count(QStringLiteral("</ul>")));
    EXPECT_EQ(page["starts"]["ul"].toInt(), page["ends"]["ul"].toInt());
    QStringList expected;
    for (I_TreeItem* item : report.m_Items)
        expected << QString::number(item->GetAuxIntA() + 1) + ":" + item->GetName();
    QStringList found;
    // Cuts each item at its first no-break space, which drops the bracket: "3:Pump P1" and its
    // speed become "3:Pump P1".
    for (const QString& item : Items(page))
        found << item.section(QStringLiteral("\u00A0"), 0, 0);
    EXPECT_EQ(found.join('|').toStdString(), expected.join('|').toStdString());
    // The cell right after the machine, two levels deeper, and the next machine back at its level.
    const qsizetype at = expected.indexOf("5:" + cell->GetName());
    // indexOf gives -1 for a missing entry; being above 0 also makes the entry before it valid to
    // read.
    ASSERT_GT(at, 0);
    EXPECT_EQ(expected[at - 1], QStringLiteral("3:Pump P1"));
    EXPECT_EQ(expected[at + 1], QStringLiteral("4:Motor DE H"));
    EXPECT_TRUE(expected.contains(QStringLiteral("3:Pump P2")));
}

TEST_F(StructureReportTest, GermanSettingsGroupAndDateTheGermanWay) {
    // The object has to live to the end of the test, as the German settings apply for its scope.
    // They swap the separators: 12.345 for the id, 90,0 for the angle and 24,7 for the speed.
    const ScopedRegionalSettings german(GermanSettings());
    g_UserGlobalSettings.ReportPrec = 1;
    CDataCell* cell = FirstCell(Item({"Pump station", "Pump P1", "Motor NDE H"}));
    cell->SetId(12345);
    CBranch* journal = Branch({"Air handling", "Compressor C1", "Journal DE"});
    ChannelSensorRec block[kChannelSensorCount];
    ResetChannelSensors6(block);
    ASSERT_TRUE(journal->GetChannelSensors(block, false));
    block[1].Angle = 90;
    ASSERT_TRUE(journal->SetChannelSensors(block, false));
    QString html;
    const QJsonObject page = Report({cell, journal}, &html);
    EXPECT_EQ(page["paragraphs"].toArray().at(1).toString(), QStringLiteral("Report Date: 30.11.2026"));
    EXPECT_TRUE(ItemText(page, "Overall velocity").startsWith("Overall velocity" + kNbsp2 + "[Id:12.345, "));
    EXPECT_TRUE(ItemText(page, "Journal DE").contains(QStringLiteral(", 90,0\u00B0, B: ")))
        << ItemText(page, "Journal DE").toStdString();
    EXPECT_EQ(ItemText(page, "Pump P1"), "Pump P1" + kNbsp2 + "[Machine, 24,7 Hz]");
}

// The plant as built: the compressor's two-probe journal shows probe X at its position A and
// probe Y at B, each with its channel and angle; the page as printed.
class StructurePageTest : public reports_test::ReportPageTest {};

TEST_F(StructurePageTest, TheTwoProbePointOfThePlantShowsBothItsProbes) {
    g_UserGlobalSettings.ReportPrec = 1;
    CStructureReport report;
    // The sensors are not touched here, so the angles 45 and 135 and the channels 1 and 2 come
    // from the plant as it was built.
    report.SetItems({Item({"Air handling", "Compressor C1"}), Item({"Pump station", "Gearbox G1"})});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    QString journal;
    for (const QJsonValue& item : ParseReport(html)["items"].toArray())
        if (item["text"].toString().startsWith(QStringLiteral("Journal DE")))
            journal = item["text"].toString();
    EXPECT_TRUE(journal.contains(QRegularExpression(
        QStringLiteral("\\[2D, A: Ch:1, [^,]*, 45\\.0\u00B0, B: Ch:2, [^,]*, 135\\.0\u00B0"))))
        << journal.toStdString();
    // The same HTML that was parsed is also shown and printed.
    EXPECT_TRUE(
        ShowAndPrint(html, QStringLiteral("structure-sample-plant"), QStringLiteral("Structure Report")));
}

} // namespace
