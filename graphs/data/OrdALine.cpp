/*
 * Serves one order-analysis record's line to the graphs: its points, searches, axis ranges, texts
 * and labels. Lookups go through ReadPoints, which first lets the subclass drop a stale block and
 * then copies the points, so the methods work on their own copy. The amplitude and phase classes
 * at the end supply the staleness test, the y range and the value at an order. Labels are owned by
 * the line and each edit is followed by SaveLabels. RebuildLabels sets m_LabelsLoaded, which later
 * decides how a save or a deletion treats the labels already stored.
 */
#include "graphs/data/OrdALine.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

CProvideOrdALine::CProvideOrdALine(CRecOrdA* record) : m_pRecord(record) {}

CProvideOrdALine::~CProvideOrdALine() {
    DeleteAllLabels();
}

CBuffer_OrdA* CProvideOrdALine::GetBuffer() const {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

CDataCell* CProvideOrdALine::GetDataCell() {
    return m_pRecord ? m_pRecord->GetDataCell() : nullptr;
}

bool CProvideOrdALine::LoadData() {
    return m_pRecord && m_pRecord->LoadData();
}

bool CProvideOrdALine::ReadPoints(std::vector<OrdALinePoint>& points) {
    points.clear();
    // This has to come before the read, or the copy would still hold values in the former unit,
    // detection or phase folding.
    DropStaleBlock();
    void* block = nullptr;
    uint64_t size = 0;
    // The block is handed over to this method, so both ways out after a successful read must
    // release it with std::free.
    if (!IFreeAbleMemory::GetData(block, size))
        return false;
    try {
        // The division drops a trailing partial point. A block shorter than one point gives an
        // empty list and still counts as a successful read, which is why callers also test for
        // empty.
        points.resize(size_t(size / sizeof(OrdALinePoint)));
    } catch (const std::bad_alloc&) {
        std::free(block);
        return false;
    }
    if (!points.empty())
        std::memcpy(points.data(), block, points.size() * sizeof(OrdALinePoint));
    std::free(block);
    return true;
}

bool CProvideOrdALine::GetData(std::vector<float>& points, size_t& count) {
    count = 0;
    std::vector<OrdALinePoint> p;
    if (!ReadPoints(p))
        return false;
    // The target is sized as four floats a point while the copy uses sizeof(OrdALinePoint), so the
    // struct must stay exactly four packed floats. Another field in it would make the copy run
    // past the end.
    points.resize(p.size() * 4);
    if (!p.empty())
        std::memcpy(points.data(), p.data(), p.size() * sizeof(OrdALinePoint));
    // Counts points, not floats: 10 points give a count of 10 and a vector of 40 floats.
    count = p.size();
    return true;
}

namespace {

float FieldOf(const OrdALinePoint& p, int kind) {
    switch (kind) {
    case 1:
        return p.Lower;
    case 2:
        return p.Upper;
    // Kind 0 and any unknown kind read the value itself.
    default:
        return p.Value;
    }
}

// The index of the point nearest to x, the earlier of equal distances; stopping at an exact
// hit or not. -1 without points.
int NearestIndex(const std::vector<OrdALinePoint>& points, double x, bool stopAtExact) {
    if (points.empty())
        return -1;
    int index = 0;
    double best = std::fabs(double(points[0].Order) - x);
    for (size_t i = 1; i < points.size(); ++i) {
        // Stopping early only saves time. The comparison below is strict and no distance is under
        // 0, so a later point could not replace an exact hit anyway.
        if (stopAtExact && best == 0)
            break;
        const double d = std::fabs(double(points[i].Order) - x);
        // With orders 1, 2 and 3 and x = 1.5, the first two are both 0.5 away; the second is not
        // strictly nearer, so index 0 stays.
        if (d < best) {
            index = int(i);
            best = d;
        }
    }
    return index;
}

QString DetectionText(int detection) {
    switch (detection) {
    case 1:
        return g_strCommon.RMS;
    case 2:
        return g_strCommon.ZeroPeak;
    case 3:
        return g_strCommon.PeakPeak;
    default:
        return QString();
    }
}

} // namespace

bool CProvideOrdALine::FindNearestPoint(double x, int* index, double* nearestX, double* value, int kind) {
    std::vector<OrdALinePoint> points;
    if (!ReadPoints(points) || points.empty())
        return false;
    const int i = NearestIndex(points, x, true);
    const double v = FieldOf(points[size_t(i)], kind);
    if (index)
        *index = i;
    if (nearestX)
        *nearestX = points[size_t(i)].Order;
    if (value)
        *value = v;
    // The outputs are already written when a missing limit turns the answer to false, so a caller
    // must test the result and not the value it received.
    return kind == 0 || v >= 0;
}

bool CProvideOrdALine::FindNearestValue(double x, double* nearestX, double* value, int* index) {
    // All three pointers are required here, unlike in FindNearestPoint; if one is null, nothing is
    // written through the others.
    if (!nearestX || !value || !index)
        return false;
    return FindNearestPoint(x, index, nearestX, value, 0);
}

bool CProvideOrdALine::GetXRange(CScale& scale) {
    std::vector<OrdALinePoint> points;
    if (!ReadPoints(points) || points.empty())
        return false;
    // Searches for the largest order instead of taking the last point, so the range does not
    // depend on the points being sorted. The axis starts at 0 and ends one order past the largest:
    // 10 gives 0 to 11.
    float largest = points[0].Order;
    for (const OrdALinePoint& p : points)
        largest = std::max(largest, p.Order);
    scale.SetRange(0, double(largest) + 1);
    return true;
}

bool CProvideOrdALine::SnapX(const CScale& scale, double& x) {
    (void)scale;
    double nearest = 0;
    if (!FindNearestPoint(x, nullptr, &nearest, nullptr, 0))
        return false;
    // x changes only on success. It becomes the stored float order widened to double, which is
    // what the exact comparisons in GetLimitAt and the amplitude's GetValueAt need to match.
    x = nearest;
    return true;
}

double CProvideOrdALine::GetPrevX(double x) {
    std::vector<OrdALinePoint> points;
    if (!ReadPoints(points) || points.empty())
        return 0;
    // The step goes by stored position from the nearest point. With orders 1, 2 and 3, x = 2.4 is
    // nearest to 2 and gives 1. At the first point x comes back unchanged, and a line without
    // points gives 0.
    const int i = NearestIndex(points, x, false);
    return i > 0 ? double(points[size_t(i) - 1].Order) : x;
}

double CProvideOrdALine::GetNextX(double x) {
    std::vector<OrdALinePoint> points;
    if (!ReadPoints(points) || points.empty())
        return 0;
    // Mirrors GetPrevX: with orders 1, 2 and 3, x = 2.4 gives 3, while x = 3 is at the last point
    // and comes back as it is.
    const size_t i = size_t(NearestIndex(points, x, false));
    return i + 1 < points.size() ? double(points[i + 1].Order) : x;
}

QString CProvideOrdALine::GetXUnitText() {
    return g_strUnits.xOrd;
}

QString CProvideOrdALine::GetInfoText() {
    return m_pRecord ? SpeedItemText(m_pRecord->GetSpeed()) : QString();
}

bool CProvideOrdALine::IsMultiCell() {
    CBuffer_OrdA* buffer = GetBuffer();
    return buffer && buffer->GetVectorCount() >= 2;
}

bool CProvideOrdALine::GetZValue(double& z) {
    if (!m_pRecord)
        return false;
    // With several cells in the graph the depth axis separates cells, so z is the position of the
    // record's cell; with one cell it is the record's own z value.
    if (IsMultiCell() && m_pRecord->GetVector())
        z = m_pRecord->GetVector()->GetCellPosition();
    else
        z = m_pRecord->GetZValue();
    return true;
}

QString CProvideOrdALine::GetLegendText(bool noMilliseconds) {
    (void)noMilliseconds;
    CBuffer_OrdA* buffer = GetBuffer();
    if (!buffer || !m_pRecord)
        return QString();
    QString text;
    // Records of several cells would otherwise have the same kind of legend, so the measuring
    // point and the path below it, or the bare cell name without a point, go in front.
    if (CDataCell* cell = GetDataCell(); cell && IsMultiCell()) {
        if (CBranch* point = cell->GetMeasPoint())
            text = point->GetName() + QStringLiteral("\\") + cell->GetRelativePath(point);
        else
            text = cell->GetName();
        text += QStringLiteral(";   ");
    }
    // The text follows the criterion by which the buffer orders its records: ordinal for 2, speed
    // for 3, time for the rest. Ordinals count from 0 and are shown from 1, so ordinal 0 reads as
    // 1.
    switch (buffer->GetRecordOrderKind()) {
    case 2:
        return text + FormatIntGrouped(int32_t(m_pRecord->GetOrdinal() + 1));
    case 3: {
        const double hz = m_pRecord->GetSpeed();
        // An unset or negative speed leaves just the cell prefix, which is empty when the graph
        // shows one cell.
        if (!IsValidNonNegative(hz))
            return text;
        const k220::PhysicalUnit unit = ProgramSpeedUnit();
        return text + FormatValueText(SpeedHzInUnit(hz, unit), g_UserGlobalSettings.ValPrec) +
               QStringLiteral(" ") + UnitToText(unit);
    }
    default:
        return text + FormatFileTimeMs(m_pRecord->GetHeader().Header.Time);
    }
}

QString CProvideOrdALine::GetTimeText() {
    CBuffer_OrdA* buffer = GetBuffer();
    // Other view types get an empty text here.
    if (!buffer || !m_pRecord || buffer->GetViewType() != 6)
        return QString();
    const QString time = FormatFileTimeMs(m_pRecord->GetHeader().Header.Time);
    if (!IsMultiCell())
        return time;
    CDataCell* cell = GetDataCell();
    return (cell ? GetTreeItemPath(cell, true) : QString()) + QStringLiteral("   ") + time;
}

double CProvideOrdALine::GetRecordTime() {
    return m_pRecord ? m_pRecord->GetTime() : 0.0;
}

bool CProvideOrdALine::IsActiveRecord() {
    CBuffer_OrdA* buffer = GetBuffer();
    COrdARecVector* active = buffer ? buffer->GetActiveVector() : nullptr;
    // The comparison is with the active record of the active vector, so a record selected inside
    // another vector does not count as active.
    return active && active->GetActiveRecord() == m_pRecord;
}

bool CProvideOrdALine::MakeActiveRecord() {
    COrdARecVector* vector = m_pRecord ? m_pRecord->GetVector() : nullptr;
    // The vector is activated before the record inside it; if the first step fails, the vector's
    // record selection is not touched.
    return ActivateRecordVector(GetBuffer(), vector) && vector->SetActiveRecord(m_pRecord);
}

bool CProvideOrdALine::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(GetBuffer() != nullptr, GetDataCell(), ms);
}

double CProvideOrdALine::GetSpeedInUnit(const k220::PhysicalUnit& unit) {
    if (!m_pRecord)
        return DBL_MAX;
    const double hz = m_pRecord->GetSpeed();
    // DBL_MAX stands for a speed that is not set. It is passed on unconverted, because scaling
    // would turn it into a number that callers can no longer recognise.
    return hz == DBL_MAX ? DBL_MAX : SpeedHzInUnit(hz, unit);
}

bool CProvideOrdALine::SetSpeed(double value, const k220::PhysicalUnit& unit) {
    double factor = 1;
    double offset = 0;
    if (!m_pRecord || !k220::GetUnitConversion(unit, k220::UnitHz, factor, offset))
        return false;
    // The record takes its speed in Hz. With a factor of 1/60 and no offset, an entered 3000 is
    // stored as 50.
    return m_pRecord->UpdateSpeed(value * factor + offset);
}

bool CProvideOrdALine::GetLimitAt(ICCursor* marker, int kind, double& value) {
    if (!marker)
        return false;
    const double position = marker->GetPosition();
    double x = 0;
    double v = 0;
    // The marker must sit exactly on a point; between points there is no limit and value stays as
    // it was. Orders are stored as floats, so a marker at the double 0.1 misses a stored 0.1f,
    // while a position set by SnapX matches.
    if (!FindNearestPoint(position, nullptr, &x, &v, kind) || x != position)
        return false;
    value = v;
    return true;
}

bool CProvideOrdALine::GetLowerAt(ICCursor* marker, double& value) {
    return GetLimitAt(marker, 1, value);
}

bool CProvideOrdALine::GetUpperAt(ICCursor* marker, double& value) {
    return GetLimitAt(marker, 2, value);
}

// --- Labels ---------------------------------------------------------------------------

void CProvideOrdALine::DeleteAllLabels() {
    for (CMovableLabel* label : m_Labels)
        delete label;
    m_Labels.clear();
}

RecordLabelLine CProvideOrdALine::DescribeLabelLine() {
    CBuffer_OrdA* buffer = GetBuffer();
    RecordLabelLine line =
        DescribeRecordLabelLine(GetDataCell(), m_pRecord ? m_pRecord->GetId() : 0, GetValueKind(), &m_Labels,
                                this, buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    // The buffer's database takes precedence over the one already filled in. RebuildLabels reads
    // with the same preference, so labels are stored where they were read from.
    line.Db = buffer && buffer->GetDb() ? buffer->GetDb() : line.Db;
    // The x of an order line is an order, stored as shown.
    line.KeepX = true;
    return line;
}

bool CProvideOrdALine::AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) {
    auto* label = new CMovableLabelDyn(this);
    // Any nonzero flag becomes 1 and zero becomes 2, the same mapping as in SetLabelText. Every
    // user label gets a new GUID, whereas the mark labels share one fixed text.
    label->Setup(CreateGuidString(), text, dx, dy, x, y, flag ? 1 : 2, CMovableLabel::kUserLabel,
                 GetValueKind());
    m_Labels.push_back(label);
    SaveLabels();
    return true;
}

bool CProvideOrdALine::SetLabelText(CMovableLabel* label, const QString& text, int flag) {
    if (!label)
        return false;
    // The search compares pointers without reading through them, so a label that is no longer on
    // this line is never dereferenced. The line is saved and true returned in that case too.
    if (std::find(m_Labels.begin(), m_Labels.end(), label) != m_Labels.end())
        label->SetText(text, flag ? 1 : 2);
    SaveLabels();
    return true;
}

bool CProvideOrdALine::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    auto it = std::find(m_Labels.begin(), m_Labels.end(), label);
    if (it == m_Labels.end())
        return false;
    // Identity and type are copied now because the stored copy is removed after the label object
    // is gone.
    const QString title = label->m_Identity;
    const bool user = label->m_LabelType == CMovableLabel::kUserLabel;
    m_Labels.erase(it);
    delete label;
    // Mark labels and other kinds leave the line without a request to remove a stored copy.
    if (user)
        RemoveStoredLabels({title});
    SaveLabels();
    return true;
}

bool CProvideOrdALine::DeleteUserLabels() {
    std::vector<QString> titles;
    // Walks from the back so that an erase does not shift entries still to be visited: with user
    // labels at 1 and 2, index 2 goes first and the other is still at 1.
    for (size_t i = m_Labels.size(); i-- > 0;) {
        CMovableLabel* label = m_Labels[i];
        if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
            titles.push_back(label->m_Identity);
            m_Labels.erase(m_Labels.begin() + std::ptrdiff_t(i));
            delete label;
        }
    }
    RemoveStoredLabels(titles);
    SaveLabels();
    return true;
}

void CProvideOrdALine::RemoveStoredLabels(const std::vector<QString>& titles) {
    // A line that read the stored labels removes the deleted ones in its save; one that did
    // not still drops the stored copies of the labels the user deleted from it, and only those.
    if (!m_LabelsLoaded && m_pRecord && GetBuffer())
        RemoveStoredRecordLabels(DescribeLabelLine(), titles);
}

int CProvideOrdALine::SaveLabels() {
    // A failed read of the stored labels writes nothing, so that the record's other line
    // keeps its labels; the save still answers true.
    if (GetBuffer() && GetDataCell() && m_pRecord)
        SaveRecordLabels(DescribeLabelLine(), m_LabelsLoaded);
    // CommitLabels tests this for nonzero, so it also succeeds when buffer, cell or record is
    // missing and nothing was written.
    return 1;
}

bool CProvideOrdALine::RebuildLabels() {
    // Cleared before any early return, so that a line whose rebuild fails does not treat stored
    // labels it never read as deleted in a later save.
    m_LabelsLoaded = false;
    CBuffer_OrdA* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    DeleteAllLabels();
    if (!buffer || !cell || !m_pRecord)
        return false;
    // Of the codes passed on, only 3, 4 and 5 can match a mark group; 2 adds no labels.
    if (const int code = buffer->GetDisplayLabel(); code >= 2)
        LoadMarkLabels(code);
    std::unique_ptr<Labels> cellLabels = cell->CloneLabels();
    Labels recordLabels;
    const bool showStored = buffer->GetDisplayUserLabel() != 0;
    I_Db* db = buffer->GetDb() ? buffer->GetDb() : cell->GetDb();
    // A failed read ends the rebuild with the mark labels alone on the line. With stored labels
    // switched off no read is made, and recordLabels stays empty.
    if (showStored && (!db || !db->ReadLabels(cell, m_pRecord->GetId(), &recordLabels)))
        return false;
    const k220::PhysicalUnit unit = buffer->GetRecordValueUnit();
    if (cellLabels)
        CreateTimeLineLabels(cellLabels.get(), &m_Labels, this, unit, GetValueKind());
    CreateTimeLineLabels(&recordLabels, &m_Labels, this, unit, GetValueKind());
    // With stored labels hidden the line is complete for display but has not read them, so the
    // flag must stay false.
    m_LabelsLoaded = showStored;
    return true;
}

bool CProvideOrdALine::LoadMarkLabels(int code) {
    CBuffer_OrdA* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    auto* parent = cell ? dynamic_cast<I_DB_TreeItem*>(cell->GetParent()) : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!buffer || !parent || !db)
        return false;
    std::vector<TreeMarkRec> marks;
    if (!db->ReadTreeMarks(parent, marks))
        return false;
    std::vector<CMovableLabel*> added;
    for (const TreeMarkRec& mark : marks) {
        if (mark.IdGroup < 0 || mark.IdGroup > 2 || mark.IdGroup + 3 != code)
            continue;
        auto* label = new CMovableLabelDyn(this);
        // The label is attached at the line's value for that order. The amplitude line gives 0
        // unless a point has exactly this order, while the phase line takes the nearest point.
        label->Setup(QStringLiteral("guid_lbl"), mark.Name, 0, 0, mark.Value, GetValueAt(mark.Value), 1, code,
                     0);
        added.push_back(label);
    }
    // Just the new labels are sorted, then appended behind those already on the line. The stable
    // sort keeps marks at the same order in the sequence they were read.
    std::stable_sort(added.begin(), added.end(),
                     [](const CMovableLabel* a, const CMovableLabel* b) { return a->m_LinkX < b->m_LinkX; });
    m_Labels.insert(m_Labels.end(), added.begin(), added.end());
    return true;
}

// --- Amplitude --------------------------------------------------------------------------

void CProviderOrdAmplitude::DropStaleBlock() {
    CBuffer_OrdA* buffer = GetBuffer();
    if (!buffer || !m_pRecord)
        return;
    // The loaded values depend on both unit and detection, so a change of either makes the block
    // useless. Releasing it makes the next read load the record again.
    if (!k220::UnitsEqual(m_pRecord->GetValueUnit(), buffer->GetRecordValueUnit()) ||
        m_pRecord->GetLoadedDetection() != buffer->GetDetectType())
        Release();
}

bool CProviderOrdAmplitude::GetYRange(CScale& scale) {
    CBuffer_OrdA* buffer = GetBuffer();
    if (!buffer || !m_pRecord)
        return false;
    const k220::PhysicalUnit display = buffer->GetRecordValueUnit();
    const int detection = buffer->GetDetectType();
    // The loaded maximum is exact, but only if it was computed for the unit and detection now
    // shown; -FLT_MAX means that nothing is loaded.
    if (m_pRecord->GetLoadedMax() > -FLT_MAX && k220::UnitsEqual(m_pRecord->GetValueUnit(), display) &&
        m_pRecord->GetLoadedDetection() == detection) {
        scale.SetRange(0, m_pRecord->GetLoadedMax());
        return true;
    }
    // Estimated from the header while the block is absent or stale, without reading it.
    double factor = 1;
    double offset = 0;
    const double max1 = m_pRecord->GetMax1();
    if (k220::GetUnitConversion(buffer->GetActiveCellUnit(), display, factor, offset) && max1 > 0) {
        // The header maximum is taken as RMS and scaled as for a sine, by the root of 2 for
        // zero-peak and twice that for peak-peak: 10 becomes about 14.14 or 28.28.
        if (detection == 2)
            factor *= 1.4142135623730951;
        else if (detection == 3)
            factor *= 2.8284271247461903;
        scale.SetRange(0, max1 * factor + offset);
        return true;
    }
    // Last resort, when the units do not convert or the header has no positive maximum: the block
    // is loaded for the sake of its maximum.
    if (!m_pRecord->LoadData())
        return false;
    scale.SetRange(0, m_pRecord->GetLoadedMax());
    return true;
}

QString CProviderOrdAmplitude::GetYAxisText() {
    if (!m_pRecord)
        return QString();
    QString text = UnitToText(m_pRecord->GetValueUnit());
    CBuffer_OrdA* buffer = GetBuffer();
    // Without a buffer the detection counts as 0, and a code outside 1 to 3 adds no empty brackets
    // after the unit.
    if (const int detection = buffer ? buffer->GetDetectType() : 0; detection >= 1 && detection <= 3)
        text += QStringLiteral(" (") + DetectionText(detection) + QStringLiteral(")");
    return text;
}

double CProviderOrdAmplitude::GetValueAt(double x) {
    double nearest = 0;
    double value = 0;
    // An amplitude belongs to its order alone and is not carried over to positions in between:
    // with points at 1 and 2, x = 1.5 gives 0.
    if (!FindNearestPoint(x, nullptr, &nearest, &value, 0) || nearest != x)
        return 0;
    return value;
}

double CProviderOrdAmplitude::GetMarkerValue(ICCursor* marker) {
    return marker ? GetValueAt(marker->GetPosition()) : 0.0;
}

// --- Phase ------------------------------------------------------------------------------

void CProviderOrdPhase::DropStaleBlock() {
    CBuffer_OrdA* buffer = GetBuffer();
    // Phase depends on neither display unit nor amplitude detection, so a change of those keeps
    // the block.
    if (buffer && m_pRecord && m_pRecord->GetLoadedPhaseType() != buffer->GetPhaseType())
        Release();
}

bool CProviderOrdPhase::GetYRange(CScale& scale) {
    CBuffer_OrdA* buffer = GetBuffer();
    // The range is fixed by the folding and not by the data, so the axis does not move between
    // records. Without a buffer it is 0 to 360.
    if (buffer && buffer->GetPhaseType() == 2)
        scale.SetRange(-180, 180);
    else
        scale.SetRange(0, 360);
    return true;
}

QString CProviderOrdPhase::GetYAxisText() {
    // A reversed phase is marked by two raised letters behind the degree sign.
    if (m_pRecord && m_pRecord->IsPhaseReversed())
        return QString::fromUtf8("\u00B0\u1D2C\u1D3F");
    return QString::fromUtf8("\u00B0");
}

double CProviderOrdPhase::GetValueAt(double x) {
    double value = 0;
    // Takes the nearest point however far away it is, unlike the amplitude line, which wants an
    // exact order; 0 means that there are no points.
    return FindNearestPoint(x, nullptr, nullptr, &value, 0) ? value : 0.0;
}

double CProviderOrdPhase::GetMarkerValue(ICCursor* marker) {
    return marker ? GetValueAt(marker->GetPosition()) : 0.0;
}
