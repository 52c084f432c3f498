#pragma once

#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CDataCell;
class CRecordList;
class QPushButton;
struct RecordIndexEntry;

// Template 525, shared by the record and the stored-value selections.
const platform::ui::DialogTemplate& DataSelectDialogTemplate();
// "Select by Date" of both selections: the date-interval dialog over the first and the last
// row's time (program ms); on OK the rows from its start to its end + the extension become the
// selection. False when there is no row or the user cancelled.
bool SelectRowsInDateInterval(QWidget* parent, CRecordList* list, int count,
                              const std::function<double(int)>& timeOf, double endExtension);

// The record selection dialog (template 525): one row per record header of a dynamic cell,
// the headers sorted by time; the records of the calling vector come preselected. After OK,
// IsSelected tells the rows that were selected. The caller keeps its arrays.
class CDataSelectDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CDataSelectDlg(QWidget* parent, CDataCell* cell, const DynRecordIndexEntry* headers, uint64_t count,
                   const RecordIndexEntry* current, uint64_t currentCount, int32_t showSelectByCell);

    bool IsSelected(uint64_t row) const { return row < m_Count && m_Selected[size_t(row)] != 0; }
    // The text of a row's column, as the list shows it.
    QString GetRowText(int row, int column) const;

    static constexpr int IDD = 525;
    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_SELECT_BY_DATE = 1810;
    static constexpr int IDC_SELECT_BY_CELL = 1971;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSelectByDate();
    void OnSelectByCell();
    // The rows measured at the times of the other cell's data.
    std::vector<int> CollectRowsOfCell(CDataCell* other) const;
    void Warn(const QString& text);

    CDataCell* m_pCell;
    const DynRecordIndexEntry* m_pHeaders;
    uint64_t m_Count;
    CRecordList* m_pList = nullptr;
    QPushButton* m_pSelectByDate = nullptr;
    QPushButton* m_pSelectByCell = nullptr;
    const RecordIndexEntry* m_pCurrent;
    uint64_t m_CurrentCount;
    std::vector<int32_t> m_Selected;
    int32_t m_ShowSelectByCell;
    QString m_EnteredId;
};
