#pragma once

// The advanced delete: criteria read from a configuration file, and the action that counts or
// deletes the matching values of static cells on a progress dialog's worker.
#include "core/ActionProgress.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDBChild;
class CDataCellStatic;

// One enabled group of the configuration file.
struct AdvDelCriterion {
    std::vector<int32_t> cellIds; // file order, repeats kept
    double from = 0;              // program time, inclusive
    double to = 0;
    double minimum = 0; // in the criterion's unit, inclusive
    double maximum = 0;
    k220::PhysicalUnit unit{};
};

// The file's name in the data folder.
QString AdvDelConfigPath();
// The template (the file replaced); throws OrvexException with the failure's message.
void WriteAdvDelTemplate(const QString& path);
// The criteria of the file's enabled groups in file order, each with the interval of section
// "All"; throws OrvexException with the failure's message.
std::vector<AdvDelCriterion> ReadAdvDelConfig(const QString& path);

// One pass of the advanced delete: counts (analysis) or deletes the values of every cell id of
// every criterion.
class CAdvDelAction : public IActionFunction {
public:
    CAdvDelAction(CDBChild* window, std::vector<AdvDelCriterion> criteria, bool analysis);
    ~CAdvDelAction() override;

    void Run(IActionProgressObj* progress) override;

    int32_t GetTotal() const { return m_nTotal; }
    const std::vector<CDataCellStatic*>& GetAffected() const { return m_Affected; }
    bool HasError() const { return m_bError; }
    const QString& GetErrorText() const { return m_strError; }
    // The work stopped at a server's lock held by another workstation, which the server told.
    bool StoppedBusy() const { return m_bStoppedBusy; }

private:
    void Walk(IActionProgressObj* progress);

    CDBChild* m_pWnd = nullptr;
    std::vector<AdvDelCriterion> m_Criteria;
    bool m_bAnalysis = true;
    int32_t m_nTotal = 0;
    std::vector<CDataCellStatic*> m_Affected;
    bool m_bError = false;
    bool m_bStoppedBusy = false;
    QString m_strError;
};
