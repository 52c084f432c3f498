#include "graphs/data/SpecCalc.h"
#include "graphs/data/TimeLine.h"

CSpecLineCalc::~CSpecLineCalc() = default;

void ResetTimeLineSpectrum(IProviderTimeLine* line) {
    // Asking the line for its spectrum would make one where none was computed.
    if (auto* timeLine = dynamic_cast<CTimeRecLine*>(line))
        timeLine->ResetSpectrum();
}
