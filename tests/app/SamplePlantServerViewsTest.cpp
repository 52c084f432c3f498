// The sample plant copied from its file onto a MySQL-back-end database of a private MariaDB
// server, opened in a database window of the main frame as the file is: a trend and a spectrum
// window show the same pictures on both, with their curves where the stored data puts them.
#include "PlantGraphKindsSupport.h"
#include "database_server/ServerDbSupport.h"

#include "database/server/DB_MySql.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <limits>

#include <unistd.h>

namespace {

using plantkinds::FirstCellOfType;

// The painter pixel whose value is nearest to the given one, along one axis: x for columns,
// y for rows.
int NearestPixel(IGraph* painter, bool column, double value) {
    // The search goes from pixels to values because PixelToValue is the conversion at hand.
    // Columns with the values 0, 10 and 20 and a wanted value of 14 give the distances 14, 4 and
    // 6, so column 1 is returned.
    QWidget* widget = painter;
    const int extent = column ? widget->width() : widget->height();
    int best = -1;
    // Starting from the largest double lets the first pixel win. The strict comparison below keeps
    // the lower pixel when two are equally near.
    double bestDistance = std::numeric_limits<double>::max();
    for (int p = 0; p < extent; ++p) {
        platform::ui::POINT at{column ? p : 0, column ? 0 : p};
        double x = 0, y = 0;
        if (!painter->PixelToValue(&at, &x, &y))
            return -1;
        const double distance = std::abs((column ? x : y) - value);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

// Some pixel within two of the point, in the window's picture, that is not the background.
bool InkNear(const QImage& picture, QWidget* window, IGraph* painter, QPoint at, QColor background) {
    // Tries the 25 pixels of a 5 x 5 square, and one that differs is enough. The slack allows for
    // rounding between a value and the pixel drawn for it.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // The point is in the painter's coordinates but the picture is of the whole window,
            // hence the mapping. Pixels outside the picture are skipped.
            const QPoint p = static_cast<QWidget*>(painter)->mapTo(window, at + QPoint(dx, dy));
            if (picture.rect().contains(p) && picture.pixelColor(p) != background)
                return true;
        }
    return false;
}

// Holds the same plant twice, as m_file from the SQLite file and as m_copy on the server, and
// shows them in turn in the one frame. The order in SetUp matters: the settings come first, then
// both databases, then the frame. A server that cannot be started skips the test.
class SamplePlantServerViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        m_server = odbctest::SharedServer(error);
        if (!m_server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        // The process id keeps test processes that share a server apart: process 4711 works on
        // plantviews_4711.
        m_dbName = QStringLiteral("plantviews_%1").arg(::getpid());
        // A static local is initialised once per process, so later tests reuse the fonts and
        // colours.
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            g_GraphStyleSet.Load();
            return true;
        }();
        (void)colours;
        RegisterGraphWindowClasses();
        // Kept before Load overwrites the settings; TearDown puts them back.
        m_settings = g_UserGlobalSettings;
        g_UserGlobalSettings.Load();
        g_UserGlobalSettings.PreviewType = 3;
        g_UserGlobalSettings.KeepViewType = 0;
        // The trend probe casts to GraphWnd_Static and the window table asks for kGraphWndStatic,
        // so the trend must not open as the other window type.
        g_UserGlobalSettings.StaticV2 = 0;
        SetGraphRefreshSleep([](int) {});

        const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        // QFile::copy takes over the permissions of its source, so a read-only installed file
        // would give a copy that cannot be written.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_file = treetest::TreePlant::Open(path);
        ASSERT_TRUE(m_file && m_file->GetTreeRoot());

        // The file's tables and measured data onto the server, then opened as the program opens it.
        auto target = NewServerObject();
        ASSERT_TRUE(target->CreateOnServer()) << Reports();
        target->Disconnect();
        I_Db::CopyContext copy;
        copy.target = target.get();
        copy.withData = true;
        ASSERT_TRUE(m_file->CopyTablesTo(copy)) << Reports();
        // The copy must report itself done as well as return true.
        ASSERT_TRUE(copy.done);
        // The object that wrote the data goes before a new one connects, so the views are fed from
        // what the server stored and not from anything the writer still holds.
        target.reset();
        m_copy = NewServerObject();
        int code = 1;
        ASSERT_TRUE(m_copy->Connect(&code, nullptr) && m_copy->CheckAndLoad(&code, nullptr)) << Reports();

        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1200, 800);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    }
    void TearDown() override {
        // The window works on a database, so it is closed before either database is.
        CloseChild();
        m_frame.SetViewModes(false, false);
        g_UserAccounts = CUserAccounts();
        SetGraphRefreshSleep(nullptr);
        g_UserGlobalSettings = m_settings;
        // TearDown also runs after a skip or a failed assertion in SetUp, when these pointers may
        // still be null.
        if (m_copy)
            m_copy->CloseDatabase();
        m_copy.reset();
        if (m_file)
            m_file->CloseDatabase();
        // The server is shared, so only this test's own database is dropped, and only after m_copy
        // has closed it.
        if (m_server && m_server->IsRunning())
            m_server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_dbName)});
    }

    std::unique_ptr<DB_MySql> NewServerObject() {
        // Each server object reports into the same m_sink, which the test expects to be empty at
        // its end.
        return servertest::ServerDbObject(m_server->Port(), m_dbName, &m_sink);
    }
    std::string Reports() const {
        std::string all;
        for (const QString& r : m_sink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all;
    }

    // The database in a window of the frame, its tree opened and the preview page on.
    void OpenChild(I_Db* db) {
        CloseChild();
        m_child = new CDBChild(db);
        ASSERT_TRUE(m_frame.AddDatabaseWindow(m_child));
        m_tree = m_child->GetTree();
        ASSERT_NE(m_tree, nullptr);
        m_tree->ExpandItemFully(dynamic_cast<I_TreeItem*>(db->GetTreeRoot()));
        m_frame.SetViewModes(true, false);
        m_tree->UpdateGraphsForSelection(true);
        QCoreApplication::processEvents();
        ASSERT_NE(m_child->GetGraphTabCtrl(), nullptr);
    }
    void CloseChild() {
        if (m_child)
            m_child->close();
        m_child = nullptr;
        m_tree = nullptr;
        // A deletion posted with deleteLater is carried out here, so the old window is gone before
        // its database closes or the next window opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The preview window of the first cell of the type, as a click on the cell shows it, idle.
    IGraphWnd* Show(I_Db* db, int32_t cellType, int kind) {
        CDataCell* cell = FirstCellOfType(dynamic_cast<I_TreeItem*>(db->GetTreeRoot()), cellType);
        if (!cell) {
            ADD_FAILURE() << "no cell of type " << cellType;
            return nullptr;
        }
        // Selecting the root first makes the click on the cell a change of selection, even if that
        // cell was selected already.
        m_tree->SelectItems({dynamic_cast<I_DB_TreeItem*>(db->GetTreeRoot())});
        QCoreApplication::processEvents();
        m_tree->SelectItems({cell});
        QCoreApplication::processEvents();
        auto* window = dynamic_cast<IGraphWnd*>(m_child->GetActiveGraphWindow());
        if (!window || window->GetGraphWndKind() != kind) {
            ADD_FAILURE() << "no window of kind " << kind << " for " << cell->GetName().toStdString();
            return nullptr;
        }
        // The window's timers and workers have run and it has painted.
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(50);
            window->WaitUntilIdle();
        }
        QCoreApplication::processEvents();
        return window;
    }

    // The defaults, a null picture and false, stand for a window that could not be shown.
    struct Shown {
        QImage picture;
        bool curveWhereTheDataIs = false;
    };
    // The window of the kind on the database of the open window: its picture, and whether its curve has ink
    // at the positions that the window's own data and axes give.
    Shown ShowAndProbe(I_Db* db, int32_t cellType, int kind,
                       const std::function<bool(IGraphWnd*, const QImage&)>& probe) {
        Shown shown;
        IGraphWnd* window = Show(db, cellType, kind);
        if (!window)
            return shown;
        // Grabbed once, so that the probe and the later comparison judge the same pixels.
        shown.picture = window->grab().toImage();
        shown.curveWhereTheDataIs = probe(window, shown.picture);
        return shown;
    }

    odbctest::MariaDbServer* m_server = nullptr;
    QString m_dbName;
    // Declared before m_copy, which reports into it, and so destroyed after it.
    odbctest::RecordingSink m_sink;
    testsupport::TempFolder m_folder;
    std::unique_ptr<DB_SQLite> m_file;
    std::unique_ptr<DB_MySql> m_copy;
    CMainFrame m_frame;
    CDBChild* m_child = nullptr;
    CDBTree* m_tree = nullptr;
    cUserGlobalSettings m_settings;
};

QColor GraphBackground() {
    return platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
}

void SamplePlantServerViewsSavePicture(const QImage& picture, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name)));
}

} // namespace

TEST_F(SamplePlantServerViewsTest, TheTrendAndTheSpectrumShowOnTheServerCopyAsOnTheFile) {
    // The trend: the first, the middle and the last point of its series.
    const auto trendProbe = [](IGraphWnd* window, const QImage& picture) {
        auto* trend = dynamic_cast<GraphWnd_Static*>(window);
        if (!trend || trend->painters.empty())
            return false;
        IGraph* painter = trend->painters[0];
        IProviderTrend* series = trend->GetPainterSeries(painter);
        if (!series)
            return false;
        std::vector<NTrendPoint> points;
        series->GetPoints(points);
        // With fewer than three points, the first, middle and last would not be three different
        // ones. Nine points give the indices 0, 4 and 8.
        if (points.size() < 3)
            return false;
        for (size_t i : {size_t(0), points.size() / 2, points.size() - 1}) {
            const QPoint at(NearestPixel(painter, true, points[i].x),
                            NearestPixel(painter, false, points[i].y));
            if (!InkNear(picture, window, painter, at, GraphBackground())) {
                ADD_FAILURE() << "no trend ink at point " << i << " (" << at.x() << ", " << at.y() << ")";
                return false;
            }
        }
        return true;
    };
    // The spectrum: its highest line, at the column of the plot where the line's value peaks.
    const auto spectrumProbe = [](IGraphWnd* window, const QImage& picture) {
        auto* spec = dynamic_cast<GraphWnd_Spec*>(window);
        if (!spec || !spec->ampPainter || !spec->ampProvider)
            return false;
        IGraph* painter = spec->ampPainter;
        const int width = static_cast<QWidget*>(painter)->width();
        int peakColumn = -1;
        // The lowest double lets the first finite value become the peak, even a negative one; the
        // check after the loop then refuses a peak that is not above zero.
        double peak = -std::numeric_limits<double>::max();
        for (int column = 0; column < width; ++column) {
            platform::ui::POINT at{column, 0};
            double x = 0, y = 0;
            CScale range;
            // Columns beyond the spectrum's own X range are passed over, so that no value is asked
            // for where there is no data.
            if (!painter->PixelToValue(&at, &x, &y) || !spec->ampProvider->GetXRange(range) ||
                x < range.GetFrom() || x > range.GetMax())
                continue;
            const double value = spec->ampProvider->GetValueAt(x);
            // NaN and infinite values are left out, as an infinite one would win over each real
            // line.
            if (std::isfinite(value) && value > peak) {
                peak = value;
                peakColumn = column;
            }
        }
        if (peakColumn < 0 || peak <= 0)
            return false;
        const QPoint at(peakColumn, NearestPixel(painter, false, peak));
        if (!InkNear(picture, window, painter, at, GraphBackground())) {
            ADD_FAILURE() << "no spectrum ink at its peak (" << at.x() << ", " << at.y() << ")";
            return false;
        }
        return true;
    };
    const struct {
        const char* name;
        int32_t cellType;
        int kind;
        std::function<bool(IGraphWnd*, const QImage&)> probe;
    } windows[] = {{"trend", 1, IGraphWnd::kGraphWndStatic, trendProbe},
                   {"spectrum", 7, IGraphWnd::kGraphWndSpectrum, spectrumProbe}};
    // Each database in one window of its own, both windows shown in turn.
    std::vector<Shown> onFile, onServer;
    // Both pointers are cast to I_Db so that the two pairs have one type, which the braced list
    // needs.
    for (auto [db, shown] : {std::pair{static_cast<I_Db*>(m_file.get()), &onFile},
                             std::pair{static_cast<I_Db*>(m_copy.get()), &onServer}}) {
        OpenChild(db);
        for (const auto& w : windows) {
            SCOPED_TRACE(w.name);
            // Pushed even when the window failed, so index i means the same window in onFile,
            // onServer and windows.
            shown->push_back(ShowAndProbe(db, w.cellType, w.kind, w.probe));
        }
        CloseChild();
    }
    for (size_t i = 0; i < std::size(windows); ++i) {
        SCOPED_TRACE(windows[i].name);
        const QString name = QString::fromLatin1(windows[i].name);
        const QImage& file = onFile[i].picture;
        const QImage& server = onServer[i].picture;
        ASSERT_FALSE(server.isNull());
        // Both pictures are saved before they are compared, so they are there to look at when the
        // comparison fails.
        SamplePlantServerViewsSavePicture(file, QStringLiteral("sample-plant-file-%1").arg(name));
        SamplePlantServerViewsSavePicture(server, QStringLiteral("sample-plant-server-%1").arg(name));
        EXPECT_TRUE(onFile[i].curveWhereTheDataIs);
        EXPECT_TRUE(onServer[i].curveWhereTheDataIs);
        // An ASSERT, because the loop below reads both pictures with the file picture's bounds and
        // would run outside a smaller one. It also catches a null file picture, whose size differs
        // from the server's.
        ASSERT_EQ(server.size(), file.size());
        int differing = 0;
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x)
                differing += file.pixel(x, y) != server.pixel(x, y) ? 1 : 0;
        // There is no tolerance: a single pixel of another colour fails the test.
        EXPECT_EQ(differing, 0);
    }
    // Covers the whole run, so a server error during copying, opening or drawing fails the test
    // even if the pictures match.
    EXPECT_TRUE(m_sink.reports.empty()) << Reports();
}
