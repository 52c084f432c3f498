// The sensor page on a copy of the sample plant the build made: the compressor's journal carries
// the X probe on A and the Y probe on B, and the page shows, keeps and changes each on its own.
#include "TreeSensorsTestSupport.h"

#include <QFile>

using namespace sensortest;

namespace {

class SamplePlantSensorPage : public SensorPageFixture {
protected:
    static inline const QString kProbeX = QStringLiteral("Proximity probe X 7.87 V/mm");
    static inline const QString kProbeY = QStringLiteral("Proximity probe Y 7.87 V/mm");

    // The fixture's own plant gives way to a fresh copy of the sample.
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        CTreeDlg::SetLastPageTitle(QString());
        m_Path = m_Dir.filePath(QStringLiteral("sample.vxb"));
        Fresh();
    }
    void Fresh() {
        Close();
        QFile::remove(m_Path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), m_Path));
        QFile::setPermissions(m_Path, QFile::ReadOwner | QFile::WriteOwner);
        Open();
    }
    CBranch* Journal() {
        I_TreeItem* item = m_Db->GetTreeRoot();
        for (const char* name : {"Air handling", "Compressor C1", "Journal DE"}) {
            I_TreeItem* found = nullptr;
            for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
                if (auto* child = dynamic_cast<CBranch*>(item->GetChild(i)))
                    if (child->GetName() == QString::fromLatin1(name))
                        found = child;
            item = found;
        }
        return dynamic_cast<CBranch*>(item);
    }
    int32_t IdOf(const QString& sensor) {
        const SensorRec* s = m_Db->FindSensorByName(sensor);
        EXPECT_NE(s, nullptr) << sensor.toStdString();
        return s ? s->Id : 0;
    }
    // The journal's stored probe rows as the file holds them.
    QString StoredProbes() {
        const int32_t id = Journal()->GetId();
        Close();
        const QString rows = SqliteTool(
            m_Path,
            QStringLiteral("SELECT TreePos, Channel, SensorId, Type, K, Q, hex(Unit), Powering, Input, Pos, "
                           "Angle, Settling, JParams FROM Tbl_Tree_Sensors WHERE TreeId = %1 ORDER BY "
                           "TreePos;")
                .arg(id));
        Open();
        return rows;
    }
};

// What a cell of the sensor row shows, whether a list or a repeat of one.
QString ShownText(CPropertyGridMultiColCtrl* grid, int column) {
    for (const auto& row : grid->Rows())
        if (row->m_index == ROW_SLIST && size_t(column) < row->m_cells.size()) {
            IPropertyItem* cell = row->m_cells[size_t(column)];
            if (auto* list = dynamic_cast<CComboTextDataProperty*>(cell))
                return list->GetValueText();
            if (auto* repeat = dynamic_cast<CStaticProperty*>(cell))
                return repeat->m_text;
        }
    return QString();
}

} // namespace

// Probe B shows its own Y probe, and OK without a change leaves both probes as stored.
TEST_F(SamplePlantSensorPage, TheJournalsProbesShowTheirOwnSensorsAndOkKeepsThem) {
    ASSERT_NE(Journal(), nullptr);
    const QString before = StoredProbes();
    ASSERT_TRUE(before.contains(QStringLiteral("|Y|135.0|"))) << before.toStdString();
    RunPage({Journal()}, 2, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
        CPropertyGridMultiColCtrl* grid = page.GetGrid();
        EXPECT_EQ(ShownText(grid, 1).toStdString(), kProbeX.toStdString());
        EXPECT_EQ(ShownText(grid, 2).toStdString(), kProbeY.toStdString());
        // Each probe's list offers both probes; its own cells show its angle.
        EXPECT_EQ(ItemOf<CComboIntTextProperty>(grid, QStringLiteral("SANGL_COMBO_2"))->GetValue(), 135);
        Settle();
        const QImage picture = grid->viewport()->grab().toImage();
        EXPECT_GT(InkIn(grid, picture, QStringLiteral("SLIST_COMBO_2")), 20);
        EXPECT_EQ(InkIn(grid, picture, QStringLiteral("SLIST_INHER_STAT")), 0);
    });
    EXPECT_EQ(StoredProbes().toStdString(), before.toStdString());
    Reopen();
    ChannelSensorRec block[kChannelSensorCount];
    ASSERT_TRUE(Journal()->GetChannelSensors(block, true));
    EXPECT_EQ(block[1].SensorId, IdOf(kProbeX));
    EXPECT_EQ(block[2].SensorId, IdOf(kProbeY));
}

// A change to one probe's sensor is stored to that probe; the other keeps its own, and so does a
// later OK without a change.
TEST_F(SamplePlantSensorPage, AChangeToAProbesSensorIsStoredToThatProbe) {
    struct Case {
        const char* what;
        const char* list;   // the sensor list changed
        const char* chosen; // the entry picked in it
        const char* typed;  // then typed into that probe's sensitivity
        int32_t a, b;       // the stored SensorIds afterwards: 1 X, 2 Y, 0 none, -1 user
        double kB;
    };
    const Case cases[] = {
        {"B takes the X probe", "SLIST_COMBO_2", "Proximity probe X 7.87 V/mm", nullptr, 1, 1, 7.87},
        {"B becomes user-defined", "SLIST_COMBO_2", "< User >", "8", 1, -1, 8.0},
        {"A has none", "SLIST_COMBO_1", "< None >", nullptr, 0, 2, 7.87},
        {"A takes the Y probe", "SLIST_COMBO_1", "Proximity probe Y 7.87 V/mm", nullptr, 2, 2, 7.87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        auto idOf = [&](int32_t code) {
            return code == 1 ? IdOf(kProbeX) : code == 2 ? IdOf(kProbeY) : code;
        };
        const int axis = QString::fromLatin1(c.list).back().digitValue();
        RunPage({Journal()}, 2, [&](TreeSensorsG3Dlg& page, CTreeDlg&) {
            CPropertyGridMultiColCtrl* grid = page.GetGrid();
            ASSERT_TRUE(Choose(grid, QString::fromLatin1(c.list), QString::fromLatin1(c.chosen)));
            if (c.typed) {
                ASSERT_TRUE(TypeInto(grid, QStringLiteral("SSENSIT_EDIT_%1").arg(axis),
                                     QString::fromLatin1(c.typed)));
            }
            // The other probe's list keeps its own sensor.
            EXPECT_EQ(ShownText(grid, 3 - axis).toStdString(), (axis == 1 ? kProbeY : kProbeX).toStdString());
        });
        // Stored as changed, and kept by the next OK without a change.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "changed" : "opened again");
            if (round == 1)
                RunPage({Journal()}, 2, [](TreeSensorsG3Dlg&, CTreeDlg&) {});
            Reopen();
            ChannelSensorRec block[kChannelSensorCount];
            ASSERT_TRUE(Journal()->GetChannelSensors(block, true));
            EXPECT_EQ(block[1].SensorId, idOf(c.a));
            EXPECT_EQ(block[2].SensorId, idOf(c.b));
            EXPECT_DOUBLE_EQ(block[2].Sensor.K, c.kB);
            // The probes' own placings stay.
            EXPECT_EQ(block[1].Angle, 45.0);
            EXPECT_EQ(block[2].Angle, 135.0);
            EXPECT_EQ(block[2].Channel, 1);
        }
    }
}
