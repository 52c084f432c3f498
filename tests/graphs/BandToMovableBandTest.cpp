// A band shown as the movable band overlay: key and title, both edges in the display unit,
// orders through the running speed.
#include "graphs/data/BandToMovableBand.h"
#include "graphs/overlays/MovableBand.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

std::unique_ptr<BandXml> Band(int32_t unit, double min, double max) {
    auto band = std::make_unique<BandXml>();
    band->guid = "{b-1}";
    band->name = "Shaft";
    band->unit = unit;
    band->min = min;
    band->max = max;
    return band;
}

} // namespace

TEST(BandToMovableBand, EdgesInTheDisplayUnitAndOrdersThroughTheSpeed) {
    struct Case {
        int32_t unit;
        double min, max;
        int32_t display;
        double speedHz;
        double low, high;
        int movable;
    };
    const Case cases[] = {
        {5, 0.5, 1.5, 1, 25, 12.5, 37.5, 0},                                     // orders at 25 Hz
        {5, 1, 2, 2, 25, 1500, 3000, 0},                                         // orders into RPM
        {1, 10, 20, 2, DBL_MAX, 600, 1200, 1}, {2, 600, 1200, 5, 20, 0.5, 1, 1}, // RPM into orders at 20 Hz
        {4, 60, 120, 3, DBL_MAX, 1, 2, 1},                                       // CPM into CPS
        {1, 10, 20, 1, DBL_MAX, 10, 20, 1},
    };
    for (const Case& c : cases) {
        CMovableBand overlay(nullptr, nullptr);
        const auto band = Band(c.unit, c.min, c.max);
        ASSERT_TRUE(SetOverlayFromBand(band.get(), &overlay, c.display, c.speedHz));
        EXPECT_DOUBLE_EQ(overlay.m_Low, c.low) << c.unit << "->" << c.display;
        EXPECT_DOUBLE_EQ(overlay.m_High, c.high) << c.unit << "->" << c.display;
        EXPECT_EQ(overlay.m_Movable, c.movable);
        EXPECT_EQ(overlay.m_Name, "{b-1}");
        EXPECT_EQ(overlay.m_Title, "Shaft");
    }

    // Orders without a known speed: no edge can be placed.
    CMovableBand overlay(nullptr, nullptr);
    const auto orders = Band(5, 1, 2);
    ASSERT_TRUE(BandToMovableBand(orders.get(), &overlay, 1, DBL_MAX));
    EXPECT_EQ(overlay.m_Low, DBL_MAX);
    EXPECT_EQ(overlay.m_High, DBL_MAX);

    EXPECT_FALSE(BandToMovableBand(nullptr, &overlay, 1, 25));
    EXPECT_FALSE(BandToMovableBand(orders.get(), nullptr, 1, 25));
}
