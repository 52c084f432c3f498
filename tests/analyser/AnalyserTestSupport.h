#pragma once

#include "platform/WinTime.h"

#include <gtest/gtest.h>

namespace analysertest {

// The FILETIME of a calendar time, without zone.
inline FILETIME FromCalendar(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s,
                             uint16_t ms) {
    SYSTEMTIME st{};
    st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s,
    st.wMilliseconds = ms;
    FILETIME ft;
    EXPECT_TRUE(platform::SystemTimeToFileTime(st, ft));
    return ft;
}

} // namespace analysertest
