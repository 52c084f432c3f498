#pragma once

// The spectrum data reduction: which stored spectra of a cell carry new information compared
// with the last record kept. Called by the database window's reduction tests, on the window's
// thread or on its progress dialog's worker.
#include "graphs/data/SpectrumHelpers.h"

#include <QString>

#include <utility>

class CDBChild;
class CDataCell;

// Walks the cell's records in index order and fills results; with createResultCell the kept
// records are copied into a new "[RED]_" cell beside the source (made returns it). Returns 1
// when every record was examined, 0 when the user cancelled, -1 on an error, whose text goes
// to error ("ERROR", "GetSpecData ERROR", "ERROR: ReduceLines()", "Length conflict",
// "NULL reference"). What was done before an error or a cancel stays.
int ReduceSpectrumRecords(CDBChild* wnd, CDataCell* cell, float relChange, float absChange, float threshold,
                          bool skipLowBand, bool skipOctaveBands, std::pair<double, double> progressRange,
                          ReductionResultMap& results, bool createResultCell, bool reduceLines,
                          QString* error = nullptr, CDataCell** made = nullptr);

// Whether a text would pass CDBChild::SetProgressTextThrottled now; lets a caller skip building one.
bool IsProgressTextDue();

// The name of the result cell: "[RED]_" + source name + the settings.
QString ReductionResultCellName(const QString& sourceName, float absChange, float relChange, float threshold,
                                bool reduceLines);
