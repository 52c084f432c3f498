// The sensor page's grid: its columns, its rows in screen order and the first build.
#include "dialogs/tree/TreeSensorsG3Dlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/PropertyItems.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "database/I_Db.h"
#include "dialogs/tree/TreeDlg.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <functional>

using platform::ui::RECT;

namespace {

// Gives the relative widths and headings of the grid's columns: the property names, one column an
// axis and a blank spare one. The fractions of each set add up to 1, for example 0.28 + 0.15 +
// 0.15 + 0.42 for two axes. The spare column must stay last, at index dimension + 1, because
// FitAxisColumns takes its room from there and BuildRows puts an extra cell of the sensor row
// there.
std::vector<PropertyGridColumn> ColumnsOf(int dimension) {
    const QString blank = QStringLiteral(" ");
    switch (dimension) {
    case 1:
        return {{0.28, g_strCommon.Property}, {0.15, g_strChannelSensors.Channel_1D}, {0.57, blank}};
    case 2:
        return {{0.28, g_strCommon.Property},
                {0.15, g_strChannelSensors.Channel_2D_A},
                {0.15, g_strChannelSensors.Channel_2D_B},
                {0.42, blank}};
    // Stands for three axes: OnInitDialog creates the grid for dimensions 1 to 3 only.
    default:
        return {{0.28, g_strCommon.Property},
                {0.15, g_strChannelSensors.Channel_3D_X},
                {0.15, g_strChannelSensors.Channel_3D_Y},
                {0.15, g_strChannelSensors.Channel_3D_Z},
                {0.27, blank}};
    }
}

// Builds the name an axis item is later found by, with axes counted from 1: "SUNIT_COMBO_" and 2
// give "SUNIT_COMBO_2". Rows with one item a point use the literal suffix _1, so they follow the
// same scheme.
QString AxisName(const char* prefix, int axis) {
    return QString::fromLatin1(prefix) + QString::number(axis);
}

} // namespace

// Fills the "%s" places of a label from left to right, one unit each: "S [%s/%s]" with "mV" and
// "g" becomes "S [mV/g]". Units without a place left are ignored, and places without a unit stay
// in the text as "%s".
QString FormatSensorLabel(const QString& format, const QStringList& units) {
    QString text = format;
    for (const QString& unit : units) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, unit);
    }
    return text;
}

// Builds the grid on the first call only; later calls run the base handler and leave. The order
// counts: the points are loaded first, m_bAxisSensors is set before BuildRows reads it, and
// widths, labels and selections follow once the rows exist.
bool TreeSensorsG3Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_bInitialised)
        return false;
    RECT rect;
    // Without a frame rectangle or with a dimension outside 1 to 3 the page stays without a grid,
    // which is why BuildRows and FitAxisColumns test m_pGrid themselves.
    if (!m_pGrid && m_Dimension >= 1 && m_Dimension <= 3 && GetDialogItemRect(this, IDC_GRID_FRAME, rect)) {
        m_pGrid = new CPropertyGridMultiColCtrl(rect, this, ColumnsOf(m_Dimension), 1);
        m_pGrid->SetRedraw(false);
        LoadPoints();
        m_bAxisSensors = AxesCarryDifferentSensors();
        const int32_t selection = GetStartingSensorSelection();
        BuildRows(selection);
        FitAxisColumns();
        UpdateUnitLabels();
        if (m_bAxisSensors) {
            // Each probe's list starts on its own sensor and sets its own axis.
            for (int axis = 1; axis <= m_Dimension; ++axis) {
                // Axis numbers count from 1 in item names and from 0 in this call, hence the minus
                // one.
                const int32_t own = GetStartingSensorSelection(axis - 1);
                if (auto* list = FindAxisItem<CComboTextDataProperty>("SLIST_COMBO_", axis))
                    list->SelectValue(own);
                // The same axis is passed twice, so each pass covers one axis. The last argument
                // is true in the first pass only.
                ApplySelection(own, axis, axis, axis == 1);
            }
        } else {
            if (auto* list = FindItem<CComboTextDataProperty>(QStringLiteral("SLIST_COMBO_1"))) {
                // BuildRows left the list and its mirrors on the first option. The mirrors get the
                // new text only if SelectValue returns an index within the options; otherwise they
                // keep the first option's text.
                if (list->SelectValue(selection) < int(list->m_options.size()))
                    MirrorPointRow("SLIST", list->GetValueText(), true);
            }
            // Runs even when there is no sensor list, as on a page without a database.
            ApplySensorSelection(selection);
        }
        m_pGrid->SetRedraw(true);
        m_pGrid->viewport()->update();
    }
    m_bInitialised = true;
    return false;
}

void TreeSensorsG3Dlg::OnCancel() {
    // Escape inside the page cancels the whole dialog.
    if (m_pParent)
        m_pParent->reject();
}

// Widens the axis columns so that the longest sensor name fits, as far as the spare column can
// give room. Columns never shrink, and what they gain the spare column loses, so the total width
// stays the same.
void TreeSensorsG3Dlg::FitAxisColumns() {
    // Without a database BuildRows adds no sensor list, and the widths from ColumnsOf are kept.
    if (!m_pGrid || !FindItem<CComboTextDataProperty>(QStringLiteral("SLIST_COMBO_1")))
        return;
    // The cells draw their text 4 pixels in from the left edge.
    const QFontMetrics metrics(m_pGrid->font());
    // One maximum serves all axes: with a single list the other columns show its text as mirrors
    // and need the same width.
    int widest = 0;
    for (int axis = 1; axis <= m_Dimension; ++axis)
        if (auto* list = FindAxisItem<CComboTextDataProperty>("SLIST_COMBO_", axis))
            for (const TextDataOption& option : list->m_options)
                widest = std::max(widest, metrics.horizontalAdvance(option.text) + 4 + 2);
    // Every axis column takes the same part of the spare column's room.
    const int spare = m_Dimension + 1;
    // The division drops the remainder, so the shares together can't exceed the room. With 100
    // pixels spare and three axes the share is 33; if each column lacks 20 it takes 20 and 40
    // remain, if each lacks 50 it takes 33 and 1 remains.
    int room = m_pGrid->GetColumnWidth(spare);
    const int part = room / m_Dimension;
    for (int axis = 1; axis <= m_Dimension; ++axis) {
        const int width = m_pGrid->GetColumnWidth(axis);
        const int extra = std::min(part, std::max(0, widest - width));
        m_pGrid->SetColumnWidth(axis, width + extra);
        room -= extra;
    }
    m_pGrid->SetColumnWidth(spare, room);
}

void TreeSensorsG3Dlg::AppendRow(PropertyGridRow* row) {
    // Must be read before InsertItem, which overwrites m_index. Position and number differ as soon
    // as a row is left out: with two axes there is no type row, so the sensitivity row stands at
    // position 1 but must still be found as ROW_SENSIT.
    const int32_t number = row->m_index;
    m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
    // The grid numbers rows by position; ours are found again by their own number.
    row->m_index = number;
}

// Fills the columns of axes 2 and up with static copies of the value that axis 1 holds as an
// editable item, named like "TYPE_STAT_2". With one axis it adds nothing. The copies don't follow
// the item by themselves, so a changed value has to be mirrored again, as OnInitDialog does for
// the sensor list.
void TreeSensorsG3Dlg::AddMirrors(PropertyGridRow* row, const char* prefix, const QString& text) {
    for (int axis = 2; axis <= m_Dimension; ++axis)
        row->AddCell(new CStaticProperty(
            m_pGrid, QString::fromLatin1(prefix) + QStringLiteral("_STAT_%1").arg(axis), text, 0, 0));
}

// Collects the entries of a sensor list: axis 0 means the one list for the whole point, 1 and up
// the list of that axis. The order matters because BuildRows starts the list on the first entry.
// The list is never empty, since the none or inherited entry and the user entry are always added.
std::vector<TextDataOption> TreeSensorsG3Dlg::SensorListOptions(int axis, int32_t selection) const {
    std::vector<TextDataOption> options;
    bool differ = false;
    // Comparing neighbours is enough to notice a difference among the points. With no point or
    // just one the loop doesn't run.
    for (size_t i = 1; i < m_Points.size(); ++i)
        if (!m_Points[i].SameSettings(m_Points[i - 1]))
            differ = true;
    if (m_Points.size() > 1 && differ)
        options.push_back({GetSensorVariousText(), SENSOR_LIST_VARIOUS});
    // The inherited entry replaces the none entry only if all points inherit from the same branch.
    // A first point without a source, a point with another source or an empty point list leads to
    // the none entry.
    const CBranch* source = m_Points.empty() ? nullptr : m_Points.front().inheritedFrom;
    bool inherited = source != nullptr;
    for (const PointSensorSettings& p : m_Points)
        inherited = inherited && p.inheritedFrom == source;
    if (inherited)
        options.push_back({g_strTreeSensorsDlg.Inherited, SENSOR_LIST_INHERITED});
    else
        options.push_back({g_strTreeSensorsDlg.SensorNone, SENSOR_VALUE_NONE});
    options.push_back({g_strTreeSensorsDlg.SensorUser, SENSOR_LIST_USER});
    for (const SensorSettings& s : m_Library) {
        // An axis' own list offers the wired sensors of one axis.
        const bool fits =
            axis > 0 ? s.Type != 1 && s.Dimension == 0
                     : (s.Type == 1 && m_Dimension != 2) || (s.Type != 1 && s.Dimension == m_Dimension - 1);
        // The selected sensor is listed even if it doesn't fit, so that the list can still show
        // it.
        if (s.Id == selection || fits)
            options.push_back({s.Name, s.Id});
    }
    return options;
}

// Adds the rows in the order they appear on screen. Nearly all need a database; some also depend
// on the dimension, on a measuring point or on a user setting. The fillers receive their start
// value by reference, so the value set before each call is what remains if a filler leaves it
// alone.
void TreeSensorsG3Dlg::BuildRows(int32_t selection) {
    if (!m_pGrid)
        return;
    const bool db = m_pDb != nullptr;
    const bool measPoint = m_pParent && m_pParent->IsMeasPointChecked();
    // The tests run from left to right, so m_pDb is used only when it is set.
    const bool online = db && measPoint && m_pDb->IsOnlineDatabase();
    auto newRow = [](int32_t number, const char* key) {
        return new PropertyGridRow(number, QString::fromLatin1(key), 0, 1);
    };
    // Labels are enabled so that they read as their row does.
    auto label = [this](const char* name, const QString& text) {
        return new CStaticProperty(m_pGrid, QString::fromLatin1(name), text, 0, 1);
    };
    // A row of one value a point: the item, then its mirrors on the other axes.
    auto pointRow = [&](int32_t number, const char* key, const char* labelName, const QString& labelText,
                        const char* prefix, IPropertyItem* item, const QString& shown) {
        PropertyGridRow* row = newRow(number, key);
        row->AddCell(label(labelName, labelText));
        row->AddCell(item);
        AddMirrors(row, prefix, shown);
        AppendRow(row);
    };

    if (db) {
        // The sensor list: one for the point, its text repeated on the other axes; where the
        // axes carry different sensors (two probes) one list an axis.
        PropertyGridRow* row = newRow(ROW_SLIST, "ROW_SLIST");
        row->AddCell(label("sname", g_strTreeSensorsDlg.Sensor));
        const int lists = m_bAxisSensors ? m_Dimension : 1;
        QString first;
        for (int axis = 1; axis <= lists; ++axis) {
            std::vector<TextDataOption> options =
                m_bAxisSensors ? SensorListOptions(axis, GetStartingSensorSelection(axis - 1))
                               : SensorListOptions(0, selection);
            // Value and text are copied before the options are moved into the item, since the
            // vector can't be relied on afterwards.
            const int32_t value = options.front().data;
            first = options.front().text;
            row->AddCell(new CComboTextDataProperty(m_pGrid, AxisName("SLIST_COMBO_", axis),
                                                    std::move(options), value, this));
        }
        // With a single list, first holds its starting text. With one list an axis every column
        // already has its own item, so nothing is mirrored.
        if (!m_bAxisSensors)
            AddMirrors(row, "SLIST", first);
        // Follows the label and the axis cells, so it lands in the spare column and has the width
        // FitAxisColumns leaves there.
        auto* inher = new CStaticProperty(m_pGrid, QStringLiteral("SLIST_INHER_STAT"), QString(), 0, 0);
        inher->SetActive(1);
        inher->SetEnabled(0);
        row->AddCell(inher);
        AppendRow(row);
    }

    // Left out for two axes, where SensorListOptions doesn't offer Type 1 sensors either.
    if (db && (m_Dimension == 1 || m_Dimension == 3)) {
        std::vector<TextDataOption> options;
        int32_t value = 0;
        FillSensorTypeOptions(options, value);
        auto* item = new CComboTextDataProperty(m_pGrid, QStringLiteral("TYPE_COMBO_1"), std::move(options),
                                                value, this);
        pointRow(ROW_TYPE, "ROW_TYPE", "TYPE_STAT", g_strTreeSensorsDlg.Type, "TYPE", item,
                 item->GetValueText());
    }

    // Rows of one value an axis: the label, then one item an axis from the factory.
    auto axisRow = [&](int32_t number, const char* key, const char* labelName, const QString& labelText,
                       const std::function<IPropertyItem*(int)>& make) {
        PropertyGridRow* row = newRow(number, key);
        row->AddCell(label(labelName, labelText));
        for (int axis = 1; axis <= m_Dimension; ++axis)
            row->AddCell(make(axis));
        AppendRow(row);
    };

    if (db) {
        // The units start as dashes; OnInitDialog calls UpdateUnitLabels once the rows exist.
        axisRow(
            ROW_SENSIT, "ROW_SENSIT", "SSENSIT_STAT",
            FormatSensorLabel(g_strTreeSensorsDlg.SensitivityFmt, {QStringLiteral("-"), QStringLiteral("-")}),
            [this](int axis) {
                std::vector<DblOption> options;
                double value = 100.0;
                FillSensitivityOptions(axis - 1, options, value);
                return new CComboDblTextProperty(m_pGrid, AxisName("SSENSIT_EDIT_", axis), std::move(options),
                                                 value, 1, -1000000.0, 1000000.0, this, 1);
            });
        axisRow(ROW_OFFSET, "ROW_OFFSET", "SOFFSET_STAT",
                FormatSensorLabel(g_strTreeSensorsDlg.OffsetFmt, {QStringLiteral("-")}), [this](int axis) {
                    std::vector<DblOption> options;
                    double value = 100.0;
                    FillOffsetOptions(axis - 1, options, value);
                    const double limit = axis == 1 ? 1000000.0 : DBL_MAX;
                    return new CComboDblTextProperty(m_pGrid, AxisName("SOFFSET_COMBO_", axis),
                                                     std::move(options), value, 1, -limit, limit, this, 1);
                });
        axisRow(ROW_UNIT, "ROW_UNIT", "SUNIT_STAT", g_strTreeSensorsDlg.Unit, [this](int axis) {
            std::vector<k220::PhysicalUnit> options;
            k220::PhysicalUnit value = k220::UnitG;
            FillUnitOptions(axis - 1, options, value);
            return new CComboUnitProperty(m_pGrid, AxisName("SUNIT_COMBO_", axis), std::move(options), value,
                                          1, this);
        });
        {
            std::vector<TextDataOption> options;
            int32_t value = 0;
            FillIcpOptions(options, value);
            auto* item = new CComboTextDataProperty(m_pGrid, QStringLiteral("SICP_COMBO_1"),
                                                    std::move(options), value, this);
            pointRow(ROW_ICP, "ROW_ICP", "SICP_STAT", g_strTreeSensorsDlg.ICP, "SICP", item,
                     item->GetValueText());
        }
        axisRow(ROW_ANGLE, "ROW_ANGLE", "SANGL_ANGLE", g_strTreeSensorsDlg.Angle, [this](int axis) {
            std::vector<IntOption> options;
            // INT_MAX lies outside the -360 to 360 given to the item, so it can't be confused with
            // a real angle.
            int32_t value = INT_MAX;
            FillAngleOptions(axis - 1, options, value);
            return new CComboIntTextProperty(m_pGrid, AxisName("SANGL_COMBO_", axis), std::move(options),
                                             value, 1, -360, 360, this, 1);
        });
        axisRow(ROW_DIRECT_EX, "ROW_DIRECT_EX", "SDIRECT_EX_STAT", g_strTreeSensorsDlg.Direction,
                [this](int axis) {
                    std::vector<TextDataOption> options;
                    int32_t value = 0;
                    FillDirectionCodeOptions(axis - 1, options, value);
                    return new CComboTextDataProperty(m_pGrid, AxisName("SDIRECT_EX_COMBO_", axis),
                                                      std::move(options), value, this);
                });
        // This row holds directions as free text and comes in addition to the row of direction
        // codes above.
        if (g_UserGlobalSettings.DispSpecPeakRep != 0)
            axisRow(ROW_DIRECT, "ROW_DIRECT", "SDIRECT_STAT", g_strTreeSensorsDlg.DirectionObsolet,
                    [this](int axis) {
                        std::vector<TextOption> options;
                        QString value;
                        FillDirectionTextOptions(axis - 1, options, value);
                        return new CComboTextProperty(m_pGrid, AxisName("SDIRECT_COMBO_", axis),
                                                      std::move(options), value, 1, this);
                    });
        if (measPoint)
            axisRow(ROW_CHANEL, "ROW_CHANEL", "SCHAN_STAT", g_strTreeSensorsDlg.Channel, [this](int axis) {
                std::vector<TextDataOption> options;
                FillChannelOptions(options);
                // Axis n starts on channel n; without a loaded point the filler has nothing to say.
                int32_t value = axis;
                if (!m_Points.empty())
                    FillChannelSelection(axis - 1, options, value);
                return new CComboTextDataProperty(m_pGrid, AxisName("SCHAN_COMBO_", axis), std::move(options),
                                                  value, this);
            });
        if (online) {
            std::vector<TextNameOption> options;
            FillOnlineUnitOptions(options);
            QString value;
            FillOnlineUnitSelection(options, value);
            // A point without a unit shows the "< None >" option.
            if (value.isEmpty())
                value = QString::fromLatin1(SENSOR_UNIT_KEY_NONE);
            auto* item = new CComboNameTextProperty(m_pGrid, QStringLiteral("SONLINSTR_COMBO_1"),
                                                    std::move(options), value, this);
            // The item's value is a key, while the mirrors must show the text that belongs to it,
            // so the selected option is fetched instead of the value.
            TextNameOption shown;
            item->GetSelectedOption(shown);
            pointRow(ROW_ONLINSTR, "ROW_ONLINSTR", "sonlinstr", g_strCommon.OnlieUnit, "SONLINSTR", item,
                     shown.text);

            std::vector<IntOption> useOptions;
            int32_t use = 1;
            FillOnlineEnableOptions(useOptions, use);
            auto* useItem =
                new CComboIntTextProperty(m_pGrid, QStringLiteral("SONLENBL_COMBO_1"), std::move(useOptions),
                                          use, 0, -2147483647, 2147483647, this, 1);
            pointRow(ROW_ONLENBL, "ROW_ONLENBL", "sonlenbl", g_strCommon.Use, "SONLENBL", useItem,
                     useItem->GetValueText());
        }
        {
            std::vector<TextDataOption> options;
            int32_t value = 0;
            FillInputOptions(options, value);
            auto* item = new CComboTextDataProperty(m_pGrid, QStringLiteral("SINPUT_COMBO_1"),
                                                    std::move(options), value, this);
            pointRow(ROW_INPUT, "ROW_INPUT", "sinput", g_strSensorDlg.Input, "SINPUT", item,
                     item->GetValueText());
        }
        {
            std::vector<IntOption> options;
            int32_t value = 0;
            FillSettlingOptions(options, value);
            auto* item = new CComboIntTextProperty(m_pGrid, QStringLiteral("SETTLNG_EDIT_1"),
                                                   std::move(options), value, 1, 0, 9000000, this, 1);
            const QString text = g_strTreeSensorsDlg.SettlingProlong + QStringLiteral(" [") +
                                 UnitToText(k220::UnitSecond) + QStringLiteral("]");
            pointRow(ROW_SETTLNG, "ROW_SETTLNG", "", text, "SETTLNG", item, item->GetValueText());
        }
        if (m_Dimension == 1 || m_Dimension == 3) {
            // The result is 0 for no id, -1 for differing ids, or the id the points share. With 0
            // the list holds the undefined entry only; otherwise a second entry is added for the
            // value to match.
            int32_t common = 0;
            GetCommonWirelessId(common);
            std::vector<UIntOption> options{{g_strCommon.Undefined, 0}};
            // As an unsigned value -1 becomes 4294967295. Option and item value go through the
            // same cast, so they still match.
            if (common == -1)
                options.push_back({GetSensorVariousText(), uint32_t(-1)});
            else if (common != 0)
                options.push_back({FormatUIntGrouped(uint32_t(common)), uint32_t(common)});
            auto* item = new CComboUIntTextProperty(m_pGrid, QStringLiteral("WLID_COMBO_1"),
                                                    std::move(options), uint32_t(common), 1, this, 0);
            pointRow(ROW_WLID, "ROW_WLID", "WLID_STAT", g_strTreeSensorsDlg.WirelessId, "WLID", item,
                     item->GetValueText());
        }
    }

    // Stands outside the database block, so without a database it is the only row of a page with
    // one or three axes, and a page with two axes gets no rows.
    if (m_Dimension != 2)
        axisRow(ROW_WLAXIS, "ROW_WLID", "WlAxis_STAT", g_strTreeSensorsDlg.WirelessAxis, [this](int axis) {
            std::vector<TextDataOption> options;
            int32_t value = 2;
            FillWirelessAxisOptions(axis - 1, options, value);
            return new CComboTextDataProperty(m_pGrid, AxisName("WlAxis_COMBO_", axis), std::move(options),
                                              value, this);
        });
}
