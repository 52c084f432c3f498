#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>
#include <vector>

// Chooses the alarm report's columns, its number of last values and whether values run
// in rows or columns; the caller reads the results and the ask-again flag after IDOK.
class CSelColRepAlarmDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 596;
    CSelColRepAlarmDlg(std::vector<int32_t> columns, std::vector<int32_t> fixedCodes, int32_t readings,
                       int32_t format, QWidget* parent = nullptr);
    ~CSelColRepAlarmDlg() override;

    void GetResult(std::vector<int32_t>& columns, int32_t& readings, int32_t& format) const;

    std::vector<int32_t> m_Columns;
    std::vector<int32_t> m_FixedCodes;
    int32_t m_Readings = 1;
    int32_t m_Format = 1;
    bool m_AskAgain = true;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOkButton();
    void OnCancelButton();
};
