#pragma once

#include "database/DbRecords.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <json/value.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class CBranch;
class CDataCell;
class CPropLB;
class CPropRadioBtn;

// What the machine-label window needs of the time graph that owns it.
class IMachineLabelOwner {
public:
    // The owner's command that toggles the window; the window's close box posts it.
    static constexpr int ID_MACHINE_LABELS = 34551;

    virtual ~IMachineLabelOwner() = default;
    // Recomputes the owner's labels (asking the window's GetLabels) and repaints.
    virtual void UpdateMachineLabels() = 0;
    // The owner window: the window's parent and where it places itself.
    virtual QWidget* GetMachineLabelWindow() = 0;
    // The handle that receives the toggle command.
    virtual platform::ui::HWnd GetMachineLabelHandle() = 0;
    // The owner's settings; the member "slbl" holds the rows' column masks.
    virtual Json::Value& GetMachineLabelSettings() = 0;
};

// The modeless window beside a time graph in which the user chooses the shaft, gear-mesh and
// bearing frequencies to mark: the machine tree as rows with one toggle per frequency
// column. It computes the labels (text, frequency in Hz) of the rows switched on.
class CMachLblDlg_Time : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17146;
    static constexpr int IDC_LIST_PLACE = 1026;
    static constexpr double kMergeTolerance = 0.0001;

    // The frequency columns, in mask bit order.
    enum Column { COL_ISPEED, COL_OSPEED, COL_GMF, COL_FTF, COL_BSF2, COL_BPFI, COL_BPFO, COL_COUNT };

    using Label = std::pair<QString, double>;
    using Labels = std::vector<Label>;

    class CLabelRow {
    public:
        CLabelRow(CLabelRow* parent, double speedRatio, CMachLblDlg_Time* dialog)
            : m_pParent(parent), m_SpeedRatio(speedRatio), m_pDialog(dialog) {}
        virtual ~CLabelRow() = default;
        CLabelRow(const CLabelRow&) = delete;
        CLabelRow& operator=(const CLabelRow&) = delete;

        virtual CLabelRow* GetParent() const { return m_pParent; }
        virtual int GetDepth() const { return m_pParent ? m_pParent->GetDepth() + 1 : 0; }
        virtual QString GetName() const = 0;
        virtual int GetColumnState(CPropRadioBtn* editor) const;
        virtual void SetColumnState(CPropRadioBtn* editor, int state);
        virtual void ReservedHook() {}
        virtual void SetInputSpeedState(int state) { SetColumnState(m_Editors[COL_ISPEED], state); }
        virtual void SetOutputSpeedState(int state) { SetColumnState(m_Editors[COL_OSPEED], state); }
        virtual void SetGmfState(int state) { SetColumnState(m_Editors[COL_GMF], state); }
        virtual void SetFtfState(int state) { SetColumnState(m_Editors[COL_FTF], state); }
        virtual void SetBsf2State(int state) { SetColumnState(m_Editors[COL_BSF2], state); }
        virtual void SetBpfiState(int state) { SetColumnState(m_Editors[COL_BPFI], state); }
        virtual void SetBpfoState(int state) { SetColumnState(m_Editors[COL_BPFO], state); }
        virtual QString GetKey() const = 0;
        virtual int GetColumnMask() const;
        virtual void SaveState(Json::Value& settings) const;
        virtual void LoadState(const Json::Value& settings);
        virtual bool HasInputSpeed() const { return false; }
        virtual bool HasOutputSpeed() const { return false; }
        virtual bool HasGmf() const { return false; }
        virtual bool HasBearingFrequencies() const { return false; }
        virtual bool AnyHasInputSpeed() const { return HasInputSpeed(); }
        virtual bool AnyHasOutputSpeed() const { return HasOutputSpeed(); }
        virtual bool AnyHasGmf() const { return HasGmf(); }
        virtual bool AnyHasBearingFrequencies() const { return HasBearingFrequencies(); }
        virtual Labels GetSpeedLabels(double speed) const {
            (void)speed;
            return {};
        }
        virtual Labels GetGmfLabels(double speed) const {
            (void)speed;
            return {};
        }
        virtual Labels GetBearingLabels(double speed) const {
            (void)speed;
            return {};
        }
        virtual Labels GetAllLabels(double speed) const;
        virtual void AddToList(CPropLB* list);

        // The column is on: its editor's state is 1.
        bool IsOn(Column column) const { return GetColumnState(m_Editors[column]) == 1; }
        double GetSpeedRatio() const { return m_SpeedRatio; }
        CPropRadioBtn* GetEditor(Column column) const { return m_Editors[column]; }

    protected:
        // The own mask only, without the children's.
        void LoadOwnState(const Json::Value& settings);
        bool HasColumn(Column column) const;

        CLabelRow* m_pParent; // null for a machine row
        double m_SpeedRatio;
        CMachLblDlg_Time* m_pDialog;
        std::array<CPropRadioBtn*, COL_COUNT> m_Editors{}; // owned by the list
    };

    class CLabelItemContainer : public CLabelRow {
    public:
        CLabelItemContainer(CLabelRow* parent, double speedRatio, CMachLblDlg_Time* dialog, CBranch* item)
            : CLabelRow(parent, speedRatio, dialog), m_pItem(item) {}
        QString GetName() const override;
        QString GetKey() const override;
        void SaveState(Json::Value& settings) const override;
        void LoadState(const Json::Value& settings) override;
        bool AnyHasInputSpeed() const override;
        bool AnyHasOutputSpeed() const override;
        bool AnyHasGmf() const override;
        bool AnyHasBearingFrequencies() const override;
        Labels GetAllLabels(double speed) const override;
        void AddToList(CPropLB* list) override;

        CBranch* GetItem() const { return m_pItem; }
        const std::vector<std::unique_ptr<CLabelRow>>& GetChildren() const { return m_Children; }
        CLabelRow* AddChild(std::unique_ptr<CLabelRow> row);

    protected:
        CBranch* m_pItem; // not owned
        std::vector<std::unique_ptr<CLabelRow>> m_Children;
    };

    class CLabelMachine : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        bool HasOutputSpeed() const override { return true; }
        Labels GetSpeedLabels(double speed) const override;
    };

    class CLabelPart : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        bool HasInputSpeed() const override { return true; }
        bool HasOutputSpeed() const override { return true; }
        Labels GetSpeedLabels(double speed) const override;
    };

    class CLabelPoint : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        bool HasOutputSpeed() const override { return true; }
        Labels GetSpeedLabels(double speed) const override;
    };

    class CLabelStage : public CLabelItemContainer {
    public:
        CLabelStage(CLabelRow* parent, double speedRatio, CMachLblDlg_Time* dialog, CBranch* item, int index,
                    const XmlGearboxStage& stage);
        QString GetName() const override;
        QString GetKey() const override;
        bool HasInputSpeed() const override { return true; }
        bool HasOutputSpeed() const override { return true; }
        bool HasGmf() const override { return !(m_pStage->UserRatio > 0); }
        Labels GetSpeedLabels(double speed) const override;
        Labels GetGmfLabels(double speed) const override;

        // UserRatio when above 0, else T_In / T_Out.
        double GetStageRatio() const;
        int GetIndex() const { return m_Index; }
        const XmlGearboxStage& GetStage() const { return *m_pStage; }

    private:
        int m_Index;
        std::unique_ptr<XmlGearboxStage> m_pStage;
    };

    // The bearing rows: the four defect frequencies of a bearing at its shaft's speed.
    class CLabelBearingBase : public CLabelRow {
    public:
        CLabelBearingBase(CLabelRow* parent, double speedRatio, CMachLblDlg_Time* dialog,
                          const BearingRec& bearing, CBranch* branch)
            : CLabelRow(parent, speedRatio, dialog), m_Bearing(bearing), m_pBranch(branch) {}
        QString GetName() const override { return m_Bearing.Name; }
        bool HasBearingFrequencies() const override { return true; }
        Labels GetBearingLabels(double speed) const override;
        bool IsInputBearing() const { return (m_Bearing.Ver & 2) != 0; }

    protected:
        // The name's prefix and the speed of the bearing's shaft.
        virtual void GetShaft(double speed, QString& prefix, double& shaftSpeed) const = 0;

        BearingRec m_Bearing;
        CBranch* m_pBranch; // the carrying branch, not owned
    };

    class CLabelBranchBearing : public CLabelBearingBase {
    public:
        using CLabelBearingBase::CLabelBearingBase;
        QString GetKey() const override;

    protected:
        void GetShaft(double speed, QString& prefix, double& shaftSpeed) const override;
    };

    class CLabelStageBearing : public CLabelBearingBase {
    public:
        using CLabelBearingBase::CLabelBearingBase;
        QString GetKey() const override;

    protected:
        void GetShaft(double speed, QString& prefix, double& shaftSpeed) const override;
    };

    explicit CMachLblDlg_Time(IMachineLabelOwner* owner);
    ~CMachLblDlg_Time() override;

    // The window beside the owner with the list in place of its placeholder.
    bool CreateModeless(IMachineLabelOwner* owner);
    // Rows, columns and list for the cells (the list is consumed), with the stored choice.
    void BuildRows(std::vector<CDataCell*>& cells, Json::Value& settings);
    // The labels of the rows switched on, close frequencies merged, sorted by frequency.
    Labels GetLabels(const CBranch* machine, double machineSpeedHz) const;
    // Merges labels within the tolerance and pads the texts to one line count.
    static Labels MergeCloseLabels(const Labels& labels, double tolerance);

    CPropLB* GetList() const { return m_pList; }
    const std::vector<std::unique_ptr<CLabelMachine>>& GetMachines() const { return m_Machines; }
    // The list column of the frequency column, -1 while it is absent.
    int GetColumnIndex(Column column) const { return m_ColumnIndex[column]; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The frame is known only once the window shows: the fit is done again then.
    void showEvent(QShowEvent* event) override;

private:
    static const platform::ui::DialogTemplate* Template();
    void BuildBranchRows(CLabelItemContainer* container, CBranch* branch, double x);
    void AddGearboxStageRows(CLabelItemContainer* container, CBranch* branch, double x);
    void AddBranchBearingRows(CLabelItemContainer* container, CBranch* branch);
    void FitToOwner();
    void OnToggle();
    intptr_t OnPrivate401(uintptr_t wParam, intptr_t lParam);
    void SaveAll();

    friend class CLabelRow;

    std::array<int, COL_COUNT> m_ColumnIndex;
    IMachineLabelOwner* m_pOwner; // not owned
    CPropLB* m_pList = nullptr;   // owned
    std::vector<std::unique_ptr<CLabelMachine>> m_Machines;
    Json::Value* m_pSettings = nullptr; // the owner's, not owned
    bool m_bFitPending = false;
};
