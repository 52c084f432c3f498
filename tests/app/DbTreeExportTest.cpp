// The tree's Export command: the current row's static cell opens the data export dialog with
// the cell's values in its display unit; another kind of row opens nothing.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "importexport/gui/ExportDataDlg.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QTest>

namespace {

class ExportChild : public CDBChild {
public:
    using CDBChild::CDBChild;
};

class DbTreeExportTest : public treetest::TreeWindowTest<ExportChild> {};

TEST_F(DbTreeExportTest, ExportOfAStaticCellShowsItsValues) {
    const k220::PhysicalUnit savedSpeed = g_UserGlobalSettings.Speed;
    const k220::PhysicalUnit savedVelocity = g_UserGlobalSettings.Velocity;
    // As the settings load gives them: the values are shown in ips.
    g_UserGlobalSettings.Speed = k220::UnitHz;
    g_UserGlobalSettings.Velocity = k220::UnitIps;
    plant.overall->SetUnit(k220::UnitMmPerS);
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    size_t rows = 0;
    double first = 0;
    QString caption;
    QString unitText;
    bool parentIsTree = false;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<ExportDataDlg*>(modal);
        ASSERT_TRUE(dialog);
        rows = dialog->GetRows().size();
        first = rows ? dialog->GetRows()[0].value : 0;
        unitText = dialog->GetList()->model()->headerData(2, Qt::Horizontal).toString();
        caption = dialog->windowTitle();
        parentIsTree = dialog->parentWidget() == tree || tree->isAncestorOf(dialog) ||
                       dialog->parentWidget() == tree->window();
        treetest::SaveArtefact(dialog, QStringLiteral("app-tree-export-dialog"));
        dialog->EndDialog(platform::ui::IDOK);
    });
    EXPECT_TRUE(tree->OnCommand(33794, 0));
    EXPECT_EQ(rows, 3u);
    EXPECT_NEAR(first, 1.0 / 25.4, 1e-12); // the first stored value, 1 mm/s
    EXPECT_EQ(caption, "Export");
    EXPECT_EQ(unitText, "Amplitude[ips RMS]");
    EXPECT_TRUE(parentIsTree);

    // A branch row opens nothing.
    ASSERT_TRUE(tree->SelectItem(plant.p1H));
    EXPECT_TRUE(tree->OnCommand(33794, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    g_UserGlobalSettings.Speed = savedSpeed;
    g_UserGlobalSettings.Velocity = savedVelocity;
}

} // namespace
