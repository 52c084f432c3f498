#include "analyser/project/ProjectItemOrder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace k220;

namespace {

// Owns the items of one list, each given as (number, parent).
struct Items {
    std::vector<std::unique_ptr<MeasSetup>> owned;
    ProjectItemList list;
    ProjectItemIndex map;

    Items(std::initializer_list<std::pair<uint32_t, uint32_t>> items) {
        for (const auto& [number, parent] : items) {
            auto item = std::make_unique<MeasSetup>();
            item->number = number;
            item->parentNumber = parent;
            list.push_back(item.get());
            owned.push_back(std::move(item));
        }
        for (size_t i = 0; i < list.size(); ++i)
            map[list[i]->number] = i;
    }
    std::vector<uint32_t> Numbers() const {
        std::vector<uint32_t> numbers;
        for (const MeasSetup* item : list)
            numbers.push_back(item->number);
        return numbers;
    }
};

} // namespace

TEST(ProjectItemOrder, OrdersOrRefusesTheList) {
    struct Case {
        const char* what;
        Items items;
        int32_t result;
        std::vector<uint32_t> order;
    };
    Case cases[] = {
        {"in order", Items{{1, 1}, {2, 1}, {3, 2}, {4, 1}}, 0, {1, 2, 3, 4}},
        {"child first", Items{{2, 1}, {1, 1}}, 0, {1, 2}},
        {"parent naming no item is a root", Items{{5, 7}, {7, 99}}, 0, {7, 5}},
        {"two roots", Items{{1, 1}, {2, 2}}, 9, {1, 2}},
        {"no root", Items{{2, 3}, {3, 2}}, 16, {2, 3}},
        {"a cycle beside the root", Items{{1, 1}, {2, 3}, {3, 2}}, 30, {1, 2, 3}},
        {"siblings keep list order", Items{{4, 1}, {1, 1}, {3, 1}, {5, 4}}, 0, {1, 4, 5, 3}},
    };
    for (Case& c : cases) {
        const ProjectItemIndex before = c.items.map;
        EXPECT_EQ(OrderProjectItems(c.items.list, c.items.map), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(c.items.Numbers(), c.order) << c.what;
            EXPECT_EQ(c.items.map, before) << c.what;
        } else {
            EXPECT_EQ(c.items.Numbers(), c.order) << c.what;
            for (size_t i = 0; i < c.items.list.size(); ++i)
                EXPECT_EQ(c.items.map.at(c.items.list[i]->number), i) << c.what;
        }
    }
    // The item naming an absent parent is a second root beside 7.
    Items twoRoots{{3, 1}, {7, 7}};
    EXPECT_EQ(OrderProjectItems(twoRoots.list, twoRoots.map), 9);
}

TEST(ProjectItemOrder, ReorderedListRefillsTheMap) {
    Items items{{2, 1}, {1, 1}};
    items.map = {{2, 0}, {1, 1}, {42, 7}};
    ASSERT_EQ(OrderProjectItems(items.list, items.map), 0);
    EXPECT_EQ(items.Numbers(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(items.map, (ProjectItemIndex{{1, 0}, {2, 1}}));
}

TEST(ProjectItemOrder, FindFallsBackOnStaleEntries) {
    Items items{{1, 1}, {2, 1}, {3, 1}};
    EXPECT_EQ(FindItemIndex(2, items.list, items.map), 1u);
    items.map[2] = 2; // points at item 3
    EXPECT_EQ(FindItemIndex(2, items.list, items.map), 1u);
    items.map[3] = 99; // beyond the list
    EXPECT_EQ(FindItemIndex(3, items.list, items.map), 2u);
    items.map.erase(1);
    EXPECT_EQ(FindItemIndex(1, items.list, items.map), 0u);
    EXPECT_EQ(FindItemIndex(8, items.list, items.map), 3u);
    items.list[2]->number = NoItemNumber;
    items.map[NoItemNumber] = 2;
    EXPECT_EQ(FindItemIndex(NoItemNumber, items.list, items.map), 3u);
}

TEST(ProjectItemOrder, NumberHeldTwiceEndsTheWalk) {
    // Two items numbered 2 under the root, the second's child after the root: out of order.
    Items items{{5, 2}, {1, 1}, {2, 1}, {2, 1}};
    const int32_t result = OrderProjectItems(items.list, items.map);
    // Each item is emitted once: 1, both 2s and 5.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(items.list.size(), 4u);
    EXPECT_EQ(items.Numbers(), (std::vector<uint32_t>{1, 2, 5, 2}));
    EXPECT_EQ(items.map.at(2), 3u); // the later index

    // A node that is its own ancestor through a duplicate number: no endless walk either way.
    // The ancestor walk of the in-order test from the second 2 runs round 2 -> 3 -> 2.
    Items loop{{1, 1}, {2, 1}, {3, 2}, {2, 3}, {9, 1}};
    EXPECT_EQ(OrderProjectItems(loop.list, loop.map), 0);
    EXPECT_EQ(loop.Numbers(), (std::vector<uint32_t>{1, 2, 3, 2, 9}));
}
