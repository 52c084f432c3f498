// Stored spectra and time waveforms described as text for the AI assistant, read back from a
// real file through a second connection.
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

// The tests compare the prompt as a whole, so a changed word in the introduction fails them. %1
// takes the rotation frequency with its unit, or "unknown".
const QString kSpectrumIntro = QStringLiteral(
    "Here is a CSV file containing frequency spectrum data. The columns are separated by semicolons. The "
    "first column is the line frequency (mm/s), the second column is the amplitude (mm/s RMS). The rotation "
    "frequency is %1. The measuring point is radial.\n");
const QString kTimeIntro = QStringLiteral(
    "Here is a CSV file containing time waveform data. The columns are separated by semicolons. The first "
    "column is signal line time (mm/s), the second column is the amplitude (mm/s). The rotation frequency "
    "is %1. The measuring point is radial.\n");

// The severity file of the cell tests, its records in the shared tables as new databases keep
// them, and the display settings of the prompts.
class CellPrompts : public celltest::SeverityFile {
protected:
    void SetUp() override {
        celltest::SeverityFile::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before the database is used.
        if (HasFatalFailure())
            return;
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        m_Db.SetRouteFormat(1);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // The settings are global to the test program. They are kept here and put back in
        // TearDown, or later tests would run with this fixture's units.
        m_Saved = {s.Velocity, s.Frequency, s.DetectType_Vel};
        s.Velocity = k220::UnitMmPerS;
        s.Frequency = k220::UnitHz;
        // With this setting the stored spectrum amplitudes appear in the text unchanged.
        s.DetectType_Vel = 1;
    }
    void TearDown() override {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.Velocity = m_Saved.velocity;
        s.Frequency = m_Saved.frequency;
        s.DetectType_Vel = m_Saved.detectVel;
        celltest::SeverityFile::TearDown();
    }
    // The cell has no parent. Its id ties it to its records, so a reader must be made with the
    // same id as the writer.
    template <class Cell> std::unique_ptr<Cell> MakeCell(I_Db* db, int32_t id) {
        auto cell = std::make_unique<Cell>(db, nullptr);
        cell->SetId(id);
        cell->SetUnit(k220::UnitMmPerS);
        return cell;
    }
    // Line i stands at origin + i * step, and the origin travels in the Zoom field. An origin of
    // 0.5 with a step of 0.001 gives 0.5 and 0.501. A speed of DBL_MAX means unknown.
    static DynRecordHeader Header(int32_t count, double step, float origin, double speed) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(7.5e11);
        h.ItemCount = count;
        h.DataStep = step;
        h.Zoom = origin;
        h.Speed = speed;
        return h;
    }
    // A second connection to the file, as another program would read it.
    std::unique_ptr<DB_SQLite> Reopen() {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Again"), &m_Sink);
        // EXPECT is needed because ASSERT cannot be used in a function that returns a value. The
        // qualified name calls the base class's Open directly, without virtual dispatch.
        EXPECT_TRUE(db->CSqliteDb::Open(m_Path, 30000));
        db->SetRouteFormat(1);
        return db;
    }

    struct Saved {
        k220::PhysicalUnit velocity;
        k220::PhysicalUnit frequency;
        int32_t detectVel;
    } m_Saved{};
    QString m_Path;
};

TEST_F(CellPrompts, SpectrumGivesTheIntroductionAndOneLinePerLine) {
    auto writer = MakeCell<CDataCellSpec>(&m_Db, 5);
    const DynSample lines[3] = {{0.5f, 0}, {1.0f, 0}, {2.0f, 0}};
    DynRecordHeader h = Header(3, 1.25, 0.0f, 24.75);
    // Goes in as 0 and comes back as the id of the stored record, which the reader uses below.
    int32_t id = 0;
    ASSERT_TRUE(writer->StoreDynRecord(id, h, lines));
    int32_t unknownSpeed = 0;
    DynRecordHeader noSpeed = Header(3, 1.25, 0.0f, DBL_MAX);
    ASSERT_TRUE(writer->StoreDynRecord(unknownSpeed, noSpeed, lines));
    // The same amplitudes with phases, stored as another kind of record that the prompt must
    // refuse.
    const PhaseSample phased[3] = {{0.5f, 10.0f, 0}, {1.0f, 20.0f, 0}, {2.0f, 30.0f, 0}};
    int32_t packed = 0;
    DynRecordHeader ph = Header(3, 1.25, 0.0f, 24.75);
    ASSERT_TRUE(writer->StoreSpecPhaseRecord(packed, ph, phased));

    auto db = Reopen();
    auto cell = MakeCell<CDataCellSpec>(db.get(), 5);
    // The frequencies are 0, 1.25 and 2.5: the index times the step, from origin 0.
    const QString block =
        kSpectrumIntro.arg(QStringLiteral("24.75 Hz")) + QStringLiteral("0.0; 0.5; \n1.25; 1; \n2.5; 2; \n");
    QString text = QStringLiteral("Question\n");
    ASSERT_TRUE(cell->GetAiPromptText(uint32_t(id), text));
    EXPECT_EQ(text, QStringLiteral("Question\n") + block);
    // A second call appends a second block.
    ASSERT_TRUE(cell->GetAiPromptText(uint32_t(id), text));
    EXPECT_EQ(text, QStringLiteral("Question\n") + block + block);

    text.clear();
    ASSERT_TRUE(cell->GetAiPromptText(uint32_t(unknownSpeed), text));
    EXPECT_TRUE(text.startsWith(kSpectrumIntro.arg(QStringLiteral("unknown")))) << text.toStdString();

    // Spectra with phases, and records that are not there, are not described.
    for (int32_t refused : {packed, id + 100}) {
        // The text is filled beforehand to show that a refused record leaves it alone, without
        // even an introduction.
        text = QStringLiteral("kept");
        EXPECT_FALSE(cell->GetAiPromptText(uint32_t(refused), text)) << refused;
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
}

TEST_F(CellPrompts, SpectrumFrequenciesFollowTheFrequencyUnit) {
    // Stored frequencies are in Hz and are multiplied by 60 for CPM: 0.5 and 1.5 become 30 and 90,
    // and the speed 10 becomes 600. Amplitudes stay as they are.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    auto cell = MakeCell<CDataCellSpec>(&m_Db, 6);
    const DynSample lines[2] = {{0.5f, 0}, {1.0f, 0}};
    DynRecordHeader h = Header(2, 1.0, 0.5f, 10.0);
    int32_t id = 0;
    ASSERT_TRUE(cell->StoreDynRecord(id, h, lines));
    QString text;
    ASSERT_TRUE(cell->GetAiPromptText(uint32_t(id), text));
    EXPECT_EQ(text, kSpectrumIntro.arg(QStringLiteral("600 CPM")) + QStringLiteral("30; 0.5; \n90; 1; \n"));
}

TEST_F(CellPrompts, TimeWaveformConvertsTheDetectionAndKeepsTheTimes) {
    g_UserGlobalSettings.DetectType_Vel = 3; // peak to peak
    auto writer = MakeCell<CDataCellTime>(&m_Db, 7);
    // Peak to peak is 2 * sqrt(2) times the stored value, so 1 becomes 2.8284 and -2 becomes
    // -5.6569. The sign is kept, and the time column is not scaled.
    const DynSample samples[2] = {{1.0f, 0}, {-2.0f, 0}};
    DynRecordHeader h = Header(2, 0.001, 0.5f, 24.75);
    int id = 0;
    ASSERT_TRUE(m_Db.StoreTimeRecord(writer.get(), id, h, samples));

    auto db = Reopen();
    auto cell = MakeCell<CDataCellTime>(db.get(), 7);
    QString text;
    ASSERT_TRUE(cell->GetAiPromptText(uint32_t(id), text));
    EXPECT_EQ(text, kTimeIntro.arg(QStringLiteral("24.75 Hz")) +
                        QStringLiteral("0.5; 2.8284; \n0.501; -5.6569; \n"));

    text = QStringLiteral("kept");
    // The id after the only stored record does not exist, so the call fails and the text stays.
    EXPECT_FALSE(cell->GetAiPromptText(uint32_t(id + 1), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

} // namespace
