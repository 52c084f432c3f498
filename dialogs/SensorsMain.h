#pragma once

#include "controls/ZebraList.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/Dialog.h"

#include <vector>

class CSensorsDlgG2;
class CSensorsMain;
class I_Db;
class QTabWidget;

// The striped list of one tab of the sensor list: a double click and a change of its
// selection go to the owning dialog.
class MyMFCListCtrlZebra : public MFCListCtrlZebra {
public:
    MyMFCListCtrlZebra(CSensorsMain* owner, QWidget* parent);

    // The name column at least its first width and as wide as its longest name, as far as
    // the settings' own texts leave room in the list; the settings column takes the rest.
    void FitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CSensorsMain* m_pOwner;
};

// The sensor definitions of one database, in four tabs: one-, two- and three-axis wired
// sensors and wireless ones. Every change is stored at once; the result means nothing.
class CSensorsMain : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17116;
    explicit CSensorsMain(I_Db* db, QWidget* parent = nullptr);
    ~CSensorsMain() override;

    QTabWidget* GetTabs() const { return m_pTabs; }
    // The lists in tab order: 1D, 2D, 3D, wireless.
    MyMFCListCtrlZebra* GetList(int tab) const { return tab >= 0 && tab < 4 ? m_pLists[tab] : nullptr; }
    const std::vector<SensorSettings>& GetSensors() const { return m_Sensors; }

    void FillLists();
    void UpdateButtons();
    void OnListDoubleClick();
    void OnListItemChanged();

protected:
    bool OnInitDialog() override;

private:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClose();
    MyMFCListCtrlZebra* ActiveList() const;
    // The sensor of the one selected item of the active list; null unless exactly one is.
    SensorSettings* SelectedSensor() const;
    // The sensor dialog on a copy; true after its OK, with the copy in `edited`.
    bool EditSensor(const SensorSettings& sensor, SensorSettings& edited);

    I_Db* m_pDb;
    QTabWidget* m_pTabs = nullptr;
    MyMFCListCtrlZebra* m_pLists[4] = {};
    std::vector<SensorSettings> m_Sensors;
};
