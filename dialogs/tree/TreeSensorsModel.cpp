// The sensor page's data: the edited points' working records, their common values, the option
// lists of the grid's cells, the read-back of the cells and the enabling of rows by sensor.
#include "dialogs/tree/TreeSensorsG3Dlg.h"

#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorText.h"
#include "online/t516/T516Unit.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

// INT_MAX - 1, one below the INT_MAX that stands for an unset angle, so a single integer list can
// offer "not set" and "various" side by side without the two being confused.
constexpr int32_t kVariousInt = SENSOR_VALUE_VARIOUS;

QString NoneText() {
    // Doubles as display text and as a value: the direction text cells and the offset list show
    // it, and GetDirectionTextValue compares against it to recognise an empty direction.
    return g_strCommon.None;
}

// The record's value of one field, as a functor over a point.
template <typename T> using PointField = T (*)(const PointSensorSettings&, int);

// The common value: none for no points, various when they differ (or, where mixed presence
// counts, when only some have a sensor), else the first point's.
template <typename T, typename Eq>
bool CommonValue(const std::vector<PointSensorSettings>& points, bool mixed, int axis,
                 T (*field)(const PointSensorSettings&, int), Eq equal, const T& none, const T& various,
                 T& out) {
    // The empty test comes first because points.front() below needs at least one element. The two
    // false results can be told apart only by the value written to out: none here, various further
    // down.
    if (points.empty()) {
        out = none;
        return false;
    }
    // Equal numbers do not count as agreement when some points have no sensor, since such a point
    // carries only default values. The axis is not read at all in this case.
    if (mixed) {
        out = various;
        return false;
    }
    // Comparing with the first point alone is enough to find a disagreement. A single point skips
    // the loop and agrees with itself.
    const T first = field(points.front(), axis);
    for (size_t i = 1; i < points.size(); ++i) {
        if (!equal(field(points[i], axis), first)) {
            out = various;
            return false;
        }
    }
    out = first;
    return true;
}

// Exact comparison, also for doubles: sensitivities of 100.0 and 100.0001 count as different. The
// template arguments have to be spelled out where it is passed as the equality function.
template <typename T> bool Same(const T& a, const T& b) {
    return a == b;
}
bool SameUnit(const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
    return !k220::UnitsDiffer(a, b);
}

// There is no range check, so the axis must be 0-based and below the dimension the point was
// loaded with. LoadPointSensorSettings pushes exactly that many axes. Callers whose axis may be
// out of range go through AxisField instead.
const AxisSensorSettings& AxisOf(const PointSensorSettings& p, int axis) {
    return p.axes[size_t(axis)];
}

// A list of fixed options with one selection: the selection is the first point's value; when
// the points differ the various option goes first and is selected.
template <typename Option, typename T>
bool FillFixedList(const std::vector<PointSensorSettings>& points, bool mixed, int axis,
                   T (*field)(const PointSensorSettings&, int), std::vector<Option>&& standard,
                   const Option& variousOption, const T& variousValue, const T& none,
                   std::vector<Option>& options, T& value) {
    // Without points the options stay as they were passed in and only the value is set, so a
    // caller must be prepared for a list that does not offer it.
    if (points.empty()) {
        value = none;
        return false;
    }
    // Appends instead of replacing, so entries already in the list are kept. FillChannelSelection
    // depends on this: it passes no standard options and works on a list of channels.
    options.insert(options.end(), standard.begin(), standard.end());
    T common{};
    const bool agreed = CommonValue(points, mixed, axis, field, Same<T>, none, variousValue, common);
    value = agreed ? common : variousValue;
    // Example: two points with ICP 0 and 1 give the list various, off, on and the starting value
    // 0x7FFFFFFE. With 1 and 1 the list is off, on, the value is 1 and the result is true.
    if (!agreed)
        options.insert(options.begin(), variousOption);
    return agreed;
}

// A list that grows by the points' values: the standard options, then every other point's
// value not offered yet; when the points differ, the first point's value right after the
// standard options (when not offered yet) and the various option first.
template <typename Option, typename T, typename MakeOption, typename HasValue, typename Counts>
bool FillGrowingList(const std::vector<PointSensorSettings>& points, bool mixed, int axis,
                     T (*field)(const PointSensorSettings&, int), const std::vector<Option>& standard,
                     MakeOption makeOption, HasValue hasValue, Counts counts, const Option& variousOption,
                     const T& variousValue, std::vector<Option>& options, T& value) {
    // Neither options nor value is touched here. The angle, settling and direction text fillers
    // set their own default before calling; the sensitivity and offset fillers do not, so there
    // the caller's value stays.
    if (points.empty())
        return false;
    // The insertion position computed further down counts from the start of the list, so options
    // must be empty on entry for the first point's value to land right behind the standard ones.
    options.insert(options.end(), standard.begin(), standard.end());
    const T first = field(points.front(), axis);
    value = first;
    bool differ = false;
    for (size_t i = 1; i < points.size(); ++i) {
        const T other = field(points[i], axis);
        // A value that does not count neither makes the points differ nor gets an option. Only the
        // offset filler uses this, to pass over unset offsets.
        if (!counts(other) || other == first)
            continue;
        differ = true;
        if (!hasValue(options, other))
            options.push_back(makeOption(other));
    }
    // When the points agree, their value is handed back through value alone; it is not added to
    // the options even if the standard ones lack it.
    if (!differ && !mixed)
        return true;
    // Has to run before the various option goes in, which would shift the position by one. Example
    // with angles 30 and 60: the seven standard entries are followed by 60, then 30 is inserted at
    // index 7, giving the standard ones, 30, 60, and finally various in front.
    if (counts(first) && !hasValue(options, first))
        options.insert(options.begin() + ptrdiff_t(standard.size()), makeOption(first));
    options.insert(options.begin(), variousOption);
    value = variousValue;
    return false;
}

// Builds the "already offered" test from a pointer to the option's value member, so one filler
// serves option types whose value is called value or text. The comparison is exact.
template <typename Option, typename T> auto HasValueOf(T Option::*member) {
    return [member](const std::vector<Option>& list, const T& v) {
        return std::any_of(list.begin(), list.end(), [&](const Option& o) { return o.*member == v; });
    };
}

// The axis count of a library sensor: three for a wireless one, else by its dimension.
int32_t LibraryAxisCode(const SensorSettings& s) {
    // The result is a code one below the number of axes: 0 for one axis, 1 for two, 2 for three.
    // The sensitivity and offset lookups use it to decide whether a second and third value apply.
    return s.Type == 1 ? 2 : s.Dimension;
}

int32_t AngleOfRecord(double angle) {
    // The negated comparison also catches NaN, for which a plain "greater or equal" test would be
    // false and let the value reach the integer cast. Unset, NaN and out-of-range angles all
    // become INT_MAX. Others lose their fraction towards zero: -44.7 becomes -44.
    if (angle == DBL_MAX || !(std::fabs(angle) < 2147483647.0))
        return INT_MAX;
    return int32_t(std::trunc(angle));
}

} // namespace

// --- Working records ---

void InitAxisSensorSettings(AxisSensorSettings& axis) {
    axis = AxisSensorSettings();
}

void CopyAxisSensorSettings(AxisSensorSettings& to, const AxisSensorSettings& from) {
    to = from;
}

namespace {
template <typename T>
bool AxisField(const PointSensorSettings& p, int axis, T AxisSensorSettings::*member, T& out) {
    // Both limits are tested because they can disagree: a default-constructed record says
    // axisCount 1 while its axes vector is still empty. On failure out keeps its former value.
    if (axis < 0 || axis >= p.axisCount || size_t(axis) >= p.axes.size())
        return false;
    out = p.axes[size_t(axis)].*member;
    return true;
}
} // namespace

bool PointSensorSettings::GetAxisAngle(int axis, int32_t& out) const {
    return AxisField(*this, axis, &AxisSensorSettings::angle, out);
}
bool PointSensorSettings::GetAxisChannel(int axis, int32_t& out) const {
    return AxisField(*this, axis, &AxisSensorSettings::channel, out);
}
bool PointSensorSettings::GetAxisDirectionCode(int axis, int32_t& out) const {
    return AxisField(*this, axis, &AxisSensorSettings::directionCode, out);
}
bool PointSensorSettings::GetAxisWirelessAxis(int axis, int32_t& out) const {
    return AxisField(*this, axis, &AxisSensorSettings::wirelessAxis, out);
}

bool PointSensorSettings::SameSettings(const PointSensorSettings& other) const {
    // The vector sizes are compared here so that the loop below can index other.axes with the same
    // i. Neither item nor inheritedFrom takes part, so two different tree points can have the same
    // settings.
    if (axisCount != other.axisCount || sensorId != other.sensorId || icp != other.icp ||
        settling != other.settling || onlineUnitGuid != other.onlineUnitGuid ||
        onlineEnabled != other.onlineEnabled || sensorType != other.sensorType ||
        axes.size() != other.axes.size())
        return false;
    for (size_t i = 0; i < axes.size(); ++i) {
        const AxisSensorSettings& a = axes[i];
        const AxisSensorSettings& b = other.axes[i];
        // Doubles are compared exactly, while units go through UnitsDiffer, the same test the
        // common-value and option code uses.
        if (a.sensorId != b.sensorId || a.sensitivity != b.sensitivity || a.offset != b.offset ||
            k220::UnitsDiffer(a.unit, b.unit) || a.angle != b.angle || a.channel != b.channel)
            return false;
    }
    return true;
}

bool LoadPointSensorSettings(CBranch* item, int dimension, PointSensorSettings& out) {
    // The dimension is used as an index into kFirstIndex and as a record count, so anything
    // outside 1..3 has to be turned away before that. out is left untouched on this path.
    if (!item || dimension < 1 || dimension > 3)
        return false;
    // The array is initialised in full before the read because the result of the read is not
    // checked.
    ChannelSensorRec records[kChannelSensorCount];
    for (ChannelSensorRec& r : records)
        InitChannelSensor(r);
    ResetChannelSensors6(records);
    // A failed read leaves the defaults, which the page then shows.
    item->GetChannelSensors(records, false);

    static constexpr int kFirstIndex[] = {0, 1, 3};
    // The records lie one after another by dimension: index 0 for one axis, 1 and 2 for two axes,
    // 3 to 5 for three. Dimension 2, for example, gives first = 1 and copies records 1 and 2 into
    // own.
    const int first = kFirstIndex[dimension - 1];
    std::vector<ChannelSensorRec> own(records + first, records + first + dimension);

    // Clears whatever an earlier use left in the record, including the online unit fields. That is
    // why LoadPoints fills those fields only after this function has returned.
    out = PointSensorSettings();
    out.item = item;
    out.axisCount = dimension;
    // own keeps the point's stored records, while used is what the page shows. They stay equal
    // unless an inherited sensor replaces entries below.
    std::vector<ChannelSensorRec> used = own;
    // Any axis with a sensor of its own makes the point's own records count: two probes may
    // carry different sensors, and an axis without one then shows none.
    const bool hasOwn =
        std::any_of(own.begin(), own.end(), [](const ChannelSensorRec& r) { return r.SensorId != 0; });
    if (hasOwn) {
        // This is the first axis' id and may be 0 although another axis has a sensor: stored ids 0
        // and 7 give sensorId 0. Whoever asks whether the point has a sensor must therefore look
        // at the axes too, as HasMixedSensorPresence does.
        out.sensorId = own.front().SensorId;
        out.inheritedSensorId = -1;
    } else {
        I_TreeItem* source = nullptr;
        int foundCount = 0;
        // Each axis is looked up on its own through its record's tree position. All of them must
        // succeed with the same source, or none may succeed; both outcomes leave a point that can
        // be shown.
        for (int n = 0; n < dimension; ++n) {
            I_TreeItem* found = nullptr;
            ChannelSensorRec copy = own[size_t(n)];
            if (!FindInheritedChannelSensor(item, uint32_t(own[size_t(n)].TreePos), found, copy))
                continue;
            if (foundCount > 0 && found != source)
                return false; // the axes come from different ancestors
            source = found;
            ++foundCount;
            // An inherited sensor brings the ancestor's settings, but the measuring channel
            // remains the one stored at this point.
            if (found != item)
                copy.Channel = own[size_t(n)].Channel;
            used[size_t(n)] = copy;
        }
        // A partial find, such as two of three axes, cannot be shown as one inherited sensor, so
        // the point is refused.
        if (foundCount != 0 && foundCount != dimension)
            return false;
        out.sensorId = 0;
        // If the source is not a CBranch the cast gives null, and GetStartingSensorSelection then
        // starts at "none" instead of "inherited".
        out.inheritedFrom = foundCount ? dynamic_cast<CBranch*>(source) : nullptr;
        out.inheritedSensorId = foundCount ? used.front().SensorId : 0;
    }

    // Type, powering, settling, input and wireless id exist once per point on the page, so they
    // are taken from the first axis' record; the remaining values are read per axis in the loop
    // below.
    const SensorSettings& s0 = used.front().Sensor;
    out.sensorType = s0.Type;
    // Only powering code 1 counts as ICP on; other codes are shown as off.
    out.icp = s0.Powering == 1 ? 1 : 0;
    out.settling = s0.Settling;
    out.input = s0.Input;
    out.wirelessId = int32_t(GetSensorWirelessId(s0));
    out.axes.clear();
    for (int n = 0; n < dimension; ++n) {
        const ChannelSensorRec& r = used[size_t(n)];
        AxisSensorSettings axis;
        // Taken from own and not from used: with an inherited sensor the axis shows the ancestor's
        // values, yet its id stays 0, which is how the rest of the page knows that the axis stores
        // none itself.
        axis.sensorId = own[size_t(n)].SensorId;
        axis.sensorType = r.Sensor.Type;
        axis.sensitivity = r.Sensor.K;
        axis.offset = r.Sensor.Q;
        axis.unit = r.Sensor.Unit;
        axis.angle = AngleOfRecord(r.Angle);
        axis.directionText = r.Pos;
        int32_t code = 0;
        // The code stored with the sensor has priority. If there is none, it is derived from the
        // record's direction text.
        axis.directionCode = GetSensorDirection(r.Sensor, code) ? code : ParseSensorDirectionText(r.Pos);
        axis.channel = r.Channel;
        axis.wirelessAxis = int32_t(GetSensorWirelessAxis(r.Sensor, n));
        out.axes.push_back(axis);
    }
    return true;
}

// --- Program-wide texts and units ---

QString GetSensorVariousText() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

const k220::PhysicalUnit& GetVariousSensorUnit() {
    // The unit is built once, with the common text as it reads at that moment, and works as a
    // marker: cells are recognised as "various" by comparing their unit with this one through
    // UnitsDiffer.
    static const k220::PhysicalUnit unit = MakeCustomUnit(GetSensorVariousText());
    return unit;
}

std::vector<k220::PhysicalUnit> GetSensorUnitList() {
    std::vector<k220::PhysicalUnit> list;
    FillSensorUnitList(list);
    return list;
}

// --- The page's model ---

const DialogTemplate* TreeSensorsG3Dlg::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 441, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

TreeSensorsG3Dlg::TreeSensorsG3Dlg(I_Db* db, CTreeDlg* parent, const std::vector<CBranch*>& items,
                                   int dimension)
    : Dialog(Template(), nullptr), m_pDb(db), m_pParent(parent), m_Items(items), m_Dimension(dimension) {
    // Called only so that the shared unit comes into being now, while the page is being
    // constructed; the result is not needed here.
    GetVariousSensorUnit();
    // A snapshot taken at construction. Later changes to the database's sensors do not reach this
    // page, and without a database the library stays empty.
    if (m_pDb)
        m_Library = m_pDb->GetSensorsCopy();
}

TreeSensorsG3Dlg::~TreeSensorsG3Dlg() {
    // The page owns the grid. FindItem and SetRowEnabled test the pointer for null, so once it is
    // cleared they find nothing instead of reaching a deleted grid.
    delete m_pGrid;
    m_pGrid = nullptr;
}

void TreeSensorsG3Dlg::LoadPoints() {
    // Without a database the existing point list is kept as it is, not emptied.
    if (!m_pDb)
        return;
    m_Points.clear();
    for (CBranch* item : m_Items) {
        if (!item)
            continue;
        PointSensorSettings point;
        // Skipping points means that m_Points can be shorter than m_Items, so an index into one
        // must not be used for the other; the item pointer inside each point makes the link.
        if (!LoadPointSensorSettings(item, m_Dimension, point))
            continue;
        // The online unit and its enabling are kept by the tree item itself and not by the channel
        // records. They must be set after the load above, which resets the whole record.
        point.onlineUnitGuid = item->GetOnlineInstrumentGuid();
        point.onlineEnabled = item->IsEnabledInOnline();
        m_Points.push_back(std::move(point));
    }
}

int32_t TreeSensorsG3Dlg::GetStartingSensorSelection() const {
    return GetStartingSensorSelection(-1);
}

int32_t TreeSensorsG3Dlg::GetStartingSensorSelection(int axis) const {
    if (m_Points.empty())
        return SENSOR_VALUE_NONE;
    // Axis -1: the point's sensor, as its first record holds it.
    auto idOf = [axis](const PointSensorSettings& p) {
        // An axis the point does not have falls back to the point's own sensor id, the same as
        // axis -1.
        return axis >= 0 && size_t(axis) < p.axes.size() ? p.axes[size_t(axis)].sensorId : p.sensorId;
    };
    const int32_t first = idOf(m_Points.front());
    // Different ids give the list's own various marker, 0x7FFFFFFB. The general
    // SENSOR_VALUE_VARIOUS would not do, because in this list the same number means a user-defined
    // sensor.
    for (const PointSensorSettings& p : m_Points)
        if (idOf(p) != first)
            return SENSOR_LIST_VARIOUS;
    // The stored -1 is translated to the list's marker, and a positive id is a library sensor that
    // selects itself: ids 7 and 7 give 7, ids -1 and -1 give 0x7FFFFFFE, ids 7 and 9 have already
    // returned as various.
    if (first == -1)
        return SENSOR_LIST_USER;
    if (first > 0)
        return first;
    const CBranch* source = m_Points.front().inheritedFrom;
    // Here no point has a sensor of its own for the axis asked about. "Inherited" needs one common
    // source for all points. A point that has a sensor on another axis carries no source, so it
    // gives "none".
    for (const PointSensorSettings& p : m_Points)
        if (!p.inheritedFrom || p.inheritedFrom != source)
            return SENSOR_VALUE_NONE;
    return SENSOR_LIST_INHERITED;
}

bool TreeSensorsG3Dlg::HasMixedSensorPresence() const {
    // One point cannot be mixed, so a page for a single point shows its real values even when it
    // has no sensor.
    if (m_Points.size() < 2)
        return false;
    size_t without = 0;
    for (const PointSensorSettings& p : m_Points) {
        // A sensor counts whether it is the point's own, inherited, or present only on a later
        // axis. The last test is needed because sensorId reflects the first axis alone.
        const bool has = p.sensorId != 0 || p.inheritedFrom ||
                         std::any_of(p.axes.begin(), p.axes.end(),
                                     [](const AxisSensorSettings& a) { return a.sensorId != 0; });
        if (!has)
            ++without;
    }
    // True only when both kinds occur: one of three points without a sensor is mixed, three of
    // three is not. The common values and most option fillers then start on their various marker.
    return without > 0 && without < m_Points.size();
}

bool TreeSensorsG3Dlg::AxesCarryDifferentSensors() const {
    if (m_Dimension < 2)
        return false;
    return std::any_of(m_Points.begin(), m_Points.end(), [](const PointSensorSettings& p) {
        return std::any_of(p.axes.begin(), p.axes.end(), [&](const AxisSensorSettings& a) {
            // An axis without a sensor counts as different from one that has it: ids 7 and 0 give
            // true.
            return a.sensorId != p.axes.front().sensorId;
        });
    });
}

// --- Common values ---

namespace {
// These readers share one signature so that the common-value and list templates can take any of
// them as a plain function pointer. Those for one-value settings ignore the axis, and their
// callers pass 0.
int32_t FieldAngle(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).angle;
}
int32_t FieldDirectionCode(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).directionCode;
}
QString FieldDirectionText(const PointSensorSettings& p, int a) {
    const QString& text = AxisOf(p, a).directionText;
    // An empty text is replaced by the "none" text so that it matches the first standard option of
    // the direction list. GetDirectionTextValue turns it back into an empty string.
    return text.isEmpty() ? NoneText() : text;
}
double FieldSensitivity(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).sensitivity;
}
double FieldOffset(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).offset;
}
k220::PhysicalUnit FieldUnit(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).unit;
}
int32_t FieldChannel(const PointSensorSettings& p, int a) {
    // Channels are stored from 0 but offered from 1, as FillChannelOptions numbers them. A stored
    // 0 appears as 1, and GetChannelValue subtracts the one again.
    return AxisOf(p, a).channel + 1;
}
int32_t FieldWirelessAxis(const PointSensorSettings& p, int a) {
    return AxisOf(p, a).wirelessAxis;
}
int32_t FieldIcp(const PointSensorSettings& p, int) {
    return p.icp;
}
int32_t FieldInput(const PointSensorSettings& p, int) {
    return p.input;
}
int32_t FieldSettling(const PointSensorSettings& p, int) {
    return p.settling;
}
int32_t FieldSensorType(const PointSensorSettings& p, int) {
    return p.sensorType;
}
int32_t FieldWirelessId(const PointSensorSettings& p, int) {
    return p.wirelessId;
}
int32_t FieldOnlineEnabled(const PointSensorSettings& p, int) {
    // Any non-zero flag becomes 1 so that it matches the "yes" option and two points with
    // different non-zero values still agree.
    return p.onlineEnabled != 0 ? 1 : 0;
}
QString FieldOnlineUnit(const PointSensorSettings& p, int) {
    return p.onlineUnitGuid;
}
} // namespace

// In this group the axis is 0-based and indexes the point's axes directly, whereas the functions
// that read the cells back take 1..3. A caller working with both must convert.
bool TreeSensorsG3Dlg::GetCommonAngle(int axis, int32_t& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldAngle, Same<int32_t>, int32_t(INT_MAX),
                       kVariousInt, out);
}
bool TreeSensorsG3Dlg::GetCommonDirectionCode(int axis, int32_t& out) const {
    // The marker 1 lies in the gap between the real codes 0, 2 and 3, so it cannot be mistaken for
    // a direction.
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldDirectionCode, Same<int32_t>, 0,
                       SENSOR_DIRECTION_VARIOUS, out);
}
bool TreeSensorsG3Dlg::GetCommonDirectionText(int axis, QString& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldDirectionText, Same<QString>,
                       NoneText(), GetSensorVariousText(), out);
}
bool TreeSensorsG3Dlg::GetCommonSensitivity(int axis, double& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldSensitivity, Same<double>, 100.0,
                       SENSOR_DOUBLE_VARIOUS, out);
}
bool TreeSensorsG3Dlg::GetCommonOffset(int axis, double& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldOffset, Same<double>,
                       SENSOR_OFFSET_NONE, SENSOR_DOUBLE_VARIOUS, out);
}
bool TreeSensorsG3Dlg::GetCommonUnit(int axis, k220::PhysicalUnit& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), axis, FieldUnit, SameUnit, k220::UnitG,
                       GetVariousSensorUnit(), out);
}
bool TreeSensorsG3Dlg::GetCommonIcp(int32_t& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldIcp, Same<int32_t>, 0, kVariousInt, out);
}
bool TreeSensorsG3Dlg::GetCommonInput(int32_t& out) const {
    // -1 for "no points" lies outside the input codes 0..2 that the list offers.
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldInput, Same<int32_t>, -1, kVariousInt,
                       out);
}
bool TreeSensorsG3Dlg::GetCommonSettling(int32_t& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldSettling, Same<int32_t>, -1, kVariousInt,
                       out);
}
bool TreeSensorsG3Dlg::GetCommonSensorType(int32_t& out) const {
    // No points and differing points give the same value here, so the caller cannot tell them
    // apart by the result.
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldSensorType, Same<int32_t>,
                       SENSOR_TYPE_VARIOUS, SENSOR_TYPE_VARIOUS, out);
}
bool TreeSensorsG3Dlg::GetCommonWirelessId(int32_t& out) const {
    // Differing ids give -1, the value a PointSensorSettings starts with, and no points give 0.
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldWirelessId, Same<int32_t>, 0, -1, out);
}
bool TreeSensorsG3Dlg::GetCommonOnlineUnit(QString& out) const {
    return CommonValue(m_Points, HasMixedSensorPresence(), 0, FieldOnlineUnit, Same<QString>, QString(),
                       QString::fromLatin1(SENSOR_UNIT_KEY_VARIOUS), out);
}

// --- Option fillers ---

bool TreeSensorsG3Dlg::FillSensorTypeOptions(std::vector<TextDataOption>& options, int32_t& value) const {
    // Mixed sensor presence is deliberately passed as false: points with and without a sensor
    // agree as long as their type is the same. GetCommonSensorType does count it, so the two can
    // give different answers for the same points.
    return FillFixedList<TextDataOption, int32_t>(
        m_Points, false, 0, FieldSensorType,
        {{g_strTreeSensorsDlg.Type_Wired, 0}, {g_strTreeSensorsDlg.Type_Wireless, 1}},
        {GetSensorVariousText(), SENSOR_TYPE_VARIOUS}, SENSOR_TYPE_VARIOUS, 0, options, value);
}

bool TreeSensorsG3Dlg::FillIcpOptions(std::vector<TextDataOption>& options, int32_t& value) const {
    return FillFixedList<TextDataOption, int32_t>(
        m_Points, HasMixedSensorPresence(), 0, FieldIcp,
        {{g_strTreeSensorsDlg.ICPOff, 0}, {g_strTreeSensorsDlg.ICPOn, 1}},
        {GetSensorVariousText(), kVariousInt}, kVariousInt, 0, options, value);
}

bool TreeSensorsG3Dlg::FillInputOptions(std::vector<TextDataOption>& options, int32_t& value) const {
    return FillFixedList<TextDataOption, int32_t>(
        m_Points, HasMixedSensorPresence(), 0, FieldInput,
        {{GetSensorInputText(0), 0}, {GetSensorInputText(1), 1}, {GetSensorInputText(2), 2}},
        {GetSensorVariousText(), kVariousInt}, kVariousInt, -1, options, value);
}

bool TreeSensorsG3Dlg::FillOnlineEnableOptions(std::vector<IntOption>& options, int32_t& value) const {
    return FillFixedList<IntOption, int32_t>(m_Points, HasMixedSensorPresence(), 0, FieldOnlineEnabled,
                                             {{g_strCommon.Yes, 1}, {g_strCommon.No, 0}},
                                             {GetSensorVariousText(), kVariousInt}, kVariousInt, -1, options,
                                             value);
}

bool TreeSensorsG3Dlg::FillDirectionCodeOptions(int axis, std::vector<TextDataOption>& options,
                                                int32_t& value) const {
    // The options carry the codes 0, 2 and 3, not their position in the list; code 1 is taken by
    // the various entry.
    return FillFixedList<TextDataOption, int32_t>(
        m_Points, HasMixedSensorPresence(), axis, FieldDirectionCode,
        {{g_strTreeSensorsDlg.Undef_Short, 0},
         {g_strTreeSensorsDlg.Radial, 2},
         {g_strTreeSensorsDlg.Axial, 3}},
        {GetSensorVariousText(), SENSOR_DIRECTION_VARIOUS}, SENSOR_DIRECTION_VARIOUS, 0, options, value);
}

bool TreeSensorsG3Dlg::FillWirelessAxisOptions(int axis, std::vector<TextDataOption>& options,
                                               int32_t& value) const {
    // Sensor presence is not counted here either. The various marker 4 lies outside the axis codes
    // 0..2, so the range test in GetWirelessAxisValue is enough to reject it.
    return FillFixedList<TextDataOption, int32_t>(m_Points, false, axis, FieldWirelessAxis,
                                                  {{g_strTreeSensorsDlg.WirelessAxis_Z, 2},
                                                   {g_strTreeSensorsDlg.WirelessAxis_Y, 1},
                                                   {g_strTreeSensorsDlg.WirelessAxis_X, 0}},
                                                  {GetSensorVariousText(), SENSOR_WIRELESS_AXIS_VARIOUS},
                                                  SENSOR_WIRELESS_AXIS_VARIOUS, 2, options, value);
}

bool TreeSensorsG3Dlg::FillChannelSelection(int axis, std::vector<TextDataOption>& options,
                                            int32_t& value) const {
    // Adds no channels of its own; the numbered ones come from FillChannelOptions. This call sets
    // the selection and, if the points differ, puts the various entry in front.
    return FillFixedList<TextDataOption, int32_t>(m_Points, HasMixedSensorPresence(), axis, FieldChannel, {},
                                                  {GetSensorVariousText(), kVariousInt}, kVariousInt, 0,
                                                  options, value);
}

bool TreeSensorsG3Dlg::FillOnlineUnitSelection(std::vector<TextNameOption>& options, QString& value) const {
    // The value is left as it was when there are no points.
    if (m_Points.empty())
        return false;
    const QString various = QString::fromLatin1(SENSOR_UNIT_KEY_VARIOUS);
    QString common;
    const bool agreed = GetCommonOnlineUnit(common);
    value = agreed ? common : various;
    // The entry needs the text key "VARIOUS" as its name, since GetOnlineUnitValue recognises it
    // by that key and not by the translated text.
    if (!agreed)
        options.insert(options.begin(), {GetSensorVariousText(), various});
    return agreed;
}

bool TreeSensorsG3Dlg::FillAngleOptions(int axis, std::vector<IntOption>& options, int32_t& value) const {
    if (m_Points.empty()) {
        value = INT_MAX;
        return false;
    }
    // The unset angle is an ordinary option with the value INT_MAX, and the filler below lets
    // every angle count. Unlike an unset offset, an unset angle next to 45 therefore makes the
    // points differ.
    std::vector<IntOption> standard{{g_strTreeSensorsDlg.Undef_Short, INT_MAX}};
    for (int32_t angle : {-45, 45, 0, -90, 90, 180})
        standard.push_back({QString::number(angle), angle});
    return FillGrowingList<IntOption, int32_t>(
        m_Points, HasMixedSensorPresence(), axis, FieldAngle, standard,
        [](int32_t v) {
            return IntOption{FormatIntGrouped(v), v};
        },
        HasValueOf(&IntOption::value), [](int32_t) { return true; },
        IntOption{GetSensorVariousText(), kVariousInt}, kVariousInt, options, value);
}

bool TreeSensorsG3Dlg::FillSettlingOptions(std::vector<IntOption>& options, int32_t& value) const {
    if (m_Points.empty()) {
        value = -1;
        return false;
    }
    // There are no standard values, so the list holds only what the points bring. Settling values
    // 5, 5 and 8 give various, 5, 8; when all are 5 the list stays empty and 5 comes back as the
    // value.
    return FillGrowingList<IntOption, int32_t>(
        m_Points, HasMixedSensorPresence(), 0, FieldSettling, {},
        [](int32_t v) {
            return IntOption{FormatIntGrouped(v), v};
        },
        HasValueOf(&IntOption::value), [](int32_t) { return true; },
        IntOption{GetSensorVariousText(), kVariousInt}, kVariousInt, options, value);
}

bool TreeSensorsG3Dlg::FillSensitivityOptions(int axis, std::vector<DblOption>& options,
                                              double& value) const {
    // Works like the settling list, with -DBL_MAX as the marker. It is compared exactly, which
    // holds because the marker is assigned and not calculated.
    return FillGrowingList<DblOption, double>(
        m_Points, HasMixedSensorPresence(), axis, FieldSensitivity, {},
        [](double v) {
            return DblOption{v, FormatValueText(v, 10)};
        },
        HasValueOf(&DblOption::value), [](double) { return true; },
        DblOption{SENSOR_DOUBLE_VARIOUS, GetSensorVariousText()}, SENSOR_DOUBLE_VARIOUS, options, value);
}

bool TreeSensorsG3Dlg::FillOffsetOptions(int axis, std::vector<DblOption>& options, double& value) const {
    // Only offsets that are set take part; an unset one differs only as the first point's.
    return FillGrowingList<DblOption, double>(
        m_Points, HasMixedSensorPresence(), axis, FieldOffset, {{SENSOR_OFFSET_NONE, NoneText()}},
        [](double v) {
            return DblOption{v, FormatValueText(v, 10)};
        },
        HasValueOf(&DblOption::value), [](double v) { return v != SENSOR_OFFSET_NONE; },
        DblOption{SENSOR_DOUBLE_VARIOUS, GetSensorVariousText()}, SENSOR_DOUBLE_VARIOUS, options, value);
}

bool TreeSensorsG3Dlg::FillDirectionTextOptions(int axis, std::vector<TextOption>& options,
                                                QString& value) const {
    if (m_Points.empty()) {
        value = NoneText();
        return false;
    }
    // The texts are at once what is shown and what is compared, so a stored direction matches a
    // standard entry only if it is written as in the program's texts. Any other text is added as
    // an option of its own when the points differ.
    const std::vector<TextOption> standard{{NoneText()},
                                           {g_strTreeSensorsDlg.Axial},
                                           {g_strTreeSensorsDlg.Radial},
                                           {g_strTreeSensorsDlg.Horizontal},
                                           {g_strTreeSensorsDlg.Vertical}};
    return FillGrowingList<TextOption, QString>(
        m_Points, HasMixedSensorPresence(), axis, FieldDirectionText, standard,
        [](const QString& v) { return TextOption{v}; }, HasValueOf(&TextOption::text),
        [](const QString&) { return true; }, TextOption{GetSensorVariousText()}, GetSensorVariousText(),
        options, value);
}

bool TreeSensorsG3Dlg::FillUnitOptions(int axis, std::vector<k220::PhysicalUnit>& options,
                                       k220::PhysicalUnit& value) const {
    if (m_Points.empty()) {
        value = k220::UnitG;
        return false;
    }
    // Written out instead of using FillGrowingList because undefined units are treated by
    // position: one in a later point is ignored, while one in the first point differs from a
    // defined unit that follows.
    const k220::PhysicalUnit first = AxisOf(m_Points.front(), axis).unit;
    value = first;
    options.push_back(k220::UnitNone);
    const std::vector<k220::PhysicalUnit> sensorUnits = GetSensorUnitList();
    options.insert(options.end(), sensorUnits.begin(), sensorUnits.end());
    // Mixed sensor presence settles the question at once, and the loop is then not entered.
    bool differ = HasMixedSensorPresence();
    for (size_t i = 1; i < m_Points.size() && !differ; ++i) {
        const k220::PhysicalUnit& other = AxisOf(m_Points[i], axis).unit;
        // An undefined unit of another point leaves the first one's standing.
        if (other.unit != 0 && k220::UnitsDiffer(other, first))
            differ = true;
    }
    if (!differ)
        return true;
    const bool offered = std::any_of(options.begin(), options.end(), [&](const k220::PhysicalUnit& u) {
        return !k220::UnitsDiffer(u, first);
    });
    // Position 1 is right behind the undefined unit, which must already be at the front. An
    // undefined first unit needs no entry, as UnitNone offers it. The finished list reads various,
    // none, the first point's unit if it was not offered, then the sensor units.
    if (first.unit != 0 && !offered)
        options.insert(options.begin() + 1, first);
    options.insert(options.begin(), GetVariousSensorUnit());
    value = GetVariousSensorUnit();
    return false;
}

int32_t TreeSensorsG3Dlg::GetChannelCount() const {
    if (!m_pDb)
        return 0;
    // An online database offers 64 channels as soon as one of its units is a T516 with 64
    // channels, otherwise 16. The unit type is checked before the cast, so units of another type
    // are passed over.
    if (m_pDb->IsOnlineDatabase()) {
        std::vector<IOnlineUnit*> units;
        m_pDb->GetOnlineUnits(units);
        for (IOnlineUnit* unit : units) {
            if (!unit || unit->GetUnitType() != 1)
                continue;
            const auto* t516 = dynamic_cast<const CT516_Unit*>(unit);
            if (t516 && t516->Has64Channels())
                return 64;
        }
        return 16;
    }
    // The user's setting applies, but at least 4 channels are offered: a setting of 2 gives 4, one
    // of 32 gives 32.
    return std::max(g_UserGlobalSettings.GetVirtualUnitMaxChannels(), int32_t(4));
}

void TreeSensorsG3Dlg::FillChannelOptions(std::vector<TextDataOption>& options) const {
    const int32_t count = GetChannelCount();
    for (int32_t n = 1; n <= count; ++n)
        options.push_back({FormatIntGrouped(n), n});
}

void TreeSensorsG3Dlg::FillOnlineUnitOptions(std::vector<TextNameOption>& options) const {
    // Without a database not even the "none" entry is added, so the list can stay empty.
    if (!m_pDb)
        return;
    options.push_back({NoneText(), QString::fromLatin1(SENSOR_UNIT_KEY_NONE)});
    std::vector<IOnlineUnit*> units;
    m_pDb->GetOnlineUnits(units);
    for (IOnlineUnit* unit : units)
        if (unit)
            options.push_back({unit->GetName(), unit->GetGuid()});
}

// --- Library lookups ---

const SensorSettings* TreeSensorsG3Dlg::FindLibrarySensor(int32_t id) const {
    // The returned pointer leads into m_Library and is valid only as long as that vector is not
    // changed. Should an id occur twice, the first entry wins.
    const auto it = std::find_if(m_Library.begin(), m_Library.end(),
                                 [id](const SensorSettings& s) { return s.Id == id; });
    return it == m_Library.end() ? nullptr : &*it;
}

bool TreeSensorsG3Dlg::GetLibrarySensorSensitivity(int32_t id, int axis, double& out) const {
    const SensorSettings* s = FindLibrarySensor(id);
    if (!s)
        return false;
    // A wireless sensor without this flag gives 1.0 on any axis, whatever sensitivity its library
    // entry stores.
    if (s->Type == 1 && !GetSensorSsFlag(*s)) {
        out = 1.0;
        return true;
    }
    const int32_t code = LibraryAxisCode(*s);
    // The axis is 1-based here. A second or third value is used only if the sensor has that axis;
    // otherwise the first one serves. With a two-axis sensor, code 1, axis 2 gives K2 and axis 3
    // falls back to K.
    out = axis == 2 && (code == 1 || code == 2) ? s->K2 : axis == 3 && code == 2 ? s->K3 : s->K;
    return true;
}

bool TreeSensorsG3Dlg::GetLibrarySensorOffset(int32_t id, int axis, double& out) const {
    const SensorSettings* s = FindLibrarySensor(id);
    if (!s)
        return false;
    // Picks the offset by the same axis rule as the sensitivity, but without the special case for
    // wireless sensors.
    const int32_t code = LibraryAxisCode(*s);
    out = axis == 2 && (code == 1 || code == 2) ? s->Q2 : axis == 3 && code == 2 ? s->Q3 : s->Q;
    return true;
}

bool TreeSensorsG3Dlg::GetLibrarySensorWirelessId(int32_t id, uint32_t& out) const {
    const SensorSettings* s = FindLibrarySensor(id);
    if (!s)
        return false;
    out = GetSensorWirelessId(*s);
    return true;
}

// --- Reading the cells back ---

bool TreeSensorsG3Dlg::GetSensorListValue(int32_t& out) const {
    // Returns the list's value as it stands, markers included. Callers must be ready for none,
    // user-defined, inherited and various as well as for a library id.
    auto* item = FindItem<CComboTextDataProperty>(QStringLiteral("SLIST_COMBO_1"));
    if (!item)
        return false;
    out = item->GetValue();
    return true;
}

bool TreeSensorsG3Dlg::GetAxisSensorListValue(int axis, int32_t& out) const {
    if (axis < 1 || axis > m_Dimension)
        return false;
    // On a page with a single list, axes 2 and 3 have no choice of their own, so the first axis'
    // list answers for them.
    auto* item = FindAxisItem<CComboTextDataProperty>("SLIST_COMBO_", m_bAxisSensors ? axis : 1);
    if (!item)
        return false;
    out = item->GetValue();
    return true;
}

int32_t TreeSensorsG3Dlg::GetRowSensorSelection(int32_t selection) const {
    if (!m_bAxisSensors)
        return selection;
    // The first axis whose list is not on "none" decides: lists standing on none and 7 give 7, so
    // the rows remain usable when only the second probe has a sensor.
    for (int axis = 1; axis <= m_Dimension; ++axis) {
        int32_t value = SENSOR_VALUE_NONE;
        if (GetAxisSensorListValue(axis, value) && value != SENSOR_VALUE_NONE)
            return value;
    }
    return SENSOR_VALUE_NONE;
}

bool TreeSensorsG3Dlg::GetSensorTypeValue(int32_t& out) const {
    auto* item = FindItem<CComboTextDataProperty>(QStringLiteral("TYPE_COMBO_1"));
    if (!item)
        return false;
    // The various marker 3 is passed on too, not turned into false.
    out = item->GetValue();
    return true;
}

bool TreeSensorsG3Dlg::GetSensitivityValue(int axis, double& out) const {
    auto* item = FindAxisItem<CComboDblTextProperty>("SSENSIT_EDIT_", axis);
    if (!item || item->m_value == SENSOR_DOUBLE_VARIOUS)
        return false;
    out = item->m_value;
    return true;
}

bool TreeSensorsG3Dlg::GetOffsetValue(int axis, double& out) const {
    auto* item = FindAxisItem<CComboDblTextProperty>("SOFFSET_COMBO_", axis);
    // Only the various marker is refused. DBL_MAX, an offset that is not set, is a definite value
    // and is returned as such.
    if (!item || item->m_value == SENSOR_DOUBLE_VARIOUS)
        return false;
    out = item->m_value;
    return true;
}

bool TreeSensorsG3Dlg::GetUnitValue(int axis, k220::PhysicalUnit& out) const {
    auto* item = FindAxisItem<CComboUnitProperty>("SUNIT_COMBO_", axis);
    k220::PhysicalUnit unit;
    // Three cases give no value: no cell, nothing selected, or the shared various unit. The
    // undefined unit is a valid choice and is returned.
    if (!item || !item->GetSelectedUnit(unit) || !k220::UnitsDiffer(unit, GetVariousSensorUnit()))
        return false;
    out = unit;
    return true;
}

namespace {
// The data of a text-data cell unless it holds the marker.
bool DataUnless(const CComboTextDataProperty* item, int32_t marker, int32_t& data) {
    if (!item)
        return false;
    // data is written even when the result is false. Callers that must not hand out the marker
    // therefore read into a local variable first and copy it after the test.
    data = item->GetValue();
    return data != marker;
}
} // namespace

bool TreeSensorsG3Dlg::GetIcpValue(int32_t& out) const {
    int32_t data = 0;
    if (!DataUnless(FindItem<CComboTextDataProperty>(QStringLiteral("SICP_COMBO_1")), kVariousInt, data))
        return false;
    out = data != 0 ? 1 : 0;
    return true;
}

bool TreeSensorsG3Dlg::GetAngleValue(int axis, double& out) const {
    auto* item = FindAxisItem<CComboIntTextProperty>("SANGL_COMBO_", axis);
    if (!item || item->GetValue() == kVariousInt)
        return false;
    // The reverse of AngleOfRecord: the cell's INT_MAX becomes the record's DBL_MAX, and 45
    // becomes 45.0.
    out = item->GetValue() == INT_MAX ? DBL_MAX : double(item->GetValue());
    return true;
}

bool TreeSensorsG3Dlg::GetChannelValue(int axis, int32_t& out) const {
    int32_t data = 0;
    if (!DataUnless(FindAxisItem<CComboTextDataProperty>("SCHAN_COMBO_", axis), kVariousInt, data))
        return false;
    out = data - 1;
    return true;
}

bool TreeSensorsG3Dlg::GetDirectionTextValue(int axis, QString& out) const {
    auto* item = FindAxisItem<CComboTextProperty>("SDIRECT_COMBO_", axis);
    if (!item || item->GetText() == GetSensorVariousText())
        return false;
    // The "none" entry is a display text only, so it is turned back into the empty string that the
    // record holds for a missing direction.
    out = item->GetText() == NoneText() ? QString() : item->GetText();
    return true;
}

bool TreeSensorsG3Dlg::GetDirectionCodeValue(int axis, int32_t& out) const {
    int32_t data = 0;
    if (!DataUnless(FindAxisItem<CComboTextDataProperty>("SDIRECT_EX_COMBO_", axis), SENSOR_DIRECTION_VARIOUS,
                    data))
        return false;
    // The unsigned cast turns negative numbers into large ones, so a single comparison maps
    // everything outside 0..3 to 0, undefined. Code 1 does not get this far, as it is the marker
    // refused above.
    out = uint32_t(data) >= 4 ? 0 : data;
    return true;
}

bool TreeSensorsG3Dlg::GetInputValue(int32_t& out) const {
    // out is passed straight through and holds the marker after a refusal, so only the returned
    // flag tells whether it can be used.
    return DataUnless(FindItem<CComboTextDataProperty>(QStringLiteral("SINPUT_COMBO_1")), kVariousInt, out);
}

bool TreeSensorsG3Dlg::GetSettlingValue(int32_t& out) const {
    auto* item = FindItem<CComboIntTextProperty>(QStringLiteral("SETTLNG_EDIT_1"));
    if (!item || item->GetValue() == kVariousInt)
        return false;
    out = item->GetValue();
    return true;
}

bool TreeSensorsG3Dlg::GetOnlineUnitValue(QString& out) const {
    auto* item = FindItem<CComboNameTextProperty>(QStringLiteral("SONLINSTR_COMBO_1"));
    TextNameOption option;
    // The "NONE" key is not filtered out: it is a definite choice of no unit, and the caller has
    // to tell it from a unit's GUID.
    if (!item || !item->GetSelectedOption(option) || option.name == QLatin1String(SENSOR_UNIT_KEY_VARIOUS))
        return false;
    out = option.name;
    return true;
}

bool TreeSensorsG3Dlg::GetWirelessAxisValue(int axis, int32_t& out) const {
    auto* item = FindAxisItem<CComboTextDataProperty>("WlAxis_COMBO_", axis);
    // The range test refuses the various marker 4 and also 5, the value an axis record starts
    // with.
    if (!item || item->GetValue() < 0 || item->GetValue() > 2)
        return false;
    out = item->GetValue();
    return true;
}

k220::PhysicalUnit TreeSensorsG3Dlg::GetGridCommonUnit() const {
    auto* first = FindItem<CComboUnitProperty>(QStringLiteral("SUNIT_COMBO_1"));
    k220::PhysicalUnit unit;
    if (!first || !first->GetSelectedUnit(unit))
        return k220::UnitNone;
    for (int axis = 2; axis <= 3; ++axis) {
        auto* other = FindAxisItem<CComboUnitProperty>("SUNIT_COMBO_", axis);
        k220::PhysicalUnit otherUnit;
        // Cells that are missing or have no selection are passed over, so a page with one axis
        // simply returns that axis' unit. One differing cell is enough for the undefined unit.
        if (other && other->GetSelectedUnit(otherUnit) && k220::UnitsDiffer(otherUnit, unit))
            return k220::UnitNone;
    }
    return unit;
}

// --- Row enabling ---

void TreeSensorsG3Dlg::SetRowEnabled(int32_t row, bool enabled) {
    // Changes the row's flag only; the callers repaint the grid once they have set all their rows.
    if (!m_pGrid)
        return;
    if (PropertyGridRow* r = m_pGrid->FindRow(row))
        r->m_enabled = enabled ? 1 : 0;
}

void TreeSensorsG3Dlg::UpdateRowEnabling(int32_t sensorListValue) {
    int32_t type = 0;
    // A page without a type cell counts as wired. With one, only type 0 does: both wireless and
    // the various marker 3 switch the wired rows off.
    const bool wired = !GetSensorTypeValue(type) || type == 0;
    // "None" is the one list value that disables rows; user-defined, inherited and various all
    // count as a sensor. A wired sensor 7, for example, enables channel, unit, ICP, angle, input
    // and direction code and disables the two wireless rows.
    const bool some = sensorListValue != SENSOR_VALUE_NONE;
    for (int32_t row : {ROW_CHANEL, ROW_UNIT, ROW_ICP, ROW_ANGLE, ROW_INPUT})
        SetRowEnabled(row, some && wired);
    SetRowEnabled(ROW_DIRECT_EX, some);
    SetRowEnabled(ROW_WLID, some && !wired);
    SetRowEnabled(ROW_WLAXIS, some && !wired);
    // The offset row has a rule of its own that also depends on the input. It reads the list from
    // the grid and does not use the value passed to this method.
    UpdateOffsetRowEnabling();
    UpdateUnitLabels();
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

void TreeSensorsG3Dlg::UpdateOffsetRowEnabling() {
    int32_t input = 0;
    int32_t list = 0;
    // If the input cell is missing or on its various marker, or there is no list, the offset row
    // keeps its present state.
    if (GetInputValue(input) && GetSensorListValue(list)) {
        list = GetRowSensorSelection(list);
        int32_t type = 0;
        const bool wired = !GetSensorTypeValue(type) || type == 0;
        // Offsets can be edited only with a wired sensor and input code 0 or 2; input 1 disables
        // the row.
        SetRowEnabled(ROW_OFFSET, list != SENSOR_VALUE_NONE && (input == 0 || input == 2) && wired);
    }
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

// --- Change dispatch ---

void TreeSensorsG3Dlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    // The cast is unchecked, so the sender must have been passed as an IPropertyItem pointer. A
    // pointer to a derived class turned into void* directly could give a wrong address under
    // multiple inheritance.
    OnItemChanged(static_cast<IPropertyItem*>(sender));
}

void TreeSensorsG3Dlg::OnItemChanged(IPropertyItem* item) {
    if (!item)
        return;
    // Cells are told apart by name alone, and FindItem looks them up by the same names. A cell
    // renamed in one place only would still be shown but its edits would no longer be handled.
    const QString name = item->GetName();
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* n) { return name == QLatin1String(n); });
    };
    // The axis of a per-axis cell, by the digit its name ends in.
    const int axis = name.isEmpty() ? 0 : name.back().digitValue();
    // The last character gives the 1-based axis: "SUNIT_COMBO_2" gives 2. digitValue returns -1
    // for anything that is not a digit, but the axis is used only in branches whose names end in 1
    // to 3.
    if (is({"SLIST_COMBO_1", "SLIST_COMBO_2", "SLIST_COMBO_3"})) {
        OnSensorListChanged(item, axis);
    } else if (is({"SSENSIT_EDIT_1", "SSENSIT_EDIT_2", "SSENSIT_EDIT_3", "SOFFSET_COMBO_1", "SOFFSET_COMBO_2",
                   "SOFFSET_COMBO_3"})) {
        // A probe's own settings make only that probe's sensor user-defined.
        SwitchToUserSensor(axis);
    } else if (is({"SUNIT_COMBO_1", "SUNIT_COMBO_2", "SUNIT_COMBO_3"})) {
        OnUnitChanged(axis);
    } else if (is({"SICP_COMBO_1"})) {
        OnIcpChanged(item);
    } else if (is({"SONLINSTR_COMBO_1"})) {
        OnOnlineUnitChanged(item);
    } else if (is({"SONLENBL_COMBO_1"})) {
        OnOnlineUseChanged(item);
    } else if (is({"SINPUT_COMBO_1"})) {
        OnInputChanged(item);
    } else if (is({"TYPE_COMBO_1"})) {
        OnSensorTypeChanged(item);
        // Runs after the handler because it reads the type from the cell again. The argument
        // merely has to differ from SENSOR_VALUE_NONE, so that the rows follow the new type alone.
        UpdateRowEnabling(SENSOR_LIST_VARIOUS);
    } else if (is({"WLID_COMBO_1"})) {
        OnWirelessIdChanged(item);
        if (m_pGrid)
            m_pGrid->viewport()->update();
    } else if (is({"SETTLNG_EDIT_1"})) {
        OnSettlingChanged(item);
    }
    // The angle cells are read at saving; any other name needs nothing.
}
