#pragma once

// A copy of the sample database the build made, opened as the program opens it, with its items
// found by their paths of names. A source that includes this needs ORVEX_INSTALL_ROOT.
#include "controls/GraphStyleSet.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

namespace sampleplant_test {

class SamplePlantDb : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedStyle = g_GraphStyleSet;
        m_Path = m_Dir.file(QStringLiteral("sample.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), m_Path));
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void TearDown() override {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        g_GraphStyleSet = m_SavedStyle;
    }
    // An item by its path of names below the root.
    I_DB_TreeItem* Item(std::initializer_list<QString> path) const {
        I_TreeItem* item = m_Db->GetTreeRoot();
        for (const QString& name : path) {
            I_TreeItem* found = nullptr;
            for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
                if (I_DB_TreeItem* child = item->GetChild(i) ? item->GetChild(i)->AsDbItem() : nullptr)
                    if (child->GetName() == name)
                        found = child;
            item = found;
        }
        return item ? item->AsDbItem() : nullptr;
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    graphtest::NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CGraphStyleSet m_SavedStyle;
};

// Graph parameters over the one cell, active, in the view and unit, with the grid and without
// user labels; the window they are handed to owns them.
inline GraphParams* OneCellParams(const CDataCell& cell, int32_t viewType, const k220::PhysicalUnit& unit) {
    auto* params = new GraphParams;
    params->AddCell(cell.GetId(), cell.GetName(), cell.GetDataType());
    params->ActiveCell = cell.GetId();
    GraphView* v = params->ViewParams;
    v->ViewType = viewType;
    v->ViewUnit = unit;
    v->Grid = 4;
    v->DisplayUserLabel = 0;
    return params;
}

// The painter's picture, saved as the artefact, and the box of the signal colour's ink in its
// plot; the box's middle is checked to lie at the pixel of (x, y) within the margin (in the
// painter's units), the little the curve's own shape moves it.
template <class Painter>
QRect SignalInkAbout(Painter& painter, const QString& artefact, double x, double y, double margin) {
    const QImage picture = painter.grab().toImage();
    graphwnd_test::SaveArtefact(picture, artefact);
    const QRect ink = painter_test::ColorBox(picture, painter.GetArea().GetGraphRect(),
                                             platform::ui::ColorFromRef(painter_test::kSignal), 0);
    EXPECT_FALSE(ink.isEmpty());
    const QPoint centre = painter_test::PixelOf(painter, x, y);
    const QPoint step = painter_test::PixelOf(painter, x + margin, y - margin) - centre;
    EXPECT_LE(std::abs(ink.center().x() - centre.x()), std::abs(step.x()) + 1);
    EXPECT_LE(std::abs(ink.center().y() - centre.y()), std::abs(step.y()) + 1);
    return ink;
}

// The same with the program's settings of a first start (which record a window opens on, the
// waterfalls' angle and overlap), put back afterwards.
class SamplePlantDbFirstStart : public SamplePlantDb {
protected:
    void SetUp() override {
        m_Kept = g_UserGlobalSettings;
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        SamplePlantDb::SetUp();
    }
    void TearDown() override {
        SamplePlantDb::TearDown();
        g_UserGlobalSettings = m_Kept;
    }
    cUserGlobalSettings m_Kept;
};

} // namespace sampleplant_test
