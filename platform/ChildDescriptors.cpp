/*
 * Marks descriptors from 3 up close-on-exec, with a single close_range call where the kernel takes
 * it and otherwise by walking /proc/self/fd.
 */
#include "platform/ChildDescriptors.h"

#include <QDir>
#include <QStringList>

#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

namespace platform {

void KeepDescriptorsFromChildren() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel without the flag: one descriptor at a time.
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number || fd < 3)
            continue;
        // A descriptor closed since the listing gives -1 here and is passed over.
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace platform
