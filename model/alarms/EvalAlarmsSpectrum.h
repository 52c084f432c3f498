#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"

#include <QString>

#include <cstdint>

class BandXml;
class CDataCellDynamic;
class I_InfoWnd;

// What the band step needs of one spectrum record, taken from its index entry.
struct BandRecordInfo {
    int32_t recordId = 0;
    int32_t maxSeverityId = 0; // 0: not evaluated yet
    int32_t lineCount = 0;
    double df = 0;          // Hz per line
    double firstLineHz = 0; // stored spectra start at 0 Hz
    int32_t windowType = 0;
    double speedHz = 0;
};
BandRecordInfo MakeBandRecordInfo(int32_t recordId, const DynRecordHeader& header);

// The lines of a record in any of the stored layouts: count items of stride bytes, the
// amplitude as a float at offset bytes into each.
struct BandLines {
    const uint8_t* data = nullptr;
    int32_t count = 0;
    int32_t stride = int32_t(sizeof(DynSample));
    int32_t offset = 0;
};
BandLines MakeBandLines(const DynSample* lines, int32_t count);
// The amplitude at offset 0 of the 9-byte items.
BandLines MakeBandLines(const PhaseSample* lines, int32_t count);
// The float at offset 8 of the 17-byte items.
BandLines MakeBandLines(const SpecTripleSample* lines, int32_t count);

// Evaluates the records of a spectrum cell that are not evaluated yet (state 0) against the
// packs of its bands; state is raised to the worst level found, text names that band's guid.
// 1 when every read and write succeeded.
int EvaluateSpectrumRecords(CDataCellDynamic* cell, int32_t* state, QString* text, I_InfoWnd* progress,
                            double from, double to);

// The most severe level any enabled pack of the band gives the record's lines; -1 and -1 when
// none does. False for a missing argument or a band without enabled packs.
bool EvaluateRecordBand(CDataCellDynamic* cell, const BandXml* band, int32_t& levelId, int32_t& severity,
                        const BandRecordInfo* info, const BandLines& lines);

// The band value between low and high (Hz) of lines spaced df apart, from the first line at f0:
// kind 1 the r.m.s. sum of the lines over the noise bandwidth, kind 7 the largest line; in
// unitTo and scaleTo. False when the band holds no whole line or cannot be formed.
bool ComputeBandValue(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                      const k220::PhysicalUnit& unitTo, int32_t kind, const DynSample* lines, int32_t n,
                      double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0);
bool ComputeBandValue17(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                        const k220::PhysicalUnit& unitTo, int32_t kind, const SpecTripleSample* lines,
                        int32_t n, double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0);
// The 9-byte amplitude-and-phase items.
bool ComputeBandValue8(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                       const k220::PhysicalUnit& unitTo, int32_t kind, const PhaseSample* lines, int32_t n,
                       double& value, float nbw, int32_t scaleFrom, int32_t scaleTo, double f0);
// The same on lines of any layout.
bool ComputeBandValueOf(double low, double high, double df, const k220::PhysicalUnit& unitFrom,
                        const k220::PhysicalUnit& unitTo, int32_t kind, const BandLines& lines, double& value,
                        float nbw, int32_t scaleFrom, int32_t scaleTo, double f0);

// The names the data cell model calls them by: lines in r.m.s. from 0 Hz.
inline bool GetSpectrumBandValue(const DynSample* lines, double df, int32_t n, float nbw,
                                 const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& packUnit,
                                 int32_t kind, int32_t packDetectType, double low, double high,
                                 double& value) {
    return ComputeBandValue(low, high, df, cellUnit, packUnit, kind, lines, n, value, nbw, 1, packDetectType,
                            0);
}
inline bool GetSpectrumBandValue(const SpecTripleSample* lines, double df, int32_t n, float nbw,
                                 const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& packUnit,
                                 int32_t kind, int32_t packDetectType, double low, double high,
                                 double& value) {
    return ComputeBandValue17(low, high, df, cellUnit, packUnit, kind, lines, n, value, nbw, 1,
                              packDetectType, 0);
}
inline bool GetSpectrumBandValue(const PhaseSample* lines, double df, int32_t n, float nbw,
                                 const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& packUnit,
                                 int32_t kind, int32_t packDetectType, double low, double high,
                                 double& value) {
    return ComputeBandValue8(low, high, df, cellUnit, packUnit, kind, lines, n, value, nbw, 1, packDetectType,
                             0);
}
