#pragma once

// The time-signal window on a test page over time cells of a real file: waveforms stored
// through the data layer under a machine's point, the window made as the factory makes it and
// run until idle, and the levels it asked its worker for.
#include "core/k220/PhysicalUnit.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace timewnd_test {

using RecordingTimeWnd = timefamily_test::RecordingWnd<GraphWnd_Time>;
using TimeTabPage = timefamily_test::SharingTabPage;

// The shape of one stored waveform.
struct Wave {
    int count = 200;
    double stepMs = 1.0;
    double amplitude = 4.0;
    double periodMs = 40.0;
    double offset = 0.0;
    double speedHz = 25.0;
};

inline std::vector<float> Samples(const Wave& w) {
    std::vector<float> v;
    for (int i = 0; i < w.count; ++i)
        v.push_back(float(w.offset + w.amplitude * std::sin(2.0 * M_PI * double(i) * w.stepMs / w.periodMs)));
    return v;
}

class TimeWndTest : public timefamily_test::WindowFixture<graphtest::GraphDbTest, RecordingTimeWnd> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        g_UserGlobalSettings.TimedViewType = 1;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        g_UserGlobalSettings.StackedGraphCnt = 3;
        g_UserGlobalSettings.DisplayUserLabel = 0;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
    }
    // The branches are found again in the reopened tree, so that cells can still be added.
    void Reopen() {
        const int32_t machine = m_Machine->GetId();
        const int32_t point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Machine = dynamic_cast<CBranch*>(m_Db->FindTreeItem(machine));
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }

    // A velocity time cell under the point; its id.
    int32_t AddTimeCell(const QString& name, const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        auto* cell = AddCell<CDataCellTime>(CDataCellTime::kDataType, name);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell->GetId();
    }
    // One record of the samples at the program time; its id.
    int32_t StoreWave(int32_t cellId, double ms, const std::vector<float>& values, double stepMs = 1.0,
                      double speedHz = 25.0) {
        auto* cell = dynamic_cast<CDataCellTimeType*>(m_Db->FindCell(cellId));
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        std::vector<DynSample> s;
        for (float v : values)
            s.push_back({v, 0});
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreTimeRecordValues(id, MsToFileTime(ms), int32_t(s.size()), stepMs, speedHz, 1,
                                                s.data(), 0.f, 3, 0.0, 0, 0));
        return id;
    }
    // count records a minute apart, each a sine a little larger than the one before.
    int32_t AddWaveCell(const QString& name, int count, Wave wave = {}) {
        const int32_t id = AddTimeCell(name);
        for (int i = 0; i < count; ++i) {
            Wave w = wave;
            w.amplitude = wave.amplitude * (1.0 + 0.25 * double(i));
            StoreWave(id, At(60.0 * double(i)), Samples(w), w.stepMs, w.speedHz);
        }
        return id;
    }

    // The window over the cells of the reopened file, made, started and idle.
    RecordingTimeWnd* MakeWindow(const std::vector<int32_t>& cells,
                                 const std::function<void(GraphView*)>& prepare = {},
                                 const QRect& rect = QRect(10, 10, 700, 450)) {
        if (m_Windows.empty())
            Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        params->ViewParams->ViewType = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        if (prepare)
            prepare(params->ViewParams);
        return ShowWindow(params, m_Db.get(), rect);
    }
    CCursorbar* Bar(GraphWnd_Time* w = nullptr) {
        return dynamic_cast<CCursorbar*>((w ? w : m_Window)->cursorBar.get());
    }
    IGraph* Painter(size_t i = 0) { return i < m_Window->painters.size() ? m_Window->painters[i] : nullptr; }
};

// The pixels of the colour inside the rectangle.
inline int CountColour(const QImage& image, const QRect& rect, QRgb colour) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace timewnd_test
