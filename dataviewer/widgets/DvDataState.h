#pragma once

#include <QString>

// Why a widget's value is missing or doubtful; only 2 (OK) shows the value as valid.
using DVDataState = int;

enum : DVDataState {
    DV_STATE_UNDEFINED = 0,
    DV_STATE_UNKNOWN_ERROR = 1,
    DV_STATE_OK = 2,
    DV_STATE_EMPTY_SOURCE = 3,
    DV_STATE_SOURCE_ERROR = 4,
    DV_STATE_NO_DATA = 5,
    DV_STATE_DATA_UNAVAILABLE = 6,
    DV_STATE_BEFORE_GAP_REF = 7,
    DV_STATE_WRONG_UNIT = 8,
    DV_STATE_WRONG_DETECT = 9,
    DV_STATE_WRONG_ORD = 10,
    DV_STATE_INCONSISTENT = 11,
    DV_STATE_NO_RESPONSE = 12,
    DV_STATE_ICP_ERROR = 13,
    DV_STATE_NO_SPEED = 14,
    DV_STATE_INITIALIZATION = 15,
    DV_STATE_READING_FAILED = 16,
    DV_STATE_SCRIPT_ERROR = 17,
    DV_STATE_SENSOR_POS_ERROR = 18,
    DV_STATE_WAITING_REAL_TIME = 19,
    DV_STATE_INVALID_VALUE = 20,
    DV_STATE_VALUE_EXPIRED = 21,
    DV_STATE_DB_ERROR = 22,
    DV_STATE_NOT_REQUESTED = 23,
    DV_STATE_INVALID = 24,
    DV_STATE_LOW_SPEED = 26,
};

// The fixed upper-case text of a state; never translated.
QString GetDataStateText(DVDataState state);
// The state of a cell's newest live value from the online unit's result code.
DVDataState OnlineCodeToDataState(int code);
