#include "database/IDbError.h"

#include "platform/WinTime.h"

namespace {
constexpr qsizetype kMaxReportChars = 1048576 - 1;
}

QString IDbError::LocalTimePrefix() {
    SYSTEMTIME st;
    platform::GetLocalTime(st);
    return FormatString(QStringLiteral("%04d/%02d/%02d-%02d:%02d:%02d(%03d) - "), int(st.wYear),
                        int(st.wMonth), int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond),
                        int(st.wMilliseconds));
}

QString IDbError::LimitReportLength(QString text) {
    if (text.size() > kMaxReportChars)
        text.truncate(kMaxReportChars);
    return text;
}
