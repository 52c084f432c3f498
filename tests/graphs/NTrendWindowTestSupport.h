#pragma once

// The N-trend windows (amplitude-phase, centre-line) on a test page over static cells of a real
// file: amplitude-phase cells with amplitude, phase and speed, centre-line and eccentricity
// cells with the two channel values, each written through the data layer; the window made as
// the factory makes it and run until idle, with the levels it asked its worker for.
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "tests/graphs/GraphWndStaticSupport.h"

#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cfloat>
#include <vector>

namespace ntrendwnd_test {

using statwnd_test::Find;
using statwnd_test::LabelDialog;
using statwnd_test::MenuEntry;
using statwnd_test::ReadMenu;
using statwnd_test::RecordingWnd;
using statwnd_test::Texts;

// One stored value: seconds after the fixture's day, the first and second value (amplitude and
// phase, or channel A and B) and the speed in Hz (DBL_MAX: none).
struct Stored {
    double seconds;
    double first;
    double second;
    double speed = DBL_MAX;
};

// Evenly spaced values a minute apart.
inline std::vector<Stored> Minutes(const std::vector<std::pair<double, double>>& values,
                                   const std::vector<double>& speeds = {}) {
    std::vector<Stored> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(
            {60.0 * double(i), values[i].first, values[i].second, i < speeds.size() ? speeds[i] : DBL_MAX});
    return out;
}

inline void SavePicture(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
}

template <class RecordingWindow>
class NTrendWndFixture : public statwnd_test::TrendWndFixture<RecordingWindow> {
protected:
    using Base = statwnd_test::TrendWndFixture<RecordingWindow>;
    void SetUp() override {
        Base::SetUp();
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.ShowLegendUnits = 0;
        g_UserGlobalSettings.StackedGraphCnt = 8;
    }
    // A static cell of the type with the values written as the instruments store them.
    CDataCell* AddCellWithValues(int32_t type, const QString& name, const k220::PhysicalUnit& unit,
                                 const std::vector<Stored>& values) {
        CDataCell* cell = Base::AddStatic(type, name, unit);
        std::vector<MeasValue> records;
        for (const Stored& v : values) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            SetRecordTimeMs(m, this->At(v.seconds));
            SetMeasValueMain(m, v.first);
            SetMeasValueSecond(m, v.second);
            if (v.speed != DBL_MAX)
                SetMeasValueSpeed(m, v.speed);
            records.push_back(m);
        }
        auto* stat = dynamic_cast<CDataCellStatic*>(cell);
        EXPECT_TRUE(stat && (values.empty() || stat->StoreStaticValues(records, nullptr, 0, DBL_MAX)));
        return cell;
    }
    // An amplitude-phase cell (type 14): amplitude, phase in degrees, speed.
    int32_t AddAPS(const QString& name, const std::vector<Stored>& values,
                   const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        return AddCellWithValues(CDataCellAPS::kDataType, name, unit, values)->GetId();
    }
    // A centre-line cell (type 17) and an eccentricity cell (type 28): channel A and B.
    int32_t AddCentreLine(const QString& name, const std::vector<Stored>& values,
                          const k220::PhysicalUnit& unit = k220::UnitMillimetre) {
        return AddCellWithValues(CDataCellCL::kDataType, name, unit, values)->GetId();
    }
    int32_t AddEccentricity(const QString& name, const std::vector<Stored>& values,
                            const k220::PhysicalUnit& unit = k220::UnitMillimetre) {
        return AddCellWithValues(CDataCellEccentricity_DA::kDataType, name, unit, values)->GetId();
    }
    // The window over the cells in the view (params->ViewParams->ViewType), made, started, idle.
    void MakeViewWindow(const std::vector<int32_t>& cells, int view,
                        const std::function<void(GraphView*)>& prepare = {},
                        const QRect& rect = QRect(10, 10, 700, 450)) {
        this->MakeWindow(
            cells,
            [&](GraphView* v) {
                v->ViewType = view;
                v->ViewUnit = k220::PhysicalUnit{};
                if (prepare)
                    prepare(v);
            },
            rect);
    }
    // Two user labels of a series; a refresh on new values (the series and the painters made
    // again) frees the clicked label while its edit dialog is open, or between the menu and its
    // Delete command: neither command touches freed memory, and with the clicked painter gone
    // neither changes a label. The same commands without a refresh work. `series` finds the
    // painter's labelled series anew.
    void CheckLabelCommandsOverAReload(const std::function<IGraph*()>& painter,
                                       const std::function<INTrendProvider*()>& series, uint32_t editId,
                                       uint32_t deleteId) {
        const auto labels = [&] {
            std::vector<QString> texts;
            INTrendProvider* now = series();
            if (std::vector<CMovableLabel*>* list = now ? now->GetLabelList(0, 0) : nullptr)
                for (const CMovableLabel* label : *list)
                    texts.push_back(label->m_Text);
            return texts;
        };
        const auto label = [&](size_t i) {
            std::vector<CMovableLabel*>* list = series() ? series()->GetLabelList(0, 0) : nullptr;
            return list && i < list->size() ? (*list)[i] : nullptr;
        };
        const auto reload = [this] {
            this->m_Window->ReloadData(1, 1);
            this->m_Window->WaitUntilIdle();
        };
        const auto rightClick = [&](CMovableLabel* on) {
            QPointer<QTimer> poll = controlstest::WhenPopupMenu([](QMenu* menu) { menu->close(); });
            this->m_Window->OnPainterContextMenu(0, {100, 100}, painter(), on);
            delete poll.data();
        };
        // The command, with the modal window it raises answered; the reload runs before the
        // command, while its modal window is open, or not at all. True when it raised one.
        enum class Reload { BeforeCommand, InModal, None };
        const auto command = [&](uint32_t id, Reload when, const std::function<void(QWidget*)>& answer) {
            bool raised = false;
            this->Driven({[&](QWidget* modal) {
                             raised = true;
                             if (when == Reload::InModal)
                                 reload();
                             answer(modal);
                         }},
                         [&] {
                             if (when == Reload::BeforeCommand)
                                 reload();
                             this->m_Window->SendMessage(platform::ui::WM_COMMAND, id, 0);
                         });
            return raised;
        };
        controlstest::BoxSeen box;
        const auto sure = controlstest::AnswerBox(box, QMessageBox::Ok);
        const auto edit = LabelDialog(nullptr, QStringLiteral("edited"));
        const std::vector<QString> both{QStringLiteral("first"), QStringLiteral("second")};
        ASSERT_NE(series(), nullptr);
        ASSERT_TRUE(series()->AddLabel(both[0], this->At(0), 1, 1, this->At(0), 1));
        ASSERT_TRUE(series()->AddLabel(both[1], this->At(120), 1, 1, this->At(120), 1));
        reload();
        ASSERT_EQ(labels(), both);

        rightClick(label(0));
        EXPECT_TRUE(command(editId, Reload::InModal, edit));
        reload();
        EXPECT_EQ(labels(), both);
        rightClick(label(1));
        // The label is gone before the command runs: nothing is asked.
        EXPECT_FALSE(command(deleteId, Reload::BeforeCommand, sure));
        EXPECT_EQ(labels(), both);

        rightClick(label(0));
        EXPECT_TRUE(command(editId, Reload::None, edit));
        reload();
        EXPECT_EQ(labels(), (std::vector<QString>{QStringLiteral("edited"), both[1]}));
        rightClick(label(1));
        EXPECT_TRUE(command(deleteId, Reload::None, sure));
        reload();
        EXPECT_EQ(labels(), (std::vector<QString>{QStringLiteral("edited")}));
    }
    // The picture of the window as the screen shows it, saved under the name.
    QImage Picture(const QString& name) {
        QImage image = this->Grab();
        SavePicture(image, name);
        return image;
    }
    // The colour at a client point of the window, in the grabbed picture's coordinates.
    static QColor PixelAt(const QImage& image, QPoint at) {
        return image.rect().contains(at) ? QColor(image.pixel(at)) : QColor();
    }
    // A pixel near (within radius) the point that has the colour, within a tolerance.
    static bool ColourNear(const QImage& image, QPoint at, QColor colour, int radius = 2,
                           int tolerance = 40) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (!image.rect().contains(p))
                    continue;
                const QColor c(image.pixel(p));
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <=
                    tolerance)
                    return true;
            }
        return false;
    }
};

} // namespace ntrendwnd_test

// centre-line
#include "core/ValueText.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/GraphWnd_CenterLine.h"

namespace ntrendwnd_test {

// The centre-line window keeps its painters by name; the fixture's vector stays empty.
class RecordingCentreLineWnd : public RecordingWnd<GraphWnd_CenterLine> {
public:
    using RecordingWnd::RecordingWnd;
    std::vector<IGraph*> painters;
};

class CentreLineWndTest : public NTrendWndFixture<RecordingCentreLineWnd> {
protected:
    static constexpr COLORREF kCursorColour = 0x0000C800; // green
    void SetUp() override {
        NTrendWndFixture::SetUp();
        g_UserGlobalSettings.CentlnViewType = 1;
        g_UserGlobalSettings.Displacement = k220::UnitMillimetre;
        g_UserGlobalSettings.DisplayUserLabel = 1;
        g_GraphStyleSet.SetCursor(kCursorColour);
    }
    // Channel A and B a minute apart.
    int32_t Path(const QString& name, const std::vector<std::pair<double, double>>& ab,
                 const std::vector<double>& speeds = {}) {
        return AddCentreLine(name, Minutes(ab, speeds));
    }
    std::vector<NTrendPoint> PathPoints() {
        std::vector<NTrendPoint> points;
        if (m_Window->polarProvider)
            m_Window->polarProvider->GetPolarPoints(points, nullptr);
        return points;
    }
    // The window pixel of a value pair of the painter.
    static QPoint WindowPixel(IGraph* painter, double x, double y) {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!painter || !painter->GetTransforms(&tx, &ty) || !tx || !ty)
            return QPoint(-1, -1);
        return painter->geometry().topLeft() +
               QPoint(int(std::lround(tx->Transform(x))), int(std::lround(ty->Transform(y))));
    }
    static const CCurbarEditItemOD* Item(CCursorbar* bar, size_t i) {
        return bar && i < bar->GetItems().size() ? dynamic_cast<const CCurbarEditItemOD*>(bar->GetItems()[i])
                                                 : nullptr;
    }
    // The context menu of a painter's right click over the item (null: empty space).
    std::vector<MenuEntry> MenuOf(IGraph* painter, IMovable* item = nullptr, QPoint at = QPoint(100, 100)) {
        std::vector<MenuEntry> entries;
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            entries = ReadMenu(menu);
            menu->close();
        });
        m_Window->OnPainterContextMenu(0, {at.x(), at.y()}, painter, item);
        delete poll.data();
        return entries;
    }
    std::vector<CMovableLabel*> LabelsOf(INTrendProvider* provider) {
        std::vector<CMovableLabel*> out;
        if (std::vector<CMovableLabel*>* list = provider ? provider->GetLabelList(0, 0) : nullptr)
            out = *list;
        return out;
    }
};

} // namespace ntrendwnd_test

// phase-shift
#include "graphs/windows/GraphWnd_PShift.h"

namespace ntrendwnd_test {

// One stored phase-shift value: seconds after the fixture's day, the phase of B against A in
// degrees, the amplitude ratio B/A and the coherence.
struct ShiftValue {
    double seconds;
    double phase;
    double ratio;
    double coherence;
};

class PShiftWndTest : public NTrendWndFixture<RecordingWnd<GraphWnd_PShift>> {
protected:
    void SetUp() override {
        NTrendWndFixture::SetUp();
        g_UserGlobalSettings.PShiftViewType = 1;
        g_UserGlobalSettings.DisplayUserLabel = 1;
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetLabelFont(0, font);
    }
    // A phase-shift cell (type 18) with its values written as the instruments store them: the
    // three components as floats of one record.
    int32_t AddPhaseShift(const QString& name, const std::vector<ShiftValue>& values) {
        CDataCell* cell = AddStatic(CDataCellPhaseShift::kDataType, name, k220::PhysicalUnit{});
        std::vector<MeasValue> records;
        for (const ShiftValue& v : values) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 4);
            SetRecordTimeMs(m, At(v.seconds));
            SetMeasValueMain(m, v.ratio);
            SetMeasValueSecond(m, v.phase);
            SetMeasValueThird(m, v.coherence);
            records.push_back(m);
        }
        auto* stat = dynamic_cast<CDataCellStatic*>(cell);
        EXPECT_TRUE(stat && (values.empty() || stat->StoreStaticValues(records, nullptr, 0, DBL_MAX)));
        return cell->GetId();
    }
    // The window pixel of a value pair of the painter.
    static QPoint WindowPixel(IGraph* painter, double x, double y) {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!painter || !painter->GetTransforms(&tx, &ty) || !tx || !ty)
            return QPoint(-1, -1);
        return painter->geometry().topLeft() +
               QPoint(int(std::lround(tx->Transform(x))), int(std::lround(ty->Transform(y))));
    }
    // The client point of a value pair of the painter.
    static platform::ui::POINT PointOf(IGraph* painter, double x, double y) {
        const QPoint at = WindowPixel(painter, x, y) - (painter ? painter->geometry().topLeft() : QPoint());
        return {at.x(), at.y()};
    }
};

} // namespace ntrendwnd_test
