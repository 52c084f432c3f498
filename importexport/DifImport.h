#pragma once
// The DIF CSV import: time waveforms and spectra from the CSV files of one folder, stored as
// records of the data cells that the configuration names.

#include "database/RouteResultItem.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class I_Db;
class I_InfoWnd;
class ITreeWindowSink;

// Time key (program milliseconds, fraction kept) to value.
using DifValueMap = std::map<double, double>;

// The run. Every outcome is a message; cells it creates get their tree rows through the sink
// (none without a window). Runs on a worker thread.
void ImportDifCsv(I_Db* db, I_InfoWnd* progress, const QString& cfgPath, const QString& csvFolder,
                  std::vector<RouteResultItem>& messages, ITreeWindowSink* sink);

// Format 1 or 2 by csvformat (any other value: false); on success the path joins readFiles.
bool ReadDifCsvFile(const QString& path, DifValueMap& values, int32_t csvformat,
                    std::vector<QString>& readFiles);
// False only when the file cannot be opened.
bool ReadDifCsvFormat1(const QString& path, DifValueMap& values);
bool ReadDifCsvFormat2(const QString& path, DifValueMap& values);
// Pairs amplitudes and frequencies of the same time key, sorted by frequency; false with no pair
// or with one pair (a single line has no spacing).
bool CombineDifSpectrum(const DifValueMap& amplitudes, const DifValueMap& frequencies, double& recordTimeMs,
                        double& firstFrequency, double& lineSpacing, std::vector<double>& values);
// ParseIntText succeeds and the value lies within [minimum, maximum]; only then out is set.
bool ParseShortInRange(QStringView text, int16_t& out, int minimum, int maximum);
