// Archive files from outside, extracted into a target folder inside a sandbox. The sandbox
// holds, outside the target, a folder and a file that links inside the target point at; any
// file created, changed, renamed or removed outside the target aborts the run.
#include "core/ZlibArchive.h"

#include "FuzzSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

QString Sandbox() {
    return fuzz::Scratch() + "/sandbox";
}

QString Target() {
    return Sandbox() + "/target";
}

void Link(const QString& to, const QString& at) {
    if (::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) != 0)
        fuzz::Fail("cannot make a link");
}

// The target folder anew, holding links to the outside and a folder and file of its own.
void MakeTarget() {
    fuzz::RemoveTree(Target());
    if (!QDir().mkpath(Target() + "/inner"))
        fuzz::Fail("cannot make the target");
    Link(Sandbox() + "/outside", Target() + "/link");
    Link(Sandbox() + "/outside/kept.txt", Target() + "/filelink");
    Link(Sandbox() + "/outside/new.txt", Target() + "/dangling");
    Link(Sandbox() + "/outside", Target() + "/inner/deep");
    Link("../../outside", Target() + "/inner/relative");
}

void MakeSandbox() {
    fuzz::RemoveTree(Sandbox());
    if (!QDir().mkpath(Sandbox() + "/outside/sub"))
        fuzz::Fail("cannot make the sandbox");
    QFile kept(Sandbox() + "/outside/kept.txt");
    if (!kept.open(QIODevice::WriteOnly) || kept.write("outside") != 7)
        fuzz::Fail("cannot make the sandbox");
}

// Everything in the sandbox outside the target: path, kind, size, inode and change time.
QStringList OutsideListing() {
    QStringList rows;
    QDirIterator it(Sandbox(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == Target() || path.startsWith(Target() + "/"))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            fuzz::Fail("cannot stat the sandbox");
        rows << QStringLiteral("%1 %2 %3 %4 %5.%6")
                    .arg(path)
                    .arg(st.st_mode)
                    .arg(st.st_size)
                    .arg(st.st_ino)
                    .arg(st.st_ctim.tv_sec)
                    .arg(st.st_ctim.tv_nsec);
    }
    rows.sort();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static QStringList before;
    if (!ready) {
        MakeSandbox();
        MakeTarget();
        before = OutsideListing();
        ready = true;
    }
    const QString archivePath = fuzz::WriteInput("input.az", data, size);
    {
        CZlibArchive archive;
        const bool done = archive.ExtractTo(archivePath, Target() + "/");
        if (done && !archive.RefusedEntry().isEmpty())
            fuzz::Fail("an extraction that refused an entry reported success");
    }
    const QStringList after = OutsideListing();
    if (after != before) {
        for (const QString& row : after) {
            if (!before.contains(row))
                std::fprintf(stderr, "fuzz: outside now: %s\n", qPrintable(row));
        }
        for (const QString& row : before) {
            if (!after.contains(row))
                std::fprintf(stderr, "fuzz: outside before: %s\n", qPrintable(row));
        }
        fuzz::Fail("extraction changed the sandbox outside its target");
    }
    MakeTarget();
    return 0;
}
