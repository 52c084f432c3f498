/*
 * Builds the display texts for a sensor record, its powering and its input coupling. The type
 * chooses the wording: type 0 is described from its unit, powering and, with a single axis,
 * sensitivity and offset; type 1 from the identifier and comment in its JSON parameters; any other
 * type by its number alone.
 */
#include "model/tree/SensorText.h"

#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "model/tree/SensorSettings.h"

#include <cfloat>

namespace {

QString WiredText(const SensorRec& s) {
    const QString u = UnitToText(k220::UnitMillivolt);
    const QString q = UnitToText(s.Unit);
    QString text;
    // Only dimension 0, a single axis, shows numbers; K and Q would describe just the first axis
    // of a 2D or 3D sensor.
    switch (s.Dimension) {
    case 0: {
        const QString k = FormatValueText(s.K, 10);
        // Tested before the sign, or the mark for a missing offset would be printed as a huge
        // number. An offset of -12 is negated and shown as "- 12".
        if (s.Q == DBL_MAX)
            text = FormatString(u"%s %s/%s", k, u, q);
        else if (s.Q > 0)
            text = FormatString(u"%s %s/%s + %s %s", k, u, q, FormatValueText(s.Q, 10), u);
        else
            text = FormatString(u"%s %s/%s - %s %s", k, u, q, FormatValueText(-s.Q, 10), u);
        break;
    }
    case 1:
        text = FormatString(u"2D %s/%s", u, q);
        break;
    case 2:
        text = FormatString(u"3D %s/%s", u, q);
        break;
    default:
        break;
    }
    if (s.Powering == 1)
        text += QStringLiteral(" ICP");
    return text;
}

} // namespace

QString GetSensorDescriptionText(const SensorRec& sensor) {
    switch (uint32_t(sensor.Type)) {
    case 0:
        return WiredText(sensor);
    case 1: {
        QString text = FormatString(u"ID %u", GetSensorWirelessId(sensor));
        const QString comment = GetSensorComment(sensor);
        if (!comment.isEmpty())
            text += FormatString(u" (%s)", comment);
        return text;
    }
    default:
        return FormatString(u"Sensor %d", sensor.Type);
    }
}

QString GetIcpText(int32_t powering) {
    return powering == 1 ? g_strTreeSensorsDlg.ICPOn : g_strTreeSensorsDlg.ICPOff;
}

QString GetSensorInputText(int32_t input) {
    switch (input) {
    case 1:
        return g_strSensorDlg.Input_AC;
    case 2:
        return g_strSensorDlg.Input_DC;
    default:
        return g_strSensorDlg.Input_ACDC;
    }
}
