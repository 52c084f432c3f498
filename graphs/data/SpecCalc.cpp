#include "graphs/data/SpecCalc.h"

CSpecLineCalc::~CSpecLineCalc() = default;
