#pragma once

#include "platform/ui/Dialog.h"

struct RouteParams;

// How routes dropped on an instrument's project list are made: which data cells are sent and
// what goes as reference. OK stores the choices into the caller's record and into the user
// settings; Cancel touches neither, and the caller makes no route.
class CInstrumentRefValuesDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int IDD = 551;
    static constexpr int IDC_EXPIRE_BOX = 1533;
    static constexpr int IDC_EXPIRE_ALL = 1265;
    static constexpr int IDC_EXPIRED_ONLY = 1266;
    static constexpr int IDC_INCLUDE_ALARMED = 1670;
    static constexpr int IDC_REFER_BOX = 1534;
    static constexpr int IDC_REFER_NONE = 1535;
    static constexpr int IDC_REFER_LAST = 1536;
    static constexpr int IDC_REFER_VAL = 1537;
    static constexpr int IDC_DONT_ASK_AGAIN = 1538;

    explicit CInstrumentRefValuesDlg(RouteParams& params, QWidget* parent = nullptr);

    void OnSelectionClicked();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

private:
    // Takes the reference group out and closes the gap it leaves.
    void HideReferencePart();

    RouteParams& m_params;
    int m_selection = 0; // 0 all, 1 expired only
    int m_reference = 0; // 0 none, 1 last reading, 2 reference value
    int m_includeAlarmed = 0;
    int m_dontAskAgain = 0;
};
