/*
 * Turns the measured values of a trend into a time-ordered block of points and answers the cursor,
 * range, text and label questions about them. The two LoadData variants read the values from the
 * owner, fill a C block and pass it on with SetData; GetPoints fetches the block, and the lookups
 * work on the private copy it returns. The amplitude load also settles the stored unit, which the
 * unit texts and labels use, and both ranges. Label edits change the overlay list first and then
 * go through WriteLabels, which merges that list into the cell's stored labels and writes the cell
 * to the database.
 */
#include "graphs/data/ProviderTrend.h"

#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

using k220::PhysicalUnit;

namespace {

// Null for a null owner as well as for a trend of another type, so callers test only the result.
CAPTrendCell* AsCellTrend(CAPTrend* trend) {
    return dynamic_cast<CAPTrendCell*>(trend);
}

// Equal times count as in order: 1, 3, 3, 5 is left untouched, while 1, 3, 2 is sorted. When the
// sort does run, points with equal times may change places.
void SortByTime(NTrendPoint* begin, NTrendPoint* end) {
    const auto later = [](const NTrendPoint& a, const NTrendPoint& b) { return a.z > b.z; };
    if (std::adjacent_find(begin, end, later) != end)
        std::sort(begin, end, [](const NTrendPoint& a, const NTrendPoint& b) { return a.z < b.z; });
}

// A zeroed C block of the count of points; the limiter's blocks come from malloc.
NTrendPoint* AllocatePoints(size_t count) {
    // At least one element is requested because calloc may return null for a size of zero. Null
    // therefore means only that the allocation failed, and an empty phase load still gets a block.
    void* block = std::calloc(count ? count : 1, sizeof(NTrendPoint));
    return static_cast<NTrendPoint*>(block);
}

// Starting from the reversed range (DBL_MAX, -DBL_MAX), the first value sets both ends: 5 gives
// 5..5, then 3 gives 3..5.
void Extend(CScale& range, double value) {
    range.from = std::min(range.from, value);
    range.to = std::max(range.to, value);
}

// The base of a point both loads share: time, severity none, the background colour.
void StartPoint(NTrendPoint& p, const MeasValue& r) {
    p.z = FileTimeToMs(r.time);
    p.severity = -1;
    p.colour = g_GraphStyleSet.clrBackground;
}

} // namespace

void SortPointsByTime(std::vector<NTrendPoint>& points) {
    SortByTime(points.data(), points.data() + points.size());
}

// With auto-fit on, the range getters load the data before they answer, instead of giving out the
// initial 0..1.
IProviderTrend::IProviderTrend(CAPTrend* owner) : m_pOwner(owner) {
    m_TimeRange.SetAutoFit(1);
    m_ValueRange.SetAutoFit(1);
}

// Deletes only the overlays; the labels stored in the cell stay as last saved.
IProviderTrend::~IProviderTrend() {
    ClearLabels();
}

int IProviderTrend::GetPoints(std::vector<NTrendPoint>& points) {
    points.clear();
    void* block = nullptr;
    uint64_t size = 0;
    // The block handed out here belongs to this method, which copies it and must release it with
    // free, matching the calloc of the loads.
    if (!GetData(block, size))
        return 0;
    const size_t count = size_t(size / sizeof(NTrendPoint));
    points.resize(count);
    // An empty series is still a success: the result is 1 with no points, so callers also test for
    // empty.
    if (count)
        std::memcpy(points.data(), block, count * sizeof(NTrendPoint));
    std::free(block);
    return 1;
}

bool IProviderTrend::GetValuesAt(int index, double* time, double* value) {
    std::vector<NTrendPoint> points;
    if (!GetPoints(points) || points.empty())
        return false;
    // With 10 points, index 12 reads point 9 and index -3 reads point 0; the empty test above
    // keeps the upper bound from becoming -1.
    const NTrendPoint& p = points[size_t(std::clamp(index, 0, int(points.size()) - 1))];
    if (time)
        *time = p.z;
    if (value)
        *value = p.y;
    return true;
}

bool IProviderTrend::FindNearest(double time, double* nearest, double* value, int* index) {
    std::vector<NTrendPoint> points;
    if (!GetPoints(points) || points.empty())
        return false;
    double position = 0;
    int32_t found = -1;
    // The found index is checked against this copy before it is used as a subscript; the outputs
    // are written only after that, so they keep their old content on failure.
    if (!FindNearestPointByPosition(points.data(), int32_t(points.size()), time, &position, &found) ||
        found < 0 || found >= int32_t(points.size()))
        return false;
    if (nearest)
        *nearest = position;
    if (index)
        *index = found;
    if (value)
        *value = points[size_t(found)].y;
    return true;
}

bool IProviderTrend::GetPairAtCursor(ICCursor* cursor, double& time, double& value) {
    // Both outputs are zeroed first, so a missing cursor or a failed search leaves 0 and not an
    // old value.
    time = value = 0;
    return cursor && FindNearest(cursor->GetPosition(), &time, &value, nullptr);
}

bool IProviderTrend::GetValueAtCursor(ICCursor* cursor, double& value) {
    value = 0;
    return cursor && FindNearest(cursor->GetPosition(), nullptr, &value, nullptr);
}

bool IProviderTrend::GetEventMarkAtCursor(ICCursor* cursor, uint8_t& flag) {
    if (!cursor)
        return false;
    std::vector<NTrendPoint> points;
    int index = -1;
    // FindNearest searches its own copy and GetPoints then takes a second one. The index is tested
    // again because the points may have been reloaded in between with a different count.
    if (!FindNearest(cursor->GetPosition(), nullptr, nullptr, &index) || !GetPoints(points) ||
        index >= int(points.size()))
        return false;
    flag = points[size_t(index)].HasFlags(NTrendPoint::kMark11) ? 1 : 0;
    return true;
}

int IProviderTrend::GetConfirmTime(double& ms) {
    CAPTrendCell* cellTrend = AsCellTrend(m_pOwner);
    return cellTrend ? cellTrend->GetConfirmTime(ms) : 0;
}

QString IProviderTrend::GetUnitText(QString& text) {
    text.clear();
    if (m_pOwner)
        m_pOwner->GetUnitTextPrefix(text, this);
    text += UnitToText(m_StoredUnit);
    return text;
}

QString IProviderTrend::GetAxisUnitText(QString& text) {
    text.clear();
    if (m_pOwner)
        m_pOwner->GetUnitTextPrefix(text, this);
    // The detection is passed on only for an amplitude series with an owner; other series give 0
    // here.
    text += UnitWithDetectionText(m_StoredUnit,
                                  m_pOwner && IsAmplitude() ? m_pOwner->GetAmplitudeDetection() : 0);
    return text;
}

QString IProviderTrend::GetLegendText(QString& text) {
    text.clear();
    if (m_pOwner)
        m_pOwner->GetLegendText(text);
    return text;
}

QString IProviderTrend::GetCellPathText(QString& text) {
    text.clear();
    CBufferTrend* buffer = GetBuffer();
    CAPTrendCell* cellTrend = AsCellTrend(m_pOwner);
    // Only view type 3 with a cell behind the trend has a path; otherwise the text stays empty.
    if (buffer && buffer->GetViewType() == 3 && cellTrend && cellTrend->GetCell())
        text = GetTreeItemPath(cellTrend->GetCell(), true);
    return text;
}

bool IProviderTrend::GetTimeRange(CScale& scale) {
    // A load is tried only for an auto-fit range whose points are not in memory. A range with
    // auto-fit off is answered as it stands, even without data.
    if (m_TimeRange.IsAutoFit() && !IsLoaded() && !LoadData())
        return false;
    scale.SetRange(m_TimeRange.from, m_TimeRange.to);
    scale.SetAutoFit(m_TimeRange.IsAutoFit());
    return true;
}

bool IProviderTrend::GetValueRange(CScale& scale) {
    if (m_ValueRange.IsAutoFit() && !IsLoaded() && !LoadData())
        return false;
    scale.SetRange(m_ValueRange.from, m_ValueRange.to);
    scale.SetAutoFit(m_ValueRange.IsAutoFit());
    return true;
}

// The unit the loaded amplitudes are held in, as opposed to GetUnit, which asks the owner for the
// unit before conversion. It is a default unit until a load sets it.
PhysicalUnit IProviderTrend::GetStoredUnit(PhysicalUnit& unit) {
    unit = m_StoredUnit;
    return unit;
}

CBufferTrend* IProviderTrend::GetBuffer() {
    return m_pOwner ? m_pOwner->GetBuffer() : nullptr;
}

PhysicalUnit IProviderTrend::GetUnit() {
    PhysicalUnit unit{};
    if (m_pOwner)
        m_pOwner->GetUnit(unit);
    return unit;
}

bool IProviderTrend::IsCurrent() {
    CBufferTrend* buffer = GetBuffer();
    if (!buffer)
        return false;
    // A question from either thread: the kept index is written only when it is out of range.
    const int count = buffer->GetCount();
    if (count <= 0) {
        if (buffer->GetCurrentIndex() != -1)
            buffer->SetCurrentIndex(-1);
        return false;
    }
    const int kept = buffer->GetCurrentIndex();
    // With 3 trends a kept index of -1 becomes 0 and one of 5 becomes 2, so the series at that end
    // counts as current.
    const int current = std::clamp(kept, 0, count - 1);
    if (current != kept)
        buffer->SetCurrentIndex(current);
    CAPTrend* trend = nullptr;
    return buffer->GetTrend(current, trend) && trend == m_pOwner;
}

void IProviderTrend::MakeCurrent() {
    CBufferTrend* buffer = GetBuffer();
    if (!buffer)
        return;
    const int count = buffer->GetCount();
    // The buffer stores the current trend as an index, so the owner's position is looked up; if
    // the owner is not in the buffer, the current index stays unchanged.
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        if (buffer->GetTrend(i, trend) && trend == m_pOwner) {
            buffer->SetCurrentIndex(i);
            return;
        }
    }
}

// --- labels ------------------------------------------------------------------------------

bool IProviderTrend::AddLabel(const QString& text, double x, double y, int anchored, double x2, double y2) {
    auto* label = new CMovableLabelStat(this);
    // The fresh GUID matches no stored label, so the save appends this one as new. The label stays
    // in the list even when the save fails.
    label->Setup(CreateGuidString(), text, x, y, x2, y2,
                 anchored ? CMovableLabel::kShowAll : CMovableLabel::kShowBox, CMovableLabel::kUserLabel,
                 GetLabelKind());
    m_Labels.push_back(label);
    return SaveLabels() != 0;
}

bool IProviderTrend::DeleteLabel(const QString& name) {
    if (name.isEmpty())
        return false;
    auto it = std::find_if(m_Labels.begin(), m_Labels.end(),
                           [&](const CMovableLabel* l) { return l->m_Identity == name; });
    if (it == m_Labels.end())
        return false;
    // The name may be the deleted label's own identity.
    const QString removed = name;
    delete *it;
    m_Labels.erase(it);
    // The overlay is already gone from the list, so the identity is passed explicitly: without it,
    // a list not built from the cell would leave the stored label in place. The return value tells
    // that the label was found, not that the write succeeded.
    WriteLabels(m_LabelsFromCell, removed);
    return true;
}

bool IProviderTrend::DeleteAllLabels() {
    ClearLabels();
    // The list is now empty and its flag reset, so the literal true is what removes every stored
    // label of this kind; labels of other kinds stay.
    return WriteLabels(true, QString());
}

void IProviderTrend::ClearLabels() {
    for (CMovableLabel* label : m_Labels)
        delete label;
    m_Labels.clear();
    // An emptied list no longer stands for the cell's labels. If the flag stayed set, the next
    // save would treat all stored labels of this kind as deleted.
    m_LabelsFromCell = false;
}

int IProviderTrend::SaveLabels() {
    return WriteLabels(m_LabelsFromCell, QString()) ? 1 : 0;
}

bool IProviderTrend::BuildLabelsFromCell() {
    CAPTrendCell* cellTrend = AsCellTrend(m_pOwner);
    CBufferTrend* buffer = GetBuffer();
    if (!cellTrend || !buffer || !cellTrend->GetCell())
        return false;
    std::unique_ptr<Labels> copy = cellTrend->GetCell()->CloneLabels();
    if (!copy)
        return false;
    CreateStatLabels(copy.get(), &m_Labels, this, buffer->GetXAxisKind(), m_StoredUnit, GetLabelKind());
    m_LabelsFromCell = true;
    return true;
}

bool IProviderTrend::ReloadLabels() {
    ClearLabels();
    CBufferTrend* buffer = GetBuffer();
    if (!AsCellTrend(m_pOwner) || !buffer)
        return false;
    // In display mode 0 the stored labels are not shown: the list stays empty with the flag off,
    // and a later save only adds to what is stored.
    if (buffer->GetDisplayMode() == 0)
        return true;
    return BuildLabelsFromCell();
}

bool IProviderTrend::WriteLabels(bool removeMissing, const QString& removed) {
    CAPTrendCell* cellTrend = AsCellTrend(m_pOwner);
    CBufferTrend* buffer = GetBuffer();
    CDataCell* cell = cellTrend ? cellTrend->GetCell() : nullptr;
    if (!cell || !buffer)
        return false;
    // The merge works on a clone, so the cell keeps its labels until SetLabels below.
    std::unique_ptr<Labels> copy = cell->CloneLabels();
    if (!copy)
        return false;
    const int kind = GetLabelKind();

    // This kind's stored labels are taken out in order; the others keep their place in front.
    std::vector<std::unique_ptr<Label>> others;
    std::vector<std::unique_ptr<Label>> side;
    {
        QMutexLocker lock(&copy->vLabels.GetLock());
        for (int i = 0; i < copy->vLabels.GetCount(); ++i) {
            auto label = std::make_unique<Label>();
            CopyLabelProperties(copy->vLabels[i], label.get());
            (label->graphType == kind ? side : others).push_back(std::move(label));
        }
    }
    const auto listed = [&](const QString& guid) {
        return std::any_of(m_Labels.begin(), m_Labels.end(),
                           [&](const CMovableLabel* l) { return l->m_Identity == guid; });
    };
    // With A and B stored and only A listed, removeMissing drops B; without it both stay, unless
    // one is the removed identity.
    std::erase_if(side, [&](const std::unique_ptr<Label>& label) {
        return (!removed.isEmpty() && label->guid == removed) || (removeMissing && !listed(label->guid));
    });

    const int xKind = buffer->GetXAxisKind();
    const int32_t cellId = cell->GetId();
    for (const CMovableLabel* overlay : m_Labels) {
        auto match = std::find_if(side.begin(), side.end(), [&](const std::unique_ptr<Label>& l) {
            return l->guid == overlay->m_Identity;
        });
        // A label already stored keeps its own y and x axis units, and the overlay's values are
        // written in those; a new label takes the cell's unit and the buffer's x axis kind.
        if (match != side.end()) {
            FillStatLabel(overlay, match->get(), cellId, -1, m_StoredUnit, (*match)->unitY, xKind,
                          (*match)->axeXUnit);
            continue;
        }
        auto label = std::make_unique<Label>();
        const PhysicalUnit cellUnit = cell->GetUnit();
        FillStatLabel(overlay, label.get(), cellId, -1, m_StoredUnit, cellUnit, xKind, xKind);
        label->graphType = kind;
        side.push_back(std::move(label));
    }

    // Each release gives up the pointer's ownership to the new list, with the other kinds first
    // and this kind after them.
    Labels result;
    for (std::unique_ptr<Label>& label : others)
        result.vLabels.Add(label.release());
    for (std::unique_ptr<Label>& label : side)
        result.vLabels.Add(label.release());
    // The cell in memory changes before the database write, so a false result can leave the cell
    // with the new labels.
    cell->SetLabels(&result);
    return cell->InsertIntoDb();
}

// --- loads -------------------------------------------------------------------------------

bool IProviderTrendAmpl::LoadData() {
    if (!m_pOwner)
        return false;
    std::vector<MeasValue> values;
    if (!m_pOwner->LoadValues(values) || values.empty())
        return false;
    NTrendPoint* points = AllocatePoints(values.size());
    if (!points)
        return false;
    CScale time(DBL_MAX, -DBL_MAX);
    CScale value(DBL_MAX, -DBL_MAX);

    PhysicalUnit display{};
    CBufferTrend* buffer = GetBuffer();
    if (buffer)
        buffer->GetDisplayUnit(display, this);
    const PhysicalUnit own = GetUnit();
    // Without a buffer, or when it names no display unit, the values stay in their own unit and
    // need no conversion.
    if (k220::IsUnitUndefined(display))
        display = own;
    bool convert = false;
    double factor = 1, offset = 0;
    if (k220::UnitsEqual(display, own)) {
        m_StoredUnit = display;
    } else if (k220::GetUnitConversion(own, display, factor, offset)) {
        m_StoredUnit = display;
        convert = true;
    }

    I_Db* db = nullptr;
    if (CAPTrendCell* cellTrend = AsCellTrend(m_pOwner)) {
        // The limits are built in the stored unit, so this has to follow the unit choice above.
        cellTrend->BuildLimitOverlay(m_StoredUnit);
        db = cellTrend->GetDatabase();
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const MeasValue& r = values[i];
        NTrendPoint& p = points[i];
        StartPoint(p, r);
        double v = DBL_MAX;
        GetMeasValueComponent(r, 0, v);
        p.SetY(v);
        // A missing value stays missing: converted it would read as the offset.
        if (convert && !p.yMissing)
            p.SetY(p.y * factor + offset);
        // Without a database the point keeps severity -1 and the background colour from
        // StartPoint; with one, the background colour remains only if no severity colour is found.
        if (db) {
            p.severity = r.severity;
            int32_t colour = int32_t(p.colour);
            if (db->GetSeverityColor(r.severity, colour))
                p.colour = COLORREF(colour);
        }
        Extend(time, p.z);
        Extend(value, p.y);
    }
    m_TimeRange.SetRange(time.from, time.to);
    m_ValueRange.SetRange(value.from, value.to);
    // Sorting has to come before SetData: from then on the limiter may free the block, so the raw
    // pointer must not be used again.
    SortByTime(points, points + values.size());
    SetData(points, uint64_t(values.size() * sizeof(NTrendPoint)));

    // Each successful load replaces the overlays, now in the unit just chosen. Label pointers
    // taken earlier through GetLabelList are invalid afterwards.
    ClearLabels();
    if (AsCellTrend(m_pOwner) && buffer && buffer->GetDisplayMode() != 0)
        BuildLabelsFromCell();
    return true;
}

bool IProviderTrendPhase::LoadData() {
    if (!m_pOwner)
        return false;
    std::vector<MeasValue> values;
    // Unlike the amplitude load, an empty list of values is accepted here and gives a loaded
    // series without points.
    if (!m_pOwner->LoadValues(values))
        return false;
    NTrendPoint* points = AllocatePoints(values.size());
    if (!points)
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        NTrendPoint& p = points[i];
        StartPoint(p, values[i]);
        double v = DBL_MAX;
        // Phase is component 1 and is stored as read, without unit conversion; severity and colour
        // stay as StartPoint set them.
        GetMeasValueComponent(values[i], 1, v);
        p.SetY(v);
    }
    SortByTime(points, points + values.size());
    SetData(points, uint64_t(values.size() * sizeof(NTrendPoint)));
    return true;
}
