#pragma once

// The instrument windows' "Disable Records" switch: while it is set, storing analyser data into
// the tree leaves the recordings out. Process-wide; every new instrument window clears it.
bool RecordsSuppressed();
void SetRecordsSuppressed(bool suppressed);
