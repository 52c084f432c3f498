// The evaluations of static, fault-source and spectrum cells, run by the alarm evaluators.
#include "model/alarms/EvalAlarms.h"
#include "model/cells/DataCellTypes.h"

bool CDataCellStatic::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    EvalAlarms_Static evaluator(this);
    return evaluator.Evaluate(progress, from, to) != 0;
}

bool CDataCellDelvan::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    EvalAlarms_Delvan evaluator(this);
    return evaluator.Evaluate(progress, from, to) != 0;
}
