#pragma once

// What the OPC DA dialog tests share: a database file whose unit list holds OPC DA units
// (the unit tests' fixture), simulated servers those units read, a database window with a real
// tree window for "Create tree", and the drivers of the small dialogs and file dialogs.
#include "online/opcda/OpcTreeSupport.h"
#include "support/ModalDriver.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/MyTree.h"
#include "core/texts/StrCommon.h"
#include "database/DbHelpers.h"
#include "online/gui/OpcDaInstrumentsDlg.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/SimulatedOpcDaServer.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace opcdagui {

using platform::ui::IDCANCEL;
using platform::ui::IDOK;

// A database window as the dialogs see it: its tree window is real.
class DbWindowStandIn : public QObject, public IGraphHost {
public:
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override {}
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    void UpdateAllGraphs(int, int) override {}
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return const_cast<CMyTree*>(&tree); }
    void InvalidateTree(bool) override {}
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}

    CMyTree tree;
};

inline void SaveArtefact(QWidget* window, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    window->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
}

// Answers the next file dialog with the path (an empty one cancels).
inline void AnswerFileDialog(QWidget* modal, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    if (path.isEmpty()) {
        files->reject();
        return;
    }
    files->setDirectory(QFileInfo(path).absolutePath());
    // Typed as the user does: selectFile leaves a name box that has the focus alone.
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(files)->accept();
}

// Each cell's text of the owner-data list, rows joined by "\n", cells by "|".
inline QString ListTexts(const QAbstractItemModel* model) {
    QStringList rows;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

inline QString Headings(const QAbstractItemModel* model) {
    QStringList out;
    for (int c = 0; model && c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out.join(QLatin1Char('|'));
}

inline void Click(QWidget* window, int id) {
    auto* button = modaltest::Item<QAbstractButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

class OpcDaDialogTest : public opctreetest::OpcUnitsFileTest {
protected:
    void SetUp() override {
        opctreetest::OpcUnitsFileTest::SetUp();
        // The list stripes' colours, as the program sets them at start.
        g_FixedGdiSet.Init();
        SetDbWindowFinder([this](I_Db* db) -> QObject* {
            return m_bWindowShown && db == m_Db.get() ? &m_Window : nullptr;
        });
    }
    void TearDown() override {
        SetDbWindowFinder(nullptr);
        opctreetest::OpcUnitsFileTest::TearDown();
    }
    // The stored units as "name|type|netid|instance", ordered by name.
    QString StoredUnits() {
        QStringList out;
        for (const auto& unit : Units().CreateStoredUnitsOfType(5))
            out << Describe(unit.get());
        for (const auto& unit : Units().CreateStoredUnitsOfType(6))
            out << Describe(unit.get());
        out.sort();
        return out.join(QLatin1Char('\n'));
    }
    static QString Describe(IOnlineUnit* unit) {
        auto* opc = dynamic_cast<COpcDA_Unit*>(unit);
        return QStringLiteral("%1|%2|%3|%4")
            .arg(unit->GetName())
            .arg(unit->GetUnitType())
            .arg(unit->GetNetId(), opc && opc->GetTypeParams() ? opc->GetTypeParams()->Instance : QString());
    }

    bool m_bWindowShown = true;
    DbWindowStandIn m_Window;
};

} // namespace opcdagui
