/*
 * Provides the wording of the wireless sensor dialogs from one X-macro list, expanded into the
 * class members and again into the statements that fill the section during construction.
 */
#pragma once

#include "core/StrSection.h"

// "CTCInstrDlg": texts of the CTC wireless sensor dialogs, in the order of the language file.
// clang-format off
#define STR_CTC_INSTR_DLG_TEXTS(X) \
    X(Sensors, "Sensors") \
    X(Log, "Log") \
    X(CreateTreeBtn, "Create Tree") \
    X(ReadSensorsBtn, "Read Sensors") \
    X(Login, "Login") \
    X(Password, "Password") \
    X(SensorType, "Type") \
    X(SensorNickname, "Nickname") \
    X(SensorSerial, "Serial") \
    X(SensorDynamicRange, "Dyamic Range +- [g]") \
    X(SensorSamplingFreq, "Sampling Freq [Hz]") \
    X(SensorSamples, "Samples") \
    X(SensorReadingInterval, "Reading Interval") \
    X(SensorSetup, "Sensor Setup") \
    X(UnitSetup, "Unit Setup") \
    X(SelectOneSensor, "Select exactly one sensor") \
    X(OnlineUnitWasNotSelected, "Online unit not selected") \
    X(NoSensorsWereSelected, "No sensors were selected") \
    X(ErrConnectingToUnit, "Error connecting to unit") \
    X(SerialNoFormatError, "Serial no. not defined or in a wrong format <= 0!") \
    X(UnitIsUsedInTree, "Unit is used in a tree") \
    X(ErrSensorIdExists, "Sensor with this serial number already exists")
// clang-format on

class strCTCInstrDlg : public CStrSection {
public:
    strCTCInstrDlg();

    // SelectOneSensor is worded for exactly one sensor, so it fits a selection of none as well as
    // of two, whereas NoSensorsWereSelected fits an empty selection alone. SerialNoFormatError
    // rules out 0 and negative numbers; 1 is the smallest serial number it allows.
    STR_CTC_INSTR_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strCTCInstrDlg g_strCTCInstrDlg;
