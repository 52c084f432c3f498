/*
 * Builds a small plant in a temporary SQLite file and a page that hands its cells to trend widgets
 * by id. A test adds cells, stores values in them, builds a widget from JSON, lets it read, and
 * paints it into an image whose pixels are then probed. Cells must be added before the widget that
 * names them is built, since their ids are looked up through the page. Teardown runs the other
 * way: the widget goes before the cells.
 */
#pragma once

// A page of the test's own size over a real database file: static cells with stored values
// and limits, found by the ids the test gives them; the colours found around a point.
#include "dataviewer/layout/DvCellGetter.h"

#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/model/CellTestSupport.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace dvtrendtest {

constexpr double kDay = 86400000.0;

class Page : public dvtest::TestPage, public DVICellGetter {
public:
    Page(int w, int h) : TestPage(w, h) {}
    CDataCell* GetCellById(int32_t id) override {
        const auto it = cells.find(id);
        return it == cells.end() ? nullptr : it->second;
    }
    std::map<int32_t, CDataCell*> cells;
};

// Whether a pixel of the colour lies within r pixels of the point.
inline bool ColorNear(const QImage& image, int x, int y, QRgb color, int r = 1) {
    // With r = 1 nine pixels are tried, which absorbs the rounding of a computed position. Pixels
    // outside the image are skipped and alpha is masked off.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                (image.pixel(px, py) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
        }
    return false;
}

// COLORREF 0x00BBGGRR as the image's RGB.
constexpr QRgb Rgb(uint32_t colorref) {
    // 0x0000FF has 255 in its lowest byte and so becomes qRgb(255, 0, 0), a pure red.
    return qRgb(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

class PlantFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The pause of the schema upgrade is replaced by an empty function so that tests do not
        // wait; TearDown puts the default back.
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Point = new CBranch(nullptr, m_Root.get(), BRANCH_POINT_1D);
        m_Root->InsertChildSorted(m_Point);
        ASSERT_TRUE(m_Db.StoreBranch(m_Point));
    }
    void TearDown() override {
        // The widget works on raw cell pointers, so it is destroyed while the cells still exist.
        m_Page.root.reset();
        m_Cells.clear();
        SetSchemaPauseFunction(nullptr);
    }
    template <class Cell> Cell* AddCell(int32_t id, const k220::PhysicalUnit& unit) {
        auto cell = std::make_unique<Cell>(&m_Db, m_Point);
        EXPECT_TRUE(m_Db.AddCell(cell.get()));
        cell->SetUnit(unit);
        Cell* raw = cell.get();
        m_Page.cells[id] = raw;
        m_Cells.push_back(std::move(cell));
        return raw;
    }
    static MeasValue Value(double ms, double value) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, ms);
        SetMeasValueMain(m, value);
        return m;
    }
    // n values from `from` to `to` evenly in time, rising linearly from a to b.
    static void StoreRamp(CDataCellStatic* cell, double from, double to, int n, double a, double b) {
        std::vector<MeasValue> values;
        for (int i = 0; i < n; ++i) {
            // k runs from 0 to 1. Three values from time 0 to 10 and from 2 to 6 give (0, 2), (5,
            // 4) and (10, 6). With n = 1 it stays 0, which avoids dividing by zero.
            const double k = n > 1 ? double(i) / (n - 1) : 0;
            values.push_back(Value(from + k * (to - from), a + k * (b - a)));
        }
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    }
    // The widget of an earlier call is destroyed here, so pointers to it must not be used
    // afterwards. The new one has its settings but has read no values; the test calls UpdateData
    // for that.
    template <class Widget> Widget* Build(const std::string& json) {
        Json::Value v;
        EXPECT_TRUE(JsonParseUtf8(json, &v)) << json;
        m_Page.root.reset();
        auto* widget = new Widget(&m_Page, DvPlacement{});
        m_Page.root.reset(widget);
        EXPECT_TRUE(widget->ReadJson(v)) << json;
        return widget;
    }
    static QImage Paint(QWidget* w) {
        w->show();
        QApplication::processEvents();
        return w->grab().toImage();
    }

    // Declared ahead of the database, the folder is destroyed after it, when the file is no longer
    // in use.
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Point = nullptr;
    std::vector<std::unique_ptr<CDataCell>> m_Cells;
    Page m_Page{640, 400};
};

} // namespace dvtrendtest

namespace dvtest {
// QRect's right and bottom are the last pixels inside it, hence the <=; a rectangle of height 1
// counts one row.
inline int CountColorIn(const QImage& image, const QRect& rect, QRgb color) {
    int n = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++n;
    return n;
}
inline int CountColorOf(const QImage& image, QRgb color) {
    return CountColorIn(image, image.rect(), color);
}
} // namespace dvtest
