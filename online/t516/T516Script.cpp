#include "online/t516/T516Script.h"

bool CT516_Unit::BuildMeasurementScript(QByteArray& script, std::vector<UnitReportMessage>& report,
                                        std::vector<T516LimitRecord>& limits,
                                        std::vector<T516OpcNameRecord>& opcNames) {
    (void)limits;
    (void)opcNames;
    script.clear();
    report.clear();
    return false;
}
