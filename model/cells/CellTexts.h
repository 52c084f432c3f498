#pragma once

#include "core/CodeTexts.h"

#include <QString>

#include <cstdint>

class CDataCell;

// Texts of the cells for people: the caption, the parameter texts (CDataCell members in
// CellTexts.cpp), the long type names and the default names of new cells. Frequencies are
// stored in Hz and shown in the "Frequency" unit of the unit settings.

// The factor from Hz into the frequency display unit, integration steps allowed and the offset
// left out; 1 when the units do not convert.
float HzToDisplayFreqFactor();
// The frequency in the display unit (factor and offset); unchanged when the units do not convert.
double ConvertHzToDisplayFreq(double hz);

// The long name of a type code 1 to 50; empty for any other code.
QString GetMeasurementTypeName(int32_t dataType);
// Names the cell after its type: the long name in lower case, each "+" a blank.
void SetDefaultNameFromType(CDataCell* cell);

// The names the cell texts know the catalogue's code texts by.
inline QString GetSignalComponentText(int32_t component) {
    return GetComponentText(component);
}
inline QString GetAveragingTypeText(int32_t averaging) {
    return GetAveragingText(averaging);
}
inline QString GetOrderSetText(int32_t orderSet) {
    return GetOrderRangeText(orderSet);
}
