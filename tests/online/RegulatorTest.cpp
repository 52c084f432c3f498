// The saving regulator of the queue cells over real data cells of a real file: which readings
// are queued with which mark, the thinning of long queues, the shared byte counter and the
// cells' debug logs.
#include "QueueUnitSupport.h"

#include "core/BlobList.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "model/cells/CellXml.h"
#include "online/units/OdqDebugger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <sys/stat.h>

using namespace onlinetest;

namespace {

// No change fed in these tests comes near this value, so a row that uses it for both abs and rel
// can queue nothing as a change. Its marks then come from the other rules alone: first reading,
// interval, minimum, time order or all readings.
constexpr double kHuge = 1e12;

// The seconds count from UtcAt(0) and need not rise from one reading to the next; the row for
// older readings feeds 10 and then 5.
struct Reading {
    double sec;
    double value;
};

// Settings come first, then the input, then the expected result. The rows are filled by position,
// so a field added or moved here shifts the meaning of each row in the table.
struct RegulatorCase {
    const char* name;
    int allReadings;
    int intervalOnly;
    int saveIntervalSec;
    int saveMinIntervalSec;
    // A change must pass both abs and rel to be queued. From 10 to 12 the difference is 2 and the
    // relative change 0.2: with abs 1.0 it is queued at rel 0.1 but not at rel 0.5.
    double abs;
    double rel;
    double min; // NaN: no min entry
    int runUpSec;
    bool peakFilter;
    std::vector<Reading> readings;
    const char* marks;                 // the queue in order
    // Listed in queue order, not sorted by time: a late reading stays behind the newer one, as in
    // {10, 5}.
    std::vector<double> queuedSeconds; // the times of the queued readings
    int peaksRemoved;
};

// MakeCell turns a table row into a unit, a data cell and a queue cell, and Feed then passes
// readings through that queue cell one at a time. Tests that need several cells or a special cell
// class build them by hand on the same fixture.
class Regulator : public QueueFileTest {
protected:
    // A static cell with the regulator of the case under a unit of the right kind.
    ODQ_Cell_Static* MakeCell(const RegulatorCase& c) {
        AddUnit(c.peakFilter ? kFilteringQueueUnitType : kQueueUnitType);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // must return a cell.
        EXPECT_TRUE(m_Machine->SetDelaySecAfterMin(c.runUpSec));
        CDataCellStatic* cell = AddStatic(QStringLiteral("Overall"));
        XmlCellParams* params = cell->GetParams();
        XmlRegulator* r = params->Regulator;
        r->allReadings = c.allReadings;
        r->intervalOnly = c.intervalOnly;
        r->saveIntervalSec = c.saveIntervalSec;
        r->saveMinIntervalSec = c.saveMinIntervalSec;
        SetRegulatorAbs(*r, c.abs);
        SetRegulatorRel(*r, c.rel);
        // NaN is unequal even to itself, so only isnan can detect it. Without a minimum the
        // entries are removed, so that no NaN is stored as a bound.
        if (!std::isnan(c.min))
            SetRegulatorMin(*r, c.min);
        else
            r->min.RemoveAll();
        params->OPCDAFilter = c.peakFilter ? 2 : 1;
        // The timeout decides the two peak rows. A jump at second 1 that is back at second 5 is
        // dropped as a peak; one that still stands at second 12, 11 seconds later, is queued with
        // its own time, second 1.
        params->OPCDAFilter_toutsec = 10;
        auto* queueCell = new ODQ_Cell_Static(m_Unit, cell);
        m_Unit->AppendCell(queueCell);
        // Comes after the settings above, so that the thresholds are loaded from the values of the
        // case.
        queueCell->LoadThresholds();
        return queueCell;
    }
    // SetCurrentValue expects local time, hence the conversion. It only places the reading;
    // EvaluateCurrent then decides whether it goes into the queue and with which mark.
    static void Feed(ODQ_Cell_Static* cell, const Reading& r) {
        cell->SetCurrentValue(r.value, LocalOf(UtcAt(r.sec)));
        cell->EvaluateCurrent();
    }
};

const double kNoMin = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each row runs on a newly made cell, so its first reading is marked S. The interval rows straddle
// their limit: with 60 seconds, the reading at 59 is skipped and the one at 61 gets I. With a
// minimum interval of 20, the change seen at 5 is queued only at 25.
TEST_F(Regulator, QueuesReadingsWithTheMarkOfTheirReason) {
    // clang-format off
    const RegulatorCase cases[] = {
        {"first reading", 0, 0, 21600, 0, kHuge, kHuge, kNoMin, 0, false,
         {{0, 5}, {1, 6}}, "S", {0}, 0},
        {"all readings, also below the minimum", 1, 0, 21600, 0, kHuge, kHuge, 1.0, 0, false,
         {{0, 2}, {1, 0.5}, {2, 0.5}}, "S,A,A", {0, 1, 2}, 0},
        {"fall below and rise above the minimum", 0, 0, 21600, 0, kHuge, kHuge, 1.0, 0, false,
         {{0, 2}, {1, 0.5}, {2, 0.5}, {3, 2}}, "S,M,N", {0, 1, 2}, 0},
        {"older than the last kept", 0, 0, 21600, 0, kHuge, kHuge, kNoMin, 0, false,
         {{10, 5}, {5, 5}}, "S,T", {10, 5}, 0},
        {"run-up delay holds back a rise", 0, 0, 21600, 0, 1.0, 0.0, 1.0, 30, false,
         {{0, 2}, {10, 0.5}, {20, 2}, {25, 2}, {45, 2}}, "S,M,N", {0, 10, 25}, 0},
        {"a rise without run-up delay counts at once", 0, 0, 21600, 0, 1.0, 0.0, 1.0, 0, false,
         {{0, 2}, {10, 0.5}, {20, 2}}, "S,M,C", {0, 10, 20}, 0},
        {"change beyond both thresholds", 0, 0, 21600, 0, 1.0, 0.1, kNoMin, 0, false,
         {{0, 10}, {1, 10.5}, {2, 12}}, "S,C", {0, 2}, 0},
        {"change beyond only the absolute threshold", 0, 0, 21600, 0, 1.0, 0.5, kNoMin, 0, false,
         {{0, 10}, {1, 12}}, "S", {0}, 0},
        {"interval only ignores changes", 0, 1, 60, 0, 1.0, 0.0, kNoMin, 0, false,
         {{0, 10}, {30, 20}, {61, 20}}, "S,I", {0, 61}, 0},
        {"save interval", 0, 0, 60, 0, kHuge, kHuge, kNoMin, 0, false,
         {{0, 10}, {30, 10}, {59, 10}, {61, 10}}, "S,I", {0, 61}, 0},
        {"minimum save interval delays a change", 0, 0, 21600, 20, 1.0, 0.0, kNoMin, 0, false,
         {{0, 10}, {5, 15}, {25, 15}}, "S,C", {0, 25}, 0},
        {"zero divisor is never below the relative threshold", 0, 0, 21600, 0, 0.1, kHuge, kNoMin, 0, false,
         {{0, 0}, {1, 0.5}}, "S,C", {0, 1}, 0},
        {"peak filter drops a jump that returns", 0, 0, 21600, 0, 1.0, 0.0, kNoMin, 0, true,
         {{0, 10}, {1, 15}, {5, 10}, {8, 10}}, "S", {0}, 1},
        {"peak filter queues a jump that stays", 0, 0, 21600, 0, 1.0, 0.0, kNoMin, 0, true,
         {{0, 10}, {1, 15}, {5, 15}, {12, 15}}, "S,C", {0, 1}, 0},
        {"without peak filter a jump is queued at once", 0, 0, 21600, 0, 1.0, 0.0, kNoMin, 0, false,
         {{0, 10}, {1, 15}, {5, 10}}, "S,C,C", {0, 1, 5}, 0},
    };
    // clang-format on
    for (const RegulatorCase& c : cases) {
        // The rows share the same assertions, so the row's name has to be added to a failure
        // message to tell them apart.
        SCOPED_TRACE(c.name);
        ODQ_Cell_Static* cell = MakeCell(c);
        EXPECT_EQ(cell->GetPeakFilterMode(), c.peakFilter ? 2 : 1);
        for (const Reading& r : c.readings)
            Feed(cell, r);
        const std::vector<QueuedValue> queue = cell->CopyQueue();
        EXPECT_EQ(Marks(queue), QString::fromLatin1(c.marks));
        std::vector<double> seconds;
        for (const QueuedValue& v : queue) {
            // Times are in ticks of 100 ns, so 1e7 make a second. The signed cast keeps a
            // difference before the start negative, and whole seconds divide exactly, which lets
            // the doubles be compared with EXPECT_EQ.
            seconds.push_back(double(int64_t(v.time - UtcAt(0))) / 1e7);
            // The byte counts below rest on this size: two queued readings must show as 128 bytes
            // in the unit.
            EXPECT_EQ(v.BlobSize(), 64);
        }
        EXPECT_EQ(seconds, c.queuedSeconds);
        EXPECT_EQ(cell->GetPeaksRemoved(), c.peaksRemoved);
        EXPECT_EQ(m_Unit->GetQueuedBytes(), 64 * int(queue.size()));
        // Deleting cells that still hold queued values must give their bytes back to the unit's
        // counter.
        m_Unit->DeleteCells();
        EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    }
}

// The queued value carries the reading as a value record of the unit, in local time.
TEST_F(Regulator, QueuedStaticValueIsAValueRecordOfTheUnit) {
    // Fixes the zone, so that the result does not depend on the machine: UTC+1 in winter, and
    // UTC+2 from the last Sunday of March to the last Sunday of October.
    testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Only the settings matter here, since MakeCell reads neither the readings nor the
    // expectations. The thresholds are out of reach, but a first reading is queued regardless.
    const RegulatorCase c{"", 0, 0, 21600, 0, kHuge, kHuge, kNoMin, 0, false, {}, "", {}, 0};
    ODQ_Cell_Static* cell = MakeCell(c);
    SYSTEMTIME local{};
    local.wYear = 2024;
    local.wMonth = 7;
    local.wDay = 15;
    local.wHour = 12;
    cell->SetCurrentValue(4.25, local);
    // Summer time: 12:00 local is 10:00 UTC.
    SYSTEMTIME utc = local;
    utc.wHour = 10;
    FILETIME ft;
    ASSERT_TRUE(platform::SystemTimeToFileTime(utc, ft));
    EXPECT_EQ(cell->GetCurrentValue().time, platform::FileTimeToTicks(ft));
    // The result is 1 when the reading was queued and 0 when it was held back; the control value
    // test relies on the same result.
    ASSERT_EQ(cell->EvaluateCurrent(), 1);
    const std::vector<QueuedValue> queue = cell->CopyQueue();
    ASSERT_EQ(queue.size(), 1u);
    MeasValue mv;
    // Copied out because a byte buffer cannot portably be read through a pointer to the record
    // type.
    std::memcpy(&mv, queue[0].blob.data(), sizeof mv);
    EXPECT_EQ(GetMeasValueType(mv), 1);
    EXPECT_EQ(mv.value1, 4.25);
    EXPECT_EQ(mv.instrType, 17);
    EXPECT_FALSE(MeasValueHasUtcTime(mv));
    // ft now takes the local time: the record inside the blob holds 12:00, while the current value
    // was checked against 10:00 UTC.
    ASSERT_TRUE(platform::SystemTimeToFileTime(local, ft));
    EXPECT_EQ(mv.time, platform::FileTimeToTicks(ft));
    // Evaluating empties the current value, so the same reading cannot be queued a second time.
    EXPECT_TRUE(cell->GetCurrentValue().time == 0 && !cell->GetCurrentValue().HasBlob());
}

namespace {

// A single-value cell of a unit that checks the control value against the controlled cell's
// bounds, as the OPC cells do.
class ControlCell : public ODQ_Cell_Static {
public:
    using ODQ_Cell_Static::ODQ_Cell_Static;
    // Called on the control cell with the controlled cell as argument: the bounds come from the
    // controlled cell, the value from this cell's last evaluated reading. With no such reading, or
    // no saving control, the condition counts as not met.
    bool IsControlConditionMet(CDataCell* controlled) override {
        int32_t id = 0;
        double from = 0;
        double to = 0;
        int32_t type = 0;
        int32_t alarm = 0;
        if (!controlled->GetSavingControl(id, from, to, type, alarm) || m_LastEvaluated.points.empty())
            return false;
        const double v = m_LastEvaluated.points[0].x;
        // Both bounds belong to the range: with 10 to 20, a control value of exactly 10 or 20
        // still lets readings through.
        return v >= from && v <= to;
    }
};

} // namespace

TEST_F(Regulator, ControlValueOutsideTheBoundsStopsAllQueuing) {
    AddUnit();
    CDataCellStatic* control = AddStatic(QStringLiteral("Speed"));
    CDataCellStatic* controlled = AddStatic(QStringLiteral("Overall"));
    XmlCellParams* params = controlled->GetParams();
    params->CtrlCellId = control->GetId();
    params->CtrlFrom = 10;
    params->CtrlTo = 20;
    params->Regulator->allReadings = 1;
    auto* controlQueue = new ControlCell(m_Unit, control);
    auto* queue = new ODQ_Cell_Static(m_Unit, controlled);
    m_Unit->ReplaceCells({controlQueue, queue});
    // Follows ReplaceCells, so that both queue cells are already in the unit when the control cell
    // is bound.
    queue->BindControlCell();
    ASSERT_EQ(queue->GetControlCell(), controlQueue);
    EXPECT_EQ(controlQueue->GetControlCell(), nullptr);

    // Pairs of control value and expected result of EvaluateCurrent. The bounds are 10 and 20, so
    // 25 and 30 block the reading and 12 lets it through again.
    const std::pair<double, int> steps[] = {{15, 1}, {25, 0}, {30, 0}, {12, 1}};
    double t = 0;
    for (auto [controlValue, expected] : steps) {
        controlQueue->SetCurrentValue(controlValue, LocalOf(UtcAt(t)));
        // The control cell has to be evaluated first, because its check reads the last evaluated
        // value. In the reverse order, the reading would be judged by the control value of the
        // step before.
        controlQueue->EvaluateCurrent();
        queue->SetCurrentValue(1.0, LocalOf(UtcAt(t)));
        EXPECT_EQ(queue->EvaluateCurrent(), expected) << controlValue;
        t += 1;
    }
    // The two blocked readings leave no entry, although allReadings is set.
    EXPECT_EQ(Marks(queue->CopyQueue()), QStringLiteral("S,A"));
}

// Places count from 0. Of seven readings, 0, 1, 3, 5 and 6 stay: the oldest, the odd places and
// the newest. A queue of four is left as it is.
TEST_F(Regulator, ReduceQueueKeepsTheOldestTheNewestAndTheOddPlaces) {
    // With allReadings set, each reading fed is queued, so the queue length equals the number of
    // readings.
    const RegulatorCase c{"", 1, 0, 21600, 0, kHuge, kHuge, kNoMin, 0, false, {}, "", {}, 0};
    const std::pair<int, std::vector<int>> cases[] = {
        {4, {0, 1, 2, 3}},    {5, {0, 1, 3, 4}},        {6, {0, 1, 3, 5}},
        {7, {0, 1, 3, 5, 6}}, {10, {0, 1, 3, 5, 7, 9}},
    };
    for (const auto& [length, kept] : cases) {
        SCOPED_TRACE(length);
        ODQ_Cell_Static* cell = MakeCell(c);
        // Each value equals its place in the queue, so the values left over name the places that
        // were kept.
        for (int i = 0; i < length; ++i)
            Feed(cell, {double(i), double(i)});
        ASSERT_EQ(cell->GetQueueLength(), length);
        cell->ReduceQueue();
        std::vector<int> values;
        for (const QueuedValue& v : cell->CopyQueue())
            values.push_back(int(v.points.at(0).x));
        EXPECT_EQ(values, kept);
        // Thinning must lower the shared counter too: from ten entries to six, it falls from 640
        // to 384 bytes.
        EXPECT_EQ(m_Unit->GetQueuedBytes(), 64 * int(kept.size()));
        m_Unit->DeleteCells();
    }
}

// Pushes from four threads and saves from four more never lose a byte of the counter.
TEST_F(Regulator, CounterStaysExactUnderPushesAndSavesFromEightThreads) {
    AddUnit();
    std::vector<ODQ_Cell*> cells;
    for (int i = 0; i < 4; ++i) {
        CDataCellStatic* cell = AddStatic(QStringLiteral("Cell %1").arg(i));
        cell->GetParams()->Regulator->allReadings = 1;
        cells.push_back(new ODQ_Cell_Static(m_Unit, cell));
    }
    m_Unit->ReplaceCells(cells);
    std::atomic<bool> pushing{true};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // i is captured by value, since the loop goes on changing it while the thread starts. Each
        // pushing thread sets and evaluates only its own cell; the queues and the counter are what
        // it shares with the saving threads.
        threads.emplace_back([&, i] {
            auto* cell = static_cast<ODQ_Cell_Static*>(cells[size_t(i)]);
            for (int n = 0; n < 400; ++n) {
                cell->SetCurrentValue(n, LocalOf(UtcAt(n)));
                cell->EvaluateCurrent();
                // Mixes thinning with the pushes and saves, so that bytes leave the counter in two
                // ways while others are being added.
                if (n % 50 == 0)
                    cell->ReduceQueue();
            }
        });
    }
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            while (pushing.load())
                EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr));
        });
    }
    // The first four threads are the pushing ones and must be joined first. The saving threads
    // loop until the flag falls, so joining them before clearing it would wait forever.
    for (int i = 0; i < 4; ++i)
        threads[size_t(i)].join();
    pushing = false;
    for (size_t i = 4; i < threads.size(); ++i)
        threads[i].join();
    // Read only after the joins, when nothing moves any more. How many entries remain depends on
    // timing, so the counter is compared with the actual queues and not with a fixed number.
    int queued = 0;
    for (ODQ_Cell* cell : cells)
        queued += 64 * cell->GetQueueLength();
    EXPECT_EQ(m_Unit->GetQueuedBytes(), queued);
    EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
}

TEST_F(Regulator, DebugLogIsUtf16WithItsMarkAndStartsAgainPastTenMiB) {
    TestQueueUnit* unit = AddUnit();
    // Set before the queue cell is made and evaluated, so that the cell has its debug log from the
    // start.
    unit->logLevel = 2;
    CDataCellStatic* cell = AddStatic(QStringLiteral("Logged"));
    cell->GetParams()->Regulator->allReadings = 1;
    // The log is written into this folder, so it must exist before the cell opens its file.
    QDir().mkpath(GetTempFolder());
    auto* queue = new ODQ_Cell_Static(unit, cell);
    unit->AppendCell(queue);
    ASSERT_NE(queue->GetDebugLog(), nullptr);
    const QString path = queue->GetDebugLog()->GetPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(GetTempFolder()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(),
              MakeSafeFileName(QStringLiteral("%1-%2").arg(m_Db->GetDisplayName()).arg(cell->GetId())) +
                  QStringLiteral(".log"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask strips the file type bits and leaves the permissions: the owner may write, others
    // may only read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    SYSTEMTIME local{};
    local.wYear = 2024;
    local.wMonth = 3;
    local.wDay = 1;
    local.wHour = 7;
    local.wMinute = 8;
    local.wSecond = 9;
    local.wMilliseconds = 10;
    queue->SetCurrentValue(1.0, local);
    queue->EvaluateCurrent();
    auto read = [&] {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    QByteArray bytes = read();
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte order mark of little-endian UTF-16. The text after it is decoded from the
    // third byte on, at two bytes a unit.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(text, QStringLiteral("07:08:09.010 - PushValue - S - 1\r\n"));

    const QString block(500 * 1024, QLatin1Char('x')); // 1,024,000 bytes a line
    // Ten lines come to a little over 10,240,000 bytes, still below 10 MiB, which is 10,485,760.
    // One more line crosses the limit.
    for (int i = 0; i < 10; ++i)
        CellDebugLog(queue, QStringLiteral("%s"), block);
    EXPECT_GT(read().size(), 10240000);
    CellDebugLog(queue, QStringLiteral("%s"), block);
    bytes = read();
    // Only the byte order mark is left: the line that crossed the limit is not carried over into
    // the restarted file.
    ASSERT_EQ(bytes.size(), 2);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
}

// A spectrum becomes the current value as the blob list of its header and lines, its severity
// field -1 without bands; a cell that holds no spectra refuses one.
TEST_F(Regulator, SpectrumBecomesTheCurrentValueAsHeaderAndLines) {
    testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    AddUnit();
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* overall = AddStatic(QStringLiteral("Overall"));
    ODQ_Cell_SpecType queue(m_Unit, spectrum);
    ODQ_Cell_SpecType wrong(m_Unit, overall);
    DynRecordHeader h{};
    h.ItemCount = 3;
    h.DataStep = 0.5;
    // Any value other than -1 serves here; it shows below that the stored header has had this
    // field replaced.
    h.MaxSeverityId = 42;
    // A sample takes 5 packed bytes, a float and one more byte, so the three lines make the 15
    // bytes checked at the end.
    const DynSample lines[3] = {{1.f, 0}, {2.f, 0}, {3.f, 0}};
    SYSTEMTIME local{};
    local.wYear = 2024;
    local.wMonth = 1;
    local.wDay = 15;
    local.wHour = 12;
    EXPECT_FALSE(wrong.SetCurrentSpectrum(h, local, reinterpret_cast<const uint8_t*>(lines), 2.5f));
    ASSERT_TRUE(queue.SetCurrentSpectrum(h, local, reinterpret_cast<const uint8_t*>(lines), 2.5f));

    // The spectrum is deliberately not evaluated before this, since evaluating would empty the
    // current value.
    const QueuedValue& v = queue.GetCurrentValue();
    SYSTEMTIME utc = local;
    utc.wHour = 11; // winter: UTC+1
    FILETIME ft;
    ASSERT_TRUE(platform::SystemTimeToFileTime(utc, ft));
    EXPECT_EQ(v.time, platform::FileTimeToTicks(ft));
    ASSERT_EQ(v.points.size(), 1u);
    // The single point holds the separate value passed with the spectrum, not one of its lines.
    EXPECT_EQ(v.points[0].x, 2.5);
    std::vector<std::vector<uint8_t>> blobs;
    ASSERT_TRUE(ParseBlobList(v.blob.data(), v.blob.size(), blobs));
    ASSERT_EQ(blobs.size(), 2u);
    ASSERT_EQ(blobs[0].size(), sizeof(DynRecordHeader));
    DynRecordHeader stored;
    std::memcpy(&stored, blobs[0].data(), sizeof stored);
    // Fields of the packed header are read by value.
    EXPECT_EQ(int32_t(stored.ItemCount), 3);
    EXPECT_EQ(int32_t(stored.MaxSeverityId), -1);
    ASSERT_EQ(blobs[1].size(), 15u);
    EXPECT_EQ(std::memcmp(blobs[1].data(), lines, 15), 0);
}

// The stored default filter code, 1, leaves a cell under an OPC unit without peak removal;
// only code 2 removes peaks.
TEST_F(Regulator, OnlyFilterCodeTwoRemovesPeaks) {
    // The unit is of the filtering kind throughout, so the mode can differ only through the cell's
    // own code.
    AddUnit(kFilteringQueueUnitType);
    for (const auto& [code, mode] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{0, 0}}) {
        SCOPED_TRACE(code);
        CDataCellStatic* cell = AddStatic(QStringLiteral("Overall %1").arg(code));
        // Set before the queue cell is built, as this test makes no later call to load settings.
        cell->GetParams()->OPCDAFilter = code;
        auto* queueCell = new ODQ_Cell_Static(m_Unit, cell);
        m_Unit->AppendCell(queueCell);
        EXPECT_EQ(queueCell->GetPeakFilterMode(), mode);
    }
}
