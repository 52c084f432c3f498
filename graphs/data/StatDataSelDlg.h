#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CRecordList;
class IDataProvider;
class QPushButton;
struct MeasValue;

// The stored-value selection (template 525): one row per stored value of a static cell, in
// the caller's order; the values whose times the selected-times list holds come preselected.
// After OK the list holds the times (program ms) of the selected rows in row order; after
// Cancel it is unchanged. The graph's provider decides the value column. The caller keeps
// the values and the list.
class CStatDataSelDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CStatDataSelDlg(QWidget* parent, const MeasValue* values, uint64_t count,
                    std::vector<double>* selectedTimes, IDataProvider* provider);

    // The text of a row's column, as the list shows it.
    QString GetRowText(int row, int column) const;
    // The heading of the value column.
    QString GetValueHeading() const;
    CRecordList* GetList() const { return m_pList; }

    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_SELECT_BY_DATE = 1810;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSelectByDate();
    double TimeOfRow(int row) const;
    QString ValueText(const MeasValue& value) const;

    const MeasValue* m_pValues;
    uint64_t m_Count;
    CRecordList* m_pList = nullptr;
    QPushButton* m_pSelectByDate = nullptr;
    std::vector<double>* m_pSelectedTimes;
    IDataProvider* m_pProvider;
    int m_Digits;
};
