#pragma once

#include "controls/CellProgressWorkers.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CDataCell;
class I_DB_TreeItem;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;

// "Set Speed": sets the speed stored with measured values, entered in the program's speed
// unit and stored in Hz, for the selected value, the last values, the values of an interval
// or all values, of one data cell or every cell of its measuring point or machine.
class CSetSpeedDlg : public platform::ui::Dialog, public CProgress, public ISetSpeedSource {
public:
    // The speed in Hz, above 1e300 for none; the index is the selected record id or value
    // position (-1 for none); interval ends in program time, 0 meaning now (the end: now plus
    // a second).
    CSetSpeedDlg(I_DB_TreeItem* item, double speedHz, int selectedIndex, double intervalStart,
                 double intervalEnd, QWidget* parent = nullptr);
    ~CSetSpeedDlg() override;

    // One entry of the speed combo box besides "< None >": its text and the speed in the
    // speed unit.
    struct SpeedChoice {
        QString text;
        double value = 0;
    };
    const std::vector<SpeedChoice>& GetSpeedChoices() const { return m_Choices; }
    // What OK handed the cells.
    const SpeedAssignment& GetResult() const { return m_Result; }
    double GetIntervalStart() const { return m_IntervalStart; }
    double GetIntervalEnd() const { return m_IntervalEnd; }

    CProgress& GetProgressBase() override { return *this; }
    SpeedAssignment GetSpeedAssignment() const override { return m_Result; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

    DECLARE_MESSAGE_MAP()

private:
    void OnScopeOrValuesChanged();
    void EnableScopeRadios();
    // False, with the message shown, for a text that is no speed.
    bool ReadSpeed(double& speedHz);
    // False, with the message shown, when no value choice is checked.
    bool ReadMode();
    void CollectTargetCells(std::vector<CDataCell*>& cells) const;
    void RefreshDatabaseWindow();

    I_DB_TreeItem* m_Item; // not owned
    double m_InitialSpeed;
    int m_SelectedIndex;
    double m_IntervalStart;
    double m_IntervalEnd;
    std::vector<SpeedChoice> m_Choices;
    SpeedAssignment m_Result;

    QComboBox* m_Speed = nullptr;
    QAbstractButton* m_Selected = nullptr;
    QAbstractButton* m_Cell = nullptr;
    QAbstractButton* m_MeasPoint = nullptr;
    QAbstractButton* m_Machine = nullptr;
    QCheckBox* m_ApplyGearRatio = nullptr;
    QAbstractButton* m_Last = nullptr;
    QAbstractButton* m_All = nullptr;
    QAbstractButton* m_Interval = nullptr;
    QDateEdit* m_FromDate = nullptr;
    QTimeEdit* m_FromTime = nullptr;
    QDateEdit* m_ToDate = nullptr;
    QTimeEdit* m_ToTime = nullptr;
};
