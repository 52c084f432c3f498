/*
 * Puts one point with three cells into a fresh database in a temporary folder for each test, then
 * builds single widgets from JSON against a page that finds those cells by number. SetUp adds the
 * severity rows before the limit packs that refer to them by id. Store writes a value through a
 * cell, Build parses the JSON and gives the widget to the page, and DarkIn and ColourIn measure
 * what a grabbed picture shows.
 */
#pragma once

// A real database file with a point of wide-band cells, one of them with a limit pack over
// three severity levels, and a page that finds them by id.
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace dvtest {

// COLORREF keeps red in the low byte and blue in the third, so 0x0000FF is red. A QRgb has the two
// the other way round, so these need converting before they go to ColourIn.
constexpr COLORREF kGreen = 0x00C000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kPurple = 0x800080;

// One stored value of the cell at the program time.
inline void StoreValue(CDataCellStatic* cell, double ms, double value) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    SetRecordTimeMs(m, ms);
    SetMeasValueMain(m, value);
    std::vector<MeasValue> values{m};
    // A failed assertion returns from this function only: the test is marked failed, but its
    // caller runs on.
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
}

// Severity levels of the database: id, colour, severity.
struct SeverityLevel {
    int id;
    COLORREF color;
    int severity;
};
inline void AddSeverityLevels(DB_SQLite& db, std::initializer_list<SeverityLevel> levels) {
    // The first arg fills both %1 places, so id 3 gets the name 'L3'.
    for (const SeverityLevel& l : levels)
        ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                            "VALUES(%1, 'L%1', %2, %3);")
                                 .arg(l.id)
                                 .arg(l.color)
                                 .arg(l.severity)),
                  1);
}

class ValueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The pause hook is set for the whole program, not for this database, so TearDown has to
        // take it back.
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Point = new CBranch(nullptr, m_Root.get(), BRANCH_POINT_1D);
        m_Root->InsertChildSorted(m_Point);
        ASSERT_TRUE(m_Db.StoreBranch(m_Point));
        m_Wide = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        m_Spec = std::make_unique<CDataCellSpec>(&m_Db, m_Point);
        m_Empty = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        ASSERT_TRUE(m_Db.AddCell(m_Wide.get()));
        ASSERT_TRUE(m_Db.AddCell(m_Spec.get()));
        ASSERT_TRUE(m_Db.AddCell(m_Empty.get()));
        m_Page.cells = {{12, m_Wide.get()}, {14, m_Spec.get()}, {15, m_Empty.get()}};
        // Below 2 "Good" in green, up to 5 "Alarm" in red, above "Danger" in purple.
        AddSeverityLevels(m_Db, {{1, kGreen, 0}, {3, kRed, 2}, {4, kPurple, 3}});
        // m_Empty gets the same limits as m_Wide but no value here, which gives tests a cell with
        // limits and no reading. m_Spec gets no limits.
        for (CDataCellWideband* cell : {m_Wide.get(), m_Empty.get()}) {
            LimPackVect packs;
            // Two thresholds go with three severity ids: a value of 3 lies between 2 and 5 and so
            // belongs to id 3, the red one.
            packs.limVect.Add(
                celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 5.0}, {1, 3, 4}, k220::UnitMmPerS)
                    .release());
            cell->SetLimitPacks(packs);
        }
    }
    // GoogleTest calls this even when an assertion ended SetUp early, so the hook never reaches
    // the next test.
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // EXPECT is used because ASSERT cannot return from a function with a result. The page owns the
    // widget, so a second Build deletes the first one and leaves its pointer dangling.
    template <class Widget> Widget* Build(const std::string& json) {
        Json::Value v;
        EXPECT_TRUE(JsonParseUtf8(json, &v)) << json;
        auto* widget = new Widget(&m_Page, DvPlacement{});
        m_Page.root.reset(widget);
        EXPECT_TRUE(widget->ReadJson(v)) << json;
        return widget;
    }
    void Store(double ms, double value) { Store(m_Wide.get(), ms, value); }
    static void Store(CDataCellStatic* cell, double ms, double value) { StoreValue(cell, ms, value); }

    // Members are destroyed from the last to the first: the page with its widget, then the cells,
    // the branches, the database and at last the folder. Moving a declaration changes that order.
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellWideband> m_Wide;
    std::unique_ptr<CDataCellSpec> m_Spec;
    std::unique_ptr<CDataCellWideband> m_Empty;
    CellPage m_Page;
};

// The dark pixels' bounds within the rectangle (the black text on the white widget).
inline QRect DarkIn(const QImage& image, const QRect& within) {
    // QRect's bottom and right are the last row and column inside it, hence the <= in the loops.
    // Without a dark pixel the result is a null rectangle.
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The pixels of the colour and their bounds.
inline QRect ColourIn(const QImage& image, QRgb rgb, int* count = nullptr) {
    // Alpha is masked off on both sides, so an opaque pixel 0xFF00C000 matches 0x00C000. Without a
    // match the bounds are null and the count is 0.
    QRect bounds;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) {
                bounds |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count)
        *count = n;
    return bounds;
}

} // namespace dvtest
