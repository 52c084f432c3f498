/*
 * Reads the advisor's settings from an ini file and carries report texts from the run to its
 * dialog through a locked queue, oldest first.
 */
#include "advisor/run/AdvisorRunContext.h"

#include "core/IniProfile.h"

#include <QLocale>

#include <cmath>

namespace {

const QString kSetup = QStringLiteral("setup");

// The whole text a number in the C form ("." as decimal point, no grouping).
bool ParseCNumber(const QString& text, double& out) {
    QLocale c = QLocale::c();
    // Without this option "1,250" would be read as 1250.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    // Qt also accepts "inf" and "nan" as numbers, so these are refused separately; out then keeps
    // its value.
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

AdvisorSettings ReadAdvisorSettings(const QString& iniPath) {
    AdvisorSettings s;
    int level = s.loglevel;
    ReadIniInt(iniPath, kSetup, QStringLiteral("loglevel"), 1, level);
    // A level outside 0 to 2, such as 7, becomes 1.
    s.loglevel = level >= 0 && level <= 2 ? level : 1;
    ReadIniInt(iniPath, kSetup, QStringLiteral("prevolderthan"), 14, s.prevolderthan);
    ReadIniInt(iniPath, kSetup, QStringLiteral("harmonics"), 5, s.harmonics);
    ReadIniInt(iniPath, kSetup, QStringLiteral("trendreport"), 0, s.trendreport);
    // A file written by hand holds "2.5" whatever the user's separators are; the user's form
    // is read only for a text that is no such number.
    const QString text = GetIniString(iniPath, kSetup, QStringLiteral("speedtolerhz"), QString());
    double value = 5.0;
    if (!text.trimmed().isEmpty() && ParseCNumber(text, value))
        s.speedtolerhz = value;
    else if (ReadIniDouble(iniPath, kSetup, QStringLiteral("speedtolerhz"), 5.0, value) &&
             std::isfinite(value))
        s.speedtolerhz = value;
    return s;
}

void AdvisorRunContext::PostAdvisorText(const QString& text) {
    {
        // The lock ends with this block, before OnTextQueued: the mutex is not recursive, so a
        // handler that took the text at once on the same thread would otherwise block itself.
        std::lock_guard lock(m_OutputLock);
        m_Output.push_back(text);
    }
    OnTextQueued();
}

void AdvisorRunContext::PostDebugLine(const QString& text) {
    // Debug lines reach the report only at level 0.
    if (settings.loglevel <= 0)
        PostAdvisorText(QStringLiteral("DBG ") + text + QStringLiteral("\r\n"));
}

void AdvisorRunContext::AppendTrendLine(const QString& text) {
    if (settings.trendreport != 0)
        AppendLine(text);
}

bool AdvisorRunContext::TakeAdvisorText(QString& text) {
    // Testing and removing under one lock keeps two callers from taking the same text.
    std::lock_guard lock(m_OutputLock);
    if (m_Output.empty())
        return false;
    text = std::move(m_Output.front());
    m_Output.pop_front();
    return true;
}
