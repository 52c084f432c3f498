// The online page's per-unit value items: typed lists, their names and texts, and the pick of
// a value for a cell's unit.
#include "dialogs/cell/OnlinePageItems.h"
#include "../app/ModalDriver.h"
#include "../core/LocaleTestSupport.h"
#include "controls/PropertyGridCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

namespace {

using k220::UnitG;
using k220::UnitIps;
using k220::UnitMmPerS;

class OnlineItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Window = std::make_unique<QWidget>();
        m_Window->resize(400, 300);
        // The grid is built as a child of the window, so the window has to exist first. The
        // fixture keeps a plain pointer and doesn't delete the grid itself.
        m_Grid = new CPropertyGridCtrl({0, 0, 380, 280}, m_Window.get(), 1, 0.4, 0.4);
    }
    // The item's edit as the user ends it; the message box it must show answered.
    modaltest::BoxSeen Type(IPropertyItem& item, const QString& text, bool box = false) {
        modaltest::BoxSeen seen;
        // The answer is prepared before the text is set, since a modal box would hold up
        // SetValueText. Without the flag nothing is prepared and shown keeps its initial value.
        if (box)
            modaltest::AnswerNextBox(seen, nullptr);
        item.SetValueText(text);
        QApplication::processEvents();
        return seen;
    }
    CUnitValuesProperty* Abs(const UnitValueList& list) {
        // The list goes in as the start value, with 0 to 1e7 as the bounds of an entry.
        auto* item = new CUnitValuesProperty(m_Grid, QStringLiteral("Threshold of Interest"), list, 0.0, 1e7);
        m_Grid->AddItemWithId(item, 46, 1, QString());
        return item;
    }

    // As a member it sets the English settings before SetUp runs and holds them until after
    // TearDown, so decimal points are read the same on every machine.
    const ScopedRegionalSettings m_English{EnglishSettings()};
    std::unique_ptr<QWidget> m_Window;
    CPropertyGridCtrl* m_Grid = nullptr;
};

TEST_F(OnlineItemsTest, AOneUnitItemTakesEveryTypedValueIntoItsUnit) {
    CUnitValuesProperty* item = Abs({{UnitMmPerS, 1.0}});
    EXPECT_EQ(item->GetName(), "Threshold of Interest [mm/s]");
    {
        // German settings last just for this block: the comma in "2,5" is read as a decimal sign,
        // giving 2.5, and the English settings apply again after the brace.
        const ScopedRegionalSettings german{GermanSettings()};
        EXPECT_FALSE(Type(*item, "2,5").shown);
    }
    ASSERT_EQ(item->GetValues().size(), 1u);
    EXPECT_DOUBLE_EQ(item->GetValues()[0].value, 2.5);
    // With one unit in the item, a typed unit isn't taken over: "g:3" becomes 3 in mm/s, with no
    // conversion.
    EXPECT_FALSE(Type(*item, "g:3").shown);
    ASSERT_EQ(item->GetValues().size(), 1u);
    EXPECT_TRUE(k220::UnitsEqual(item->GetValues()[0].unit, UnitMmPerS));
    EXPECT_DOUBLE_EQ(item->GetValues()[0].value, 3.0);
    // A list typed into a one-unit item leaves one value, the last.
    Type(*item, "1;2");
    ASSERT_EQ(item->GetValues().size(), 1u);
    EXPECT_DOUBLE_EQ(item->GetValues()[0].value, 2.0);
    EXPECT_EQ(item->GetText(), "2");
}

TEST_F(OnlineItemsTest, ATypedListReplacesTheListAndBadUnitsChangeNothing) {
    CUnitValuesProperty* item = Abs({{UnitMmPerS, 0.5}, {UnitG, 0.02}});
    EXPECT_EQ(item->GetName(), "Threshold of Interest");
    EXPECT_EQ(item->GetText(), "mm/s:0.5;g:0.02");
    Type(*item, "mm/s:1;g:2");
    ASSERT_EQ(item->GetValues().size(), 2u);
    EXPECT_DOUBLE_EQ(item->GetValues()[0].value, 1.0);
    EXPECT_DOUBLE_EQ(item->GetValues()[1].value, 2.0);

    // The whole input is refused on an unknown unit, so the text and both entries from the
    // previous edit remain.
    const modaltest::BoxSeen bad = Type(*item, "furlong:1", true);
    EXPECT_TRUE(bad.shown);
    EXPECT_EQ(bad.text, "'furlong' is not a valid input");
    EXPECT_EQ(bad.caption, "Warning");
    EXPECT_EQ(bad.icon, QMessageBox::Warning);
    EXPECT_EQ(item->GetText(), "mm/s:1;g:2");
    ASSERT_EQ(item->GetValues().size(), 2u);

    // Here the unit is known and the number isn't, which gives a different message but also leaves
    // the list alone.
    const modaltest::BoxSeen notNumber = Type(*item, "mm/s:x", true);
    EXPECT_EQ(notNumber.text, "Invalid value");
    EXPECT_EQ(item->GetValues().size(), 2u);

    // Down to one entry, the item moves the unit from the text into its name; clearing the list
    // below removes it from there too.
    Type(*item, "mm/s:1");
    ASSERT_EQ(item->GetValues().size(), 1u);
    EXPECT_EQ(item->GetName(), "Threshold of Interest [mm/s]");

    Type(*item, "");
    EXPECT_TRUE(item->GetValues().empty());
    EXPECT_EQ(item->GetName(), "Threshold of Interest");
    EXPECT_EQ(item->GetText(), "");
}

TEST_F(OnlineItemsTest, ARelativeItemKeepsItsMixedEntryWhenConfirmedUnchanged) {
    auto* item = new CRelUnitValuesProperty(m_Grid, QStringLiteral("Relative Significant Change"),
                                            {{UnitMmPerS, 0.05}, {UnitG, kMixedUnitValue}}, 0.0, 1e7);
    m_Grid->AddItemWithId(item, 45, 1, QString());
    EXPECT_EQ(item->GetName(), "Relative Significant Change [%]");
    EXPECT_EQ(item->GetText(), "mm/s:5;g:< Various >");
    // The displayed text must read back without loss: 5 % returns to the fraction 0.05, and the
    // mixed text to its marker value instead of being refused as no number.
    EXPECT_FALSE(Type(*item, item->GetText()).shown);
    ASSERT_EQ(item->GetValues().size(), 2u);
    EXPECT_DOUBLE_EQ(item->GetValues()[0].value, 0.05);
    EXPECT_EQ(item->GetValues()[1].value, kMixedUnitValue);
    EXPECT_EQ(item->GetText(), "mm/s:5;g:< Various >");
}

TEST(OnlineUnitValues, PickValueForUnitTakesTheFirstConvertibleEntry) {
    struct Case {
        UnitValueList list;
        k220::PhysicalUnit unit;
        bool ok;
        double value;
    } const cases[] = {
        {{{UnitIps, 0.1}, {UnitMmPerS, 2.0}}, UnitMmPerS, true, 2.54},
        {{{UnitMmPerS, kMixedUnitValue}, {UnitG, 1.0}}, UnitG, true, 1.0},
        {{{UnitMmPerS, kMixedUnitValue}, {UnitG, 1.0}}, UnitMmPerS, false, kMixedUnitValue},
        {{{UnitG, 1.0}}, UnitMmPerS, false, -7.0},
    };
    for (const Case& c : cases) {
        // The start value of -7 shows whether the call wrote anything. The first case takes 0.1
        // in/s as 2.54 mm/s although an exact mm/s entry follows, so order beats an equal unit. A
        // mixed entry returns false but still hands out its marker; without a convertible entry
        // the -7 stays.
        double value = -7.0;
        EXPECT_EQ(PickValueForUnit(c.list, c.unit, value), c.ok);
        EXPECT_NEAR(value, c.value, 1e-12);
    }
}

TEST(OnlineUnitValues, FormatsOfAbsoluteAndRelativeLists) {
    const ScopedRegionalSettings english{EnglishSettings()};
    // One entry is written without its unit, which the item's name carries; from two entries on,
    // each gets its unit as a prefix.
    EXPECT_EQ(FormatUnitValues({{UnitMmPerS, 0.5}}), "0.5");
    EXPECT_EQ(FormatUnitValues({{UnitMmPerS, 0.5}, {UnitG, 0.02}}), "mm/s:0.5;g:0.02");
    EXPECT_EQ(FormatRelUnitValues({{UnitMmPerS, 0.05}, {UnitG, kMixedUnitValue}}), "mm/s:5;g:< Various >");
    EXPECT_EQ(FormatUnitValues({}), "");
}

} // namespace
