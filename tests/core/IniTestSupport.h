/*
 * Builds a SYSTEMTIME from its parts without checking ranges or working out the day of the week,
 * so tests can also make impossible dates.
 */
#pragma once

#include "platform/WinTime.h"

#include <cstdint>

inline SYSTEMTIME MakeSystemTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                                 uint16_t second, uint16_t ms = 0, uint16_t dayOfWeek = 0) {
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    t.wDayOfWeek = dayOfWeek;
    return t;
}
