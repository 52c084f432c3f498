/*
 * Turns stored time-waveform records into what a time graph shows: converted sample arrays, line
 * and circular displays, and a trend of overall values. The buffer holds one vector per cell, and
 * a vector creates records from its index entries; a new record gets its displays from the
 * buffer's factories. Building the display list picks records by view type, after which the
 * providers of those records are handed out for drawing. Samples pass through one conversion that
 * applies the buffer's current unit, offset mode and correlation mode. The buffer lock is taken
 * before a vector lock, and the separate unit lock guards the time unit and the trend unit.
 */
#include "graphs/data/BufferTime.h"

#include "core/NumericUtils.h"
#include "core/SignalFunctions.h"
#include "graphs/data/ShownRecords.h"
#include "graphs/data/SpecCalc.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/data/TimeCircular.h"
#include "graphs/data/TimeLine.h"
#include "graphs/data/TimeOverallTrend.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// --- Record -----------------------------------------------------------------------------

CRecTime::CRecTime(CTimeRecVector* vector, int64_t position, const DynRecordIndexEntry& header)
    : CDynRec(header, vector ? vector->GetCell() : nullptr),
      m_pBuffer(vector ? vector->GetBuffer() : nullptr), m_pVector(vector), m_Position(position) {
    // Every record takes the active cell's unit, also one of another cell.
    if (m_pBuffer)
        m_SampleUnit = m_pBuffer->GetActiveCellUnit();
    if (!m_pBuffer)
        return;
    // The factories are asked once, here, so replacing one later affects only records made
    // afterwards. An unset factory leaves that display null, which is why other methods test the
    // pointers before use.
    const TimeRecordProviderFactories& f = m_pBuffer->GetProviderFactories();
    if (f.NewTimeLine)
        m_pLine.reset(f.NewTimeLine(this));
    if (f.NewCircular)
        m_pCircular.reset(f.NewCircular(this));
}

// Both displays were built with a pointer to this record, so they are reset in the body, while the
// record's members still exist.
CRecTime::~CRecTime() {
    m_pCircular.reset();
    m_pLine.reset();
    m_Users.clear();
}

CDataCellTimeType* CRecTime::GetTimeCell() const {
    return dynamic_cast<CDataCellTimeType*>(GetDataCell());
}

bool CRecTime::GetTimeUnit(k220::PhysicalUnit& unit) {
    if (!m_pBuffer)
        return false;
    // Sample count times step gives the duration in milliseconds. The first record to ask settles
    // the unit for the whole buffer: 2048 samples at 1 ms give 2048 ms and therefore seconds, and
    // a later record of 100 ms is then also shown in seconds.
    unit = m_pBuffer->FixTimeUnit(double(GetDataLength()) * GetDataStep());
    return true;
}

// The coordinate follows the same order kind that the vector uses for its index entries, so
// thinning can compare records by it. A record without a vector counts as kind 1 and gives its
// time.
double CRecTime::GetZValue() {
    switch (m_pVector ? m_pVector->RecordOrderKind() : 1) {
    case 2:
        return double(m_Position);
    case 3:
        return GetSpeed();
    default:
        return GetTime();
    }
}

// Reads the stored record and converts it for the current view. The result is written to out only
// after everything has succeeded, so a failure leaves the caller's struct as it was. The modes
// used are returned with the samples, because the view may change before they are needed again.
bool CRecTime::ReadConvertedSamples(TimeRecordSamples& out) {
    CDataCellTimeType* cell = GetTimeCell();
    if (!cell || !m_pBuffer)
        return false;
    try {
        const k220::PhysicalUnit display = m_pBuffer->GetRecordValueUnit();
        const k220::PhysicalUnit cellUnit = cell->GetUnit();
        const int offsetMode = m_pBuffer->GetOffsetMode();
        const int cor = m_pBuffer->GetCorrelationMode();
        double factor = 1;
        double offset = 0;
        int32_t order = 0;
        // Only the factor and the offset apply to time samples, never the integration.
        if (!k220::GetUnitConversionWithIntegration(cellUnit, display, factor, offset, order))
            return false;
        DynRecordHeader hdr{};
        std::vector<DynSample> stored;
        if (!cell->ReadTimeRecord(GetId(), hdr, stored))
            return false;
        const int64_t n = hdr.ItemCount;
        // A record stored with fewer samples than it claims is not shown.
        if (n < 0 || int64_t(stored.size()) < n || int64_t(stored.size()) < int64_t(GetDataLength()))
            return false;
        std::vector<float> values(static_cast<size_t>(n));
        std::vector<int32_t> marks;
        // The DC part is scaled by the factor alone, since the unit offset is already added to
        // each sample. With factor 1000, offset 0, a stored 0.002 and a DC of 0.5, mode 2 gives 2
        // + 500 = 502, while mode 1 gives 2.
        const float dc = DoubleToFloatSafe(double(hdr.DC_A) * factor);
        for (int64_t i = 0; i < n; ++i) {
            float v = DoubleToFloatSafe(double(stored[size_t(i)].value) * factor + offset);
            if (offsetMode == 2)
                v += dc;
            values[size_t(i)] = v;
            // Bit 0 of the sample flag marks a keyphasor. The index refers to the samples as
            // stored, before an autocorrelation replaces the values.
            if ((stored[size_t(i)].flag & 1) != 0)
                marks.push_back(int32_t(i));
        }
        // A negative mode counts as not 0 but computes nothing.
        if (cor > 0)
            values = ComputeAutocorrelation(values, uint32_t(cor));
        out.Values = std::move(values);
        out.KeyphasorMarks = std::move(marks);
        out.Unit = display;
        out.OffsetMode = offsetMode;
        out.CorrelationMode = cor;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Fills the circular display from the samples the time line already holds, which spares a second
// read of the record. False means that nothing was handed over.
bool CRecTime::HandLineSamplesToCircular() {
    auto* line = dynamic_cast<IFreeAbleMemory*>(m_pLine.get());
    if (!line || !m_pCircular || !m_pBuffer || !m_pBuffer->GetProviderFactories().SetCircularSamples)
        return false;
    // The line's samples carry the unit and modes of their last load. If the view has changed one
    // of these since, reusing them would show values converted for the former view, so the method
    // declines.
    if (!k220::UnitsEqual(m_pBuffer->GetRecordValueUnit(), m_SampleUnit) ||
        m_pBuffer->GetOffsetMode() != m_OffsetMode || m_pBuffer->GetCorrelationMode() != m_CorrelationMode ||
        !line->IsLoaded())
        return false;
    void* block = nullptr;
    uint64_t size = 0;
    // The block comes as a copy that this method must free, and its size is in bytes: 4096 bytes
    // are 1024 floats.
    if (!line->GetData(block, size) || !block)
        return false;
    TimeRecordSamples samples;
    const auto* first = static_cast<const float*>(block);
    samples.Values.assign(first, first + size / sizeof(float));
    std::free(block);
    samples.KeyphasorMarks = m_KeyphasorMarks;
    samples.Unit = m_SampleUnit;
    samples.OffsetMode = m_OffsetMode;
    samples.CorrelationMode = m_CorrelationMode;
    return m_pBuffer->GetProviderFactories().SetCircularSamples(m_pCircular.get(), samples);
}

// Reads the samples once and gives them to both displays, then notes the unit and modes they were
// converted with. HandLineSamplesToCircular later compares these notes with the view to decide
// whether the line's samples still fit.
bool CRecTime::LoadSamples() {
    TimeRecordSamples samples;
    if (!ReadConvertedSamples(samples))
        return false;
    // With no samples the limits stay at these start values, so the minimum is then greater than
    // the maximum.
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    for (float v : samples.Values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (auto* block = dynamic_cast<IFreeAbleMemory*>(m_pLine.get())) {
        const size_t bytes = samples.Values.size() * sizeof(float);
        // malloc(0) may return null, which would look like a lack of memory, so an empty record
        // still asks for one byte. The size passed on remains 0.
        void* data = std::malloc(bytes ? bytes : 1);
        if (!data)
            return false;
        if (bytes)
            std::memcpy(data, samples.Values.data(), bytes);
        // The block is passed on and not freed here.
        block->SetData(data, bytes);
    }
    if (m_pCircular && m_pBuffer) {
        const TimeRecordProviderFactories& f = m_pBuffer->GetProviderFactories();
        if (f.SetCircularSamples && !f.SetCircularSamples(m_pCircular.get(), samples))
            return false;
    }
    m_KeyphasorMarks = std::move(samples.KeyphasorMarks);
    m_Min = lo;
    m_Max = hi;
    m_SampleUnit = samples.Unit;
    m_OffsetMode = samples.OffsetMode;
    m_CorrelationMode = samples.CorrelationMode;
    return true;
}

// Gives the RMS over the whole record, from the time line when that is a CTimeRecLine, otherwise
// from freshly converted samples.
bool CRecTime::GetOverallValue(double& value) {
    if (auto* line = dynamic_cast<CTimeRecLine*>(m_pLine.get()))
        return line->GetOverallRms(value);
    // Without the time line: the RMS of the samples as it would show them.
    TimeRecordSamples samples;
    if (!ReadConvertedSamples(samples) || samples.Values.empty())
        return false;
    float rms = 0;
    const int n = int(std::min<size_t>(samples.Values.size(), INT32_MAX));
    if (!RmsOfRange(samples.Values.data(), n, 0, n - 1, rms))
        return false;
    // The value is in the unit of this conversion, so the record's unit has to follow;
    // ReadTrendValues takes the trend's unit from it right after this call.
    m_SampleUnit = samples.Unit;
    value = rms;
    return true;
}

// --- Vector -----------------------------------------------------------------------------

CTimeRecVector::CTimeRecVector(CBuffer_Time* buffer, CDataCellTimeType* cell, int cellPosition)
    : CSparseRecVector(buffer, cell, cellPosition) {}

// Records keep a pointer to their vector, so they are cleared here, before the base class
// destructor runs.
CTimeRecVector::~CTimeRecVector() {
    Clear();
}

// Running out of memory gives null instead of an exception, so callers check the record pointer as
// well as the result of GetRecord.
CRecTime* CTimeRecVector::NewRecord(const RecordIndexEntry& entry) {
    try {
        return new CRecTime(this, entry.Position, entry.Header);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CTimeRecVector::Sort() {
    SortByRecordOrder();
}

int CTimeRecVector::RecordOrderKind() const {
    return m_pBuffer ? m_pBuffer->GetRecordOrderKind() : GetRecordOrderKind(nullptr, true);
}

int CBuffer_Time::GetRecordOrderKind() {
    // The leading :: is needed because the member of the same name hides the free function inside
    // the class.
    return ::GetRecordOrderKind(GetGraphView(), true);
}

bool CTimeRecVector::GetRecordZ(int64_t index, double& z) {
    // Works on the index entry, so a coordinate can be had without creating the record or reading
    // its samples.
    return ReadEntryAt(index,
                       [&](const RecordIndexEntry& e) { z = EntryOrderCoordinate(e, RecordOrderKind()); });
}

CDataCellTimeType* CTimeRecVector::GetTimeCell() const {
    return dynamic_cast<CDataCellTimeType*>(m_pCell);
}

// --- Buffer -----------------------------------------------------------------------------

CBuffer_Time::CBuffer_Time(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                           QWidget* window)
    : CBuffer_Dyn(db, params, stop, window), m_pCursor(cursor) {
    BuildRecordVectors();
    m_Factories.NewTimeLine = [](CRecTime* record) { return new CTimeRecLine(record); };
    m_Factories.NewCircular = [](CRecTime* record) { return NewTimeRecCircular(record); };
    m_Factories.SetCircularSamples = [](IDataProvider* display, const TimeRecordSamples& samples) {
        return SetTimeCircularSamples(display, samples);
    };
    m_Factories.ResetSpectrum = ResetTimeLineSpectrum;
    m_TrendFactory = [](CBuffer_Time* buffer) {
        return new CTimeTOTTrendProvider(buffer, [buffer] { return buffer->GetCorrelationMode(); });
    };
}

CBuffer_Time::~CBuffer_Time() {
    // The trend provider holds a pointer to this buffer and a callback into it, so it goes first.
    m_pTrend.reset();
    // The records go before the factories they call.
    QueueVectors();
}

void CBuffer_Time::CreateTimeRecordVectors() {
    RebuildRecordVectors();
}

// A view type outside 1 to 7, including the 0 that SetViewType stores for an invalid type, means
// the program's default. That default is not range-checked here, hence the check in
// ListShownProviders.
int CBuffer_Time::GetViewType() {
    const GraphView* view = GetGraphView();
    if (view && view->ViewType >= 1 && view->ViewType <= 7)
        return view->ViewType;
    return g_UserGlobalSettings.TimedViewType;
}

void CBuffer_Time::SetViewType(int type) {
    if (GraphView* view = GetGraphView())
        view->ViewType = type >= 1 && type <= 7 ? type : 0;
}

// Values of 6 and above read as 0, which is no correlation. SetCorrelationMode stores what it is
// given, so the filtering happens here: a stored 7 reads as 0 and a stored 3 as 3.
int CBuffer_Time::GetCorrelationMode() {
    const GraphView* view = GetGraphView();
    return view && view->Cor < 6 ? view->Cor : 0;
}

void CBuffer_Time::SetCorrelationMode(int mode) {
    if (GraphView* view = GetGraphView())
        view->Cor = mode;
}

int CBuffer_Time::GetDisplayLabelMode() {
    const GraphView* view = GetGraphView();
    return view && view->DisplayLabel >= 2 && view->DisplayLabel <= 10 ? view->DisplayLabel : 0;
}

void CBuffer_Time::SetDisplayLabelMode(int mode) {
    if (GraphView* view = GetGraphView())
        view->DisplayLabel = mode >= 2 && mode <= 10 ? mode : 0;
}

// Mode 2, which adds the DC part to the samples, is the default and also applies without a view.
int CBuffer_Time::GetOffsetMode() {
    const GraphView* view = GetGraphView();
    return view && view->ViewOffset == 1 ? 1 : 2;
}

// The first duration decides and later ones are ignored, so that all records share one time axis
// unit. 2000 ms gives seconds, 1999 ms gives milliseconds.
k220::PhysicalUnit CBuffer_Time::FixTimeUnit(double durationMs) {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    if (k220::IsUnitUndefined(m_TimeUnit))
        m_TimeUnit = durationMs >= 2000 ? k220::UnitSecond : k220::UnitMillisecond;
    return m_TimeUnit;
}

bool CBuffer_Time::GetShownPage(int& first, int& last) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Without a time cell there is no page.
    return ShownRecordPage(m_Vectors, m_pActive, m_pParams, m_FirstShown, first, last);
}

// Types 3 and 4 show several records, type 3 one page of them and type 4 the whole range; other
// types show just the active record. With several vectors, each one in the range contributes its
// current record. With a single vector, the range runs over its own records.
bool CBuffer_Time::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    // Reset on every build, otherwise the list would still count as thinned after a change to
    // another view type.
    m_Decimated = 0;
    const int type = GetViewType();
    ShownRecordCollector<CRecTime, CTimeRecVector, CBuffer_Time> shown(m_Shown, *this);
    if (type == 3 || type == 4) {
        if (m_Vectors.empty())
            return true;
        if (m_Vectors.size() > 1) {
            int first = 0;
            int last = -1;
            if (type == 3 && !GetShownPage(first, last))
                return true;
            if (type == 4) {
                first = 0;
                last = int(m_Vectors.size()) - 1;
            }
            return shown.AddCurrentOf(m_Vectors, first, last);
        }
        CTimeRecVector* vector = m_Vectors.front();
        int64_t count = 0;
        if (!vector->GetEntryCount(count))
            return true;
        int64_t first = 0;
        int64_t last = count - 1;
        if (type == 3) {
            int f = 0;
            int l = -1;
            if (!GetShownPage(f, l))
                return true;
            first = std::max(f, 0);
            // The page may reach past the end of the index: page 0 to 9 with 7 records is cut to 0
            // to 6.
            last = std::min<int64_t>(l, count - 1);
        } else {
            // The settings dialog keeps the limit at 2 or more; a hand-edited smaller one
            // would give a negative or infinite step.
            const int limit = std::max<int>(g_UserGlobalSettings.WaterfallMaxGraphCnt, 2);
            if (count > limit && vector->GetActiveRecord())
                return ThinWaterfall(vector, count, limit);
        }
        return shown.AddEntries(vector, first, last);
    }
    if (m_pActive)
        shown.Add(m_pActive->GetActiveRecord());
    return true;
}

// Keeps the first and last record and, between them, those that pass evenly spaced marks along the
// order coordinate. The caller guarantees count > limit >= 2, so there are at least three entries
// and the two ends differ.
bool CBuffer_Time::ThinWaterfall(CTimeRecVector* vector, int64_t count, int limit) {
    m_Decimated = 1;
    CRecTime* const active = vector->GetActiveRecord();
    double zFirst = 0;
    double zLast = 0;
    vector->GetRecordZ(0, zFirst);
    vector->GetRecordZ(count - 1, zLast);
    // The spacing follows the coordinate, not the index. From 0 to 100 with limit 11 the step is
    // 10; of records at 4, 10, 13 and 21, those at 10 and 21 are kept.
    const double step = std::fabs(zLast - zFirst) / double(limit - 1);
    const auto addEntry = [&](int64_t index) {
        CRecTime* record = nullptr;
        if (vector->GetRecord(index, record) && record)
            m_Shown.push_back(record);
    };
    addEntry(0);
    const bool ascending = zLast > zFirst;
    double mark = zFirst;
    // A cancelled thinning keeps what it collected so far.
    for (int64_t i = 1; i <= count - 2; ++i) {
        if (IsStopRequested())
            return false;
        double z = 0;
        vector->GetRecordZ(i, z);
        if (ascending) {
            if (mark + step > z)
                continue;
            // The mark moves by one step and not to the record's coordinate, so the marks stay on
            // the even grid. After a gap, neighbouring records may be kept in a row until the mark
            // has caught up.
            mark += step;
        } else {
            if (z > mark - step)
                continue;
            mark -= step;
        }
        addEntry(i);
    }
    addEntry(count - 1);
    if (!active || std::find(m_Shown.begin(), m_Shown.end(), active) != m_Shown.end())
        return true;
    // The active record was thinned out, so the nearest kept one becomes current, and the
    // selection stays among the shown records. The strict comparison below prefers the first of
    // two equally near.
    const double target = active->GetZValue();
    CRecTime* nearest = nullptr;
    double best = DBL_MAX;
    for (CRecTime* record : m_Shown) {
        const double d = std::fabs(record->GetZValue() - target);
        if (d < best) {
            best = d;
            nearest = record;
        }
    }
    if (nearest)
        vector->SetCurrentByRecord(nearest);
    return true;
}

// Rebuilds the shown records, then lists their displays in drawing order, with the time line ahead
// of its spectrum (type 2) or the circular display (type 7). Type 5 has the circular display
// alone. On false the list may be partly filled.
bool CBuffer_Time::ListShownProviders(std::vector<IDataProvider*>& providers) {
    providers.clear();
    if (!CollectShownRecords())
        return false;
    const int type = GetViewType();
    if (type < 1 || type > 7)
        return false;
    if (type == 3 || type == 4) {
        // The shown list is rebuilt under this lock, so it must be held while walking the list.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        for (CRecTime* record : m_Shown) {
            if (!record->GetTimeLine())
                return false;
            providers.push_back(record->GetTimeLine());
        }
        return true;
    }
    CRecTime* record = GetActiveRecord();
    if (type == 5) {
        if (record && record->GetCircular())
            providers.push_back(record->GetCircular());
        return true;
    }
    if (!record || !record->GetTimeLine())
        return true;
    IProviderTimeLine* line = record->GetTimeLine();
    providers.push_back(line);
    if (type == 2) {
        IProviderSpecLine* spectrum = nullptr;
        if (line->GetSpectrumProvider(spectrum) && spectrum)
            providers.push_back(spectrum);
    }
    if (type == 7 && record->GetCircular())
        providers.push_back(record->GetCircular());
    return true;
}

bool CBuffer_Time::SelectRecords() {
    CTimeRecVector* vector = GetActiveVector();
    if (!vector || !vector->SelectRecordsByDialog())
        return false;
    return CollectShownRecords();
}

// Each entry that has a record, without the buffer or vector locks (user-interface thread).
template <class F> static void ForEachCreatedRecord(const std::vector<CTimeRecVector*>& vectors, F f) {
    for (CTimeRecVector* vector : vectors) {
        for (const RecordIndexEntry& e : vector->CopyEntries()) {
            // An index entry has no record until one is created for it, and such entries hold
            // nothing to release or reset.
            if (e.Record)
                f(static_cast<CRecTime*>(e.Record));
        }
    }
}

// Drops the sample memory of the circular displays but keeps the records and the displays
// themselves.
void CBuffer_Time::ReleaseCircularData() {
    ForEachCreatedRecord(m_Vectors, [](CRecTime* record) {
        if (auto* block = dynamic_cast<IFreeAbleMemory*>(record->GetCircular()))
            block->Release();
    });
}

void CBuffer_Time::ResetSpectra() {
    if (!m_Factories.ResetSpectrum)
        return;
    ForEachCreatedRecord(m_Vectors, [this](CRecTime* record) {
        if (record->GetTimeLine())
            m_Factories.ResetSpectrum(record->GetTimeLine());
    });
}

// --- Overall-value trend ----------------------------------------------------------------

bool CBuffer_Time::GetOverallTrendProvider(INTrendProvider*& provider) {
    // Created on first use and owned by the buffer, so DeleteOverallTrendProvider invalidates
    // every pointer given out. The result is true even when there is no provider, so callers test
    // the pointer too.
    if (!m_pTrend && m_TrendFactory)
        m_pTrend.reset(m_TrendFactory(this));
    provider = m_pTrend.get();
    return true;
}

void CBuffer_Time::DeleteOverallTrendProvider() {
    m_pTrend.reset();
}

bool CBuffer_Time::ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) {
    (void)series;
    (void)kind;
    values.clear();
    // Held throughout: a record made here reads the active cell's unit under the buffer lock,
    // which must come before the vector lock.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Vectors.empty())
        return false;
    CTimeRecVector* vector = m_Vectors.front();
    int64_t count = 0;
    if (!vector->GetEntryCount(count)) {
        // An empty index leaves the vector not loaded; it still reads as no values.
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t stored = 0;
        // Tells an empty index, which is a success with no values, from one that could not be
        // read.
        return vector->ReadRecordIndex(index, stored) && stored == 0;
    }
    values.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        CRecTime* record = nullptr;
        double overall = 0;
        // A record without an overall value is left out, so the list can be shorter than the index
        // and positions in it need not match record indexes.
        if (!vector->GetRecord(i, record) || !record || !record->GetOverallValue(overall))
            continue;
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, record->GetTime());
        SetMeasValueMain(v, overall);
        SetMeasValueSpeed(v, record->GetSpeed());
        values.push_back(v);
        // Values filled so far stay with the caller.
        if (IsStopRequested())
            return false;
        // The first record's unit stands for the whole trend. It is read after GetOverallValue,
        // because that call can change the record's unit.
        if (i == 0)
            SetAmplitudeUnit(record->GetSampleUnit());
    }
    return true;
}

k220::PhysicalUnit CBuffer_Time::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    (void)asking;
    return GetDefaultAmplitudeUnit(unit, false);
}

QString CBuffer_Time::GetTrendInfoText(QString& text) {
    text = QStringLiteral("GraphInfo");
    return text;
}

QString CBuffer_Time::GetTrendLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
    (void)asking;
    (void)window;
    text = QStringLiteral("GraphLegend");
    return text;
}

bool CBuffer_Time::GetAmplitudeProvider(int line, INTrendProvider*& provider) {
    (void)line;
    return GetOverallTrendProvider(provider);
}

bool CBuffer_Time::IsActive(INTrendProvider* series) {
    (void)series;
    return true;
}

bool CBuffer_Time::GetTimeRange(CScale& scale) {
    INTrendProvider* provider = nullptr;
    // Without a provider the scale is left as the caller set it, and the result is still true.
    if (GetOverallTrendProvider(provider) && provider)
        provider->GetTimeRange(scale);
    return true;
}

bool CBuffer_Time::GetXRange(CScale& scale) {
    INTrendProvider* provider = nullptr;
    if (GetOverallTrendProvider(provider) && provider)
        provider->GetXRange(scale);
    return true;
}

k220::PhysicalUnit CBuffer_Time::GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = GetActiveCellUnit();
    return unit;
}

int CBuffer_Time::GetDefaultPhaseType() {
    return g_UserGlobalSettings.PhaseType;
}

int CBuffer_Time::GetPhaseType(bool keepZero) {
    (void)keepZero;
    return g_UserGlobalSettings.PhaseType;
}

k220::PhysicalUnit CBuffer_Time::GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = g_UserGlobalSettings.Speed;
    return unit;
}

k220::PhysicalUnit CBuffer_Time::GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) {
    (void)keepUndefined;
    unit = g_UserGlobalSettings.Speed;
    return unit;
}

int CBuffer_Time::GetDefaultDetectionType(bool flag) {
    (void)flag;
    return 1;
}

// Stores the unit of the trend values last read. ReadTrendValues calls this with the buffer lock
// held, so the unit lock comes after the buffer lock.
bool CBuffer_Time::SetAmplitudeUnit(const k220::PhysicalUnit& unit) {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    m_TrendUnit = unit;
    return true;
}

k220::PhysicalUnit CBuffer_Time::GetTrendValueUnit() {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_TrendUnit;
}

k220::PhysicalUnit CBuffer_Time::GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                                  INTrendProvider* asking) {
    (void)keepUndefined;
    (void)asking;
    // Before a trend has set its unit, the active cell's unit stands in. The unit lock is already
    // released by then, which matters because reading the cell's unit takes the buffer lock, and
    // that must come first.
    unit = GetTrendValueUnit();
    if (k220::IsUnitUndefined(unit))
        GetDefaultAmplitudeUnit(unit, false);
    return unit;
}

bool CBuffer_Time::ReadValues(int line, std::vector<MeasValue>& values, int kind) {
    return ReadTrendValues(line, values, kind);
}

bool CBuffer_Time::LoadLine(int line, const std::atomic<int>* cancel) {
    (void)line;
    (void)cancel;
    // Nothing is loaded ahead; ReadValues goes through the records itself on each call.
    return true;
}

// A loaded vector answers from its own entries, and an empty one does not fall back to its cell. A
// vector that is not loaded asks the cell's flag, which avoids loading its index here.
bool CBuffer_Time::TestCellFlag() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CTimeRecVector* vector : m_Vectors) {
        if (vector->IsLoaded()) {
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            if (!vector->CopyEntries().empty())
                return true;
        } else if (vector->GetCell() && vector->GetCell()->TestFlagRecursive()) {
            return true;
        }
    }
    return false;
}
