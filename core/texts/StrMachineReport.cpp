#include "core/texts/StrMachineReport.h"

strMachineReport g_strMachineReport;

strMachineReport::strMachineReport() : CStrSection(QStringLiteral("MachineReport")) {
    AddTexts();
}

void strMachineReport::AddTexts() {
    STR_MACHINE_REPORT_TEXTS(ORVEX_STR_ADD)
}
