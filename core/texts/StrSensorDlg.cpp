#include "core/texts/StrSensorDlg.h"

strSensorDlg g_strSensorDlg;

strSensorDlg::strSensorDlg() : CStrSection(QStringLiteral("SensorDlg")) {
    AddTexts();
}

void strSensorDlg::AddTexts() {
    STR_SENSOR_DLG_TEXTS(ORVEX_STR_ADD)
}
