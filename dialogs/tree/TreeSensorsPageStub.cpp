// Placeholder bodies of the sensor page's build, edits and saving, until those land.
#include "dialogs/tree/TreeSensorsG3Dlg.h"

// Initialisation runs the base dialog's own step first, then marks the page initialised and
// returns false. The remaining methods have empty bodies, except SaveSensors, which returns a
// fixed result.
bool TreeSensorsG3Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_bInitialised = true;
    return false;
}
void TreeSensorsG3Dlg::OnCancel() {}
// Reports success without reading any argument, so the result is true even for an empty branch
// list or null records, and nothing is written to them.
bool TreeSensorsG3Dlg::SaveSensors(const std::vector<CBranch*>&, ChannelSensorRec*, ChannelSensorRec*,
                                   ChannelSensorRec*) {
    return true;
}
void TreeSensorsG3Dlg::ApplySensorSelection(int32_t) {}
void TreeSensorsG3Dlg::SwitchToUserSensor() {}
void TreeSensorsG3Dlg::UpdateUnitLabels() {}
void TreeSensorsG3Dlg::BuildRows(int32_t) {}
void TreeSensorsG3Dlg::OnSensorListChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnUnitChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnIcpChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnOnlineUnitChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnOnlineUseChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnInputChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnSensorTypeChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnWirelessIdChanged(IPropertyItem*) {}
void TreeSensorsG3Dlg::OnSettlingChanged(IPropertyItem*) {}
