// The XML blobs the database keeps: defaults, round trips and list reading rules.
#include "database/DbXmlBlobs.h"
#include "database/DynRecordParams.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

// The written object mixes set and untouched fields, so the read shows both that values survive
// the text and that untouched ones come back with their defaults.
TEST(DbXmlBlobs, ProtocolRoundTrip) {
    Protocol written;
    written.bOpenOnStart = 1;
    written.m_Id = 9;
    written.m_Name = QStringLiteral("Pumps");
    auto* tab = new ProtocolTab;
    // The angle brackets are markup characters in XML, so this name comes back intact only if the
    // writer escapes it and the reader undoes that.
    tab->Name = QStringLiteral("Tab <1>");
    tab->TabType = 4;
    tab->FilePath = QStringLiteral("/x/y.html");
    auto* item = new ProtocolItem;
    item->x = 1.5;
    item->h = 7.25;
    item->Type = 3;
    item->text = QStringLiteral("Überdruck");
    tab->Items.Add(item);
    written.Tabs.Add(tab);
    written.Tabs.Add(new ProtocolTab);
    const QString text = written.ToText();
    EXPECT_FALSE(text.contains(QStringLiteral("Pumps"))); // id and name live in the row

    Protocol read;
    read.FromText(text);
    EXPECT_EQ(read.bOpenOnStart, 1);
    // The text carries no id, so the new object keeps its own 0 and not the 9 set above.
    EXPECT_EQ(read.m_Id, 0);
    ASSERT_EQ(read.Tabs.GetCount(), 2);
    const ProtocolTab* t = read.Tabs[0];
    EXPECT_EQ(t->Name, QStringLiteral("Tab <1>"));
    EXPECT_EQ(t->TabType, 4);
    // Neither this field nor PagesNo was set above; 1 is the default of both, as 10.0 is of the
    // item's w below.
    EXPECT_EQ(t->ProtocolType, 1);
    EXPECT_EQ(t->PagesNo, 1);
    EXPECT_EQ(t->FilePath, QStringLiteral("/x/y.html"));
    ASSERT_EQ(t->Items.GetCount(), 1);
    EXPECT_EQ(t->Items[0]->x, 1.5);
    EXPECT_EQ(t->Items[0]->w, 10.0);
    EXPECT_EQ(t->Items[0]->h, 7.25);
    EXPECT_EQ(t->Items[0]->Type, 3);
    EXPECT_EQ(t->Items[0]->text, QStringLiteral("Überdruck"));
    // The second tab was added untouched, so it shows the default 2 where the first one carries
    // its own 4.
    EXPECT_EQ(read.Tabs[1]->TabType, 2);
    // Writing the read object again must give the same text, which also covers written fields that
    // have no check of their own here.
    EXPECT_EQ(read.ToText(), text);
}

TEST(DbXmlBlobs, EmptyItemHasDefaultSizeAndForeignElementEndsTheList) {
    ProtocolItem item;
    item.FromText(QStringLiteral("<ProtocolItem></ProtocolItem>\n"));
    EXPECT_EQ(item.w, 10.0);
    EXPECT_EQ(item.h, 5.0);

    Protocol p;
    p.FromText(QStringLiteral("<Protocol><Tabs><ProtocolTab><Name>a</Name></ProtocolTab>\n"
                              "<Other></Other>\n<ProtocolTab><Name>c</Name></ProtocolTab>\n</Tabs>\n"
                              "</Protocol>\n"));
    // Reading stops at the element Other: the tab "c" after it is dropped, so the count is 1 and
    // not 2.
    ASSERT_EQ(p.Tabs.GetCount(), 1);
    EXPECT_EQ(p.Tabs[0]->Name, QStringLiteral("a"));
}

TEST(DbXmlBlobs, TreeFilterRoundTrip) {
    TreeFilterParams f;
    f.bCaseSensitive = 1;
    f.bKeepItem = 1;
    f.csFindNote = QStringLiteral("bearing");
    f.csTreeItemText = QStringLiteral("Pump");
    f.nTreeRadio = 2;
    f.csDataCellText = QStringLiteral("RMS");
    f.csDataCellType = QStringLiteral("1,5");
    f.nDatacellSeveritySeverity = 3;
    f.csRoute = QStringLiteral("Route A");
    TreeFilterParams g;
    g.FromText(f.ToText());
    // Comparing texts alone would miss a field that the writer leaves out, since it would be
    // absent from both; the two direct checks below guard against that for their fields.
    EXPECT_EQ(g.ToText(), f.ToText());
    EXPECT_EQ(g.csRoute, QStringLiteral("Route A"));
    EXPECT_EQ(g.nDatacellSeveritySeverity, 3);
    TreeFilterParams fresh;
    EXPECT_EQ(fresh.bCaseSensitive, 0);
    EXPECT_TRUE(fresh.csFindNote.isEmpty());
}

TEST(DbXmlBlobs, TreeSelection) {
    XmlItIdVec sel;
    EXPECT_EQ(sel._sort, -1);
    auto* a = new XmlTItemId;
    a->IsBranch = 1;
    a->Id = 12;
    sel.ItIdVec.Add(a);
    auto* b = new XmlTItemId;
    b->Id = 40;
    sel.ItIdVec.Add(b);
    sel._sort = 2;
    XmlItIdVec read;
    read.FromText(sel.ToText());
    ASSERT_EQ(read.ItIdVec.GetCount(), 2);
    EXPECT_EQ(read.ItIdVec[0]->IsBranch, 1);
    EXPECT_EQ(read.ItIdVec[0]->Id, 12);
    EXPECT_EQ(read.ItIdVec[1]->Id, 40);
    EXPECT_EQ(read._sort, 2);

    // Without a sort element the field stays at -1, the value a new object has.
    XmlItIdVec noSort;
    noSort.FromText(QStringLiteral("<XmlItIdVec><ItIdVec></ItIdVec>\n</XmlItIdVec>\n"));
    EXPECT_EQ(noSort._sort, -1);
    // Element names are matched by case: the 5 under the lower-case name is ignored and Id stays
    // 0.
    XmlTItemId lower;
    lower.FromText(QStringLiteral("<XmlTItemId><id>5</id>\n</XmlTItemId>\n"));
    EXPECT_EQ(lower.Id, 0); // the element is "Id"
}

TEST(DbXmlBlobs, DynParamXml) {
    DynParamXml fresh;
    EXPECT_EQ(fresh.zoom, 0.0);
    EXPECT_EQ(fresh.redval, -1.0);
    EXPECT_EQ(fresh.flags, 0);
    // 2.5 and 0.125 are exact in binary, so the checks after the round trip can ask for equality
    // without a tolerance.
    fresh.zoom = 2.5;
    fresh.redval = 0.125;
    fresh.flags = 0x21;
    DynParamXml read;
    read.FromText(fresh.ToText());
    EXPECT_EQ(read.zoom, 2.5);
    EXPECT_EQ(read.redval, 0.125);
    EXPECT_EQ(read.flags, 0x21);
    EXPECT_TRUE(fresh.ToText().startsWith(QStringLiteral("<DynParamXml><zoom>")));
}

namespace {

// The three fields the parameter XML keeps, as bits.
QByteArray ParamBits(const DynRecordHeader& h) {
    // Bits are compared instead of values because NaN is unequal to itself and -0 equals 0 under
    // ==; the bytes tell both cases rightly.
    QByteArray bits(reinterpret_cast<const char*>(&h.Zoom), sizeof h.Zoom);
    bits += QByteArray(reinterpret_cast<const char*>(&h.RedVal), sizeof h.RedVal);
    bits += QByteArray(reinterpret_cast<const char*>(h.Flags), 6);
    return bits;
}

} // namespace

// The parameter text written and read without the node gives what the node gives, for the
// texts the writer makes and for any other text, also when texts alternate or repeat.
TEST(DbXmlBlobs, DynParamTextsAreTheNodesTexts) {
    std::vector<DynRecordHeader> headers;
    // Negative zero, NaN and the largest float are here because number formatting and parsing most
    // easily lose them.
    const float zooms[] = {0.f, 2.5f, -0.f, std::numeric_limits<float>::quiet_NaN(), FLT_MAX};
    const double redvals[] = {-1.0, 0.125, DBL_MAX, -1e300};
    for (float zoom : zooms)
        for (double redval : redvals)
            for (int flags : {0, 0x21, 0x3f}) {
                DynRecordHeader h;
                h.Zoom = zoom;
                h.RedVal = redval;
                // Each flag has a byte of its own, filled from one bit: 0x21 gives 1,0,0,0,0,1 and
                // 0x3f sets all six.
                for (int k = 0; k < 6; ++k)
                    h.Flags[k] = uint8_t((flags >> k) & 1);
                headers.push_back(h);
                // Five zooms, four redvals and three flag patterns make 60 headers, each entered
                // twice in a row, so 120 in all.
                headers.push_back(h); // the same again
            }
    QStringList texts;
    for (const DynRecordHeader& h : headers) {
        DynParamXml node;
        HeaderToDynParamXml(h, node);
        // The direct writer has to match the node's text character for character, not just in
        // meaning.
        EXPECT_EQ(DynParamXmlText(h), node.ToText());
        texts << node.ToText();
    }
    // Texts the writer would not make: empty, no XML, missing or reordered fields, no line breaks,
    // a space before a number, a second closing tag, lower-case digits, and flags such as -1 or
    // 123 that do not fit in six bits.
    texts << QString() << QStringLiteral("not xml") << QStringLiteral("<DynParamXml></DynParamXml>")
          << QStringLiteral("<DynParamXml><zoom>2.5</zoom><flags>3</flags></DynParamXml>")
          << QStringLiteral("<DynParamXml><zoom>DX0000</zoom>\n<redval>MAX</redval>\n<flags>7</flags>\n"
                            "</DynParamXml>\n")
          << QStringLiteral("<DynParamXml><zoom>MAX</zoom>\n<redval>MAX</redval>\n<flags> 5</flags>\n"
                            "</DynParamXml>\n")
          << QStringLiteral("<DynParamXml><flags>-1</flags>\n<zoom>MAX</zoom>\n<redval>MAX</redval>\n"
                            "</DynParamXml>\n")
          << QStringLiteral(
                 "<DynParamXml><zoom>DX000000000000F03F</zoom>\n<redval>DX000000000000F03F</redval>\n"
                 "<flags>2</flags>\n</DynParamXml>\n</DynParamXml>\n")
          << QStringLiteral(
                 "<DynParamXml><zoom>DX000000000000f03f</zoom>\n<redval>DX00000000000000C0</redval>\n"
                 "<flags>123</flags>\n</DynParamXml>\n");
    // The second pass reads each text again after all the others, so a result wrongly carried over
    // from an earlier call would show up.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& text : texts) {
            DynParamXml node;
            // An empty text is not given to the node, so the expected header is the one a node
            // with default values yields.
            if (!text.isEmpty())
                node.FromText(text);
            DynRecordHeader expected;
            DynParamXmlToHeader(node, expected);
            // A fresh header for each text keeps values of the previous one from hiding a field
            // that was not filled.
            DynRecordHeader read;
            DynParamTextToHeader(text, read);
            EXPECT_EQ(ParamBits(read), ParamBits(expected)) << text.toStdString();
        }
    }
}
