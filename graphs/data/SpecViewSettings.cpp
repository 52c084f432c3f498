/*
 * Answers what a spectrum window asks of its buffer and lines: how to label and scale them, which
 * tools fit, how a record is identified and which overlays belong to it. Settings are resolved
 * from the specific to the general, so a choice kept across windows comes before the buffer's own
 * view, and that before the user's global setting. The line methods go through Record and its data
 * cell, either of which may be absent, and then give a neutral answer instead of failing. The
 * threshold overlay is built on demand and owned by the line.
 */
#include "graphs/data/SpecViewSettings.h"

#include "database/I_Db.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableThold.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

// The maps are shared by reference, so a change made through one caller is seen by the next one.
KeptSpecViews& GetKeptSpecViews() {
    static KeptSpecViews kept;
    return kept;
}

// --- The buffer's view settings ---------------------------------------------------------

int CBuffer_Spec::GetLabelDisplayMode() {
    // A kept mode is returned as stored; the range test below applies to the view's own value
    // alone.
    if (g_UserGlobalSettings.KeepLabelType) {
        const auto& kept = GetKeptSpecViews().LabelModes;
        // find() matters here: operator[] would insert a 0, which later calls would return as a
        // kept mode.
        const auto it = kept.find(kSpecGraphKind);
        if (it != kept.end())
            return it->second;
    }
    const GraphView* view = GetGraphView();
    // A value outside 2 to 10, such as 0 or 1, means the view makes no choice of its own, and the
    // global label type decides.
    if (view && view->DisplayLabel >= 2 && view->DisplayLabel <= 10)
        return view->DisplayLabel;
    return g_UserGlobalSettings.DispGenLabelTp;
}

int CBuffer_Spec::GetSpecAxisXType() {
    return GetAxisXType(GetGraphView());
}

int CBuffer_Spec::GetSpecAxisYType() {
    return GetAxisYType(GetGraphView());
}

void CBuffer_Spec::SetSpecAxisXType(int type) {
    GraphView* view = GetGraphView();
    // Without a view or with a type outside 1 to 4 the call does nothing, so the previous axis
    // type stays.
    if (view && type >= 1 && type <= 4)
        view->SpecAxeTypeX = type;
}

// --- Window helpers of a spectrum line --------------------------------------------------

namespace {

// A speed the tools can work with: above 0 and not the no-speed value.
bool IsUsableSpeed(double hz) {
    return hz > 0 && hz < DBL_MAX;
}

// No database, a parent that is not a database item and a failed read all count as "no mark".
bool HasTreeMarkOfKind(I_Db* db, I_TreeItem* parent, int32_t kind) {
    auto* item = dynamic_cast<I_DB_TreeItem*>(parent);
    std::vector<TreeMarkRec> marks;
    if (!db || !item || !db->ReadTreeMarks(item, marks))
        return false;
    for (const TreeMarkRec& mark : marks) {
        if (mark.IdGroup == kind)
            return true;
    }
    return false;
}

} // namespace

bool CProvideSpecLine::CanApplyTool(int tool) {
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = Record ? Record->GetDataCell() : nullptr;
    if (!buffer || !cell)
        return false;
    // A lambda, so that the speed is read just for the tools that depend on it.
    const auto speedUsable = [this] { return IsUsableSpeed(GetSpeedInUnit(k220::UnitHz)); };
    switch (tool) {
    case 0:
        return true;
    case 1:
        return buffer->GetDb() && buffer->GetDb()->RowExists(cell, Record->GetId());
    case 2: {
        auto* parent = dynamic_cast<CBranch*>(cell->GetParent());
        if (!parent)
            return false;
        std::vector<CollectedBearing> bearings;
        parent->CollectBearings(1.0, bearings);
        return !bearings.empty();
    }
    case 3:
    case 4:
    case 5:
        // Tools 3, 4 and 5 look for mark groups 0, 1 and 2 on the cell's parent.
        return HasTreeMarkOfKind(buffer->GetDb(), cell->GetParent(), tool - 3);
    case 6:
        return speedUsable();
    case 7:
        return cell->IsSpecType();
    case 8: {
        if (!cell->IsSpecType())
            return false;
        const int kind = GetValueKind();
        // The cheap kind test comes first, so the speed is not read for a kind outside 1 to 3.
        if (kind < 1 || kind > 3 || !speedUsable())
            return false;
        const k220::PhysicalUnit unit = cell->GetUnit();
        return k220::AreUnitsCompatible(&unit, &k220::UnitAmpere, false, false) ||
               k220::AreUnitsCompatible(&unit, &k220::UnitVolt, false, false);
    }
    case 9:
        return cell->IsSpecType() && cell->GetMachine() && speedUsable();
    default:
        return false;
    }
}

int CProvideSpecLine::GetRecordId() {
    return Record ? Record->GetId() : 0;
}

// The cell id fills bits 31 to 62 and the record id bits 0 to 30, so the fields cannot overlap.
// Cell 2 with record 5 gives 0x8000000100000005. The casts through uint32_t stop a negative cell
// id from spreading its sign into the top bit.
uint64_t CProvideSpecLine::GetRecordKey() {
    const CDataCell* cell = GetDataCell();
    const int id = GetRecordId();
    if (!cell || id <= 0)
        return IProviderLine::GetRecordKey();
    // The top bit keeps the key off every address of a line object.
    return (uint64_t(1) << 63) | (uint64_t(uint32_t(cell->GetId())) << 31) |
           uint64_t(uint32_t(id) & 0x7fffffffu);
}

double CProvideSpecLine::GetRecordTime() {
    return Record ? Record->GetTime() : 0.0;
}

// --- Amplitude line helpers -------------------------------------------------------------

CMovableThold* CProviderSpecAmplitude::GetFamilyThresholdOverlay() {
    double level = 0;
    // The families give no level until they exist; the line then has no threshold overlay.
    if (!GetFamilyThreshold(level) || !(level > 0) || level >= DBL_MAX) {
        FamilyThresholdOverlay.reset();
        return nullptr;
    }
    // The level is set at creation only; an existing overlay keeps the value it holds until a
    // missing level resets it.
    if (!FamilyThresholdOverlay) {
        auto overlay = std::make_unique<CMovableThold>(this);
        overlay->SetValue(level);
        FamilyThresholdOverlay = std::move(overlay);
    }
    // The line keeps ownership, so the pointer is valid only until the overlay is reset or the
    // line goes.
    return dynamic_cast<CMovableThold*>(FamilyThresholdOverlay.get());
}

void CProviderSpecAmplitude::InvalidateBandValues() {
    if (std::vector<CMovableBand*>* overlays = GetBandOverlays()) {
        for (CMovableBand* band : *overlays) {
            if (band)
                band->m_ValueCached = 0;
        }
    }
}
