#pragma once

#include "reports/BasicReportSettings.h"
#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <vector>

class I_Db;
class QListWidget;
class QPushButton;

// Sets up the basic interval report: the interval, the reading count, the columns and
// their order, the shown alarm levels and the presentation options. A valid OK stores the
// choices in the program settings and leaves them in m_Settings.
class CSelColIntRepBaseDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 695;
    explicit CSelColIntRepBaseDlg(I_Db* db, QWidget* parent = nullptr);
    ~CSelColIntRepBaseDlg() override;

    BasicReportSettings m_Settings;
    std::vector<SeverityRec> m_Hidden;
    std::vector<SeverityRec> m_Displayed;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void LoadSettings();
    void BuildColumnOrder();
    void LoadAlarmLists();
    void FillControls(const BasicReportSettings& settings);
    void UpdateEnables();
    BasicReportSettings ReadControls() const;
    bool Validate(const BasicReportSettings& settings);
    void UpdateColumnOrderText();
    void UpdateAlarmsText();
    void OnColumnsOrder();
    void OnShowAlarms();

    I_Db* m_pDb = nullptr;
};

// Orders the report columns: one line per code, moved with the two arrows.
class CRepColSortDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 792;
    explicit CRepColSortDlg(QWidget* parent = nullptr);
    ~CRepColSortDlg() override;

    std::vector<int32_t> m_Columns;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnUp();
    void OnDown();
    void MoveSelected(int step);

    QListWidget* m_List = nullptr;
};

// Moves alarm levels between the hidden and the displayed list, each kept in rising
// severity; at least one level stays displayed.
class CRepSelAlrmsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 795;
    CRepSelAlrmsDlg(const std::vector<SeverityRec>& hidden, const std::vector<SeverityRec>& displayed,
                    QWidget* parent = nullptr);
    ~CRepSelAlrmsDlg() override;

    std::vector<SeverityRec> m_Hidden;
    std::vector<SeverityRec> m_Displayed;

protected:
    bool OnInitDialog() override;

private:
    void OnShow();
    void OnHide();
    void MoveLevel(std::vector<SeverityRec>& from, QListWidget* fromBox, std::vector<SeverityRec>& to,
                   QListWidget* toBox);
    void UpdateArrows();

    QListWidget* m_HiddenBox = nullptr;
    QListWidget* m_DisplayedBox = nullptr;
};
