/*
 * Declares a modal dialog around its own copy of a DelvanReportFilter: the caller passes one in,
 * runs the dialog and reads GetFilter after OK. Until then GetFilter returns the filter as it was
 * passed.
 */
#pragma once

#include "reports/DelvanReportFilter.h"
#include "platform/ui/Dialog.h"

// Asks which stored fault-source readings the Delvan report shows and its columns.
class PureDelvanFilterDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 748;
    explicit PureDelvanFilterDlg(DelvanReportFilter filter, QWidget* parent = nullptr);
    ~PureDelvanFilterDlg() override;

    DelvanReportFilter GetFilter() const { return m_Filter; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void EnableByKind(int kind);
    void EnableDateControls(bool on);
    void OnLastReadings();
    void OnLastDays();
    void OnDateInterval();
    void OnFromTo();

    DelvanReportFilter m_Filter;
};
