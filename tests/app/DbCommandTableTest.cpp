// The database window's command table against its list of 302 rows: each row's kind of
// update rule and which rows run an operation here, and the router's answer for the rows
// without an operation.
#include "app/DbChild.h"
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <set>

using namespace platform::ui;

namespace {

enum RuleKind { kShared, kEmpty, kNone, kFamily };

struct Row {
    uint32_t first;
    uint32_t last;
    RuleKind kind;
};

// The rows in the table's order.
const Row kRows[] = {
    {33322, 33322, kNone},   {32939, 32939, kFamily}, {32943, 32943, kShared}, {32944, 32944, kShared},
    {32945, 32945, kShared}, {32946, 32946, kShared}, {33014, 33014, kFamily}, {33016, 33016, kFamily},
    {33143, 33143, kFamily}, {33179, 33179, kFamily}, {33180, 33180, kFamily}, {33181, 33181, kFamily},
    {33188, 33188, kFamily}, {33212, 33212, kFamily}, {33213, 33213, kFamily}, {33222, 33222, kFamily},
    {33223, 33223, kFamily}, {33224, 33224, kFamily}, {33225, 33225, kFamily}, {33236, 33236, kFamily},
    {33242, 33242, kFamily}, {33323, 33323, kFamily}, {33350, 33350, kFamily}, {33352, 33352, kFamily},
    {33379, 33379, kShared}, {33380, 33380, kFamily}, {33381, 33381, kShared}, {33382, 33382, kFamily},
    {33383, 33383, kFamily}, {33384, 33384, kFamily}, {33385, 33385, kFamily}, {33392, 33392, kFamily},
    {33397, 33397, kFamily}, {33525, 33525, kFamily}, {33544, 33544, kFamily}, {33549, 33549, kFamily},
    {33550, 33550, kFamily}, {33551, 33551, kFamily}, {33555, 33555, kFamily}, {33556, 33556, kFamily},
    {33572, 33572, kFamily}, {33574, 33574, kFamily}, {33576, 33576, kFamily}, {33578, 33578, kFamily},
    {33579, 33579, kFamily}, {33591, 33591, kFamily}, {33592, 33592, kFamily}, {33593, 33593, kFamily},
    {33594, 33594, kFamily}, {33595, 33595, kFamily}, {33621, 33621, kFamily}, {33626, 33626, kFamily},
    {33627, 33627, kFamily}, {33628, 33628, kFamily}, {33680, 33680, kFamily}, {33691, 33691, kFamily},
    {33697, 33697, kFamily}, {33700, 33700, kFamily}, {33701, 33701, kFamily}, {33777, 33777, kFamily},
    {33864, 33864, kFamily}, {33876, 33876, kFamily}, {33886, 33886, kShared}, {33887, 33887, kShared},
    {34011, 34011, kFamily}, {34012, 34012, kFamily}, {34013, 34013, kFamily}, {34029, 34029, kFamily},
    {34030, 34030, kFamily}, {34031, 34031, kFamily}, {34036, 34036, kFamily}, {34046, 34046, kFamily},
    {34148, 34148, kFamily}, {34150, 34150, kNone},   {34228, 34228, kFamily}, {34306, 34306, kFamily},
    {34317, 34317, kFamily}, {34351, 34351, kShared}, {34407, 34407, kFamily}, {34424, 34424, kFamily},
    {34512, 34512, kFamily}, {34520, 34520, kFamily}, {34522, 34522, kFamily}, {34588, 34588, kFamily},
    {34611, 34611, kFamily}, {33506, 33506, kNone},   {33861, 33861, kNone},   {33895, 33895, kFamily},
    {34252, 34252, kNone},   {34254, 34254, kShared}, {34337, 34337, kNone},   {34387, 34387, kFamily},
    {34389, 34389, kFamily}, {34473, 34473, kFamily}, {32907, 32907, kNone},   {33159, 33159, kFamily},
    {33161, 33161, kNone},   {33320, 33320, kFamily}, {33325, 33325, kFamily}, {33326, 33326, kNone},
    {33339, 33339, kEmpty},  {33340, 33340, kEmpty},  {33387, 33387, kFamily}, {33879, 33879, kShared},
    {33880, 33880, kShared}, {33882, 33882, kFamily}, {33963, 33963, kFamily}, {33965, 33965, kShared},
    {34130, 34130, kFamily}, {34142, 34142, kShared}, {34204, 34204, kShared}, {34242, 34242, kNone},
    {34245, 34245, kNone},   {34266, 34266, kFamily}, {34342, 34342, kNone},   {32808, 32808, kFamily},
    {32810, 32810, kFamily}, {32812, 32812, kFamily}, {32821, 32821, kFamily}, {32886, 32886, kFamily},
    {32888, 32888, kFamily}, {32890, 32890, kFamily}, {32892, 32892, kFamily}, {32894, 32894, kFamily},
    {32895, 32895, kFamily}, {32896, 32896, kFamily}, {32897, 32897, kFamily}, {32898, 32898, kFamily},
    {32899, 32899, kFamily}, {32900, 32900, kFamily}, {32901, 32901, kFamily}, {32902, 32902, kFamily},
    {32903, 32903, kFamily}, {32904, 32904, kFamily}, {32905, 32905, kFamily}, {33399, 33399, kFamily},
    {33452, 33502, kFamily}, {33775, 33775, kFamily}, {33843, 33843, kFamily}, {33918, 33918, kFamily},
    {33966, 33966, kFamily}, {33976, 33976, kFamily}, {34053, 34053, kFamily}, {34058, 34058, kFamily},
    {34071, 34095, kFamily}, {34149, 34149, kFamily}, {34167, 34167, kFamily}, {34168, 34168, kFamily},
    {34176, 34176, kFamily}, {34264, 34264, kFamily}, {34360, 34360, kFamily}, {34380, 34380, kFamily},
    {34425, 34425, kFamily}, {34429, 34429, kFamily}, {34433, 34433, kFamily}, {34435, 34435, kFamily},
    {34437, 34437, kFamily}, {34438, 34438, kFamily}, {34439, 34439, kFamily}, {34440, 34440, kFamily},
    {34441, 34441, kFamily}, {34485, 34485, kFamily}, {34486, 34486, kFamily}, {34526, 34526, kFamily},
    {34527, 34527, kFamily}, {34550, 34550, kFamily}, {34559, 34559, kFamily}, {34608, 34608, kFamily},
    {34613, 34613, kFamily}, {57634, 57634, kFamily}, {57635, 57635, kFamily}, {57637, 57637, kFamily},
    {33837, 33837, kFamily}, {33838, 33838, kFamily}, {34458, 34458, kFamily}, {34530, 34530, kFamily},
    {34531, 34531, kNone},   {33867, 33867, kFamily}, {34166, 34166, kFamily}, {34243, 34243, kFamily},
    {34278, 34278, kFamily}, {34330, 34330, kFamily}, {34338, 34338, kFamily}, {34533, 34533, kFamily},
    {34598, 34598, kFamily}, {34606, 34606, kFamily}, {34301, 34301, kFamily}, {34504, 34504, kFamily},
    {34505, 34505, kFamily}, {34506, 34506, kFamily}, {34507, 34507, kFamily}, {34508, 34508, kFamily},
    {33869, 33869, kNone},   {34273, 34273, kFamily}, {34427, 34427, kNone},   {34513, 34513, kNone},
    {33359, 33359, kEmpty},  {33360, 33360, kEmpty},  {33373, 33373, kEmpty},  {33374, 33374, kEmpty},
    {34143, 34143, kEmpty},  {34147, 34147, kEmpty},  {34152, 34152, kEmpty},  {34366, 34366, kEmpty},
    {34397, 34397, kEmpty},  {34466, 34466, kEmpty},  {34477, 34477, kEmpty},  {34479, 34479, kFamily},
    {34482, 34482, kFamily}, {34580, 34580, kEmpty},  {34259, 34259, kShared}, {34260, 34260, kShared},
    {34261, 34261, kShared}, {34009, 34009, kNone},   {34320, 34320, kShared}, {34161, 34161, kFamily},
    {34185, 34185, kShared}, {34249, 34249, kNone},   {34277, 34277, kNone},   {33897, 33897, kFamily},
    {33899, 33899, kFamily}, {33901, 33901, kFamily}, {34222, 34222, kFamily}, {34232, 34232, kFamily},
    {34454, 34454, kNone},   {32851, 32851, kShared}, {32852, 32852, kNone},   {32855, 32855, kNone},
    {32856, 32856, kNone},   {32858, 32858, kShared}, {33975, 33975, kShared}, {34196, 34196, kFamily},
    {34201, 34201, kFamily}, {34481, 34481, kShared}, {34573, 34573, kShared}, {34594, 34594, kFamily},
    {34595, 34595, kFamily}, {34601, 34601, kFamily}, {34291, 34291, kShared}, {34297, 34297, kFamily},
    {34324, 34324, kShared}, {34524, 34524, kNone},   {34240, 34240, kNone},   {32809, 32809, kFamily},
    {32928, 32928, kFamily}, {32930, 32930, kFamily}, {32932, 32932, kFamily}, {33043, 33043, kFamily},
    {33044, 33044, kFamily}, {33504, 33504, kFamily}, {33643, 33643, kFamily}, {33645, 33645, kFamily},
    {33652, 33652, kFamily}, {33653, 33653, kFamily}, {33734, 33734, kFamily}, {33736, 33736, kFamily},
    {33740, 33740, kFamily}, {33741, 33741, kFamily}, {33742, 33742, kFamily}, {33779, 33779, kFamily},
    {33796, 33796, kFamily}, {33803, 33803, kFamily}, {33804, 33804, kFamily}, {33805, 33805, kFamily},
    {33807, 33807, kFamily}, {33812, 33812, kFamily}, {33816, 33816, kFamily}, {33818, 33818, kFamily},
    {33819, 33819, kFamily}, {33821, 33821, kFamily}, {33825, 33825, kFamily}, {33978, 33978, kFamily},
    {34004, 34004, kFamily}, {34022, 34022, kFamily}, {34048, 34048, kFamily}, {34055, 34055, kFamily},
    {34057, 34057, kFamily}, {34064, 34064, kFamily}, {34097, 34097, kFamily}, {34124, 34124, kFamily},
    {34164, 34164, kFamily}, {34194, 34194, kFamily}, {34218, 34218, kFamily}, {34364, 34364, kFamily},
    {34469, 34469, kFamily}, {34490, 34490, kFamily}, {34546, 34546, kFamily}, {34551, 34551, kFamily},
    {34593, 34593, kEmpty},  {33132, 33132, kEmpty},  {33133, 33133, kEmpty},  {33134, 33134, kEmpty},
    {33135, 33135, kEmpty},  {33194, 33194, kFamily}, {33229, 33229, kFamily}, {33318, 33318, kFamily},
    {33334, 33334, kFamily}, {33345, 33345, kFamily}, {33361, 33361, kEmpty},  {33375, 33375, kEmpty},
    {33391, 33391, kNone},   {34040, 34040, kEmpty}};

// The rows that run an operation of this window: the close, the maintenance commands and the
// empty operations of ribbon groups and menu parents.
const std::set<uint32_t> kOperations = {33322, 33506, 33861, 33895, 34252, 34254, 34337, 34387, 34389,
                                        34473, 33132, 33133, 33134, 33135, 33361, 33375, 34040, 33391};

} // namespace

TEST(DbCommandTableTest, EveryRowHasItsKindOfRuleAndOnlyTheOperationsBuiltHereRun) {
    ASSERT_EQ(std::size(kRows), 302u);
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(900, 700);
    frame.show();
    auto* child = new CDBChild;
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    const CmdMap* map = CDBChild::GetThisCmdMap();
    const CmdMap* frameMap = frame.GetCmdMap();
    for (const Row& row : kRows) {
        for (uint32_t id : {row.first, row.last}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(map->FindEntry(id) != nullptr, kOperations.count(id) == 1);
            const CmdUpdateEntry* rule = map->FindUpdate(id);
            ASSERT_EQ(rule != nullptr, row.kind != kNone);
            // The rows of a range share one entry.
            EXPECT_EQ(rule, map->FindUpdate(row.first));
            CmdUI ui(id);
            child->RunCmdUpdate(ui);
            switch (row.kind) {
            case kShared:
                EXPECT_TRUE(ui.WasEnableCalled() && ui.IsEnabled());
                EXPECT_FALSE(ui.GetCheck());
                break;
            case kEmpty:
                EXPECT_FALSE(ui.WasEnableCalled());
                EXPECT_FALSE(ui.GetCheck());
                break;
            case kFamily:
                // A window without database, tree or graph still decides.
                EXPECT_TRUE(ui.WasEnableCalled());
                break;
            case kNone:
                break;
            }
            // Without a rule the router enables an id exactly when an operation exists; where the
            // frame has neither for the id, the window's table alone decides.
            if (!frameMap->FindUpdate(id) && !frame.HasCmdHandler(id)) {
                const bool expected = row.kind == kNone      ? map->FindEntry(id) != nullptr
                                      : ui.WasEnableCalled() ? ui.IsEnabled()
                                                             : true;
                EXPECT_EQ(frame.GetRouter().IsCommandEnabled(id), expected);
            }
        }
    }
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
