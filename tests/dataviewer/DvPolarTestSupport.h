#pragma once

// The polar widgets' fixture: cells under a point of a fake unit whose channel sensors give the
// probe angles and whose bearing box the clearance, and the probing of their pictures.
#include "tests/database/OnlineUnitSupport.h"

#include "core/NumericUtils.h"
#include "dataviewer/polar/DvPolarFunc.h"
#include "model/tree/Branch.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QImage>

#include <string>

namespace dvtest {

constexpr QRgb kPolarPath = 0xFF0000FF;    // "RGB(0,0,255)"
constexpr QRgb kPolarMarker = 0xFFFF0000;  // "RGB(255,0,0)"
constexpr QRgb kPolarBearing = 0xFF00A000; // "RGB(0,160,0)"
constexpr QRgb kPolarDisc = 0xFFFFFFC0;    // "RGB(255,255,192)"

inline MeasValue ProbeReading(double a, double b, double ms, int type = 3) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, type);
    SetMeasValueComponent(v, 0, a);
    SetMeasValueComponent(v, 1, b);
    SetRecordTimeMs(v, ms);
    return v;
}

// Whether the colour lies within radius pixels of the point.
inline bool ColourNear(const QImage& image, int x, int y, QRgb color, int radius = 1) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == color)
                return true;
    return false;
}

// The pixel of a data point in the view the widget's last paint used.
inline QPoint PolarPixelOf(const DVGraphPolar& w, double x, double y) {
    const RECT& s = w.GetLastSquare();
    const PolarView& v = w.GetLastView();
    const double cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    return QPoint(RoundToInt(cx + (x - v.x) / v.radius * (s.right - cx)),
                  RoundToInt(cy - (y - v.y) / v.radius * (cy - s.top)));
}

inline QPoint SquareCentre(const DVGraphPolar& w) {
    const RECT& s = w.GetLastSquare();
    return QPoint((s.left + s.right) / 2, (s.top + s.bottom) / 2);
}

class PolarCellsTest : public dbtest::OnlineUnitFileTest {
protected:
    // The widgets go before the database their requests are registered with.
    void TearDown() override {
        m_Page.root.reset();
        OnlineUnitFileTest::TearDown();
    }
    // The point of a fake unit "A" with its probes' sensors at 45 and 135 degrees and a
    // bearing box 0.4 mm wide and high.
    void SetUpPoint() {
        MakeFile({{QStringLiteral("A"), dbtest::kFakeUnitType, 1, 1, 0}});
        m_UnitCell = CellOf(QStringLiteral("A"));
        ASSERT_NE(m_UnitCell, nullptr);
        m_Point = dynamic_cast<CBranch*>(m_UnitCell->GetParent());
        ASSERT_NE(m_Point, nullptr);
        SetAngles(45, 135);
        ASSERT_TRUE(m_Point->SetBrgRect(1, k220::UnitMillimetre, 0, 0, 0.4, 0.4));
    }
    // A cell of the type on the point, its two probes on inputs 1 and 2.
    CDataCell* AddCell(int32_t type, const k220::PhysicalUnit& unit = k220::UnitMillimetre) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), m_Point);
        cell->SetUnit(unit);
        cell->SetInput(1, 0);
        cell->SetInput(2, 1);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    void SetAngles(double a, double b) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        block[0].SensorId = 5;
        block[0].Angle = a;
        block[1].SensorId = 5;
        block[1].Angle = b;
        ASSERT_TRUE(m_Point->SetChannelSensors(block, false));
    }
    template <class Widget> Widget* Build(const std::string& json) {
        EXPECT_TRUE(m_Page.Build(json)) << json;
        auto* w = dynamic_cast<Widget*>(m_Page.root.get());
        EXPECT_NE(w, nullptr) << json;
        return w;
    }
    QImage Picture(const QString& name) {
        m_Page.root->Refresh();
        SaveArtefact(&m_Page, name);
        return m_Page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    CDataCell* m_UnitCell = nullptr;
    CBranch* m_Point = nullptr;
    struct Page : CellPage {
        Page() { resize(400, 300); }
    } m_Page;
};

} // namespace dvtest
