#pragma once

#include "database/DbRecords.h"
#include "database/Progress.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CColorButtonPicker;
class CDataCell;
class CListColourSetCtrl;
class I_Db;
class QLineEdit;
class QTreeWidget;

// The editor of one alarm's name and colour. It changes its owner's working list directly on
// OK and leaves it alone on Cancel.
class CTreeAlertAdd : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17095;
    static constexpr int IDC_NAME_LABEL = 1038;
    static constexpr int IDC_NAME = 1013;
    static constexpr int IDC_COLOR_LABEL = 1040;
    static constexpr int IDC_COLOR = 1119;
    static constexpr int kMaxNameLength = 32;
    // The colour a new alarm starts with: red 255, green 166, blue 0.
    static constexpr COLORREF kNewAlarmColour = 42751;

    // Edit flag 0 adds after the row, 1 edits the row.
    CTreeAlertAdd(std::vector<SeverityRec>* severities, int row, COLORREF colour, int edit, QTreeWidget* list,
                  QWidget* parent);

    // The row it works on: after an add's OK the new alarm's row.
    int GetRow() const { return m_nRow; }
    CColorButtonPicker* GetColorButton() const { return m_pColorButton; }

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void OnColorClicked();

    std::vector<SeverityRec>* m_pSeverities;
    int m_nRow;
    COLORREF m_StartColour;
    int m_bEdit;
    QTreeWidget* m_pList;
    QLineEdit* m_pName = nullptr;
    CColorButtonPicker* m_pColorButton = nullptr;
};

// The database's list of alarms: add, edit, delete and reorder them on a working copy that OK
// writes back. A changed order re-evaluates the cells with limit groups under a progress window.
class CTreeAlertsDlg : public platform::ui::Dialog, public CProgress {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 144;
    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_ADD = 1031;
    static constexpr int IDC_EDIT = 1220;
    static constexpr int IDC_DELETE = 1012;
    static constexpr int IDC_UP = 1221;
    static constexpr int IDC_DOWN = 1057;
    static constexpr int IDC_SEVERITY_LABEL = 1332;
    static constexpr int kMaxWarningLines = 25;

    CTreeAlertsDlg(QWidget* parent, I_Db* db);

    const std::vector<SeverityRec>& GetWorkingList() const { return m_Severities; }
    const std::vector<int32_t>& GetDeletedList() const { return m_Deleted; }
    CListColourSetCtrl* GetList() const { return m_pList; }
    // How many cells the last OK evaluated again, and whether it recomputed the tree.
    int GetEvaluatedCellCount() const { return m_nEvaluatedCells; }
    bool GetTreeRecomputed() const { return m_bTreeRecomputed; }

    // The warning of alarms in use as the delete shows it: no trailing line feeds, and at most
    // 25 lines of detail followed by "....", "..".
    static QString TrimUsageWarning(QString text);

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const platform::ui::DialogTemplate* Template();
    static void ReevaluateWorker(ProgressJob* job);

    void FillList();
    void RenumberSeverities();
    void SelectRow(int row);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnListItemChanged();
    // Evaluates the cells of the ids again; their rows are stored once more after the run.
    void ReevaluateCells(const std::vector<int32_t>& cellIds);

    I_Db* m_pDb;
    std::vector<SeverityRec> m_Severities;
    std::vector<int32_t> m_Deleted;
    CListColourSetCtrl* m_pList = nullptr;
    int m_nEvaluatedCells = 0;
    bool m_bTreeRecomputed = false;
    std::vector<CDataCell*> m_Evaluated;
};
