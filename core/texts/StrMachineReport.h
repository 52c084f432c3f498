#pragma once

#include "core/StrSection.h"

// "MachineReport": texts of the machine report, in the order of the language file.
// clang-format off
#define STR_MACHINE_REPORT_TEXTS(X) \
    X(MachineReportCaption, "Machine Report") \
    X(GenerateTree, "Generate Tree") \
    X(EnterMachineName, "Please enter machine name") \
    X(Name, "Name") \
    X(Customer, "Customer") \
    X(Company, "Company") \
    X(Point, "Point") \
    X(Enabled, "Enabled") \
    X(AddPt, "Add Point") \
    X(EnterPointName, "Please enter point name") \
    X(ConfirmDeletingFollowingPoint, "Do you really want to delete following point(s)?") \
    X(RecordAlreadyContainSamePoint, "Report already contains point with same name") \
    X(DeletePt, "Delete Point(s)") \
    X(SelImg, "Image") \
    X(NewReport, "New") \
    X(EnterReportName, "Please enter report name") \
    X(OneOfReportsHasSameName, "Report with same name already exists") \
    X(DeleteReport, "Delete") \
    X(ConfirmDeletingReport, "Do you really want to delete following report?") \
    X(ReportWasSaved, "Report was saved") \
    X(CheckAll, "Check All") \
    X(UncheckAll, "Uncheck All") \
    X(Measurement, "Measurement")
// clang-format on

class strMachineReport : public CStrSection {
public:
    strMachineReport();

    STR_MACHINE_REPORT_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strMachineReport g_strMachineReport;
