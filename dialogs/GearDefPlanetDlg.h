#pragma once

#include "controls/PropertyItem.h"
#include "dialogs/PlanetaryGear.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <vector>

class CFloatingCombo;
class CFloatingEdit;
class QTreeWidget;

// The planetary gearbox calculator: one list row a stage, its counts and members edited in
// place, with the ratio and the speed after each stage. The opener fills m_Stages, runs the
// dialog and reads the stages back; OK asks before the total becomes the gear ratio.
class CGearDefPlanetDlg : public platform::ui::Dialog, public CEditResponse {
    DECLARE_MESSAGE_MAP()
public:
    explicit CGearDefPlanetDlg(QWidget* parent = nullptr);
    ~CGearDefPlanetDlg() override;

    // The name the marks page uses.
    static void ComputeFrequencies(const std::vector<PlanetaryStage>& stages,
                                   std::vector<PlanetaryFrequencyRow>& rows, bool inputSpeed, bool speed,
                                   bool ringOnPlanet, bool sunOnPlanet, bool planetOnRing,
                                   bool planetOnRingAndSun, bool gmfPlanetOnRing, bool gmfNPlanetsOnRing,
                                   bool gmfPlanetOnRing2, double* total = nullptr) {
        ComputePlanetaryFrequencies(stages, rows, inputSpeed, speed, ringOnPlanet, sunOnPlanet, planetOnRing,
                                    planetOnRingAndSun, gmfPlanetOnRing, gmfNPlanetsOnRing, gmfPlanetOnRing2,
                                    total);
    }

    void NotifyChanged(QWidget* editor) override;
    // Opens the in-place editor of the cell; nothing outside the stages and columns 0 to 5.
    void BeginCellEdit(int row, int column);

    std::vector<PlanetaryStage> m_Stages;
    QTreeWidget* m_List = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshStageList();
    void UpdateOkButton();
    void OnListItemChanged();

    QString m_strEdit;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    CFloatingEdit* m_pEdit = nullptr;
    CFloatingCombo* m_pCombo = nullptr;
    QStringList m_MemberItems;
};
