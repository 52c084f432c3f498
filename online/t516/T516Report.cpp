#include "online/t516/T516Report.h"

#include "online/t516/T516Unit.h"

void CT516_Unit::WriteUnitLog(const QByteArray& lines) {
    (void)lines;
}

QString CT516_Unit::GetUnitLogPath() const {
    return QString();
}

QString CT516_Unit::GetReportText() {
    return QString();
}
