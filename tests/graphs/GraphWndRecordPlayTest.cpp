// Playing a recording: the chosen AC channel read from the exported recorder data as the
// sound manager's wave image holds it. The cases that play run in a child process of this
// executable against a PulseAudio daemon with a null sink; the others here.
#include "tests/graphs/GraphWndRecordTestSupport.h"

#include "controls/DialogDriving.h"
#include "core/ProgramFolders.h"
#include "database/schema/SchemaTables.h"
#include "support/SoundServer.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

using namespace recordwnd_test;

namespace {

constexpr char kChildVariable[] = "ORVEX_RECORD_PLAY_CHILD";
constexpr uint32_t kGroups = 2; // 16 frames a block

bool InChild() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

class RecordPlayTest : public RecordWndFixture {
protected:
    // A record of the AC channels (flags) at 48000 per second with the data given.
    int32_t StoreAc(std::initializer_list<uint8_t> flags, const QByteArray& data, double seconds = 10) {
        const k220::RecordHeader header = MakeHeader({0, 0, 0, 0}, flags, 0, kGroups, 48000);
        size_t q = 0;
        for (uint8_t f : flags)
            q += f != 0;
        std::vector<float> rows(2 * q * 3, 1.f);
        return Store(m_Cell, seconds, header, data, rows);
    }
    static QByteArray Blocks(size_t q, int count) {
        QByteArray data;
        for (int k = 0; k < count; ++k)
            data += Block(BlockSamples(k, q, kGroups), kGroups);
        return data;
    }
    // The values of channel place c of the blocks listed.
    static std::vector<int32_t> Expected(size_t q, size_t c, std::initializer_list<int> blocks) {
        std::vector<int32_t> out;
        for (int k : blocks) {
            const auto v = BlockSamples(k, q, kGroups);
            out.insert(out.end(), v[c].begin(), v[c].end());
        }
        return out;
    }
    static QStringList TempEntries() {
        return QDir(GetTempFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }
};

class RecordPlaying : public RecordPlayTest {
protected:
    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs in the child of RecordPlaySoundServer.PlaysThroughARealServer";
        RecordPlayTest::SetUp();
    }
    std::vector<int16_t> Played(uint32_t* rate = nullptr) {
        return WaveSamples(GetSoundMgr().GetWaveImage(), rate);
    }
};

// The child ends as the program does, through the application's quit, which closes the sound
// before the application object goes. A sound still open at the end of the process keeps the
// sound library's thread busy with it while Qt's audio back-end is torn down, and that
// teardown aborts the process now and then.
class RecordPlayQuitEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
};

[[maybe_unused]] ::testing::Environment* const g_recordPlayQuit =
    InChild() ? ::testing::AddGlobalTestEnvironment(new RecordPlayQuitEnvironment) : nullptr;

} // namespace

TEST(RecordPlaySoundServer, PlaysThroughARealServer) {
    if (InChild())
        GTEST_SKIP();
    const testsupport::SoundServerChild child =
        testsupport::RunAgainstSoundServer(kChildVariable, QStringLiteral("RecordPlaying.*"));
    if (child.serverMissing)
        GTEST_SKIP() << "no pulseaudio";
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 4 tests")) << child.output.toStdString();
}

// Three valid blocks play all three; the only AC channel plays without a question.
TEST_F(RecordPlaying, TheOnlyChannelPlaysEveryCompleteBlockAtTheFactorRate) {
    StoreAc({0, 0, 1, 0}, Blocks(1, 3));
    MakeWindow({m_Cell});
    m_Window->PlaySignal(0, 0.5);
    uint32_t rate = 0;
    EXPECT_EQ(Played(&rate), Scaled(Expected(1, 0, {0, 1, 2})));
    EXPECT_EQ(rate, 24000u);
    EXPECT_TRUE(m_Window->boxes.empty());
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(",").toStdString();
}

TEST_F(RecordPlaying, ACutBlockAndAStrayByteDropTheirBlock) {
    const QByteArray whole = Blocks(1, 3);
    const qsizetype block = whole.size() / 3;
    StoreAc({0, 0, 1, 0}, whole.left(whole.size() - 10), 10);
    QByteArray stray = whole;
    stray.insert(2 * block, char(0x00));
    StoreAc({0, 0, 1, 0}, stray, 20);
    MakeWindow({m_Cell});
    m_Window->PlaySignal(0, 1.0);
    EXPECT_EQ(Played(), Scaled(Expected(1, 0, {0, 1})));
    QTest::keyPress(m_Window->AllPainters().front(), Qt::Key_Down);
    Idle();
    m_Window->PlaySignal(0, 1.0);
    uint32_t rate = 0;
    EXPECT_EQ(Played(&rate), Scaled(Expected(1, 0, {0, 2})));
    EXPECT_EQ(rate, 48000u);
}

// Channels 0 and 2: "1" and "3" offered, "2" asks again; the third byte of each frame.
TEST_F(RecordPlaying, TheChosenChannelOfSeveralPlays) {
    StoreAc({1, 0, 1, 0}, Blocks(2, 2));
    MakeWindow({m_Cell});
    QStringList offered;
    int asked = 0;
    const auto answer = [&](const QString& text) {
        return [&, text](QWidget* modal) {
            ++asked;
            auto* combo = modal->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            offered.clear();
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            EXPECT_EQ(combo->currentText(), QStringLiteral("1"));
            combo->setEditable(true);
            combo->setEditText(text);
            controlstest::ClickButton(modal, 1);
        };
    };
    {
        controlstest::ModalSequence steps({answer(QStringLiteral("2")), answer(QStringLiteral("3"))});
        m_Window->PlaySignal(1, 1.0);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(offered, (QStringList{"1", "3"}));
    EXPECT_EQ(Played(), Scaled(Expected(2, 1, {0, 1})));
    GetSoundMgr().Stop();
}

TEST_F(RecordPlaying, ThePlayedSamplesSkipTheExtraByteOfEachGroup) {
    // 16 frames of two channels: channel 3 (place 1) starts at byte 3 and skips byte 48.
    std::vector<std::vector<int32_t>> v = BlockSamples(0, 2, kGroups);
    for (uint32_t n = 0; n < 16; ++n)
        v[1][n] = (n % 2 ? -1 : 1) * int32_t(n * 1000 + 7);
    StoreAc({1, 0, 0, 1}, Block(v, kGroups));
    MakeWindow({m_Cell});
    controlstest::ModalSequence steps({[](QWidget* modal) {
        auto* combo = modal->findChild<QComboBox*>();
        combo->setCurrentIndex(1);
        controlstest::ClickButton(modal, 1);
    }});
    m_Window->PlaySignal(0, 1.0);
    EXPECT_EQ(Played(), Scaled(v[1]));
}

// Each way out leaves no copy of the record in the temporary folder.
TEST_F(RecordPlayTest, CancelNoChannelAndOpeningFailurePlayNothing) {
    GetSoundMgr().Stop();
    StoreAc({1, 0, 1, 0}, Blocks(2, 2), 10);
    const k220::RecordHeader dcOnly = MakeHeader({1, 0, 0, 0}, {0, 0, 0, 0}, 0, kGroups, 48000);
    const int32_t noAc = Store(m_Cell, 20, dcOnly, Blocks(1, 1), std::vector<float>(3, 1.f));
    MakeWindow({m_Cell});
    const QByteArray before = GetSoundMgr().GetWaveImage();
    {
        controlstest::ModalSequence steps({[](QWidget* modal) { controlstest::ClickButton(modal, 2); }});
        m_Window->PlaySignal(0, 1.0);
    }
    EXPECT_EQ(GetSoundMgr().GetWaveImage(), before);
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(",").toStdString();
    EXPECT_TRUE(m_Window->boxes.empty());
    for (const Box& b : toolBoxes)
        ADD_FAILURE() << b.text.toStdString();

    QTest::keyPress(m_Window->AllPainters().front(), Qt::Key_Down);
    Idle();
    ASSERT_EQ(m_Window->buffer->GetActiveRecordingId(), noAc);
    m_Window->PlaySignal(0, 1.0);
    ASSERT_EQ(m_Window->boxes.size(), 1u);
    EXPECT_EQ(m_Window->boxes[0].text, QStringLiteral("Record does not contain AC channels to play"));
    EXPECT_EQ(m_Window->boxes[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(",").toStdString();

    // The stored header made unreadable after the list was read: the project does not open.
    const QString bad = m_Dir.file(QStringLiteral("bad-header"));
    ASSERT_TRUE(testsupport::WriteBytes(bad, QByteArray("\x04\0\0\0", 4) + QByteArray(40, '\0')));
    ASSERT_TRUE(m_Db->WriteBlobFromFile(Tbl_Records.name, QStringLiteral("Header"),
                                        QStringLiteral("ID=%1").arg(noAc), bad, nullptr, 0, 0));
    m_Window->PlaySignal(0, 1.0);
    ASSERT_EQ(m_Window->boxes.size(), 2u);
    EXPECT_TRUE(
        m_Window->boxes[1].text.startsWith(QStringLiteral("Err opening record ") + GetTempFolder() + " "))
        << m_Window->boxes[1].text.toStdString();
    EXPECT_TRUE(m_Window->boxes[1].text.endsWith(QStringLiteral(" - code 3")))
        << m_Window->boxes[1].text.toStdString();
    EXPECT_EQ(m_Window->boxes[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(GetSoundMgr().GetWaveImage(), before);
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(",").toStdString();
}
