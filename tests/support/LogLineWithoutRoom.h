#pragma once

#include "support/ScopedFileSizeLimit.h"

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

namespace testsupport {

// Writes a line with room in the file for a part of it and for none: a log writer must leave the
// file as it was, without the part that fitted.
template <typename WriteLine>
void ExpectNoPartOfALineWithoutRoom(const QString& path, WriteLine writeLine,
                                    std::initializer_list<qint64> rooms = {7, 0}) {
    const qint64 before = QFileInfo(path).size();
    for (const qint64 room : rooms) {
        SCOPED_TRACE(room);
        ScopedFileSizeLimit limit(rlim_t(before + room));
        writeLine();
        EXPECT_EQ(QFileInfo(path).size(), before);
    }
}

} // namespace testsupport
