#pragma once

// Trend generation from the records of a spectrum cell: one band (or line) value per record,
// computed in the background, narrowed by criteria with a live preview, then saved as a new
// DC cell beside the source or used to delete the matching source records.
#include "core/k220/PhysicalUnit.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <atomic>
#include <future>
#include <vector>

class CDataCell;
class CEDitNoEnter;
class CEditEx;
class CTrendPrevWrap;
class IGraphHost;
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimeEdit;

// WM_USER + 50: the loading task has ended.
constexpr uint32_t WM_TREND_LOADED = platform::ui::WM_USER + 50;

struct TrendSource {
    CDataCell* cell = nullptr; // a spectrum cell, not owned
    k220::PhysicalUnit freqUnit = k220::UnitHz;
    double bandStart = 0.0;
    double bandWidth = 0.0; // 0: the single line at the start
    int32_t mode = 1;       // 1 RMS over the band, 2 maximum over the band
};

struct TrendCriteria {
    TrendCriteria();

    int32_t amplEnabled;
    double amplMin; // -DBL_MAX: none
    double amplMax; // DBL_MAX: none
    k220::PhysicalUnit amplUnit;
    int32_t detection;
    int32_t speedEnabled;
    double speedMin;
    double speedMax;
    k220::PhysicalUnit speedUnit;
    int32_t amplDiffEnabled;
    double amplDiff;
    int32_t speedDiffEnabled;
    double speedDiff;
    int32_t timeDiffEnabled;
    double timeDiff; // ms
    int32_t dateEnabled;
    double dateFrom; // program time; -DBL_MAX: open
    double dateTo;   // DBL_MAX: open
};

// The values that pass the criteria in order, differences measured against the last accepted
// one. The criteria's thresholds are first converted into the value and speed units.
void FilterTrendValues(TrendCriteria criteria, const std::vector<MeasValue>& values,
                       const k220::PhysicalUnit& valueUnit, const k220::PhysicalUnit& speedUnit,
                       std::vector<MeasValue>& accepted, std::vector<MeasValue>* rejected = nullptr);

class CGenTrendDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CGenTrendDlg(const TrendCriteria& criteria, const TrendSource& source, QWidget* parent, bool notifyOnLoad,
                 bool showPreview);
    ~CGenTrendDlg() override;

    // The trend's default cell names.
    QString MakeBandTrendName() const;
    QString MakeLineTrendName() const;
    // A new DC cell of the values beside the source; false when nothing was made or the
    // values could not be stored.
    bool SaveTrendCell(std::vector<MeasValue>& values, const k220::PhysicalUnit& unit);
    bool DeleteSourceRecords(const std::vector<MeasValue>& values);
    // Reads the controls and checks the enabled intervals; reports the first failure.
    bool ValidateCriteria(bool report);
    void ReadCriteria(TrendCriteria& criteria) const;

    const TrendCriteria& GetCriteria() const { return m_Criteria; }
    const std::vector<MeasValue>& GetValues() const { return m_Values; }
    CTrendPrevWrap* GetPreview() const { return m_pPreview; }
    bool IsLoading() const;

    static constexpr int kPreviewWidth = 400;
    static constexpr int kPreviewHeight = 200;
    static constexpr int kPreviewGap = 10;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(uintptr_t id) override;
    void moveEvent(QMoveEvent* event) override;
    // The band computation of the loading task; false when it failed or was cancelled.
    virtual bool ComputeBandTrend(std::vector<MeasValue>& values);

    void OnCriterionClicked();
    void OnCriterionEditChange();
    void OnCriterionDateChange();
    void OnSaveAs();
    void OnDelete();
    void OnCancelButton();
    intptr_t OnLoadFinished(uintptr_t, intptr_t);

    std::atomic<int> m_Cancel{0};

private:
    void SetControlTexts();
    void ShowCriteria();
    void UpdateControlStates();
    void ShowStatistics();
    void StartLoading();
    bool LoadTrendValues(platform::ui::HWnd dialog);
    void RestartRefreshTimer();
    void RefreshPreview();
    void ShowPreviewValues(const std::vector<MeasValue>& values);
    QString DetectionSuffix() const;
    IGraphHost* Host() const;

    TrendCriteria m_Criteria;
    double m_Median = 0.0;
    double m_Variance = 0.0;
    double m_Min = 0.0;
    double m_Max = 0.0;
    k220::PhysicalUnit m_StatUnit;
    TrendSource m_Source;
    std::vector<MeasValue> m_Values;
    std::future<bool> m_Task;
    double m_LoadMs = 0.0;
    bool m_Notify = false;
    bool m_ShowPreview = false;
    CTrendPrevWrap* m_pPreview = nullptr;
    uintptr_t m_Timer = 0;

    // What an unchecked bound box took out of its edit, to put back when checked again.
    struct Stash {
        int flag = 1;
        QString text;
    };
    Stash m_Stash[4];

    QCheckBox* m_AmplEnabled = nullptr;
    QCheckBox* m_AmplMinUsed = nullptr;
    QCheckBox* m_AmplMaxUsed = nullptr;
    CEditEx* m_AmplMin = nullptr;
    CEditEx* m_AmplMax = nullptr;
    QCheckBox* m_SpeedEnabled = nullptr;
    QCheckBox* m_SpeedMinUsed = nullptr;
    QCheckBox* m_SpeedMaxUsed = nullptr;
    CEditEx* m_SpeedMin = nullptr;
    CEditEx* m_SpeedMax = nullptr;
    QCheckBox* m_AmplDiffEnabled = nullptr;
    CEDitNoEnter* m_AmplDiff = nullptr;
    QCheckBox* m_SpeedDiffEnabled = nullptr;
    CEDitNoEnter* m_SpeedDiff = nullptr;
    QCheckBox* m_DateEnabled = nullptr;
    QCheckBox* m_FromUsed = nullptr;
    QDateEdit* m_FromDate = nullptr;
    QTimeEdit* m_FromTime = nullptr;
    QCheckBox* m_ToUsed = nullptr;
    QDateEdit* m_ToDate = nullptr;
    QTimeEdit* m_ToTime = nullptr;
    QCheckBox* m_TimeDiffEnabled = nullptr;
    QTimeEdit* m_TimeDiff = nullptr;
    QLabel* m_MedianLabel = nullptr;
    QLabel* m_VarianceLabel = nullptr;
    QLabel* m_MinMaxLabel = nullptr;
    QLabel* m_CountLabel = nullptr;
    QLabel* m_Loading = nullptr;
    QProgressBar* m_Progress = nullptr;
    QPushButton* m_SaveAs = nullptr;
    QPushButton* m_Delete = nullptr;
    QPushButton* m_CancelBtn = nullptr;
};
