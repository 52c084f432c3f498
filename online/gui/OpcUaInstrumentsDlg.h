#pragma once

#include "database/Progress.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "online/opcda/OpcTree.h"

#include <vector>

class COPCUA_Unit;
class ITreeWindowSink;
struct ProgressJob;

// The OPC UA units of one database, of one type (2 the Ostrel rack systems, 7 the generic
// servers): listed, added, edited and deleted in the database's unit list, which OK stores and
// Cancel reloads; the tree build from a unit's server; and the client certificate.
class COPCUAInstrumentsDlg : public COnlineUnitListDlgBase, public CProgress {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int IDD = 17119;
    static constexpr int IDC_CREATE_TREE = 1802;
    static constexpr int IDC_CERT = 2318;

    COPCUAInstrumentsDlg(I_Db* db, int unitType, QWidget* parent = nullptr);
    ~COPCUAInstrumentsDlg() override;

    void OnAdd() override;
    void OnEdit() override;
    void OnCreateTree();
    void OnGenerateCertificate();

    using COnlineUnitListDlgBase::GetSelectedUnits;
    // The unit of the first selected row, null without one.
    COPCUA_Unit* GetSelectedUnit() const;
    // The units of the selected rows, in row order.
    std::vector<COPCUA_Unit*> GetSelectedUnits() const;

    // The choice of the last generic tree build.
    const OpcGenericConfig& GetSelection() const { return m_Selection; }

    // The worker of the Ostrel tree build: the unit taken before the run builds its racks under
    // the tree root; the job's user data is the tree window's sink (may be null).
    static void CreateOstrelTreeTask(ProgressJob* job);

protected:
    bool OnInitDialog() override;
    QString GetCellText(IOnlineUnit* unit, int column) const override;

private:
    void CreateGenericTree();
    void CreateOstrelTree();

    OpcGenericConfig m_Selection;
    // The unit of the running Ostrel build, taken on the GUI thread before the worker starts.
    COPCUA_Unit* m_pOstrelUnit = nullptr;
};
