#pragma once

#include <QByteArrayView>

#include <cerrno>
#include <unistd.h>

namespace platform {

// Writes all the bytes to the descriptor, going on after interruptions and short
// writes; false when a write fails.
inline bool WriteFully(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace platform
