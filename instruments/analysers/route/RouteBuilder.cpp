// The route of an analyser built from data cells of the database tree: root, machines,
// points (or point groups, or a process point) and measurements, each with the record the
// analyser reads, and the bearings, paths and limits the route script sends beside them.
#include "instruments/analysers/project/ZemoProjects.h"

#include "core/CodeTexts.h"
#include "core/texts/StrRouteReport.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "instruments/analysers/mapping/ChannelSensorSetup.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RegulatorSettings.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/CodePage.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// Length limit handed to MakeShortRouteName for machines, points and measurements; the root,
// groups and "PROC" get their names without it.
constexpr int kShortNameChars = 45;

// The path of the item below the ancestor, without a branch's closing "\".
QString PathBelow(const I_TreeItem* item, const I_TreeItem* ancestor) {
    QString path;
    BuildItemPathText(item, ancestor, path, false);
    if (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

// The sensor positions of a point's channels, in order.
std::vector<uint32_t> ChannelPositions(const CBranch* point) {
    // The position sets of the three point types don't overlap: 1 alone, 2 and 3, or 4 to 6. The
    // list is never empty, which PointSettling relies on when it takes the front element.
    switch (point->GetType()) {
    case BRANCH_POINT_2D:
        return {2, 3};
    case BRANCH_POINT_3D:
        return {4, 5, 6};
    default:
        return {1};
    }
}

// Only the sensor at the point's first position counts; without one the settling is 0. The clamp
// also drops negatives, so callers can cast to unsigned: -5 becomes 0 and 1500 becomes 1000.
int32_t PointSettling(CBranch* point) {
    ChannelSensorRec sensor;
    if (!FindInheritedChannelSensor(point, ChannelPositions(point).front(), sensor))
        return 0;
    return std::clamp(sensor.Sensor.Settling, 0, 1000);
}

void SetItemBearings(CZemo4RouteItem* item, CBranch* point) {
    std::vector<CollectedBearing> collected;
    point->CollectBearings(1.0, collected);
    std::vector<BearingRec> bearings;
    for (const CollectedBearing& c : collected)
        bearings.push_back(c.Bearing);
    item->SetBearings(bearings);
}

void SetUnit(ZemoRouteLimits& limits, const k220::PhysicalUnit& unit) {
    limits.unitId = unit.unit;
    limits.unitPrefix = unit.prefix;
    // The text is a fixed array that may be filled to its last byte without a closing zero, so the
    // search is bounded by the array size and a missing zero means the whole array is text.
    const char* end = static_cast<const char*>(std::memchr(unit.text, 0, sizeof unit.text));
    const qsizetype length = end ? end - unit.text : qsizetype(sizeof unit.text);
    limits.unitText.clear();
    platform::DecodeCodePage(static_cast<uint32_t>(unit.codePage), QByteArrayView(unit.text, length),
                             limits.unitText);
}

// A missing item or an item without a database gives 0, so a key can be formed in either case.
uint32_t DatabaseHashOf(const I_DB_TreeItem* item) {
    const I_Db* db = item ? item->GetDb() : nullptr;
    return db ? db->GetNameHash() : 0;
}

// The key an item is entered under: the root by its route id, the others by their tree id.
ZemoRouteKey KeyOfItem(const CZemo4RouteItem* item) {
    // This must give the same key as KeyOf gives for the tree item, or an item read from the drive
    // would not be found when a cell is added. The hash and tree id stored in the record stand in
    // for the database item, which a read item need not be linked to.
    const k220::MeasSetup& setup = item->Setup();
    return {setup.databaseHash,
            setup.body.kind == k220::Root ? static_cast<int32_t>(setup.number) : setup.treeItemId};
}

// The "PROC" item of a machine, made here or read from the analyser.
bool IsProcessPoint(const CZemo4RouteItem* item) {
    if (item->GetRole() == ZEMO_ITEM_PROCESS)
        return true;
    // An item read back has lost the role it was made with, so it is recognised by its record. A
    // group also has tree id 0, but its position key is its index less 100000, for instance -99998
    // for index 2, and so differs from the -1 tested here.
    const k220::MeasSetup& setup = item->Setup();
    return item->GetRole() == ZEMO_ITEM_READ && setup.body.kind == k220::MeasPoint && setup.treeItemId == 0 &&
           setup.positionKey == -1;
}

bool IsAnalyserType(int32_t type) {
    return type == INSTRUMENT_ZEMO4PRO || type == INSTRUMENT_ZEMO3 || type == INSTRUMENT_ZEMO5 ||
           type == INSTRUMENT_VIRTUAL_UNIT;
}

} // namespace

// The look-ups hold plain pointers into the tree, so they are emptied before the base deletes the
// items. The number counter is not touched here.
void CZemo4InstrumentRoute::ClearTree() {
    m_items.clear();
    m_measurements.clear();
    m_groups.clear();
    CZemo4InstrumentTreeProject::ClearTree();
}

// A null item gives the key {0, 0}.
ZemoRouteKey CZemo4InstrumentRoute::KeyOf(const I_DB_TreeItem* item) {
    return {DatabaseHashOf(item), item ? item->GetId() : 0};
}

// Indexing depends on there being a root, not on the result of the read, so whatever tree is held
// afterwards can be found by AddCell and RemoveItem.
bool CZemo4InstrumentRoute::ReadTree() {
    const bool read = CZemo4InstrumentTreeProject::ReadTree();
    if (m_root)
        IndexItems(m_root.get());
    return read;
}

// Walks the subtree from the item downwards. With emplace the first item entered under a key stays
// when a second one has the same key, so an item in the tree is not necessarily the one its key
// leads to.
void CZemo4InstrumentRoute::IndexItems(CZemo4RouteItem* item) {
    const k220::MeasSetup& setup = item->Setup();
    const auto* parent = dynamic_cast<const CZemo4RouteItem*>(item->GetParent());
    // Measurements have a map of their own because their cell ids could equal the id of a machine
    // or point in the same database.
    switch (setup.body.kind) {
    case k220::Measurement:
        m_measurements.emplace(KeyOfItem(item), item);
        break;
    case k220::MeasPoint:
        // A group has no tree id; the process point is found among its machine's children.
        if (setup.treeItemId != 0)
            m_items.emplace(KeyOfItem(item), item);
        else if (!IsProcessPoint(item) && parent)
            m_groups.emplace(std::make_pair(parent, item->GetName()), item);
        break;
    // The root and the machines land here; KeyOfItem chooses between route number and tree id.
    default:
        m_items.emplace(KeyOfItem(item), item);
        break;
    }
    for (size_t i = 0; i < item->GetChildCount(); ++i)
        IndexItems(item->ChildItem(i));
}

// Works from the index entries down through the children and deletes the item last. A root has no
// parent to delete it, so m_root stays and AddCell can hang new machines on it.
int CZemo4InstrumentRoute::RemoveItem(CZemo4RouteItem* item) {
    if (!item)
        return 1;
    // The pointer comparison matters because keys can coincide. A group has tree id 0, so its key
    // is {hash, 0}, the same as that of a root numbered 0 in that database; removing the group
    // must leave the root's entry in place.
    auto& index = item->Setup().body.kind == k220::Measurement ? m_measurements : m_items;
    if (const auto found = index.find(KeyOfItem(item)); found != index.end() && found->second == item)
        index.erase(found);
    // A group goes with its machine; the builder must not find it again.
    for (auto group = m_groups.begin(); group != m_groups.end();)
        group = group->second == item ? m_groups.erase(group) : std::next(group);
    // Each call takes the first child out of this item, so index 0 is the next child until none is
    // left. Groups below a machine leave m_groups in this step, while the machine pointer in their
    // keys still refers to a live item.
    while (item->GetChildCount() > 0)
        RemoveItem(item->ChildItem(0));
    // The parent deletes the item here, so neither this function nor its caller may use the
    // pointer afterwards.
    if (I_TreeItem* parent = item->GetParent())
        parent->RemoveChild(item);
    return 1;
}

// Without a content window this does nothing; the route can be built with no window open.
void CZemo4InstrumentRoute::Show(CZemo4RouteItem* item) {
    if (m_content)
        m_content->AddTopRow(item);
}

// Fills what all records have in common. The parent is given by its route number, not its tree id,
// and the record's own number is left to the caller, which draws it from m_nextItemId. Without an
// instrument the code page is UTF-8.
k220::MeasSetup CZemo4InstrumentRoute::NewSetup(uint32_t kind, uint32_t parent, CDataCell* cell) {
    k220::MeasSetup setup;
    k220::InitMeasSetup(setup);
    setup.body.kind = kind;
    setup.parentNumber = parent;
    I_Db* db = cell->GetDb();
    setup.databaseHash = db ? db->GetNameHash() : 0;
    setup.codePage = static_cast<uint32_t>(m_zemo ? m_zemo->GetFileCodePage() : CP_UTF8);
    return setup;
}

// The database of the first cell added gives the root its name, hash and link; cells of other
// databases added later hang below the same root.
CZemo4RouteItem* CZemo4InstrumentRoute::MakeRoot(CDataCell* cell) {
    k220::MeasSetup setup = NewSetup(k220::Root, 0, cell);
    setup.parentNumber = 0;
    setup.number = static_cast<uint32_t>(m_nextItemId++);
    auto root = std::make_unique<CZemo4RouteItem>(setup, nullptr, this, ZEMO_ITEM_ROOT);
    I_Db* db = cell->GetDb();
    QString dbName = db ? db->GetName() : QString();
    // Quotes inside the database name would clash with the pair put around it: project North and
    // database Plant 'A' give North 'Plant A'.
    dbName.remove(u'\'');
    root->SetName(FormatString(QStringLiteral("%s '%s'"), GetName(), dbName));
    root->SetAuxIntB(1);
    root->SetLink(db ? db->GetTreeRoot() : nullptr);
    // The entry is made before the move, which hands over ownership but leaves the item's address
    // unchanged. m_root has to be set before other items are made, as MakeMachine reads the root's
    // number from it.
    m_items[KeyOfItem(root.get())] = root.get();
    m_root = std::move(root);
    Show(m_root.get());
    m_root->SetAuxIntB(1);
    return m_root.get();
}

// Needs m_root. The new item belongs to the root once AddChild has run, while the index keeps only
// a plain pointer to it.
CZemo4RouteItem* CZemo4InstrumentRoute::MakeMachine(CDataCell* cell, CBranch* machine, CRoute* ordering) {
    I_Db* db = cell->GetDb();
    const I_TreeItem* dbRoot = db ? db->GetTreeRoot() : nullptr;
    k220::MeasSetup setup = NewSetup(k220::Machine, m_root->Setup().number, cell);
    setup.number = static_cast<uint32_t>(m_nextItemId++);
    setup.treeItemId = machine->GetId();
    // With sort mode 1 the position comes from the route's own map and AddChild is told so by its
    // second argument; otherwise, also without a route, it is the machine's position in the
    // database tree.
    const bool ordered = ordering && ordering->GetSortMode() == 1;
    setup.positionKey = ordered ? ordering->LookupIntMapValue(machine->GetId()) : machine->GetPositionKey(dbRoot);
    const double speed = machine->GetSpeedHz();
    // Two exact marker values of the speed select codes 1 and 2; an ordinary speed such as 25.0
    // gives 0.
    setup.body.machine.machineCode = speed == -DBL_MAX ? 1 : speed == -1000000.0 ? 2 : 0;
    auto* item = new CZemo4RouteItem(setup, m_root.get(), this, ZEMO_ITEM_MACHINE);
    item->SetName(MakeShortRouteName(machine, dbRoot, kShortNameChars));
    item->SetLink(machine);
    if (ordered)
        item->SetTreeFlag(0);
    item->AddPath(GetTreeItemPath(machine, false));
    m_root->AddChild(item, ordered);
    m_items[KeyOf(machine)] = item;
    Show(item);
    return item;
}

// True also for a point that needs no bump test, whose record then stays as it was. False makes
// PointItemOf return null and so refuses the cell, with a message in the results.
bool CZemo4InstrumentRoute::SetBumpTest(CDataCell* cell, CBranch* point, k220::MeasSetupSection1& setup) {
    if (!IsBumpTestPoint(point))
        return true;
    const int32_t type = m_zemo ? m_zemo->GetInstrumentType() : 0;
    if (type != INSTRUMENT_ZEMO4PRO && type != INSTRUMENT_ZEMO5 && type != INSTRUMENT_VIRTUAL_UNIT) {
        AddResultOk(cell, QStringLiteral("Bump test is not supported on instrument %s"), GetInstrumentTypeText(type));
        return false;
    }
    // An existing record is kept, so initialising happens only once per setup.
    if (!setup.bumpTest) {
        setup.bumpTest = std::make_unique<k220::BumpTestRecord>();
        k220::InitBumpTestRecord(*setup.bumpTest);
    }
    int32_t hits = 0;
    bool averaged = false;
    point->GetBumpTest(hits, averaged);
    setup.bumpTest->enabled = averaged ? 1 : 0;
    return true;
}

// Tries in turn the process item for a cell without a point, the item known by the point's id, the
// group the point belongs to, and last a new point item. The machine's item must already exist,
// since its number becomes the parent number.
CZemo4RouteItem* CZemo4InstrumentRoute::PointItemOf(CDataCell* cell, CBranch* machine, CBranch* point,
                                                    CZemo4RouteItem* machineItem) {
    const uint32_t machineId = machineItem->Setup().number;
    if (!point) {
        // The process item is in none of the look-ups, so it is searched for among the machine's
        // children; this also finds one read from the drive.
        for (size_t i = 0; i < machineItem->GetChildCount(); ++i) {
            if (IsProcessPoint(machineItem->ChildItem(i)))
                return machineItem->ChildItem(i);
        }
        k220::MeasSetup setup = NewSetup(k220::MeasPoint, machineId, cell);
        setup.number = static_cast<uint32_t>(m_nextItemId++);
        setup.positionKey = -1;
        auto* process = new CZemo4RouteItem(setup, machineItem, this, ZEMO_ITEM_PROCESS);
        process->SetName(QStringLiteral("PROC"));
        machineItem->AddChild(process, false);
        Show(process);
        return process;
    }
    // A known point returns at once, keeping its settling, speed and bearings; AddCell still runs
    // UpdatePointSetup on it.
    const auto known = m_items.find(KeyOf(point));
    if (known != m_items.end())
        return known->second;

    const int32_t settling = PointSettling(point);
    const QString pointPath = PathBelow(point, machine);
    CZemo4RouteItem* item = nullptr;
    // A grouped point is not entered in m_items under its own id here, so its further cells come
    // through this branch again and find the group by machine item and name.
    if (std::unique_ptr<GroupXml> group = FindGroupOfPoint(machine, point)) {
        const auto key = std::make_pair(static_cast<const CZemo4RouteItem*>(machineItem), group->GroupName);
        const auto found = m_groups.find(key);
        if (found != m_groups.end()) {
            item = found->second;
            item->AddPath(pointPath);
            // One item serves several points, so the longest settling wins: 250 stored and 100
            // from the next point leaves 250.
            uint32_t& stored = item->Setup().body.point.setting2;
            stored = std::max(stored, static_cast<uint32_t>(settling));
        } else {
            k220::MeasSetup setup = NewSetup(k220::MeasPoint, machineId, cell);
            // The offset puts groups far below the other position keys: index 2 becomes -99998.
            setup.positionKey = machine->FindGroupIndex(group->GroupName) - 100000;
            // Checked before a number is drawn or an item allocated, so a refused cell leaves no
            // gap in the numbering and nothing to free. Only the point that creates the group
            // decides its bump test.
            if (!SetBumpTest(cell, point, setup.body.point))
                return nullptr;
            setup.body.point.setting2 = static_cast<uint32_t>(settling);
            setup.number = static_cast<uint32_t>(m_nextItemId++);
            item = new CZemo4RouteItem(setup, machineItem, this, ZEMO_ITEM_GROUP);
            item->SetName(group->GroupName);
            item->AddPath(pointPath);
            machineItem->AddChild(item, false);
            m_groups[key] = item;
            Show(item);
        }
    } else {
        k220::MeasSetup setup = NewSetup(k220::MeasPoint, machineId, cell);
        setup.treeItemId = point->GetId();
        setup.positionKey = point->GetPositionKey(machine);
        if (!SetBumpTest(cell, point, setup.body.point))
            return nullptr;
        QString source;
        const double speed = GetTreeItemSpeedHz(point, source);
        // Negative markers and DBL_MAX mean no usable speed and are stored as 0.
        setup.body.point.setting1 = speed >= 0.0 && speed < DBL_MAX ? speed : 0.0;
        setup.body.point.setting2 = static_cast<uint32_t>(settling);
        double roller = 0.0;
        // The diameter is held in millimetres and converted for units system 1: 50.8 becomes 2.0
        // inches. Without a positive, real diameter the point value keeps its initial content.
        if (point->GetRollerDiameter(roller) && roller > 0.0 && roller != DBL_MAX) {
            if (g_UserGlobalSettings.UnitsSystem == 1)
                setup.body.point.pointValue = {roller / 25.4, k220::UnitInch};
            else
                setup.body.point.pointValue = {roller, k220::UnitMillimetre};
        }
        setup.number = static_cast<uint32_t>(m_nextItemId++);
        item = new CZemo4RouteItem(setup, machineItem, this, ZEMO_ITEM_POINT);
        item->SetName(MakeShortRouteName(point, machine, kShortNameChars));
        item->SetLink(point);
        item->AddPath(pointPath);
        machineItem->AddChild(item, false);
        m_items[KeyOf(point)] = item;
        Show(item);
    }
    // Reached for new items and for a group met again, but not for a point or process item
    // returned earlier.
    SetItemBearings(item, point);
    Show(item);
    return item;
}

// Runs for every cell that has a point, before the duplicate check, and works on the record
// already in the tree. Since several points may share a group's record, its rules must give a
// sensible result when applied repeatedly.
void CZemo4InstrumentRoute::UpdatePointSetup(CDataCell* cell, CBranch* machine, CBranch* point,
                                             CZemo4RouteItem* item) {
    k220::MeasSetupSection1& setup = item->Setup().body.point;
    const int32_t type = m_zemo ? m_zemo->GetInstrumentType() : 0;
    // Channels are counted in modules of four, rounded up: 6 channels give (6 + 3) / 4 = 2. The
    // clamp keeps the result between 1 and 8, so a count of 0 still gives one module; other
    // instrument types use 4.
    const int32_t modules =
        IsAnalyserType(type) && m_zemo ? std::clamp((m_zemo->GetChannelCount() + 3) / 4, 1, 8) : 4;
    for (uint32_t position : ChannelPositions(point)) {
        ChannelSensorRec sensor;
        // The first position without a sensor ends the loop, so later positions of a 2D or 3D
        // point are not looked at.
        if (!FindInheritedChannelSensor(point, position, sensor))
            break;
        // The sensor may be inherited from higher up, so its channel is replaced by the one this
        // position has at this point.
        sensor.Channel = GetChannelIndexOfPosition(point, static_cast<int32_t>(position));
        QString message;
        if (!ApplyChannelSensor(sensor, static_cast<int32_t>(position), point, setup, modules, type, message))
            AddResultOk(cell, QStringLiteral("%s"), message);
    }
    // DBL_MAX stands for no limit: it never passes the comparison below, which only ever lowers
    // the stored value. Points sharing a group thus end with the smallest machine minimum.
    const double minSpeed = machine->GetParams() ? machine->GetMinSpeedHz() : DBL_MAX;
    if (minSpeed < setup.pointParams.param14)
        setup.pointParams.param14 = static_cast<float>(minSpeed);
    int32_t saving = 0;
    point->GetContinualSaving(saving);
    const uint8_t mode = saving == 1 ? 1 : saving == 2 ? 2 : 0;
    // A stored 0 takes whatever mode comes, a 1 gives way to a later non-zero saving value, and a
    // 2 stays. Two points with saving 1 and then 2 end at 2, and so do 2 and then 1.
    if (setup.setting4 == 0 || (setup.setting4 == 1 && saving != 0))
        setup.setting4 = mode;
}

// Only the first limit pack of the cell is used. A cell without packs leaves the limits untouched;
// later exits can leave kind 1 with no threshold values.
void CZemo4InstrumentRoute::SetLimits(CDataCell* cell, CBranch* machine, ZemoRouteLimits& limits) {
    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    if (!packs || packs->limVect.GetCount() == 0)
        return;
    I_Db* db = cell->GetDb();
    // The severity levels are fetched once and kept for the cells that follow.
    if (m_levels.empty() && db)
        m_levels = db->GetSeverityLevels();
    const QString model = GetInstrumentModelName(m_zemo);
    const LimitsPack& pack = *packs->limVect[0];
    // Set ahead of the checks, so that a pack that can't be resolved keeps kind 1; the real kind
    // is written only when the values are complete.
    limits.kind = 1;
    LimitThresholdSet values;
    switch (pack.type) {
    case 0:
    case 1:
        return;
    case 2: {
        int32_t group = 0;
        int32_t foundation = 0;
        machine->GetIsoGroup(group);
        machine->GetIsoFoundation(foundation);
        // Both numbers start at 0, outside the accepted ranges of 3 to 6 and 3 to 4, so a machine
        // that supplies none ends in the warning.
        if (group < 3 || group > 6) {
            AddResultWarning(cell, QStringLiteral("%s - err limits - get iso group(%d)"), model, group);
            return;
        }
        if (foundation < 3 || foundation > 4) {
            AddResultWarning(cell, QStringLiteral("%s - err limits - get iso foundation(%d)"), model, foundation);
            return;
        }
        if (!cell->IsStatic() || !cell->GetMachineGroupLimits(values))
            return;
        limits.isoGroup = group;
        limits.isoFoundation = foundation;
        break;
    }
    case 4:
        if (!cell->GetRouteLimitValues(values))
            return;
        break;
    case 3:
        // Three levels are the least that give three different ids. The middle index rounds down:
        // five levels use 0, 2 and 4, four levels use 0, 1 and 3.
        if (m_levels.size() <= 2)
            return;
        limits.alarmIds = {m_levels.front().Id, m_levels[(m_levels.size() - 1) / 2].Id, m_levels.back().Id};
        limits.coefficient = pack.quelmlim_lvl;
        limits.kind = 3;
        // This kind carries a coefficient instead of thresholds, so it leaves before the values
        // and unit are filled in.
        return;
    default:
        AddResultWarning(cell, QStringLiteral("%s - err limit - %d"), model, pack.type);
        return;
    }
    if (values.thresholds.empty() && values.levelIds.empty())
        return;
    limits.values = values.thresholds;
    limits.alarmIds = values.levelIds;
    SetUnit(limits, cell->GetUnit());
    limits.kind = pack.type;
}

// Parents are made on the way down and are not taken back when a later step refuses the cell: a
// false result can leave a new root, machine or point item without this measurement. routeItem is
// non-null only when true is returned.
bool CZemo4InstrumentRoute::AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) {
    routeItem = nullptr;
    if (!cell)
        return false;
    if (!m_root)
        MakeRoot(cell);
    CBranch* machine = cell->GetMachine();
    if (!machine) {
        AddResultError(cell, g_strRouteReport.machine_not_found);
        return false;
    }
    // Checked before the machine's item is made, so a stopped machine adds nothing below the root.
    if (!machine->IsRunning()) {
        AddResultOk(cell, g_strRouteReport.machine_not_running);
        return false;
    }
    const auto knownMachine = m_items.find(KeyOf(machine));
    CZemo4RouteItem* machineItem =
        knownMachine != m_items.end() ? knownMachine->second : MakeMachine(cell, machine, route);
    CBranch* point = cell->GetMeasPoint();
    CZemo4RouteItem* pointItem = PointItemOf(cell, machine, point, machineItem);
    if (!pointItem)
        return false;
    if (point)
        UpdatePointSetup(cell, machine, point, pointItem);

    // A cell already in the route is refused without a message, but its point's setup has been
    // refreshed by then.
    if (m_measurements.count(KeyOf(cell)))
        return false;
    k220::MeasSetup setup = NewSetup(k220::Measurement, pointItem->Setup().number, cell);
    setup.treeItemId = cell->GetId();
    setup.positionKey = point ? cell->GetPositionKey(point) : cell->GetSortId();
    k220::InitMeasSetupSection2(setup.body.measurement);
    setup.body.measurement.recordSize = 984;
    setup.body.measurement.keepWithoutData = 1;
    const int32_t type = m_zemo ? m_zemo->GetInstrumentType() : 0;
    // The definition is built before the number is drawn and the item allocated, so a cell that
    // can't be measured costs neither.
    if (!BuildMeasDefinition(cell, setup.body.measurement, type, m_results))
        return false;
    if (type == INSTRUMENT_VIRTUAL_UNIT) {
        FillOnlineSetup(
            cell, setup.body.measurement,
            [this](int32_t level, const QString& text, CDataCell* about) { AddResult(level, about, text); },
            GetInstrumentModelName(m_zemo));
    }
    setup.number = static_cast<uint32_t>(m_nextItemId++);
    auto* item = new CZemo4RouteItem(setup, pointItem, this, ZEMO_ITEM_MEASUREMENT);
    // A cell of a group is named below its machine, its point being one of several.
    const bool grouped = pointItem->GetRole() == ZEMO_ITEM_GROUP;
    // Only the name changes for a grouped cell; the path added below still starts at its point.
    const I_TreeItem* above = point && !grouped ? static_cast<I_TreeItem*>(point) : machine;
    item->SetName(point ? MakeShortRouteName(cell, above, kShortNameChars) : cell->GetName());
    item->AddPath(PathBelow(cell, point ? static_cast<I_TreeItem*>(point) : machine));
    // The limits go into the script data beside the record, and only when the user setting and the
    // cell both allow it.
    if (g_UserGlobalSettings.RouteLimits && cell->SupportsRouteLimits())
        SetLimits(cell, machine, item->ScriptData().limits);
    item->SetLink(cell);
    pointItem->AddChild(item, false);
    // From here on the same cell is recognised as a duplicate, and RemoveItem finds the entry
    // through the matching key of the record.
    m_measurements[KeyOf(cell)] = item;
    Show(item);
    routeItem = item;
    return true;
}
