#pragma once

#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class I_Db;
class MFCListCtrlZebra;

// The database's catalogue of user failures: names added, renamed and deleted on a working list
// that OK writes back.
class UserFailureDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 739;
    static constexpr int IDC_LIST_FRAME = 2066;
    static constexpr int IDC_ADD = 1391;
    static constexpr int IDC_EDIT = 1262;
    static constexpr int IDC_DELETE = 1261;
    static constexpr int IDC_LIST = 1037;
    // A name needs more characters than this.
    static constexpr int kMinNameLength = 3;

    UserFailureDlg(I_Db* db, QWidget* parent);

    const std::vector<UserFailureRec>& GetWorkingList() const { return m_Failures; }
    const std::vector<UserFailureRec>& GetDeletedList() const { return m_Deleted; }
    MFCListCtrlZebra* GetList() const { return m_pList; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    static const platform::ui::DialogTemplate* Template();

    void FillList();
    void UpdateButtons();
    void SelectAndShow(int row);
    // The prompt until a name is accepted; false on Cancel. The edited row's own name counts
    // as taken too.
    bool AskForName(const QString& caption, QString& name);
    void OnAdd();
    void OnEdit();
    void OnDelete();

    I_Db* m_pDb;
    std::vector<UserFailureRec> m_Failures;
    std::vector<UserFailureRec> m_Deleted;
    MFCListCtrlZebra* m_pList = nullptr;
};
