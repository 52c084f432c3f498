#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class QComboBox;
class QLineEdit;
class QPushButton;

// Appends the timed values of a CSV file (such as the data export writes) to the stored
// static values of one cell. The head of the file proposes the date, value and speed columns
// and finds the phase column; the user may correct the three choices and imports with
// "Import", which ends the dialog with OK. A refused unit, a missing column or a failed store
// leave it open.
class ImportDataDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 590;

    ImportDataDlg(CDataCell* cell, const QString& path, QWidget* parent = nullptr);
    ~ImportDataDlg() override;

    // The phase column found in the header: a 0-based field index, -1 for none.
    int32_t GetPhaseColumn() const { return m_PhaseColumn; }
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    const k220::PhysicalUnit& GetSpeedUnit() const { return m_SpeedUnit; }

protected:
    bool OnInitDialog() override;
    // The dialog has no OK button: Enter ends nothing, so OK always means an import ran.
    void OnOK() override {}

private:
    void SetTexts();
    void ReadFileHead();
    void FillColumnCombo(QComboBox* combo, int count);
    void UpdateImportButton();
    void OnImport();

    CDataCell* m_Cell;
    QString m_Path;
    QComboBox* m_DateCombo = nullptr;
    QComboBox* m_ValueCombo = nullptr;
    QComboBox* m_SpeedCombo = nullptr;
    QLineEdit* m_HeaderEdit = nullptr;
    QLineEdit* m_FirstLineEdit = nullptr;
    int32_t m_PhaseColumn = -1;
    std::vector<QString> m_HeaderFields;
    std::vector<QString> m_FirstLineFields;
    k220::PhysicalUnit m_ValueUnit;
    k220::PhysicalUnit m_SpeedUnit;
    QPushButton* m_ImportButton = nullptr;
};

// The columns the header proposes: 0-based indexes, -1 for none. The value and speed
// columns carry a standard unit in "[...]" (the speed one of rotation frequency), which is
// given back.
int32_t FindDateColumn(const std::vector<QString>& header);
int32_t FindValueColumn(const std::vector<QString>& header, k220::PhysicalUnit& unit);
int32_t FindSpeedColumn(const std::vector<QString>& header, k220::PhysicalUnit& unit);
int32_t FindPhaseColumn(const std::vector<QString>& header);
