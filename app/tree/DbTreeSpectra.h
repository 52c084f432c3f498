#pragma once

#include <cstdint>

class CDBTree;
class CDataCell;
class CDataCellFResp;

// The spectrum cells the tree derives from stored records, and the synthetic test spectra.

// One record of the test series: a single line of 1.0 that walks across the 1001 lines over
// the 100000 records, one second apart from 2000-01-01 00:00:00.
struct TestSpectrumRecord {
    int32_t peakLine = 0;
    double speed = 0;  // the peak line as a speed
    double timeMs = 0; // program time
};
constexpr int32_t kTestSpectrumRecords = 100000;
constexpr int32_t kTestSpectrumLines = 1001;
TestSpectrumRecord MakeTestSpectrumRecord(int32_t k);

// The job of the frequency-response export: the source and the spectrum cell made from it
// (null until made, and when its insert failed).
struct FrespExportJob {
    CDataCell* created = nullptr;
    CDataCellFResp* source = nullptr;
};
// The task body: a "_Spec" cell beside the source with one amplitude-and-phase record for each
// of the source's records; the tree's progress window shows "i/n". Without a tree no progress.
void ExportFrespToSpec(CDBTree* tree, FrespExportJob& job);
