#include "online/opcua/OpcUaGenericTree.h"

UaGenericTreeResult CreateUaGenericTree(I_Db* db, const OpcGenericConfig& selection) {
    (void)db;
    (void)selection;
    return {};
}
