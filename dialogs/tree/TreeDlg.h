#pragma once

#include "database/Progress.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/Dialog.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CMyImageButton;
class CMyTabCtrl;
class CTreeAdvisor;
class CTreeISOSettingsDlg;
class CTreeMachine;
class CTreeBearings;
class CTreeGears;
class CTreeGroupsDlg;
class CTreeImage;
class CTreeOther;
class CTreeSpeedDlg;
class I_Db;
class ITreeHost;
class QLineEdit;
class Tree2dDisplaySettings;
class TreeBands;
class TreeGenMarksDlg;
class TreeSensorsG3Dlg;

// The lowest image id of type 1 for a machine (kind 2) or a point of one to three axes
// (kinds 3 to 5); -1 without such an image or without a database; 0 for any other kind.
int32_t GetDefaultTreeImageId(I_Db* db, int32_t kind);

// A three-state check box that only the dialog's handlers change.
class CFixedCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// A radio button that only the dialog's handlers change.
class CFixedRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// The modal dialog that edits one or several branches of the machine tree: name, kind,
// running flag and picture here, everything else on its pages, which it lays out by kind
// and has save on OK.
class CTreeDlg : public platform::ui::Dialog, public CProgress {
public:
    // Kinds: 1 to 5 the branch types, 6 several items of different kinds.
    static constexpr int32_t KIND_VARIOUS = 6;

    // The items are taken over (the caller's list is left empty). Selector 0 opens on the
    // page current when the last dialog closed, 1 on the sensor page of a point, 2 on the
    // advisor page.
    CTreeDlg(ITreeHost* host, std::vector<CBranch*>& items, int32_t startSelector);
    ~CTreeDlg() override;

    // --- State the pages read ---
    int32_t GetKind() const { return m_Kind; }
    const std::vector<CBranch*>& GetItems() const { return m_Items; }
    // The database every item shares; null when they differ or there is no item.
    I_Db* GetCommonDb() const;
    ITreeHost* GetHost() const { return m_pHost; }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsMachineChecked() const;
    bool IsMeasPointChecked() const;
    // BST_ states of the kind controls.
    int GetMachineState() const;
    int GetMeasPointState() const;
    int GetRunningState() const;
    // The kind the controls name, 0 when they name none.
    int32_t GetKindFromChecks() const;
    int32_t GetImageId() const { return m_ImageId; }
    ChannelSensorRec* GetWorkingSensors() { return m_Sensors.data(); }

    // --- Services for the pages ---
    int32_t GetSpeedPageState() const;
    bool GetSpeedRatio(double& value, int32_t& stageCount) const;
    void SetSpeedPageRatio(double value);
    void RefreshSpeedPage();
    int32_t GetIsoPageFoundation() const;
    void SelectIsoPageFoundation(int32_t code);
    void OnIsoPageChanged();
    bool GetIsoZoneLimits(double& warning, double& alarm) const;
    // The advisor's ISO pair of the group and foundation codes: false for codes outside the table.
    static bool IsoZoneLimits(int32_t groupCode, int32_t foundationCode, double& warning, double& alarm);

    // --- Pages (null when not created) ---
    TreeSensorsG3Dlg* GetSensorPage(int dimension) const;
    CTreeSpeedDlg* GetSpeedPage() const { return m_pSpeed.get(); }
    CTreeOther* GetOtherPage() const { return m_pOther.get(); }
    CTreeBearings* GetBearingsPage() const { return m_pBearings.get(); }
    CTreeGears* GetGearsPage() const { return m_pGears.get(); }
    Tree2dDisplaySettings* Get2dPage() const { return m_p2dSettings.get(); }
    CTreeISOSettingsDlg* GetIsoPage() const { return m_pIsoSettings.get(); }
    CTreeMachine* GetMachinePage() const { return m_pMachineData.get(); }
    CTreeAdvisor* GetAdvisorPage() const { return m_pAdvisor.get(); }
    TreeBands* GetBandsPage() const { return m_pBands.get(); }
    CTreeGroupsDlg* GetGroupsPage() const { return m_pGroups.get(); }
    CTreeImage* GetImagePage() const { return m_pImage.get(); }
    TreeGenMarksDlg* GetMarksPage() const { return m_pMarks.get(); }
    CMyTabCtrl* GetTabCtrl() const { return m_pTab; }
    CMyImageButton* GetImageButton() const { return m_pImageButton; }

    // The title of the page current when the last dialog closed.
    static QString GetLastPageTitle();
    static void SetLastPageTitle(const QString& title);

    // Progress workers; arg is the dialog, userData the cells or the items.
    static void ReevaluateSpectrumCells(ProgressJob* job);
    static void ReevaluateStaticCells(ProgressJob* job);
    // How many re-evaluation runs the dialog started (for the tests).
    int GetReevaluationRuns() const { return m_ReevaluationRuns; }

    // Handlers, public for the tests' sake as the controls' clicks reach them.
    void OnOkButton();
    void OnMachineClicked();
    void OnMeasPointClicked();
    void OnDimension1Clicked() { OnDimensionClicked(1); }
    void OnDimension2Clicked() { OnDimensionClicked(2); }
    void OnDimension3Clicked() { OnDimensionClicked(3); }
    void OnRunningClicked();
    void OnImageClicked();

    bool CanBeMachine(QString* path) const;
    bool CanBeMeasPoint(QString* path) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

    DECLARE_MESSAGE_MAP()

private:
    // Dialog resource 136.
    static const platform::ui::DialogTemplate* Template();
    void OnDimensionClicked(int dimension);
    void InitKindControls();
    void SetMachineState(bool on);
    void SetMeasPointState(bool on);
    void RebuildSensorPages();
    void ApplyDimension();
    void LayoutPages();
    void ShowItemImage();
    void SelectStartPage();
    bool CanBeKind(bool machine, QString* path) const;
    int CheckedDimension() const;
    void RememberImage(int32_t kind, int32_t id);
    int32_t RememberedImage(int32_t kind) const;
    // Runs the worker, then stores the rows of the cells it evaluated again; the cells whose new
    // alarm state the file does not hold are named in m_NotStored.
    void RunReevaluation(ProgressWorkerFn worker, void* data);
    // The cells' two passes, each cell over its share of the bar.
    void ReevaluateCells(const std::vector<CDataCell*>& cells, bool spectrumOnly);

    // --- The pages (TreeDlgPages.cpp) ---
    void CreatePages();
    // Recreates the sensor page of the dimension: the old one destroyed, a new one made when
    // an item suits it.
    void CreateSensorPage(int dimension, I_Db* db);
    // The pages in tab order with their titles; null for a page not created or not shown.
    void CollectPages(std::vector<std::pair<QString, platform::ui::Dialog*>>& pages) const;
    bool SelectSensorPage(int dimension);
    bool SelectAdvisorPage();
    // The sensor page of the dimension saves into its records of the working set; true
    // without a page.
    bool SaveSensorPage(int dimension);
    // Steps 7 to 11 of OK; false when a page refused.
    bool SavePages(bool& reevaluate);
    // The advisor's pair checks, before anything is applied; false (the advisor page shown)
    // when they refuse.
    bool ValidateAdvisorPage();
    // Every item is a machine or lies inside one.
    bool AllInsideMachine() const;
    // Step 10: the pages made only for a single item.
    void SaveSingleItemPages();
    void NotifyMachineChanged();
    void NotifyMeasPointChanged();
    void NotifyOtherOfMeasPoint();

    ITreeHost* m_pHost; // not owned
    CMyTabCtrl* m_pTab = nullptr;
    std::vector<CBranch*> m_Items; // not owned
    int32_t m_Kind = BRANCH_KIND_NONE;
    QCheckBox* m_pMachine = nullptr;
    QCheckBox* m_pMeasPoint = nullptr;
    QCheckBox* m_pRunning = nullptr;
    QRadioButton* m_pDim[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_pName = nullptr;

    std::unique_ptr<TreeSensorsG3Dlg> m_pSensors[3];
    std::unique_ptr<CTreeSpeedDlg> m_pSpeed;
    std::unique_ptr<CTreeOther> m_pOther;
    std::unique_ptr<CTreeBearings> m_pBearings;
    std::unique_ptr<CTreeGears> m_pGears;
    std::unique_ptr<Tree2dDisplaySettings> m_p2dSettings;
    std::unique_ptr<CTreeISOSettingsDlg> m_pIsoSettings;
    std::unique_ptr<CTreeMachine> m_pMachineData;
    std::unique_ptr<CTreeAdvisor> m_pAdvisor;
    std::unique_ptr<TreeBands> m_pBands;
    std::unique_ptr<CTreeGroupsDlg> m_pGroups;
    std::unique_ptr<CTreeImage> m_pImage;
    std::unique_ptr<TreeGenMarksDlg> m_pMarks;

    std::array<ChannelSensorRec, kChannelSensorCount> m_Sensors;
    CMyImageButton* m_pImageButton = nullptr;
    int32_t m_ImageId = -1;
    int32_t m_RememberedImages[5] = {-1, -1, -1, -1, -1};
    bool m_bInitialised = false;
    int32_t m_StartSelector;
    int m_ReevaluationRuns = 0;
    // The cells the running re-evaluation evaluated; the box text of those the file refused.
    std::vector<CDataCell*> m_Evaluated;
    QString m_NotStored;

    static constexpr int32_t BRANCH_KIND_NONE = 0;
};
