#pragma once

#include "database/DbRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CDataCellDynamic;
class CDataCellStatic;
class I_InfoWnd;
class LimPackVect;
struct DelvanResults;

// An evaluator of one cell's stored data. Evaluators live on their caller's stack and are
// destroyed as their own class, so the interface has no virtual destructor.
class IEvalAlarms {
public:
    // progress may be null; from and to are the caller's share of its progress range, in
    // percent. 1 when every step succeeded, else 0.
    virtual int Evaluate(I_InfoWnd* progress, double from, double to) = 0;

protected:
    ~IEvalAlarms() = default;
};

// The states of a static cell's values by its first limit pack, then the cell's own state.
class EvalAlarms_Static : public IEvalAlarms {
public:
    explicit EvalAlarms_Static(CDataCellStatic* cell);
    ~EvalAlarms_Static();
    EvalAlarms_Static(const EvalAlarms_Static&) = delete;
    EvalAlarms_Static& operator=(const EvalAlarms_Static&) = delete;

    int Evaluate(I_InfoWnd* progress, double from, double to) override;

private:
    bool EvaluateGroupLimits(I_InfoWnd* progress, double from, double to);
    bool EvaluateSpeedLimits(double level, I_InfoWnd* progress, double from, double to);
    bool EvaluatePackLimits(I_InfoWnd* progress, double from, double to);
    bool ClearValueStates(I_InfoWnd* progress, double from, double to);
    int UpdateCellState();
    int FinishEvaluation(I_InfoWnd* progress, double to);

    CDataCellStatic* m_pCell; // not owned
    std::unique_ptr<LimPackVect> m_pPacks;
};

// The states of a fault-source cell's records from their velocity and acceleration indicators.
class EvalAlarms_Delvan : public IEvalAlarms {
public:
    explicit EvalAlarms_Delvan(CDataCellDynamic* cell) : m_pCell(cell) {}
    ~EvalAlarms_Delvan() = default;

    int Evaluate(I_InfoWnd* progress, double from, double to) override;

private:
    CDataCellDynamic* m_pCell; // not owned
};

// The record loop of the fault-source evaluation; the cell's state follows from the records.
int EvaluateDelvanRecords(CDataCellDynamic* cell, I_InfoWnd* progress, double from, double to);

// The state of one result block among the default states (lowest, middle, highest level):
// 1 with the state copied, 0 without three states or a block.
int GetDelvanValueState(const std::vector<SeverityRec>* states, const DelvanResults* block, double speedHz,
                        double level, double levelAcc, SeverityRec& out);
