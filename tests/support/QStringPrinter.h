#pragma once

// Readable texts in failure messages. One definition for the files that share a unity batch.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
