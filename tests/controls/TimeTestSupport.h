#pragma once

// Program times of the dialog tests, given as calendar fields.
#include "core/ProgramTime.h"

namespace controlstest {

inline double ProgramMs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(mo);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(h);
    st.wMinute = uint16_t(mi);
    st.wSecond = uint16_t(s);
    st.wMilliseconds = uint16_t(ms);
    return SystemTimeToMs(st);
}

} // namespace controlstest
