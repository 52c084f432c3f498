#include "online/t516/T516ScriptFiles.h"

#include "online/t516/T516Script.h"

bool CT516_Unit::ExportScript(const QString& path) {
    (void)path;
    return false;
}

bool CT516_Unit::SendConfiguration() {
    return false;
}

void CT516_Unit::CollectOpcTagNames(std::map<int32_t, QString>& defaultNames,
                                    std::map<int32_t, QString>& newNames) {
    (void)defaultNames;
    (void)newNames;
}
