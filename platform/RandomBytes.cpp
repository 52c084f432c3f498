#include "platform/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

bool FillRandomBytes(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(buffer + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace platform
