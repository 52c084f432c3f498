// The frequency bands of a spectrum: the band overlays of the amplitude line, their values, the
// edits of bands and of the band limit packs. Every change is stored at once.
#include "graphs/data/SpecAmplitude.h"

#include "core/NumericUtils.h"
#include "graphs/data/BandToMovableBand.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/KeptBandsAndLimits.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/UnitConversion.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <memory>

namespace {

// Unit code of band edges given in orders, multiples of the running speed; they can be placed on
// another axis only when a speed is known.
constexpr int32_t kOrderUnit = 5;

using BandList = std::vector<std::unique_ptr<BandXml>>;

// The item's own bands, the ignored ones too, so that writing the list back loses none.
BandList OwnBands(I_DB_TreeItem* item) {
    BandList bands;
    if (item)
        item->GetBands(bands, true);
    return bands;
}

// The pointer belongs to the list and is valid as long as the list holds that band. Empty entries
// are skipped, and null means that the id is not there.
BandXml* FindIn(BandList& bands, const QString& id) {
    for (auto& band : bands)
        if (band && band->guid == id)
            return band.get();
    return nullptr;
}

bool ConvertEdge(double& value, int32_t from, int32_t to, double speedHz) {
    return ConvertValueBetweenUnits(&value, from, to, speedHz);
}

// A null pack counts as disabled, so callers may pass list entries unchecked.
bool PackIsEnabled(const LimitsPack* pack) {
    return pack && pack->ignore == 0;
}

} // namespace

// DBL_MAX stands for an unknown speed; SyncBandOverlays tests for it before it places a band given
// in orders.
double CProviderSpecAmplitude::BandSpeedHz() {
    return Record ? Record->GetSpeed() : DBL_MAX;
}

// The owner is the cell itself or the tree item the band is inherited from. The band found on the
// way is dropped; callers that want to edit it read the owner's own list again. Null means no
// cell, an empty id or an unknown band.
I_DB_TreeItem* CProviderSpecAmplitude::FindBandOwner(const QString& id) {
    CDataCell* cell = GetDataCell();
    if (!cell || id.isEmpty())
        return nullptr;
    std::unique_ptr<BandXml> band;
    I_DB_TreeItem* owner = nullptr;
    if (!TakeBandByGuid(cell, id, band, owner))
        return nullptr;
    return owner;
}

// Null also when the cell itself owns the band, so code that tries the cell first and this item
// second does not visit the cell twice.
I_DB_TreeItem* CProviderSpecAmplitude::FindBandBranch(const QString& id) {
    I_DB_TreeItem* owner = FindBandOwner(id);
    return owner && owner != GetDataCell() ? owner : nullptr;
}

// --- overlays ---

void CProviderSpecAmplitude::DestroyBandOverlays() {
    // The provider owns these overlays through raw pointers. The list is emptied right after, so
    // no deleted overlay stays reachable and the next GetBandOverlays builds them anew.
    for (CMovableBand* overlay : BandOverlays)
        delete overlay;
    BandOverlays.clear();
}

// Null and an empty list differ: null means that the view type shows no band overlays, and the
// existing ones are deleted on the way. Overlay pointers kept from an earlier call are then no
// longer valid.
std::vector<CMovableBand*>* CProviderSpecAmplitude::GetBandOverlays() {
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer)
        return &BandOverlays;
    if (buffer->GetBandViewType() == 1) {
        DestroyBandOverlays();
        return nullptr;
    }
    // Only an empty list is filled here. Later changes to the stored bands reach existing overlays
    // through a direct call of SyncBandOverlays.
    if (BandOverlays.empty())
        SyncBandOverlays();
    // A value cached in another unit, detection or scale is taken again from the new lines.
    const uint32_t load = ConvertedLoads.load();
    // The counter moves on when lines are loaded with another conversion. Comparing it with the
    // last one seen drops the cached values once per change and not on every call.
    if (load != BandValuesLoad) {
        BandValuesLoad = load;
        for (CMovableBand* overlay : BandOverlays)
            if (overlay)
                overlay->m_ValueCached = 0;
    }
    return &BandOverlays;
}

// The overlay's m_Name holds the band's guid, not its display name, so the id must be a guid. The
// search may first build the overlays.
CMovableBand* CProviderSpecAmplitude::FindBandOverlay(const QString& id) {
    std::vector<CMovableBand*>* overlays = GetBandOverlays();
    if (!overlays)
        return nullptr;
    for (CMovableBand* overlay : *overlays)
        if (overlay && overlay->m_Name == id)
            return overlay;
    return nullptr;
}

// Merges the cell's bands, inherited ones included, into the overlays. Existing objects are
// updated in place, so pointers to them stay valid: with overlays A and B and bands B and C, B is
// kept, C is added and A is deleted.
bool CProviderSpecAmplitude::SyncBandOverlays() {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (!cell || !buffer)
        return false;
    BandList bands;
    CollectInheritedBands(cell, bands, 0, 0);
    const int32_t code = buffer->GetXUnitCode();
    const double speed = BandSpeedHz();
    // Dragging limits needs both the user's setting and edit rights on this buffer.
    const int limitEdit = g_UserGlobalSettings.EditLimByMouse && buffer->GetEditRights() ? 1 : 0;
    // Runs parallel to BandOverlays, index by index, so it has to grow whenever an overlay is
    // added; otherwise the clean-up loop would read past its end.
    std::vector<bool> matched(BandOverlays.size(), false);
    for (const auto& band : bands) {
        if (!band)
            continue;
        CMovableBand* overlay = nullptr;
        for (size_t i = 0; i < BandOverlays.size(); ++i) {
            if (BandOverlays[i] && BandOverlays[i]->m_Name == band->guid) {
                overlay = BandOverlays[i];
                matched[i] = true;
                break;
            }
        }
        if (!overlay) {
            // Edges in orders have no place on the axis without a valid speed, so no new overlay
            // is made. One that exists already is still matched and survives the clean-up.
            if (band->unit == kOrderUnit && !(speed > 0 && speed < DBL_MAX))
                continue;
            overlay = new CMovableBand(this, buffer->GetGraphView());
            BandOverlays.push_back(overlay);
            matched.push_back(true);
        }
        SetOverlayFromBand(band.get(), overlay, code, speed);
        overlay->m_ValueCached = 0;
        overlay->m_LimitEdit = limitEdit;
    }
    // Walks backwards so that an erase moves only entries already visited; the indices still to
    // come keep matching the flags.
    for (size_t i = BandOverlays.size(); i-- > 0;) {
        if (!matched[i]) {
            delete BandOverlays[i];
            BandOverlays.erase(BandOverlays.begin() + std::ptrdiff_t(i));
        }
    }
    return true;
}

// --- values ---

double CProviderSpecAmplitude::GetBandOverlayValue(CMovableBand* overlay) {
    // DBL_MAX means no value throughout these methods. Written as a negated comparison, the test
    // also turns away edges that are NaN.
    if (!overlay || !(overlay->m_Low < overlay->m_High))
        return DBL_MAX;
    CDataCell* cell = GetDataCell();
    if (!cell)
        return DBL_MAX;
    // The stored band supplies the kind of value, 1 for RMS and 7 for the maximum, while the edges
    // come from the overlay. A band being dragged is therefore measured where it is drawn, before
    // anything is stored.
    std::unique_ptr<BandXml> band;
    I_DB_TreeItem* owner = nullptr;
    if (!TakeBandByGuid(cell, overlay->m_Name, band, owner))
        return DBL_MAX;
    double value = DBL_MAX;
    bool ok = false;
    if (band->detectTp == 1)
        ok = GetRmsBetween(overlay->m_Low, overlay->m_High, value);
    else if (band->detectTp == 7)
        ok = GetMaximumBetween(overlay->m_Low, overlay->m_High, value);
    return ok ? value : DBL_MAX;
}

double CProviderSpecAmplitude::GetBandValueByGuid(const QString& id) {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (!cell || !buffer)
        return DBL_MAX;
    std::unique_ptr<BandXml> band;
    I_DB_TreeItem* owner = nullptr;
    if (!TakeBandByGuid(cell, id, band, owner))
        return DBL_MAX;
    // A temporary overlay, attached to no provider or view, takes the band's edges in the axis
    // unit. The value then comes from the same calculation as for a drawn band, and BandOverlays
    // is not touched.
    CMovableBand probe(nullptr, nullptr);
    SetOverlayFromBand(band.get(), &probe, buffer->GetXUnitCode(), BandSpeedHz());
    return GetBandOverlayValue(&probe);
}

bool CProviderSpecAmplitude::GetBandsMaximum(double& out) {
    std::vector<CMovableBand*>* overlays = GetBandOverlays();
    if (!overlays || overlays->empty())
        return false;
    // Starting at -DBL_MAX lets negative values count, such as levels of -20 and -35, which give
    // -20. As DBL_MAX stands for no value, the result is true only when every band has one.
    out = -DBL_MAX;
    for (CMovableBand* overlay : *overlays)
        out = std::max(out, GetBandOverlayValue(overlay));
    return out < DBL_MAX;
}

// --- band edits ---

bool CProviderSpecAmplitude::AddBand(const QString& name, double from, double to, int unit, int detection) {
    CDataCell* cell = GetDataCell();
    if (!cell)
        return false;
    // Each edit in these methods creates this object before the first setter call and ends with
    // Save. Keep that order, so that it meets the item before the change.
    CKeptBandsAndLimits kept(cell);
    BandList bands = OwnBands(cell);
    auto band = std::make_unique<BandXml>();
    // The new guid is what overlays and limit packs refer to; the name is free text and need not
    // be unique. The overlay list is not changed here.
    band->guid = CreateGuidString();
    band->name = name;
    band->min = from;
    band->max = to;
    band->unit = unit;
    band->detectTp = detection;
    bands.push_back(std::move(band));
    cell->SetBands(bands);
    return kept.Save();
}

namespace {
// Changes a band in a list read from the item and writes the whole list back. An item that does
// not hold the id is left alone and gives false, which lets SetBand try the next one.
bool ReplaceBand(I_DB_TreeItem* item, const QString& id, const QString& name, double from, double to,
                 int unit, int detection) {
    if (!item)
        return false;
    BandList bands = OwnBands(item);
    BandXml* band = FindIn(bands, id);
    if (!band)
        return false;
    band->name = name;
    band->min = from;
    band->max = to;
    band->unit = unit;
    band->detectTp = detection;
    CKeptBandsAndLimits kept(item);
    item->SetBands(bands);
    return kept.Save();
}
} // namespace

bool CProviderSpecAmplitude::SetBand(const QString& id, const QString& name, double from, double to, int unit,
                                     int detection) {
    // The cell's own bands come first, then the branch the band is inherited from. If the cell
    // owns the band but saving failed, FindBandBranch gives null and the second attempt ends with
    // false too.
    if (ReplaceBand(GetDataCell(), id, name, from, to, unit, detection))
        return true;
    return ReplaceBand(FindBandBranch(id), id, name, from, to, unit, detection);
}

bool CProviderSpecAmplitude::GetBand(const QString& id, QString& name, double& from, double& to, int& unit,
                                     int& detection) {
    // A null item is fine here, as OwnBands gives an empty list for it. The cast gives both list
    // elements the same type, which the braces need.
    for (I_DB_TreeItem* item : {static_cast<I_DB_TreeItem*>(GetDataCell()), FindBandBranch(id)}) {
        BandList bands = OwnBands(item);
        if (const BandXml* band = FindIn(bands, id)) {
            name = band->name;
            from = band->min;
            to = band->max;
            unit = band->unit;
            detection = band->detectTp;
            return true;
        }
    }
    return false;
}

bool CProviderSpecAmplitude::GetBandNames(std::vector<QString>& names) {
    CDataCell* cell = GetDataCell();
    if (!cell)
        return false;
    // Names are appended to whatever the caller's list holds. Inherited bands are not among them.
    for (const auto& band : OwnBands(cell))
        if (band)
            names.push_back(band->name);
    return true;
}

// Stores the dragged edges with the item that holds the band, the cell or the branch, and stops at
// the first one found. For an inherited band this changes the branch, and with it the band that
// other cells inherit.
bool CProviderSpecAmplitude::UpdateBandFromOverlay(CMovableBand* overlay) {
    CDataCell* cell = GetDataCell();
    if (!overlay || !Record || !cell || !GetBuffer())
        return false;
    // The overlay's edges are in the axis unit, while the band keeps its own unit, so both edges
    // are converted on the way back.
    const int32_t code = GetBuffer()->GetXUnitCode();
    const double speed = BandSpeedHz();
    for (I_DB_TreeItem* item : {static_cast<I_DB_TreeItem*>(cell), FindBandBranch(overlay->m_Name)}) {
        if (!item)
            continue;
        BandList bands = OwnBands(item);
        BandXml* band = FindIn(bands, overlay->m_Name);
        if (!band)
            continue;
        double low = overlay->m_Low, high = overlay->m_High;
        ConvertEdge(low, code, band->unit, speed);
        ConvertEdge(high, code, band->unit, speed);
        band->min = low;
        band->max = high;
        CKeptBandsAndLimits kept(item);
        item->SetBands(bands);
        if (kept.Save())
            return true;
        // The dragged overlay goes back to the stored edges.
        SyncBandOverlays();
        return false;
    }
    return false;
}

// Turns an inherited band into one the cell owns. A band the cell already owns is refused, because
// FindBandBranch then gives null. The id is filled in only after a successful save.
bool CProviderSpecAmplitude::MakeBandLocalCopy(CMovableBand* overlay, QString& id) {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (!overlay || !cell || !buffer || !FindBandBranch(overlay->m_Name))
        return false;
    std::unique_ptr<BandXml> inherited;
    I_DB_TreeItem* owner = nullptr;
    if (!TakeBandByGuid(cell, overlay->m_Name, inherited, owner))
        return false;
    auto copy = std::make_unique<BandXml>();
    inherited->CopyTo(copy.get());
    // The copy must not share the guid with the band it came from, or lookups by guid could not
    // tell the two apart.
    copy->guid = CreateGuidString();
    copy->branchId = -1;
    copy->name = inherited->name + QStringLiteral(" (copy)");
    // The edges are taken from the overlay and not from the inherited band, so a position reached
    // by dragging goes into the copy.
    double low = overlay->m_Low, high = overlay->m_High;
    ConvertEdge(low, buffer->GetXUnitCode(), copy->unit, BandSpeedHz());
    ConvertEdge(high, buffer->GetXUnitCode(), copy->unit, BandSpeedHz());
    copy->min = low;
    copy->max = high;

    CKeptBandsAndLimits kept(cell);
    BandList bands = OwnBands(cell);
    // Taken now because the pointer is empty once the copy has moved into the list, and the packs
    // below still need both strings.
    const QString copyId = copy->guid;
    const QString copyName = copy->name;
    bands.push_back(std::move(copy));
    // The original goes on the cell's ignore list, or the cell would have it beside the copy. Each
    // id is closed by a semicolon, so a list holding "a;" becomes "a;b;".
    cell->SetIgnoredInheritedBands(cell->GetIgnoredInheritedBands() + inherited->guid + QStringLiteral(";"));

    // The packs of the inherited band, enabled or not, now watch the copy.
    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    if (packs) {
        bool moved = false;
        for (int i = 0; i < packs->limVect.GetCount(); ++i) {
            LimitsPack* pack = packs->limVect[i];
            if (pack && pack->bandGuid == inherited->guid) {
                pack->bandGuid = copyId;
                pack->name = copyName;
                moved = true;
            }
        }
        // The cloned packs are written back only if one of them was redirected.
        if (moved)
            cell->SetLimitPacks(*packs);
    }
    cell->SetBands(bands);
    if (!kept.Save()) {
        SyncBandOverlays();
        return false;
    }
    id = copyId;
    return true;
}

// Takes the band out of the cell's own list, its overlay off the provider and its packs from the
// cell, and saves once. An inherited band stays with its branch; for it just the overlay and the
// cell's packs go. The deleted overlay must not be used afterwards.
bool CProviderSpecAmplitude::DeleteBand(const QString& id) {
    CDataCell* cell = GetDataCell();
    if (!cell)
        return false;
    CKeptBandsAndLimits kept(cell);
    BandList bands = OwnBands(cell);
    bool removed = false;
    for (size_t i = bands.size(); i-- > 0;) {
        if (bands[i] && bands[i]->guid == id) {
            bands.erase(bands.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    for (size_t i = BandOverlays.size(); i-- > 0;) {
        if (BandOverlays[i] && BandOverlays[i]->m_Name == id) {
            delete BandOverlays[i];
            BandOverlays.erase(BandOverlays.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    bool packsRemoved = false;
    if (packs) {
        // Counting down keeps the remaining indices valid after RemoveAt.
        for (int i = packs->limVect.GetCount(); i-- > 0;) {
            if (packs->limVect[i] && packs->limVect[i]->bandGuid == id) {
                packs->limVect.RemoveAt(i);
                packsRemoved = true;
            }
        }
    }
    // Nothing matched the id, so nothing is written and the caller gets false.
    if (!removed && !packsRemoved)
        return false;
    if (packsRemoved)
        cell->SetLimitPacks(*packs);
    cell->SetBands(bands);
    if (kept.Save())
        return true;
    // The overlay of the band that is still stored comes back.
    SyncBandOverlays();
    return false;
}

namespace {

// The cells whose packs may watch the band: the owner itself, or the cells below a branch.
std::vector<CDataCell*> CellsWatchingBand(I_DB_TreeItem* owner, const QString& id) {
    // The pointers are borrowed from the tree. A null owner gives an empty list, which
    // RemoveBandPacks accepts as nothing to do.
    std::vector<CDataCell*> cells;
    if (auto* ownerCell = dynamic_cast<CDataCell*>(owner))
        cells.push_back(ownerCell);
    else if (owner)
        owner->CollectCellsMatching(cells, id);
    return cells;
}

// Removes the band's packs from the cells; false when a cell holding some could not be saved
// (that cell keeps its stored packs).
bool RemoveBandPacks(const std::vector<CDataCell*>& cells, const QString& id) {
    bool ok = true;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
        if (!packs)
            continue;
        bool removed = false;
        for (int i = packs->limVect.GetCount(); i-- > 0;) {
            if (packs->limVect[i] && packs->limVect[i]->bandGuid == id) {
                packs->limVect.RemoveAt(i);
                removed = true;
            }
        }
        if (removed) {
            // One object per cell, made just before the change, so a failed save concerns this
            // cell and not those already done.
            CKeptBandsAndLimits kept(cell);
            cell->SetLimitPacks(*packs);
            // Save stands first so that it runs even after an earlier cell has failed; with the
            // operands swapped, the remaining cells would be changed but not saved.
            ok = kept.Save() && ok;
        }
    }
    return ok;
}

} // namespace

bool CProviderSpecAmplitude::DeleteBandLimitPacks(CMovableBand* overlay) {
    if (!overlay)
        return false;
    I_DB_TreeItem* owner = FindBandOwner(overlay->m_Name);
    if (!owner)
        return false;
    const std::vector<CDataCell*> cells = CellsWatchingBand(owner, overlay->m_Name);
    // Having no pack to remove still counts as success, as long as there was a cell to look at.
    return RemoveBandPacks(cells, overlay->m_Name) && !cells.empty();
}

// Deletes the band where it is defined, so for a branch it disappears from the cells that inherit
// it. A null overlay or a band without an owner gives true, since nothing is left to delete. The
// overlay object itself is not deleted here.
bool CProviderSpecAmplitude::DeleteBandFromOwner(CMovableBand* overlay) {
    if (!overlay)
        return true;
    I_DB_TreeItem* owner = FindBandOwner(overlay->m_Name);
    // A band whose packs could not all be removed stays, so that no pack is left without it.
    if (owner && !RemoveBandPacks(CellsWatchingBand(owner, overlay->m_Name), overlay->m_Name))
        return false;
    // The packs are gone by now. The list is read after that step, and it is saved only if a band
    // was really taken out.
    if (owner) {
        BandList bands = OwnBands(owner);
        const size_t before = bands.size();
        std::erase_if(bands,
                      [&](const std::unique_ptr<BandXml>& b) { return b && b->guid == overlay->m_Name; });
        if (bands.size() != before) {
            CKeptBandsAndLimits kept(owner);
            owner->SetBands(bands);
            return kept.Save();
        }
    }
    return true;
}

// --- limit packs ---

bool CProviderSpecAmplitude::AddLimitPack(LimitsPack* pack) {
    CDataCell* cell = GetDataCell();
    if (!cell || !pack)
        return false;
    // The pack is added to a clone of the cell's packs, and the whole set is then put back in one
    // call.
    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    if (!packs)
        return false;
    packs->limVect.Add(pack);
    CKeptBandsAndLimits kept(cell);
    cell->SetLimitPacks(*packs);
    return kept.Save();
}

bool CProviderSpecAmplitude::BandHasLimitPacks(const QString& id) {
    CDataCell* cell = GetDataCell();
    if (!cell)
        return false;
    I_DB_TreeItem* owner = FindBandOwner(id);
    if (owner == cell)
        return cell->HasLimitPackForBand(id);
    return owner != nullptr;
}

bool CProviderSpecAmplitude::BandHasLimitPacks(CMovableBand* overlay) {
    return overlay && BandHasLimitPacks(overlay->m_Name);
}

// Writes the levels edited on the overlay into the band's limit pack. This works for a band with
// exactly one pack; with none or several it is not clear which one the levels belong to, and the
// method returns false without changes.
bool CProviderSpecAmplitude::StoreBandLimitLevels(CMovableBand* overlay) {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (!overlay || overlay->m_Name.isEmpty() || !buffer || !cell || !cell->GetDb())
        return false;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    cell->CloneLimitPacksForBand(overlay->m_Name, packs, false);
    if (packs.size() != 1)
        return false;
    CKeptBandsAndLimits kept(cell);
    // A failed save puts the overlay's levels back to the stored ones.
    const auto save = [&] {
        if (kept.Save())
            return true;
        GetBandLimitThresholds(overlay);
        return false;
    };
    const LevelList& levels = overlay->GetLevels();
    // One pack is certain at this point, so the test holds when there are no thresholds and at
    // most one level id. Nothing is left to watch, and the pack is removed.
    if (levels.thresholds.empty() && packs.size() >= levels.levelIds.size()) {
        cell->ReplaceBandLimitPacks(overlay->m_Name, {}, false);
        return save();
    }
    LimitsPack* pack = packs.front().get();
    // These take a threshold from the record's unit to the pack's, and g then adjusts for the
    // detection. With k = 1000, d = 0 and g = 2, a threshold of 0.5 is stored as 1000.
    double k = 1.0, d = 0.0;
    if (!k220::GetUnitConversion(buffer->GetRecordValueUnit(), pack->unit, k, d))
        return false;
    double g = 1.0;
    GetAmplitudeScaleFactor(buffer->GetDetectionType(), pack->detectTp, g);
    // The pack's list is brought to the overlay's length first, so that the loop below can write
    // by index. The -1 entries are placeholders and are overwritten there.
    while (pack->limits.GetCount() > int(levels.thresholds.size()))
        pack->limits.RemoveAt(pack->limits.GetCount() - 1);
    while (pack->limits.GetCount() < int(levels.thresholds.size()))
        pack->limits.Add(new SDS_DOUBLE(-1.0));
    for (size_t j = 0; j < levels.thresholds.size(); ++j)
        pack->limits[int(j)]->dVal = (k * levels.thresholds[j] + d) * g;
    // Sized separately from the limits, as the overlay may hold a different number of level ids
    // than thresholds.
    while (pack->alarmId.GetCount() > int(levels.levelIds.size()))
        pack->alarmId.RemoveAt(pack->alarmId.GetCount() - 1);
    while (pack->alarmId.GetCount() < int(levels.levelIds.size()))
        pack->alarmId.Add(new SDS_INT(-1));
    for (size_t j = 0; j < levels.levelIds.size(); ++j)
        pack->alarmId[int(j)]->iVal = levels.levelIds[j];
    cell->ReplaceBandLimitPacks(overlay->m_Name, {pack}, false);
    return save();
}

// Goes the opposite way to StoreBandLimitLevels: the stored limits are brought into the record's
// unit and detection and put into the overlay's levels, replacing an edit that was not saved.
bool CProviderSpecAmplitude::GetBandLimitThresholds(CMovableBand* overlay) {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (!overlay || overlay->m_Name.isEmpty() || !buffer || !cell || !cell->GetDb())
        return false;
    const k220::PhysicalUnit unit = buffer->GetRecordValueUnit();
    // Keeps the packs alive while the plain pointers in the second list are in use, so it must
    // outlive the CollectLimitThresholds call.
    std::vector<LimitsPackPtr> held;
    cell->GetLimitPacksForBand(overlay->m_Name, held, false);
    std::vector<const LimitsPack*> packs;
    // Disabled packs and packs whose unit cannot be compared with the record's are left out.
    for (const LimitsPackPtr& pack : held)
        if (PackIsEnabled(pack.get()) && k220::AreUnitsCompatible(&pack->unit, &unit, false, false))
            packs.push_back(pack.get());
    return CollectLimitThresholds(&packs, unit, buffer->GetDetectionType(), &overlay->GetLevels(),
                                  cell->GetDb());
}

// --- what the overlays ask ---

void CProviderSpecAmplitude::GetBandItems(const QString& name, std::vector<LegendEntry>& items) {
    // The levels the band reaches in the cell's related quantities, in the colours of their
    // severities; none when they cannot be had.
    items.clear();
    std::vector<BandLevelItem> levels;
    if (!CollectBandLevelsInOtherUnits(name, levels))
        return;
    for (const BandLevelItem& level : levels)
        items.push_back({level.Quantity, COLORREF(level.Colour), level.LevelId});
}

int CProviderSpecAmplitude::CopyBandToCell(CMovableBand* band, const QString& name) {
    (void)name;
    // The new id is not passed on; the result just says whether a copy was made. The copy is named
    // after the inherited band, not after the argument.
    QString id;
    return MakeBandLocalCopy(band, id) ? 1 : 0;
}

int CProviderSpecAmplitude::CellOwnsBand(CMovableBand* band) {
    // The cell is checked separately because FindBandOwner gives null without one, and two nulls
    // would compare as equal and claim ownership.
    return band && GetDataCell() && FindBandOwner(band->m_Name) == GetDataCell() ? 1 : 0;
}

CDataCell* CProviderSpecAmplitude::GetCell() const {
    return Record ? Record->GetDataCell() : nullptr;
}

I_Db* CProviderSpecAmplitude::GetDb() const {
    // A provider without a record has no cell, and without a cell there is no database; callers
    // get null in both cases.
    CDataCell* cell = GetCell();
    return cell ? cell->GetDb() : nullptr;
}
