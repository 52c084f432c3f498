/*
 * Simulates an OPC DA server in the process: clients work through interface objects, while the
 * owner sets values, injects failures and reads back what was called. Both sides meet in one
 * SimulatedDaState held by shared_ptr, so it outlives the owner while a client object remains. Its
 * mutex is not recursive: functions ending in Locked expect it held and must not call one that
 * takes it. One condition variable serves the generator thread, held reads and waits for rounds.
 * Groups live in the state by handle, and a group object carries just that handle.
 */
#include "online/opcda/SimulatedOpcDaServer.h"

#include "online/opcda/OpcDaRegistry.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

namespace {

// Counted per item. With one value every 50 ms, 64 entries reach back about 3.2 seconds.
constexpr size_t kHistoryDepth = 64;
constexpr size_t kMaxCallRecords = 100000;
// 86400 seconds of 10,000,000 ticks each, a tick being 100 ns.
constexpr uint64_t kTicksPerDay = 864000000000ull;

QString ParentOf(const QString& path) {
    // "A.B.C" gives "A.B", and "A" gives the empty path, which stands for the root throughout.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.left(dot);
}

QString LastNameOf(const QString& path) {
    // Without a dot lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(u'.') + 1);
}

QString Join(const QString& position, const QString& name) {
    return position.isEmpty() ? name : position + u'.' + name;
}

bool MatchesFilter(const QString& filter, const QString& text) {
    if (filter.isEmpty() || filter == QStringLiteral("*"))
        return true;
    // Qt anchors the converted pattern, so the filter has to cover the whole text: "Sin*" accepts
    // "Sine" but not "MySine". Matching is case-sensitive.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(filter));
    return re.match(text).hasMatch();
}

} // namespace

struct SimItem {
    OpcVariant value;
    uint16_t quality = OPC_QUALITY_GOOD;
    uint64_t time = 0;
    // While set, new values still arrive but keep the old time; see SetValueLocked.
    bool frozen = false;
    std::deque<std::pair<uint64_t, OpcVariant>> history; // generated values
};

struct SimGenerator {
    enum Kind { Counter, Sine, Waveform, Steady } kind = Counter;
    QString itemId;
    double a = 0; // start, amplitude
    double b = 0; // step, frequency, cycles
    double c = 0; // offset
    VARTYPE type = VT_R8;
    int samples = 0;
    // The multiplier for the next value, raised after each round. The counter and the waveform use
    // it; the sine runs on the clock instead.
    uint64_t renewals = 0;
    OpcVariant steady;
};

struct SimGroupEntry {
    // The item is kept by ID and looked up on each read, so removing it from the address space
    // leaves no dangling pointer here.
    QString itemId;
    uint32_t hClient = 0;
};

struct SimGroup {
    // Compared as an address and not followed. OnLastReleaseLocked erases the groups of a server
    // object before it is deleted, so a later object at the same address can't inherit them.
    const void* owner = nullptr; // the server object
    QString name;
    uint32_t handle = 0;
    std::map<uint32_t, SimGroupEntry> entries; // by server handle
};

struct SimulatedDaState {
    mutable std::mutex lock;
    // Shared by waiters with different conditions, so it is signalled with notify_all and each
    // waiter checks its own predicate.
    std::condition_variable changed;

    std::map<QString, SimItem> items;
    std::set<QString> branches; // added without items
    std::vector<SimGenerator> generators;
    std::map<uint32_t, SimGroup> groups; // by group handle
    uint32_t nextGroupHandle = 1;
    uint32_t nextItemHandle = 0x10001; // apart from the clients' handles

    bool grantServer = true;
    bool grantBrowser = true;
    HRESULT addGroupResult = S_OK;
    // Used up by a single read, while readFailure stays in force until it is set back to S_OK.
    HRESULT nextReadFailure = S_OK;
    HRESULT readFailure = S_OK;
    bool holdReads = false;
    int heldReads = 0;
    bool refuseBrowseDown = false;
    HRESULT browseFailure = S_OK;

    std::deque<SimulatedOpcDaServer::Call> calls;
    int liveRefs = 0;
    int releases = 0;
    int reads = 0;
    int serverObjects = 0;

    std::thread generatorThread;
    bool stopGenerators = false;
    int intervalMs = 50;
    uint64_t rounds = 0;
    // Cleared by the first client or by an explicit StartGenerators, whichever comes first, so the
    // delayed start happens at most once.
    bool startWithFirstClient = false;

    void RecordLocked(const char* name) {
        calls.push_back({QString::fromLatin1(name), std::this_thread::get_id()});
        // The oldest calls drop out, so a long run keeps the latest 100000.
        if (calls.size() > kMaxCallRecords)
            calls.pop_front();
    }
    void Record(const char* name) {
        std::lock_guard guard(lock);
        RecordLocked(name);
    }
    // A branch exists if it was added itself or if something lies below it; the root always
    // exists.
    bool IsBranchLocked(const QString& path) const {
        if (path.isEmpty())
            return true;
        if (branches.count(path))
            return true;
        // The dot is part of the prefix, so "Sim" is not taken for a branch because of
        // "Simulated.Counter".
        const QString prefix = path + u'.';
        for (const QString& b : branches)
            if (b.startsWith(prefix))
                return true;
        // The map is sorted, so if any ID starts with the prefix, the first one not less than the
        // prefix does too. One lookup replaces a scan.
        const auto it = items.lower_bound(prefix);
        return it != items.end() && it->first.startsWith(prefix);
    }
    // Derives the branch names directly below the position from the full paths. The set merges
    // repeats, since many items can share a branch.
    std::set<QString> ChildBranchesLocked(const QString& position) const {
        std::set<QString> names;
        // Climbs from the path towards the root until a branch sits directly below the position.
        // With position "A" and item "A.B.C.D" it tries "A.B.C", whose parent is "A.B", then
        // "A.B", whose parent is "A", and inserts "B". An item's own last name is no branch, so
        // items start at their parent; added branches start at themselves.
        auto addPrefixes = [&](const QString& path, bool includeSelf) {
            // Every branch on the path whose parent is the position.
            QString branch = includeSelf ? path : ParentOf(path);
            while (!branch.isEmpty()) {
                if (ParentOf(branch) == position) {
                    names.insert(LastNameOf(branch));
                    break;
                }
                branch = ParentOf(branch);
            }
        };
        for (const auto& [id, item] : items)
            addPrefixes(id, false);
        for (const QString& b : branches)
            addPrefixes(b, true);
        return names;
    }
    void SetValueLocked(SimItem& item, const OpcVariant& value, uint64_t ticks, bool generated) {
        item.value = value;
        // Zero ticks stand for the present time. A frozen item ignores the given time as well.
        if (!item.frozen)
            item.time = ticks ? ticks : GetUtcFileTimeTicks();
        // Stored with the item's time and not with the ticks argument, so values generated while
        // frozen share one time stamp.
        if (generated) {
            item.history.emplace_back(item.time, value);
            if (item.history.size() > kHistoryDepth)
                item.history.pop_front();
        }
    }
    void RunGeneratorsLocked() {
        // Taken once, so that all items renewed in a round carry the same time unless frozen.
        const uint64_t now = GetUtcFileTimeTicks();
        for (SimGenerator& g : generators) {
            const auto it = items.find(g.itemId);
            // RemoveItem leaves the generator in place. It rests here without counting renewals
            // and goes on if the item is set again.
            if (it == items.end())
                continue;
            OpcVariant v;
            const double k = double(g.renewals);
            switch (g.kind) {
            case SimGenerator::Counter:
                // With start 0 and step 1 the value at k = 3 is 3. Integer types cut off the
                // fraction, so start 0 and step 0.5 give 0, 0, 1, 1.
                v = (g.type == VT_R4 || g.type == VT_R8) ? OpcVariant::Real(g.type, g.a + g.b * k)
                                                         : OpcVariant::Int(g.type, int64_t(g.a + g.b * k));
                break;
            case SimGenerator::Sine: {
                // Seconds since midnight UTC, from 0 to below 86400. The small number keeps the
                // argument of the sine precise, which the full tick count would not.
                const double t = double(now % kTicksPerDay) / 1e7;
                v = OpcVariant::Real(VT_R8, g.c + g.a * std::sin(2 * std::numbers::pi * g.b * t));
                break;
            }
            case SimGenerator::Waveform: {
                std::vector<double> samples(size_t(std::max(0, g.samples)));
                // g.b cycles spread over the array: 8 cycles in 1024 samples take 128 samples
                // each. The term k / 10 shifts the phase by a tenth of a cycle per round, so the
                // picture repeats after ten rounds. With no samples the loop doesn't run and
                // nothing is divided by zero.
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = g.a * std::sin(2 * std::numbers::pi *
                                                (g.b * double(i) / double(samples.size()) + k / 10));
                v = OpcVariant::Array(g.type, std::move(samples));
                break;
            }
            case SimGenerator::Steady:
                v = g.steady;
                break;
            }
            ++g.renewals;
            SetValueLocked(it->second, v, now, true);
        }
        // Counted even when no generator renewed anything, so WaitForGeneratorRounds measures
        // rounds and not values.
        ++rounds;
        changed.notify_all();
    }
    void GeneratorMain() {
        std::unique_lock guard(lock);
        while (!stopGenerators) {
            // Waits before the first round, so values change one interval after the start. The
            // lock is free during the wait. Notifications meant for other waiters don't shorten
            // the interval, because the predicate asks only for the stop flag.
            changed.wait_for(guard, std::chrono::milliseconds(intervalMs), [this] { return stopGenerators; });
            if (stopGenerators)
                break;
            RunGeneratorsLocked();
        }
    }
};

namespace {

// The reference count of a server or group object, kept in the server's counts as well.
class SimCounted {
protected:
    explicit SimCounted(std::shared_ptr<SimulatedDaState> state) : m_State(std::move(state)) {}
    virtual ~SimCounted() = default;

    // With the state's lock held.
    void TakeRefLocked() {
        // Adds no call record, so references taken inside the simulation don't appear as AddRef in
        // the call list.
        ++m_Refs;
        ++m_State->liveRefs;
    }
    // Every drop counts as a release, including the internal one in DropMakingRefLocked.
    uint32_t DropRefLocked() {
        ++m_State->releases;
        --m_State->liveRefs;
        return --m_Refs;
    }
    // Runs with the lock held, just before the object is deleted. Group objects don't override it:
    // their group stays in the state until RemoveGroup or the end of the owning server object.
    virtual void OnLastReleaseLocked() {}

    uint32_t AddRefCounted() {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("AddRef");
        TakeRefLocked();
        return m_Refs;
    }
    uint32_t ReleaseCounted() {
        uint32_t left = 0;
        {
            // The inner block ends before the object is deleted. The object may hold the last
            // shared_ptr to the state, and deleting it under the guard would destroy a locked
            // mutex that the guard still has to unlock.
            std::lock_guard guard(m_State->lock);
            m_State->RecordLocked("Release");
            left = DropRefLocked();
            if (left == 0)
                OnLastReleaseLocked();
        }
        if (left == 0)
            delete this;
        // A local copy, as m_Refs is gone once the object has been deleted.
        return left;
    }

    std::shared_ptr<SimulatedDaState> m_State;
    uint32_t m_Refs = 0;
};

// The server object of one client: its groups and its browse position.
class SimServerObject final : public IOPCServer, public IOPCBrowseServerAddressSpace, private SimCounted {
public:
    explicit SimServerObject(std::shared_ptr<SimulatedDaState> state) : SimCounted(std::move(state)) {
        std::lock_guard guard(m_State->lock);
        // The first reference belongs to whoever asked for the object and is given up with
        // Release.
        TakeRefLocked();
        ++m_State->serverObjects;
    }

    HRESULT QueryInterface(OpcIid iid, void** out) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("QueryInterface");
        *out = nullptr;
        // Unknown is granted whatever the switches say; these cover the two named interfaces. Each
        // cast yields the address of its own base, which matters because the result leaves as a
        // plain void pointer.
        if (iid == OpcIid::Unknown || (iid == OpcIid::OPCServer && m_State->grantServer))
            *out = static_cast<IOPCServer*>(this);
        else if (iid == OpcIid::BrowseServerAddressSpace && m_State->grantBrowser)
            *out = static_cast<IOPCBrowseServerAddressSpace*>(this);
        else
            return E_NOINTERFACE;
        TakeRefLocked();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefCounted(); }
    uint32_t Release() override { return ReleaseCounted(); }
    void OnLastReleaseLocked() override {
        // The client's groups go with its server object.
        for (auto it = m_State->groups.begin(); it != m_State->groups.end();)
            it = it->second.owner == this ? m_State->groups.erase(it) : std::next(it);
    }

    HRESULT AddGroup(const QString& name, bool active, uint32_t requestedUpdateRate, uint32_t hClientGroup,
                     int32_t timeBias, float percentDeadband, uint32_t lcid, uint32_t& hServerGroup,
                     uint32_t& revisedUpdateRate, OpcIid riid, IOpcUnknown*& group) override;
    HRESULT RemoveGroup(uint32_t hServerGroup, bool force) override {
        (void)force;
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("RemoveGroup");
        const auto it = m_State->groups.find(hServerGroup);
        // A group of another client is refused just like an unknown handle. Removal doesn't touch
        // the group object: a client may keep it, and its later calls fail when they look up the
        // handle.
        if (it == m_State->groups.end() || it->second.owner != this)
            return E_INVALIDARG;
        m_State->groups.erase(it);
        return S_OK;
    }

    HRESULT BrowseOPCItemIDs(int browseType, const QString& filter, VARTYPE dataTypeFilter,
                             uint32_t accessRightsFilter, IEnumString*& result) override;
    // The position belongs to this server object, so clients browse independently. A refused move
    // leaves it where it was.
    HRESULT ChangeBrowsePosition(int direction, const QString& name) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("ChangeBrowsePosition");
        switch (direction) {
        case OPC_BROWSE_UP:
            if (m_Position.isEmpty())
                return E_FAIL;
            m_Position = ParentOf(m_Position);
            return S_OK;
        case OPC_BROWSE_DOWN: {
            if (m_State->refuseBrowseDown)
                return E_FAIL;
            // Down goes one level and needs a direct child, whereas OPC_BROWSE_TO takes a full
            // path.
            if (name.isEmpty() || !m_State->ChildBranchesLocked(m_Position).count(name))
                return E_INVALIDARG;
            m_Position = Join(m_Position, name);
            return S_OK;
        }
        case OPC_BROWSE_TO:
            // An empty name counts as the root, so it leads back to the top.
            if (!m_State->IsBranchLocked(name))
                return E_INVALIDARG;
            m_Position = name;
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT GetItemID(const QString& itemDataId, QString& itemId) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("GetItemID");
        itemId.clear();
        // Names are relative to the browse position: "Sine" at "Simulated" becomes
        // "Simulated.Sine". Branch names are accepted as well as item names.
        const QString id = Join(m_Position, itemDataId);
        if (itemDataId.isEmpty() || (!m_State->items.count(id) && !m_State->IsBranchLocked(id)))
            return E_INVALIDARG;
        itemId = id;
        return S_OK;
    }

private:
    ~SimServerObject() override = default;

    QString m_Position;
};

// Hands out a fixed list of texts taken when it was made, so later changes to the address space
// don't disturb a running enumeration. It needs the state just to record calls.
class SimEnumString final : public IEnumString {
public:
    SimEnumString(std::shared_ptr<SimulatedDaState> state, std::vector<QString> texts)
        : m_State(std::move(state)), m_Texts(std::move(texts)) {}

    HRESULT QueryInterface(OpcIid iid, void** out) override {
        m_State->Record("QueryInterface");
        *out = nullptr;
        if (iid != OpcIid::Unknown && iid != OpcIid::EnumString)
            return E_NOINTERFACE;
        *out = static_cast<IEnumString*>(this);
        m_Refs.fetch_add(1);
        return S_OK;
    }
    uint32_t AddRef() override {
        m_State->Record("AddRef");
        return m_Refs.fetch_add(1) + 1;
    }
    uint32_t Release() override {
        m_State->Record("Release");
        const uint32_t left = m_Refs.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    // Appends to out without clearing it. With 5 texts and a count of 3 the first call gives 3 and
    // S_OK, the second gives 2 and S_FALSE.
    HRESULT Next(uint32_t count, std::vector<QString>& out, uint32_t* fetched) override {
        m_State->Record("Next");
        uint32_t n = 0;
        while (n < count && m_Next < m_Texts.size()) {
            out.push_back(m_Texts[m_Next++]);
            ++n;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

private:
    ~SimEnumString() override = default;

    std::shared_ptr<SimulatedDaState> m_State;
    std::vector<QString> m_Texts;
    size_t m_Next = 0;
    // Starts at 1 for the caller that receives the enumerator. The count is its own, so
    // enumerators don't show in LiveReferences or ReleaseCount, though their calls are recorded.
    std::atomic<uint32_t> m_Refs{1};
};

// The group object: its state, its items and the synchronous reads.
class SimGroupObject final : public IOPCGroupStateMgt,
                             public IOPCItemMgt,
                             public IOPCSyncIO,
                             private SimCounted {
public:
    // Made under the state's lock.
    SimGroupObject(std::shared_ptr<SimulatedDaState> state, uint32_t handle)
        : SimCounted(std::move(state)), m_Handle(handle) {
        // The making reference, which keeps the object alive while AddGroup queries the requested
        // interface.
        TakeRefLocked();
    }

    HRESULT QueryInterface(OpcIid iid, void** out) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("QueryInterface");
        return QueryLocked(iid, out);
    }
    // Apart from QueryInterface because AddGroup calls it with the lock already held.
    HRESULT QueryLocked(OpcIid iid, void** out) {
        *out = nullptr;
        if (iid == OpcIid::Unknown || iid == OpcIid::GroupStateMgt)
            *out = static_cast<IOPCGroupStateMgt*>(this);
        else if (iid == OpcIid::ItemMgt)
            *out = static_cast<IOPCItemMgt*>(this);
        else if (iid == OpcIid::SyncIO)
            *out = static_cast<IOPCSyncIO*>(this);
        else
            return E_NOINTERFACE;
        TakeRefLocked();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefCounted(); }
    uint32_t Release() override { return ReleaseCounted(); }
    // Drops the reference of its making, under the state's lock; deletes a group object that
    // no interface was handed out for.
    void DropMakingRefLocked() {
        // Deleting under the lock works here, unlike in ReleaseCounted, because the calling server
        // object holds the state too.
        if (DropRefLocked() == 0)
            delete this;
    }

    HRESULT GetState(uint32_t& updateRate, bool& active, QString& name) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("GetState");
        // The group is looked up on each call, since it can be removed while the client still
        // holds this object.
        const auto it = m_State->groups.find(m_Handle);
        if (it == m_State->groups.end())
            return E_FAIL;
        updateRate = 1000;
        active = true;
        name = it->second.name;
        return S_OK;
    }

    HRESULT AddItems(uint32_t count, const OPCITEMDEF* items, std::vector<OPCITEMRESULT>& results,
                     std::vector<HRESULT>& errors) override {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("AddItems");
        // Both lists get one element per requested item, in the same order, so results[i] and
        // errors[i] belong to items[i].
        results.assign(count, OPCITEMRESULT());
        errors.assign(count, S_OK);
        const auto group = m_State->groups.find(m_Handle);
        if (group == m_State->groups.end())
            return E_FAIL;
        HRESULT result = S_OK;
        for (uint32_t i = 0; i < count; ++i) {
            const auto item = m_State->items.find(items[i].szItemID);
            if (item == m_State->items.end()) {
                errors[i] = OPC_E_UNKNOWNITEMID;
                // S_FALSE says that some items failed. The remaining ones are still added.
                result = S_FALSE;
                continue;
            }
            // A new handle each time, so adding the same item twice gives two separate entries.
            const uint32_t hServer = m_State->nextItemHandle++;
            group->second.entries[hServer] = {items[i].szItemID, items[i].hClient};
            results[i].hServer = hServer;
            results[i].vtCanonicalDataType = item->second.value.vt;
            results[i].dwAccessRights = 1;
        }
        return result;
    }

    HRESULT Read(int source, uint32_t count, const uint32_t* serverHandles, std::vector<OPCITEMSTATE>& states,
                 std::vector<HRESULT>& errors) override {
        (void)source;
        std::unique_lock guard(m_State->lock);
        m_State->RecordLocked("Read");
        // Counted before the hold and the failures, so refused reads are included in ReadCount.
        ++m_State->reads;
        if (m_State->holdReads) {
            ++m_State->heldReads;
            // Wakes waiters so that they can see the raised count of held reads.
            m_State->changed.notify_all();
            // The wait gives up the lock, so the owner can change values or remove the group
            // meanwhile. All lookups come afterwards and see the state as it is on release.
            m_State->changed.wait(guard, [this] { return !m_State->holdReads; });
            --m_State->heldReads;
        }
        states.clear();
        errors.clear();
        // The one-time failure goes first and is reset before returning. If both are set, the next
        // read gives this one and the reads after it give readFailure. Either way both lists come
        // back empty.
        if (m_State->nextReadFailure != S_OK) {
            const HRESULT hr = m_State->nextReadFailure;
            m_State->nextReadFailure = S_OK;
            return hr;
        }
        if (m_State->readFailure != S_OK)
            return m_State->readFailure;
        const auto group = m_State->groups.find(m_Handle);
        if (group == m_State->groups.end())
            return E_FAIL;
        states.resize(count);
        errors.assign(count, S_OK);
        HRESULT result = S_OK;
        for (uint32_t i = 0; i < count; ++i) {
            const auto entry = group->second.entries.find(serverHandles[i]);
            if (entry == group->second.entries.end()) {
                errors[i] = OPC_E_INVALIDHANDLE;
                result = S_FALSE;
                continue;
            }
            // Set before the item lookup, so a client can tell by its own handle which item has
            // gone. For an unknown server handle it keeps its default.
            states[i].hClient = entry->second.hClient;
            const auto item = m_State->items.find(entry->second.itemId);
            if (item == m_State->items.end()) {
                errors[i] = OPC_E_INVALIDHANDLE; // removed from the address space
                result = S_FALSE;
                continue;
            }
            states[i].ftTimeStamp = platform::TicksToFileTime(item->second.time);
            states[i].wQuality = item->second.quality;
            states[i].vDataValue = item->second.value;
        }
        return result;
    }

private:
    ~SimGroupObject() override = default;

    uint32_t m_Handle;
};

HRESULT SimServerObject::AddGroup(const QString& name, bool active, uint32_t requestedUpdateRate,
                                  uint32_t hClientGroup, int32_t timeBias, float percentDeadband,
                                  uint32_t lcid, uint32_t& hServerGroup, uint32_t& revisedUpdateRate,
                                  OpcIid riid, IOpcUnknown*& group) {
    (void)active;
    (void)hClientGroup;
    (void)timeBias;
    (void)percentDeadband;
    (void)lcid;
    // Cleared before the first check, so every refusal leaves no group and handle 0.
    group = nullptr;
    hServerGroup = 0;
    std::lock_guard guard(m_State->lock);
    m_State->RecordLocked("AddGroup");
    if (m_State->addGroupResult != S_OK)
        return m_State->addGroupResult;
    QString groupName = name;
    // Named after the handle about to be given, so the first unnamed group is "Group1".
    if (groupName.isEmpty())
        groupName = QStringLiteral("Group%1").arg(m_State->nextGroupHandle);
    // Names must be unique within one client; two clients may use the same name. The check comes
    // before a handle is taken, so a duplicate uses none up.
    for (const auto& [handle, g] : m_State->groups)
        if (g.owner == this && g.name == groupName)
            return OPC_E_DUPLICATENAME;
    const uint32_t handle = m_State->nextGroupHandle++;
    auto* object = new SimGroupObject(m_State, handle);
    void* itf = nullptr;
    // The count goes from 1 to 2 when the interface is granted, and the drop below leaves 1 for
    // the caller. When it is refused the drop reaches 0 and the object deletes itself, so it must
    // not be touched after that.
    const HRESULT hr = object->QueryLocked(riid, &itf);
    object->DropMakingRefLocked();
    if (hr != S_OK)
        return hr;
    // Entered only after the interface was granted, so a refused request leaves no group behind,
    // just a used handle.
    SimGroup& g = m_State->groups[handle];
    g.owner = this;
    g.name = groupName;
    g.handle = handle;
    hServerGroup = handle;
    revisedUpdateRate = requestedUpdateRate;
    group = static_cast<IOpcUnknown*>(itf);
    return S_OK;
}

HRESULT SimServerObject::BrowseOPCItemIDs(int browseType, const QString& filter, VARTYPE dataTypeFilter,
                                          uint32_t accessRightsFilter, IEnumString*& result) {
    (void)accessRightsFilter;
    result = nullptr;
    // Collected under the lock and passed on after it is released.
    std::vector<QString> texts;
    {
        std::lock_guard guard(m_State->lock);
        m_State->RecordLocked("BrowseOPCItemIDs");
        if (m_State->browseFailure != S_OK)
            return m_State->browseFailure;
        // VT_EMPTY means no type filter. Otherwise the type of the item's present value has to
        // match exactly.
        auto typeMatches = [&](const SimItem& item) {
            return dataTypeFilter == VT_EMPTY || item.value.vt == dataTypeFilter;
        };
        switch (browseType) {
        // Gives full IDs of the whole address space and ignores the browse position.
        case OPC_FLAT:
            for (const auto& [id, item] : m_State->items)
                if (typeMatches(item) && MatchesFilter(filter, id))
                    texts.push_back(id);
            break;
        case OPC_LEAF:
            // Gives short names, which GetItemID turns into full IDs at the same position. The
            // filter is applied to the short name too.
            for (const auto& [id, item] : m_State->items)
                if (ParentOf(id) == m_Position && typeMatches(item) && MatchesFilter(filter, LastNameOf(id)))
                    texts.push_back(LastNameOf(id));
            break;
        case OPC_BRANCH:
            // Branches have no value, so the type filter plays no part.
            for (const QString& name : m_State->ChildBranchesLocked(m_Position))
                if (MatchesFilter(filter, name))
                    texts.push_back(name);
            break;
        default:
            return E_INVALIDARG;
        }
    }
    // Noted before the texts are moved away. An empty result still comes with an enumerator, which
    // the caller has to release although the call returns S_FALSE.
    const bool any = !texts.empty();
    result = new SimEnumString(m_State, std::move(texts));
    return any ? S_OK : S_FALSE;
}

} // namespace

// --- The owner's side ---

SimulatedOpcDaServer::SimulatedOpcDaServer() : m_State(std::make_shared<SimulatedDaState>()) {}

SimulatedOpcDaServer::~SimulatedOpcDaServer() {
    // The registered factory refers to this object and could still start the generators, so it
    // goes first. The generator thread works on a plain pointer to the state and is joined before
    // this object gives up its share.
    Unregister();
    StopGenerators();
}

SimulatedOpcDaServer& SimulatedOpcDaServer::Default() {
    static SimulatedOpcDaServer* const server = [] {
        // Built before the registry is used, so the registry outlives it.
        OpcDaServerRegistry::Instance();
        static SimulatedOpcDaServer instance;
        instance.AddCounter(QStringLiteral("Simulated.Counter"));
        instance.AddSine(QStringLiteral("Simulated.Sine"), 1.0, 0.5);
        instance.AddWaveform(QStringLiteral("Simulated.Waveform"), 1024, 1.0, 8.0);
        instance.AddSteady(QStringLiteral("Simulated.Steady"), OpcVariant::Real(VT_R8, 42.0));
        instance.AddCounter(kDazWatchdogItem, 0, 1, VT_I4);
        {
            // The generators wait for the first client, so a program that doesn't use the
            // simulation runs no thread for it. Set before registration, so the first client
            // already finds it.
            std::lock_guard guard(instance.m_State->lock);
            instance.m_State->startWithFirstClient = true;
            instance.m_State->intervalMs = 100;
        }
        instance.RegisterAs(kSimulatedOpcDaProgId);
        return &instance;
    }();
    return *server;
}

void SimulatedOpcDaServer::RegisterAs(const QString& progId, const QString& computer) {
    // One registration at a time: a second call moves the server to the new name instead of adding
    // one.
    Unregister();
    m_ProgId = progId;
    m_Computer = computer;
    m_Registered = true;
    OpcDaServerRegistry::Instance().Register(progId, computer, [this] { return CreateServerObject(); });
}

void SimulatedOpcDaServer::Unregister() {
    if (!m_Registered)
        return;
    OpcDaServerRegistry::Instance().Unregister(m_ProgId, m_Computer);
    m_Registered = false;
}

IOpcUnknown* SimulatedOpcDaServer::CreateServerObject() {
    bool start = false;
    {
        std::lock_guard guard(m_State->lock);
        // Tested and cleared under one lock, so of two clients arriving together just one starts
        // the thread. The start itself follows outside the lock, because StartGenerators takes the
        // same mutex.
        start = m_State->startWithFirstClient && !m_State->generatorThread.joinable();
        m_State->startWithFirstClient = false;
    }
    if (start)
        StartGenerators(m_State->intervalMs);
    return static_cast<IOPCServer*>(new SimServerObject(m_State));
}

void SimulatedOpcDaServer::SetItem(const QString& itemId, const OpcVariant& value, uint16_t quality,
                                   uint64_t utcTicks) {
    std::lock_guard guard(m_State->lock);
    // Makes the item if it is new. On an existing one the freeze flag and the history stay.
    SimItem& item = m_State->items[itemId];
    item.quality = quality;
    // Not marked as generated, so the value can be found by GetValueAt only while it is the
    // present one.
    m_State->SetValueLocked(item, value, utcTicks, false);
}

namespace {

// Runs change on the item under the state's lock; false for an unknown item.
template <class Change> bool ChangeItem(SimulatedDaState& state, const QString& itemId, Change change) {
    std::lock_guard guard(state.lock);
    const auto it = state.items.find(itemId);
    if (it == state.items.end())
        return false;
    // Runs with the lock held, so the callback may use the Locked functions but none that lock
    // themselves.
    change(it->second);
    return true;
}

template <class T> T GetLocked(const SimulatedDaState& state, T SimulatedDaState::*field) {
    std::lock_guard guard(state.lock);
    return state.*field;
}

// One setting of the state, under its lock.
template <class T, class V> void SetLocked(SimulatedDaState& state, T SimulatedDaState::*field, V value) {
    std::lock_guard guard(state.lock);
    state.*field = value;
    // Needed for holdReads, where a held read sleeps until the flag changes. For the other
    // settings the waiters wake, check and sleep on.
    state.changed.notify_all();
}

} // namespace

bool SimulatedOpcDaServer::SetValue(const QString& itemId, const OpcVariant& value, uint64_t utcTicks) {
    // On an item with a generator the value lasts until the next round.
    return ChangeItem(*m_State, itemId,
                      [&](SimItem& item) { m_State->SetValueLocked(item, value, utcTicks, false); });
}

bool SimulatedOpcDaServer::SetQuality(const QString& itemId, uint16_t quality) {
    return ChangeItem(*m_State, itemId, [&](SimItem& item) { item.quality = quality; });
}

bool SimulatedOpcDaServer::SetTimestamp(const QString& itemId, uint64_t utcTicks) {
    // Written directly, so it also moves the time of a frozen item.
    return ChangeItem(*m_State, itemId, [&](SimItem& item) { item.time = utcTicks; });
}

void SimulatedOpcDaServer::AddBranch(const QString& branchPath) {
    std::lock_guard guard(m_State->lock);
    // Lets a branch without items show up in browsing; branches with items below them need no
    // entry.
    m_State->branches.insert(branchPath);
}

bool SimulatedOpcDaServer::RemoveItem(const QString& itemId) {
    std::lock_guard guard(m_State->lock);
    // Groups keep their entries for the item, and reading them gives OPC_E_INVALIDHANDLE for it
    // until it is set again.
    return m_State->items.erase(itemId) != 0;
}

void SimulatedOpcDaServer::ClearAddressSpace() {
    std::lock_guard guard(m_State->lock);
    m_State->items.clear();
    m_State->branches.clear();
    // Removed too, or a generator would take over again as soon as an item with its ID is set.
    // Groups are left alone.
    m_State->generators.clear();
}

bool SimulatedOpcDaServer::GetItem(const QString& itemId, OpcVariant& value, uint16_t& quality,
                                   uint64_t& utcTicks) const {
    std::lock_guard guard(m_State->lock);
    const auto it = m_State->items.find(itemId);
    if (it == m_State->items.end())
        return false;
    value = it->second.value;
    quality = it->second.quality;
    utcTicks = it->second.time;
    return true;
}

std::vector<QString> SimulatedOpcDaServer::GetItemIds() const {
    std::lock_guard guard(m_State->lock);
    std::vector<QString> ids;
    for (const auto& [id, item] : m_State->items)
        ids.push_back(id);
    return ids;
}

bool SimulatedOpcDaServer::GetValueAt(const QString& itemId, uint64_t utcTicks, OpcVariant& value) const {
    std::lock_guard guard(m_State->lock);
    const auto it = m_State->items.find(itemId);
    if (it == m_State->items.end())
        return false;
    // The present value comes first, as it may have been set by the owner and then isn't in the
    // history.
    if (it->second.time == utcTicks) {
        value = it->second.value;
        return true;
    }
    // From the newest back, so of several values with the same time the latest wins. Times must
    // match to the tick; there is no search for the nearest one.
    for (auto h = it->second.history.rbegin(); h != it->second.history.rend(); ++h) {
        if (h->first == utcTicks) {
            value = h->second;
            return true;
        }
    }
    return false;
}

namespace {

// Gives the item its first value at once, so a client can read it before any round has run.
void AddGenerator(SimulatedDaState& state, SimGenerator g, const OpcVariant& first) {
    std::lock_guard guard(state.lock);
    SimItem& item = state.items[g.itemId];
    item.quality = OPC_QUALITY_GOOD;
    state.SetValueLocked(item, first, 0, true);
    // An item has at most one generator, so a new one replaces the old. This has to come before
    // the move below, which may empty g.itemId.
    std::erase_if(state.generators, [&](const SimGenerator& other) { return other.itemId == g.itemId; });
    state.generators.push_back(std::move(g));
}

} // namespace

void SimulatedOpcDaServer::AddCounter(const QString& itemId, double start, double step, VARTYPE type) {
    SimGenerator g;
    g.kind = SimGenerator::Counter;
    g.itemId = itemId;
    g.a = start;
    g.b = step;
    g.type = type;
    // The start value is stored here as number 0, so the first round goes on with number 1: start
    // 5 and step 2 give 5, then 7, then 9.
    g.renewals = 1;
    const OpcVariant first = (type == VT_R4 || type == VT_R8) ? OpcVariant::Real(type, start)
                                                              : OpcVariant::Int(type, int64_t(start));
    AddGenerator(*m_State, std::move(g), first);
}

void SimulatedOpcDaServer::AddSine(const QString& itemId, double amplitude, double frequencyHz,
                                   double offset) {
    SimGenerator g;
    g.kind = SimGenerator::Sine;
    g.itemId = itemId;
    g.a = amplitude;
    g.b = frequencyHz;
    g.c = offset;
    // Begins at the middle of the wave. From the first round on the value follows the clock.
    AddGenerator(*m_State, std::move(g), OpcVariant::Real(VT_R8, offset));
}

void SimulatedOpcDaServer::AddWaveform(const QString& itemId, int samples, double amplitude, double cycles,
                                       VARTYPE elementType) {
    SimGenerator g;
    g.kind = SimGenerator::Waveform;
    g.itemId = itemId;
    g.a = amplitude;
    g.b = cycles;
    g.type = elementType;
    g.samples = samples;
    // The first array holds zeros in the full length, so clients see the final size from the
    // beginning.
    AddGenerator(*m_State, std::move(g),
                 OpcVariant::Array(elementType, std::vector<double>(size_t(samples))));
}

void SimulatedOpcDaServer::AddSteady(const QString& itemId, const OpcVariant& value) {
    SimGenerator g;
    g.kind = SimGenerator::Steady;
    g.itemId = itemId;
    g.steady = value;
    // Each round writes the same value again, so its time moves on while the value stays.
    AddGenerator(*m_State, std::move(g), value);
}

void SimulatedOpcDaServer::StartGenerators(int intervalMs) {
    // Assigning to a std::thread that is still joinable ends the program, so a running thread is
    // stopped and joined first.
    StopGenerators();
    std::lock_guard guard(m_State->lock);
    // At least 1 ms, since an interval of 0 would make the thread loop without a pause.
    m_State->intervalMs = std::max(1, intervalMs);
    m_State->stopGenerators = false;
    m_State->startWithFirstClient = false;
    m_State->generatorThread = std::thread(&SimulatedDaState::GeneratorMain, m_State.get());
}

void SimulatedOpcDaServer::StopGenerators() {
    std::thread thread;
    {
        std::lock_guard guard(m_State->lock);
        m_State->stopGenerators = true;
        m_State->changed.notify_all();
        // Moved out under the lock but joined after it is released: the thread needs the lock to
        // wake and see the flag, so joining while holding it would deadlock. Without a running
        // thread the moved object isn't joinable and the call does nothing more.
        thread = std::move(m_State->generatorThread);
    }
    if (thread.joinable())
        thread.join();
}

bool SimulatedOpcDaServer::GeneratorsRunning() const {
    std::lock_guard guard(m_State->lock);
    return m_State->generatorThread.joinable() && !m_State->stopGenerators;
}

uint64_t SimulatedOpcDaServer::GeneratorRounds() const {
    std::lock_guard guard(m_State->lock);
    return m_State->rounds;
}

bool SimulatedOpcDaServer::WaitForGeneratorRounds(uint64_t n, int timeoutMs) const {
    std::unique_lock guard(m_State->lock);
    // Counted from the moment of the call: at round 10 with n = 2 it waits for round 12. With n =
    // 0 it returns true at once; false means the time ran out.
    const uint64_t target = m_State->rounds + n;
    return m_State->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_State->rounds >= target; });
}

void SimulatedOpcDaServer::GrantInterfaces(bool server, bool browser) {
    std::lock_guard guard(m_State->lock);
    // Affects later queries; interfaces already handed out keep working.
    m_State->grantServer = server;
    m_State->grantBrowser = browser;
}

void SimulatedOpcDaServer::RefuseAddGroup(HRESULT result) {
    SetLocked(*m_State, &SimulatedDaState::addGroupResult, result);
}

void SimulatedOpcDaServer::FailNextRead(HRESULT result) {
    SetLocked(*m_State, &SimulatedDaState::nextReadFailure, result);
}

void SimulatedOpcDaServer::FailReads(HRESULT result) {
    SetLocked(*m_State, &SimulatedDaState::readFailure, result);
}

void SimulatedOpcDaServer::HoldReads() {
    SetLocked(*m_State, &SimulatedDaState::holdReads, true);
}

void SimulatedOpcDaServer::ReleaseReads() {
    SetLocked(*m_State, &SimulatedDaState::holdReads, false);
}

int SimulatedOpcDaServer::HeldReads() const {
    return GetLocked(*m_State, &SimulatedDaState::heldReads);
}

void SimulatedOpcDaServer::FreezeTimestamp(const QString& itemId, bool frozen) {
    std::lock_guard guard(m_State->lock);
    // Stops the time while values go on changing, which looks to a client like a source that no
    // longer updates its time stamp.
    m_State->items[itemId].frozen = frozen;
}

void SimulatedOpcDaServer::RefuseBrowseDown(bool refuse) {
    SetLocked(*m_State, &SimulatedDaState::refuseBrowseDown, refuse);
}

void SimulatedOpcDaServer::NumberItemHandlesFrom(uint32_t first) {
    // Applies to items added from now on; handles already given keep their numbers.
    SetLocked(*m_State, &SimulatedDaState::nextItemHandle, first);
}

void SimulatedOpcDaServer::FailBrowse(HRESULT result) {
    SetLocked(*m_State, &SimulatedDaState::browseFailure, result);
}

std::vector<SimulatedOpcDaServer::Call> SimulatedOpcDaServer::GetCalls() const {
    std::lock_guard guard(m_State->lock);
    return {m_State->calls.begin(), m_State->calls.end()};
}

void SimulatedOpcDaServer::ClearCalls() {
    std::lock_guard guard(m_State->lock);
    // Empties the list alone; the counters for reads, releases and references go on.
    m_State->calls.clear();
}

int SimulatedOpcDaServer::LiveReferences() const {
    return GetLocked(*m_State, &SimulatedDaState::liveRefs);
}

int SimulatedOpcDaServer::ReleaseCount() const {
    return GetLocked(*m_State, &SimulatedDaState::releases);
}

int SimulatedOpcDaServer::ReadCount() const {
    return GetLocked(*m_State, &SimulatedDaState::reads);
}

int SimulatedOpcDaServer::ServerObjectsCreated() const {
    // Counts every object made so far and doesn't go down when clients release theirs.
    return GetLocked(*m_State, &SimulatedDaState::serverObjects);
}

std::vector<QString> SimulatedOpcDaServer::GetGroupNames() const {
    std::lock_guard guard(m_State->lock);
    std::vector<QString> names;
    // Covers the groups of all clients, sorted by handle and so in the order of their making.
    for (const auto& [handle, g] : m_State->groups)
        names.push_back(g.name);
    return names;
}
