/*
 * Turns messages into time-stamped lines on the caller's thread and hands the file work to the
 * log's own thread, which opens the file, moves it aside at the size limit and appends the encoded
 * text. Open has to come first, since it sets the path and limit that later jobs read. The jobs
 * share one State through a shared pointer, so a job stuck in a file call still has its data after
 * the log object is gone. Lines whose job could not begin in time are collected and reported by
 * the next written line or by the close.
 */
#include "tray/TrayLog.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramLog.h"
#include "platform/CodePage.h"
#include "platform/WinTime.h"
#include "tray/TrayUtils.h"

#include <QFile>

#include <atomic>
#include <mutex>

namespace {

// Failed opens after which the log turns itself off. A successful open does not reset the count,
// so the tenth failure in a run sets the level to 0 and Write then drops messages of a higher
// level.
constexpr int kMaxOpenFailures = 10;
const QString kDashes = QStringLiteral("------------------------------");
const QString kLineEnd = QStringLiteral("\r\n");

QString TimeStamp() {
    SYSTEMTIME now;
    platform::GetLocalTime(now);
    return FormatString(u"%04d/%02d/%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour,
                        now.wMinute, now.wSecond, now.wMilliseconds);
}

} // namespace

// The level is atomic and the path has a lock because callers read both while a job may change
// them. The file, the limit and the failure count have no lock, so touch them from jobs only.
struct CTrayLog::State {
    std::atomic<int> level{0};
    mutable std::mutex pathLock; // never held across file work
    QString path;
    int64_t limit = 0;
    int openFailures = 0;
    std::unique_ptr<QFile> file;
    LogLinesLeftOut leftOut;

    // Returns a copy, so the lock is gone before anyone goes to the disk and GetPath cannot be
    // held up by a stuck file call.
    QString Path() const {
        std::lock_guard guard(pathLock);
        return path;
    }

    // The file stays open between lines, so later calls return at once. An empty path counts as a
    // failed open and moves the log towards kMaxOpenFailures too.
    bool OpenFile() {
        if (file)
            return true;
        const QString named = Path();
        auto opened = std::make_unique<QFile>(named);
        if (named.isEmpty() || !opened->open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (++openFailures >= kMaxOpenFailures)
                level = 0;
            return false;
        }
        file = std::move(opened);
        return true;
    }

    // Checked before a line is written, so the file may end up past the limit by what was written
    // last. With a limit of 300000, a size of 299999 keeps the file and 300000 moves it. On false
    // the callers set the level to 0.
    bool RotateIfFull() {
        if (!file)
            return true;
        const QString named = Path();
        uint64_t size = 0;
        if (!GetFileSize64(named, size))
            return false;
        if (int64_t(size) < limit)
            return true;
        // The handle has to go before the rename: it would keep appending to the moved file, and
        // OpenFile would find it and return without making a new one.
        file.reset();
        QString drive, folder, name, extension;
        SplitPathParts(named, drive, folder, name, extension);
        // "/a/Log/Vigilo.log" becomes "/a/Log/Vigilo_old.log".
        const QString old = MakePathFromParts(drive, folder, name + QStringLiteral("_old"), extension);
        // QFile::rename does not overwrite, so the earlier copy is deleted first and one old copy
        // is kept.
        if (PathExistsAttr(old) && !QFile::remove(old))
            return false;
        if (!QFile::rename(named, old))
            return false;
        return OpenFile();
    }

    // The text as it stands (line ends included), flushed.
    bool WriteText(const QString& text) {
        if (!file)
            return false;
        QByteArray bytes;
        platform::EncodeCodePage(CP_ACP, text, bytes);
        // Compared in encoded bytes, not characters, as the two lengths can differ. A short write
        // counts as a failure.
        const bool written = file->write(bytes) == bytes.size();
        file->flush();
        return written;
    }

    bool WriteLine(const QString& line) { return WriteText(line + kLineEnd); }

    // Before the next line: how many lines were left out since the last one written.
    bool WriteLeftOutCount() {
        const LogLinesLeftOutNow leftOut = LogLinesLeftOutSoFar(this->leftOut);
        if (leftOut.count <= 0)
            return true;
        if (!WriteLine(TimeStamp() + QStringLiteral(" - ") + LogLinesLeftOutText(leftOut.count)))
            return false;
        // Reached only after the line went into the file, so nothing is marked as told that the
        // file did not take.
        LogLinesLeftOutTold(this->leftOut, leftOut);
        return true;
    }

    // At the close: the lines left out, the kept ones whole, the others as their count; false when
    // the file did not take them.
    bool WriteLeftOutLines() {
        const LogLinesLeftOutNow leftOut = LogLinesLeftOutSoFar(this->leftOut, true);
        if (leftOut.count <= 0)
            return true;
        if (!OpenFile())
            return false;
        // With 5 lines left out and 3 of them kept, a line giving 2 comes first and the 3 kept
        // lines follow. With 3 and 3 there is no count line.
        const QString count = leftOut.count > leftOut.kept
                                  ? TimeStamp() + QStringLiteral(" - ") +
                                        LogLinesLeftOutText(leftOut.count - leftOut.kept) + kLineEnd
                                  : QString();
        if (!WriteText(count + leftOut.lines))
            return false;
        LogLinesLeftOutTold(this->leftOut, leftOut);
        return true;
    }
};

CTrayLog::CTrayLog() : m_pState(std::make_shared<State>()) {}

CTrayLog::~CTrayLog() {
    CloseFile();
}

int CTrayLog::GetLevel() const {
    return m_pState->level;
}

QString CTrayLog::GetPath() const {
    return m_pState->Path();
}

// The job holds the State, the work and the result flag by shared pointer or value, because it may
// end after this call has returned. The flag is read only for Outcome::Done; with a job still
// running the other thread could be writing it.
bool CTrayLog::RunLines(std::function<bool(State&)> work, const QStringList& lines) {
    auto done = std::make_shared<bool>(false);
    const uint64_t job = LogLinesJob(m_pState->leftOut);
    const LogFileThread::Outcome outcome = m_lines.Run([state = m_pState, work = std::move(work), done, job] {
        *done = work(*state);
        LogLinesJobEnded(state->leftOut, job);
    });
    // The work never began, so its lines can be listed as left out without also turning up in the
    // file.
    if (outcome == LogFileThread::Outcome::NotRun) {
        for (const QString& line : lines)
            LeaveLogLineOut(m_pState->leftOut, line + kLineEnd);
    } else if (outcome == LogFileThread::Outcome::GoesOn) {
        // Held in its write: left out unless it ends before the close.
        QStringList ready;
        for (const QString& line : lines)
            ready.append(line + kLineEnd);
        LogLinesJobGoesOn(m_pState->leftOut, job, ready);
    }
    return outcome == LogFileThread::Outcome::Done && *done;
}

bool CTrayLog::Open(const QString& folder, const QString& baseName, int level, int64_t limitThousands) {
    // Set here and not in the job, so the filter of Write holds at once even when the folder is
    // slow.
    m_pState->level = level;
    // The folder may be on a mount that stops answering: made on the log's thread too.
    RunLines(
        [folder, baseName, limit = limitThousands * 1000](State& state) {
            state.limit = limit;
            QString path;
            const QString extension = QStringLiteral("log");
            // Empty arguments skip the test and a failed step clears the path. Either way the path
            // ends up empty and OpenFile refuses it.
            if (!folder.isEmpty() && !baseName.isEmpty() &&
                !((PathExistsAttr(folder) || CreateFolderTree(folder)) &&
                  BuildFileName(folder, baseName, extension, path)))
                path.clear();
            std::lock_guard guard(state.pathLock);
            state.path = path;
            return true;
        },
        {});
    return true;
}

// Messages at or below the set level pass: at level 2 an Error (2) is written, while an Info (5)
// returns false without a job.
bool CTrayLog::Write(const QString& text, int level) {
    if (m_pState->level < level)
        return false;
    // Stamped before the job is queued, so the time is that of the message and not of the write.
    const QString line = TimeStamp() + QStringLiteral(" - ") + text;
    return RunLines(
        [line](State& state) {
            if (!state.OpenFile())
                return false;
            if (!state.RotateIfFull())
                state.level = 0;
            state.WriteLeftOutCount();
            return state.WriteLine(line);
        },
        {line});
}

bool CTrayLog::WriteStartBanner(const QString& title, const QString& extra) {
    QStringList banner{kDashes, TimeStamp(),
                       title.isEmpty() ? QStringLiteral("Running..") : QStringLiteral("Running ") + title};
    if (!extra.isEmpty())
        banner.append(u'[' + extra + u']');
    banner.append(kDashes);
    return RunLines(
        [banner](State& state) {
            const QString path = state.Path();
            // Asked before OpenFile, which creates the file: afterwards even a new log would count
            // as existing and get the two blank lines.
            const bool existed = !path.isEmpty() && PathExistsAttr(path);
            if (!state.OpenFile())
                return false;
            if (!state.RotateIfFull())
                state.level = 0;
            state.WriteLeftOutCount();
            bool ok = true;
            if (existed) {
                // The write stands left of "&& ok", so later lines are still tried when one fails.
                ok = state.WriteLine(QString()) && ok;
                ok = state.WriteLine(QString()) && ok;
            }
            for (const QString& line : banner)
                ok = state.WriteLine(line) && ok;
            return ok;
        },
        banner);
}

// The last job writes the left-out lines and then drops the handle. If it does not finish, or the
// file refuses the lines, EndLogFile gets them together with the path.
void CTrayLog::CloseFile() {
    // Within the end's bound only: the log's thread may be held inside a line.
    auto told = std::make_shared<bool>(false);
    const LogFileThread::Outcome closed = m_lines.Run(
        [state = m_pState, told] {
            *told = state->WriteLeftOutLines();
            if (state->file) {
                state->file->flush();
                state->file.reset();
            }
        },
        LogEndWorkDeadline());
    // Done ahead of EndLogFile, which is given the same left-out record.
    if (closed != LogFileThread::Outcome::Done)
        LeaveHeldLogLinesOut(m_pState->leftOut);
    if (closed != LogFileThread::Outcome::Done || !*told)
        EndLogFile({-1, QString(), 0, &m_pState->leftOut}, GetPath());
}
