#pragma once

#include <QString>

#include <cstdint>

// Display texts of the small integer codes stored with cells, readings and instruments.
// Each text is the current text of a catalogue member (or a fixed text), so it follows
// the loaded language file; nothing is cached. A parse function compares a text with the
// current texts of its list in the list's order (exactly: same UTF-16 units, case and
// blanks counting) and gives the code of the first equal one, else the function's
// fallback code. Unknown codes give each display function's fallback text.

// Detection of a value: 0 undefined, 1 RMS, 2 0-P, 3 P-P, 4 crest, 5 kurtosis, 6 average,
// 7 max, 8 scaled 0-P, 9 scaled P-P; "-" for any other code.
QString GetDetectionText(int32_t detection);
// The detection as measurement settings show it: "< None >" for 0, 7 and unknown codes;
// with truePeak set, 2 and 3 give the true-peak texts.
QString GetDetectionTextEx(int32_t detection, int32_t truePeak);
// Codes 1 to 7; 0 for any other text (the scaled texts included).
int32_t ParseDetectionText(QString text);
// Codes 1 to 6 and 8, 9 (the true-peak texts give 2 and 3); 0 for any other text.
int32_t ParseDetectionTextEx(QString text);

// Averaging 1 to 6 (linear, peak hold, min, max, median, time synchronous); linear
// for any other code or text.
QString GetAveragingText(int32_t averaging);
int32_t ParseAveragingText(QString text);

// Channel of a sensor: 1 one-axis, 2 and 3 the two-axis A and B, 4 to 6 the three-axis
// X, Y, Z. Any other code gives "ch:<code>" when withNumber is set, else the empty
// "previous values" text; an unknown text gives 0.
QString GetChannelText(int32_t channel, int32_t withNumber);
int32_t ParseChannelText(QString text);

// Signal component: 0 AC+DC (also for unknown codes), 1 AC, 2 DC; -1 for an unknown text.
QString GetComponentText(int32_t component);
int32_t ParseComponentText(QString text);

// Data-cell type names, long and short: "---" for -1, fixed names for 49 that no language
// file changes, the "unknown" name outside -1 to 50. Type 25 has one name for both.
QString GetDataTypeText(int32_t dataType);
QString GetDataTypeShortText(int32_t dataType);

// Failure type of a note: 1 none, 3 unbalance, 4 looseness, 5 misalignment, 6 reading
// error; empty for any other code (2 is a failure the user names: callers show that text).
QString GetFailureTypeText(int32_t failureType);

// Frequency-response result: 1 H1, 2 H2, 3 H3, 4 PAS; the "previous values" text or 0
// for anything else.
QString GetFRespResultText(int32_t result);
int32_t ParseFRespResultText(QString text);

// The instrument a reading comes from: 0 undefined, 1 to 18 the instrument names (12 the
// fixed "DIF"), "Other(<code>)" for any other code. Parsing never gives 10 (its name is
// not in the list) and gives 0 for an unknown text.
QString GetInstrumentTypeText(int32_t instrumentType);
int32_t ParseInstrumentTypeText(QString text);
// The code whose text equals the text: the inverse of GetInstrumentTypeText.
inline int32_t GetInstrumentTypeCode(const QString& text) { return ParseInstrumentTypeText(text); }

// Range of orders, fixed texts: 1 "1/2, 1-5", 2 "1-5", 3 "1/2, 1-10", 4 "1-10"; the
// "previous values" text for other codes (and 0 back from it); 4 for an unknown text.
QString GetOrderRangeText(int32_t orderRange);
int32_t ParseOrderRangeText(QString text);

// Quantifier of online saving: 1 TOT, 2 max; the "previous values" text otherwise.
QString GetQuantifierTypeText(int32_t quantifier);

// FFT window: 1 rectangular (also for unknown codes and texts), 2 Hanning, 3 transient,
// 4 exponential, 5 flat top.
QString GetFftWindowText(int32_t window);
int32_t ParseFftWindowText(QString text);

// Sensor direction from its text, without regard to case: 2 radial, 3 axial (also the
// English "axial" under any translation), 0 for an empty or any other text.
int32_t ParseSensorDirectionText(QString text);
