// The database tree's command dispatch, and the commands it carries out itself: the point
// group, the choice of measuring points, the rename by name and the test notification.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/EditInput.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

using namespace platform::ui;

namespace {

// An id list of single ids and inclusive ranges.
struct IdRange {
    // Both ends belong to the range, so a single id is written with first equal to last: {34167,
    // 34168} covers two ids, {32808, 32808} one.
    uint32_t first;
    uint32_t last;
};

// Linear over the list, so ranges need no order and may overlap. An empty list matches nothing.
bool InRanges(uint32_t id, std::initializer_list<IdRange> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

// Adding items and cells, the bump test, copy, cut and paste: the window's whole route.
bool IsWindowRouted(uint32_t id) {
    // An id listed here never reaches the later steps of OnCommand, not even when the window does
    // nothing with it. Adding an id to this list therefore cuts off a case in the switch for the
    // same id.
    return InRanges(id, {{32808, 32808}, {32886, 32886}, {32888, 32888}, {32890, 32890}, {32892, 32892},
                         {32894, 32905}, {33775, 33775}, {33843, 33843}, {33918, 33918}, {33966, 33966},
                         {33976, 33976}, {34053, 34053}, {34058, 34058}, {34149, 34149}, {34167, 34168},
                         {34176, 34176}, {34264, 34264}, {34360, 34360}, {34380, 34380}, {34425, 34425},
                         {34429, 34429}, {34433, 34433}, {34435, 34435}, {34437, 34441}, {34485, 34486},
                         {34526, 34527}, {34550, 34550}, {34559, 34559}, {34608, 34608}, {34613, 34613},
                         {57634, 57635}, {57637, 57637}});
}

// The window's own handlers.
bool IsWindowHandled(uint32_t id) {
    // The array size is part of the declaration: one more id needs 40, or the code does not
    // compile. A size larger than the list would fill up with zeros, and id 0 would then count as
    // handled. The search is linear, so the ascending order only helps the reader.
    static constexpr std::array<uint32_t, 39> kIds{
        33387, 34161, 34185, 34196, 34201, 34204, 34210, 34211, 34232, 34237, 34238, 34240, 34242,
        34245, 34249, 34252, 34259, 34260, 34261, 34273, 34369, 34427, 34454, 34464, 34466, 34492,
        34497, 34513, 34519, 34523, 34525, 34532, 34536, 34539, 34540, 34542, 34547, 34597, 34604};
    return std::find(kIds.begin(), kIds.end(), id) != kIds.end();
}

// First and last are both inclusive. An id's distance from the first is the index of a sub type,
// so the order of the ids has to stay that of GetSubTypesCopy.
constexpr uint32_t kFirstTemplateId = 33452;
constexpr uint32_t kLastTemplateId = 33502;
constexpr uint32_t kFirstPredefinedId = 34071;
constexpr uint32_t kLastPredefinedId = 34095;

// The test for a measuring point shared by the group and the selection command. A new kind of
// point branch has to be added here to take part in either.
bool IsPointType(int type) {
    return type == BRANCH_POINT_1D || type == BRANCH_POINT_2D || type == BRANCH_POINT_3D;
}

// The item, then its descendants depth first: a whole name equal to the search text (letter
// case counts) becomes the replacement and is stored. A failed store is not reported.
void RenameItemsNamed(I_TreeItem* item, const QString& search, const QString& replace) {
    // Items without a database side fail the AsDbItem test and are passed over, but their children
    // are still walked below.
    if (auto* db = item->AsDbItem(); db && db->GetName() == search) {
        // The name is changed in memory first, because InsertIntoDb stores the item's current
        // state.
        db->SetName(replace);
        db->InsertIntoDb();
    }
    // The recursion goes on below a renamed item as well, so a parent and a child of the same name
    // both change in one walk. The count is read again on each round, and empty child slots are
    // skipped.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        if (I_TreeItem* child = item->GetChild(i))
            RenameItemsNamed(child, search, replace);
    }
}

} // namespace

// Offers the command to the window's hook, then to the window's handlers, then to the application,
// and stops at the first that takes it. Without an owner window nothing is tried, the application
// included. The result tells whether anybody took the id; OnCommand does not use it.
bool CDBTree::PassToWindow(uint32_t id) {
    if (!m_pOwner)
        return false;
    if (m_pOwner->OnCommandHook(id, 0) || m_pOwner->RunCmdHandler(id, 0))
        return true;
    // The application object takes commands only if it is also a CmdTarget; otherwise the cast
    // gives null and the answer is false.
    auto* app = dynamic_cast<CmdTarget*>(App::Instance());
    return app && app->RunCmdHandler(id, 0);
}

// Narrower than PassToWindow: no hook before and no application after, just the window's own
// handlers.
bool CDBTree::RunWindowHandler(uint32_t id) {
    return m_pOwner && m_pOwner->RunCmdHandler(id, 0);
}

// The order of the tests decides who gets an id: the window's full route, the window's handlers,
// the tree's own commands, then the two id ranges. The first three groups answer true whatever
// came of the command, so the caller looks no further. The notification code plays no part.
bool CDBTree::OnCommand(int commandId, int code) {
    (void)code;
    const auto id = uint32_t(commandId);
    if (IsWindowRouted(id)) {
        PassToWindow(id);
        return true;
    }
    if (IsWindowHandled(id)) {
        RunWindowHandler(id);
        return true;
    }
    switch (id) {
    case 33750:
        CreatePointGroup();
        return true;
    case 34335:
        SendTestNotification();
        return true;
    case 34452:
        SelectMeasPoints();
        return true;
    case 34544:
        RenameByName();
        return true;
    case 34590:
        ExportTreeStructureJson();
        return true;
    default:
        break;
    }
    // The id selects a sub type by its offset: 33455 is index 3 and passes only if the database
    // has at least four. A larger index is dropped here, so the window's handler is not run for a
    // sub type that does not exist. The right to edit the tree is checked first and its lack is
    // told to the user.
    if (id >= kFirstTemplateId && id <= kLastTemplateId) {
        if (!g_UserAccounts.CanEditTree()) {
            ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        } else if (I_Db* db = GetDb(); db && id - kFirstTemplateId < db->GetSubTypesCopy().size()) {
            RunWindowHandler(id);
        }
    } else if (id >= kFirstPredefinedId && id <= kLastPredefinedId) {
        RunWindowHandler(id);
    }
    // Unlisted ids end here, and so do those of the two ranges after their branch has run. The
    // tree's own handlers give the answer returned to the caller.
    return RunCmdHandler(id, 0);
}

// Builds a group from the selected points and stores it with their machine. The selection
// qualifies as a whole or not at all: at least two items, all of them points, all below one
// machine. Anything else ends the command without a message and before anything is changed.
void CDBTree::CreatePointGroup() {
    if (!g_UserAccounts.CanEditData()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return;
    }
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.size() < 2)
        return;
    std::vector<CBranch*> points;
    CBranch* machine = nullptr;
    for (I_DB_TreeItem* item : items) {
        auto* point = dynamic_cast<CBranch*>(item);
        if (!point || !IsPointType(point->GetType()))
            return;
        // The first point sets the machine and each later one has to match it, since the group is
        // stored in that one machine branch. A point without a machine above it ends the command.
        CBranch* own = FindMachineBranch(point);
        if (!own || (machine && own != machine))
            return;
        machine = own;
        points.push_back(point);
    }
    // The work is done on a copy of the machine's groups, so cancelling the name prompt leaves the
    // machine as it was. The copy goes back through SetGroups once the new group is in it.
    std::unique_ptr<GroupsXml> groups = machine->GetGroupsCopy();
    // Names are compared exactly, letter case included, both for the proposal and for what the
    // user types.
    std::set<QString> names;
    for (int i = 0; i < groups->GroupVect.GetCount(); ++i) {
        if (const GroupXml* group = groups->GroupVect.GetAt(i))
            names.insert(group->GroupName);
    }
    QString name;
    // Proposes the first free number: with the numbers 1 and 2 taken it stops at 3, and a gap is
    // filled before the count goes on. The set is finite, so the loop ends.
    for (int n = 1;; ++n) {
        name = FormatString(QStringLiteral("%s %d"), g_strTreePopup.PointGroup, n);
        if (!names.count(name))
            break;
    }
    // Repeats until the name is usable or the prompt is cancelled. A blank name brings the prompt
    // back without a message, a taken one after a message. The variable keeps the typed text, so
    // the user corrects it instead of starting over.
    for (;;) {
        if (!PromptForText(this, g_strTreePopup.CreatePointGroup, name, 50))
            return;
        if (IsBlankText(name))
            continue;
        if (!names.count(name))
            break;
        ShowMessageBox(this, FormatString(g_strTreePopup.GroupAlreadyExFmt, name), g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    }
    // The group refers to its points by id, not by pointer, so it holds nothing that depends on
    // the lifetime of the branches.
    auto* group = new GroupXml;
    group->GroupName = name;
    for (CBranch* point : points)
        group->MPoints.Add(new SDS_INT(point->GetId()));
    groups->GroupVect.Add(group);
    // SetGroups has to come before InsertIntoDb, which stores the machine with the groups it then
    // has.
    machine->SetGroups(*groups);
    machine->InsertIntoDb();
    viewport()->update();
}

// Turns the selection into the measuring points in it: a selected point stands for itself, any
// other branch for the points below it. Selected items that are no branches, such as data cells,
// add nothing.
void CDBTree::SelectMeasPoints() {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    std::vector<I_DB_TreeItem*> points;
    // Keeps the first occurrence only. A point selected together with the branch above it would
    // otherwise be in the list twice.
    const auto add = [&points](I_DB_TreeItem* item) {
        auto* branch = dynamic_cast<CBranch*>(item);
        if (branch && IsPointType(branch->GetType()) &&
            std::find(points.begin(), points.end(), item) == points.end())
            points.push_back(item);
    };
    for (I_DB_TreeItem* item : items) {
        auto* branch = dynamic_cast<CBranch*>(item);
        if (!branch)
            continue;
        if (IsPointType(branch->GetType())) {
            add(branch);
            continue;
        }
        std::vector<I_DB_TreeItem*> below;
        branch->CollectDbChildren(below, TREE_ITEM_BRANCH);
        for (I_DB_TreeItem* b : below)
            add(b);
    }
    if (points.empty()) {
        ShowMessageBox(this, QStringLiteral("No points found"), g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The rows are looked up after the selection, because revealing the points can open branches
    // and so change row numbers. The view scrolls to the first point found.
    SelectItemsRevealed(points, true);
    if (const int row = RowOfItem(points.front()); row >= 0)
        scrollTo(model()->index(row, 0));
    setFocus();
}

// Asks for both texts before touching any item, so cancelling either dialog changes nothing.
void CDBTree::RenameByName() {
    OneParam2Dlg searchDlg(QStringLiteral("Search"), QString(), this);
    if (searchDlg.DoModal() != IDOK)
        return;
    const QString search = searchDlg.m_Text;
    OneParam2Dlg replaceDlg(QStringLiteral("Replace"), QString(), this);
    if (replaceDlg.DoModal() != IDOK)
        return;
    const QString replace = replaceDlg.m_Text;
    {
        WaitCursor wait;
        std::vector<I_DB_TreeItem*> items;
        GetSelectedDbItems(items);
        // An item selected together with one of its ancestors is walked twice. The second walk
        // finds the new name, which no longer equals the search text unless both texts are the
        // same.
        for (I_DB_TreeItem* item : items)
            RenameItemsNamed(item, search, replace);
    }
    viewport()->update();
}

// Feeds the notifier with the last value of each selected static cell whose severity is above 1,
// then sends at once. Dynamic cells, cells without values and values whose severity is unknown to
// the database are left out.
void CDBTree::SendTestNotification() {
    I_Db* db = m_pRoot ? m_pRoot->GetDb() : nullptr;
    if (!db)
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    // Init comes before the first Add, so the records collected below go to a notifier set up for
    // this database and the current settings.
    m_AlarmNotifier.Init(&g_UserGlobalSettings, db);
    for (CDataCell* cell : cells) {
        if (!cell->IsStatic())
            continue;
        std::vector<MeasValue> values;
        if (!cell->SelectStaticValues(values, 5, 1, 0) || values.empty())
            continue;
        const MeasValue& last = values.back();
        SeverityRec level;
        if (!db->FindSeverityLevel(last.severity, level) || level.Severity <= 1)
            continue;
        AlarmNotifyRecord record;
        record.cell = cell;
        record.time = GetRecordTimeMs(last);
        GetMeasValueComponent(last, 0, record.value);
        record.newLevel = level;
        m_AlarmNotifier.Add(record);
    }
    QString error;
    int result = 0;
    {
        WaitCursor wait;
        // Three outcomes are possible: sent, failed with a text, or neither. The last one, a
        // result other than kSent with an empty error, shows no message.
        result = m_AlarmNotifier.SendIfDue(&error);
    }
    if (result == AlarmNotifier::kSent)
        ShowMessageBox(this, QStringLiteral("Notification was send :)"), g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
    else if (!error.isEmpty())
        ShowMessageBox(this, QStringLiteral("Send notification error: ") + error, g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
}
