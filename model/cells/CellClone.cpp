// Cloning a cell for a tree copy and pasting limits and references from one cell onto another.
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"
#include "model/cells/RefSpec.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The same display unit and data type: what every paste checks first.
bool CanPaste(const CDataCell* destination, const CDataCell* source) {
    return source && destination && source->GetDataType() == destination->GetDataType() &&
           k220::UnitsEqual(GetCellDisplayUnit(source), GetCellDisplayUnit(destination));
}

// The target has to exist already and stays the same object; only its content is taken over.
// CloneInto uses this for the regulator and for each OPC line.
void CopyNode(const XML_Node& from, XML_Node& to) {
    from.CopyTo(&to);
}

// The view member by member: every item's text carries its value over exactly, so this is what
// the copy through the text gives, without writing and parsing it (the setup's JSON above all).
void CopyGraphView(const GraphView& from, GraphView& to) {
    // Stops the build as soon as the size of GraphView changes, so that a new member cannot be
    // left out unnoticed. Only the size is compared: a member that fits into existing padding
    // needs its line below all the same.
    static_assert(sizeof(GraphView) == 328, "a member added to GraphView is copied here too");
    QMutexLocker lock(&from.GetLock());
    to.ViewUnit = from.ViewUnit;
    to.ViewDetectTp = from.ViewDetectTp;
    to.ViewSpeedUnit = from.ViewSpeedUnit;
    to.ViewType = from.ViewType;
    to.Grid = from.Grid;
    to.PhaseType = from.PhaseType;
    to.AxeXUnit = from.AxeXUnit;
    to.ScaleType = from.ScaleType;
    to.WaterfallAxeZ = from.WaterfallAxeZ;
    to.OrderType = from.OrderType;
    to.WaterfallAngle = from.WaterfallAngle;
    to.WaterfallOverlap = from.WaterfallOverlap;
    to.BandViewType = from.BandViewType;
    to.LimitViewType = from.LimitViewType;
    to.DisplayLabel = from.DisplayLabel;
    to.DisplayUserLabel = from.DisplayUserLabel;
    to.DisplayBranchNotes = from.DisplayBranchNotes;
    to.ActivBearingLbl = from.ActivBearingLbl;
    to.LegendPos = from.LegendPos;
    to.SpecAxeTypeX = from.SpecAxeTypeX;
    to.SpecAxeTypeY = from.SpecAxeTypeY;
    to.ViewOffset = from.ViewOffset;
    to.ViewBS = from.ViewBS;
    to.Cor = from.Cor;
    to.SpecYdBRange = from.SpecYdBRange;
    to.Emissivity = from.Emissivity;
    to.jSetup = from.jSetup;
}

// An empty threshold list gets the one value.
void FillIfEmpty(XML_ItemVect<SDS_DOUBLE>& list, double value) {
    // The lock spans the count and the Add, so no other thread can fill the list between the two.
    // A list that already has entries keeps them unchanged.
    QMutexLocker lock(&list.GetLock());
    if (list.GetCount() == 0)
        list.Add(new SDS_DOUBLE(value));
}

// How a reference moves from the source's measured unit into the target's: 0 for the same unit,
// 1 with the factor and offset, CDataCell::kRefUnitNotConverted when the units do not convert.
int RefUnitConversion(const CDataCell* source, const CDataCell* target, double& factor, double& offset) {
    // The measured units are compared here, whereas CanPaste compares the display units: two cells
    // can pass that check and still need their numbers converted. For equal units factor and
    // offset are left untouched, so the callers start them at 1 and 0 and apply them only on a
    // result of 1.
    const k220::PhysicalUnit from = source->GetUnit();
    const k220::PhysicalUnit to = target->GetUnit();
    if (k220::UnitsEqual(from, to))
        return 0;
    return k220::GetUnitConversion(from, to, factor, offset) ? 1 : CDataCell::kRefUnitNotConverted;
}

} // namespace

// Builds the copy in stages: an empty cell, its identity, the measuring settings, then labels,
// view and parameters. withData decides whether severity, labels and confirmation times come
// along. Returns null only when CloneEmpty gives no cell.
CDataCell* CDataCell::CloneInto(I_Db* db, I_TreeItem* parent, bool withData) {
    CDataCell* copy = CloneEmpty(db, parent);
    if (!copy)
        return nullptr;
    copy->SetName(GetName());
    // The copy must not carry the source's id, or two cells would answer to the same one.
    copy->SetId(-1);
    copy->SetParent(parent);
    // The copy sorts 1000 above the highest sort id the parent reports: 3000 gives 4000. Adding as
    // unsigned keeps an overflow near the top of the range from being undefined behaviour. Without
    // a parent the sort id is 0.
    copy->SetSortId(parent ? int32_t(uint32_t(parent->GetMaxChildSortId()) + 1000u) : 0);

    MeasParamBlock block{};
    if (GetMeasParamBlock(block))
        copy->SetMeasParamBlock(block);
    copy->m_IntervalType = m_IntervalType;
    copy->m_Interval = m_Interval;
    copy->m_ToRoute = m_ToRoute;
    copy->m_RouteEntry = m_RouteEntry;
    copy->CopySpecificSettingsFrom(this, withData);

    if (withData) {
        copy->SetSeverityId(GetSeverityId());
        // Each label gets a new guid, so the labels of the copy and of the source stay
        // distinguishable. The inner block ends the list lock before the labels are passed on, and
        // the local pointer still owns them until this branch ends.
        std::unique_ptr<Labels> labels = CloneLabels();
        {
            QMutexLocker lock(&labels->vLabels.GetLock());
            for (int i = 0; i < labels->vLabels.GetCount(); ++i)
                labels->vLabels.GetAt(i)->guid = CreateGuidString();
        }
        copy->SetLabels(labels.get());
    }

    // Every member goes over the copy's own new view: no second view is made for it.
    if (m_pGraphView && copy->m_pGraphView)
        CopyGraphView(*m_pGraphView, *copy->m_pGraphView);
    else
        copy->m_pGraphView = NewGraphView();

    // The new parameter set is filled aside and moved into the copy at the end, so the copy never
    // holds a half-filled one. A source without parameters leaves the copy with what CloneEmpty
    // gave it.
    if (const XmlCellParams* src = m_pParams.get()) {
        auto params = NewCellParams();
        if (withData) {
            params->ConfirmDtTm = src->ConfirmDtTm;
            params->ConfirmDtTm_Bckp = src->ConfirmDtTm_Bckp;
        }
        params->GapA = src->GapA;
        params->GapB = src->GapB;
        params->OPCDAFilter = src->OPCDAFilter;
        params->OPCDAFilter_toutsec = src->OPCDAFilter_toutsec;
        params->ButtonTrig = src->ButtonTrig;
        params->CSVExport = src->CSVExport;
        params->Cloud = src->Cloud;
        {
            QMutexLocker lock(&src->OpcLines.GetLock());
            for (int i = 0; i < src->OpcLines.GetCount(); ++i) {
                auto line = std::make_unique<XmlOpcLine>();
                CopyNode(*src->OpcLines.GetAt(i), *line);
                params->OpcLines.Add(line.release());
            }
        }
        CopyNode(*src->Regulator, *params->Regulator);
        params->DurationSec = src->DurationSec;
        params->Dens_BandsPerInt = src->Dens_BandsPerInt;
        params->Dens_Int = src->Dens_Int;

        I_Db* sourceDb = GetDb();
        // Runs after the regulator was copied, because it overrides parts of it: saving goes to
        // one interval of 21600 s, which is six hours. Thresholds that were set survive: a rel
        // list holding 0.1 keeps it, an empty one gets 0.3.
        if (db && sourceDb && db->IsOnlineDatabase() && sourceDb->UsesT516Config()) {
            XmlRegulator& r = *params->Regulator;
            r.allReadings = 0;
            r.intervalOnly = 0;
            r.saveIntervalSec = 21600;
            r.saveMinIntervalSec = 0;
            FillIfEmpty(r.abs, g_UserGlobalSettings.GetDefaultAbsSaveThreshold(copy->GetUnit()));
            FillIfEmpty(r.min, 0.0);
            FillIfEmpty(r.rel, 0.3);
        }
        // Cell ids mean something only within their own database; in another one the same number
        // could belong to an unrelated cell. There the control settings stay as NewCellParams made
        // them.
        if (db == sourceDb) {
            params->CtrlCellId = src->CtrlCellId;
            params->DstCellId = src->DstCellId;
            params->CtrlSaveType = src->CtrlSaveType;
            params->CtrlFrom = src->CtrlFrom;
            params->CtrlTo = src->CtrlTo;
            params->CtrlAlarm = src->CtrlAlarm;
        }

        // The copy never takes the threshold itself; it may become the machine's only when the
        // machine has none yet. The machine is the nearest branch of type 2.
        params->MachRunThld = 0;
        // Minus infinity stands for no threshold; it is replaced by 0 only in the case below.
        params->ValMachRunThld = -HUGE_VAL;
        bool valid = false;
        double threshold = 0;
        // Only the valid flag is used, not the number: a source with a valid threshold of 25 gives
        // the copy 0 when the copy has no machine or FindMachineRunCell finds none, and otherwise
        // leaves minus infinity. The lookups run before the new parameters are moved into the
        // copy.
        if (GetMachineRunThreshold(valid, threshold) && valid) {
            if (!copy->GetMachine() || !copy->FindMachineRunCell())
                params->ValMachRunThld = 0;
        }
        copy->m_pParams = std::move(params);
    }
    return copy;
}

// Works on clones, so the source keeps its own guids. Bands are renamed first, then packs whose
// band is not in the list are resolved or dropped, and only then is the result set on the
// destination, bands before packs. Returns 1 when pasted, 0 when the cells do not match or a clone
// is missing.
int CopyBandsAndLimitPacks(CDataCell* destination, CDataCell* source) {
    if (!CanPaste(destination, source))
        return 0;
    std::unique_ptr<BandsXml> bands(source->GetBandsCopy());
    std::unique_ptr<LimPackVect> packs = source->CloneLimitPacks();
    if (!bands || !packs)
        return 0;

    auto& bandList = bands->BandVect;
    auto& packList = packs->limVect;
    QMutexLocker bandLock(&bandList.GetLock());
    QMutexLocker packLock(&packList.GetLock());
    for (int b = 0; b < bandList.GetCount(); ++b) {
        BandXml* band = bandList.GetAt(b);
        // The old guid is kept because the packs still refer to it: when band A becomes X, every
        // pack with bandGuid A is switched to X in the same pass.
        const QString old = band->guid;
        band->guid = CreateGuidString();
        for (int p = 0; p < packList.GetCount(); ++p) {
            LimitsPack* pack = packList.GetAt(p);
            if (pack->bandGuid == old)
                pack->bandGuid = band->guid;
        }
    }
    for (int p = 0; p < packList.GetCount(); ++p)
        packList.GetAt(p)->guid = CreateGuidString();

    // Takes no lock itself; it relies on bandLock being held by the surrounding function.
    auto inList = [&bandList](const QString& guid) {
        for (int b = 0; b < bandList.GetCount(); ++b)
            if (bandList.GetAt(b)->guid == guid)
                return true;
        return false;
    };
    // Going backwards, RemoveAt shifts only packs that were already handled. Bands added on the
    // way are seen by inList for the packs still to come.
    for (int p = packList.GetCount() - 1; p >= 0; --p) {
        LimitsPack* pack = packList.GetAt(p);
        if (inList(pack->bandGuid))
            continue;
        std::unique_ptr<BandXml> found;
        int inherited = 0;
        // The destination is asked before the source. An inherited band stays available through
        // the tree and needs no entry; in both cases the pack keeps its bandGuid.
        if (FindCellBand(destination, pack->bandGuid, found, inherited)) {
            // One of the destination's own bands would go with the replaced list: keep it.
            if (!inherited)
                bandList.Add(found.release());
            continue;
        }
        found.reset();
        // A band that only the source can reach becomes the destination's own: it loses its
        // branch, gets a new guid, and the pack is pointed to that guid.
        if (FindCellBand(source, pack->bandGuid, found, inherited)) {
            found->branchId = 0;
            found->guid = CreateGuidString();
            pack->bandGuid = found->guid;
            bandList.Add(found.release());
            continue;
        }
        // Neither cell knows the band, so the pack would refer to nothing.
        packList.RemoveAt(p);
    }
    // The list locks are given up before the limit lock is taken. RemoveLimitPacksOfBand takes
    // them the other way round, limit lock first, and holding both here in the opposite order
    // could deadlock.
    packLock.unlock();
    bandLock.unlock();

    destination->SetBandsXml(*bands);
    std::lock_guard<std::recursive_mutex> lock(destination->GetLimitLock());
    destination->SetLimitPacks(*packs);
    return 1;
}

// Changes no guid and copies no band, unlike CopyBandsAndLimitPacks: the packs go on referring to
// the bands they named in the source.
int CDataCell::CopyLimitPacksFrom(CDataCell* source) {
    if (!CanPaste(this, source))
        return 0;
    std::unique_ptr<LimPackVect> packs = source->CloneLimitPacks();
    if (!packs)
        return 0;
    SetLimitPacks(*packs);
    return 1;
}

// Returns 1 when saved, -1 when saving failed, and 0 when the cells do not match or the source has
// no reference. kRefSourceNotRead and kRefUnitNotConverted tell the other two failures apart; in
// both the target's reference is left alone.
int CDataCell::CopyRefSpecFrom(CDataCell* source) {
    if (!CanPaste(this, source))
        return 0;
    std::unique_ptr<RefSpec> spec;
    bool none = false;
    if (!source->LoadRefSpec(spec, &none) || !spec)
        return none ? 0 : kRefSourceNotRead;
    double factor = 1, offset = 0;
    const int conversion = RefUnitConversion(source, this, factor, offset);
    if (conversion == kRefUnitNotConverted)
        return conversion;
    if (conversion == 1) {
        QMutexLocker lock(&spec->lines.GetLock());
        for (int i = 0; i < spec->lines.GetCount(); ++i) {
            // With factor 1000 and offset 0 a value of 2.5 becomes 2500. The sum is done in double
            // and narrowed once at the end. A scaled marker would no longer compare equal to
            // FLT_MAX and would pass for a value.
            float& v = spec->lines.GetAt(i)->fVal;
            // The limit markers are no values.
            if (v != FLT_MAX && v != -FLT_MAX)
                v = DoubleToFloatSafe(double(v) * factor + offset);
        }
    }
    return SaveRefXml(*spec) ? 1 : -1;
}

// Same results as CopyRefSpecFrom, but for single values, which are converted in the loaded list
// before it is saved.
int CDataCell::CopyRefValuesFrom(CDataCell* source) {
    if (!CanPaste(this, source))
        return 0;
    std::vector<MeasValue> values;
    bool none = false;
    if (!source->LoadRefValues(values, &none))
        return none ? 0 : kRefSourceNotRead;
    double factor = 1, offset = 0;
    const int conversion = RefUnitConversion(source, this, factor, offset);
    if (conversion == kRefUnitNotConverted)
        return conversion;
    if (conversion == 1) {
        // The limit markers are no values.
        const auto convert = [&](double& v) {
            // Both marker sizes are tested because a float marker widened to double keeps exactly
            // the value FLT_MAX, which is far from DBL_MAX.
            if (v != DBL_MAX && v != -DBL_MAX && v != FLT_MAX && v != -FLT_MAX)
                v = v * factor + offset;
        };
        for (MeasValue& v : values) {
            // The main value (a range's maximum) and a range's minimum are amplitudes.
            convert(v.value1);
            if (HasMeasValueRange(v))
                convert(v.value3);
        }
    }
    return SaveRefValues(values) ? 1 : -1;
}

// Changes only the band list in memory. Returns 1 even when no band has the guid, and 0 for an
// empty guid or a cell without bands. Limit packs of the band are left to RemoveLimitPacksOfBand.
int CDataCell::RemoveBandByGuid(const QString& guid) {
    if (!m_pCellBands || guid.isEmpty())
        return 0;
    auto& list = m_pCellBands->BandVect;
    QMutexLocker lock(&list.GetLock());
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (list.GetAt(i)->guid == guid)
            list.RemoveAt(i);
    return 1;
}

int CDataCell::RemoveLimitPacksOfBand(const QString& guid) {
    {
        // Held from the clone to SetLimitPacks, so that a change another thread makes under this
        // lock cannot be overwritten by the older clone.
        std::lock_guard<std::recursive_mutex> lock(m_LimitLock);
        std::unique_ptr<LimPackVect> packs = CloneLimitPacks();
        if (!packs)
            return 0;
        bool removed = false;
        {
            auto& list = packs->limVect;
            QMutexLocker listLock(&list.GetLock());
            for (int i = list.GetCount() - 1; i >= 0; --i) {
                if (list.GetAt(i)->bandGuid == guid) {
                    list.RemoveAt(i);
                    removed = true;
                }
            }
        }
        // Nothing matched, so the limits are neither set again nor stored; this still counts as
        // success.
        if (!removed)
            return 1;
        SetLimitPacks(*packs);
    }
    // Stored after the limit lock is released: storing takes the tree lock, under which cells
    // are built with their limits.
    return InsertIntoDb() ? 1 : 0;
}
