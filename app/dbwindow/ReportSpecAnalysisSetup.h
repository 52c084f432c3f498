#pragma once

#include "reports/SpecAnalysisSetup.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The named setups of the frequency band report: each edited as text, one column a line,
// checked when the user leaves it, and stored together in the program settings on OK.
class CReportSpecAnalysisSetup : public QDialog {
public:
    enum ControlId {
        IDC_LIST = 1037,
        IDC_COLUMNS = 1220,
        IDC_ADD = 1057,
        IDC_REMOVE = 2284,
        IDC_RENAME = 2285,
        // The line below the columns: their form, or how to begin while there is no setup.
        IDC_HINT = 2286,
    };

    explicit CReportSpecAnalysisSetup(QWidget* parent = nullptr);
    ~CReportSpecAnalysisSetup() override;

    // IDOK or IDCANCEL.
    int DoModal();
    // The setup shown when the dialog closed; null when none was selected.
    const SpecAnalysisSetup* GetShownSetup() const;
    // The edit's lines parsed into the setup; true when they are taken.
    bool ApplyEditText(SpecAnalysisSetup& setup);

protected:
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void ShowSelected();
    void OnSelectionChanged();
    void OnAdd();
    void OnRemove();
    void StartRename(int index);
    // Enter or the focus leaving: the new name taken unless it repeats another's.
    void FinishRename();
    void EndRename();
    // The list's own prefix search: from the entry after the first, wrapping to the first.
    int FindPrefix(const QString& name) const;
    void SelectRow(int row);

    std::vector<SpecAnalysisSetup> m_Setups;
    int m_Shown = -1;
    bool m_Renaming = false;
    int m_RenameIndex = -1;
    QString m_OldName;
    bool m_Filling = false;
    QListWidget* m_pList = nullptr;
    QPlainTextEdit* m_pColumns = nullptr;
    QLabel* m_pHint = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QLineEdit* m_pRename = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
