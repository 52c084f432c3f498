#pragma once

#include "core/StrSection.h"

// Section "SensorDlg": the sensor list of a database and the dialog of one sensor.
// clang-format off
#define STR_SENSOR_DLG_TEXTS(X)                                         \
    X(Title, "Sensors Setting")                                         \
    X(Add, "Add")                                                       \
    X(Remove, "Remove")                                                 \
    X(Name, "Name")                                                     \
    X(Settings, "Settings")                                             \
    X(TitleEdit, "Sensor")                                              \
    X(Undefined, "< None >")                                            \
    X(Input, "Input")                                                   \
    X(Input_ACDC, "AC+DC Gap")                                          \
    X(Input_AC, "AC")                                                   \
    X(Input_DC, "DC")                                                   \
    X(Sensitivity, "Sensitivity")                                       \
    X(Offset, "Offset")                                                 \
    X(Unit, "Unit")                                                     \
    X(ICP, "ICP")                                                       \
    X(NewName, "New Sensor")                                            \
    X(DeleteConfirm, "Do you really want to delete following sensors?") \
    X(EmptySensorName, "Empty sensor name!!")                           \
    X(Wireless_ID, "ID")                                                \
    X(WL_Sens_X, "Sensitivity X")                                       \
    X(WL_Sens_Y, "Sensitivity Y")                                       \
    X(WL_Sens_Z, "Sensitivity Z")                                       \
    X(Comment, "Comment")
// clang-format on

class strSensorDlg : public CStrSection {
public:
    strSensorDlg();

    STR_SENSOR_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strSensorDlg g_strSensorDlg;
