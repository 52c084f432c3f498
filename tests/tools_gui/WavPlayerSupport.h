/*
 * Builds the records the wav player is opened on and gives the tests the means to drive it and to
 * check what it loaded or saved. SetUp stores the time records, a test adds recorder records
 * through StoreRecorder, and Open shows the dialog on a cell and a record id. RecorderData gives
 * equal bytes for equal arguments, so a test can make them again and compare ReferenceDecode's
 * result with Loaded. Messages sent through the hook gather in boxes until a test clears them.
 * Answers to modal dialogs must be arranged before the call that opens them, as it waits for the
 * answer.
 */
#pragma once

// The wav player's fixture: a database with a 50 Hz sine of 2 s at 1 ms, a record of
// constant values and a recorder-record cell, the boxes of the tools recorded.
#include "analyser/project/RecordHeader.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "support/ModalDriver.h"
#include "tools/RecordPlant.h"
#include "tools/RecorderSamples.h"
#include "tools/ToolMessages.h"
#include "tools/gui/IconButtons.h"
#include "tools/gui/TimePreview.h"
#include "tools/gui/WavPlayerDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace wavtest {

using modaltest::ClickIndicator;
using modaltest::Item;
using modaltest::ModalSteps;

struct Box {
    QString text, caption;
    uint32_t type;
};

// Zeros mean that the value could not be read, so a failed reading does not match a real rate or
// count.
struct WavInfo {
    uint32_t rate = 0;
    uint32_t samples = 0;
};

// Reads the rate and the sample count from a wav file's header, taking 16-bit mono samples: a data
// size of 8000 bytes gives 4000. A file shorter than the usual 44-byte header leaves both at 0; a
// missing data chunk leaves the count at 0.
inline WavInfo ReadWav(const QString& path) {
    const QByteArray b = testsupport::ReadBytes(path);
    WavInfo info;
    if (b.size() < 44 || !b.startsWith("RIFF"))
        return info;
    std::memcpy(&info.rate, b.constData() + 24, 4);
    // The chunk is searched for after the 12 bytes of the RIFF header, so other chunks may stand
    // before it.
    const qsizetype data = b.indexOf("data", 12);
    if (data < 0)
        return info;
    uint32_t size = 0;
    std::memcpy(&size, b.constData() + data + 4, 4);
    info.samples = size / 2;
    return info;
}

// A group is 8 frames of one 3-byte sample per channel, 24 bytes a channel, and one extra byte.
// Two channels and 2000 groups give 49 * 2000 = 98000. The widening comes first, so the product is
// computed in 64 bits.
inline uint64_t PayloadOf(uint32_t channels, uint32_t groups) {
    return (uint64_t{channels} * 24 + 1) * groups;
}

// Blocks of random payload bytes, each after the marker and 13 header bytes.
inline QByteArray RecorderData(std::initializer_list<uint8_t> flags, uint32_t groups, int blocks) {
    uint32_t m = 0;
    for (uint8_t f : flags)
        m += f != 0;
    const uint64_t payload = PayloadOf(m, groups);
    // The seed depends on the arguments alone and the generator's sequence is fixed by the C++
    // standard, so a second call gives the same bytes.
    std::mt19937 random(groups * 31 + m);
    QByteArray data;
    data.reserve(qsizetype((16 + payload) * uint64_t(blocks)));
    for (int b = 0; b < blocks; ++b) {
        data.append(reinterpret_cast<const char*>(kRecorderBlockMarker), 3);
        data.append(QByteArray(13, char(b)));
        // Random bytes may happen to spell the marker; that is harmless to a reader that steps
        // over the whole payload once it has found a block.
        for (uint64_t i = 0; i < payload; ++i)
            data.append(char(random() & 0xFF));
    }
    return data;
}

// The decoding read one byte at a time, as a plain reference.
inline std::vector<double> ReferenceDecode(const QByteArray& data, uint32_t c, uint32_t m, uint64_t payload) {
    // The newest block waits in last until it is known what follows: a marker moves it to sound, a
    // stray byte clears it.
    std::vector<double> sound, last;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const uint64_t n = uint64_t(data.size());
    int state = 0;
    for (uint64_t i = 0; i < n;) {
        const uint8_t byte = p[i++];
        if (state == 0) {
            if (byte == kRecorderBlockMarker[0])
                state = 1;
            else
                last.clear();
        } else if (state == 1) {
            // A mismatch within the marker goes back to the search without clearing last, and the
            // failing byte is not tried again as a marker's start.
            state = byte == kRecorderBlockMarker[1] ? 2 : 0;
        } else {
            state = 0;
            if (byte != kRecorderBlockMarker[2])
                continue;
            // A block cut short by the end of the data is left out, but the complete block before
            // it is still added after the loop.
            if (i + 13 + payload > n)
                break;
            const uint8_t* block = p + i + 13;
            i += 13 + payload;
            sound.insert(sound.end(), last.begin(), last.end());
            last.clear();
            // The bound is strict: a sample is taken while its position + 3 is below the payload
            // size. For one channel and one group, k = 7 ends at 24 < 25 and is the last.
            for (uint64_t k = 0; 3 * c + 3 * m * k + k / 8 + 3 < payload; ++k) {
                const uint8_t* s = block + 3 * c + 3 * m * k + k / 8;
                int32_t v = s[0] | s[1] << 8 | s[2] << 16;
                // Extends the sign from 24 bits: 0xFFE0C0 is 16769216, less 16777216 gives -8000.
                if (v >= 0x800000)
                    v -= 0x1000000;
                last.push_back(v);
            }
        }
    }
    sound.insert(sound.end(), last.begin(), last.end());
    return sound;
}

class WavPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The remembered settings outlive a dialog within the process, so a test would otherwise
        // start with those of the test before it.
        WavPlayerDlg::ForgetRememberedSettings();
        m_previousHook =
            SetToolMessageHook([this](const QString& text, const QString& caption, uint32_t type) {
                boxes.push_back({text, caption, type});
                return 1;
            });
        m_sineCell = m_plant.AddCell(m_plant.point, QStringLiteral("Wave"), 9);
        m_flatCell = m_plant.AddCell(m_plant.point, QStringLiteral("Flat"), 9);
        m_recorderCell = m_plant.cell;
        std::vector<DynSample> sine(2000), flat(2000);
        for (int i = 0; i < 2000; ++i) {
            // At 1 ms a sample a 50 Hz period takes 20 samples; the first peak is at i = 5.
            sine[size_t(i)] = {float(std::sin(2 * M_PI * 50 * i / 1000.0)), 0};
            flat[size_t(i)] = {1.5f, 0};
        }
        m_sineId = StoreTime(m_sineCell, sine);
        m_flatId = StoreTime(m_flatCell, flat);
    }
    // The hook captures this fixture, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { SetToolMessageHook(m_previousHook); }

    int32_t StoreTime(CDataCell* cell, const std::vector<DynSample>& samples) {
        auto* time = dynamic_cast<CDataCellTimeType*>(cell);
        EXPECT_NE(time, nullptr);
        int32_t id = 0;
        EXPECT_TRUE(time->StoreDynRecordValues(
            id, MsToFileTime(SystemTimeToMs(recordtest::Time(2024, 1, 2, 3, 4, 5, 0))),
            int32_t(samples.size()), 1.0, 0, 0, 0, samples.data(), 1.f, 0, 0));
        return id;
    }
    // blockSize: a damaged header's block size (no groups, that many header bytes).
    // The data file holds data when given, else blocks of random payload.
    int32_t StoreRecorder(std::initializer_list<uint8_t> flags, uint32_t rate, uint32_t groups, int blocks,
                          uint32_t blockSize = 0, const QByteArray* data = nullptr) {
        k220::RecordHeader header;
        k220::InitRecordHeader(header);
        int i = 0;
        for (uint8_t f : flags)
            header.channelSetup.acquisition.dynamicEnabled[i++] = f;
        header.channelSetup.acquisition.sampleRate = rate;
        header.channelSetup.groupsPerBlock = groups;
        if (blockSize != 0) {
            header.channelSetup.groupsPerBlock = 0;
            header.channelSetup.blockHeaderSize = blockSize;
        }
        // The header holds the acquisition settings twice. The copy is made after the flags and
        // the rate are set, so that both agree.
        header.acquisition = header.channelSetup.acquisition;
        // Each record gets its own second, so records stored in one test differ in time.
        return m_plant.StoreRecord(m_recorderCell, recordtest::Time(2024, 1, 2, 3, 4, ++m_second, 0), header,
                                   data ? *data : RecorderData(flags, groups, blocks));
    }
    // Creating the dialog may already ask for a channel or report an error. The events are run so
    // that the window is shown and laid out before a test clicks or measures.
    std::unique_ptr<WavPlayerDlg> Open(CDataCell* cell, int32_t id) {
        auto dlg = std::make_unique<WavPlayerDlg>(cell, id);
        dlg->Create();
        dlg->show();
        QApplication::processEvents();
        return dlg;
    }
    static CSpeedSpin* Spin(WavPlayerDlg* dlg) { return Item<CSpeedSpin>(dlg, WavPlayerDlg::IDC_SPEED_SPIN); }
    static CIconTextButton* PlayButton(WavPlayerDlg* dlg) {
        return Item<CIconTextButton>(dlg, WavPlayerDlg::IDC_PLAY);
    }
    // Copies the samples, so the result stays valid after the dialog is gone.
    static std::vector<double> Loaded(WavPlayerDlg* dlg) {
        const CTimePreview* p = dlg->Preview();
        return std::vector<double>(p->Samples(), p->Samples() + p->SampleCount());
    }
    // Answers the channel choice with the text, put into the list when it is not there.
    static void Choose(QWidget* modal, const QString& text, std::vector<QString>& proposed) {
        auto* combo = modal->findChild<QComboBox*>();
        // Noted before the choice is changed, so it is the dialog's own proposal.
        proposed.push_back(combo->currentText());
        if (combo->findText(text) < 0)
            combo->addItem(text);
        combo->setCurrentIndex(combo->findText(text));
        modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
    }
    void SaveAs(WavPlayerDlg* dlg, const QString& path) {
        modaltest::WhenModal(
            [path](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                // Typed into the name box as the user does: selectFile leaves a box that has
                // the focus alone, and the dialog would then stay open on an empty name.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(path);
                QMetaObject::invokeMethod(files, "accept");
            },
            dlg);
        // The click returns after the file dialog has closed, so the handler above has to be in
        // place first. It uses invokeMethod because QFileDialog's accept is protected.
        Item<QPushButton>(dlg, WavPlayerDlg::IDC_SAVE)->click();
    }
    // The dialog's working folders left in the temporary folder.
    static QStringList WorkingFolders() {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("orvex-wav-*")}, QDir::Dirs | QDir::Hidden);
    }

    recordtest::RecordPlant m_plant;
    // Declared before m_tmpdir, whose initialiser needs its path; members are built in the order
    // of declaration.
    testsupport::TempFolder m_folder;
    // The dialog's working folders go to a temporary folder of this test alone: tests in
    // parallel processes would otherwise see each other's.
    testsupport::ScopedEnv m_tmpdir{"TMPDIR", QFile::encodeName(m_folder.path())};
    CDataCell* m_sineCell = nullptr;
    CDataCell* m_flatCell = nullptr;
    CDataCell* m_recorderCell = nullptr;
    int32_t m_sineId = 0, m_flatId = 0;
    std::vector<Box> boxes;
    ToolMessageHook m_previousHook;
    int m_second = 0;
};

} // namespace wavtest
