#pragma once

namespace dbtest {

// While it lives, every read of the information text from a SQLite file fails as a statement
// the file refuses; the row stays as it is.
class FailedInfoTextReads {
public:
    FailedInfoTextReads();
    ~FailedInfoTextReads();
    FailedInfoTextReads(const FailedInfoTextReads&) = delete;
    FailedInfoTextReads& operator=(const FailedInfoTextReads&) = delete;
};

} // namespace dbtest
