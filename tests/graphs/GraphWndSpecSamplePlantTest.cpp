// The spectrum window over spectra of the build's sample database: peaks located near the
// running speed and its bearing's defect orders lie where the plant put them, read in hertz
// from the cursor and in orders from its bar.
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "graphs/cursorbar/CursorbarItems.h"

#include <cmath>

namespace {

using sampleplant_test::SamplePlantDb;
using RecordingSpecWnd = timefamily_test::RecordingWnd<GraphWnd_Spec>;

class SamplePlantSpecWndTest : public timefamily_test::WindowFixture<SamplePlantDb, RecordingSpecWnd> {
protected:
    // The program's settings of a first start (which record a window opens on among them), put
    // back afterwards.
    void SetUp() override {
        m_Kept = g_UserGlobalSettings;
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        WindowFixture::SetUp();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        g_UserGlobalSettings = m_Kept;
    }
    RecordingSpecWnd* MakeWindow(CDataCell* cell) {
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        GraphView* v = params->ViewParams;
        v->ViewType = 1;
        v->ViewUnit = cell->GetUnit();
        v->ViewDetectTp = 1;
        v->SpecAxeTypeX = 1;
        v->SpecAxeTypeY = 1;
        v->AxeXUnit = 1; // Hz
        v->ScaleType = 1;
        v->DisplayUserLabel = 0;
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 450));
    }
    // The order the cursor bar reads.
    double BarOrder() {
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        if (bar && bar->Exists())
            for (ICurbarItem* item : bar->GetItems())
                if (auto* order = dynamic_cast<CCurbarEditItemOrdCurs*>(item))
                    return order->valueText.toDouble();
        return -1;
    }
    cUserGlobalSettings m_Kept;
    // The located peak near the frequency, in Hz.
    double LocateNear(double hz) {
        m_Window->cursor.SetPosition(hz, false);
        m_Window->LocatePeak();
        Idle();
        return m_Window->cursor.GetPosition();
    }
};

struct PeakCase {
    const char* picture;
    std::initializer_list<QString> cell;
    // The orders whose peaks the spectrum carries.
    std::vector<double> orders;
};

// The 1x of F1's fan and P2's pump, and BPFO with its harmonics in P2's envelope spectrum: each
// located peak lies within one line of its order of the record's speed.
TEST_F(SamplePlantSpecWndTest, LocatedPeaksLieAtTheirOrdersOfTheRunningSpeed) {
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    g_UserGlobalSettings.FreqPrec = 5;
    g_UserGlobalSettings.KeepCursor = 0;
    const PeakCase cases[] = {
        {"graphs-spec-sample-plant-f1-1x.png",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"},
         {1}},
        {"graphs-spec-sample-plant-p2-1x.png",
         {"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"},
         {1}},
        {"graphs-spec-sample-plant-p2-envelope.png",
         {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"},
         {3.58, 2 * 3.58, 3 * 3.58}},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.picture);
        auto* cell = dynamic_cast<CDataCell*>(Item(c.cell));
        ASSERT_NE(cell, nullptr);
        MakeWindow(cell);
        IProviderSpecLine* provider = m_Window->GetActiveAmplitudeProvider();
        ASSERT_NE(provider, nullptr);
        const double speed = provider->GetSpeedInUnit(k220::UnitHz);
        double step = 0;
        ASSERT_TRUE(provider->GetXSpacing(step));
        ASSERT_GT(speed, 10.0);
        m_Window->SetCursorMode(kCursorSingle);
        for (double order : c.orders) {
            const double located = LocateNear(order * speed);
            EXPECT_LE(std::abs(located - order * speed), step) << order << ": " << located << " Hz";
            // The bar reads the order to three significant digits.
            const double digit = std::pow(10.0, std::floor(std::log10(order)) - 2);
            EXPECT_NEAR(BarOrder(), order, step / speed + digit / 2) << order;
        }
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(c.picture));
        CloseWindows();
    }
}

} // namespace
