#pragma once

#include "core/FormatString.h"

#include <QString>

// The error sink of a database object and of its connection layers: a message box in the
// main program, a log file in the collector. Implementations override OutputText; the
// formatted report is the same for all of them.
class IDbError {
public:
    virtual ~IDbError() = default;

    // Shows or records one finished text.
    virtual void OutputText(const QString& text) = 0;

    // printf-style report: the local time "YYYY/MM/DD-hh:mm:ss(mmm) - " is put in front of the
    // format, the whole is formatted with the arguments and handed to OutputText. Every "%" of
    // the format is a directive: free text goes in as the argument of "%s".
    template <typename... Args> void ReportFormat(const QString& format, const Args&... args) {
        OutputText(LimitReportLength(FormatString(QString(LocalTimePrefix() + format), args...)));
    }

    // Passes a text to OutputText unchanged.
    virtual void ReportText(const QString& text) { OutputText(text); }

    // Where a logging sink writes; a message-box sink ignores it.
    virtual void SetLogFile(const QString& path) { (void)path; }

    // A line for the log that is never shown: the program log, or the sink's own file where
    // it writes one.
    virtual void LogText(const QString& text);

    // "%04d/%02d/%02d-%02d:%02d:%02d(%03d) - " of the current local time.
    static QString LocalTimePrefix();

private:
    // A report holds at most 1,048,575 characters, as the formatting buffer allows.
    static QString LimitReportLength(QString text);
};
