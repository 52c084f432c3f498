#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cfloat>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

// The time range of a data export. Times are program times; -DBL_MAX and DBL_MAX are open
// ends.
struct ExportInterval {
    enum Kind : int32_t { LastPeriods = 1, LastReadings = 2, DateInterval = 3, AllData = 4 };
    enum Unit : int32_t { NoUnit = 0, Year = 1, Month = 2, Week = 3, Day = 4 };

    int32_t kind = DateInterval;
    double from = -DBL_MAX;
    double to = DBL_MAX;
    int32_t periodCount = 1;
    int32_t periodUnit = Day;
    int32_t readingCount = 1;
};

// Which data of the selected cells an export writes, and where. It starts with the choices
// of the last export (the "DataManip" settings); the database window reads the choices after
// OK and, once it ran the export, keeps them with StoreSettings.
class CExportSetDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 654;
    // The data kinds.
    enum DataKind : int32_t { StaticData = 1, DynamicData = 2, BothKinds = 3 };

    explicit CExportSetDlg(QWidget* parent = nullptr);
    ~CExportSetDlg() override;

    const QString& GetFolder() const { return m_Folder; }
    const ExportInterval& GetInterval() const { return m_Interval; }
    int32_t GetDataKind() const { return m_DataKind; }

    // The choices into the program settings object, written with its other settings.
    void StoreSettings() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetTexts();
    void ShowSettings(const ExportInterval& interval, const QString& folder, int32_t dataKind);
    void UpdateControls();
    void ReadControls(ExportInterval& interval, QString& folder, int32_t& dataKind);
    void OnBrowseFolder();
    int ReadRadio() const;
    void SetRadio(int selection);

    int m_Radio = 0;
    QLineEdit* m_PeriodCount = nullptr;
    QComboBox* m_PeriodUnit = nullptr;
    QLineEdit* m_ReadingCount = nullptr;
    QCheckBox* m_FromCheck = nullptr;
    QCheckBox* m_ToCheck = nullptr;
    QDateEdit* m_FromDate = nullptr;
    QTimeEdit* m_FromTime = nullptr;
    QDateEdit* m_ToDate = nullptr;
    QTimeEdit* m_ToTime = nullptr;
    QCheckBox* m_Static = nullptr;
    QCheckBox* m_Dynamic = nullptr;
    QLineEdit* m_FolderEdit = nullptr;
    QString m_Folder;
    ExportInterval m_Interval;
    int32_t m_DataKind = BothKinds;
};
