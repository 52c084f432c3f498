// Labels between a cell's stored records and the movable overlays of a graph: which stored
// labels each graph kind shows (read from a real file), the unit, frequency, time, decibel and
// probe-plane conversions both ways, the copy of a whole label, and the rows of floating labels
// (laid out, drawn and probed).
#include "GraphDataFixture.h"
#include "OverlayTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "graphs/common/OrbitProbeTransform.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>

using k220::PhysicalUnit;
using platform::ui::RECT;

namespace {

// The overlays a call made, freed with the list.
struct OverlayList {
    ~OverlayList() {
        for (CMovableLabel* l : items)
            delete l;
    }
    std::set<QString> Guids() const {
        std::set<QString> guids;
        for (const CMovableLabel* l : items)
            guids.insert(l->m_Identity);
        return guids;
    }
    const CMovableLabel* Find(const QString& guid) const {
        for (const CMovableLabel* l : items)
            if (l->m_Identity == guid)
                return l;
        return nullptr;
    }
    std::vector<CMovableLabel*> items;
};

Label* AddLabel(Labels& list, const QString& guid, int graphType, const PhysicalUnit& unitY, double y,
                int axeXUnit = 1, double x = 25.0) {
    auto* l = new Label;
    l->guid = guid;
    l->graphType = graphType;
    l->type = CMovableLabel::kUserLabel;
    l->displayPart = CMovableLabel::kShowAll;
    l->text = QStringLiteral("note ") + guid;
    l->text_posX = x;
    l->link_posX = x;
    l->text_posY = y * 2;
    l->link_posY = y;
    l->axeXUnit = axeXUnit;
    l->_unitX = k220::UnitHz;
    l->unitY = unitY;
    list.vLabels.Add(l);
    return l;
}

// A probe pair at 30 and 120 degrees, with the orbit record's formulas.
class RotatingProbes : public OrbitProbeTransform {
public:
    void ConvertAbToXy(double a, double b, double& x, double& y) override {
        const double s = std::sin(m_A - m_B);
        x = (b * std::cos(m_A) - a * std::cos(m_B)) / s;
        y = (a * std::sin(m_B) - b * std::sin(m_A)) / s;
    }
    void ConvertXyToAb(double x, double y, double& a, double& b) override {
        a = -(x * std::sin(m_A) + y * std::cos(m_A));
        b = -(x * std::sin(m_B) + y * std::cos(m_B));
    }

private:
    double m_A = 30.0 * std::numbers::pi / 180.0;
    double m_B = 120.0 * std::numbers::pi / 180.0;
};

class LabelConversionFileTest : public graphtest::GraphDbTest {
protected:
    // The record's labels as a reopened file gives them back.
    bool ReadAfterReopening(CDataCell* cell, int32_t record, Labels& stored) {
        const int32_t cellId = cell->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        CDataCell* again = m_Db->FindCell(cellId);
        return again && m_Db->ReadLabels(again, record, &stored);
    }
};

// Stored in a real file, read back after reopening, then shown by each creator.
TEST_F(LabelConversionFileTest, EachGraphKindShowsItsOwnAndTheCommonLabelsAndSkipsWhatDoesNotConvert) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    const int32_t record = Store(cell, At(0));
    {
        Labels labels;
        AddLabel(labels, QStringLiteral("every"), 0, k220::UnitMmPerS, 2.0);
        AddLabel(labels, QStringLiteral("kind3"), 3, k220::UnitMmPerS, 3.0);
        AddLabel(labels, QStringLiteral("degrees"), 0, k220::UnitCelsius, 40.0);
        AddLabel(labels, QStringLiteral("degrees3"), 3, k220::UnitCelsius, 50.0);
        AddLabel(labels, QStringLiteral("kind3rpm"), 3, k220::UnitMmPerS, 4.0, 2);
        ASSERT_TRUE(m_Db->WriteLabels(cell, record, &labels));
    }
    Labels stored;
    ASSERT_TRUE(ReadAfterReopening(cell, record, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 5);
    const QString before = stored.ToText();

    overlay_test::RecordingOwner owner;
    RotatingProbes probes;
    using Creator = std::function<bool(std::vector<CMovableLabel*>*, int kind)>;
    const PhysicalUnit ips = k220::UnitIps;
    const std::map<std::string, Creator> creators = {
        {"nstat",
         [&](auto* out, int k) { return CreateNStatLabels(&stored, out, &owner, k220::UnitHz, ips, k); }},
        {"nstat y", [&](auto* out, int k) { return CreateNStatLabels(&stored, out, &owner, ips, k); }},
        {"dyn", [&](auto* out, int k) { return CreateDynLabels(&stored, out, &owner, ips, k); }},
        {"polar", [&](auto* out, int k) { return CreatePolarLabels(&stored, out, &owner, ips, k, &probes); }},
        {"spectrum",
         [&](auto* out, int k) { return CreateSpectrumLabels(&stored, out, &owner, 2, ips, 25, k, 1); }},
        {"time", [&](auto* out, int k) { return CreateTimeLabels(&stored, out, &owner, 1, ips, k); }},
    };
    const std::set<QString> onKind1{QStringLiteral("every")};
    const std::set<QString> onKind3{QStringLiteral("every"), QStringLiteral("kind3"),
                                    QStringLiteral("kind3rpm")};
    for (const auto& [name, create] : creators) {
        OverlayList kind1, kind3;
        EXPECT_TRUE(create(&kind1.items, 1)) << name;
        EXPECT_TRUE(create(&kind3.items, 3)) << name;
        EXPECT_EQ(kind1.Guids(), onKind1) << name;
        EXPECT_EQ(kind3.Guids(), onKind3) << name;
        EXPECT_FALSE(create(nullptr, 1)) << name;
    }

    // The trend takes exactly its kind on its X code, and keeps a label it cannot convert.
    OverlayList trend;
    ASSERT_TRUE(CreateStatTrendLabels(&stored, &trend.items, &owner, 1, ips, 3));
    EXPECT_EQ(trend.Guids(), (std::set<QString>{QStringLiteral("kind3"), QStringLiteral("degrees3")}));
    EXPECT_DOUBLE_EQ(trend.Find(QStringLiteral("degrees3"))->m_LinkY, 50.0);
    EXPECT_NEAR(trend.Find(QStringLiteral("kind3"))->m_LinkY, 3.0 / 25.4, 1e-12);
    EXPECT_NE(dynamic_cast<const CMovableLabelStat*>(trend.items.front()), nullptr);
    EXPECT_EQ(static_cast<const CMovableLabelStat*>(trend.items.front())->m_pOwner, &owner);

    // The spectrum's X went from Hz to RPM; nothing of the stored list changed.
    OverlayList spectrum;
    ASSERT_TRUE(CreateSpectrumLabels(&stored, &spectrum.items, &owner, 2, ips, 25, 3, 1));
    EXPECT_DOUBLE_EQ(spectrum.Find(QStringLiteral("every"))->m_LinkX, 1500.0);
    EXPECT_DOUBLE_EQ(spectrum.Find(QStringLiteral("kind3rpm"))->m_LinkX, 25.0);
    EXPECT_EQ(stored.ToText(), before);
    EXPECT_FALSE(CreateDynLabels(nullptr, &spectrum.items, &owner, ips, 1));
}

// A user's label typed on two lines (the dialog gives CR LF) is stored in a real file and read
// back after reopening: the file's text keeps only the CR (its reader drops every LF), which the
// drawing takes as a line end (LabelLinesTest below).
TEST_F(LabelConversionFileTest, ALabelOnTwoLinesKeepsItsLineEndAfterReopening) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    const int32_t record = Store(cell, At(0));
    {
        Labels labels;
        AddLabel(labels, QStringLiteral("two"), 0, k220::UnitMmPerS, 2.0)->text =
            QStringLiteral("upper\r\nlower");
        ASSERT_TRUE(m_Db->WriteLabels(cell, record, &labels));
    }
    Labels stored;
    ASSERT_TRUE(ReadAfterReopening(cell, record, stored));
    overlay_test::RecordingOwner owner;
    OverlayList reopened;
    ASSERT_TRUE(CreateSpectrumLabels(&stored, &reopened.items, &owner, 1, k220::UnitMmPerS, 25, 1, 1));
    ASSERT_EQ(reopened.items.size(), 1u);
    EXPECT_EQ(reopened.items.front()->m_Text, QStringLiteral("upper\rlower"));
}

TEST(LabelConversionTest, ADecibelAxisShowsTheLevelAndTheWriterStoresTheLinearValueAgain) {
    Labels stored;
    AddLabel(stored, QStringLiteral("level"), 0, k220::UnitMPerS2, 1e-3);
    AddLabel(stored, QStringLiteral("zero"), 0, k220::UnitMPerS2, 0.0);
    overlay_test::RecordingOwner owner;
    OverlayList shown;
    ASSERT_TRUE(CreateSpectrumLabels(&stored, &shown.items, &owner, 1, k220::UnitMPerS2, 25, 1, 3));
    // No level of 0: that label stays out.
    ASSERT_EQ(shown.Guids(), std::set<QString>{QStringLiteral("level")});
    const CMovableLabel* overlay = shown.items.front();
    EXPECT_NEAR(overlay->m_LinkY, 60.0, 1e-9);
    EXPECT_NEAR(overlay->m_TextY, 20.0 * std::log10(2e-3 / 1e-6), 1e-9);

    Label back;
    ASSERT_TRUE(
        LabelFromOverlaySpectrum(overlay, &back, 7, 9, k220::UnitMPerS2, k220::UnitMPerS2, 1, 1, 25, 3));
    EXPECT_NEAR(back.link_posY, 1e-3, 1e-15);
    EXPECT_NEAR(back.text_posY, 2e-3, 1e-15);
    EXPECT_EQ(back.itemId, 7);
    EXPECT_EQ(back.recordId, 9);
}

// One row of the round trip: an overlay in display units, written to a label in the stored
// units and turned back into an overlay by the matching creator.
struct RoundTrip {
    const char* name;
    std::function<bool(const CMovableLabel*, Label*)> write;
    std::function<bool(const Labels*, std::vector<CMovableLabel*>*)> create;
    int32_t axeXUnit;
    double value;
};

TEST(LabelConversionTest, EveryWriterAndItsCreatorGiveTheOverlayBackAndChangeTheStoredUnits) {
    overlay_test::RecordingOwner owner;
    RotatingProbes probes;
    const PhysicalUnit um = k220::UnitMicrometre;
    const PhysicalUnit ips = k220::UnitIps;
    const PhysicalUnit mmps = k220::UnitMmPerS;
    const PhysicalUnit g = k220::UnitG;
    const PhysicalUnit a = k220::UnitMPerS2;
    const std::vector<RoundTrip> rows = {
        {"xy",
         [&](auto* o, Label* l) {
             return LabelFromOverlayXY(o, l, 1, 2, ips, mmps, k220::UnitRpm, k220::UnitHz);
         },
         [&](auto* s, auto* out) { return CreateNStatLabels(s, out, &owner, k220::UnitRpm, ips, 4); }, 0, -1},
        {"same unit",
         [&](auto* o, Label* l) { return LabelFromOverlaySameUnit(o, l, 1, 2, um, k220::UnitMil); },
         [&](auto* s, auto* out) { return CreateDynLabels(s, out, &owner, um, 4); }, 0, 0},
        {"polar",
         [&](auto* o, Label* l) { return LabelFromOverlayPolar(o, l, 1, 2, um, k220::UnitMil, &probes); },
         [&](auto* s, auto* out) { return CreatePolarLabels(s, out, &owner, um, 4, &probes); }, 0, 0},
        {"spectrum",
         [&](auto* o, Label* l) { return LabelFromOverlaySpectrum(o, l, 1, 2, a, g, 2, 1, 24.5, 3); },
         [&](auto* s, auto* out) { return CreateSpectrumLabels(s, out, &owner, 2, a, 24.5, 4, 3); }, 1, 0},
        {"same x code",
         [&](auto* o, Label* l) { return LabelFromOverlaySameXCode(o, l, 1, 2, mmps, ips, 6, 6); },
         [&](auto* s, auto* out) { return CreateStatTrendLabels(s, out, &owner, 6, mmps, 4); }, 6, -1},
        {"time", [&](auto* o, Label* l) { return LabelFromOverlayTime(o, l, 1, 2, mmps, ips, 1, 2); },
         [&](auto* s, auto* out) { return CreateTimeLabels(s, out, &owner, 1, mmps, 4); }, 2, 0},
    };
    for (const RoundTrip& row : rows) {
        CMovableLabelDyn overlay(&owner);
        overlay.Setup(QStringLiteral("g-1"), QStringLiteral("bearing"), 1234.5, 47.25, 987.125, 31.5,
                      CMovableLabel::kShowBox, CMovableLabel::kUserLabel, 4);
        Labels stored;
        auto* label = new Label;
        ASSERT_TRUE(row.write(&overlay, label)) << row.name;
        stored.vLabels.Add(label);
        EXPECT_EQ(label->axeXUnit, row.axeXUnit) << row.name;
        EXPECT_EQ(label->value, row.value) << row.name;
        EXPECT_EQ(label->isBranch, 0) << row.name;
        EXPECT_EQ(label->guid, QStringLiteral("g-1")) << row.name;
        // The stored positions are not the shown ones: the units did change.
        EXPECT_NE(label->link_posY, 31.5) << row.name;

        // Through the stored XML text, as a cell keeps it.
        Labels reread;
        reread.FromText(stored.ToText());
        OverlayList back;
        ASSERT_TRUE(row.create(&reread, &back.items)) << row.name;
        ASSERT_EQ(back.items.size(), 1u) << row.name;
        const CMovableLabel* o = back.items.front();
        const auto near = [](double got, double want) {
            return std::abs(got - want) <= 1e-9 * std::abs(want);
        };
        EXPECT_TRUE(near(o->m_TextX, 1234.5)) << row.name << " " << o->m_TextX;
        EXPECT_TRUE(near(o->m_TextY, 47.25)) << row.name << " " << o->m_TextY;
        EXPECT_TRUE(near(o->m_LinkX, 987.125)) << row.name << " " << o->m_LinkX;
        EXPECT_TRUE(near(o->m_LinkY, 31.5)) << row.name << " " << o->m_LinkY;
        EXPECT_EQ(o->m_Text, QStringLiteral("bearing")) << row.name;
        EXPECT_EQ(o->m_DisplayPart, CMovableLabel::kShowBox) << row.name;
        EXPECT_EQ(o->m_GraphType, 4) << row.name;
        EXPECT_FALSE(row.write(nullptr, label)) << row.name;
        EXPECT_FALSE(row.write(&overlay, nullptr)) << row.name;
    }
}

TEST(LabelConversionTest, WritersKeepTheXOfALineAndTheSameXCodeWriterRefusesAnotherCode) {
    overlay_test::RecordingOwner owner;
    CMovableLabelDyn overlay(&owner);
    overlay.Setup(QStringLiteral("t"), QStringLiteral("x"), 120.0, 5.0, 100.0, 4.0, 1, 1, 2);

    // A time line's X is time: a change of the value unit leaves it.
    Label line;
    ASSERT_TRUE(LabelFromOverlaySameUnit(&overlay, &line, 3, 4, k220::UnitMicrometre, k220::UnitMillimetre));
    EXPECT_DOUBLE_EQ(line.link_posX, 100.0);
    EXPECT_DOUBLE_EQ(line.link_posY, 0.004);
    EXPECT_TRUE(k220::UnitsEqual(line.unitY, k220::UnitMillimetre));

    Label kept;
    kept.guid = QStringLiteral("stays");
    kept.text_posY = 9.0;
    kept.axeXUnit = 4;
    const QString before = kept.ToText();
    EXPECT_FALSE(LabelFromOverlaySameXCode(&overlay, &kept, 3, 4, k220::UnitIps, k220::UnitIps, 4, 5));
    EXPECT_EQ(kept.ToText(), before);

    // Without the orbit record there is no probe plane to store into.
    EXPECT_FALSE(LabelFromOverlayPolar(&overlay, &kept, 3, 4, k220::UnitIps, k220::UnitIps, nullptr));
    EXPECT_EQ(kept.ToText(), before);
}

TEST(LabelConversionTest, CopyLabelPropertiesCopiesEveryKeyWithTheXUnit) {
    Labels list;
    Label* source = AddLabel(list, QStringLiteral("src"), 5, k220::UnitIps, 1.5, 3, 7.25);
    source->isBranch = 1;
    source->itemId = 11;
    source->recordId = 12;
    source->type = 2;
    source->displayPart = 2;
    source->_unitX = k220::UnitCpm;
    source->value = 8.5;
    Label destination;
    ASSERT_TRUE(CopyLabelProperties(source, &destination));
    EXPECT_EQ(destination.ToText(), source->ToText());
    EXPECT_TRUE(k220::UnitsEqual(destination._unitX, k220::UnitCpm));
    EXPECT_FALSE(CopyLabelProperties(nullptr, &destination));
    EXPECT_FALSE(CopyLabelProperties(source, nullptr));
}

class FloatingLabelTest : public overlay_test::OverlayFixture {
protected:
    CMovableLabel* Make(const QString& guid, const QString& text, double anchorX) {
        labels.push_back(std::make_unique<CMovableLabelDyn>(&owner));
        labels.back()->Setup(guid, text, 0, 0, anchorX, 2.0, CMovableLabel::kShowAll,
                             CMovableLabel::kPlacedLabel, 1);
        return labels.back().get();
    }
    overlay_test::RecordingOwner owner;
    std::vector<std::unique_ptr<CMovableLabel>> labels;
    // X values 0 .. 100 over the plot's width, Y values 0 .. 10 upwards over its height.
    RECT plot{40, 20, 560, 300};
    CLinearTransform x{0, 100, 40, 560};
    CLinearTransform y{0, 10, 300, 20};
    CScale xScale{0, 100};
};

TEST_F(FloatingLabelTest, TwoGuidsMakeTwoRowsTheSecondBelowTheFirstsLowestBottomByTheHorizontalSpacing) {
    CMovableLabel* b2 = Make(QStringLiteral("B"), QStringLiteral("2x"), 70);
    CMovableLabel* a3 = Make(QStringLiteral("A"), QStringLiteral("3x running speed"), 60);
    CMovableLabel* a1 = Make(QStringLiteral("A"), QStringLiteral("1x"), 10);
    CMovableLabel* b1 = Make(QStringLiteral("B"), QStringLiteral("BPFO\nouter race"), 30);
    CMovableLabel* a2 = Make(QStringLiteral("A"), QStringLiteral("2x"), 20);
    std::vector<CMovableLabel*> list{b2, a3, a1, b1, a2};
    const QSize spacing(7, 10);
    ASSERT_TRUE(ArrangeFloatingLabels(&list, &x, &y, &plot, spacing, &xScale, 0));

    // Group A comes first (its first anchor is further left), each group by anchor.
    EXPECT_EQ(list, (std::vector<CMovableLabel*>{a1, a2, a3, b1, b2}));
    const auto pixelX = [&](const CMovableLabel* l) { return int(std::lround(x.Transform(l->m_TextX))); };
    const auto pixelY = [&](const CMovableLabel* l) { return int(std::lround(y.Transform(l->m_TextY))); };
    int left = plot.left + 7;
    for (CMovableLabel* l : {a1, a2, a3}) {
        EXPECT_EQ(pixelX(l), left);
        EXPECT_EQ(pixelY(l), plot.top + 10);
        EXPECT_EQ(l->m_RowIndex, 0);
        EXPECT_EQ(l->m_GroupIndex, 0);
        EXPECT_EQ(l->m_DisplayPart, CMovableLabel::kShowBox);
        left += l->m_BoxWidth + 7;
    }
    const int lowest = plot.top + 10 + std::max({a1->m_BoxHeight, a2->m_BoxHeight, a3->m_BoxHeight});
    EXPECT_EQ(pixelX(b1), plot.left + 7);
    EXPECT_EQ(pixelX(b2), plot.left + 7 + b1->m_BoxWidth + 7);
    for (CMovableLabel* l : {b1, b2}) {
        EXPECT_EQ(pixelY(l), lowest + 7);
        EXPECT_EQ(l->m_RowIndex, 1);
        EXPECT_EQ(l->m_GroupIndex, 1);
        // The last row's labels show their link, being inside the X scale.
        EXPECT_EQ(l->m_DisplayPart, CMovableLabel::kShowAll);
    }

    // Drawn: each box's frame lies where the rows put it.
    overlay_test::Canvas canvas(600, 320);
    for (CMovableLabel* l : list)
        l->Draw(canvas.dc.get(), &x, &y, &plot);
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "graphs-floating-label-rows.png");
    for (CMovableLabel* l : list) {
        const QPoint corner(pixelX(l), pixelY(l));
        EXPECT_TRUE(overlay_test::AnyInk(image, corner.x() + 2, corner.y() - 1,
                                         corner.x() + l->m_BoxWidth - 2, corner.y() + 1))
            << l->m_Text.toStdString();
    }
    // The gap between the rows stays empty under the first label.
    EXPECT_FALSE(
        overlay_test::AnyInk(image, pixelX(a1) + 2, lowest + 2, pixelX(a1) + a1->m_BoxWidth - 2, lowest + 5));
}

TEST_F(FloatingLabelTest, RowsWrapAtThePlotsRightEdgeAndTheRotationPutsAnotherRowLast) {
    CMovableLabel* a1 = Make(QStringLiteral("A"), QStringLiteral("first of a long row"), 10);
    CMovableLabel* a2 = Make(QStringLiteral("A"), QStringLiteral("second of a long row"), 20);
    CMovableLabel* b1 = Make(QStringLiteral("B"), QStringLiteral("outside"), 150);
    std::vector<CMovableLabel*> list{a1, a2, b1};
    // Room for one long label a row.
    plot.right = plot.left + a1->m_BoxWidth + a2->m_BoxWidth / 2 + 14;
    x = CLinearTransform(0, 100, plot.left, plot.right);
    ASSERT_TRUE(ArrangeFloatingLabels(&list, &x, &y, &plot, QSize(7, 10), &xScale, 1));
    // Rows a1 | a2 | b1, rotated by one: a2, b1, a1.
    EXPECT_EQ(a2->m_RowIndex, 0);
    EXPECT_EQ(b1->m_RowIndex, 1);
    EXPECT_EQ(a1->m_RowIndex, 2);
    EXPECT_NEAR(x.Transform(a2->m_TextX), plot.left + 7, 1e-9);
    EXPECT_NEAR(y.Transform(a2->m_TextY), plot.top + 10, 1e-9);
    EXPECT_NEAR(y.Transform(a1->m_TextY), plot.top + 10 + a2->m_BoxHeight + 7 + b1->m_BoxHeight + 7, 1e-9);
    // a1 is last and inside the scale; b1's anchor lies outside it.
    EXPECT_EQ(a1->m_DisplayPart, CMovableLabel::kShowAll);
    EXPECT_EQ(a2->m_DisplayPart, CMovableLabel::kShowBox);
    EXPECT_EQ(b1->m_DisplayPart, CMovableLabel::kShowBox);
    EXPECT_FALSE(ArrangeFloatingLabels(&list, &x, nullptr, &plot, QSize(7, 10), &xScale, 0));
    EXPECT_FALSE(ArrangeFloatingLabels(nullptr, &x, &y, &plot, QSize(7, 10), &xScale, 0));
}

using LabelLinesTest = overlay_test::OverlayFixture;

// A label's lines end at CR LF (as typed), at a lone CR (as a reopened file gives it) and at LF:
// each is drawn on two lines, its box two lines high.
TEST_F(LabelLinesTest, ALabelOnTwoLinesIsDrawnOnTwoLinesWhateverItsLineEnds) {
    CMovableLabel oneLine;
    oneLine.Setup(QStringLiteral("one"), QStringLiteral("upper"), 0, 0, 0, 0, CMovableLabel::kShowBox,
                  CMovableLabel::kUserLabel, 1);
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"cr", QStringLiteral("upper\rlower")},
        {"crlf", QStringLiteral("upper\r\nlower")},
        {"lf", QStringLiteral("upper\nlower")},
    };
    CLinearTransform x{0, 100, 0, 200};
    CLinearTransform y{0, 10, 100, 0};
    const RECT plot{0, 0, 200, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMovableLabel label;
        label.Setup(QStringLiteral("two"), c.text, 10, 8, 10, 8, CMovableLabel::kShowBox,
                    CMovableLabel::kUserLabel, 1);
        // The box holds two lines: twice the text height of one, within its margins of 4.
        constexpr int kMargin = 4;
        const int lineHeight = oneLine.m_BoxHeight - 2 * kMargin;
        EXPECT_GE(label.m_BoxHeight - 2 * kMargin, 2 * lineHeight - 2);
        EXPECT_LE(label.m_BoxWidth, oneLine.m_BoxWidth + 2);
        overlay_test::Canvas canvas(200, 100);
        ASSERT_EQ(label.Draw(canvas.dc.get(), &x, &y, &plot), 1);
        const QImage& image = canvas.Done();
        overlay_test::SaveArtefact(image, (std::string("graphs-label-two-lines-") + c.name + ".png").c_str());
        const int left = int(std::lround(x.Transform(10)));
        const int top = int(std::lround(y.Transform(8)));
        // Ink in the first line's band and in the second's, inside the box's frame; the second
        // band begins below where a one-line box's frame and shadow end.
        const int right = left + label.m_BoxWidth - kMargin;
        EXPECT_TRUE(overlay_test::AnyInk(image, left + kMargin, top + kMargin, right,
                                         top + kMargin + lineHeight - 1));
        EXPECT_TRUE(overlay_test::AnyInk(image, left + kMargin, top + 2 * kMargin + lineHeight + 3, right,
                                         top + kMargin + 2 * lineHeight - 2));
    }
}

} // namespace
