#pragma once

#include <QString>

#include <sqltypes.h>

// The date and time of a CSV line as the data export writes it: "yyyy-m-d h:m:s" with an
// optional fraction of the second after a point (".25" is a quarter of a second; digits past
// the third are cut off). Each part is read with TextToInt. False when the text does not
// have that shape, and when the parts name no real moment (a month of 0, 31 February, hour
// 24), so that no value lands at the start of the calendar.
bool ParseCsvDateTime(const QString& text, SQL_TIMESTAMP_STRUCT& ts);
