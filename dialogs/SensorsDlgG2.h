#pragma once

#include "controls/PropertyItem.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/Dialog.h"

#include <QString>

class CPropertyGridMultiColCtrl;
class PropertyGridRow;

// One sensor definition of the database: its name and, in a grid with a column per axis,
// its settings. The dialog edits its own copy; the caller stores it after IDOK.
class CSensorsDlgG2 : public platform::ui::Dialog, public ICallBack {
public:
    static constexpr int IDD = 17115;
    explicit CSensorsDlgG2(const SensorSettings& sensor, QWidget* parent = nullptr);
    ~CSensorsDlgG2() override;

    const SensorSettings& GetSensor() const { return m_Sensor; }
    // Null until the dialog is up; without a window for a sensor of an unknown type.
    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }

    // "Sensitivity [mV/g]" and "Offset [mV]"; the "mV" only for a wired sensor.
    QString GetSensitivityTitle() const;
    QString GetOffsetTitle() const;

    // An editable item of the grid was changed by the user.
    void OnCallback(void* sender, int32_t code) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void AddWiredRows(int axes);
    void AddWirelessRows();
    PropertyGridRow* NewRow(int32_t number, const QString& key, const QString& title);
    void OnItemChanged(IPropertyItem* item);
    // The read-only copies of a setting in the columns of axes 2 and 3.
    void SetMirrorTexts(const char* name2, const char* name3, const QString& text);
    void SetItemText(const QString& name, const QString& text);

    SensorSettings m_Sensor;
    CPropertyGridMultiColCtrl* m_pGrid = nullptr;
};
