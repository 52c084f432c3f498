/*
 * Serves the frequency response of a measured record as three lines over frequency: amplitude,
 * phase and coherence. The record reads its stored samples once and hands each line a block of
 * floats plus its range or unit; the lines copy that block back out for drawing, cursor values and
 * labels. Spacing along x is not stored with the values but derived from the record's step, its
 * speed and the buffer's current x-axis code. The phase line also remembers the phase type it was
 * folded for, and compares it with the buffer's to notice that its block is out of date. The
 * buffer shows the active record alone, but can collect the values at one x from the records of
 * the active vector.
 */
#include "graphs/data/BufferFResp.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// --- Line arithmetic --------------------------------------------------------------------

double FRespValueAt(const float* values, int64_t count, double step, double x) {
    // A zero step means there is no usable axis, for example orders without a speed, and it must
    // be caught before the division below.
    if (!values || count <= 0 || step == 0.0)
        return 0.0;
    const double t = x / step;
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(t))
        return 0.0;
    // Clamped in double first: every index beyond these bounds answers 0 all the same.
    const double clamped = std::clamp(t, -2.0, double(count) + 1.0);
    const auto i = int64_t(clamped); // toward zero
    // Close to a line the stored value is returned exactly, otherwise the two neighbours are
    // interpolated. With step 0.5, x = 1.02 gives t = 2.04 and answers values[2]; x = 1.25 gives t
    // = 2.5 and answers the mean of values[2] and values[3].
    const double f = clamped - double(i);
    if (f < 0.05)
        return i >= 0 && i < count ? values[i] : 0.0;
    if (f > 0.95)
        return i + 1 >= 0 && i + 1 < count ? values[i + 1] : 0.0;
    // The bound count - 2 keeps values[i + 1] inside the array; a position clearly past the last
    // line falls through to 0.
    if (i >= 0 && i <= count - 2)
        return values[i] + (double(values[i + 1]) - values[i]) * f;
    return 0.0;
}

// Index of the line closest to x, or -1 when the axis is unusable or x rounds to a place outside
// the lines. Unlike the interpolation above, it gives one index that can be used on several blocks
// of the same record.
int64_t FRespNearestLine(int64_t count, double step, double x) {
    if (count <= 0 || step == 0.0)
        return -1;
    const double k = RoundHalfAway(x / step);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused before
    // the conversion.
    if (!(k >= 0.0 && k < double(count)))
        return -1;
    return int64_t(k);
}

// Rewrites the phases in place: type 2 folds to the range around zero, type 3 unwraps them into a
// continuous line, any other type folds to 0 to 360 degrees. The range in from and to is gathered
// for type 3 alone, because the other types have fixed axes; for them the two keep their starting
// values.
void FRespFoldPhases(float* values, int64_t count, int type, double& from, double& to) {
    from = DBL_MAX;
    to = DBL_MIN;
    double previous = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        double v = values[i];
        if (type == 2) {
            v = NormalizeAngle180(v);
        } else if (type == 3) {
            const double d = NormalizeAngle180(v);
            if (i == 0)
                previous = d;
            // The shortest turn from the previous point to this one, between -180 and 180. After
            // 170, a stored -170 gives -160, folded to 200, so delta is 20 and the line goes on to
            // 190 instead of dropping by 340.
            const double delta = NormalizeAngle360(d - previous + 180.0) - 180.0;
            // A turn of more than 100 degrees is not followed: the point goes back to its angle
            // around zero and the unwrapping starts from there. After 190, a stored -60 gives a
            // delta of 110, and 300 is folded to -60.
            v = std::fabs(delta) > 100.0 ? NormalizeAngle180(previous + delta) : previous + delta;
        } else {
            v = NormalizeAngle360(v);
        }
        values[i] = DoubleToFloatSafe(v);
        if (type == 3) {
            // Continues from the rounded float rather than from v, so the range matches the values
            // that are really stored.
            previous = values[i];
            from = std::min(from, previous);
            to = std::max(to, previous);
        }
    }
}

QString FRespAmplitudeUnitText(const k220::PhysicalUnit& excitation, const k220::PhysicalUnit& response) {
    // A response without a known excitation unit is shown in its own unit; every other
    // combination, both undefined included, is written as a quotient.
    if (k220::IsUnitUndefined(excitation) && !k220::IsUnitUndefined(response))
        return UnitToText(response);
    return UnitToText(response) + QStringLiteral("/") + UnitToText(excitation);
}

// --- The lines ----------------------------------------------------------------------------

namespace {

// A copy of a line's block as floats; false without values.
bool CopyBlock(IFreeAbleMemory& memory, std::vector<float>& values) {
    void* block = nullptr;
    uint64_t size = 0;
    if (!memory.GetData(block, size) || !block)
        return false;
    const auto* first = static_cast<const float*>(block);
    // The size is in bytes, hence the division. The block received is this function's own copy and
    // must be freed here, also when it turns out to hold no values.
    values.assign(first, first + size / sizeof(float));
    std::free(block);
    return !values.empty();
}

// Hands a copy of the values to the block.
void StoreBlock(IFreeAbleMemory& memory, const std::vector<float>& values) {
    const size_t bytes = values.size() * sizeof(float);
    // malloc(0) may return null, which would look like a failed allocation, so an empty line still
    // asks for one byte.
    void* data = std::malloc(bytes ? bytes : 1);
    if (!data)
        return;
    if (bytes)
        std::memcpy(data, values.data(), bytes);
    // The allocation is handed over with this call and must not be freed here.
    memory.SetData(data, bytes);
}

// The unit of an x-axis code as a speed unit; undefined for the other codes.
k220::PhysicalUnit XCodeUnit(int code) {
    switch (code) {
    case 1:
        return k220::UnitHz;
    case 2:
        return k220::UnitRpm;
    case 3:
        return k220::UnitCps;
    case 4:
        return k220::UnitCpm;
    // Callers use the undefined unit as the sign that the axis does not show a frequency, as with
    // code 5, or that there is no buffer.
    default:
        return k220::PhysicalUnit{};
    }
}

} // namespace

// The line owns its labels through plain pointers, so they have to be deleted explicitly.
IProviderCellFResp::~IProviderCellFResp() {
    ClearLabels();
}

CBuffer_FResp* IProviderCellFResp::GetBuffer() const {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

CDataCell* IProviderCellFResp::GetDataCell() {
    return m_pRecord ? m_pRecord->GetDataCell() : nullptr;
}

bool IProviderCellFResp::IsMultiCell() {
    CBuffer_FResp* buffer = GetBuffer();
    return buffer && buffer->GetVectorCount() >= 2;
}

bool IProviderCellFResp::LoadData() {
    return m_pRecord && m_pRecord->LoadData();
}

// Distance between two lines in the unit of the x axis. A stored spacing of 0.5 Hz gives 0.5 for
// codes 1 and 3 and 30 for the per-minute codes 2 and 4; for code 5, at a speed of 25 Hz, it gives
// 0.02 of the speed.
bool IProviderCellFResp::GetXSpacing(double& step) {
    CBuffer_FResp* buffer = GetBuffer();
    if (!m_pRecord || !buffer)
        return false;
    const double spacing = m_pRecord->GetDataStep();
    switch (buffer->GetXAxisUnit()) {
    case 1:
    case 3:
        step = spacing;
        return true;
    case 2:
    case 4:
        step = spacing * 60.0;
        return true;
    case 5: {
        const double speed = m_pRecord->GetSpeed();
        // Without a usable speed the step becomes 0 while the result stays true, so callers have
        // to test the step as well before dividing by it.
        step = IsValidNonNegative(speed) && speed > 0.0 ? spacing / speed : 0.0;
        return true;
    }
    default:
        step = 0.0;
        return false;
    }
}

bool IProviderCellFResp::GetXRange(CScale& scale) {
    double step = 0.0;
    if (!m_pRecord || !GetXSpacing(step))
        return false;
    // The first line lies at 0, so the last one lies length - 1 steps away: 401 lines at 2.5 end
    // at 1000.
    scale.SetRange(0.0, double(m_pRecord->GetDataLength() - 1) * step);
    return true;
}

bool IProviderCellFResp::SnapX(const CScale& scale, double& x) {
    double step = 0.0;
    if (GetXSpacing(step) && step != 0.0)
        x = RoundHalfAway(x / step) * step;
    // Clamping comes after snapping because rounding can carry x just past the end of the scale.
    // At a limit x may therefore lie between two lines.
    if (x < scale.GetFrom())
        x = scale.GetFrom();
    else if (x > scale.GetMax())
        x = scale.GetMax();
    return true;
}

QString IProviderCellFResp::GetXUnitText() {
    CBuffer_FResp* buffer = GetBuffer();
    return buffer ? GetXAxisUnitText(buffer->GetXAxisUnit()) : QString();
}

bool IProviderCellFResp::GetValues(std::vector<float>& values) {
    return CopyBlock(*this, values);
}

double IProviderCellFResp::GetValueAt(double x) {
    std::vector<float> values;
    double step = 0.0;
    // The whole block is copied for a single value; code that needs many values should fetch them
    // once and use FRespValueAt itself.
    if (!GetValues(values) || !GetXSpacing(step))
        return 0.0;
    return FRespValueAt(values.data(), int64_t(values.size()), step, x);
}

double IProviderCellFResp::GetMarkerValue(ICCursor* marker) {
    return marker ? GetValueAt(marker->GetPosition()) : 0.0;
}

bool IProviderCellFResp::GetZValue(double& z) {
    CBuffer_FResp* buffer = GetBuffer();
    if (!m_pRecord)
        return false;
    // With several cells the depth axis separates the cells, so a line stands at its cell's
    // position. With one cell it stands at its record's key: sequence number, speed or, by
    // default, time.
    if (IsMultiCell() && m_pRecord->GetVector()) {
        z = m_pRecord->GetVector()->GetCellPosition();
        return true;
    }
    switch (buffer ? buffer->GetRecordOrderKind() : 1) {
    case 2:
        z = double(m_pRecord->GetSequence());
        break;
    case 3:
        z = m_pRecord->GetSpeed();
        break;
    default:
        z = m_pRecord->GetTime();
        break;
    }
    return true;
}

QString IProviderCellFResp::GetLegendText(bool noMilliseconds) {
    (void)noMilliseconds;
    CBuffer_FResp* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    QString text;
    // The cell's name is needed only when lines of several cells share the graph. It is written
    // relative to the anchor found for these cells, or as the bare name when there is none.
    if (buffer && cell && IsMultiCell()) {
        std::vector<CDataCell*> cells;
        for (CRecFRespVector* vector : buffer->GetVectors())
            cells.push_back(vector ? vector->GetCell() : nullptr);
        I_DB_TreeItem* anchor = LegendAnchor(cell, cells);
        text = anchor ? anchor->GetName() + QStringLiteral("\\") + cell->GetRelativePath(anchor)
                      : cell->GetName();
        text += QStringLiteral(";   ");
    }
    switch (buffer ? buffer->GetRecordOrderKind() : 1) {
    case 2:
        // Sequence numbers count from 0 but are shown from 1. The upper bound keeps the addition
        // within the 32-bit integer.
        if (m_pRecord && m_pRecord->GetSequence() >= 0 && m_pRecord->GetSequence() < INT32_MAX)
            text += FormatIntGrouped(int32_t(m_pRecord->GetSequence() + 1));
        break;
    case 3: {
        // The lines keep the interface's speed (none), so the text stays the prefix.
        const k220::PhysicalUnit unit = XCodeUnit(buffer ? buffer->GetXAxisUnit() : 1);
        const double v = IProviderSpecLine::GetSpeedInUnit(k220::IsUnitUndefined(unit) ? k220::UnitHz : unit);
        if (v > 0.0 && v < DBL_MAX)
            text += FormatValueText(v, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + UnitToText(unit);
        break;
    }
    default:
        text += FormatFileTimeMs(m_pRecord ? m_pRecord->GetHeader().Header.Time : 0);
        break;
    }
    return text;
}

QString IProviderCellFResp::GetTimeText() {
    CDataCell* cell = GetDataCell();
    if (!IsMultiCell() || !cell || !m_pRecord)
        return QString();
    return GetTreeItemPath(cell, true) + QStringLiteral("   ") +
           FormatFileTimeMs(m_pRecord->GetHeader().Header.Time);
}

// --- labels ---

void IProviderCellFResp::ClearLabels() {
    for (CMovableLabel* label : m_Labels)
        delete label;
    m_Labels.clear();
}

// Gathers what the shared label functions need to find this line's stored labels. It passes the
// address of m_Labels, so loading fills and saving reads the line's own list.
RecordLabelLine IProviderCellFResp::DescribeLabelLine() {
    CBuffer_FResp* buffer = GetBuffer();
    RecordLabelLine line =
        DescribeRecordLabelLine(GetDataCell(), m_pRecord ? m_pRecord->GetId() : 0, GetValueKind(), &m_Labels,
                                this, buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    line.DisplayXCode = buffer ? buffer->GetXAxisUnit() : 1;
    line.SpeedHz = m_pRecord ? m_pRecord->GetSpeed() : 0.0;
    return line;
}

bool IProviderCellFResp::RebuildLabels(int code) {
    (void)code;
    ClearLabels();
    // Reset before anything can fail, so that after an early return the emptied list is not taken
    // for the stored one by a later save.
    m_LabelsLoaded = false;
    CBuffer_FResp* buffer = GetBuffer();
    if (!buffer || !m_pRecord || !GetDataCell())
        return false;
    // Hidden stored labels are not read; a later save keeps them.
    const bool shown = ShowsStoredUserLabels(buffer->GetGraphView());
    if (!LoadRecordLabels(DescribeLabelLine(), shown, m_LabelsLoaded))
        return false;
    // Cleared only after a successful load; after a failure the next GetLabelList tries again.
    m_LabelsToLoad = 0;
    return true;
}

// Reads the labels on first use. The list returned is the line's own: its labels may be deleted by
// a rebuild or a delete call, so callers should not hold on to them.
std::vector<CMovableLabel*>* IProviderCellFResp::GetLabelList() {
    if (m_LabelsToLoad)
        RebuildLabels(0);
    return &m_Labels;
}

int IProviderCellFResp::SaveLabels() {
    if (!GetBuffer() || !GetDataCell() || !m_pRecord)
        return 0;
    return SaveRecordLabels(DescribeLabelLine(), m_LabelsLoaded) ? 1 : 0;
}

bool IProviderCellFResp::AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) {
    auto* label = new CMovableLabelDyn(this);
    // The new label gets a fresh GUID as its identity, which is also the key by which a deleted
    // label is later removed from storage.
    label->Setup(CreateGuidString(), text, dx, dy, x, y, flag ? 1 : 2, CMovableLabel::kUserLabel,
                 GetValueKind());
    m_Labels.push_back(label);
    SaveLabels();
    return true;
}

bool IProviderCellFResp::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    auto it = std::find(m_Labels.begin(), m_Labels.end(), label);
    // A label that this line does not hold is left alone, and the call still counts as done.
    if (it == m_Labels.end())
        return true;
    // Copied first, because the stored entry is removed after the label object is gone.
    const QString title = label->m_Identity;
    m_Labels.erase(it);
    delete label;
    // A line that never read the stored labels still drops the one the user deleted.
    if (!m_LabelsLoaded && m_pRecord)
        RemoveStoredRecordLabels(DescribeLabelLine(), {title});
    SaveLabels();
    return true;
}

bool IProviderCellFResp::DeleteUserLabels() {
    std::vector<QString> titles;
    // Runs from the back so that erasing an entry does not shift those still to be visited. Null
    // entries and labels of other types stay in the list.
    for (size_t i = m_Labels.size(); i-- > 0;) {
        CMovableLabel* label = m_Labels[i];
        if (!label || label->m_LabelType != CMovableLabel::kUserLabel)
            continue;
        titles.push_back(label->m_Identity);
        m_Labels.erase(m_Labels.begin() + std::ptrdiff_t(i));
        delete label;
    }
    if (!m_LabelsLoaded && m_pRecord && !titles.empty())
        RemoveStoredRecordLabels(DescribeLabelLine(), titles);
    SaveLabels();
    return true;
}

// --- amplitude, phase, coherence ---

bool CProviderAmplFResp::GetYRange(CScale& scale) {
    // Set before loading, so that a failed load still leaves the caller a drawable scale.
    scale.SetRange(-1.0, 1.0);
    if (!IsLoaded() && !LoadData())
        return false;
    scale.SetRange(0.0, GetLargest());
    return true;
}

QString CProviderAmplFResp::GetInfoText() {
    const double s = m_pRecord ? m_pRecord->GetSpeed() : DBL_MAX;
    if (!IsValidNonNegative(s))
        return QString();
    const k220::PhysicalUnit G = ProgramSpeedUnit();
    const double g = SpeedHzInUnit(s, G);
    CBuffer_FResp* buffer = GetBuffer();
    const k220::PhysicalUnit X = XCodeUnit(buffer ? buffer->GetXAxisUnit() : 0);
    const QString speed = g_strUnits.SpeedShort + QStringLiteral(" ");
    const QString inG = FormatValueText(g, 4) + QStringLiteral(" ") + UnitToText(G);
    // The speed appears once when the axis has no frequency unit or shares the program's speed
    // unit. Otherwise the axis unit comes first and the program's follows in brackets: 50 Hz on an
    // axis in Hz with a program unit of rpm reads as 50, then 3000 in brackets.
    if (k220::IsUnitUndefined(X) || k220::UnitsEqual(X, G))
        return speed + inG;
    return speed + FormatValueText(SpeedHzInUnit(s, X), 4) + QStringLiteral(" ") + UnitToText(X) +
           QStringLiteral(" (") + inG + QStringLiteral(")");
}

// Folds the caller's array in place and stores a copy. The type used is kept in m_PhaseType, and
// the other methods compare it with the buffer's setting to see whether the block still fits. It
// runs while the record holds its read lock, which is not recursive, so it must not load the
// record again.
bool CProviderPhaseFResp::SetPhaseData(float* values, int64_t count) {
    CBuffer_FResp* buffer = GetBuffer();
    m_PhaseType = buffer ? buffer->GetPhaseType() : 1;
    double from = DBL_MAX;
    double to = DBL_MIN;
    FRespFoldPhases(values, count, m_PhaseType, from, to);
    {
        std::lock_guard<std::mutex> lock(m_RangeLock);
        m_Unwrapped.SetRange(from, to);
    }
    std::vector<float> copy(values, values + count);
    StoreBlock(*this, copy);
    return true;
}

bool CProviderPhaseFResp::GetValues(std::vector<float>& values) {
    CBuffer_FResp* buffer = GetBuffer();
    // A block folded by another type is read again and folded anew.
    if (buffer && buffer->GetPhaseType() != m_PhaseType)
        Release();
    return IProviderCellFResp::GetValues(values);
}

bool CProviderPhaseFResp::GetYRange(CScale& scale) {
    CBuffer_FResp* buffer = GetBuffer();
    // Reloading refolds the phases and updates m_PhaseType, which the switch below relies on; for
    // type 3 the range itself comes out of that fold.
    if (buffer && buffer->GetPhaseType() != m_PhaseType && !LoadData())
        return false;
    switch (m_PhaseType) {
    case 2:
        scale.SetRange(-180.0, 180.0);
        break;
    case 3: {
        std::lock_guard<std::mutex> lock(m_RangeLock);
        scale.SetRange(m_Unwrapped.GetFrom(), m_Unwrapped.GetMax());
        break;
    }
    default:
        scale.SetRange(0.0, 360.0);
        break;
    }
    return true;
}

QString CProviderPhaseFResp::GetYAxisText() {
    return QStringLiteral("\u00B0");
}

bool CProviderCohFResp::GetYRange(CScale& scale) {
    // Coherence lies between 0 and 1, so a fixed range with a little room above 1 suits any
    // record.
    scale.SetRange(0.0, 1.1);
    return true;
}

QString CProviderCohFResp::GetYAxisText() {
    return g_strCommon.CoherShort;
}

// --- Record -------------------------------------------------------------------------------

CRecFResp::CRecFResp(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_FResp* buffer,
                     CRecFRespVector* vector, int64_t position)
    : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Sequence(position),
      m_pAmplitude(std::make_unique<CProviderAmplFResp>(this)),
      m_pPhase(std::make_unique<CProviderPhaseFResp>(this)),
      m_pCoherence(std::make_unique<CProviderCohFResp>(this)) {}

// The lines hold a pointer back to this record, so they are destroyed here, while its other
// members still exist.
CRecFResp::~CRecFResp() {
    m_pAmplitude.reset();
    m_pPhase.reset();
    m_pCoherence.reset();
}

// One read fills all three lines, under a lock so that two threads do not fill them at once. The
// samples are first gathered in local vectors, so a failed read or a short parameter block leaves
// the lines as they were.
bool CRecFResp::LoadData() {
    auto* cell = dynamic_cast<CDataCellFResp*>(GetDataCell());
    if (!cell)
        return false;
    std::lock_guard<std::mutex> lock(m_ReadLock);
    try {
        DynRecordHeader hdr{};
        std::vector<uint8_t> params;
        std::vector<FRespSample> items;
        // The two units lead the parameter block; a block too short to hold them is damaged.
        if (!cell->ReadFRespRecord(GetId(), hdr, params, items) ||
            params.size() < 2 * sizeof(k220::PhysicalUnit))
            return false;
        k220::PhysicalUnit excitation;
        k220::PhysicalUnit response;
        // Copied bytewise because a position in a byte vector need not be aligned for the unit
        // type.
        std::memcpy(&excitation, params.data(), sizeof excitation);
        std::memcpy(&response, params.data() + sizeof excitation, sizeof response);
        const size_t n = items.size();
        std::vector<float> amplitude(n), phase(n), coherence(n);
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i) {
            amplitude[i] = items[i].amplitude;
            phase[i] = items[i].phase;
            coherence[i] = items[i].coherence;
            // Starts from 0 and keeps the old value when compared with NaN, so neither negative
            // nor NaN amplitudes can spoil the upper end of the axis.
            largest = std::max(largest, double(amplitude[i]));
        }
        m_pAmplitude->SetLoaded(largest, FRespAmplitudeUnitText(excitation, response));
        StoreBlock(*m_pAmplitude, amplitude);
        m_pPhase->SetPhaseData(phase.data(), int64_t(n));
        StoreBlock(*m_pCoherence, coherence);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Must use the same keys as GetZValue does for a single cell, so that a record's order agrees with
// its place on the depth axis.
bool CRecFResp::GetOrderValue(double& value) {
    switch (m_pBuffer ? m_pBuffer->GetRecordOrderKind() : 1) {
    case 2:
        value = double(m_Sequence);
        break;
    case 3:
        value = GetSpeed();
        break;
    default:
        value = GetTime();
        break;
    }
    return true;
}

// --- Vector -------------------------------------------------------------------------------

void CRecFRespVector::Sort() {
    SortByRecordOrder();
}

// --- Buffer -------------------------------------------------------------------------------

bool CBuffer_FResp::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    // Other records stay loaded but are not shown; the list is empty, and the result false, when
    // no record is active.
    if (CRecFResp* record = GetActiveRecord())
        m_Shown.push_back(record);
    return !m_Shown.empty();
}

bool CBuffer_FResp::GetActiveLine(std::vector<IProviderSpecLine*>& list, int kind) {
    if (!BuildDisplayList())
        return false;
    CRecFResp* record = m_Shown.front();
    // The casts give the three branches one common pointer type, which the conditional operator
    // requires.
    IProviderSpecLine* line = kind == 1   ? static_cast<IProviderSpecLine*>(record->GetAmplitude())
                              : kind == 2 ? static_cast<IProviderSpecLine*>(record->GetPhase())
                                          : static_cast<IProviderSpecLine*>(record->GetCoherence());
    if (!line)
        return false;
    list.push_back(line);
    return true;
}

bool CBuffer_FResp::GetActiveAmplitude(std::vector<IProviderSpecLine*>& list) {
    return GetActiveLine(list, 1);
}

bool CBuffer_FResp::GetActivePhase(std::vector<IProviderSpecLine*>& list) {
    return GetActiveLine(list, 2);
}

bool CBuffer_FResp::GetActiveCoherence(std::vector<IProviderSpecLine*>& list) {
    return GetActiveLine(list, 3);
}

// Appends one entry for each record of the active vector that has a line near x, and skips records
// that cannot be read. The result is 0 on every path, so callers learn the outcome from the list.
int CBuffer_FResp::GetValuesAtX(double x, std::vector<FRespValuesAtX>* list) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!list || !m_pActive)
        return 0;
    int64_t count = 0;
    m_pActive->GetCount(count);
    for (int64_t i = 0; i < count; ++i) {
        CRecFResp* record = nullptr;
        if (!m_pActive->GetRecord(i, record) || !record || !record->GetAmplitude() || !record->GetPhase() ||
            !record->GetCoherence())
            continue;
        double step = 0.0;
        std::vector<float> a, p, c;
        if (!record->GetAmplitude()->GetXSpacing(step) || !record->GetAmplitude()->GetValues(a) ||
            !record->GetPhase()->GetValues(p) || !record->GetCoherence()->GetValues(c))
            continue;
        const int64_t k = FRespNearestLine(record->GetDataLength(), step, x);
        // The sign is tested before the conversion to size_t, and each block is checked by itself
        // since its size need not match the record's stated length.
        if (k < 0 || size_t(k) >= a.size() || size_t(k) >= p.size() || size_t(k) >= c.size())
            continue;
        list->push_back({record->GetTime(), a[size_t(k)], p[size_t(k)], c[size_t(k)]});
    }
    return 0;
}

int CBuffer_FResp::GetXAxisUnit() {
    const GraphView* view = GetGraphView();
    // The view's own choice wins; otherwise the program-wide unit decides. Code 6 is accepted
    // here, though GetXSpacing has no spacing for it and answers false.
    if (view && view->AxeXUnit >= 1 && view->AxeXUnit <= 6)
        return view->AxeXUnit;
    return ClassifyGlobalUnitQuantity();
}

int CBuffer_FResp::GetViewType() {
    const GraphView* view = GetGraphView();
    return view && view->ViewType >= 1 && view->ViewType <= 3 ? view->ViewType : 1;
}

void CBuffer_FResp::SetViewType(int type) {
    // An invalid type is stored as 0, which GetViewType reads back as 1.
    if (GraphView* view = GetGraphView())
        view->ViewType = type >= 1 && type <= 3 ? type : 0;
}

int CBuffer_FResp::GetPhaseType() {
    const GraphView* view = GetGraphView();
    if (view && view->PhaseType >= 1 && view->PhaseType <= 3)
        return view->PhaseType;
    // The view comes first, then the user's global setting, then 1 when neither is in range.
    const int setting = g_UserGlobalSettings.PhaseType;
    return setting >= 1 && setting <= 3 ? setting : 1;
}

void CBuffer_FResp::SetPhaseType(int type) {
    if (GraphView* view = GetGraphView())
        view->PhaseType = type >= 1 && type <= 3 ? type : 1;
}

int CBuffer_FResp::GetDisplayUserLabel() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    if (view->DisplayUserLabel == 0 || view->DisplayUserLabel == 1)
        return view->DisplayUserLabel;
    // Any value in the view other than 0 or 1 means that the global setting applies; the setter
    // stores values unchecked, so it can also be used to return to that setting.
    return g_UserGlobalSettings.DisplayUserLabel;
}

void CBuffer_FResp::SetDisplayUserLabel(int value) {
    if (GraphView* view = GetGraphView())
        view->DisplayUserLabel = value;
}

int CBuffer_FResp::GetRecordOrderKind() {
    // The leading :: is needed because inside the class the member hides the free function of the
    // same name.
    return ::GetRecordOrderKind(GetGraphView(), true);
}

bool CBuffer_FResp::AlignOtherLines() {
    // Read once and captured by value, so a whole alignment compares records by one and the same
    // key.
    const int kind = GetRecordOrderKind();
    return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
        return RecordOrderKey(kind, header, sequence);
    });
}
