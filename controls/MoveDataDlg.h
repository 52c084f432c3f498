#pragma once

#include "controls/DateBound.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class I_TreeItem;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The label of a tree item in the move-data lists: its machine's and its measuring point's
// names, each followed by a backslash, where they exist and are not the item itself, then
// its own name. Display text, not a path; empty for null.
QString GetMoveItemLabel(const I_TreeItem* item);

// How the readings of one tree item are to be moved or copied to another: which item is the
// source, which readings (the last N, or those of a date interval with optional bounds) and
// whether the source keeps its data. It moves nothing itself; after IDOK the caller reads
// the members and still checks that source and destination are present and differ.
class MoveDataDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    MoveDataDlg(I_TreeItem* source, I_TreeItem* destination, int mode, int count, double from, double to,
                bool makeCopy, QWidget* parent = nullptr);
    ~MoveDataDlg() override;

    I_TreeItem* m_pSource;
    I_TreeItem* m_pDestination;
    int m_Mode;  // 1 the last N readings, 2 a date interval
    int m_Count; // N
    double m_From;
    double m_To;
    bool m_MakeCopy;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnLastN();
    void OnDateInterval();
    void OnFromCheck() { UpdateBound(m_FromBound); }
    void OnToCheck() { UpdateBound(m_ToBound); }
    void OnSourceChange() { SelectOtherItem(m_SourceList, m_DestinationList); }
    void OnDestinationChange() { SelectOtherItem(m_DestinationList, m_SourceList); }

    void UpdateBound(const DateBound& bound);
    void UpdateControls();
    void SelectOtherItem(QComboBox* chosen, QComboBox* other);
    I_TreeItem* SelectedItem(const QComboBox* list) const;

    I_TreeItem* m_pItems[2];
    QComboBox* m_SourceList = nullptr;
    QComboBox* m_DestinationList = nullptr;
    QRadioButton* m_LastN = nullptr;
    QRadioButton* m_DateInterval = nullptr;
    QLineEdit* m_CountEdit = nullptr;
    QCheckBox* m_Copy = nullptr;
    DateBound m_FromBound;
    DateBound m_ToBound;
};
