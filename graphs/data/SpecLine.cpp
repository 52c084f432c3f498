/*
 * Presents one spectrum record to the graph as a line: its axis, texts, speed and order
 * conversions, movable labels, and the load that fills the record's amplitude, phase and flag
 * lines. Speeds and frequencies come from the record in Hz and the x unit code picks their
 * scaling, so start, spacing and marker conversions must agree on the codes. Labels are built
 * lazily: marking them dirty makes the next read rebuild them, while edits change the list and
 * then save it. LabelWorkLock spans a whole rebuild or edit and is taken before LabelLock, which
 * guards the list itself.
 */
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecLineMath.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/RecordLabels.h"
#include "graphs/data/RecordLineCommon.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandQueries.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The second position value of a marker: the sideband spacing of a spectrum cursor, the range
// end of a time cursor.
double MarkerWidth(ICCursor* marker) {
    // The runtime type of the cursor decides what its second value means. A cursor of neither
    // type, or a null one, has no width and gives 0.
    if (auto* dynamic = dynamic_cast<CCursorDynamic*>(marker))
        return dynamic->GetSpacing();
    if (auto* stat = dynamic_cast<CCursorStatic*>(marker))
        return stat->GetRangeEnd();
    return 0.0;
}

// DBL_MAX stands for an unknown speed, so it is refused together with zero and negatives; NaN
// fails the comparisons too. Zero must fail here because the order conversions divide by the
// speed, although SpeedIn lets a standstill through as a value to show.
bool ValidSpeed(double s) {
    return s > 0 && s < DBL_MAX;
}

// FILETIME keeps its 64-bit count as two 32-bit halves, so ticks 0x100000002 become low 2 and high
// 1.
FILETIME TicksToFileTime(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = uint32_t(ticks & 0xffffffffu);
    ft.dwHighDateTime = uint32_t(ticks >> 32);
    return ft;
}

QString SystemTimeTextMs(uint64_t ticks) {
    SYSTEMTIME st{};
    // Ticks that have no calendar form give an empty text rather than the zeroed date in st.
    if (!platform::FileTimeToSystemTime(TicksToFileTime(ticks), st))
        return QString();
    return FormatSystemTime(st, true);
}

// The cells of the buffer's cell entries; a missing entry or cell gives null in its place.
std::vector<CDataCell*> BufferCells(CBuffer_Spec* buffer) {
    std::vector<CDataCell*> cells;
    GraphParams* params = buffer ? buffer->GetParams() : nullptr;
    I_Db* db = buffer ? buffer->GetDb() : nullptr;
    if (!params)
        return cells;
    // Held across the count and the indexing, so the entry list cannot shrink between the two.
    std::lock_guard<QRecursiveMutex> lock(params->Cells.GetLock());
    for (int i = 0; i < params->Cells.GetCount(); ++i) {
        SDSDCRec* rec = params->Cells[i];
        cells.push_back(rec && db ? db->FindCell(rec->DataCellId) : nullptr);
    }
    return cells;
}

// No buffer or no parameters counts as 0, so a line without them takes the single-cell path
// wherever the count is compared with 1.
int CellEntryCount(CBuffer_Spec* buffer) {
    GraphParams* params = buffer ? buffer->GetParams() : nullptr;
    return params ? params->Cells.GetCount() : 0;
}

} // namespace

// --- x unit codes and position conversions ---

bool SpecXUnitFactor(int32_t code, double speedHz, double& factor) {
    // Cleared first, so a refused code or an unusable speed leaves 0 and not the caller's old
    // value. The factor goes from Hz, or seconds for code 6, to the axis: 50 Hz becomes 3000 under
    // code 2, and under code 5 with a speed of 25 Hz it becomes order 2.
    factor = 0.0;
    switch (code) {
    case 1:
    case 3:
        factor = 1.0;
        return true;
    case 2:
    case 4:
        factor = 60.0;
        return true;
    case 5:
        if (!ValidSpeed(speedHz))
            return false;
        factor = 1.0 / speedHz;
        return true;
    case 6:
        factor = 1000.0;
        return true;
    default:
        return false;
    }
}

// Code 5, the order axis, has no physical unit and comes back undefined like an unknown code. A
// caller that must tell the two apart has to test for 5 itself, as GetXUnitText does.
k220::PhysicalUnit SpecXUnitOfCode(int32_t code) {
    if (code == 6)
        return k220::UnitMillisecond;
    return code >= 1 && code <= 4 ? MakeStandardUnit(code) : k220::PhysicalUnit{};
}

// --- construction ---

CProvideSpecLine::CProvideSpecLine(CRecSpec* record) : Record(record) {
    // Registers this line as a user of the record; the destructor takes the registration back
    // under the same null test, so the two stay paired.
    if (Record)
        Record->AddUser(this);
}

CProvideSpecLine::~CProvideSpecLine() {
    // The labels go while the line is still registered with its record, since they were created
    // with a pointer to this line.
    ClearLabels();
    if (Record)
        Record->RemoveUser(this);
}

CBuffer_Spec* CProvideSpecLine::GetBuffer() const {
    return Record ? Record->GetBuffer() : nullptr;
}

GraphView* CProvideSpecLine::GetView() const {
    CBuffer_Spec* buffer = GetBuffer();
    return buffer ? buffer->GetGraphView() : nullptr;
}

int32_t CProvideSpecLine::GetXUnitCode() const {
    CBuffer_Spec* buffer = GetBuffer();
    // Without a buffer the code comes from the global unit settings, so axis queries still work
    // for a line that stands alone.
    return buffer ? buffer->GetXUnitCode() : ClassifyGlobalUnitQuantity();
}

CDataCell* CProvideSpecLine::GetDataCell() {
    return Record ? Record->GetDataCell() : nullptr;
}

// --- x axis ---

bool CProvideSpecLine::GetXStart(double& start) {
    start = 0.0;
    if (!Record)
        return true;
    // Zoom is the position of the first spectral line in Hz. It is scaled by the same factors as
    // the spacing in GetXSpacing; if the two differed, the lines would be drawn at the wrong
    // positions. A start of 10 Hz reads 600 under codes 2 and 4.
    const double zoom = Record->GetZoom();
    const double speed = Record->GetSpeed();
    switch (GetXUnitCode()) {
    case 2:
    case 4:
        start = zoom * 60.0;
        break;
    case 5:
        start = speed == 0.0 ? 0.0 : zoom / speed;
        break;
    case 6:
        start = zoom * 1000.0;
        break;
    default:
        start = zoom;
        break;
    }
    return true;
}

bool CProvideSpecLine::GetXSpacing(double& spacing) {
    spacing = 0.0;
    const int32_t code = GetXUnitCode();
    const double step = Record ? Record->GetDataStep() : 0.0;
    switch (code) {
    case 1:
    case 3:
        spacing = step;
        return true;
    case 2:
    case 4:
        spacing = step * 60.0;
        return true;
    case 5: {
        const double speed = Record ? Record->GetSpeed() : 0.0;
        // An order axis without a positive speed keeps spacing 0 and still reports success, so a
        // caller that divides by the spacing has to test it first.
        if (speed > 0)
            spacing = step / speed;
        return true;
    }
    case 6:
        spacing = step * 1000.0;
        return true;
    default:
        return false;
    }
}

bool CProvideSpecLine::GetXRange(CScale& scale) {
    double spacing = 0.0;
    if (!GetXSpacing(spacing))
        return false;
    double start = 0.0;
    GetXStart(start);
    const int32_t n = Record ? Record->GetDataLength() : 0;
    // The last line sits n - 1 steps after the first: with start 0, spacing 0.5 and 801 lines the
    // range is 0 to 400.
    scale.SetRange(start, start + double(n - 1) * spacing);
    return true;
}

bool CProvideSpecLine::SnapX(const CScale& scale, double& x) {
    double spacing = 0.0;
    GetXSpacing(spacing);
    x = SnapToLineSpacing(x, spacing, scale.GetFrom(), scale.GetMax());
    return true;
}

QString CProvideSpecLine::GetXUnitText() {
    const int32_t code = GetXUnitCode();
    // Orders are handled first because SpecXUnitOfCode has no unit to offer for code 5.
    if (code == 5)
        return g_strUnits.xOrd;
    if (code >= 1 && code <= 6)
        return UnitToText(SpecXUnitOfCode(code));
    return QString();
}

double CProvideSpecLine::GetSpacingHz() {
    return Record ? Record->GetDataStep() : 1.0;
}

double CProvideSpecLine::GetZoomHz() {
    return Record ? Record->GetZoom() : 0.0;
}

// --- texts ---

QString CProvideSpecLine::GetInfoText() {
    const double s = Record ? Record->GetSpeed() : DBL_MAX;
    if (!IsValidNonNegative(s))
        return QString();
    // No speed unit set reads as Hz, as the legend does: a bracket without a unit tells nothing.
    k220::PhysicalUnit U = g_UserGlobalSettings.Speed;
    if (k220::IsUnitUndefined(U))
        U = k220::UnitHz;
    double f = 1.0, o = 0.0;
    if (!k220::GetUnitConversion(k220::UnitHz, U, f, o)) {
        f = 1.0;
        o = 0.0;
    }
    // The speed s is in Hz and g is the same speed in the user's speed unit. When the conversion
    // is refused, f and o go back to 1 and 0 so that g is the plain Hz value.
    const double g = f * s + o;
    const int32_t code = GetXUnitCode();
    // Only codes 1 to 4 name a frequency unit in which a speed can be shown; an order or
    // millisecond axis leaves X undefined and the text then uses the speed unit alone. Otherwise
    // the axis unit leads and the speed unit follows in brackets: 25 Hz on a Hz axis with a
    // per-minute speed unit reads 25, then 1500 in brackets.
    const k220::PhysicalUnit X = code >= 1 && code <= 4 ? SpecXUnitOfCode(code) : k220::PhysicalUnit{};
    const QString L = g_strUnits.SpeedShort;
    QString text;
    if (k220::IsUnitUndefined(X) || k220::UnitsEqual(X, U)) {
        text = L + QStringLiteral(" ") + FormatValueText(g, 4) + QStringLiteral(" ") + UnitToText(U);
    } else {
        double fx = 1.0, ox = 0.0;
        if (!k220::GetUnitConversion(k220::UnitHz, X, fx, ox)) {
            fx = 1.0;
            ox = 0.0;
        }
        text = L + QStringLiteral(" ") + FormatValueText(fx * s + ox, 4) + QStringLiteral(" ") +
               UnitToText(X) + QStringLiteral(" (") + FormatValueText(g, 4) + QStringLiteral(" ") +
               UnitToText(U) + QStringLiteral(")");
    }
    QString linear;
    if (Record->GetLinearSpeedText(linear) && !text.isEmpty())
        text += QStringLiteral("; ") + linear;
    return text;
}

QString CProvideSpecLine::GetLegendText(bool noMilliseconds) {
    CDataCell* cell = GetDataCell();
    CBuffer_Spec* buffer = GetBuffer();
    if (IsMultiCell() && cell) {
        // The anchor is looked up from the cells of the whole buffer, so the same cell can get a
        // different legend when it is shown with other cells. Without an anchor the bare cell name
        // is used.
        I_DB_TreeItem* anchor = LegendAnchor(cell, BufferCells(buffer));
        if (anchor)
            return anchor->GetName() + QStringLiteral("\\") + cell->GetRelativePath(anchor);
        return cell->GetName() + QStringLiteral(";   ");
    }
    // With a single cell the lines differ by record, so the legend shows the quantity the records
    // are ordered by: time, position or speed. GetZValue switches on the same kind, and a new kind
    // has to be added to both.
    switch (GetRecordOrderKind(GetView(), true)) {
    case 1: {
        const uint64_t ticks = Record ? Record->GetHeader().Header.Time : 0;
        return noMilliseconds ? FormatFileTime(ticks) : FormatFileTimeMs(ticks);
    }
    case 2: {
        const int64_t position = Record ? Record->GetPosition() : -1;
        // The shown number is one-based, so position 0 reads 1. Refusing INT32_MAX and above keeps
        // position + 1 within the 32-bit cast below.
        if (position < 0 || position >= INT32_MAX)
            return QString();
        return FormatIntGrouped(int32_t(position + 1));
    }
    case 3: {
        k220::PhysicalUnit U = g_UserGlobalSettings.Speed;
        if (k220::IsUnitUndefined(U))
            U = k220::UnitHz;
        const double v = GetSpeedInUnit(U);
        if (!IsValidNonNegative(v))
            return QString();
        return FormatValueText(v, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + UnitToText(U);
    }
    default:
        return QString();
    }
}

QString CProvideSpecLine::GetCellPathText() {
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer)
        return QString();
    // The time text below belongs to view type 9; other views use the base class's path.
    if (buffer->GetViewType() != 9)
        return IProviderLine::GetCellPathText();
    const QString time = Record ? SystemTimeTextMs(Record->GetHeader().Header.Time) : QString();
    if (CellEntryCount(buffer) <= 1)
        return time;
    CDataCell* cell = GetDataCell();
    if (!cell)
        return QString();
    const QString path = GetTreeItemPath(cell, true);
    return Record ? path + QStringLiteral(" ") + time : path;
}

QString CProvideSpecLine::GetTimeText() {
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer || buffer->GetViewType() != 6)
        return QString();
    // Record needs no test here: GetBuffer reaches the buffer through Record, so a buffer that is
    // not null proves that the record is set.
    const QString time = FormatFileTimeMs(Record->GetHeader().Header.Time);
    if (CellEntryCount(buffer) <= 1)
        return time;
    CDataCell* cell = GetDataCell();
    if (!cell)
        return QString();
    return GetTreeItemPath(cell, true) + QStringLiteral("   ") + time;
}

QString CProvideSpecLine::GetValueUnitText() {
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer)
        return QString();
    // The record carries the unit its lines were last converted to, written at the end of
    // LoadSpecRecordLines. Until it has one, the buffer's display unit stands in.
    k220::PhysicalUnit unit = Record->GetValueUnit();
    if (k220::IsUnitUndefined(unit))
        unit = buffer->GetRecordValueUnit();
    return UnitWithDetectionText(unit, buffer->GetDetectionType());
}

bool CProvideSpecLine::GetConfirmTime(double& ms) {
    return RecordCellConfirmTime(GetBuffer() != nullptr, GetDataCell(), ms);
}

bool CProvideSpecLine::GetDbReference(double& reference) {
    CBuffer_Spec* buffer = GetBuffer();
    reference = k220::GetUnitReferenceValue(buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    return true;
}

// --- speeds and markers ---

namespace {
double SpeedIn(double speedHz, const k220::PhysicalUnit& unit) {
    // Written as a negated comparison so that NaN is caught as well; negative, infinite and
    // unknown speeds come back as DBL_MAX. Zero passes and is converted like any other speed.
    if (speedHz < 0 || !(speedHz < DBL_MAX))
        return DBL_MAX;
    double f = 1.0, o = 0.0;
    // A unit that Hz cannot be converted to leaves the speed in Hz rather than failing.
    if (!k220::GetUnitConversion(k220::UnitHz, unit, f, o)) {
        f = 1.0;
        o = 0.0;
    }
    return f * speedHz + o;
}
} // namespace

double CProvideSpecLine::GetSpeedInUnit(const k220::PhysicalUnit& unit) {
    return Record ? SpeedIn(Record->GetSpeed(), unit) : DBL_MAX;
}

double CProvideSpecLine::GetStoredSpeedInUnit(const k220::PhysicalUnit& unit) {
    return Record ? SpeedIn(Record->GetStoredSpeed(), unit) : DBL_MAX;
}

bool CProvideSpecLine::AxisToOrder(double value, double& order) {
    if (!GetBuffer())
        return false;
    const double b = GetSpeedInUnit(k220::UnitHz);
    // An order is a frequency divided by the speed, so without a usable speed there is none, and
    // order is left untouched.
    if (!ValidSpeed(b))
        return false;
    // Brings the axis value to code 1, which is Hz, in place, before the division: 100 Hz at a
    // speed of 50 Hz is order 2. A refused conversion sets order to DBL_MAX, unlike the two
    // earlier returns.
    if (!ConvertValueBetweenUnits(&value, GetXUnitCode(), 1, b)) {
        order = DBL_MAX;
        return false;
    }
    order = value / b;
    return true;
}

bool CProvideSpecLine::AxisToFrequency(double value, double& hz) {
    if (!GetBuffer())
        return false;
    // The inverse of the factors in SpecXUnitFactor: 3000 under code 2 gives 50, and order 2 at 25
    // Hz gives 50. On a millisecond axis the result is in seconds, not Hz.
    switch (GetXUnitCode()) {
    case 2:
    case 4:
        hz = value / 60.0;
        return true;
    case 5: {
        const double b = GetSpeedInUnit(k220::UnitHz);
        if (!ValidSpeed(b))
            return false;
        hz = value * b;
        return true;
    }
    case 6:
        hz = value / 1000.0;
        return true;
    default:
        hz = value;
        return true;
    }
}

bool CProvideSpecLine::GetOrderAtMarker(ICCursor* marker, double& order) {
    return marker && AxisToOrder(marker->GetPosition(), order);
}

bool CProvideSpecLine::GetWidthOrderAtMarker(ICCursor* marker, double& order) {
    // The width goes through the same conversion as a position, with no start offset removed. That
    // suits both kinds of cursor, because a sideband spacing is a plain distance from zero and a
    // range end is itself a position.
    return marker && AxisToOrder(MarkerWidth(marker), order);
}

bool CProvideSpecLine::MarkerToFrequency(ICCursor* marker, double& hz) {
    return marker && AxisToFrequency(marker->GetPosition(), hz);
}

bool CProvideSpecLine::WidthToFrequency(ICCursor* marker, double& hz) {
    return marker && AxisToFrequency(MarkerWidth(marker), hz);
}

// --- record queries ---

bool CProvideSpecLine::GetZValue(double& z) {
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    // With several cells the depth axis spreads the cells and not their records, so the lines of
    // one cell share a z value.
    if (IsMultiCell()) {
        z = vector ? double(vector->GetCellPosition()) : 0.0;
        return true;
    }
    switch (GetRecordOrderKind(GetView(), true)) {
    case 2:
        z = Record ? double(Record->GetPosition()) : 0.0;
        break;
    case 3:
        z = Record ? Record->GetSpeed() : 0.0;
        break;
    default:
        z = Record ? Record->GetTime() : 0.0;
        break;
    }
    return true;
}

bool CProvideSpecLine::IsActiveRecord() {
    CBuffer_Spec* buffer = GetBuffer();
    CSpecRecVector* active = buffer ? buffer->GetActiveVector() : nullptr;
    // Two conditions have to hold: the record is its vector's current one, and that vector is the
    // active one of the buffer.
    return active && Record && active->GetCurrentRecord() == Record;
}

bool CProvideSpecLine::MakeActiveRecord() {
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    // The vector is activated first, and the record is made current only if that succeeded, so a
    // failed activation does not move the vector's current record.
    return ActivateRecordVector(GetBuffer(), vector) && vector->SetCurrentRecord(Record);
}

bool CProvideSpecLine::IsMultiCell() {
    return CellEntryCount(GetBuffer()) > 1;
}

bool CProvideSpecLine::HidesDemodDc() {
    CBuffer_Spec* buffer = GetBuffer();
    CSpecRecVector* active = buffer ? buffer->GetActiveVector() : nullptr;
    // The active vector's cell decides, not this line's own cell.
    CDataCell* cell = active ? active->GetCell() : nullptr;
    return cell && cell->IsEnvelope() && g_UserGlobalSettings.ShowDemodDC == 0;
}

// --- labels ---

void CProvideSpecLine::ClearLabels() {
    // LabelLock is recursive, which lets RebuildLabels call this while it already holds the lock.
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    for (CMovableLabel* label : Labels)
        delete label;
    Labels.clear();
}

void CProvideSpecLine::MarkLabelsDirty() {
    // Sets the flag and nothing more; the rebuild happens at the next GetLabelList or
    // GetActiveLabelId.
    LabelsDirty = 1;
}

bool CProvideSpecLine::ShowsStoredLabels() const {
    const GraphView* view = GetView();
    // A negative value in the view means it has no choice of its own and the global setting
    // applies; 0 hides and a positive value shows.
    if (view && view->DisplayUserLabel >= 0)
        return view->DisplayUserLabel != 0;
    return g_UserGlobalSettings.DisplayUserLabel != 0;
}

bool CProvideSpecLine::RebuildLabels(int arg) {
    // Keeps other rebuilds and edits out for the whole run. LabelLock is taken just for the short
    // list changes, so the database read below does not hold up code that needs the list alone.
    // Taking the two locks in the opposite order elsewhere could deadlock.
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        ClearLabels();
        LabelsLoaded = false;
        DroppedLabelIds.clear();
        // Until a rebuild succeeds the next read tries again.
        LabelsDirty = 1;
    }
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!buffer || !Record || !cell)
        return false;
    const int D = buffer->GetLabelDisplayMode();
    if (D == 2) {
        if (BuildBearingLabels())
            RaiseActiveBearingLabels();
    } else if (D >= 3 && D <= 10) {
        BuildModeLabels(D, arg);
    }
    // The leading colons name the label collection type; inside this class plain Labels is the
    // member list.
    std::unique_ptr<::Labels> cellLabels = cell->CloneLabels();
    auto recordLabels = std::make_unique<::Labels>();
    const bool shown = ShowsStoredLabels();
    // When stored labels are hidden, recordLabels stays empty and the database is not asked. A
    // failed read returns early with LabelsDirty still set, so the next access tries again.
    if (shown) {
        I_Db* db = cell->GetDb();
        if (!db || !db->ReadLabels(cell, Record->GetId(), recordLabels.get()))
            return false;
    }
    const RecordLabelLine line = DescribeLabelLine();
    // The stored labels are made into a list of their own (they read the line's values), then
    // put into the line's list.
    std::vector<CMovableLabel*> stored;
    if (cellLabels)
        CreateLabelsFromXml(cellLabels.get(), &stored, this, line.DisplayXCode, line.DisplayYUnit, line.SpeedHz,
                            line.LineType, line.YAxisType);
    CreateLabelsFromXml(recordLabels.get(), &stored, this, line.DisplayXCode, line.DisplayYUnit, line.SpeedHz,
                        line.LineType, line.YAxisType);
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    Labels.insert(Labels.end(), stored.begin(), stored.end());
    LabelsDirty = 0;
    // Remembers whether the record's stored labels were really read. SaveLabels depends on it to
    // tell a label that was deleted from one that was merely hidden.
    LabelsLoaded = shown;
    return true;
}

std::vector<CMovableLabel*>* CProvideSpecLine::GetLabelList() {
    if (LabelsDirty)
        RebuildLabels(0);
    return &Labels;
}

QString CProvideSpecLine::GetActiveLabelId() {
    CBuffer_Spec* buffer = GetBuffer();
    if (!buffer)
        return QString();
    if (LabelsDirty)
        RebuildLabels(0);
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    // The vector's own choice comes first; the view's label is a fallback for a single cell, since
    // with several cells it could belong to another line. Either is accepted only if a label with
    // that identity is in this line's list.
    QString t = vector ? vector->GetActiveLabelId() : QString();
    if (t.isEmpty() && CellEntryCount(buffer) <= 1 && GetView())
        t = GetView()->ActivBearingLbl;
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    if (!t.isEmpty()) {
        for (CMovableLabel* label : Labels)
            if (label && label->m_Identity == t)
                return t;
    }
    // Searched from the end, so the placed label added last wins when there are several.
    for (auto it = Labels.rbegin(); it != Labels.rend(); ++it)
        if (*it && (*it)->m_LabelType == CMovableLabel::kPlacedLabel)
            return (*it)->m_Identity;
    return QString();
}

bool CProvideSpecLine::AddLabel(const QString& text, double dx, double dy, int userAnchor, double x,
                                double y) {
    // SaveLabels takes this lock again on the same thread, which works because the mutex is
    // recursive. Holding it here keeps a rebuild from clearing the list between the insertion and
    // the save.
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    auto* label = new CMovableLabelDyn(this);
    label->Setup(CreateGuidString(), text, dx, dy, x, y, userAnchor ? 1 : 2, CMovableLabel::kUserLabel,
                 GetValueKind());
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        Labels.push_back(label);
    }
    SaveLabels();
    return true;
}

bool CProvideSpecLine::SetLabelText(CMovableLabel* label, const QString& text, int userAnchor) {
    if (!label)
        return false;
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        // The caller's pointer may come from before a rebuild that deleted the labels, so it is
        // looked up in the list by address before it is used.
        if (std::find(Labels.begin(), Labels.end(), label) != Labels.end())
            label->SetText(text, userAnchor ? 1 : 2);
    }
    SaveLabels();
    return true;
}

bool CProvideSpecLine::DeleteLabel(CMovableLabel* label) {
    if (!label)
        return false;
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        auto it = std::find(Labels.begin(), Labels.end(), label);
        if (it != Labels.end()) {
            Labels.erase(it);
            // The identity is copied before the label is deleted. It is noted for user labels
            // alone, so that SaveLabels can remove their stored copy even when the stored labels
            // were not loaded.
            if (label->m_LabelType == CMovableLabel::kUserLabel)
                DroppedLabelIds.push_back(label->m_Identity);
            delete label;
        }
    }
    SaveLabels();
    return true;
}

bool CProvideSpecLine::DeleteUserLabels() {
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        // Runs from the last index down to 0, so erasing an entry moves just those already
        // visited. With three labels the order is 2, 1, 0.
        for (size_t i = Labels.size(); i-- > 0;) {
            if (Labels[i] && Labels[i]->m_LabelType == CMovableLabel::kUserLabel) {
                DroppedLabelIds.push_back(Labels[i]->m_Identity);
                delete Labels[i];
                Labels.erase(Labels.begin() + std::ptrdiff_t(i));
            }
        }
    }
    SaveLabels();
    return true;
}

int CProvideSpecLine::SaveLabels() {
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!buffer || !Record || !cell)
        return 0;
    RecordLabelLine line = DescribeLabelLine();
    // The database writes read the list; nothing below calls into the buffer or the record.
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    // Stored labels the line never read (hidden ones) must survive a save of those it shows;
    // labels it held and the user deleted go all the same.
    if (!LabelsLoaded && !DroppedLabelIds.empty() && !RemoveDroppedLabels(line))
        return 0;
    // Reached when the removal succeeded or was not needed. A failed removal returns above with
    // the identities kept, so the next save tries them again.
    DroppedLabelIds.clear();
    return SaveRecordLabels(line, LabelsLoaded) ? 1 : 0;
}

bool CProvideSpecLine::RemoveDroppedLabels(const RecordLabelLine& line) {
    return RemoveStoredRecordLabels(line, DroppedLabelIds);
}

// The result points at the member list instead of copying it, so a caller that reads labels
// through it has to hold LabelLock, as SaveLabels does.
RecordLabelLine CProvideSpecLine::DescribeLabelLine() {
    CBuffer_Spec* buffer = GetBuffer();
    RecordLabelLine line =
        DescribeRecordLabelLine(GetDataCell(), Record ? Record->GetId() : 0, GetValueKind(), &Labels, this,
                                buffer ? buffer->GetRecordValueUnit() : k220::PhysicalUnit{});
    line.DisplayXCode = GetXUnitCode();
    line.YAxisType = GetAxisYType(GetView());
    line.SpeedHz = Record ? Record->GetSpeed() : 0.0;
    return line;
}

// --- data ---

bool CProvideSpecLine::LoadData() {
    return LoadSpecRecordLines(Record);
}

namespace {

// The amplitude scaling of one load: factor k with integration order m.
struct LineScaling {
    // While false, Apply and ShiftPhase return their input unchanged, which is the case when the
    // stored unit and detection are already the ones to show.
    bool active = false;
    double k = 1.0;
    int m = 0;
    double step = 0.0;
    double zoom = 0.0;
    double phaseShift = 0.0;

    double Apply(double v, int32_t j) const {
        if (!active)
            return v;
        // The angular frequency of line j, zoom included. A positive m divides by it once or
        // twice, which integrates, and a negative m multiplies, which differentiates. With step
        // 0.5, zoom 0 and j 10 the frequency is 5 Hz and w about 31.4, so an amplitude of 31.4
        // with k 1 and m 1 becomes about 1.
        const double w = kTwoPi * (double(j) * step + zoom);
        switch (m) {
        case 1:
            // A line at 0 Hz has no finite integral and is set to 0 instead of being divided by
            // zero.
            return w > 0 ? v * k / w : 0.0;
        case 2:
            return w > 0 ? v * k / (w * w) : 0.0;
        case -1:
            return v * k * w;
        case -2:
            return v * k * w * w;
        default:
            return v * k;
        }
    }
    double ShiftPhase(double degrees) const {
        if (!active || m == 0)
            return degrees;
        return NormalizeAngle360(degrees + phaseShift);
    }
};

struct DecibelScaling {
    bool active = false;
    double ref = 0.0;
    double Apply(double v) const {
        // Zero is passed through because its logarithm would be minus infinity. The quotient is
        // tested again below, since a tiny v over a large ref can underflow to 0. With ref 0.001,
        // a value of 1 gives 60 dB.
        if (!active || v == 0.0)
            return v;
        const double q = v / ref;
        if (q == 0.0)
            return v;
        return 20.0 * std::log10(q);
    }
};

// The unit scaling must come before the decibels, because the reference belongs to the shown unit.
// The scaled value passes through float first, so the logarithm works on the value a linear axis
// would show.
float Convert(double v, int32_t j, const LineScaling& scale, const DecibelScaling& db) {
    return DoubleToFloatSafe(db.Apply(double(DoubleToFloatSafe(scale.Apply(v, j)))));
}

// Asks for at least one element, because malloc of zero bytes may return null. The callers pass
// the block to SetData and do not free it themselves.
template <class T> T* MallocArray(size_t n) {
    return static_cast<T*>(std::malloc(std::max<size_t>(n, 1) * sizeof(T)));
}

} // namespace

bool LoadSpecRecordLines(CRecSpec* record) {
    if (!record)
        return false;
    auto* cell = dynamic_cast<CDataCellDynamic*>(record->GetDataCell());
    CBuffer_Spec* buffer = record->GetBuffer();
    if (!cell)
        return false;
    // The buffer's settings are read before the record lock: the buffer lock goes first.
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit showUnit = buffer ? buffer->GetRecordValueUnit() : cellUnit;
    const int32_t detection = buffer ? buffer->GetDetectionType() : 1;
    std::lock_guard<std::recursive_mutex> recordLock(record->GetRecordLock());
    const DynRecordHeader& header = record->GetHeader().Header;
    // The data kind picks the stored layout: 1 has an amplitude and a phase per line, 2 has three
    // amplitudes and a phase, and other kinds have a plain value. The sample vector chosen here is
    // the one the later steps must read; the other two stay empty.
    const int32_t type = header.DataKind;
    const int32_t id = record->GetId();

    // One read by the stored layout.
    DynRecordHeader readHeader{};
    std::vector<DynSample> plain;
    std::vector<PhaseSample> phased;
    std::vector<SpecTripleSample> triple;
    bool ok = false;
    if (type == 1)
        ok = cell->LoadSpecPhaseRecord(id, readHeader, phased);
    else if (type == 2)
        ok = cell->LoadSpecTripleRecord(id, readHeader, triple);
    else
        ok = cell->LoadDynRecord(id, readHeader, plain);
    if (!ok)
        return false;
    const size_t n = type == 1 ? phased.size() : type == 2 ? triple.size() : plain.size();
    const int32_t count = int32_t(std::min<size_t>(n, size_t(INT32_MAX)));

    LineScaling scale;
    // With equal units and detection 1 the stored values are already right, so the scaling stays
    // inactive and the phases are not normalised by it either.
    if (!(k220::UnitsEqual(cellUnit, showUnit) && detection == 1)) {
        double k = 1.0, offset = 0.0;
        int32_t m = 0;
        if (k220::GetUnitConversionWithIntegration(cellUnit, showUnit, k, offset, m)) {
            // Detection 1 is RMS, as stored. The factors are the square root of two and twice
            // that, the ratios of a sine's peak and peak-to-peak value to its RMS value: an RMS of
            // 1 becomes 1.414 or 2.828.
            if (detection == 2)
                k *= 1.4142135623730951;
            else if (detection == 3)
                k *= 2.8284271247461903;
            scale.active = true;
            scale.k = k;
            scale.m = m;
            scale.step = header.DataStep;
            scale.zoom = header.Zoom;
            // Integrating a sine delays its phase by 90 degrees and differentiating advances it by
            // 90, once for each order in m. The sign turns round when the phase is counted against
            // the rotation.
            double shift = m == 1 ? -90.0 : m == 2 ? -180.0 : m == -1 ? 90.0 : m == -2 ? 180.0 : 0.0;
            if (IsPhaseAgainstRotation(header))
                shift = -shift;
            scale.phaseShift = shift;
        }
    }
    DecibelScaling db;
    const GraphView* view = buffer ? buffer->GetGraphView() : nullptr;
    const int32_t yType = GetAxisYType(view);
    if (yType == 3) {
        db.ref = k220::GetUnitReferenceValue(showUnit);
        // A reference of 0 leaves decibels off, which keeps the division in DecibelScaling from a
        // zero divisor.
        db.active = db.ref != 0.0;
    }

    // Amplitudes.
    if (type == 2) {
        std::vector<float> a(n), b(n), c(n);
        for (size_t j = 0; j < n; ++j) {
            a[j] = Convert(triple[j].amplitude, int32_t(j), scale, db);
            b[j] = Convert(triple[j].amplitude2, int32_t(j), scale, db);
            c[j] = Convert(triple[j].amplitude3, int32_t(j), scale, db);
        }
        CProviderSpecAmplitude* line = nullptr;
        if (record->GetAmplitudeProvider(line))
            line->FillConvertedLines(c.data(), count, detection, yType, 0);
        if (record->GetAmplitudeBProvider(line))
            line->FillConvertedLines(b.data(), count, detection, yType, 0);
        if (record->GetAmplitudeCProvider(line))
            line->FillConvertedLines(a.data(), count, detection, yType, 0);
    } else if (CProviderSpecAmplitude* main = nullptr;
               record->GetAmplitudeProvider(main) && main->GetBuffer()) {
        std::vector<float> values(n);
        for (size_t j = 0; j < n; ++j)
            values[j] = Convert(type == 1 ? phased[j].amplitude : plain[j].value, int32_t(j), scale, db);
        // The DC lines of an envelope stay out of its minimum and maximum.
        const int32_t skip = dynamic_cast<CDataCellEnvSpec*>(cell) ? g_UserGlobalSettings.EnvSpecIgnrLn : 0;
        main->FillConvertedLines(values.data(), count, detection, yType, skip);
    }

    // Phases.
    if (type == 1 || type == 2) {
        if (CProviderSpecPhase* phase = nullptr; record->GetPhaseProvider(phase)) {
            // Type 2 shows phases around zero, other types as a full turn. A raw 30 degrees
            // shifted by -90 is stored as -60 in the first form and 300 in the second. The type is
            // kept on the provider beside the data, as the numbers alone do not tell which form
            // they have.
            const int P = GetCurrentPhaseType(view);
            phase->LoadedPhaseType = P;
            float* block = MallocArray<float>(n);
            for (size_t j = 0; j < n; ++j) {
                const double raw = type == 1 ? phased[j].phase : triple[j].phase;
                const double shifted = scale.ShiftPhase(raw);
                block[j] =
                    DoubleToFloatSafe(P == 2 ? NormalizeAngle180(shifted) : NormalizeAngle360(shifted));
            }
            phase->SetData(block, n * sizeof(float));
        }
    }

    // Flags, handed on unchanged.
    if (CProvideSpecLineFlag* flags = nullptr;
        record->GetFlagProvider(flags) && flags->Record && flags->Record->GetBuffer()) {
        auto* block = MallocArray<uint8_t>(n);
        for (size_t j = 0; j < n; ++j)
            block[j] = type == 1 ? phased[j].flag : type == 2 ? triple[j].flag : plain[j].flag;
        flags->SetData(block, n);
    }

    // Set last, so the earlier returns on a failed read leave the record's previous unit and
    // detection in place. GetValueUnitText reads this unit back for its text.
    record->SetValueUnit(showUnit);
    record->SetDetectionType(detection);
    return true;
}
