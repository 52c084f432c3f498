#pragma once

#include "database/DbRecords.h"
#include "graphs/labels/ISpectrumLabelOwner.h"
#include "graphs/labels/MachineLabel.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CPropLB;
class CPropTriStateCheckBox;
class GraphView;
class QCheckBox;
class QLabel;
class XmlGearboxStage;

// The modeless window beside a spectrum window in which the user picks the machine
// frequencies to label: the machines of the window's cells as a tree of rows (parts, points,
// gearbox stages, bearings and frequency marks) with check cells per label column, and four
// switches for the bearing defect frequencies. The selection lives in the window's view
// parameters (object "slbl" of its JSON setup).
class CMachLblDlg_Spec : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 800;
    static constexpr int IDC_LIST_PLACE = 1026;
    static constexpr int IDC_BSF2 = 1271;
    static constexpr int IDC_BPFI = 1272;
    static constexpr int IDC_BPFO = 1273;
    static constexpr int IDC_BRG_ALL = 1274;
    static constexpr int IDC_FTF = 2266;
    static constexpr int IDC_BRGF = 2267;
    static constexpr double kMergeTolerance = 0.0001;

    // The label columns in stored bit order, then the All column (not stored).
    enum Column { COL_SPEED, COL_GMF, COL_BEARING, COL_GENERAL, COL_GEAR, COL_BLADES, COL_ALL, COL_COUNT };
    static constexpr int kLabelColumns = COL_ALL;

    using Labels = std::vector<MachineLabel>;

    // Cell states combined over rows or columns: -1 is passed over, the first other state
    // taken, a differing one gives 2 (mixed).
    static int CombineStates(int state, int next);

    class CLabelItemContainer;

    // A row of the list: its check cells (owned by the list; null while it has none in a
    // column or is not in the list) and the labels it gives at a machine speed S in Hz.
    class CLabelRow {
    public:
        CLabelRow(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog)
            : m_pParent(parent), m_SpeedFactor(speedFactor), m_pDialog(dialog) {}
        virtual ~CLabelRow() = default;
        CLabelRow(const CLabelRow&) = delete;
        CLabelRow& operator=(const CLabelRow&) = delete;

        virtual CLabelItemContainer* GetParent() const { return m_pParent; }
        virtual int GetDepth() const;
        virtual QString GetText() const = 0;
        // 0 clear, 1 set, 2 mixed; -1 for a null cell.
        virtual int GetCheck(CPropTriStateCheckBox* cell) const;
        virtual void SetCheck(CPropTriStateCheckBox* cell, int state);
        virtual void OnCheckClicked(CPropTriStateCheckBox* cell) { (void)cell; }
        virtual void SetSpeedCheck(int state) { SetCheck(m_Checks[COL_SPEED], state); }
        virtual void SetGmfCheck(int state) { SetCheck(m_Checks[COL_GMF], state); }
        virtual void SetBearingCheck(int state) { SetCheck(m_Checks[COL_BEARING], state); }
        virtual void SetGeneralCheck(int state) { SetCheck(m_Checks[COL_GENERAL], state); }
        virtual void SetGearCheck(int state) { SetCheck(m_Checks[COL_GEAR], state); }
        virtual void SetBladesCheck(int state) { SetCheck(m_Checks[COL_BLADES], state); }
        virtual void SetAllCheck(int state) { SetCheck(m_Checks[COL_ALL], state); }
        // The six label cells; a container passes it on to its children.
        virtual void SetAllChecks(int state);
        virtual QString GetKey() const = 0;
        // Bit n set when the cell of column n is set.
        virtual int GetCheckBits() const;
        virtual void SaveChecks(GraphView* view) const;
        virtual void LoadChecks(GraphView* view);
        virtual bool HasSpeedCheck() const { return false; }
        virtual bool HasGmfCheck() const { return false; }
        virtual bool HasBearingCheck() const { return false; }
        virtual bool HasBladesCheck() const { return false; }
        virtual bool HasGearCheck() const { return false; }
        virtual bool HasGeneralCheck() const { return false; }
        virtual bool HasAllCheck() const { return false; }
        virtual Labels GetSpeedLabels(double speedHz) const;
        virtual Labels GetGmfLabels(double speedHz) const;
        virtual Labels GetBearingLabels(double speedHz) const;
        virtual Labels GetMarkLabels(double speedHz) const;
        // This row's speed, gear-mesh, bearing and mark labels, then the children's.
        virtual Labels CollectLabels(double speedHz) const;
        virtual void AddToList(CPropLB* list);

        double GetSpeedFactor() const { return m_SpeedFactor; }
        CPropTriStateCheckBox* GetCell(Column column) const { return m_Checks[column]; }
        // The row has a cell in the column (the Has...Check of the column).
        bool HasCell(Column column) const;
        // The column's setter.
        void SetColumnCheck(Column column, int state);
        bool IsSet(Column column) const { return GetCheck(m_Checks[column]) == 1; }

    protected:
        CLabelItemContainer* m_pParent; // null for a machine row
        double m_SpeedFactor;
        std::array<CPropTriStateCheckBox*, COL_COUNT> m_Checks{}; // owned by the list
        CMachLblDlg_Spec* m_pDialog;
    };

    // A row bound to a tree branch, with child rows.
    class CLabelItemContainer : public CLabelRow {
    public:
        CLabelItemContainer(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                            CBranch* branch)
            : CLabelRow(parent, speedFactor, dialog), m_pTreeItem(branch) {}
        QString GetText() const override;
        QString GetKey() const override;
        void SetAllChecks(int state) override;
        void SaveChecks(GraphView* view) const override;
        void LoadChecks(GraphView* view) override;
        bool HasAllCheck() const override { return !m_Children.empty(); }
        // A part's or point's speed: one label, or input and output across the branch's factor.
        Labels GetSpeedLabels(double speedHz) const override;
        Labels CollectLabels(double speedHz) const override;
        void AddToList(CPropLB* list) override;

        CBranch* GetTreeItem() const { return m_pTreeItem; }
        const std::vector<std::unique_ptr<CLabelRow>>& GetChildren() const { return m_Children; }
        CLabelRow* AddChild(std::unique_ptr<CLabelRow> row);

    protected:
        CBranch* m_pTreeItem; // not owned
        std::vector<std::unique_ptr<CLabelRow>> m_Children;
    };

    class CLabelMachine : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        bool HasSpeedCheck() const override { return true; }
        Labels GetSpeedLabels(double speedHz) const override;
    };

    class CLabelPart : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        // Only where no stage rows carry the speeds.
        bool HasSpeedCheck() const override;
    };

    class CLabelPoint : public CLabelItemContainer {
    public:
        using CLabelItemContainer::CLabelItemContainer;
        bool HasSpeedCheck() const override { return true; }
    };

    // One stage of a branch's simple gearbox; its factor is the speed of its input shaft.
    class CLabelStage : public CLabelItemContainer {
    public:
        CLabelStage(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                    CBranch* branch, int stageIndex, const XmlGearboxStage& stage);
        ~CLabelStage() override;
        QString GetText() const override;
        QString GetKey() const override;
        bool HasSpeedCheck() const override { return true; }
        bool HasGmfCheck() const override;
        Labels GetSpeedLabels(double speedHz) const override;
        Labels GetGmfLabels(double speedHz) const override;

        // Output over input speed: UserRatio when above 0, else T_In / T_Out; false when
        // neither gives one (no user ratio and no output teeth).
        bool GetRatio(double& ratio) const;
        int GetStageIndex() const { return m_StageIndex; }
        const XmlGearboxStage& GetStage() const { return *m_pStage; }

    private:
        int m_StageIndex;
        std::unique_ptr<XmlGearboxStage> m_pStage;
    };

    class CLabelBranchBearing : public CLabelRow {
    public:
        CLabelBranchBearing(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                            const BearingRec& bearing, CBranch* branch)
            : CLabelRow(parent, speedFactor, dialog), m_Bearing(bearing), m_pTreeItem(branch) {}
        QString GetText() const override { return m_Bearing.Name; }
        QString GetKey() const override;
        bool HasBearingCheck() const override { return true; }
        Labels GetBearingLabels(double speedHz) const override;

        const BearingRec& GetBearing() const { return m_Bearing; }

    private:
        BearingRec m_Bearing;
        CBranch* m_pTreeItem; // not owned
    };

    // A bearing on the input or output shaft of its parent stage row.
    class CLabelStageBearing : public CLabelRow {
    public:
        CLabelStageBearing(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                           const BearingRec& bearing, CBranch* branch)
            : CLabelRow(parent, speedFactor, dialog), m_Bearing(bearing), m_pTreeItem(branch) {}
        QString GetText() const override { return m_Bearing.Name; }
        QString GetKey() const override;
        bool HasBearingCheck() const override { return true; }
        Labels GetBearingLabels(double speedHz) const override;

        const BearingRec& GetBearing() const { return m_Bearing; }

    private:
        BearingRec m_Bearing;
        CBranch* m_pTreeItem; // not owned
    };

    // A frequency mark of a branch: an order of the branch's speed (undefined unit) or a
    // frequency of its own.
    class CLabelBranch_Label : public CLabelRow {
    public:
        CLabelBranch_Label(CLabelItemContainer* parent, double speedFactor, CMachLblDlg_Spec* dialog,
                           const TreeMarkRec& mark, CBranch* branch)
            : CLabelRow(parent, speedFactor, dialog), m_Mark(mark), m_pTreeItem(branch) {}
        QString GetText() const override;
        QString GetKey() const override;
        Labels GetMarkLabels(double speedHz) const override;
        // The cell that decides the mark's label.
        virtual CPropTriStateCheckBox* GetMarkCheck() const = 0;

        const TreeMarkRec& GetMark() const { return m_Mark; }

    private:
        TreeMarkRec m_Mark;
        CBranch* m_pTreeItem; // not owned
    };

    class CLabelBranchGeneral : public CLabelBranch_Label {
    public:
        using CLabelBranch_Label::CLabelBranch_Label;
        bool HasGeneralCheck() const override { return true; }
        CPropTriStateCheckBox* GetMarkCheck() const override { return m_Checks[COL_GENERAL]; }
    };

    class CLabelBranchGear : public CLabelBranch_Label {
    public:
        using CLabelBranch_Label::CLabelBranch_Label;
        bool HasGearCheck() const override { return true; }
        CPropTriStateCheckBox* GetMarkCheck() const override { return m_Checks[COL_GEAR]; }
    };

    class CLabelBranchBlade : public CLabelBranch_Label {
    public:
        using CLabelBranch_Label::CLabelBranch_Label;
        bool HasBladesCheck() const override { return true; }
        CPropTriStateCheckBox* GetMarkCheck() const override { return m_Checks[COL_BLADES]; }
    };

    explicit CMachLblDlg_Spec(ISpectrumLabelOwner* parentWnd);
    // Stores the selection into the view, then deletes the list and the rows.
    ~CMachLblDlg_Spec() override;

    // The window under the spectrum window with the list in place of its placeholder; 0 when
    // it cannot be made.
    int CreateDlg(ISpectrumLabelOwner* parentWnd);
    // Rows for machines not met before, then the list again with the stored selection of the
    // view (which the dialog keeps; the cells are consumed).
    void Fill(std::vector<CDataCell*> cells, GraphView* view);
    // The labels of the machine at its reference speed, merged and sorted; empty without a row.
    Labels GetLabels(const CBranch* machine, double speedHz) const;

    // The width from the list's fitted columns and the switches, the height from the rows;
    // placed at the parent's right edge.
    void FitToContents();

    CPropLB* GetList() const { return m_pList; }
    const std::vector<std::unique_ptr<CLabelMachine>>& GetRows() const { return m_Rows; }
    // The list column of the column, -1 while it is not created.
    int GetColumnIndex(Column column) const { return m_ColumnIndex[column]; }
    CPropTriStateCheckBox* GetHeaderCheck(Column column) const { return m_HeaderChecks[column]; }
    bool IsFtfOn() const { return m_bFTF; }
    bool IsBsf2On() const { return m_bBSF2; }
    bool IsBpfiOn() const { return m_bBPFI; }
    bool IsBpfoOn() const { return m_bBPFO; }
    int GetFitWidth() const { return m_FitWidth; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    // Enter and Esc leave a modeless window open; its close box asks the spectrum window.
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static const platform::ui::DialogTemplate* Template();
    void OnSize(int width, int height);
    void OnClose();
    // A minimum height of 200 and, once fitted, the fitted width only.
    void OnGetMinMaxInfo();
    void OnBearingFreqClicked();
    void OnBearingFreqAllClicked();
    void OnColumnHeaderClicked(Column column);
    void OnAllHeaderClicked();
    void OnRowCheckClicked(CLabelRow* row, CPropTriStateCheckBox* cell);
    void OnRowAllClicked(CLabelRow* row);
    void RefreshChecks();
    int GetColumnHeaderState(Column column) const;
    void LoadBearingFreqFlag(QCheckBox* box, const char* key, bool& on);
    void UpdateBearingFreqAllBox();
    // The four switch boxes in the order FTF, BSF2, BPFI, BPFO.
    std::array<QCheckBox*, 4> SwitchBoxes() const;
    // Top right corner 10 pixels left of and below the parent's.
    void PlaceBesideParent();
    QWidget* ParentWindow() const;

    ISpectrumLabelOwner* m_pParentWnd; // not owned
    CPropLB* m_pList = nullptr;        // owned
    std::array<int, COL_COUNT> m_ColumnIndex;
    std::vector<std::unique_ptr<CLabelMachine>> m_Rows;
    std::array<CPropTriStateCheckBox*, COL_COUNT> m_HeaderChecks{}; // owned by the list
    GraphView* m_pView = nullptr;                                   // not owned
    QLabel* m_pBrgFreq = nullptr;
    QCheckBox* m_pFtfBox = nullptr;
    QCheckBox* m_pBsf2Box = nullptr;
    QCheckBox* m_pBpfoBox = nullptr;
    QCheckBox* m_pBpfiBox = nullptr;
    QCheckBox* m_pAllBox = nullptr;
    bool m_bFTF = true;
    bool m_bBSF2 = true;
    bool m_bBPFI = true;
    bool m_bBPFO = true;
    int m_FitWidth = 0;
    bool m_bFitPending = false;
};

// The row builders: each appends its rows to the container's children. f is the speed factor
// the new rows get (for the stages: that of the gearbox input).
void AddBranchRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container,
                   CBranch* branch, double f);
void AddStageRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container, CBranch* branch,
                  double f);
void AddBearingRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container,
                    CBranch* branch, double f);
void AddGeneralMarkRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container,
                        CBranch* branch, double f);
void AddGearMarkRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container,
                     CBranch* branch, double f);
void AddBladeMarkRows(CMachLblDlg_Spec* dialog, CMachLblDlg_Spec::CLabelItemContainer* container,
                      CBranch* branch, double f);

// The state of a column over the row and its descendants: -1 no cell, 0 all clear, 1 all set,
// 2 mixed.
int GetColumnState(const CMachLblDlg_Spec::CLabelRow* row, CMachLblDlg_Spec::Column column);
// Sets the column's cells of the row and all its descendants.
void SetColumnChecks(CMachLblDlg_Spec::CLabelRow* row, CMachLblDlg_Spec::Column column, int state);
// The All cells of the row and its descendant containers from their columns' states.
void UpdateAllChecks(CMachLblDlg_Spec::CLabelRow* row);
