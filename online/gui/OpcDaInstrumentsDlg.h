#pragma once

#include "database/Progress.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "online/opcda/OpcTree.h"

#include <QString>

class CMyTree;

// The OPC DA units of one database, of one type (5 the DAZ 6000 units, 6 the generic ones):
// listed, added, edited and deleted in the database's unit list, which OK stores and Cancel
// reloads; and the two commands that turn OPC items into data cells, "Create tree" and "Read
// OPC Setup".
class COPCDAInstrumentsDlg : public COnlineUnitListDlgBase, public CProgress {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int IDD = 17122;
    static constexpr int IDC_READ_OPC = 2029;
    static constexpr int IDC_CREATE_TREE = 1804;
    static constexpr int IDC_HIDDEN = 1802;

    COPCDAInstrumentsDlg(I_Db* db, QWidget* parent, int unitType, QString caption);
    ~COPCDAInstrumentsDlg() override;

    void OnAdd() override;
    void OnEdit() override;
    void OnCreateTree();
    void OnReadOpc();

    OpcGenericConfig& GetGenericConfig() { return m_GenericConfig; }

protected:
    bool OnInitDialog() override;
    QString GetCellText(IOnlineUnit* unit, int column) const override;

private:
    // Shows the new top branch in the tree window and re-expands the root row.
    void ShowNewBranch(CMyTree* tree, CBranch* top);

    QString m_Caption;
    OpcGenericConfig m_GenericConfig;
};
