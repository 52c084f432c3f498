/*
 * Writes recorder files with known samples, opens a recording window over them and drives it until
 * it is idle. A test makes samples with BlockSamples, packs them with Block, saves them with Store
 * and then calls MakeWindow, which closes and reopens the database before the window is made. Key
 * and Idle drive that window, while WaveSamples and Scaled give the actual and the expected 16-bit
 * sound to compare. Message boxes are collected instead of shown: the window's own in
 * RecordWnd::boxes, those of the tools in the fixture's toolBoxes.
 */
#pragma once

// The recording window on a test page over a real file: recorder records written as projects
// with known blocks, stored through the record rows; the window made as the factory makes it
// and run until idle, its message boxes recorded.
#include "core/gui/SoundMgr.h"
#include "database/RecorderRecordFixture.h"
#include "graphs/data/BufferRecord.h"
#include "graphs/painters/GraphRecord.h"
#include "graphs/windows/GraphWnd_Record.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tools/RecorderSamples.h"
#include "tools/ToolMessages.h"

#include <QTest>

#include <cstring>

namespace recordwnd_test {

using namespace recordtest;

struct Box {
    QString text, caption;
};

class RecordWnd : public statwnd_test::RecordingWnd<GraphWnd_Record> {
public:
    using RecordingWnd::RecordingWnd;
    // Returns at once, so a test is not held up by a box; the answer is 1 whatever the flags ask
    // for.
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t) override {
        boxes.push_back({text, caption});
        return 1;
    }
    std::vector<Box> boxes;
};

// Blocks of the recorder data format: per block the 24-bit samples of each recorded channel
// frame by frame, one extra byte after every 8 frames.
inline QByteArray Block(const std::vector<std::vector<int32_t>>& channels, uint32_t groups) {
    const size_t q = channels.size();
    // The header is 16 bytes, the 3-byte marker and 13 filler bytes. With 2 channels and 1 group
    // the block has 16 + 8 x 2 x 3 + 1 = 65 bytes. Each channel must hold at least groups x 8
    // samples.
    QByteArray b(reinterpret_cast<const char*>(kRecorderBlockMarker), 3);
    b.append(QByteArray(13, char(0x11)));
    for (uint32_t n = 0; n < groups * 8; ++n) {
        for (size_t c = 0; c < q; ++c) {
            // Keeps the low 24 bits of the two's complement, written low byte first: -200000
            // becomes 0xFCF2C0 and is stored as C0 F2 FC.
            const uint32_t v = uint32_t(channels[c][n]) & 0xFFFFFF;
            b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
        }
        if (n % 8 == 7)
            b.append(char(0x7E));
    }
    return b;
}

// Sample n of channel c in block k: distinct, negative and positive values.
inline int32_t SampleValue(int k, size_t c, uint32_t n) {
    // For arguments from 0 up the result lies in -200000 to 199999 and so fits 24 bits. Block 1,
    // channel 1, sample 2 gives 1954 + 50000 + 3000 - 200000 = -145046.
    return (int32_t(n) * 977 + int32_t(c) * 50000 + k * 3000) % 400000 - 200000;
}

inline std::vector<std::vector<int32_t>> BlockSamples(int k, size_t q, uint32_t groups) {
    std::vector<std::vector<int32_t>> v(q, std::vector<int32_t>(groups * 8));
    for (size_t c = 0; c < q; ++c)
        for (uint32_t n = 0; n < groups * 8; ++n)
            v[c][n] = SampleValue(k, c, n);
    return v;
}

// The 16-bit samples of the sound manager's wave image.
inline std::vector<int16_t> WaveSamples(const QByteArray& wave, uint32_t* rate = nullptr) {
    std::vector<int16_t> out;
    if (wave.size() < 44)
        return out;
    if (rate)
        std::memcpy(rate, wave.constData() + 24, 4);
    // The search starts behind the 12-byte RIFF header, so other chunks may come before the data
    // chunk. Its size field counts bytes, hence the division by 2.
    const qsizetype data = wave.indexOf("data", 12);
    if (data < 0)
        return out;
    uint32_t size = 0;
    std::memcpy(&size, wave.constData() + data + 4, 4);
    out.resize(size / 2);
    std::memcpy(out.data(), wave.constData() + data + 8, out.size() * 2);
    return out;
}

// The samples as the sound manager scales them: trunc(s x k + o), k = 65535 / (max - min),
// o = -32768 - min x k.
inline std::vector<int16_t> Scaled(const std::vector<int32_t>& values) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double min = double(*lo), max = double(*hi);
    // Needs at least two different values, or the divisor is 0. For -100 to 100, k is 327.675 and
    // o is -0.5, so the ends map to -32768 and 32767.
    const double k = 65535.0 / (max - min);
    const double o = -32768.0 - min * k;
    std::vector<int16_t> out;
    for (int32_t v : values)
        out.push_back(int16_t(std::clamp(int(std::trunc(double(float(v)) * k + o)), -32768, 32767)));
    return out;
}

class RecordWndFixture : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.StackedGraphColumnCnt = 1;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_GraphStyleSet.SetSignal(1, painter_test::kSignal);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        auto* cell = AddCell<CDataCellRecord>(16, QStringLiteral("Recorder"));
        auto* other = AddCell<CDataCellRecord>(16, QStringLiteral("Second"));
        ASSERT_TRUE(cell && other);
        // Ids are kept rather than pointers, because MakeWindow reopens the database and finds the
        // cells again by id.
        m_Cell = cell->GetId();
        m_Other = other->GetId();
        m_Page.resize(900, 700);
        m_Page.show();
        m_PreviousHook = SetToolMessageHook([this](const QString& text, const QString& caption, uint32_t) {
            toolBoxes.push_back({text, caption});
            return 1;
        });
    }
    void TearDown() override {
        // The window goes first, while its database and the hook, which captures this fixture,
        // still exist.
        CloseWindow();
        SetToolMessageHook(m_PreviousHook);
        g_UserGlobalSettings = m_Settings;
        GraphDbTest::TearDown();
    }
    void CloseWindow() {
        if (m_Window)
            m_Window->DestroyWindow();
        // Carries out pending deleteLater calls now, without waiting for an event loop to return.
        // With no window open the whole method does no harm.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
        m_Page.windows.clear();
    }
    int32_t Store(int32_t cellId, double seconds, const k220::RecordHeader& header, const QByteArray& data,
                  const std::vector<float>& preview) {
        CDataCell* cell = m_Db->FindCell(cellId);
        const int32_t id = StoreRecorderRecord(*m_Db, m_Dir.path(), cell, MsToSystemTime(At(seconds)), header,
                                               data, FloatBytes(preview));
        EXPECT_TRUE(cell->SetHasData(true));
        return id;
    }
    // The window over the cells of the reopened file, made, started and idle.
    void MakeWindow(const std::vector<int32_t>& cells, const QRect& rect = QRect(10, 10, 600, 520)) {
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        // The first id becomes the active cell, 0 stands for none; ids not found in the file were
        // skipped above.
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        m_Window = new RecordWnd(params, m_Db.get());
        m_Window->Create(&m_Page, platform::ui::RECT::FromQRect(rect),
                         platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
    }
    void Idle() {
        // Events and waiting alternate, so that events posted by finished work are handled in the
        // next round. The window must exist.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        std::vector<IGraph*> all = m_Window->AllPainters();
        ASSERT_FALSE(all.empty());
        QTest::keyPress(all.front(), Qt::Key(key), modifiers);
        Idle();
    }
    QString Subtitle() {
        QString title, subtitle;
        m_Window->GetCaptionTexts(&title, &subtitle);
        return subtitle;
    }

    cUserGlobalSettings m_Settings;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    graphwnd_test::TestTabPage m_Page{&m_Host, m_Log};
    RecordWnd* m_Window = nullptr;
    int32_t m_Cell = 0, m_Other = 0;
    std::vector<Box> toolBoxes; // the export's messages
    ToolMessageHook m_PreviousHook;
};

} // namespace recordwnd_test
