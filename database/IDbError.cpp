/*
 * Supplies what the header leaves out of the reports: the program-log default, the time prefix and
 * the length limit.
 */
#include "database/IDbError.h"

#include "core/ProgramLog.h"

namespace {
constexpr qsizetype kMaxReportChars = 1048576 - 1;
}

void IDbError::LogText(const QString& text) {
    WriteLogText(text);
}

QString IDbError::LocalTimePrefix() {
    return CurrentLogTimePrefix();
}

QString IDbError::LimitReportLength(QString text) {
    if (text.size() > kMaxReportChars)
        text.truncate(kMaxReportChars);
    return text;
}
