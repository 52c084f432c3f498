// The ini engine against QSettings (IniFormat) doing the same work in the same run:
// reading every key of a file modified moments before (by this process's own write, and
// by another program 50 ms before), writing one key at a time into an existing file, and
// single-key writes of every key against one EditPrivateProfile of the same keys. Files live on
// tmpfs (/dev/shm) unless ORVEX_BENCH_DIR names another folder; the label names the file
// system measured.
#include "BenchTiming.h"
#include "platform/PrivateProfile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <sys/vfs.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::EditPrivateProfile;
using platform::GetPrivateProfileString;
using platform::PrivateProfileEditor;
using platform::WritePrivateProfileString;

using benchtime::Seconds;
using benchtime::ThreadCpuSeconds;

QString BaseFolder() {
    if (const QByteArray env = qgetenv("ORVEX_BENCH_DIR"); !env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return QStringLiteral("/dev/shm");
    return QDir::tempPath();
}

const char* FileSystemName(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994:
        return "tmpfs";
    case 0xEF53:
        return "ext4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x794C7630:
        return "overlay";
    default:
        return "other";
    }
}

QTemporaryDir& Folder() {
    static QTemporaryDir dir(BaseFolder() + QStringLiteral("/profile-bench-XXXXXX"));
    return dir;
}

// A file of n keys, a hundred to a section; value texts keep one length, so that
// rewriting them keeps the file's size.
struct Keys {
    std::vector<QString> sections, keys, qsettingsKeys;
};

Keys MakeKeys(int n) {
    Keys k;
    for (int i = 0; i < n; ++i) {
        k.sections.push_back(QStringLiteral("Section%1").arg(i / 100, 3, 10, QChar(u'0')));
        k.keys.push_back(QStringLiteral("Key%1").arg(i, 5, 10, QChar(u'0')));
        k.qsettingsKeys.push_back(k.sections.back() + u'/' + k.keys.back());
    }
    return k;
}

QString Value(char round, int i) {
    return QStringLiteral("value %1 of the tests %2")
        .arg(i, 5, 10, QChar(u'0'))
        .arg(QChar(u'A' + round % 26));
}

QByteArray FileText(const Keys& k, char round) {
    QByteArray text;
    for (size_t i = 0; i < k.keys.size(); ++i) {
        if (i == 0 || k.sections[i] != k.sections[i - 1])
            text += '[' + k.sections[i].toLatin1() + "]\r\n";
        text += k.keys[i].toLatin1() + '=' + Value(round, int(i)).toLatin1() + "\r\n";
    }
    return text;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void Label(benchmark::State& state) {
    state.SetLabel(FileSystemName(Folder().path()));
}

// Reads every key once through the engine; the sum of the lengths keeps the work.
qsizetype ReadAllKeys(const Keys& k, const QString& path) {
    qsizetype total = 0;
    for (size_t i = 0; i < k.keys.size(); ++i)
        total += GetPrivateProfileString(k.sections[i], k.keys[i], QString(), path).size();
    return total;
}

qsizetype ReadAllKeysQSettings(const Keys& k, const QString& path) {
    QSettings s(path, QSettings::IniFormat);
    qsizetype total = 0;
    for (const QString& key : k.qsettingsKeys)
        total += s.value(key).toString().size();
    return total;
}

// The file has just been changed by a write of this process.
void BM_ReadAfterOwnWrite(benchmark::State& state) {
    const Keys k = MakeKeys(int(state.range(0)));
    const QString ours = Folder().filePath(QStringLiteral("own-%1.ini").arg(state.range(0)));
    const QString theirs = Folder().filePath(QStringLiteral("own-qs-%1.ini").arg(state.range(0)));
    WriteFile(ours, FileText(k, 0));
    double engine = 0, qsettings = 0;
    char round = 0;
    for (auto _ : state) {
        ++round;
        WritePrivateProfileString(k.sections[0], k.keys[0], Value(round, 0), ours);
        WriteFile(theirs, FileText(k, round));
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadAllKeys(k, ours));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadAllKeysQSettings(k, theirs));
        const auto t2 = Clock::now();
        engine += Seconds(t0, t1);
        qsettings += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_qsettings"] = engine / qsettings;
    Label(state);
}
BENCHMARK(BM_ReadAfterOwnWrite)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The file was replaced by another program 50 ms before the reads.
void BM_ReadAfterForeignWrite(benchmark::State& state) {
    const Keys k = MakeKeys(int(state.range(0)));
    const QString ours = Folder().filePath(QStringLiteral("foreign-%1.ini").arg(state.range(0)));
    const QString theirs = Folder().filePath(QStringLiteral("foreign-qs-%1.ini").arg(state.range(0)));
    double engine = 0, qsettings = 0;
    char round = 0;
    for (auto _ : state) {
        ++round;
        WriteFile(ours, FileText(k, round));
        WriteFile(theirs, FileText(k, round));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadAllKeys(k, ours));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadAllKeysQSettings(k, theirs));
        const auto t2 = Clock::now();
        engine += Seconds(t0, t1);
        qsettings += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_qsettings"] = engine / qsettings;
    Label(state);
}
BENCHMARK(BM_ReadAfterForeignWrite)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The file was replaced by another program just before the reads, as a program that reads
// its settings right after another one saved them finds it.
void BM_ReadRightAfterForeignWrite(benchmark::State& state) {
    const Keys k = MakeKeys(int(state.range(0)));
    const QString ours = Folder().filePath(QStringLiteral("fresh-%1.ini").arg(state.range(0)));
    const QString theirs = Folder().filePath(QStringLiteral("fresh-qs-%1.ini").arg(state.range(0)));
    double engine = 0, qsettings = 0, engineCpu = 0, qsettingsCpu = 0;
    char round = 0;
    for (auto _ : state) {
        ++round;
        WriteFile(ours, FileText(k, round));
        WriteFile(theirs, FileText(k, round));
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(ReadAllKeys(k, ours));
        const auto t1 = Clock::now();
        const double c1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(ReadAllKeysQSettings(k, theirs));
        const auto t2 = Clock::now();
        const double c2 = ThreadCpuSeconds();
        engine += Seconds(t0, t1);
        qsettings += Seconds(t1, t2);
        engineCpu += c1 - c0;
        qsettingsCpu += c2 - c1;
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_qsettings"] = engine / qsettings;
    state.counters["cpu_ratio_to_qsettings"] = engineCpu / qsettingsCpu;
    Label(state);
}
BENCHMARK(BM_ReadRightAfterForeignWrite)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One WritePrivateProfileString per key of an existing file, against QSettings setting
// the same keys and writing its file once (its own way of saving).
void BM_WriteEachKey(benchmark::State& state) {
    const Keys k = MakeKeys(int(state.range(0)));
    const QString ours = Folder().filePath(QStringLiteral("write-%1.ini").arg(state.range(0)));
    const QString theirs = Folder().filePath(QStringLiteral("write-qs-%1.ini").arg(state.range(0)));
    WriteFile(ours, FileText(k, 0));
    WriteFile(theirs, FileText(k, 0));
    double engine = 0, qsettings = 0;
    char round = 0;
    for (auto _ : state) {
        ++round;
        const auto t0 = Clock::now();
        for (size_t i = 0; i < k.keys.size(); ++i)
            WritePrivateProfileString(k.sections[i], k.keys[i], Value(round, int(i)), ours);
        const auto t1 = Clock::now();
        {
            QSettings s(theirs, QSettings::IniFormat);
            for (size_t i = 0; i < k.keys.size(); ++i)
                s.setValue(k.qsettingsKeys[i], Value(round, int(i)));
            s.sync();
        }
        const auto t2 = Clock::now();
        engine += Seconds(t0, t1);
        qsettings += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_qsettings"] = engine / qsettings;
    Label(state);
}
BENCHMARK(BM_WriteEachKey)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Stored values that grow: the starting value with `step` letters added.
QString GrownValue(int step, int i) {
    return Value(0, i) + QString(step, u'+');
}

// A single-key write of every key of a file of n keys (1,000 make about 37 KB), against one
// edit of the same keys. With growing values (the second argument 1) each round's values are a
// letter longer than the stored ones, so that every write grows the file, as a longer path or
// list does; every sixth round first puts the starting values back (one edit of each file,
// not timed), so that the file keeps about its size. With 0 the values keep their length.
void BM_IniWriteVsEdit(benchmark::State& state) {
    const Keys k = MakeKeys(int(state.range(0)));
    const bool grow = state.range(1) != 0;
    const QString single = Folder().filePath(QStringLiteral("single-%1.ini").arg(state.range(0)));
    const QString batch = Folder().filePath(QStringLiteral("batch-%1.ini").arg(state.range(0)));
    const QByteArray text = FileText(k, 0);
    WriteFile(single, text);
    WriteFile(batch, text);
    const auto setAll = [&](const QString& file, int step) {
        EditPrivateProfile(file, platform::ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
            for (size_t i = 0; i < k.keys.size(); ++i)
                e.Set(k.sections[i], k.keys[i], GrownValue(step, int(i)));
        });
    };
    double singles = 0, edit = 0, singlesCpu = 0, editCpu = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const int step = (round - 1) % 6 + 1;
        if (grow && step == 1) {
            state.PauseTiming();
            setAll(single, 0);
            setAll(batch, 0);
            state.ResumeTiming();
        }
        const auto value = [&](int i) { return grow ? GrownValue(step, i) : Value(char(round), i); };
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        for (size_t i = 0; i < k.keys.size(); ++i)
            WritePrivateProfileString(k.sections[i], k.keys[i], value(int(i)), single);
        const auto t1 = Clock::now();
        const double c1 = ThreadCpuSeconds();
        EditPrivateProfile(batch, platform::ProfileEncoding::Ansi, [&](PrivateProfileEditor& e) {
            for (size_t i = 0; i < k.keys.size(); ++i)
                e.Set(k.sections[i], k.keys[i], value(int(i)));
        });
        const auto t2 = Clock::now();
        const double c2 = ThreadCpuSeconds();
        singles += Seconds(t0, t1);
        edit += Seconds(t1, t2);
        singlesCpu += c1 - c0;
        editCpu += c2 - c1;
        state.SetIterationTime(Seconds(t0, t1));
    }
    // Wall time, and CPU time, which a machine busy with other work leaves as it is.
    state.counters["ratio_to_one_edit"] = singles / edit;
    state.counters["cpu_ratio_to_one_edit"] = singlesCpu / editCpu;
    state.counters["file_kb"] = double(text.size()) / 1024.0;
    Label(state);
}
BENCHMARK(BM_IniWriteVsEdit)
    ->ArgNames({"keys", "grow"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
