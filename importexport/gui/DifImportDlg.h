#pragma once
// The dialog of the DIF CSV import: the configuration file and the folder of the CSV files,
// remembered in the program settings for the next import.

#include "platform/ui/Dialog.h"

#include <QString>

class QLineEdit;

class CDIFImportDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 727;
    static constexpr int IDC_CONFIG = 2048;
    static constexpr int IDC_CSV_FOLDER = 2049;
    static constexpr int IDC_BROWSE_CONFIG = 2050;
    static constexpr int IDC_BROWSE_FOLDER = 2051;

    explicit CDIFImportDlg(QWidget* parent = nullptr);

    // Both empty until the dialog closed with OK.
    QString GetConfigPath() const { return m_ConfigPath; }
    QString GetCsvFolder() const { return m_CsvFolder; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowseConfig();
    void OnBrowseCsvFolder();

    QLineEdit* m_ConfigEdit = nullptr;
    QLineEdit* m_FolderEdit = nullptr;
    QString m_ConfigPath;
    QString m_CsvFolder;
};
