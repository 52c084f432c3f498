#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
struct PellanSpeedRequest;

// The reference-date choice: 0 last reading, 1 last reading before the date, 2 exact date.
struct AdvisorDateChoice {
    int32_t mode = 0;
    SYSTEMTIME date{};
};

// pellan.ini, section "setup".
struct AdvisorSettings {
    int loglevel = 1;
    int prevolderthan = 14; // days
    double speedtolerhz = 5.0;
    int harmonics = 5;
    int trendreport = 0;
    int speedSearchLimit = 200; // Hz, fixed
};

// Reads the settings file; missing keys and values out of range keep the defaults.
AdvisorSettings ReadAdvisorSettings(const QString& iniPath);

// Control ids of the advisor dialog the run steers.
inline constexpr int kAdvisorContinue = 1;
inline constexpr int kAdvisorClose = 2;
inline constexpr int kAdvisorEdit = 6;

// Decisions of the user.
inline constexpr int kDecisionClose = 0;
inline constexpr int kDecisionContinue = 1;
inline constexpr int kDecisionEdit = 2;

// What the run reaches of its dialog: the settings and choices given to it, the report's text
// queue and the synchronous requests the dialog's thread carries out. Everything here may be
// called from the worker.
class AdvisorRunContext {
public:
    virtual ~AdvisorRunContext() = default;

    I_Db* db = nullptr;
    std::vector<I_DB_TreeItem*> machines;
    AdvisorDateChoice dateChoice;
    AdvisorSettings settings;
    // Filled by the run; what stays after it goes to the limit editing.
    std::vector<I_DB_TreeItem*> missingLimits;
    // The last record of every cell the validation chose.
    std::map<CDataCell*, int32_t> analysedCells;

    // Queues the text for the report.
    void PostAdvisorText(const QString& text);
    void AppendLine(const QString& text) { PostAdvisorText(text + QStringLiteral("\r\n")); }
    void PostDebugLine(const QString& text);
    void AppendTrendLine(const QString& text);
    // The oldest queued text; false when none waits.
    bool TakeAdvisorText(QString& text);

    // Once the dialog ends every request returns at once and the run stops at its next step.
    bool IsClosing() const { return m_bClosing.load(); }

    virtual void ShowControl(int id, bool show) = 0;
    virtual void ClearReport() = 0;
    virtual void SetControlText(int id, const QString& text) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Waits for Continue, Close or Edit; Close while the dialog ends.
    virtual int WaitForDecision() = 0;
    // Shows the speed dialog on the request; request.result holds the answer.
    virtual void RequestSpeed(PellanSpeedRequest& request) = 0;
    // Ends the dialog as its Close button does.
    virtual void RequestClose() = 0;

protected:
    // Called after each queued text.
    virtual void OnTextQueued() = 0;

    std::atomic<bool> m_bClosing{false};

private:
    std::mutex m_OutputLock;
    std::deque<QString> m_Output;
};
