#include "graphs/data/SpecCalc.h"

CSpecLineCalc::~CSpecLineCalc() = default;

void ResetTimeLineSpectrum(IProviderTimeLine* line) {
    IProviderSpecLine* provider = nullptr;
    if (line && line->GetSpectrumProvider(provider))
        if (auto* spectrum = dynamic_cast<CSpecLineCalc*>(provider))
            spectrum->Reset();
}
