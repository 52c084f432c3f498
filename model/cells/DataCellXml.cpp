// The XML records of a cell: its parameters, display record, labels, bands and limit packs.
#include "model/cells/DataCell.h"

#include "database/I_Db.h"
#include "model/cells/Labels.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <cfloat>
#include <cmath>

namespace {

// Reads one column into a record of its own; a fault leaves what was read before it.
template <class T>
std::shared_ptr<T> ReadColumn(const QString& text, const char* column, const CDataCell& cell) {
    // The record exists before parsing starts, so the result is non-null even for faulty text.
    auto record = std::make_shared<T>();
    try {
        record->FromText(text);
    } catch (const XmlException& e) {
        // The fault goes no further than the error sink, and the caller carries on with its next
        // column. Without a database or a sink the message is dropped.
        I_Db* db = cell.GetDb();
        if (db && db->GetErrorSink())
            db->GetErrorSink()->ReportFormat(QStringLiteral("Cell %d, column %s: %s"), cell.GetId(),
                                             QString::fromLatin1(column), QString::fromLatin1(e.what()));
    }
    return record;
}

// Any nonzero ignore hides a pack from callers that pass all = false.
bool IsEnabled(const LimitsPack& pack) {
    return pack.ignore == 0;
}

// The first of the list, under its lock.
bool FirstDouble(const XML_ItemVect<SDS_DOUBLE>& list, double& value) {
    // The lock spans the count check and the read, so the item cannot go away between them. An
    // empty list leaves value untouched, which SetSavingControlCell relies on.
    QMutexLocker lock(&list.GetLock());
    if (list.GetCount() == 0)
        return false;
    value = list.GetAt(0)->dVal;
    return true;
}

} // namespace

// --- Row columns ---

void CDataCell::ApplyXmlColumnsFromRow(const CellRec& row) {
    // The braces fill CellXmlTexts by position, so this order must match the order of its members.
    ApplyXmlTexts({row.GraphView, row.Labels, row.Bands, row.Limits, row.XmlParams});
}

// The texts belong to this call alone, so they are moved into the row. The row's other fields are
// not touched.
void CDataCell::FillXmlColumnsOfRow(CellRec& row) const {
    CellXmlTexts texts = GetXmlTexts();
    row.GraphView = std::move(texts.GraphView);
    row.Labels = std::move(texts.Labels);
    row.Bands = std::move(texts.Bands);
    row.Limits = std::move(texts.Limits);
    row.XmlParams = std::move(texts.XmlParams);
}

// Every record is replaced by a new object, not parsed in place, so whoever still shares an old
// one keeps its old contents.
void CDataCell::ApplyXmlTexts(const CellXmlTexts& texts) {
    m_pGraphView = ReadColumn<GraphView>(texts.GraphView, "GraphView", *this);
    m_pLabels = ReadColumn<Labels>(texts.Labels, "Labels", *this);
    m_pCellBands = ReadColumn<BandsXml>(texts.Bands, "Bands", *this);
    // The packs are parsed into a local first, so m_LimitLock is held just for the pointer swap.
    std::shared_ptr<const LimPackVect> limits = ReadColumn<LimPackVect>(texts.Limits, "Limits", *this);
    PublishLimitPacks(std::move(limits));
    m_pParams = ReadColumn<XmlCellParams>(texts.XmlParams, "XmlParams", *this);
}

// The records must be non-null here. Without withGraphView the GraphView text stays empty, while
// the other four are still written.
CellXmlTexts CDataCell::GetXmlTexts(bool withGraphView) const {
    CellXmlTexts texts;
    if (withGraphView)
        texts.GraphView = m_pGraphView->ToText();
    texts.Labels = m_pLabels->ToText();
    texts.Bands = m_pCellBands->ToText();
    {
        // The order is m_LimitLock first, then the list's own lock, as in GetLimitPacks and
        // CloneLimitPacks. Taking them the other way round elsewhere could deadlock.
        std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
        QMutexLocker listLock(&m_pLimits->limVect.GetLock());
        texts.Limits = m_pLimits->ToText();
    }
    texts.XmlParams = m_pParams->ToText();
    return texts;
}

std::shared_ptr<XmlCellParams> CDataCell::NewCellParams() {
    return std::make_shared<XmlCellParams>();
}

std::shared_ptr<GraphView> CDataCell::NewGraphView() {
    return std::make_shared<GraphView>();
}

std::shared_ptr<Labels> CDataCell::NewLabels() {
    return std::make_shared<Labels>();
}

std::shared_ptr<BandsXml> CDataCell::NewCellBands() {
    return std::make_shared<BandsXml>();
}

// The list is handed out as const because a published list is not edited: changes go into a new
// list that PublishLimitPacks swaps in.
std::shared_ptr<const LimPackVect> CDataCell::NewLimitPacks() {
    return std::make_shared<LimPackVect>();
}

// --- Cell parameters ---

int32_t CDataCell::GetLoopNumber() const {
    // A cell without parameters answers -1. Loop is taken to exist whenever the parameters do.
    return m_pParams ? m_pParams->Loop->LoopNumber : -1;
}

int32_t CDataCell::GetRelayNumber() const {
    return m_pParams ? m_pParams->Relay->RelayNumber : -1;
}

// A nonzero MachRunThld takes the threshold from the first entry of the regulator's min list,
// whatever its sign. Otherwise the fixed ValMachRunThld is used and has to be above 0: a value of
// 0 is still written to the output, but the result is false.
bool XmlCellParams::GetMachineRunThreshold(double& value) const {
    if (MachRunThld != 0)
        return Regulator && FirstDouble(Regulator->min, value);
    value = ValMachRunThld;
    return value > 0;
}

// The return value tells whether the cell has parameters, valid whether the threshold can be used.
// On false neither output is written, so test the return value first.
bool CDataCell::GetMachineRunThreshold(bool& valid, double& value) const {
    if (!m_pParams)
        return false;
    valid = m_pParams->GetMachineRunThreshold(value);
    return true;
}

// The caller owns the copy and must delete it; nullptr means there is no regulator.
XmlRegulator* CDataCell::CloneOwnRegulator() const {
    if (!m_pParams || !m_pParams->Regulator)
        return nullptr;
    auto* copy = new XmlRegulator;
    m_pParams->Regulator->CopyTo(copy);
    return copy;
}

// A cell without a regulator answers 1, the same as one whose specHipass is 1.
int32_t CDataCell::GetRegulatorSpecHighPass() const {
    if (!m_pParams || !m_pParams->Regulator)
        return 1;
    return m_pParams->Regulator->specHipass;
}

// The regulator is changed in memory before InsertIntoDb runs, so the new settings stay in the
// cell even when that call returns false. False can also mean that there was no regulator to
// reset.
bool CDataCell::ResetRegulatorToDefault() {
    if (!m_pParams || !m_pParams->Regulator)
        return false;
    XmlRegulator& reg = *m_pParams->Regulator;
    reg.saveMinIntervalSec = 0;
    reg.allReadings = 0;
    reg.intervalOnly = 0;
    // 21600 seconds are six hours.
    reg.saveIntervalSec = 21600;
    const k220::PhysicalUnit unit = GetUnit();
    // The settings are looked up by unit, so an undefined unit gets the fixed absolute value 1.0
    // instead, and a tighter relative value of 0.01 against 0.3.
    if (k220::IsUnitUndefined(unit)) {
        SetRegulatorAbs(reg, 1.0);
        SetRegulatorMin(reg, 0.0);
        SetRegulatorRel(reg, 0.01);
    } else {
        SetRegulatorAbs(reg, g_UserGlobalSettings.GetRegulatorAbsDefault(unit));
        SetRegulatorMin(reg, 0.0);
        SetRegulatorRel(reg, 0.3);
    }
    reg.QuantifierType = 0;
    return InsertIntoDb();
}

// A refused control cell leaves this cell unchanged. The link is set in memory only: there is no
// InsertIntoDb here, so storing it is up to the caller.
bool CDataCell::SetSavingControlCell(CDataCell* control) {
    if (!control || control->GetId() == GetId() || !control->IsStatic() || !m_pParams || !control->m_pParams)
        return false;
    // The range is open downwards unless the control cell's regulator has a min entry. A first
    // entry of 2.5 gives 2.5 to DBL_MAX, an empty list -DBL_MAX to DBL_MAX.
    double from = -DBL_MAX;
    if (control->m_pParams->Regulator)
        FirstDouble(control->m_pParams->Regulator->min, from);
    m_pParams->CtrlCellId = control->GetId();
    m_pParams->CtrlSaveType = 2;
    m_pParams->CtrlAlarm = -1;
    m_pParams->DstCellId = -1;
    m_pParams->CtrlFrom = from;
    m_pParams->CtrlTo = DBL_MAX;
    return true;
}

// --- Balancing files ---

bool CDataCell::ListBalancingFiles(std::vector<BalancingFileInfo>& files) const {
    // Clearing comes first, so a failed call leaves an empty list and not the entries of an
    // earlier one.
    files.clear();
    if (!m_pDb)
        return false;
    CellBinaryRec* items = nullptr;
    int count = 0;
    if (!m_pDb->ReadCellBinaryItems(m_Id, items, count))
        return false;
    // The array now belongs to this function and is freed with delete[] on every way out, also
    // when push_back throws.
    std::unique_ptr<CellBinaryRec[]> owned(items);
    for (int i = 0; i < count; ++i) {
        BalancingFileInfo info;
        MakeBalancingFileInfo(info, &owned[size_t(i)]);
        info.Size = 0; // the list read carries no bytes
        files.push_back(std::move(info));
    }
    return true;
}

bool CDataCell::ReadBalancingFileData(int itemId, uint8_t*& data, int& size) const {
    if (itemId <= 0 || !m_pDb)
        return false;
    // The outputs are reset only after the checks: a bad id or a missing database leaves the
    // caller's values as they were.
    data = nullptr;
    size = 0;
    return m_pDb->ReadCellBinaryItemData(itemId, data, size);
}

// --- Limit packs ---

void CDataCell::PublishLimitPacks(std::shared_ptr<const LimPackVect> packs) {
    // The mutex has to be recursive, since the setters already hold it when they call this. The
    // list must not be null, because the readers dereference m_pLimits without a test.
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    m_pLimits = std::move(packs);
}

// Packs are appended in list order; out is not cleared.
void CDataCell::GetLimitPacks(std::vector<LimitsPackPtr>& out, bool all) const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    const std::shared_ptr<const LimPackVect>& list = m_pLimits;
    QMutexLocker listLock(&list->limVect.GetLock());
    for (int i = 0; i < list->limVect.GetCount(); ++i) {
        const LimitsPack* pack = list->limVect.GetAt(i);
        // The pointer refers to one pack but shares ownership of the whole list, so it stays valid
        // after another list has been published.
        if (all || IsEnabled(*pack))
            out.push_back(LimitsPackPtr(list, pack));
    }
}

// An empty bandGuid selects the packs whose own bandGuid is empty, unlike in HasLimitPackForBand,
// which refuses it.
void CDataCell::GetLimitPacksForBand(const QString& bandGuid, std::vector<LimitsPackPtr>& out,
                                     bool all) const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, all);
    for (LimitsPackPtr& pack : packs)
        if (pack->bandGuid == bandGuid)
            out.push_back(std::move(pack));
}

// The copy can be edited without readers noticing; it takes effect only once it is published.
std::unique_ptr<LimPackVect> CDataCell::CloneLimitPacks() const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    auto copy = std::make_unique<LimPackVect>();
    QMutexLocker listLock(&m_pLimits->limVect.GetLock());
    m_pLimits->CopyTo(copy.get());
    return copy;
}

// These are copies the caller owns and may change, where GetLimitPacksForBand gives shared,
// read-only packs.
void CDataCell::CloneLimitPacksForBand(const QString& bandGuid, std::vector<std::unique_ptr<LimitsPack>>& out,
                                       bool all) const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacksForBand(bandGuid, packs, all);
    for (const LimitsPackPtr& pack : packs)
        out.push_back(CopyLimitsPack(*pack));
}

// The copy is complete before the swap, so readers get either the old list or the whole new one.
void CDataCell::SetLimitPacks(const LimPackVect& packs) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    auto copy = std::make_shared<LimPackVect>();
    {
        QMutexLocker listLock(&packs.limVect.GetLock());
        packs.CopyTo(copy.get());
    }
    PublishLimitPacks(std::move(copy));
}

// The packs stay with the caller, as the list receives copies. Null entries are skipped, and an
// empty vector leaves the cell without packs.
void CDataCell::SetLimitPacksFromList(const std::vector<const LimitsPack*>& packs) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    auto list = std::make_shared<LimPackVect>();
    for (const LimitsPack* pack : packs)
        if (pack)
            list->limVect.Add(CopyLimitsPack(*pack).release());
    PublishLimitPacks(std::move(list));
}

// The packs themselves move into the new list without a copy, and the caller's vector is empty
// afterwards.
void CDataCell::AdoptLimitPacks(std::vector<std::unique_ptr<LimitsPack>>& packs) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    auto list = std::make_shared<LimPackVect>();
    for (std::unique_ptr<LimitsPack>& pack : packs)
        if (pack)
            list->limVect.Add(pack.release());
    packs.clear();
    PublishLimitPacks(std::move(list));
}

void CDataCell::ReplaceLimitPacks(LimPackVect& packs) {
    std::vector<std::unique_ptr<LimitsPack>> taken;
    {
        // This lock is released before AdoptLimitPacks takes m_LimitLock, so the two are never
        // requested in the reverse order here.
        QMutexLocker listLock(&packs.limVect.GetLock());
        while (packs.limVect.GetCount() > 0) {
            // Taking index 0 each time keeps the order: A, B, C arrive as A, B, C. Once removed,
            // the pack is owned by taken.
            LimitsPack* pack = packs.limVect.GetAt(0);
            packs.limVect.Remove(pack);
            taken.emplace_back(pack);
        }
    }
    AdoptLimitPacks(taken);
}

// With all = false the band's ignored packs survive. If it has one enabled and one ignored pack,
// only the enabled one is dropped, and the new packs follow after everything kept. Their bandGuid
// is not compared with the argument.
void CDataCell::ReplaceBandLimitPacks(const QString& bandGuid, const std::vector<const LimitsPack*>& packs,
                                      bool all) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> current;
    // Ignored packs must be fetched whatever the argument says, since a pack missing from current
    // would be lost when the new list is published.
    GetLimitPacks(current, true);
    auto list = std::make_shared<LimPackVect>();
    for (const LimitsPackPtr& pack : current)
        if (pack->bandGuid != bandGuid || (!all && !IsEnabled(*pack)))
            list->limVect.Add(CopyLimitsPack(*pack).release());
    for (const LimitsPack* pack : packs)
        if (pack)
            list->limVect.Add(CopyLimitsPack(*pack).release());
    PublishLimitPacks(std::move(list));
}

// Ignored packs do not count, nor do those of type LIMIT_PACK_ORDER: a cell with nothing else has
// no active limits.
bool CDataCell::HasActiveLimits() const {
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, false);
    for (const LimitsPackPtr& pack : packs)
        if (pack->type != LIMIT_PACK_ORDER)
            return true;
    return false;
}

bool CDataCell::HasLimitPackForBand(const QString& bandGuid) const {
    if (bandGuid.isEmpty())
        return false;
    std::vector<LimitsPackPtr> packs;
    GetLimitPacksForBand(bandGuid, packs, true);
    return !packs.empty();
}

// Types outside 1 to 4 are refused without a search. Ignored packs count as a match.
bool CDataCell::HasLimitPackOfType(int32_t type) const {
    if (type < 1 || type > 4)
        return false;
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    for (const LimitsPackPtr& pack : packs)
        if (pack->type == type)
            return true;
    return false;
}

// Reading can also write: unless the cell has exactly one pack, the factors come from the user
// settings and are passed to StorePackLevelFactor.
double CDataCell::ReadPackLevelFactor(bool acc) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    if (packs.size() == 1)
        return acc ? packs[0]->quelmlim_lvl_acc : packs[0]->quelmlim_lvl;
    const double level = g_UserGlobalSettings.QuelmLimitLvl;
    const double levelAcc = g_UserGlobalSettings.QuelmLimitLvl_acc;
    // With no pack, the first call creates one holding the plain factor, and the second finds that
    // single pack and adds the acc factor. Later reads then return at the size test above.
    StorePackLevelFactor(level, false);
    StorePackLevelFactor(levelAcc, true);
    return acc ? levelAcc : level;
}

// The change is made on a clone that is then published. With two or more packs no factor is
// changed, and the clone goes out as it is.
void CDataCell::StorePackLevelFactor(double factor, bool acc) {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::unique_ptr<LimPackVect> copy = CloneLimitPacks();
    if (copy->limVect.GetCount() == 1) {
        LimitsPack* pack = copy->limVect.GetAt(0);
        (acc ? pack->quelmlim_lvl_acc : pack->quelmlim_lvl) = factor;
    } else if (copy->limVect.GetCount() == 0) {
        auto pack = std::make_unique<LimitsPack>();
        (acc ? pack->quelmlim_lvl_acc : pack->quelmlim_lvl) = factor;
        copy->limVect.Add(pack.release());
    }
    PublishLimitPacks(std::shared_ptr<const LimPackVect>(std::move(copy)));
}

// This needs exactly one pack, ignored ones included, and it must be a threshold pack. Zones are
// appended to what the caller's vector holds.
bool CDataCell::GetLimitZones(std::vector<LimitZone>& zones) const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    if (packs.size() != 1 || packs[0]->type != LIMIT_PACK_THRESHOLD || !m_pDb)
        return false;
    const LimitsPack& pack = *packs[0];
    const std::vector<double> limits = GetPackLimits(pack);
    const std::vector<int32_t> ids = GetPackAlarmIds(pack);
    // Limits separate zones, so there is one more alarm id than limits: three limits need four
    // ids.
    if (ids.size() != limits.size() + 1)
        return false;
    // These are the ratios of a sine's peak and peak-to-peak values to its RMS value. A limit of
    // 7.1 with detectTp 2 becomes about 5.02; other detection types leave it unchanged.
    const double d = pack.detectTp == 2 ? std::sqrt(2.0) : pack.detectTp == 3 ? 2 * std::sqrt(2.0) : 1.0;
    bool any = false;
    // Limits 2 and 5 with d = 1 give the zones -DBL_MAX to 2, 2 to 5 and 5 to DBL_MAX.
    for (size_t k = 0; k < ids.size(); ++k) {
        LimitZone zone;
        // The open ends stay the markers of an open end.
        zone.low = k == 0 ? -DBL_MAX : limits[k - 1] / d;
        zone.high = k + 1 == ids.size() ? DBL_MAX : limits[k] / d;
        // A zone without a known severity level is left out and its neighbours do not widen, so
        // the result may have a gap.
        if (!m_pDb->FindSeverityLevel(ids[k], zone.level))
            continue;
        zones.push_back(std::move(zone));
        any = true;
    }
    return any;
}

// Only enabled packs take part, unlike in GetLimitZones. The vector of shared pointers must
// outlive the raw list built from it.
bool CDataCell::BuildOwnLimitThresholds(LimitThresholdSet& out) const {
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, false);
    std::vector<const LimitsPack*> list;
    for (const LimitsPackPtr& pack : packs)
        list.push_back(pack.get());
    if (!CollectLimitThresholds(&list, GetUnit(), 0, &out, m_pDb))
        return false;
    // Every threshold separates two levels, so a usable set has one level more than thresholds.
    return !out.levelIds.empty() && out.levelIds.size() == out.thresholds.size() + 1;
}

// Ignored packs are evaluated too. Packs that give no thresholds or no evaluator are skipped and
// the result is still true, so callers must look at whether out is empty.
bool CDataCell::BuildPackEvaluators(std::vector<PackEvaluator>& out) const {
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    const k220::PhysicalUnit unit = GetUnit();
    for (const LimitsPackPtr& pack : packs) {
        if (pack->type != LIMIT_PACK_THRESHOLD)
            continue;
        LimitThresholdSet set;
        if (!CollectPackThresholds(pack.get(), unit, 1, &set, m_pDb))
            continue;
        std::unique_ptr<SeverityBandList> evaluator = BuildSeverityBandList(&set, m_pDb);
        if (!evaluator)
            continue;
        PackEvaluator entry;
        entry.ord_o = pack->ord_o;
        entry.ord_a = pack->ord_a;
        entry.ord_p = pack->ord_p;
        entry.evaluator = std::move(evaluator);
        out.push_back(std::move(entry));
    }
    return true;
}

// Both factors are read before either is set. Reading may store default factors in the source, so
// the source can change as well.
void CDataCell::CopyLevelFactorsFrom(CDataCell* source) {
    if (!source || source == this || !source->IsDelvan())
        return;
    const double level = source->ReadPackLevelFactor(false);
    const double levelAcc = source->ReadPackLevelFactor(true);
    SetLimitLevel(level);
    SetLimitLevelAcc(levelAcc);
}

// --- Tree queries ---

namespace {

// False means a missing argument, not an empty result. Matches are appended, and the cells are not
// owned by the vector.
bool CollectStaticCellsWithPackType(I_DB_TreeItem* item, std::vector<CDataCell*>* out, int32_t type) {
    if (!item || !out)
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    for (CDataCell* cell : cells)
        if (cell->IsStatic() && cell->HasLimitPackOfType(type))
            out->push_back(cell);
    return true;
}

} // namespace

bool CollectCellsWithLevelFactorPacks(I_DB_TreeItem* item, std::vector<CDataCell*>* out) {
    return CollectStaticCellsWithPackType(item, out, LIMIT_PACK_LEVEL_FACTOR);
}

bool CollectCellsWithThresholdPacks(I_DB_TreeItem* item, std::vector<CDataCell*>* out) {
    return CollectStaticCellsWithPackType(item, out, LIMIT_PACK_THRESHOLD);
}
