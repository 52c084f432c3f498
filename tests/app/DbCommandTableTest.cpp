// The database window's command table against its list of 302 rows: each row's kind of
// update rule and which rows run an operation here, and the router's answer for the rows
// without an operation.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/ribbon/MyRibbonBar.h"
#include "controls/DbGraphWnd.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/ui/RibbonElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <set>

using namespace platform::ui;

namespace {

// kShared rules enable their id whatever the window shows and leave it unchecked, kEmpty rules
// exist but touch neither state, kNone means the map has no update entry for the id, and kFamily
// rules decide from the window's database, tree, online or graph state. The switch in the first
// test holds each kind to this.
enum RuleKind { kShared, kEmpty, kNone, kFamily };

// One row of the command table, with both ends inclusive. A single command has first equal to
// last, while a real range such as 33452 to 33502 is served by one update entry, which the test
// checks by comparing the entries found for both ends.
struct DbCommandTableRow {
    // Serves as the reference id of a range, since the entry found for last must be the same
    // object as the entry found for first.
    uint32_t first;
    uint32_t last;
    // Decides which branch of the test's switch applies and, for kNone, that FindUpdate must
    // return null.
    RuleKind kind;
};

// The create-cell ids: the kinds of the "Add Data Cell" gallery and the ids that borrow their
// rules, and the predefined cells.
std::vector<uint32_t> CreateCellIds() {
    // The 46 ids that stand alone. The range of predefined cells is appended below, so a new id of
    // that range belongs in the loop bounds and not in this list, where it would appear twice.
    std::vector<uint32_t> ids = {32886, 32888, 32890, 32892, 32894, 32895, 32896, 32897, 32898, 32899,
                                 32900, 32901, 32902, 32903, 32904, 32905, 33775, 33843, 33918, 33966,
                                 33976, 34053, 34058, 34149, 34167, 34168, 34176, 34264, 34360, 34380,
                                 34425, 34429, 34433, 34435, 34437, 34438, 34439, 34440, 34441, 34485,
                                 34486, 34526, 34527, 34550, 34559, 34613};
    // The upper bound is included, which gives 25 ids (34071 to 34095) and 71 in the whole result.
    // The selection test further down relies on this range, because it takes 34090 to 34095 out
    // again.
    for (uint32_t id = 34071; id <= 34095; ++id)
        ids.push_back(id);
    // The ids stay in list order and are returned as a vector, so callers that need to compare
    // them with a result turn them into a set first.
    return ids;
}

// The rows in the table's order.
const DbCommandTableRow kRows[] = {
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
    {34317, 34317, kFamily}, {34351, 34351, kFamily}, {34407, 34407, kFamily}, {34424, 34424, kFamily},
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

// The rows that run an operation of this window: the close, the maintenance commands, the DIF
// import, the machine templates, the send to the support, the empty operations of ribbon
// groups and menu parents, the tree item commands and the new cells.
const std::set<uint32_t> kOperations = {
    33322, 33506, 33861, 33895, 34252, 34254, 34337, 34387, 34389, 34473, 33132, 33133, 33134, 33135, 33361,
    33375, 34040, 33391, 34479, 34320, 34266,
    // Adding tree items, the tree clipboard and item commands,
    // navigation, view modes and the tree dialogs.
    32808, 34608, 57634, 57635, 57637, 32810, 32812, 32821, 33399, 34542, 34237, 34238, 34540, 34597, 33879,
    33880, 33963, 33965, 33339, 33340, 34211, 34210, 33159, 33882, 33320, 34130, 34142, 33325, 33326, 33387,
    32907, 33161, 34342, 34204, 34242, 34245,
    // New data cells by type, text cells, templates and
    // predefined measurements.
    32886, 32888, 32890, 32892, 32894, 32895, 32896, 32897, 32898, 32899, 32900, 32901, 32902, 32903, 32904,
    32905, 33775, 33843, 33918, 33966, 33976, 34053, 34058, 34167, 34168, 34176, 34264, 34360, 34380, 34425,
    34429, 34433, 34435, 34437, 34438, 34439, 34440, 34441, 34485, 34486, 34526, 34527, 34550, 34559, 34613,
    34149, 33452, 33502, 34071, 34095};
// The commands on cells and their data: data editing, Move Data, confirmations, cell settings
// and the tree statistics; the stock-count import, the CSV export and the advanced delete.
const std::set<uint32_t> kCellOperations = {34185, 34249, 34464, 34277, 33897, 33899, 33901,
                                            34222, 34232, 34497, 34240, 34009, 34161, 34454};
// The bulk commands on stored data: limits from statistics, the reduction tests, the GAP reference.
const std::set<uint32_t> kBulkOperations = {34259, 34260, 34261, 34532, 34539, 34547, 34369};
// The spectrum tools and the graph keys, forwarded to the active graph window of their class.
// The graph types have no row: the window's hook takes them.
const std::set<uint32_t> kGraphToolOperations = {
    33236, 34317, 34407, 34512, 34520, 34522, 33626, 33627, 33628, 34036, 33179, 33181, 33222,
    33223, 33224, 33225, 33643, 33645, 33652, 33653, 33779, 33978, 34022, 34551, 33555, 33556,
    33572, 33574, 33579, 33621};
// The graph-view, sound and page commands: the active graph window, the tab control or its page.
const std::set<uint32_t> kGraphViewOperations = {
    32939, 32943, 32944, 32945, 32946, 33014, 33016, 33143, 33180, 33188, 33212, 33213, 33242, 33323,
    33350, 33352, 33379, 33380, 33381, 33382, 33383, 33384, 33385, 33392, 33397, 33525, 33544, 33549,
    33550, 33551, 33576, 33578, 33591, 33592, 33593, 33594, 33595, 33680, 33691, 33697, 33700, 33701,
    33777, 33864, 33876, 33886, 33887, 34011, 34012, 34013, 34029, 34030, 34031, 34046, 34148, 34150,
    34228, 34306, 34351, 34424, 34469, 34588, 34611};
// The online collection control.
const std::set<uint32_t> kOnlineOperations = {33837, 33838, 34458};
// The online unit, manual measurement, tag export, test run and point navigation commands.
const std::set<uint32_t> kOnlineUnitOperations = {34530, 34531, 33867, 34243, 34330, 34278, 34166,
                                                  34338, 34598, 34533, 34606, 34508, 34505, 34506,
                                                  34504, 34507, 34301, 34273, 33869, 34427, 34513};
// The route commands, the sensors dialog, the QR labels, the saved selections and the tree's
// "Find data cell by id".
const std::set<uint32_t> kRouteLabelOperations = {32851, 32852, 32855, 32856, 32858,
                                                  33975, 34196, 34201, 34481, 34525};
// The report commands.
const std::set<uint32_t> kReportOperations = {33359, 33360, 33373, 33374, 34143, 34147, 34152,
                                              34366, 34397, 34466, 34477, 34482, 34580};
// The advisor and assistant commands.
const std::set<uint32_t> kAdvisorOperations = {34573, 34594, 34595, 34601};
// The Data Viewer commands and the video tool's ffmpeg.
const std::set<uint32_t> kDataViewerOperations = {34291, 34297, 34324, 34524};

} // namespace

// Walks the rows against the static map of the window class, then runs each rule on a window
// without a database, and last compares the outcome with what the frame's router answers for the
// same id. A new command therefore needs its row, its place in one of the operation sets if it
// runs here, and the new row count.
TEST(DbCommandTableTest, EveryRowHasItsKindOfRuleAndOnlyTheOperationsBuiltHereRun) {
    // Guards against a row dropped or added by accident, since a missing row would otherwise just
    // go unchecked.
    ASSERT_EQ(std::size(kRows), 302u);
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(900, 700);
    frame.show();
    // The window gets no database on purpose: each kFamily rule has to cope with the missing
    // database, tree and graph and still reach a decision.
    auto* child = new CDBChild;
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    // The map comes from a static function and so belongs to the class, while the rules are run on
    // the child instance below.
    const CmdMap* map = CDBChild::GetThisCmdMap();
    const CmdMap* frameMap = frame.GetCmdMap();
    for (const DbCommandTableRow& row : kRows) {
        // Only the two ends of a row are probed. For a single command this checks the same id
        // twice, and for 33452 to 33502 the ids in between are left out, which is why the
        // operation sets list just the ends of such ranges.
        for (uint32_t id : {row.first, row.last}) {
            SCOPED_TRACE(id);
            // An operation must exist exactly when the id is in one set. An id in no set, such as
            // 33734, sums to 0 and must have no entry; 33452 sums to 1 and must have one. An id
            // listed in two sets sums to 2, which counts as not expected, so the sets have to stay
            // disjoint.
            EXPECT_EQ(map->FindEntry(id) != nullptr,
                      kOperations.count(id) + kCellOperations.count(id) + kBulkOperations.count(id) +
                              kOnlineOperations.count(id) + kOnlineUnitOperations.count(id) +
                              kGraphToolOperations.count(id) + kGraphViewOperations.count(id) +
                              kRouteLabelOperations.count(id) + kReportOperations.count(id) +
                              kAdvisorOperations.count(id) + kDataViewerOperations.count(id) ==
                          1);
            // Update rules and operations are looked up separately, because an id can have a rule
            // without an operation, as 33734 does, or an operation without a rule, as 33322 does.
            const CmdUpdateEntry* rule = map->FindUpdate(id);
            // The check is fatal because the kinds tested below make sense only when the presence
            // of the rule matches the row.
            ASSERT_EQ(rule != nullptr, row.kind != kNone);
            // The rows of a range share one entry.
            EXPECT_EQ(rule, map->FindUpdate(row.first));
            // A fresh state object for each id, so that an enable call or a check seen below can
            // come only from this id's rule.
            CmdUI ui(id);
            child->RunCmdUpdate(ui);
            switch (row.kind) {
            case kShared:
                // WasEnableCalled is tested along with the state, because an id whose rule made no
                // enable call could otherwise pass for one that was enabled by its rule.
                EXPECT_TRUE(ui.WasEnableCalled() && ui.IsEnabled());
                EXPECT_FALSE(ui.GetCheck());
                break;
            case kEmpty:
                // The rule is present but leaves the state alone. The router then treats the id as
                // enabled, which is the last case of the expected value below.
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
                // For a kNone id such as 33322 the answer is whether an operation exists. With a
                // rule that called enable, it is the state that rule set. With a rule that made no
                // such call, as for 33359, it is true.
                const bool expected = row.kind == kNone      ? map->FindEntry(id) != nullptr
                                      : ui.WasEnableCalled() ? ui.IsEnabled()
                                                             : true;
                EXPECT_EQ(frame.GetRouter().IsCommandEnabled(id), expected);
            }
        }
    }
    // The window is closed and its posted deletion carried out while the frame is still alive. No
    // event loop runs here that would deliver the deferred delete, so it is sent by hand.
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The SQLite back-end whose view-only state and database list the test sets.
class RuleDb : public DB_SQLite {
public:
    // Only the name is given here. The fixture hands over the file with SetDatabaseFile before it
    // opens the database.
    RuleDb() : DB_SQLite(QStringLiteral("Plant"), nullptr) {}
    // Reads the flag at each call, so a test can switch the state in the middle and the next query
    // of a rule sees it without reopening the file.
    bool IsViewOnly() override { return viewOnly; }
    bool SupportsDatabaseList() override { return databaseList; }
    // Both flags start in the permissive state, so a command found disabled in a test is explained
    // by what that test changed.
    bool viewOnly = false;
    bool databaseList = true;
};

// A graph window of a kind that answers every question of the rules with the flag.
class AnsweringGraph : public IDbGraphWnd {
public:
    // Kind and answer are fixed for the object's life, so a test makes one object for each
    // combination. The menu entries and the autocorrelation flag stay public and can change
    // between queries.
    AnsweringGraph(int kind, bool answer) : m_kind(kind), m_answer(answer) {}
    int GetGraphKind() const override { return m_kind; }
    bool HasData() const override { return m_answer; }
    bool CanUseRecordCommands() const override { return m_answer; }
    bool CanChangeCursor() const override { return m_answer; }
    bool CanSetGridLines() const override { return m_answer; }
    bool CanAutoScale() const override { return m_answer; }
    bool CanChangeXUnit() const override { return m_answer; }
    bool CanZoom() const override { return m_answer; }
    bool CanSetRows() const override { return m_answer; }
    bool HasCursor() const override { return m_answer; }
    bool HasDeletableMarks() const override { return m_answer; }
    bool CanSelectData() const override { return m_answer; }
    bool CanSetAsReference() const override { return m_answer; }
    bool CanChangeUnit() const override { return m_answer; }
    bool CanShowLimitDisplay() const override { return m_answer; }
    // Kept apart from the common answer because it drives the check mark of 34611 and not whether
    // the command is enabled. This lets the test change one while the other holds.
    bool GetAutocorrelation() const override { return autocorrelation; }
    // Replaces whatever the caller had in the vector with a copy, so changing entries afterwards
    // affects the next query only.
    void GetDynamicMenuEntries(std::vector<GraphMenuEntry>& out) override { out = entries; }
    bool autocorrelation = false;
    // Empty by default, and with an empty list the graph type commands are disabled even if every
    // other answer is yes.
    std::vector<GraphMenuEntry> entries;

private:
    int m_kind;
    bool m_answer;
};

// A database window whose tree and graph pane answer as the test sets them.
class RuleWindow : public CDBChild {
public:
    using CDBChild::CDBChild;
    // The tree window is only asked whether it exists.
    CDBTree* GetTree() const override {
        // The result is the address of a plain char cast to a tree pointer. It can be compared
        // with null but must not be dereferenced, so a rule that starts calling the tree needs
        // another override here.
        return hasTree ? reinterpret_cast<CDBTree*>(&m_treeStandIn) : nullptr;
    }
    // Hands the list over as the test wrote it, replacing the old content and keeping duplicates.
    // The case with two points of one type uses this by naming point2 twice.
    void GetSelectedTreeItems(std::vector<I_DB_TreeItem*>& items) const override { items = selection; }
    I_DB_TreeItem* GetCurrentTreeItem() const override { return current; }
    // Copy and paste share one flag, so a test cannot make the two answers differ without
    // splitting it.
    bool CanTreeCopy() const override { return treeCondition; }
    bool CanTreePaste() const override { return treeCondition; }
    bool IsTreeFilterOn() const override { return filterOn; }
    IDbGraphWnd* GetActiveGraphWindow() const override { return graph; }

    bool hasTree = true;
    // Not owned: the items belong to the fixture's tree. This list and the current item are
    // independent, so a test that needs both has to set both.
    std::vector<I_DB_TreeItem*> selection;
    I_DB_TreeItem* current = nullptr;
    bool treeCondition = true;
    bool filterOn = false;
    // Points at a graph object on the test's stack. The window lives until TearDown, so the test
    // must set this back to null before its graph objects go.
    IDbGraphWnd* graph = nullptr;

private:
    // Mutable because GetTree is const and still has to hand out a non-const pointer.
    mutable char m_treeStandIn = 0;
};

// A file with a machine, points of the three types and a cell, shown in a rule window on the
// frame.
class DbRulesTest : public ::testing::Test {
protected:
    // One frame serves all tests of the fixture, while the database and the window are made anew
    // for each. State kept on the frame, such as the image of a ribbon button, therefore carries
    // over from one test to the next.
    static void SetUpTestSuite() {
        s_frame = new CMainFrame;
        ASSERT_TRUE(s_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        s_frame->resize(900, 700);
        s_frame->show();
    }
    static void TearDownTestSuite() {
        delete s_frame;
        s_frame = nullptr;
    }
    // The order matters: the file is created first, then opened through RuleDb, then the tree is
    // filled, and only then does the window receive the finished database.
    void SetUp() override {
        // An empty function takes the place of the pause while the schema is handled, and TearDown
        // passes null again so that it does not stay in force for later tests.
        SetSchemaPauseFunction([](int) {});
        const QString path = m_folder.file(QStringLiteral("Plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), path));
        ASSERT_TRUE(made);
        // CreateDatabaseAt returns a plain DB_SQLite, which lacks the switchable answers. It is
        // destroyed here, so only the RuleDb object opened next works on the file.
        made.reset();
        m_db = std::make_unique<RuleDb>();
        ASSERT_TRUE(m_db->SetDatabaseFile(path));
        int code = 1;
        ASSERT_TRUE(m_db->OpenAndCheck(&code, nullptr, nullptr));
        // The root comes back as a more general type, and the cast yields null if it is not a
        // branch, which the next check catches before anything is attached to it.
        root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        // The machine hangs below the root and the three points below the machine. The cases of
        // the selection test call point1, point2 and point3 types 3, 4 and 5.
        machine = Branch(root, BRANCH_MACHINE);
        point1 = Branch(machine, BRANCH_POINT_1D);
        point2 = Branch(machine, BRANCH_POINT_2D);
        point3 = Branch(machine, BRANCH_POINT_3D);
        // The parent passed here does not put the cell into the tree by itself as far as this
        // setup relies on it, so the insertion into point2 follows as a step of its own.
        cell = CreateNewDataCell(7, m_db.get(), point2);
        point2->InsertChildSorted(cell);
        // A raw pointer, since the window is handed to the frame and goes through close and
        // deferred deletion instead of a delete in the fixture.
        m_window = new RuleWindow(m_db.get());
        ASSERT_TRUE(s_frame->AddDatabaseWindow(m_window));
    }
    // The window goes first because it was built with a raw pointer to the database. Sending the
    // deferred deletion before the reset keeps it from outliving the object it points to.
    void TearDown() override {
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    // Makes a branch below the given parent and names it after its type number. The returned
    // pointer is for use in selections only; the fixture does not delete it.
    CBranch* Branch(CBranch* parent, int32_t type) {
        auto* b = new CBranch(m_db.get(), parent, type);
        b->SetName(QString::number(type));
        parent->InsertChildSorted(b);
        return b;
    }
    // The state the window's rule gives the id (unset check: -1).
    bool Enabled(uint32_t id) { return s_frame->GetRouter().IsCommandEnabled(id); }
    // The check is optional: 0 and 1 are states a rule has set, and -1 tells that no rule set one,
    // so a test can tell unchecked from untouched.
    int Check(uint32_t id) { return s_frame->GetRouter().QueryState(id).GetCheck().value_or(-1); }
    // Returns a set so that a failed comparison shows which ids differ, not just how many. Order
    // and duplicates in the argument have no effect on the result.
    std::set<uint32_t> EnabledAmong(const std::vector<uint32_t>& ids) {
        std::set<uint32_t> on;
        for (uint32_t id : ids)
            if (Enabled(id))
                on.insert(id);
        return on;
    }

    // Static because the suite-level setup that creates it runs without a fixture object.
    static CMainFrame* s_frame;
    testsupport::TempFolder m_folder;
    std::unique_ptr<RuleDb> m_db;
    RuleWindow* m_window = nullptr;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point1 = nullptr;
    CBranch* point2 = nullptr;
    CBranch* point3 = nullptr;
    CDataCell* cell = nullptr;
};

CMainFrame* DbRulesTest::s_frame = nullptr;

} // namespace

// Each case sets the selection and compares the complete set of enabled create-cell ids, so an id
// wrongly enabled fails as surely as one wrongly disabled.
TEST_F(DbRulesTest, CreateCellFollowsTheCommonKindAndBranchTypeOfTheSelection) {
    const std::vector<uint32_t> ids = CreateCellIds();
    const std::set<uint32_t> all(ids.begin(), ids.end());
    // Takes the set by value, so the full set stays intact for the next case. It removes 34090 to
    // 34095 every time, so even an empty list leaves 65 of the 71 ids, and the eight ids named for
    // a point of type 3 leave 57.
    auto without = [&](std::set<uint32_t> set, std::initializer_list<uint32_t> out) {
        for (uint32_t id : out)
            set.erase(id);
        for (uint32_t id = 34090; id <= 34095; ++id)
            set.erase(id);
        return set;
    };
    // DC, Speed, Image, Txt, FILE, and the predefined cells that take the rule of Image.
    const std::set<uint32_t> anyBranch = {32894, 32895, 33918, 34149, 34264, 34086, 34089};
    struct Case {
        const char* name;
        std::vector<I_DB_TreeItem*> selection;
        std::set<uint32_t> enabled;
    };
    // An empty selection, a cell, or a cell mixed with a branch enables nothing. Points of
    // different types fall back to the ids allowed on any branch, just as a machine does, while
    // several points of the same type keep the full choice of that type.
    const Case cases[] = {
        {"nothing selected", {}, {}},
        {"a branch and a cell", {point2, cell}, {}},
        {"a cell alone", {cell}, {}},
        {"points of types 4 and 5", {point2, point3}, anyBranch},
        {"a machine", {machine}, anyBranch},
        {"one point of type 3",
         {point1},
         without(all, {32892, 32899, 32900, 33843, 32905, 34613, 34168, 34425})},
        {"two points of type 4", {point2, point2}, without(all, {})},
        {"one point of type 5", {point3}, without(all, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->selection = c.selection;
        EXPECT_EQ(EnabledAmong(ids), c.enabled);
    }
    // Asks the window directly with the same ids the commands use. For a point of type 3, 32888 is
    // allowed and 32892 is among the eight excluded above.
    m_window->selection = {point1};
    EXPECT_TRUE(m_window->CanCreateCellOfType(32888));
    EXPECT_FALSE(m_window->CanCreateCellOfType(32892));
    // Without a tree window nothing is created.
    m_window->hasTree = false;
    // The selection is still point1, which enabled 57 ids a moment ago, so the empty result comes
    // from the missing tree alone.
    EXPECT_TRUE(EnabledAmong(ids).empty());
}

// First shows that everything is enabled for an ordinary point, then changes one condition at a
// time, so each refusal has a single cause.
TEST_F(DbRulesTest, AViewOnlyDatabaseDisablesEditingAndTheRootCannotBeDeleted) {
    const std::vector<uint32_t> editing = {32808, 32810, 32812, 57634, 57635, 57637};
    // The selection and the current item are returned by separate overrides, so both are set to
    // the same point before the first check.
    m_window->selection = {point2};
    m_window->current = point2;
    EXPECT_EQ(EnabledAmong(editing), std::set<uint32_t>(editing.begin(), editing.end()));
    EXPECT_FALSE(EnabledAmong(CreateCellIds()).empty());
    EXPECT_TRUE(m_window->CanAddToBranch());
    EXPECT_TRUE(m_window->CanApplyTemplate());

    // Nothing else changes here: the same selection that passed above is now refused for the
    // editing ids, the new cells and the templates.
    m_db->viewOnly = true;
    EXPECT_TRUE(EnabledAmong(editing).empty());
    EXPECT_TRUE(EnabledAmong(CreateCellIds()).empty());
    EXPECT_FALSE(m_window->CanApplyTemplate());
    // Must be switched back, otherwise the refusals below would also come from the view-only state
    // and prove nothing about the root.
    m_db->viewOnly = false;

    m_window->selection = {root};
    EXPECT_FALSE(Enabled(32810));
    // The root blocks 32810 even beside a point that could be deleted alone, so the rule has to
    // look at the whole selection and not just at its first item.
    m_window->selection = {point2, root};
    EXPECT_FALSE(Enabled(32810));
    // Properties want one kind: a branch with a cell is refused.
    m_window->selection = {point2, cell};
    // The same mixed selection gives opposite answers: 32810 accepts a branch together with a
    // cell, 32812 does not.
    EXPECT_TRUE(Enabled(32810));
    EXPECT_FALSE(Enabled(32812));
}

// Sets the five online members directly and checks four groups of commands that must each switch
// as a whole.
TEST_F(DbRulesTest, OnlineCommandsFollowTheFiveMembers) {
    // start, stop, measurement, unit dialogs, partition setup and the following database
    const std::vector<uint32_t> start = {33837, 34458, 34530};
    const std::vector<uint32_t> stop = {33838, 34301, 34504, 34505, 34506, 34507, 34508};
    const std::vector<uint32_t> units = {33867, 34243, 34166, 34278, 34330, 34338, 34533, 34598};
    const std::vector<uint32_t> partitions = {34387, 34473};
    struct Case {
        const char* name;
        // The values go to the members in this order: start pending, running, stopping, locked,
        // locked here. A lock held elsewhere is therefore locked 1 with here 0.
        int pending, running, stopping, locked, here;
        bool start, stop, units, partitions;
    };
    // Start and partition commands are available only when idle. Stop needs the run to be held
    // here and not already stopping. The unit commands work when idle or held here, even while
    // stopping, but not under a lock held elsewhere or with a start pending.
    const Case cases[] = {
        {"idle", 0, 0, 0, 0, 0, true, false, true, true},
        {"locked by another computer", 0, 0, 0, 1, 0, false, false, false, false},
        {"running elsewhere, lock elsewhere", 0, 1, 0, 1, 0, false, false, false, false},
        {"running here", 0, 1, 0, 1, 1, false, true, true, false},
        {"start pending", 1, 0, 0, 0, 0, false, false, false, false},
        {"stopping here", 0, 1, 1, 1, 1, false, false, true, false},
    };
    // With on false, no id of the group may be enabled. A group that is only partly enabled equals
    // neither the full nor the empty set and fails in both directions.
    auto all = [&](const std::vector<uint32_t>& ids, bool on) {
        return EnabledAmong(ids) == (on ? std::set<uint32_t>(ids.begin(), ids.end()) : std::set<uint32_t>{});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->m_bOnlineStartPending = c.pending;
        m_window->m_bOnlineRunning = c.running;
        m_window->m_bOnlineStopping = c.stopping;
        m_window->m_bOnlineLocked = c.locked;
        m_window->m_bOnlineLockedHere = c.here;
        EXPECT_TRUE(all(start, c.start));
        // The window's own answer must agree with the start commands, so the two cannot drift
        // apart.
        EXPECT_EQ(m_window->CanStartOnline(), c.start);
        EXPECT_TRUE(all(stop, c.stop));
        EXPECT_TRUE(all(units, c.units));
        EXPECT_TRUE(all(partitions, c.partitions));
    }
    // The partition commands also need a back-end that lists databases.
    m_window->m_bOnlineStartPending = m_window->m_bOnlineRunning = m_window->m_bOnlineStopping = 0;
    m_window->m_bOnlineLocked = m_window->m_bOnlineLockedHere = 0;
    m_db->databaseList = false;
    EXPECT_TRUE(all(partitions, false));
}

// Goes through no graph at all, a spectrum kind with yes and no answers, a static kind and a time
// kind, to separate what depends on the kind, on the answers and on the menu entries.
TEST_F(DbRulesTest, GraphCommandsAskTheActiveGraphWindowOfItsKind) {
    const std::vector<uint32_t> spectrumOnly = {34317, 34407, 33318, 33626, 33627, 33628, 34036, 33222,
                                                33223, 33224, 33225, 33181, 34546, 34512, 34520, 34522};
    const std::vector<uint32_t> graphTypes = {33734, 33736, 33740, 33741, 33742, 33796, 33803, 33804, 33805,
                                              33807, 33812, 33816, 33818, 33819, 33821, 33825, 34004, 34048,
                                              34055, 34057, 34064, 34124, 34164, 34194, 34218, 34364};
    std::vector<GraphMenuEntry> allTypes;
    // The second value counts up from 1 because the size is read before the entry is added: 33734
    // gets 1, 33736 gets 2, and the last of the 26 gets 26.
    for (uint32_t id : graphTypes)
        allTypes.push_back({id, intptr_t(allTypes.size() + 1)});
    const std::vector<uint32_t> dataIds = {33555, 33556, 33572, 33574, 33576, 33578, 33579,
                                           33697, 33700, 33701, 33229, 33544, 33621, 33188,
                                           34469, 33242, 33143, 33680, 33180};
    // Collects the three groups and some further ids into one list, so the state without a graph
    // window can be checked for all of them at once.
    std::vector<uint32_t> every = spectrumOnly;
    every.insert(every.end(), graphTypes.begin(), graphTypes.end());
    every.insert(every.end(), dataIds.begin(), dataIds.end());
    every.insert(every.end(), {34611, 34588, 34011, 34012, 34029, 33352, 33236, 33652, 34228, 32939, 33876});

    // No graph window: all of them disabled; the page layout ids stay enabled.
    EXPECT_TRUE(EnabledAmong(every).empty());
    // These four are kShared rows, whose rule asks no graph window, hence they must stay enabled
    // while graph is null.
    EXPECT_EQ(EnabledAmong({32943, 32944, 32945, 32946}).size(), 4u);

    // Of the spectrum kind but not the spectrum window's class: its tools stay disabled.
    AnsweringGraph spectrum(IDbGraphWnd::kSpectrumGraph, true);
    spectrum.entries = allTypes;
    m_window->graph = &spectrum;
    EXPECT_TRUE(EnabledAmong(spectrumOnly).empty());
    EXPECT_EQ(EnabledAmong(graphTypes).size(), graphTypes.size());
    EXPECT_EQ(EnabledAmong(dataIds).size(), dataIds.size());
    EXPECT_TRUE(Enabled(33876));
    // A graph type acts only where the window lists it.
    spectrum.entries = {{33796, 4}, {34218, 5}};
    EXPECT_EQ(EnabledAmong(graphTypes), (std::set<uint32_t>{33796, 34218}));

    // The same kind with every answer no but a full list of entries: the data commands go off
    // while the graph types stay on, which shows that the types follow the list and not the
    // answers.
    AnsweringGraph empty(IDbGraphWnd::kSpectrumGraph, false);
    empty.entries = allTypes;
    m_window->graph = &empty;
    EXPECT_TRUE(EnabledAmong(dataIds).empty());
    EXPECT_EQ(EnabledAmong(graphTypes).size(), graphTypes.size());
    empty.entries.clear();
    EXPECT_TRUE(EnabledAmong(graphTypes).empty());
    // 33876 was disabled without a graph window but is enabled for both the yes and the no answer,
    // so here it is the presence of the window that counts.
    EXPECT_TRUE(Enabled(33876));

    // A static window with every answer yes: the spectrum-only ids stay disabled.
    AnsweringGraph statics(IDbGraphWnd::kStaticGraph, true);
    m_window->graph = &statics;
    EXPECT_TRUE(EnabledAmong(spectrumOnly).empty());
    EXPECT_FALSE(Enabled(34611));
    // The data commands follow the answers and not the kind, so a static window enables the same
    // full group as the spectrum kind did.
    EXPECT_EQ(EnabledAmong(dataIds).size(), dataIds.size());

    // A time window: 34611 is enabled and checked by the window's flag.
    AnsweringGraph time(IDbGraphWnd::kTimeGraph, true);
    m_window->graph = &time;
    EXPECT_TRUE(EnabledAmong(spectrumOnly).empty());
    EXPECT_TRUE(Enabled(34611));
    // Expects 0 and not -1: the rule has to set the check explicitly even when the flag is off.
    EXPECT_EQ(Check(34611), 0);
    time.autocorrelation = true;
    EXPECT_EQ(Check(34611), 1);
    EXPECT_TRUE(Enabled(34611));
    EXPECT_TRUE(Enabled(34588));
    // The graph objects are locals of this test while the window lives until TearDown, so the
    // pointer is cleared before they are destroyed.
    m_window->graph = nullptr;
}

// The image is set as a side effect of running the update rule, so each step changes the filter
// state and then queries 33320 to make the rule run.
TEST_F(DbRulesTest, TheFilterButtonTakesItsImageOncePerChange) {
    CMyMFCRibbonBar* bar = s_frame->GetRibbonBar();
    ASSERT_NE(bar, nullptr);
    platform::ui::RibbonElement* button = bar->FindByID(33320);
    ASSERT_NE(button, nullptr);
    m_window->filterOn = true;
    EXPECT_TRUE(Enabled(33320));
    // Both image slots are read, because the rule has to set them together: 14 with the filter on
    // and 15 with it off.
    EXPECT_EQ(button->GetImageIndex(false), 14);
    EXPECT_EQ(button->GetImageIndex(true), 14);
    // Set by someone else: the rule does not set it again while the filter stays on.
    button->SetImageIndex(3, false);
    // The result is ignored; the call is there only to run the rule once more. The filter state
    // has not changed since the last run, so the foreign image 3 must survive.
    Enabled(33320);
    EXPECT_EQ(button->GetImageIndex(false), 3);
    // This is a change from on to off, so the rule acts again. It replaces the 3 in one slot and
    // the 14 in the other with 15.
    m_window->filterOn = false;
    Enabled(33320);
    EXPECT_EQ(button->GetImageIndex(false), 15);
    EXPECT_EQ(button->GetImageIndex(true), 15);
}
