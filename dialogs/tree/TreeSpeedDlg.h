#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CBranch;
class CPropLB;
class CTreeDlg;
class I_Db;
class QLabel;

// A tacho button that can show "various": while the flag is set the indicator is drawn
// indeterminate; a click clears the flag on the group and checks the clicked button.
class CIndeterminateRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    bool IsIndeterminate() const { return m_bIndeterminate; }
    void SetIndeterminate(bool on);
    // The other buttons whose flag a click clears as well.
    void SetGroup(const std::vector<CIndeterminateRadioButton*>& group) { m_Group = group; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    bool m_bIndeterminate = false;
    std::vector<CIndeterminateRadioButton*> m_Group;
};

// How an item's speed is obtained. Kinds: 1 none (inherited), 2 fixed value in Hz, 3 detected
// by the analyser, 4 entered by hand at measurement time, 5 various.
struct SpeedSource {
    int32_t kind = 1;
    double value = 0.0;
    bool operator==(const SpeedSource& o) const { return kind == o.kind && value == o.value; }
};

struct GearRatioState {
    int32_t state = 1; // 1 one value, 2 various
    double ratio = 1.0;
    bool operator==(const GearRatioState& o) const { return state == o.state && ratio == o.ratio; }
};

// Speed_Hz codes.
constexpr double SPEED_CODE_ENTERED = -1000000.0;
SpeedSource GetItemSpeedSource(double speedHz);

// The Speed tab: speed source, gear ratio, minimum speed, speed interval, point location
// and where the tacho is mounted.
class CTreeSpeedDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17081;
    static constexpr int IDC_LIST_FRAME = 1037;
    static constexpr int IDC_TACHO_LABEL = 2259;
    static constexpr int IDC_TACHO_INPUT = 2017;
    static constexpr int IDC_TACHO_OUTPUT = 2018;
    static constexpr int IDC_TACHO_NOTUSED = 2019;
    static constexpr int IDC_TACHO_DEFINED = 1894;

    // Location codes beyond the stored ones.
    static constexpr int32_t LOCATION_VARIOUS = 100;
    static constexpr int32_t LOCATION_NONE = 101;

    CTreeSpeedDlg(I_Db* db, CTreeDlg* parent);
    ~CTreeSpeedDlg() override;

    // --- Called by the dialog ---
    void OnMachineTypeChanged(bool machine);
    void OnMeasPointTypeChanged(bool measPoint);
    int32_t GetLocationCode() const;
    GearRatioState GetGearRatio() const { return m_GearRatio; }
    void SetGearRatio(double ratio);
    void UpdateGearRatioRow();
    // Writes the values into the items; sets flag when speed-dependent limits below need
    // processing again. Returns 1.
    int OnDialogOk(bool& flag);
    int OnDialogOk(int& flag);

    // --- Handlers (the list's editors and the tacho buttons call them) ---
    void OnSpeedChanged();
    void OnGearRatioChanged();
    void OnIntervalMinChanged();
    void OnIntervalMaxChanged();
    void OnLocationChanged();

    // --- State, read by the tests ---
    CPropLB* GetList() const { return m_pList; }
    const SpeedSource& GetSpeedSource() const { return m_Speed; }
    int32_t GetTachoState() const { return m_TachoState; }
    const QString& GetSpeedText() const { return m_SpeedText; }
    const QString& GetInheritedText() const { return m_InheritedText; }
    const QString& GetGearRatioText() const { return m_GearRatioText; }
    const QString& GetMinSpeedText() const { return m_MinSpeedText; }
    const QString& GetIntervalMinText() const { return m_IntervalMinText; }
    const QString& GetIntervalMaxText() const { return m_IntervalMaxText; }
    const QString& GetLocationText() const { return m_LocationText; }
    const QStringList& GetSpeedChoices() const { return m_SpeedChoices; }
    const QStringList& GetLocationChoices() const { return m_LocationChoices; }
    bool IsLocationRowEnabled() const { return m_bLocationRow; }
    CIndeterminateRadioButton* GetTachoButton(int id) const;
    QLabel* GetTachoDefinedLabel() const { return m_pTachoDefined; }
    // The rows' labels.
    QString SpeedLabel() const;
    QString MinSpeedLabel() const;
    QString IntervalLabel() const;

    // Texts typed by the user; false when not accepted.
    bool ParseSpeedSourceText(const QString& text, SpeedSource& out) const;
    bool ParseLocationText(const QString& text, int32_t& code, int32_t& stage) const;
    bool ParseIntervalText(const QString& text, double& out) const;
    QString LocationText(int32_t code, int32_t stage) const;
    QString SpeedSourceText(const SpeedSource& source) const;
    QString MinSpeedText() const;
    bool HasSpeedDependentLimits() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

    DECLARE_MESSAGE_MAP()

private:
    static const platform::ui::DialogTemplate* Template();
    void LoadFromItems();
    void SaveToItems();
    void UpdateInheritedText();
    void UpdateTachoButtons();
    void UpdateTachoDefinedText();
    void RebuildLocationChoices();
    void SetIntervalChoices();
    QString IntervalText(double bound) const;
    QString GearRatioText(int digits) const;
    bool IsMachineChecked() const;
    void Warn(const QString& text, const QString& label);
    void OnIntervalChanged(bool lower);
    bool AllMachines() const;

    I_Db* m_pDb;
    CTreeDlg* m_pParent;
    std::vector<CBranch*> m_Items; // not owned
    CPropLB* m_pList = nullptr;
    QLabel* m_pTachoLabel = nullptr;
    CIndeterminateRadioButton* m_pTachoInput = nullptr;
    CIndeterminateRadioButton* m_pTachoOutput = nullptr;
    CIndeterminateRadioButton* m_pTachoNotUsed = nullptr;
    QLabel* m_pTachoDefined = nullptr;

    SpeedSource m_Speed;
    GearRatioState m_GearRatio;
    int32_t m_TachoState = 1;
    double m_MinSpeed = 0.5;
    int32_t m_MinSpeedState = 0;
    double m_IntervalMin; // display unit; DBL_MAX none, +inf various
    double m_IntervalMax;
    int32_t m_LocationCode = 0;
    int32_t m_LocationStage = -1;
    int32_t m_StageCount = -1;
    bool m_bAllStaged = true;
    bool m_bSameStageCount = true;
    SpeedSource m_SpeedRead;
    GearRatioState m_GearRatioRead;
    int32_t m_TachoStateRead = 1;
    bool m_bAllMachines = false;
    bool m_bPoints = false;
    bool m_bLocationRow = true;
    double m_InheritedSpeed; // display unit; DBL_MAX none
    QString m_InheritedPath;
    k220::PhysicalUnit m_SpeedUnit;

    QString m_SpeedText;
    QString m_InheritedText;
    QString m_GearRatioText;
    QString m_MinSpeedText;
    QString m_IntervalMinText;
    QString m_IntervalMaxText;
    QString m_IntervalMinAccepted;
    QString m_IntervalMaxAccepted;
    QString m_LocationText;
    QStringList m_SpeedChoices;
    QStringList m_IntervalMinChoices;
    QStringList m_IntervalMaxChoices;
    QStringList m_LocationChoices;
    bool m_bInitialised = false;
};
