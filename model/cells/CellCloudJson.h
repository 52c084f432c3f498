#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// The texts of the cloud workspace for averaging codes: 0 "unknown", 1 "linear", 2 "peakhold",
// 3 "min", 4 "max", 5 "median", 6 "timesynchro", any other code empty.
std::string AverageTypeToJsonText(int32_t averaging);
// Detection codes: 1 "rms", 2 "true0P", 3 "truepp", 4 "crest", 5 "kurtosis", 6 "avg",
// 8 "scaled0p", 9 "scaledpp"; 0, 7 and any other code empty.
std::string DetectTypeToJsonText(int32_t detection);
// "averageType" and "averagesCount" (1 for a count below 2) into the object.
void WriteAveragingJson(int32_t averaging, int32_t count, Json::Value& object);
