/*
 * Turns the stored samples of one order record into three blocks, for amplitude, phase and the
 * polar plane, and creates such records for a cell's sparse vector. CRecOrdA::LoadData takes the
 * buffer's lock and then the record's, has ReadBlocks fetch and convert the samples, and passes
 * the results to the record's providers. Units, detection and phase type come from the buffer, and
 * the values used are remembered in the record after a successful read. The vector part maps
 * entries to records and to their coordinate, and keeps the active index within the loaded
 * entries.
 */
#include "graphs/data/BufferOrdA.h"

#include "core/NumericUtils.h"
#include "graphs/data/SpecRecords.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegToRad = 0.017453292519943295;

// The stored amplitudes are RMS values; peak and peak-to-peak scale them.
double DetectionFactor(int detection) {
    // Any other value, 1 included, keeps the RMS amplitude. An RMS of 10 becomes about 14.14 for 2
    // and 28.28 for 3.
    switch (detection) {
    case 2:
        return 1.4142135623730951;
    case 3:
        return 2.8284271247461903;
    default:
        return 1.0;
    }
}

// The amplitude factor of an integration order at angular frequency w, and the phase shift in
// degrees (its sign flipped by the reversed-phase flag); false for an order that changes
// nothing.
bool IntegrationStep(int32_t order, double w, bool reversed, double& k, double& shift) {
    switch (order) {
    // Order 0 still returns true, so the caller goes on to apply the unit and detection factors.
    case 0:
        k = 1;
        shift = 0;
        return true;
    case 1:
        // A line at order 0 or a record at speed 0 has w = 0; its amplitude becomes 0 here instead
        // of infinite. With w = 100 the factor is 0.01, and 0.0001 for order 2.
        k = w > 0 ? 1 / w : 0;
        shift = -90;
        break;
    case 2:
        k = w > 0 ? 1 / (w * w) : 0;
        shift = -180;
        break;
    case -1:
        k = w;
        shift = 90;
        break;
    case -2:
        k = w * w;
        shift = 180;
        break;
    default:
        return false;
    }
    if (reversed)
        shift = -shift;
    return true;
}

// Flag bit of a sample whose field2 and field3 hold limits. Without it both are ignored, and the
// amplitude block carries -1 in their place.
constexpr uint8_t kHasLimits = 2;

// A malloc'd copy of the elements for a provider's block (one byte for an empty one).
template <class T> void* CopyBlock(const std::vector<T>& items) {
    const size_t bytes = items.size() * sizeof(T);
    // malloc(0) may return null, which LoadData would take for a failed copy, hence the one byte.
    // The block comes from malloc because LoadData releases an unclaimed one with free.
    void* block = std::malloc(bytes ? bytes : 1);
    if (block && bytes)
        std::memcpy(block, items.data(), bytes);
    return block;
}

} // namespace

// --- Record -----------------------------------------------------------------------------

CRecOrdA::CRecOrdA(COrdARecVector* vector, int64_t position, const DynRecordIndexEntry& header)
    : CDynRec(header, vector ? vector->GetCell() : nullptr),
      m_pBuffer(vector ? vector->GetBuffer() : nullptr), m_pVector(vector), m_Ordinal(uint64_t(position)) {
    if (!m_pBuffer)
        return;
    // Undefined without graph parameters or an active vector.
    m_ValueUnit = m_pBuffer->GetActiveCellUnit();
    const OrdAProviderFactories& f = m_pBuffer->GetProviderFactories();
    // The factories get a record whose constructor is still running: while the amplitude provider
    // is made, the phase and polar providers do not exist yet. A factory that is not set leaves
    // its provider empty.
    if (f.NewAmplitude)
        m_pAmplitude.reset(f.NewAmplitude(this));
    if (f.NewPhase)
        m_pPhase.reset(f.NewPhase(this));
    if (f.NewPolarData)
        m_pPolar.reset(f.NewPolarData(this));
}

CRecOrdA::~CRecOrdA() {
    // The providers are destroyed before the record's other members, in the reverse order of their
    // creation.
    m_pPolar.reset();
    m_pPhase.reset();
    m_pAmplitude.reset();
    m_Users.clear();
}

CDataCellOrderType* CRecOrdA::GetOrderCell() const {
    return dynamic_cast<CDataCellOrderType*>(m_pDataCell);
}

double CRecOrdA::GetZValue() {
    // Without a buffer the coordinate is the time, as for kind 1. The ordinal is the position
    // given at construction and does not follow later changes of order.
    switch (m_pBuffer ? m_pBuffer->GetRecordOrderKind() : 1) {
    case 2:
        return double(m_Ordinal);
    case 3:
        return GetSpeed();
    default:
        return GetTime();
    }
}

bool CRecOrdA::GetOrCreateAmplitudeProvider(IProviderOrdALine*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Creation is tried again on each call while the provider is empty, so an earlier shortage of
    // memory is not final. The check and the creation share the lock, so that two threads cannot
    // make two providers. The record keeps ownership of the pointer it gives out.
    if (!m_pAmplitude && m_pBuffer && m_pBuffer->GetProviderFactories().NewAmplitude) {
        try {
            m_pAmplitude.reset(m_pBuffer->GetProviderFactories().NewAmplitude(this));
        } catch (const std::bad_alloc&) {
        }
    }
    provider = m_pAmplitude.get();
    return provider != nullptr;
}

bool CRecOrdA::GetOrCreatePhaseProvider(IProviderOrdALine*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Same scheme as for the amplitude: running out of memory gives false and a null provider, not
    // an exception.
    if (!m_pPhase && m_pBuffer && m_pBuffer->GetProviderFactories().NewPhase) {
        try {
            m_pPhase.reset(m_pBuffer->GetProviderFactories().NewPhase(this));
        } catch (const std::bad_alloc&) {
        }
    }
    provider = m_pPhase.get();
    return provider != nullptr;
}

void CRecOrdA::SetPrefetchedData(std::unique_ptr<uint8_t[]> data, uint64_t length) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Prefetched = std::move(data);
    // The length is 0 whenever there are no bytes, so the two members always agree.
    m_PrefetchedLength = m_Prefetched ? length : 0;
}

void CRecOrdA::DropPrefetchedData() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Prefetched.reset();
    m_PrefetchedLength = 0;
}

// Expects the locks taken by LoadData. The samples are converted first and the three blocks
// derived from them afterwards, so the blocks agree in unit and phase. The outputs count only when
// the result is true.
bool CRecOrdA::ReadBlocks(std::vector<OrdALinePoint>& amplitude, std::vector<OrdALinePoint>& phase,
                          std::vector<OrdAPolarPoint>& polar, float& largest, bool& hasMinMax) {
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pDataCell);
    if (!cell || !m_pBuffer)
        return false;
    try {
        const k220::PhysicalUnit stored = cell->GetUnit();
        const k220::PhysicalUnit display = m_pBuffer->GetRecordValueUnit();
        const int detection = m_pBuffer->GetDetectType();
        std::vector<uint8_t> blob;
        // Prefetched bytes serve one read. They leave the member here and are freed on return,
        // even on failure, so a later load reads the blob from the cell.
        std::unique_ptr<uint8_t[]> prefetched = std::move(m_Prefetched);
        const uint8_t* bytes = prefetched.get();
        uint64_t size = m_PrefetchedLength;
        m_PrefetchedLength = 0;
        if (!bytes) {
            DynRecordHeader hdr{};
            if (!cell->LoadDynRecordBlob(GetId(), hdr, blob))
                return false;
            bytes = blob.data();
            size = blob.size();
        }
        // The check below divides the size rather than multiplying n, which could overflow for a
        // huge count. A negative n is refused before the cast to unsigned, and bytes beyond the n
        // samples are ignored.
        const int64_t n = GetDataLength();
        // A record holding fewer points than its header claims is not shown.
        if (n < 0 || size / sizeof(OrderLineSample) < uint64_t(n))
            return false;
        std::vector<OrderLineSample> points(static_cast<size_t>(n));
        if (n > 0)
            std::memcpy(points.data(), bytes, size_t(n) * sizeof(OrderLineSample));

        double factor = 1, offset = 0;
        int32_t order = 0;
        // Equal units still need this branch when the detection is not 1, because the peak factors
        // are applied inside it.
        if ((!k220::UnitsEqual(stored, display) || detection != 1) &&
            k220::GetUnitConversionWithIntegration(stored, display, factor, offset, order)) {
            factor *= DetectionFactor(detection);
            const double speed = GetSpeed();
            for (OrderLineSample& p : points) {
                // Angular frequency of this line, so integration weighs each order differently.
                // Order 2 at speed 25 gives about 314.16; one integration then turns an amplitude
                // of 314.16 into 1, before the unit factor.
                const double w = double(p.order) * speed * kTwoPi;
                double k = 1, shift = 0;
                if (!IntegrationStep(order, w, IsPhaseReversed(), k, shift))
                    continue;
                p.amplitude = DoubleToFloatSafe(double(p.amplitude) * k * factor);
                // The limits get the same scaling as the amplitude, so they stay comparable with
                // it.
                if ((p.flag & kHasLimits) != 0) {
                    p.field2 = DoubleToFloatSafe(double(p.field2) * k * factor);
                    p.field3 = DoubleToFloatSafe(double(p.field3) * k * factor);
                }
                if (shift != 0)
                    SetAngleField1(&p, double(p.phase) + shift);
            }
        }

        const int phaseType = m_pBuffer->GetPhaseType();
        amplitude.assign(points.size(), OrdALinePoint{});
        phase.assign(points.size(), OrdALinePoint{});
        polar.assign(points.size(), OrdAPolarPoint{});
        // A record with no samples succeeds and keeps this value as its largest.
        largest = -FLT_MAX;
        hasMinMax = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const OrderLineSample& p = points[i];
            const bool limits = (p.flag & kHasLimits) != 0;
            amplitude[i] = {p.order, p.amplitude, limits ? p.field2 : -1.f, limits ? p.field3 : -1.f};
            largest = std::max(largest, float(p.amplitude));
            if (limits) {
                // Only field3 of the limits can raise the maximum; field2 is not looked at.
                largest = std::max(largest, float(p.field3));
                hasMinMax = true;
            }
            const double folded = phaseType == 2 ? NormalizeAngle180(p.phase) : NormalizeAngle360(p.phase);
            phase[i] = {p.order, DoubleToFloatSafe(folded), -1.f, 0.f};
            // The polar point uses the unfolded phase, since whole turns do not alter sine and
            // cosine: 270 and -90 degrees both put the point at x = 0, y = -amplitude, up to
            // rounding.
            const double radians = double(p.phase) * kDegToRad;
            polar[i] = {double(p.amplitude) * std::cos(radians), double(p.amplitude) * std::sin(radians),
                        double(p.order)};
        }
        // Written last, so a failed read leaves the former settings in place.
        m_LoadedPhaseType = phaseType;
        m_LoadedDetection = detection;
        m_ValueUnit = display;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CRecOrdA::LoadData() {
    // The buffer's settings are read under its lock, which goes before the record's.
    std::unique_lock<std::recursive_mutex> bufferLock;
    if (m_pBuffer)
        bufferLock = std::unique_lock<std::recursive_mutex>(m_pBuffer->GetLock());
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The results go to locals first. When ReadBlocks fails, the providers keep their former
    // blocks and the record its former maximum.
    std::vector<OrdALinePoint> amplitude, phase;
    std::vector<OrdAPolarPoint> polar;
    float largest = -FLT_MAX;
    bool hasMinMax = false;
    if (!ReadBlocks(amplitude, phase, polar, largest, hasMinMax))
        return false;
    m_LoadedMax = largest;
    m_HasMinMax = hasMinMax;
    // Every block of the record at once: a provider asking for its own refills the others.
    const auto hand = [](IDataProvider* provider, void* block, size_t bytes) {
        // A provider that does not exist also casts to null, so the block made for it is freed
        // here instead of leaking.
        auto* memory = dynamic_cast<IFreeAbleMemory*>(provider);
        if (!memory || !block) {
            std::free(block);
            return;
        }
        memory->SetData(block, bytes);
    };
    // The size passed on is that of the elements, so an empty record hands over 0 bytes although
    // its block has one.
    hand(m_pAmplitude.get(), CopyBlock(amplitude), amplitude.size() * sizeof(OrdALinePoint));
    hand(m_pPhase.get(), CopyBlock(phase), phase.size() * sizeof(OrdALinePoint));
    hand(m_pPolar.get(), CopyBlock(polar), polar.size() * sizeof(OrdAPolarPoint));
    return true;
}

// --- Vector -----------------------------------------------------------------------------

COrdARecVector::COrdARecVector(CBuffer_OrdA* buffer, CDataCellOrderType* cell, int cellPosition)
    : CSparseRecVector(buffer, cell, cellPosition) {}

COrdARecVector::~COrdARecVector() {
    Clear();
}

CRecOrdA* COrdARecVector::NewRecord(const RecordIndexEntry& entry) {
    // This also catches a shortage of memory in the provider factories, which the constructor
    // runs. Callers must expect null.
    try {
        return new CRecOrdA(this, entry.Position, entry.Header);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void COrdARecVector::Sort() {
    SortByRecordOrder(false);
}

bool COrdARecVector::GetRecordX(int64_t n, double& value) {
    // Read before the entry is looked up, with the same fallback to 1 as GetZValue. The value is
    // written only when the lambda is run for an entry.
    const int kind = m_pBuffer ? m_pBuffer->GetRecordOrderKind() : 1;
    return ReadEntryAt(n, [&](const RecordIndexEntry& e) { value = EntryOrderCoordinate(e, kind); });
}

bool COrdARecVector::SetActiveIndex(int64_t n) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    EnsureLoaded();
    // The entries must be loaded before their count is used. With 5 entries, -3 becomes 0 and 10
    // becomes 4. An empty vector is handled apart, because clamp needs an upper bound not below
    // the lower. The result tells whether the vector is loaded, not whether n was in range.
    m_Current = m_Entries.empty() ? 0 : std::clamp<int64_t>(n, 0, int64_t(m_Entries.size()) - 1);
    return m_bLoaded;
}

CDataCellOrderType* COrdARecVector::GetOrderCell() const {
    return dynamic_cast<CDataCellOrderType*>(m_pCell);
}
