#pragma once

// A copy of the sample plant in a database window of a shown main frame, and one graph window
// of each kind that offers graph types, shown in turn in the preview page as a click on its
// cell shows it. The plant has no Smax or phase shift cell: the copy gets one of each, with a
// year of readings.
#include "TreeTestSupport.h"

#include "app/ribbon/MyRibbonBar.h"
#include "controls/GraphStyleSet.h"
#include "database/DbHelpers.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>

namespace plantkinds {

using treetest::FindByName;

struct Kind {
    const char* name; // as the pictures name it
    int32_t cellType;
    bool staticV2; // the static cell shown by the static trend window
    int wndKind;   // IGraphWnd::GetGraphWndKind
};

inline const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"orbit", 12, false, IGraphWnd::kGraphWndOrbit},
        {"centre-line", 17, false, IGraphWnd::kGraphWndCenterLine},
        {"amplitude-phase", 14, false, IGraphWnd::kGraphWndAPS},
        {"smax", 34, false, IGraphWnd::kGraphWndSMAX},
        {"phase-shift", 18, false, IGraphWnd::kGraphWndPShift},
        {"static", 1, false, IGraphWnd::kGraphWndStatic},
        {"static-trend", 1, true, IGraphWnd::kGraphWndStatic2},
        {"time", 9, false, IGraphWnd::kGraphWndTime},
        {"order-analysis", 13, false, IGraphWnd::kGraphWndOrderAnalysis},
        {"density", 35, false, IGraphWnd::kGraphWndDensity},
        {"spectrum", 7, false, IGraphWnd::kGraphWndSpectrum},
        {"octave-spectrum", 30, false, IGraphWnd::kGraphWndOctaveSpectrum},
    };
    return kinds;
}

inline CDataCell* FirstCellOfType(I_TreeItem* item, int32_t type) {
    if (!item)
        return nullptr;
    if (auto* cell = dynamic_cast<CDataCell*>(item->AsDbItem()); cell && cell->GetDataType() == type)
        return cell;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (CDataCell* found = FirstCellOfType(item->GetChild(i), type))
            return found;
    return nullptr;
}

class PlantWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            g_GraphStyleSet.Load();
            return true;
        }();
        (void)colours;
        RegisterGraphWindowClasses();
        RegisterDbWindowFinder();
        m_settings = g_UserGlobalSettings;
        // The program's defaults, as a first start reads them.
        g_UserGlobalSettings.Load();
        g_UserGlobalSettings.PreviewType = 3;
        g_UserGlobalSettings.KeepViewType = 0;
        g_UserGlobalSettings.StaticV2 = 0;
        SetGraphRefreshSleep([](int) {});
        const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_db = treetest::TreePlant::Open(path);
        ASSERT_TRUE(m_db && m_db->GetTreeRoot());
        AddTrendCells();
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1200, 800);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(m_child));
        m_tree = m_child->GetTree();
        ASSERT_NE(m_tree, nullptr);
        m_tree->ExpandItemFully(dynamic_cast<I_TreeItem*>(m_db->GetTreeRoot()));
        m_frame.SetViewModes(true, false);
        m_tree->UpdateGraphsForSelection(true);
        QCoreApplication::processEvents();
        ASSERT_NE(m_child->GetGraphTabCtrl(), nullptr);
        ASSERT_NE(m_child->GetGraphTabCtrl()->GetPreviewTab(), nullptr);
    }
    void TearDown() override {
        m_frame.SetViewModes(false, false);
        if (m_child)
            m_child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserAccounts = CUserAccounts();
        SetGraphRefreshSleep(nullptr);
        SetDbWindowFinder(nullptr);
        g_UserGlobalSettings = m_settings;
    }

    // The cell's window in the preview page as a click on the cell shows it, its workers idle.
    IGraphWnd* Show(const Kind& kind) {
        CDataCell* cell = FirstCellOfType(dynamic_cast<I_TreeItem*>(m_db->GetTreeRoot()), kind.cellType);
        if (!cell) {
            ADD_FAILURE() << "the plant has no cell of type " << kind.cellType;
            return nullptr;
        }
        g_UserGlobalSettings.StaticV2 = kind.staticV2 ? 1 : 0;
        // Through the root first, so that the preview makes the window anew.
        m_tree->SelectItems({dynamic_cast<I_DB_TreeItem*>(m_db->GetTreeRoot())});
        QCoreApplication::processEvents();
        m_tree->SelectItems({cell});
        QCoreApplication::processEvents();
        auto* window = dynamic_cast<IGraphWnd*>(m_child->GetActiveGraphWindow());
        if (!window || window->GetGraphWndKind() != kind.wndKind) {
            ADD_FAILURE() << "no " << kind.name << " window for " << cell->GetName().toStdString() << ": "
                          << (window ? window->GetGraphWndKind() : -1);
            return nullptr;
        }
        Idle(window);
        return window;
    }
    // The window's timers and workers have run and it has painted.
    static void Idle(IGraphWnd* window) {
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(50);
            window->WaitUntilIdle();
        }
        QCoreApplication::processEvents();
    }

    testsupport::TempFolder m_folder;
    std::unique_ptr<DB_SQLite> m_db;
    CMainFrame m_frame;
    CDBChild* m_child = nullptr;
    CDBTree* m_tree = nullptr;

private:
    // A Smax and a phase shift cell beside the compressor's journal cells, weekly for a year.
    void AddTrendCells() {
        auto* journal = dynamic_cast<CBranch*>(FindByName(m_db->GetTreeRoot(), QStringLiteral("Journal DE")));
        ASSERT_NE(journal, nullptr);
        for (const auto& [type, name] : {std::pair{34, QStringLiteral("Smax")},
                                          std::pair{18, QStringLiteral("Phase shift")}}) {
            CDataCell* cell = CreateNewDataCell(type, m_db.get(), journal);
            ASSERT_NE(cell, nullptr);
            cell->SetName(name);
            journal->InsertChildSorted(cell);
            ASSERT_TRUE(m_db->AddCell(cell));
            auto* statics = dynamic_cast<CDataCellStatic*>(cell);
            ASSERT_NE(statics, nullptr);
            std::vector<MeasValue> values;
            for (int week = 0; week < 52; ++week) {
                MeasValue v = treetest::StaticValue(week * 7 * 86400.0, 40 + 10 * std::sin(week / 6.0));
                SetMeasValueComponent(v, 1, 30 + 2 * week);
                SetMeasValueComponent(v, 2, 25 + 5 * std::cos(week / 4.0));
                values.push_back(v);
            }
            ASSERT_TRUE(statics->StoreStaticValues(values, nullptr, 0, 100));
        }
    }
    cUserGlobalSettings m_settings;
};

} // namespace plantkinds
