#pragma once

#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>
#include <vector>

class CDataCell;
class QLineEdit;

// How much one year of dynamic records of the cells takes: one storage interval a month (in
// minutes), and three yearly sizes, without compression and with bit compression at the first
// month's interval, and with bit compression at each month's own. It only computes.
class ApproxDbSizeDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 690;

    // The cells stay the database's; null entries are skipped.
    ApproxDbSizeDlg(std::vector<CDataCell*> cells, QWidget* parent = nullptr);

    // The sizes last computed, in bytes.
    int64_t GetSizeUncompressed() const { return m_SizeUncompressed; }
    int64_t GetSizeBitCompressed() const { return m_SizeBitCompressed; }
    int64_t GetSizeIntervalCompressed() const { return m_SizeIntervalCompressed; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnMonthChanged(int month);
    // False, the sizes unchanged, while a month's interval is below one minute.
    bool Recalculate();
    void ShowResults();

    std::vector<CDataCell*> m_Cells;
    std::vector<QLineEdit*> m_MonthEdits;
    std::vector<int32_t> m_Intervals;
    std::vector<int32_t> m_DaysPerMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t m_SizeUncompressed = 0;
    int64_t m_SizeBitCompressed = 0;
    int64_t m_SizeIntervalCompressed = 0;
};
