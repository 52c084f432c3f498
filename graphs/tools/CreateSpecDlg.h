#pragma once

// A synthetic spectrum record: typed frequency components over uniform noise, stored as a
// new record of a spectrum cell.
#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CDataCell;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

class CreateSpecDlg : public platform::ui::Dialog {
public:
    // The inputs carried from one use of the dialog to the next while the program runs.
    struct RememberedTexts {
        QString components;
        QString noiseValue;
        QString noiseRange;
        QString speed;
    };
    static RememberedTexts& Remembered();
    // Back to the start-up texts.
    static void ResetRemembered();

    struct Component {
        double frequency; // Hz
        double amplitude;
    };
    // One component a line "frequency; amplitude"; lines with fewer fields are skipped.
    static std::vector<Component> ParseComponents(const QString& text);

    // Throws std::invalid_argument("NULL value") for a null cell.
    CreateSpecDlg(QWidget* parent, CDataCell* cell);

    // The id of the stored record (-1: none) and its time in program time (-1.0: none).
    void GetCreatedRecord(int& recordId, double& recordTime) const {
        recordId = m_CreatedId;
        recordTime = m_CreatedTime;
    }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void CreateRecord(const SYSTEMTIME& time, const std::vector<Component>& components, double noiseValue,
                      double noiseRange, double speed);

    CDataCell* m_pCell;
    int m_CreatedId = -1;
    double m_CreatedTime = -1.0;
    QPlainTextEdit* m_Components = nullptr;
    QDateEdit* m_Date = nullptr;
    QTimeEdit* m_Time = nullptr;
    QLineEdit* m_NoiseValue = nullptr;
    QLineEdit* m_NoiseRange = nullptr;
    QLineEdit* m_Speed = nullptr;
};
