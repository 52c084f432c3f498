#pragma once

// Counts the writes of one file while a function runs, seen by an inotify watch of its folder:
// replaces (a rename onto it) and changes made in place.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

inline int FileWritesDuring(const QString& path, const std::function<void()>& fn) {
    const QFileInfo file(path);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(file.absolutePath()).constData(),
                                         IN_MOVED_TO | IN_MODIFY) < 0) {
        ADD_FAILURE() << "no watch of " << qPrintable(file.absolutePath());
        if (watch >= 0)
            ::close(watch);
        return -1;
    }
    fn();
    const QByteArray name = file.fileName().toUtf8();
    int writes = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name && (event->mask & (IN_MOVED_TO | IN_MODIFY)))
                ++writes;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return writes;
}

} // namespace testsupport
