#pragma once

// What the harnesses share: a scratch folder of their own per process, files written from
// the input, and a tree removal that never follows a link.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Removes the folder and everything below it; links are removed, not followed.
inline void RemoveTree(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    ::nftw(
        path.constData(),
        [](const char* p, const struct stat*, int kind, struct FTW*) {
            return kind == FTW_DP ? ::rmdir(p) : ::unlink(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// Aborts with the message: the fuzzer takes it for a crash and keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// A fresh folder below $TMPDIR (or /tmp) for this process, removed at its exit. HOME and the
// XDG folders point into it, as the test main does, so nothing lands in the real home.
inline const QString& Scratch() {
    static const QString folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            Fail("no scratch folder");
        const QString root = QFile::decodeName(pattern.c_str());
        for (const char* sub : {"home", "runtime", "work"})
            QDir().mkpath(root + "/" + sub);
        ::chmod(QFile::encodeName(root + "/runtime").constData(), 0700);
        const QByteArray base = QFile::encodeName(root);
        ::setenv("HOME", (base + "/home").constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (base + "/home").constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
        std::atexit([] { RemoveTree(Scratch()); });
        return root;
    }();
    return folder;
}

// Writes the input as the whole file `name` in the scratch work folder, replacing it by a
// rename and giving it a modification time of its own, so that no cache keyed by file
// identity, size and time can take it for the previous input.
inline QString WriteInput(const QString& name, const uint8_t* data, size_t size) {
    static int64_t stamp = 1000000000;
    const QString path = Scratch() + "/work/" + name;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray temporary = file + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("cannot write the input file");
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            Fail("cannot write the input file");
        done += size_t(n);
    }
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ++stamp;
    ::futimens(fd, times);
    ::close(fd);
    if (::rename(temporary.constData(), file.constData()) != 0)
        Fail("cannot replace the input file");
    return path;
}

} // namespace fuzz
