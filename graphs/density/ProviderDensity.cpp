/*
 * Serves one record's distribution as a table of classes whose edges are evenly spaced in log10.
 * Readers get their own copy of the stored block through GetClassBlock, and AdoptClasses installs
 * a new block and derives the x range from it. Percentages, neighbouring classes, sums and band
 * medians are computed from such copies, while snapping and class bounds need just the scheme. One
 * mutex guards both the scheme and the x range. The remaining methods own the line's movable
 * labels and save them after each edit.
 */
#include "graphs/density/ProviderDensity.h"

#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/density/BufferDensity.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A value on a class edge belongs to the class above it; the nudge keeps rounding in log10
// from putting it one class lower.
constexpr double kEdgeNudge = 1e-9;

// True when a lies in the class, the class lies inside the band, or b lies in the class; the first
// or last case catches a band narrower than the class. Edges are inclusive, so a band that ends
// exactly on a shared edge also takes the class above it.
bool Overlaps(const DensityClass& c, double a, double b) {
    return (c.Lower <= a && a <= c.Upper) || (a <= c.Lower && c.Upper <= b) || (c.Lower <= b && b <= c.Upper);
}

double Centre(const DensityClass& c) {
    return (c.Lower + c.Upper) / 2.0;
}

// The band width of a dynamic cursor; 0 for other cursors.
double BandWidthOf(ICCursor* cursor) {
    auto* dynamicCursor = dynamic_cast<CCursorDynamic*>(cursor);
    return dynamicCursor ? dynamicCursor->GetSpacing() : 0.0;
}

} // namespace

// --- class scheme ---

double DensityClassScheme::Step() const {
    // The step is a class width in log10 units: Base 10 with PerBase 2 gives 0.5, so the edges run
    // 1, 3.16, 10. The fallbacks for a zero Base and a PerBase below 1 avoid the logarithm of zero
    // and a division by zero.
    const int32_t b = Base == 0 ? 2 : Base;
    const int32_t n = PerBase <= 0 ? 1 : PerBase;
    return std::log10(double(b)) / double(n);
}

// Needs v > 0; callers pass the magnitude of a negative value and mirror the result. With Base 2
// and PerBase 1, v = 5 gives floor(2.32) = 2, the class from 4 to 8. Values below 1 get negative
// indices.
int32_t DensityClassScheme::IndexOf(double v) const {
    return int32_t(std::floor(std::log10(v) / Step() + kEdgeNudge));
}

// Class k reaches from Edge(k) to Edge(k + 1), so neighbouring classes share an edge exactly.
double DensityClassScheme::Edge(int32_t k) const {
    return std::pow(10.0, double(k) * Step());
}

// --- line ---

CProvideDensityLine::~CProvideDensityLine() {
    ClearLabels();
    Release();
}

CBuffer_Density* CProvideDensityLine::GetBuffer() const {
    return m_pRecord ? m_pRecord->GetBuffer() : nullptr;
}

void CProvideDensityLine::SetScheme(int32_t base, int32_t perBase) {
    std::lock_guard<std::mutex> lock(m_SchemeLock);
    m_Scheme.Base = base;
    m_Scheme.PerBase = perBase;
}

// Returns a copy, so callers can compute several edges from one consistent scheme without holding
// the lock.
DensityClassScheme CProvideDensityLine::GetScheme() {
    std::lock_guard<std::mutex> lock(m_SchemeLock);
    return m_Scheme;
}

bool CProvideDensityLine::LoadData() {
    return m_pRecord && m_pRecord->LoadDistribution();
}

bool CProvideDensityLine::GetXRange(CScale& scale) {
    // Loading comes before the lock: AdoptClasses takes the same mutex, which is not recursive, so
    // a load that stores its classes through it would block on itself.
    if (!IsLoaded() && !LoadData())
        return false;
    std::lock_guard<std::mutex> lock(m_SchemeLock);
    scale.SetRange(m_XMin, m_XMax);
    return true;
}

bool CProvideDensityLine::GetYRange(CScale& scale) {
    if (!IsLoaded() && !LoadData())
        return false;
    // The y axis carries percentages, so its range is fixed and does not depend on the classes.
    scale.SetRange(0.0, 100.0);
    return true;
}

// On success the caller owns the table and must release it with std::free. On failure table is
// null and count is 0.
bool CProvideDensityLine::GetClassBlock(DensityClass*& table, int& count) {
    table = nullptr;
    count = 0;
    CBuffer_Density* buffer = GetBuffer();
    // A block built for another unit is built again in the present one.
    if (buffer && m_pRecord && !k220::UnitsEqual(m_pRecord->GetDisplayUnit(), buffer->GetRecordValueUnit()))
        Release();
    void* block = nullptr;
    uint64_t size = 0;
    if (!GetData(block, size))
        return false;
    table = static_cast<DensityClass*>(block);
    count = int(size / sizeof(DensityClass));
    return true;
}

bool CProvideDensityLine::GetClasses(std::vector<DensityClass>& classes) {
    classes.clear();
    DensityClass* table = nullptr;
    int count = 0;
    if (!GetClassBlock(table, count))
        return false;
    classes.assign(table, table + count);
    std::free(table);
    // A block that holds no classes also counts as failure, so callers need no separate test for
    // an empty list.
    return !classes.empty();
}

double CProvideDensityLine::PercentAt(double x) {
    std::vector<DensityClass> classes;
    if (!GetClasses(classes))
        return 0.0;
    // Both edges are inclusive. On a shared edge two classes match and the one that comes first in
    // the table decides; between classes the result is 0.
    for (const DensityClass& c : classes) {
        if (c.Lower <= x && x <= c.Upper)
            return c.Percent;
    }
    return 0.0;
}

// Changes x in place and returns it too. Zero has no logarithm and stays as it is. The centre is
// the arithmetic mean of the edges: with Base 2 and PerBase 1, 5 becomes 6 and -5 becomes -6.
double CProvideDensityLine::SnapToClassCentre(double& x) {
    if (x == 0.0)
        return x;
    const DensityClassScheme scheme = GetScheme();
    const int32_t k = scheme.IndexOf(std::fabs(x));
    const double centre = (scheme.Edge(k) + scheme.Edge(k + 1)) / 2.0;
    x = x < 0 ? -centre : centre;
    return x;
}

// Works from the scheme alone, so it gives bounds even where the table has no class. Zero yields
// an interval without width.
bool CProvideDensityLine::GetClassBounds(double x, double& lower, double& upper) {
    if (x == 0.0) {
        lower = upper = 0.0;
        return true;
    }
    const DensityClassScheme scheme = GetScheme();
    const int32_t k = scheme.IndexOf(std::fabs(x));
    if (x > 0) {
        lower = scheme.Edge(k);
        upper = scheme.Edge(k + 1);
    } else {
        // Mirroring swaps the edges so that lower stays below upper: with Base 2 and PerBase 1, -5
        // has index 2 and gives -8 to -4.
        lower = -scheme.Edge(k + 1);
        upper = -scheme.Edge(k);
    }
    return true;
}

bool CProvideDensityLine::HasNonPositiveClasses() {
    // The value -1 means not determined yet, and AdoptClasses sets it again with every new block.
    // A failed read leaves it at -1, so the next call tries again.
    if (m_NonPositive == -1) {
        std::vector<DensityClass> classes;
        if (!GetClasses(classes))
            return false;
        m_NonPositive = std::any_of(classes.begin(), classes.end(),
                                    [](const DensityClass& c) { return Centre(c) <= 0.0; })
                            ? 1
                            : 0;
    }
    return m_NonPositive == 1;
}

// Looks for the nearest class that ends strictly below x, whatever the order of the table. From 12
// with classes 4 to 8 and 8 to 16 it returns 6; from 6 there is no such class and x comes back
// unchanged.
double CProvideDensityLine::GetPreviousClassCentre(double x) {
    std::vector<DensityClass> classes;
    if (!GetClasses(classes))
        return x;
    const DensityClass* best = nullptr;
    for (const DensityClass& c : classes) {
        if (c.Upper < x && (!best || c.Upper > best->Upper))
            best = &c;
    }
    return best ? Centre(*best) : x;
}

double CProvideDensityLine::GetNextClassCentre(double x) {
    std::vector<DensityClass> classes;
    if (!GetClasses(classes))
        return x;
    const DensityClass* best = nullptr;
    for (const DensityClass& c : classes) {
        // The strict test leaves out the class that contains x and also one that starts exactly at
        // x.
        if (c.Lower > x && (!best || c.Lower < best->Lower))
            best = &c;
    }
    return best ? Centre(*best) : x;
}

QString CProvideDensityLine::GetXUnitText() {
    return m_pRecord ? UnitToText(m_pRecord->GetDisplayUnit()) : QString();
}

QString CProvideDensityLine::GetInfoText() {
    if (!m_pRecord)
        return QString();
    // The median first: it loads the distribution, which sets the total.
    const QString median = FormatValueText(GetMedian(), g_UserGlobalSettings.ValPrec);
    const QString space = QStringLiteral(" ");
    return g_strCommon.TOT + space + g_strCommon.Median + space + median + QStringLiteral("; ") +
           g_strCommon.TOT + space + g_strCommon.Count + space + FormatIntGrouped(m_pRecord->GetTotalCount());
}

bool CProvideDensityLine::GetZValue(double& z) {
    CBuffer_Density* buffer = GetBuffer();
    if (!m_pRecord)
        return false;
    // With fewer than two vectors the record supplies its own z; with several, the lines are set
    // apart by the position of their cell.
    if (!buffer || buffer->GetVectorCount() < 2)
        return m_pRecord->GetZValue(z);
    z = m_pRecord->GetVector() ? double(m_pRecord->GetVector()->GetCellPosition()) : 0.0;
    return true;
}

CDataCell* CProvideDensityLine::GetDataCell() {
    return m_pRecord ? m_pRecord->GetDataCell() : nullptr;
}

bool CProvideDensityLine::IsActiveRecord() {
    CBuffer_Density* buffer = GetBuffer();
    return buffer && m_pRecord && buffer->GetActiveRecord() == m_pRecord;
}

bool CProvideDensityLine::MakeActiveRecord() {
    CBuffer_Density* buffer = GetBuffer();
    if (!buffer || !m_pRecord)
        return false;
    // The lock is held across both steps, so that others who take it do not see the vector
    // switched while its current record is still the old one. The vector has to be active before
    // the record is made current in it.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    if (!ActivateRecordVector(buffer, m_pRecord->GetVector()))
        return false;
    return m_pRecord->GetVector()->SetCurrentRecord(m_pRecord);
}

bool CProvideDensityLine::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(GetBuffer() != nullptr, GetDataCell(), ms);
}

double CProvideDensityLine::GetRecordTime() {
    return m_pRecord ? m_pRecord->GetTime() : 0.0;
}

bool CProvideDensityLine::HasSeveralCells() {
    CBuffer_Density* buffer = GetBuffer();
    return buffer && buffer->GetVectorCount() >= 2;
}

// --- labels ---

namespace {

RecordLabelLine DescribeDensityLine(CProvideDensityLine* line, std::vector<CMovableLabel*>* labels) {
    CBuffer_Density* buffer = line->GetBuffer();
    CRecDensity* record = line->GetRecord();
    return DescribeRecordLabelLine(line->GetDataCell(), record ? record->GetId() : 0, line->GetLineIndex(),
                                   labels, line,
                                   buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
}

} // namespace

// The list owns its labels, so each one is deleted before the pointers are dropped.
void CProvideDensityLine::ClearLabels() {
    for (CMovableLabel* label : m_Labels)
        delete label;
    m_Labels.clear();
}

// Loads the labels on first need. The pointer refers to the member itself, and a later reload
// deletes the labels it holds.
std::vector<CMovableLabel*>* CProvideDensityLine::GetLabels() {
    if (m_LabelsReload)
        ReloadLabels();
    return &m_Labels;
}

// Rebuilds the list from nothing: marker labels first, then the stored user labels. Without a
// buffer or cell the list stays empty and the reload flag is left as it was.
bool CProvideDensityLine::ReloadLabels() {
    ClearLabels();
    CBuffer_Density* buffer = GetBuffer();
    if (!buffer || !GetDataCell())
        return false;
    const GraphView* view = buffer->GetGraphView();
    std::vector<CMovableLabel*> markers;
    if (view && view->DisplayLabel >= 2 && view->DisplayLabel <= 10)
        CreateMarkerLabels(view->DisplayLabel);
    // CreateMarkerLabels has appended to m_Labels; the swap parks its labels in the local list and
    // leaves the member empty for the loader.
    markers.swap(m_Labels);
    if (ShowsStoredUserLabels(view)) {
        bool loaded = false;
        // The shared loader empties the list it fills; the markers go in front afterwards.
        if (!LoadRecordLabels(DescribeDensityLine(this, &m_Labels), true, loaded)) {
            // After a failed load the markers go back into the member, and the flag makes the next
            // GetLabels try again.
            m_Labels.swap(markers);
            m_LabelsReload = 1;
            return false;
        }
    }
    m_Labels.insert(m_Labels.begin(), markers.begin(), markers.end());
    m_LabelsReload = 0;
    return true;
}

bool CProvideDensityLine::CreateMarkerLabels(int kind) {
    CDataCell* cell = GetDataCell();
    auto* parent = cell ? dynamic_cast<I_DB_TreeItem*>(cell->GetParent()) : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!GetBuffer() || !parent || !db)
        return false;
    std::vector<TreeMarkRec> marks;
    // Marks that cannot be read are not an error here; the line just gets no marker labels.
    if (!db->ReadTreeMarks(parent, marks))
        return true;
    std::vector<CMovableLabel*> added;
    for (const TreeMarkRec& mark : marks) {
        // Groups 0 to 2 correspond to kinds 3 to 5, so kind 4 takes the marks of group 1. The
        // other kinds that ReloadLabels lets through match no group and create nothing.
        if (mark.IdGroup < 0 || mark.IdGroup > 2 || mark.IdGroup + 3 != kind)
            continue;
        auto* label = new CMovableLabelDyn(this);
        // The mark's value is the x of the anchor, and the percentage of the class around it is
        // the y, so the label sits on the line.
        label->Setup(QStringLiteral("guid_density"), mark.Name, 0, 0, mark.Value, PercentAt(mark.Value),
                     CMovableLabel::kShowAll, kind, GetLineIndex());
        added.push_back(label);
    }
    // Orders the labels by anchor from left to right; marks with equal values keep the order in
    // which they were read.
    std::stable_sort(added.begin(), added.end(),
                     [](const CMovableLabel* a, const CMovableLabel* b) { return a->m_LinkX < b->m_LinkX; });
    m_Labels.insert(m_Labels.end(), added.begin(), added.end());
    return true;
}

int CProvideDensityLine::SaveLabels() {
    if (!GetBuffer() || !GetDataCell() || !m_pRecord)
        return 0;
    // The line's stored labels without a movable are the ones the user deleted.
    return SaveRecordLabels(DescribeDensityLine(this, &m_Labels), true) ? 1 : 0;
}

bool CProvideDensityLine::AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) {
    auto* label = new CMovableLabelDyn(this);
    label->Setup(CreateGuidString(), text, dx, dy, x, y, flag ? 1 : 2, CMovableLabel::kUserLabel,
                 GetLineIndex());
    m_Labels.push_back(label);
    SaveLabels();
    return true;
}

bool CProvideDensityLine::SetLabelText(CMovableLabel* label, const QString& text, int flag) {
    if (!label)
        return false;
    // The pointer is looked up before it is used, so a label of another line is not changed. The
    // save and the result true follow either way.
    if (std::find(m_Labels.begin(), m_Labels.end(), label) != m_Labels.end())
        label->SetText(text, flag ? 1 : 2);
    SaveLabels();
    return true;
}

bool CProvideDensityLine::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    // The search compares pointers without reading through them. A label that is not in the list
    // is not deleted, though the list is still saved.
    auto it = std::find(m_Labels.begin(), m_Labels.end(), label);
    if (it != m_Labels.end()) {
        m_Labels.erase(it);
        delete label;
    }
    SaveLabels();
    return true;
}

bool CProvideDensityLine::DeleteUserLabels() {
    // Runs from the back, so that erasing an entry does not shift those still to be visited.
    // Labels of other types, such as the markers, stay.
    for (size_t i = m_Labels.size(); i-- > 0;) {
        CMovableLabel* label = m_Labels[i];
        if (!label || label->m_LabelType != CMovableLabel::kUserLabel)
            continue;
        m_Labels.erase(m_Labels.begin() + std::ptrdiff_t(i));
        delete label;
    }
    SaveLabels();
    return true;
}

// --- amplitude ---

void CProviderDensityAmplitude::SetClasses(const DensityClass* table, int count) {
    const size_t n = count > 0 && table ? size_t(count) : 0;
    // One byte is requested for an empty table because malloc(0) may return null, which would look
    // like a failed allocation. The block then passes to AdoptClasses and is not freed here.
    auto* block = static_cast<DensityClass*>(std::malloc(n ? n * sizeof(DensityClass) : 1));
    if (!block)
        return;
    if (n)
        std::memcpy(block, table, n * sizeof(DensityClass));
    AdoptClasses(block, int(n));
}

// Takes over a block allocated with malloc and hands it to SetData. The x range is worked out
// first, from the lowest and highest edges, so the table may be in any order.
void CProviderDensityAmplitude::AdoptClasses(DensityClass* block, int count) {
    if (!block)
        return;
    const size_t n = count > 0 ? size_t(count) : 0;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (size_t i = 0; i < n; ++i) {
        low = std::min(low, block[i].Lower);
        high = std::max(high, block[i].Upper);
    }
    const DensityClassScheme scheme = GetScheme();
    // One class more at each end; a negative end goes one class outwards (away from zero at
    // the bottom, towards it at the top), so that every class stays inside; zero stays.
    if (n != 0) {
        // With Base 2 and PerBase 1, classes from 4 to 16 give a range of 2 to 32, and classes
        // from -8 to -4 give -16 to -2.
        if (low > 0)
            low = scheme.Edge(scheme.IndexOf(low) - 1);
        else if (low < 0)
            low = -scheme.Edge(scheme.IndexOf(-low) + 1);
        if (high > 0)
            high = scheme.Edge(scheme.IndexOf(high) + 1);
        else if (high < 0)
            high = -scheme.Edge(scheme.IndexOf(-high) - 1);
    }
    {
        std::lock_guard<std::mutex> lock(m_SchemeLock);
        m_XMin = low;
        m_XMax = high;
    }
    m_NonPositive = -1;
    SetData(block, n * sizeof(DensityClass));
}

// Finds the class that holds the median of the band by cancelling equal counts from both ends, and
// returns its centre. The result is 0 when no class overlaps the band or the table cannot be read.
double CProviderDensityAmplitude::GetMedianInRange(double a, double b) {
    DensityClass* table = nullptr;
    int count = 0;
    if (!GetClassBlock(table, count))
        return 0.0;
    // The block is this call's own copy: the classes that count are gathered at its front and
    // their counts cancelled there, without further copies (the trend asks this of every
    // record).
    const std::unique_ptr<DensityClass, decltype(&std::free)> owned(table, &std::free);
    size_t kept = 0;
    for (int i = 0; i < count; ++i) {
        // kept never runs ahead of i, so the copy to the front overwrites no entry that is still
        // to be read.
        if (Overlaps(table[i], a, b))
            table[kept++] = table[i];
    }
    if (kept == 0)
        return 0.0;
    const auto byLower = [](const DensityClass& x, const DensityClass& y) { return x.Lower < y.Lower; };
    // The cancelling relies on ascending classes; the check spares the sort when the table is
    // already in order.
    if (!std::is_sorted(table, table + kept, byLower))
        std::stable_sort(table, table + kept, byLower);
    // Only the two end counts change while they cancel; the ones between are still as read.
    size_t first = 0;
    size_t last = kept - 1;
    int64_t f = table[first].Count;
    int64_t l = table[last].Count;
    // The smaller end count is used up and its end moves inwards. Counts 5, 2, 4: the 4 cancels
    // against the 5, leaving 1 and 2, so the second class wins; it holds the sixth of the 11
    // values.
    while (last - first + 1 >= 3) {
        if (l < f) {
            f -= l;
            l = table[--last].Count;
        } else if (l == f) {
            f = table[++first].Count;
            l = table[--last].Count;
        } else {
            l -= f;
            f = table[++first].Count;
        }
    }
    // With two classes left the larger remainder decides, and a tie goes to the upper class.
    if (last > first)
        return Centre(f > l ? table[first] : table[last]);
    return Centre(table[first]);
}

// The meaning of the result depends on the mode: a percentage in mode 1, a median on the x axis in
// mode 10, and the median of the whole distribution otherwise.
double CProviderDensityAmplitude::GetValueAtCursor(ICCursor* cursor) {
    if (!cursor)
        return 0.0;
    const double position = cursor->GetPosition();
    switch (cursor->GetMode()) {
    case 1:
        return PercentAt(position);
    case 10:
        return GetMedianInRange(position, position + BandWidthOf(cursor));
    default:
        return GetMedian();
    }
}

bool CProviderDensityAmplitude::SnapPoint(double* x, double* y, int flag) {
    if (!x || !y || !flag)
        return false;
    // x is snapped first, so that the percentage is read at a class centre and not on an edge
    // shared by two classes.
    SnapToClassCentre(*x);
    *y = PercentAt(*x);
    return true;
}

// --- cursor bar sums ---

double CProvideDensityLine::CountInCursorBins(ICCursor* cursor) {
    return CountClassesInCursorRange(this, cursor);
}

double CProvideDensityLine::TotalBinCount() {
    return GetTotalClassCount(this);
}

// In mode 1 the band has no width, so a cursor on a class centre counts that class. In mode 10,
// position 6 and spacing 6 cover 6 to 12 and add up the classes 4 to 8 and 8 to 16 in full,
// without splitting counts at the band's ends.
double CountClassesInCursorRange(CProvideDensityLine* provider, ICCursor* cursor) {
    if (!provider || !cursor)
        return 0.0;
    const int mode = cursor->GetMode();
    if (mode != 1 && mode != 10)
        return 0.0;
    const double a = cursor->GetPosition();
    const double b = mode == 10 ? a + BandWidthOf(cursor) : a;
    std::vector<DensityClass> classes;
    if (!provider->GetClasses(classes))
        return 0.0;
    double sum = 0.0;
    for (const DensityClass& c : classes) {
        if (Overlaps(c, a, b))
            sum += c.Count;
    }
    return sum;
}

// Sums the same table as CountClassesInCursorRange, which makes the two results fit together as a
// share. Without a provider or classes the total is 0, which PercentOfTotalText shows as dashes.
double GetTotalClassCount(CProvideDensityLine* provider) {
    std::vector<DensityClass> classes;
    if (!provider || !provider->GetClasses(classes))
        return 0.0;
    double sum = 0.0;
    for (const DensityClass& c : classes)
        sum += c.Count;
    return sum;
}
