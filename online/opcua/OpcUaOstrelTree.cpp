// The tree build of an Ostrel rack system: the walk over racks and slots, the card
// identification and the dispatch to the card readers.
#include "online/opcua/OpcUaOstrel.h"

#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "online/opcua/OpcUaUnit.h"
#include "platform/WinTime.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Walks the racks and slots of an Ostrel system and builds the matching branches and cells in the
// database and the tree window. CreateOstrelTree connects, takes the unit's locks and calls
// BuildSlot for each slot; this reads the card type and hands over to BuildUmCard or BuildTpCard,
// which make the card's branch and call the unit's readers. The readers in turn use the helpers of
// the ostrel namespace, so each branch is stored before anything is made below it. Cells of a
// half-stored set are collected per thread during the walk and deleted only after its locks are
// released. This mutex guards the pause function, which tests may replace.
std::mutex g_PauseLock;
std::function<void(int)> g_Pause;

constexpr int kRacks = 3;
constexpr int kSlots = 14;

constexpr int kCardCC = 64;
constexpr int kCardUM = 66;
constexpr int kCardTP = 67;

// The names are used both to find the folders and to name the points, so they must match the
// server's spelling exactly.
const char* const kTpChannels[] = {"Channel1A", "Channel1B", "Channel2A", "Channel2B",
                                   "Channel3A", "Channel3B", "Channel4A", "Channel4B"};

// The stored cells of half sets that the tree walk of this thread deletes after its locks are
// free; null outside a walk.
thread_local std::vector<CDataCell*>* t_LaterDeletes = nullptr;

// Collects cells during a walk and deletes them at the end of its own scope. It must be declared
// before the lock guards, since C++ destroys locals in reverse order and the deletes have to come
// after the unlocking. The previous list is remembered, so that scopes can nest on one thread.
class LaterDeletes {
public:
    LaterDeletes() : m_Outer(t_LaterDeletes) { t_LaterDeletes = &m_Cells; }
    // Deleting a cell stops the database's online units, this unit's current-values loop among
    // them, which may be waiting for the locks of the walk: the deletes wait for their end.
    ~LaterDeletes() {
        // The outer list comes back before the deletes start, so nothing that runs in them can add
        // to the list being worked through.
        t_LaterDeletes = m_Outer;
        // A successful DeleteFromDb destroys the object itself; only a failed one leaves it to be
        // deleted here.
        for (CDataCell* cell : m_Cells)
            if (!cell->DeleteFromDb(nullptr, 0, 0))
                delete cell;
    }
    // The thread's pointer leads to this object's own list, so a copy would not be the one that
    // StoreSet fills.
    LaterDeletes(const LaterDeletes&) = delete;
    LaterDeletes& operator=(const LaterDeletes&) = delete;

private:
    std::vector<CDataCell*>* m_Outer;
    std::vector<CDataCell*> m_Cells;
};

} // namespace

void SetOstrelPauseFunction(std::function<void(int ms)> pause) {
    std::lock_guard lock(g_PauseLock);
    g_Pause = std::move(pause);
}

namespace ostrel {

void Pause(I_InfoWnd* progress, int ms) {
    if (!progress)
        return;
    // The function is copied under the lock and called outside it. A long pause therefore does not
    // block SetOstrelPauseFunction, and the pause function may itself call that.
    std::function<void(int)> pause;
    {
        std::lock_guard lock(g_PauseLock);
        pause = g_Pause;
    }
    if (pause)
        pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

CBranch* MakeBranch(COPCUA_Unit* unit, I_DB_TreeItem* parent, int type, const QString& name) {
    auto* branch = new CBranch(parent->GetDb(), parent, type);
    branch->SetName(name);
    branch->SetOnlineInstrumentGuid(unit->GetGuid());
    // Stored before it is filed: a branch without a row would take its cells with it at the
    // next open.
    if (!branch->InsertIntoDb()) {
        delete branch;
        return nullptr;
    }
    // Only stored branches get this far. The window is told last, when the branch has its name and
    // its place among its siblings.
    parent->InsertChildSorted(branch);
    if (ITreeWindowSink* window = unit->GetTreeWindow())
        window->AddItemTree(branch);
    return branch;
}

void AddLine(CDataCell* cell, int type, const QString& line) {
    // A cell without parameters drops the line silently, so callers get no sign that a variable
    // was not bound.
    XmlCellParams* params = cell->GetParams();
    if (!params)
        return;
    auto* opc = new XmlOpcLine();
    opc->Type = type;
    opc->Line = line;
    params->OpcLines.Add(opc);
}

QString ComponentName(int component) {
    // Counts up from 'a': 0 gives "Na", 2 gives "Nc", 4 gives "Ne". The argument is not checked,
    // so callers must stay within 0 to 4.
    return QStringLiteral("N") + QChar(u'a' + component);
}

void AddOrderLines(CDataCell* cell, const COPCUA_Node_Folder* order, int firstType) {
    const QString base = order->GetPath() + QLatin1Char('\\');
    // Each component takes two consecutive types. With a first type of 3, Nc (x = 2) gets 7 for
    // its Peak and 8 for its Phase, and Ne ends at 12; with 19 the block runs from 19 to 28.
    for (int x = 0; x < 5; ++x) {
        AddLine(cell, firstType + 2 * x, base + ComponentName(x) + QStringLiteral("\\Peak"));
        AddLine(cell, firstType + 2 * x + 1, base + ComponentName(x) + QStringLiteral("\\Phase"));
    }
}

void AddComponentLines(CDataCell* cell, const COPCUA_Node_Folder* order, int component) {
    const QString base = order->GetPath() + QLatin1Char('\\') + ComponentName(component);
    AddLine(cell, 3, base + QStringLiteral("\\Peak"));
    AddLine(cell, 4, base + QStringLiteral("\\Phase"));
}

QString PathOf(const COPCUA_Node_Folder* folder, const QString& name) {
    // Only joins text and does not check that the variable exists. Readers for which a missing
    // variable matters look it up first with FindVariable.
    return folder->GetPath() + QLatin1Char('\\') + name;
}

bool StoreAndFile(CDataCell* cell, I_DB_TreeItem* parent) {
    // After a false return the caller's pointer is dead. On success the cell belongs to the tree
    // below the parent.
    if (!cell->InsertIntoDb()) {
        delete cell;
        return false;
    }
    parent->InsertChildSorted(cell);
    return true;
}

bool StoreSet(const std::vector<CDataCell*>& cells, I_DB_TreeItem* parent) {
    size_t stored = 0;
    // Stops at the first failure, so the first "stored" cells have rows and the others have none.
    // If the fifth of thirteen fails, the count is 4: cells 0 to 3 need their rows removed, cells
    // 4 to 12 are only objects.
    while (stored < cells.size() && cells[stored]->InsertIntoDb())
        ++stored;
    if (stored == cells.size()) {
        for (CDataCell* cell : cells)
            parent->InsertChildSorted(cell);
        return true;
    }
    // Half a set must not appear at the next open: the stored rows go again. The cells are
    // not filed, so the delete unlinks nothing.
    for (size_t i = 0; i < cells.size(); ++i) {
        // Inside a walk the thread still holds the unit's locks, so cells with rows are handed to
        // LaterDeletes, which then owns them. Outside a walk there is no list and they are deleted
        // at once.
        if (i < stored && t_LaterDeletes) {
            t_LaterDeletes->push_back(cells[i]);
            continue;
        }
        if (i < stored && cells[i]->DeleteFromDb(nullptr, 0, 0))
            continue; // the delete destroyed the object
        delete cells[i];
    }
    return false;
}

QString PointName(COPCUA_Node_Folder* folder, const QString& fallback) {
    QString text;
    if (!folder->ReadString(QStringLiteral("PointId"), text) || text.isEmpty())
        return fallback;
    return text;
}

bool ReadEvaluation(COPCUA_Node_Folder* folder, int64_t& code) {
    uint64_t value = 0;
    if (!folder->ReadUInt64(QStringLiteral("Evaluation"), value))
        return false;
    // The value is read unsigned, so one with the top bit set turns negative here: all bits set
    // gives -1. WideGroup and NarrowGroup then find no group for it.
    code = int64_t(value);
    return true;
}

int WideGroup(int64_t code) {
    if (code >= 0 && code <= 4)
        return 0;
    if (code >= 5 && code <= 9)
        return 1;
    if (code >= 10 && code <= 15)
        return 2;
    return -1;
}

// Codes 3, 4, 8, 9 and 13 to 15 have a group in WideGroup but none here. The vibration channel
// relies on that gap, as its tables have only three kinds for each group.
int NarrowGroup(int64_t code) {
    if (code >= 0 && code <= 2)
        return 0;
    if (code >= 5 && code <= 7)
        return 1;
    if (code >= 10 && code <= 12)
        return 2;
    return -1;
}

QString GroupName(int group, const char* suffix) {
    static const char* const kPrefix[] = {"Displ", "Vel", "Acc"};
    if (group < 0 || group > 2)
        return {};
    return QString::fromLatin1(kPrefix[group]) + QString::fromLatin1(suffix);
}

k220::PhysicalUnit GroupUnit(int group) {
    switch (group) {
    case 0:
        return k220::UnitMicrometre;
    case 1:
        return k220::UnitMmPerS;
    // Any value other than 0 and 1 ends in g, -1 included, so callers test for a group before they
    // ask for its unit.
    default:
        return k220::UnitG;
    }
}

} // namespace ostrel

namespace {

// The profile reader of one channel of a UM card; false when the profile has none.
bool ReadProfile(COPCUA_Unit* unit, COPCUA_Node_Folder* slot, CBranch* card, int64_t profile, int channel) {
    // The result tells only whether the profile has a reader, not whether the reader succeeded.
    // Profiles -1 and 0 have none.
    switch (profile) {
    case 1:
        unit->ReadOstrelVibrationChannel(slot, card, channel);
        return true;
    case 2:
        unit->ReadOstrelDistanceChannel(slot, card, channel);
        return true;
    case 3:
        unit->ReadOstrelEccentricityChannel(slot, card, channel);
        return true;
    default:
        return false;
    }
}

int64_t ReadProfileId(COPCUA_Node_Folder* general, const char* name) {
    uint64_t value = 0;
    if (!general->ReadUInt64(QString::fromLatin1(name), value))
        return -1;
    return int64_t(value);
}

QString CardName(COPCUA_Node_Folder* general, int slot) {
    QString name;
    if (!general->ReadString(QStringLiteral("CardName"), name) || name.isEmpty())
        name = FormatString(QStringLiteral("Slot%02d"), slot);
    return name;
}

void Text(I_InfoWnd* progress, const QString& text, int pauseMs) {
    // Without a progress window there is neither text nor pause, so a build without one runs at
    // full speed.
    if (!progress)
        return;
    progress->SetInfoText(text);
    ostrel::Pause(progress, pauseMs);
}

// ProfileId1 decides how the whole card is built: -1 to 3 means two channels with a profile each,
// 100 to 102 one kind for the whole card, and any other value makes no branch at all. The results
// of the readers are not used, so a card that lacks one kind of data still gets the others.
void BuildUmCard(COPCUA_Unit* unit, COPCUA_Node_Folder* slot, COPCUA_Node_Folder* general, CBranch* rack,
                 int slotNumber, I_InfoWnd* progress) {
    Text(progress, QStringLiteral("Card type UM"), 100);
    const QString name = CardName(general, slotNumber);
    Text(progress, FormatString(QStringLiteral("Card name %s"), name), 100);
    const int64_t p1 = ReadProfileId(general, "ProfileId1");
    const int64_t p2 = ReadProfileId(general, "ProfileId2");
    if (p1 >= -1 && p1 <= 3) {
        CBranch* card = ostrel::MakeBranch(unit, rack, BRANCH_GENERAL, name);
        if (!card)
            return;
        Text(progress, FormatString(QStringLiteral("%s - p1 %d"), name, int32_t(p1)), 100);
        ReadProfile(unit, slot, card, p1, 1);
        Text(progress, FormatString(QStringLiteral("%s - p2 %d"), name, int32_t(p2)), 100);
        // An unknown second profile is only reported; channel 1 and the common readers below are
        // not affected.
        if (p2 >= -1 && p2 <= 3)
            ReadProfile(unit, slot, card, p2, 2);
        else
            Text(progress, FormatString(QStringLiteral("Unknown ProfileId2 %d"), int32_t(p2)), 1000);
        unit->ReadOstrelCenterline(slot, card);
        unit->ReadOstrelVoltageDcChannel(slot, card, 1);
        unit->ReadOstrelVoltageDcChannel(slot, card, 2);
        unit->ReadOstrelOrderAnalysis(slot, card);
        unit->ReadOstrelOrbit(slot, card);
        return;
    }
    if (p1 < 100 || p1 > 102)
        return;
    Text(progress, FormatString(QStringLiteral("p1 %d"), int32_t(p1)), 100);
    // The branch type steers the readers: under a two-channel point TwoChannelParent returns the
    // card itself, so the centre line and order cells of profiles 101 and 102 get no level of
    // their own. A speed card (100) is a one-channel point.
    CBranch* card = ostrel::MakeBranch(unit, rack, p1 == 100 ? BRANCH_POINT_1D : BRANCH_POINT_2D, name);
    if (!card)
        return;
    if (p1 == 100) {
        unit->ReadOstrelSpeedCard(slot, card);
        return;
    }
    if (p1 == 101)
        unit->ReadOstrelXyCard(slot, card);
    else
        unit->ReadOstrelDcCard(slot, card);
    // The orbit reader is not called here, unlike for profiles 1 to 3; for profile 101 the shaft
    // vibration reader has already made an orbit cell.
    unit->ReadOstrelCenterline(slot, card);
    unit->ReadOstrelVoltageDcChannel(slot, card, 1);
    unit->ReadOstrelVoltageDcChannel(slot, card, 2);
    unit->ReadOstrelOrderAnalysis(slot, card);
}

void BuildTpCard(COPCUA_Unit* unit, COPCUA_Node_Folder* slot, COPCUA_Node_Folder* general, CBranch* rack,
                 int slotNumber, I_InfoWnd* progress) {
    Text(progress, QStringLiteral("Card type TP"), 1000);
    const QString name = CardName(general, slotNumber);
    Text(progress, FormatString(QStringLiteral("Card name %s"), name), 100);
    CBranch* card = ostrel::MakeBranch(unit, rack, BRANCH_GENERAL, name);
    if (!card)
        return;
    // All eight channels are tried. One that is missing or fails does not stop the others, as the
    // result is not used.
    for (const char* channel : kTpChannels) {
        const QString channelName = QString::fromLatin1(channel);
        Text(progress, name + QStringLiteral(" - ") + channelName, 100);
        unit->ReadOstrelTpChannel(slot, card, channelName);
    }
}

void BuildSlot(COPCUA_Unit* unit, COPCUA_Node_Folder* rackFolder, CBranch* rack, int slotNumber,
               I_InfoWnd* progress) {
    const QString slotName = FormatString(QStringLiteral("Slot%02d"), slotNumber);
    if (progress) {
        progress->SetTitle(slotName);
        // Whole-number division by 15, one more than the number of slots: slot 7 shows 46 and the
        // last slot, 14, shows 93, so the bar does not reach 100 during a rack.
        progress->SetInfoValue(double(slotNumber * 100 / 15));
    }
    COPCUA_Node_Folder* slot = nullptr;
    // Every early return below leaves only this slot out; the caller goes on with the next one.
    if (!rackFolder->FindFolder(slotName, slot)) {
        Text(progress, FormatString(QStringLiteral("%s was not found..."), slotName), 300);
        return;
    }
    COPCUA_Node_Folder* general = nullptr;
    if (!slot->FindFolder(QStringLiteral("General"), general)) {
        Text(progress, QStringLiteral("Item general was not found"), 3000);
        return;
    }
    uint64_t cardType = 0;
    if (!general->ReadUInt64(QStringLiteral("CardTypeId"), cardType)) {
        Text(progress, QStringLiteral("Item cardTypeId was not found"), 3000);
        return;
    }
    switch (int64_t(cardType)) {
    // A CC card is only announced in the progress text and gets no branch.
    case kCardCC:
        Text(progress, QStringLiteral("Card type CC"), 500);
        return;
    case kCardUM:
        BuildUmCard(unit, slot, general, rack, slotNumber, progress);
        return;
    case kCardTP:
        BuildTpCard(unit, slot, general, rack, slotNumber, progress);
        return;
    default:
        Text(progress, FormatString(QStringLiteral("Unknown cardTypeId - %d"), int32_t(int64_t(cardType))),
             3000);
        return;
    }
}

// The local time to the second goes into the name, so a repeated build makes new rack branches
// that can be told from the earlier ones. It is taken anew for each rack, so racks of one build
// may differ in it.
QString RackBranchName(int rack) {
    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    return FormatString(QStringLiteral("Rack_%d_%04d%02d%02d-%02d%02d%02d"), rack, int32_t(now.wYear),
                        int32_t(now.wMonth), int32_t(now.wDay), int32_t(now.wHour), int32_t(now.wMinute),
                        int32_t(now.wSecond));
}

} // namespace

// Returns 0 only when no connection can be made. A result of 1 does not mean that anything was
// built: without a database parent or a root folder the loop does not run at all.
int COPCUA_Unit::CreateOstrelTree(I_TreeItem* parent, I_InfoWnd* progress, ITreeWindowSink* treeWindow) {
    // A test collection ends only on the stop flag: waiting for it alone would hang here.
    StopRunningCollection();
    DeleteRootFolder();
    Disconnect();
    ResetRootFolder();
    // Set before the first MakeBranch, which asks the unit for its window.
    m_pTreeWindow = treeWindow;

    if (progress)
        progress->SetTitle(QStringLiteral("Connecting..."));
    if (!CheckSession() && !Connect()) {
        Text(progress, QStringLiteral("Can't connect"), 3000);
        return 0;
    }

    I_DB_TreeItem* parentItem = parent ? parent->AsDbItem() : nullptr;
    // Holds the rack branches that were really stored, for the pass over their cells at the end.
    std::vector<CBranch*> racks;
    {
        // Made before the locks, so it ends, and deletes, after they are released.
        LaterDeletes laterDeletes;
        // A reconnect of another thread (the current-values loop) replaces the session and the
        // node tree: it waits until the walk is done. The unit lock first, as everywhere.
        std::lock_guard unitLock(UnitLock);
        std::lock_guard tree(TreeLock);
        // This pointer and the folders found through it belong to the unit's node tree, so they
        // may be used only while the locks are held.
        COPCUA_Node_Folder* root = m_pRoot.get();
        for (int rackNumber = 1; root && parentItem && rackNumber <= kRacks; ++rackNumber) {
            const QString rackName = FormatString(QStringLiteral("Rack%d"), rackNumber);
            if (progress)
                progress->SetTitle(rackName);
            COPCUA_Node_Folder* rackFolder = nullptr;
            if (!root->FindFolder(rackName, rackFolder)) {
                Text(progress, FormatString(QStringLiteral("%s not found!!!"), rackName), 2000);
                // A missing rack does not end the walk; the remaining racks are still tried.
                continue;
            }
            const QString branchName = RackBranchName(rackNumber);
            Text(progress, FormatString(QStringLiteral("Creating tree item %s"), branchName), 100);
            CBranch* rack = ostrel::MakeBranch(this, parentItem, BRANCH_MACHINE, branchName);
            if (!rack)
                continue;
            racks.push_back(rack);
            if (treeWindow) {
                if (I_Db* db = GetDatabase())
                    if (I_DB_TreeItem* dbRoot = db->GetTreeRoot())
                        treeWindow->ExpandItem(dbRoot);
                treeWindow->Repaint();
            }
            for (int slotNumber = 1; slotNumber <= kSlots; ++slotNumber)
                BuildSlot(this, rackFolder, rack, slotNumber, progress);
        }
        // Still under the unit lock: a reconnect copies each new cell's regulator for its reader.
        for (CBranch* rack : racks) {
            // Runs after all slots are done, over the cells filed in the tree. Sets that could not
            // be stored completely were never filed, so their cells waiting for deletion are not
            // reached.
            std::vector<CDataCell*> cells;
            CollectTreeCells(rack, &cells);
            for (CDataCell* cell : cells)
                cell->SetDefaultRegulator();
        }
    }
    return 1;
}
