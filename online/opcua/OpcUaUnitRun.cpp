// The OPC UA unit's collection: Connect, the collect cycles, the current-values loop and the
// listing of server variables.
#include "online/opcua/OpcUaUnit.h"

#include "model/cells/DataCell.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/units/OdqCell.h"

bool COPCUA_Unit::Connect() {
    return false;
}

void COPCUA_Unit::RunCollection() {}

int COPCUA_Unit::RunCurrentValues() {
    return 0;
}

void COPCUA_Unit::StopRunningCollection() {
    if (!m_CollectionThread.joinable())
        return;
    StopCollectionThread();
    m_StopFlag.store(0);
}

ODQ_Cell* COPCUA_Unit::MakeCellReader(CDataCell* cell) {
    return MakeStaticOpcUaReader(this, cell);
}

bool COPCUA_Unit::FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) {
    (void)pattern;
    items.clear();
    error.clear();
    return false;
}

void COPCUA_Unit::SetLiveStateAll(int32_t state) {
    (void)state;
}

void COPCUA_Unit::PublishCurrentValues() {}
