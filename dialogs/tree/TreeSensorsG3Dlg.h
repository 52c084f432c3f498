#pragma once

#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

class CBranch;
class CTreeDlg;
class I_Db;
class IPropertyItem;

// Markers of the sensor grid's cells.
constexpr int32_t SENSOR_VALUE_NONE = 0x7FFFFFFF;     // not set: "< Undef >" angle, "< None >" sensor
constexpr int32_t SENSOR_VALUE_VARIOUS = 0x7FFFFFFE;  // the points differ
constexpr int32_t SENSOR_LIST_USER = 0x7FFFFFFE;      // sensor list: a user-defined sensor
constexpr int32_t SENSOR_LIST_INHERITED = 0x7FFFFFFC; // sensor list: inherited from an ancestor
constexpr int32_t SENSOR_LIST_VARIOUS = 0x7FFFFFFB;   // sensor list: different sensors
// Various markers of the other cells.
constexpr double SENSOR_DOUBLE_VARIOUS = -DBL_MAX;  // sensitivity and offset
constexpr double SENSOR_OFFSET_NONE = DBL_MAX;      // offset not set
constexpr int32_t SENSOR_DIRECTION_VARIOUS = 1;     // direction code
constexpr int32_t SENSOR_TYPE_VARIOUS = 3;          // sensor type
constexpr int32_t SENSOR_WIRELESS_AXIS_VARIOUS = 4; // wireless axis
inline constexpr const char* SENSOR_UNIT_KEY_VARIOUS = "VARIOUS";
inline constexpr const char* SENSOR_UNIT_KEY_NONE = "NONE";

// Grid row numbers of the sensor page.
enum SensorGridRow : int32_t {
    ROW_SLIST = 0,
    ROW_TYPE = 1,
    ROW_CHANEL = 2,
    ROW_SENSIT = 3,
    ROW_OFFSET = 4,
    ROW_UNIT = 5,
    ROW_ICP = 6,
    ROW_ANGLE = 7,
    ROW_DIRECT = 8,
    ROW_ONLINSTR = 9,
    ROW_ONLENBL = 10,
    ROW_INPUT = 11,
    ROW_SETTLNG = 12,
    ROW_WLID = 13,
    ROW_WLAXIS = 14, // key "ROW_WLID" as well
    ROW_DIRECT_EX = 15,
};

// One axis of one edited point, as the page shows it.
struct AxisSensorSettings {
    int32_t sensorId = 0; // the axis' own stored sensor: 0 none, -1 user-defined
    int32_t sensorType = 0;
    double sensitivity = 100.0;
    double offset = 0.0; // DBL_MAX: not set
    k220::PhysicalUnit unit{36, 8, 4, {}, 0};
    int32_t angle = 0; // INT_MAX: not set
    QString directionText;
    int32_t directionCode = 0; // 0 undefined, 2 radial, 3 axial
    int32_t channel = 0;       // 0-based
    int32_t wirelessAxis = 5;
};
void InitAxisSensorSettings(AxisSensorSettings& axis);
void CopyAxisSensorSettings(AxisSensorSettings& to, const AxisSensorSettings& from);

// One edited measuring point, as the page shows it.
struct PointSensorSettings {
    CBranch* item = nullptr;
    int32_t sensorType = 0;
    int32_t axisCount = 1;
    int32_t sensorId = 0; // 0 none of its own, -1 user-defined
    int32_t icp = 0;
    int32_t settling = 0;
    QString onlineUnitGuid;
    int32_t onlineEnabled = 0;
    int32_t input = 0;
    int32_t inheritedSensorId = -1; // -1 for a point with a sensor of its own
    CBranch* inheritedFrom = nullptr;
    int32_t wirelessId = -1;
    std::vector<AxisSensorSettings> axes;

    // Axis index 0..2; false, the out value untouched, beyond the point's axes.
    bool GetAxisAngle(int axis, int32_t& out) const;
    bool GetAxisChannel(int axis, int32_t& out) const;
    bool GetAxisDirectionCode(int axis, int32_t& out) const;
    bool GetAxisWirelessAxis(int axis, int32_t& out) const;
    bool SameSettings(const PointSensorSettings& other) const;
};

// Reads one point's records of the dimension into the record: its own sensor, or the one its
// ancestors hand down (all axes from one ancestor). False when the point cannot be shown.
bool LoadPointSensorSettings(CBranch* item, int dimension, PointSensorSettings& out);

// The label format with each "%s" replaced by the next unit text.
QString FormatSensorLabel(const QString& format, const QStringList& units);

// The program-wide "< Various >" unit; made on first use on the GUI thread.
const k220::PhysicalUnit& GetVariousSensorUnit();
// "< " + the common text Various + " >".
QString GetSensorVariousText();
// The sensor units of the unit combos, in their order.
std::vector<k220::PhysicalUnit> GetSensorUnitList();

// The sensor page of the tree-item dialog: one grid row per setting, one column per axis,
// for the edited points of one dimension.
class TreeSensorsG3Dlg : public platform::ui::Dialog, public CListCtrlCallBack, public ICallBack {
public:
    static constexpr int IDD = 17080;
    static constexpr int IDC_GRID_FRAME = 1037;

    TreeSensorsG3Dlg(I_Db* db, CTreeDlg* parent, const std::vector<CBranch*>& items, int dimension);
    ~TreeSensorsG3Dlg() override;

    // --- Model ---
    int GetDimension() const { return m_Dimension; }
    bool IsBuilt() const { return m_bInitialised; }
    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }
    const std::vector<PointSensorSettings>& GetPoints() const { return m_Points; }
    const std::vector<SensorSettings>& GetLibrary() const { return m_Library; }
    const std::vector<CBranch*>& GetItems() const { return m_Items; }
    // Fills the point list from the edited items; points that cannot be read are left out.
    void LoadPoints();
    // The starting selection of the sensor list; with an axis 0..2, of that axis' list.
    int32_t GetStartingSensorSelection() const;
    int32_t GetStartingSensorSelection(int axis) const;
    bool HasMixedSensorPresence() const;
    // True when a loaded point's axes carry different sensors of their own (two probes).
    bool AxesCarryDifferentSensors() const;
    // True when the sensor row holds a list on every axis instead of one mirrored list.
    bool HasAxisSensors() const { return m_bAxisSensors; }

    // Common values of the point list (axis 0..2): true when all agree.
    bool GetCommonAngle(int axis, int32_t& out) const;
    bool GetCommonDirectionCode(int axis, int32_t& out) const;
    bool GetCommonDirectionText(int axis, QString& out) const;
    bool GetCommonSensitivity(int axis, double& out) const;
    bool GetCommonOffset(int axis, double& out) const;
    bool GetCommonUnit(int axis, k220::PhysicalUnit& out) const;
    bool GetCommonIcp(int32_t& out) const;
    bool GetCommonInput(int32_t& out) const;
    bool GetCommonSettling(int32_t& out) const;
    bool GetCommonSensorType(int32_t& out) const;
    bool GetCommonWirelessId(int32_t& out) const;
    bool GetCommonOnlineUnit(QString& out) const;

    // Option fillers: fill the list and the starting value; true when the points agreed.
    bool FillSensorTypeOptions(std::vector<TextDataOption>& options, int32_t& value) const;
    bool FillIcpOptions(std::vector<TextDataOption>& options, int32_t& value) const;
    bool FillInputOptions(std::vector<TextDataOption>& options, int32_t& value) const;
    bool FillSettlingOptions(std::vector<IntOption>& options, int32_t& value) const;
    bool FillOnlineEnableOptions(std::vector<IntOption>& options, int32_t& value) const;
    bool FillAngleOptions(int axis, std::vector<IntOption>& options, int32_t& value) const;
    bool FillDirectionTextOptions(int axis, std::vector<TextOption>& options, QString& value) const;
    bool FillDirectionCodeOptions(int axis, std::vector<TextDataOption>& options, int32_t& value) const;
    bool FillSensitivityOptions(int axis, std::vector<DblOption>& options, double& value) const;
    bool FillOffsetOptions(int axis, std::vector<DblOption>& options, double& value) const;
    bool FillUnitOptions(int axis, std::vector<k220::PhysicalUnit>& options, k220::PhysicalUnit& value) const;
    bool FillWirelessAxisOptions(int axis, std::vector<TextDataOption>& options, int32_t& value) const;
    // The channel options 1..N of the database; empty without one.
    void FillChannelOptions(std::vector<TextDataOption>& options) const;
    bool FillChannelSelection(int axis, std::vector<TextDataOption>& options, int32_t& value) const;
    // "< None >" and the database's online units.
    void FillOnlineUnitOptions(std::vector<TextNameOption>& options) const;
    bool FillOnlineUnitSelection(std::vector<TextNameOption>& options, QString& value) const;
    // The number of channels the channel list offers; 0 without a database.
    int32_t GetChannelCount() const;

    // Library lookups; false, the out value untouched, for an id not in the library.
    bool GetLibrarySensorSensitivity(int32_t id, int axis, double& out) const;
    bool GetLibrarySensorOffset(int32_t id, int axis, double& out) const;
    bool GetLibrarySensorWirelessId(int32_t id, uint32_t& out) const;
    const SensorSettings* FindLibrarySensor(int32_t id) const;

    // Cell read-back (axis 1..3): false when the cell is missing or on its various marker.
    bool GetSensorListValue(int32_t& out) const;
    // The sensor choice of axis 1..3: its own list on a page with axis sensors, else the one list.
    bool GetAxisSensorListValue(int axis, int32_t& out) const;
    bool GetSensorTypeValue(int32_t& out) const;
    bool GetSensitivityValue(int axis, double& out) const;
    bool GetOffsetValue(int axis, double& out) const;
    bool GetUnitValue(int axis, k220::PhysicalUnit& out) const;
    bool GetIcpValue(int32_t& out) const;
    bool GetAngleValue(int axis, double& out) const;
    bool GetChannelValue(int axis, int32_t& out) const;
    bool GetDirectionTextValue(int axis, QString& out) const;
    bool GetDirectionCodeValue(int axis, int32_t& out) const;
    bool GetInputValue(int32_t& out) const;
    bool GetSettlingValue(int32_t& out) const;
    bool GetOnlineUnitValue(QString& out) const;
    bool GetWirelessAxisValue(int axis, int32_t& out) const;
    // The unit of axis 1 when every axis shows it, else the undefined unit.
    k220::PhysicalUnit GetGridCommonUnit() const;

    // Row enabling by the sensor-list value and the sensor type.
    void UpdateRowEnabling(int32_t sensorListValue);
    void UpdateOffsetRowEnabling();

    // The ICallBack operation: every grid item reports its changes here.
    void OnCallback(void* sender, int32_t code) override;
    void OnItemChanged(IPropertyItem* item);

    // --- The page (build, edits and saving) ---
    // Writes the grid's definite values into the records of one point (one, two or three
    // records by the dimension, the others null) and into the items; false when refused.
    bool SaveSensors(const std::vector<CBranch*>& items, ChannelSensorRec* r1, ChannelSensorRec* r2,
                     ChannelSensorRec* r3);
    void ApplySensorSelection(int32_t value);
    // Axis 0: every axis' list (the one list without axis sensors); 1..3 that axis' list.
    void SwitchToUserSensor(int axis = 0);
    void UpdateUnitLabels();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();
    template <typename T> T* FindItem(const QString& name) const;
    template <typename T> T* FindAxisItem(const char* prefix, int axis) const;
    void SetRowEnabled(int32_t row, bool enabled);

    // --- Page building, edits and saving (the page's own block) ---
    void BuildRows(int32_t selection);
    // The sensor list's options: axis 0 the point's list, 1..3 an axis' list of one-axis sensors.
    std::vector<TextDataOption> SensorListOptions(int axis, int32_t selection) const;
    // Sets the cells of axes first..last (and, with pointRows, the one-value rows) for a choice.
    void ApplySelection(int32_t selection, int first, int last, bool pointRows);
    // The choice the rows are enabled by: on a page with axis sensors the first axis' that has one.
    int32_t GetRowSensorSelection(int32_t selection) const;
    // The axis columns widen to the longest sensor name the list offers, from the spare column.
    void FitAxisColumns();
    // The reactions to the cells that OnItemChanged hands on.
    void OnSensorListChanged(IPropertyItem* item, int axis);
    void OnUnitChanged(int axis);
    void OnIcpChanged(IPropertyItem* item);
    void OnOnlineUnitChanged(IPropertyItem* item);
    void OnOnlineUseChanged(IPropertyItem* item);
    void OnInputChanged(IPropertyItem* item);
    void OnSensorTypeChanged(IPropertyItem* item);
    void OnWirelessIdChanged(IPropertyItem* item);
    void OnSettlingChanged(IPropertyItem* item);
    // Appends the row at the end, keeping its own number.
    void AppendRow(PropertyGridRow* row);
    // The read-only repeats of a one-value row on axes 2 and 3.
    void AddMirrors(PropertyGridRow* row, const char* prefix, const QString& text);
    // The repeats of the row of that prefix take the text (and, with shown, follow its item).
    void MirrorPointRow(const char* prefix, const QString& text, bool shown);
    // The repeats take the text of the row's first value item and follow its shown flag.
    void MirrorFromItem(const char* prefix, const char* itemName);
    // The sensor row's text of the ancestor all points inherit from.
    void ShowInheritedSource();
    // --- end of the page's own block ---

    I_Db* m_pDb;
    CTreeDlg* m_pParent;
    bool m_bInitialised = false;
    bool m_bAxisSensors = false;
    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
    std::vector<SensorSettings> m_Library;
    std::vector<CBranch*> m_Items; // not owned
    int m_Dimension;
    std::vector<PointSensorSettings> m_Points;
};

template <typename T> T* TreeSensorsG3Dlg::FindItem(const QString& name) const {
    return m_pGrid ? dynamic_cast<T*>(m_pGrid->FindItemByName(name)) : nullptr;
}

template <typename T> T* TreeSensorsG3Dlg::FindAxisItem(const char* prefix, int axis) const {
    if (axis < 1 || axis > 3)
        return nullptr;
    return FindItem<T>(QString::fromLatin1(prefix) + QString::number(axis));
}
