/*
 * Shows the limits of a static cell as lines on its trend and writes moved lines back into the
 * cell. BuildLimitOverlay collects a setup from the generator, lets BuildNTrendLimitOverlay turn
 * the cell's limit packs into levels, and hands the result to the generator. A store request
 * travels the other way, from the overlay through the generator to SaveNTrendLimitOverlay, which
 * edits a clone of the packs and gives it to the cell once the checks have passed.
 */
#include "graphs/data/NTrendLimitOverlay.h"

#include "graphs/data/KeptBandsAndLimits.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/overlays/TrendLimitOwner.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

// The overlay hands itself to its second base as the limit source. INTrendLimitSource has to stay
// first in the base list, so that this part is already constructed when the pointer is passed on.
CNTrendLimitOverlay::CNTrendLimitOverlay(CINTrendGen_StaticDC* generator, int32_t id, I_Db* db,
                                         const LevelList& limits, int editable)
    : CMovableTrendLimit(static_cast<INTrendLimitSource*>(this), id, db, limits, editable),
      m_pGenerator(generator) {}

int CNTrendLimitOverlay::StoreNTrendLimits(platform::ui::WndBase* window, int force, int32_t* cellId) {
    (void)window;
    const bool saved = m_pGenerator && m_pGenerator->SaveLimitOverlay(nullptr, force, 0);
    // The cell is named even when its row was refused, so that the overlay shows what it holds.
    if (cellId)
        *cellId = m_pGenerator && m_pGenerator->GetCell() ? m_pGenerator->GetCell()->GetId() : 0;
    return saved ? 1 : 0;
}

namespace {

// The generator is dereferenced unchecked, so it must not be null; both callers pass this.
NTrendLimitSetup SetupOf(CINTrendGen_StaticDC* generator) {
    NTrendLimitSetup setup;
    setup.generator = generator;
    CBufferNTrendCells* buffer = generator->GetBuffer();
    setup.cell = generator->GetCell();
    setup.db = generator->GetDatabase();
    setup.bufferHasGenerator = buffer && buffer->GetCount() > 0;
    setup.bufferEditable = buffer && buffer->GetEditable() != 0;
    return setup;
}

} // namespace

std::unique_ptr<CMovableTrendLimit> BuildNTrendLimitOverlay(const NTrendLimitSetup& setup,
                                                            const k220::PhysicalUnit& unit) {
    if (!setup.bufferHasGenerator || !setup.cell || !setup.db)
        return nullptr;
    std::vector<LimitsPackPtr> packs;
    setup.cell->GetLimitPacks(packs, false);
    if (packs.empty())
        return nullptr;
    LevelList limits;
    const int32_t id = setup.cell->GetId();
    // A single pack of type 2 takes its lines from the machine group and is shown read-only,
    // whatever the user settings and the buffer say.
    if (packs.size() == 1 && packs[0]->type == 2) {
        if (!setup.cell->GetMachineGroupLimitsForView(limits))
            return nullptr;
        return std::make_unique<CNTrendLimitOverlay>(setup.generator, id, setup.db, limits, 0);
    }
    // The type is checked for a lone pack only; two or more packs go on to the threshold
    // collection together.
    if (packs.size() == 1 && packs[0]->type != 4)
        return nullptr;
    std::vector<const LimitsPack*> list;
    // The list borrows raw pointers, so packs must stay alive until the thresholds are collected.
    for (const LimitsPackPtr& pack : packs)
        list.push_back(pack.get());
    if (!CollectLimitThresholds(&list, unit, 0, &limits, setup.db))
        return nullptr;
    // With several packs the levels end up in one list, and the save refuses more than one enabled
    // pack, so dragging is offered for a single pack.
    const bool editable =
        packs.size() == 1 && g_UserGlobalSettings.ChangeLimitsByMouse && setup.bufferEditable;
    return std::make_unique<CNTrendLimitOverlay>(setup.generator, id, setup.db, limits, editable ? 1 : 0);
}

bool SaveNTrendLimitOverlay(const NTrendLimitSetup& setup, CMovableTrendLimit* overlay,
                            INTrendProvider* amplitude) {
    auto* own = dynamic_cast<CNTrendLimitOverlay*>(overlay);
    if (!setup.bufferHasGenerator || !setup.cell || !setup.db || !own ||
        !dynamic_cast<CNTrendProvider_Ampl*>(amplitude))
        return false;
    LevelList& limits = own->Limits();
    // N thresholds separate N + 1 levels: two thresholds need three level ids. No threshold with
    // one id passes and leads to the disabled pack below.
    if (limits.levelIds.empty() || limits.levelIds.size() != limits.thresholds.size() + 1)
        return false;
    std::unique_ptr<LimPackVect> copy = setup.cell->CloneLimitPacks();
    if (!copy)
        return false;
    LimitsPack* pack = nullptr;
    // A second enabled pack ends the save, since the overlay's list does not tell which pack a
    // threshold belongs to.
    for (int i = 0; i < copy->limVect.GetCount(); ++i)
        if (copy->limVect[i]->ignore == 0) {
            if (pack)
                return false;
            pack = copy->limVect[i];
        }
    if (!pack || pack->alarmId.GetCount() != pack->limits.GetCount() + 1)
        return false;
    k220::PhysicalUnit from;
    amplitude->GetUnit(from);
    double factor = 1, offset = 0;
    if (!k220::GetUnitConversion(from, pack->unit, factor, offset))
        return false;
    const int d = int(limits.thresholds.size());
    // Limits and ids grow or shrink in pairs, which keeps one id more than limits. A pack with 1
    // limit and 2 ids becomes 3 limits and 4 ids for d = 3; the fillers -1.0 and 0 are overwritten
    // below.
    while (pack->limits.GetCount() < d) {
        pack->limits.Add(new SDS_DOUBLE(-1.0));
        pack->alarmId.Add(new SDS_INT(0));
    }
    while (pack->limits.GetCount() > d) {
        pack->limits.RemoveAt(pack->limits.GetCount() - 1);
        pack->alarmId.RemoveAt(pack->alarmId.GetCount() - 1);
    }
    // The overlay keeps its values in the unit it draws in; only the pack gets converted ones.
    std::sort(limits.thresholds.begin(), limits.thresholds.end());
    for (int i = 0; i < d; ++i)
        pack->limits[i]->dVal = factor * limits.thresholds[size_t(i)] + offset;
    // The ids are not sorted along with the thresholds: they belong to positions, so two lines
    // dragged past each other leave the order of the levels as it was.
    for (int i = 0; i < pack->alarmId.GetCount(); ++i)
        pack->alarmId[i]->iVal = limits.levelIds[size_t(i)];
    // Without thresholds the pack is marked ignored, and the search for an enabled pack above then
    // passes over it.
    if (d == 0)
        pack->ignore = 1;
    // Constructed on the cell before the packs are replaced and asked to save afterwards; keep
    // this order.
    CKeptBandsAndLimits kept(setup.cell);
    setup.cell->SetLimitPacks(*copy);
    return kept.Save();
}

CMovableTrendLimit* CINTrendGen_StaticDC::BuildLimitOverlay(const k220::PhysicalUnit& unit) {
    // The former overlay is given up first, so pointers to it must not be used after this call.
    SetLimitOverlay(nullptr);
    SetLimitOverlay(BuildNTrendLimitOverlay(SetupOf(this), unit));
    return GetLimitOverlay();
}

bool CINTrendGen_StaticDC::SaveLimitOverlay(QWidget* window, int a, int b) {
    (void)window;
    (void)a;
    (void)b;
    INTrendProvider* amplitude = nullptr;
    // When no amplitude series is found the pointer stays null, and the save refuses it through
    // its cast.
    GetAmplitudeProvider(0, amplitude);
    return SaveNTrendLimitOverlay(SetupOf(this), GetLimitOverlay(), amplitude);
}
