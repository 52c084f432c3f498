#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// The copy / move dialog of Paste and of a drop from another database: the name of the copy,
// copy or move, with or without readings, and whether to open the copies' properties.
class CCopyMoveDtCellDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDC_NAME = 1249;
    static constexpr int IDC_NAME_LABEL = 1250;
    static constexpr int IDC_ACTION_GROUP = 1248;
    static constexpr int IDC_COPY = 1246;
    static constexpr int IDC_MOVE = 1247;
    static constexpr int IDC_WITH_READINGS = 1117;
    static constexpr int IDC_OPEN_PROPERTIES = 1626;

    explicit CCopyMoveDtCellDlg(QWidget* parent = nullptr);

    int m_Action = 1; // 1 copy, 2 move
    bool m_bWithReadings = false;
    QString m_Name;
    bool m_bPasteForm = false;
    bool m_bReadingsAvailable = false;
    bool m_bOpenProperties = false;
    bool m_bShowOpenProperties = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCopy();
    void OnMove();
    void OnWithReadings();
    void OnKillFocusName();
    void SetAction(int action);
};
