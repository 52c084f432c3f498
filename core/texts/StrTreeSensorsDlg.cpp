/*
 * Defines the sensor settings section and runs the header list through the add macro.
 */
#include "core/texts/StrTreeSensorsDlg.h"

strTreeSensorsDlg g_strTreeSensorsDlg;

strTreeSensorsDlg::strTreeSensorsDlg() : CStrSection(QStringLiteral("TreeSensorsDlg")) {
    AddTexts();
}

void strTreeSensorsDlg::AddTexts() {
    STR_TREE_SENSORS_DLG_TEXTS(ORVEX_STR_ADD)
}
