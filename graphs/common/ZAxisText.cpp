/*
 * Runs one fixed sample value for each label kind through the text formatters, so its width
 * follows the format they produce.
 */
#include "graphs/common/ZAxisText.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/common/ProgramSpeedUnit.h"

QString GetZAxisSampleText(int kind) {
    switch (kind) {
    case 1: {
        SYSTEMTIME st{};
        st.wYear = 2012;
        st.wMonth = 12;
        st.wDay = 12;
        st.wHour = 12;
        st.wMinute = 12;
        // Every field below the year has at least two digits, so no part comes out a digit short.
        st.wSecond = 12;
        st.wMilliseconds = 112;
        return FormatSystemTime(st, false);
    }
    case 2:
        return FormatIntGrouped(100000);
    case 3:
        // Speed labels carry the program's speed unit.
        return FormatIntGrouped(100000) + QStringLiteral(" ") + UnitToText(ProgramSpeedUnit());
    default:
        return QString();
    }
}
