#pragma once

// The T516 units dialog on a database file whose units reach simulated units, with the modal
// windows its commands open (message boxes and file dialogs) answered and recorded.
#include "tests/database/CellDataFileSupport.h"
#include "tests/online/SimUnit.h"
#include "tests/online_gui/OnlineInstrumentsDlgSupport.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RecordingShellLauncher.h"

#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "platform/Utf16Le.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <deque>
#include <functional>
#include <memory>

namespace cmdtest {

// The lock files and the unused address of the units dialog's tests: one set for a unity batch.
using onlineguitest::kCompLock;
using onlineguitest::kDbLock;
using onlineguitest::kUnusedAddress;

// The dialog with its command handler open to the test, as the menu's WM_COMMAND reaches it.
class CommandsDlg : public COnlineInstrumentsDlg {
public:
    using COnlineInstrumentsDlg::COnlineInstrumentsDlg;
    using COnlineInstrumentsDlg::OnCommand;
};

// While it lives, every message box is recorded and answered with the next scripted button
// (OK or the first button once the script is used up), and every file dialog with the next
// scripted path (cancelled for an empty one or when none is left).
class ModalAnswers {
public:
    struct Box {
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    ModalAnswers() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }

    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<QString> files;
    std::vector<Box> boxes;
    std::vector<QString> fileDialogFolders;
    // Called once a box is answered, its record already in boxes.
    std::function<void()> afterBox;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("answered").toBool())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->setProperty("answered", true);
            boxes.push_back({box->text(), box->windowTitle(), box->icon()});
            QAbstractButton* button = nullptr;
            if (!buttons.empty()) {
                button = box->button(buttons.front());
                buttons.pop_front();
            }
            if (!button)
                button = box->buttons().front();
            button->click();
            if (afterBox)
                afterBox();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->setProperty("answered", true);
            fileDialogFolders.push_back(dialog->directory().absolutePath());
            const QString path = files.empty() ? QString() : files.front();
            if (!files.empty())
                files.pop_front();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QFileInfo(path).fileName());
            static_cast<QDialog*>(dialog)->accept();
        }
    }

    QTimer m_poll;
};

class InstrumentsCommandsTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        g_UserGlobalSettings.DispHidnFnc = 0;
        MakeFile(m_File, QStringLiteral("plant"));
        for (const sim::SimUnit& unit : sims)
            ASSERT_TRUE(unit.IsListening());
    }
    void TearDown() override {
        dlg.reset();
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        dbtest::CellDataFileTest::TearDown();
    }

    I_Db* Db() { return m_File.db.get(); }
    COnlineUnitList* List() { return Db()->GetOnlineUnitManager(); }

    QString AddStoredUnit(const QString& name, const QString& netId, int type = 1, int rdpPort = 0) {
        const QString guid = QStringLiteral("0B1C2D3E-0000-0000-0000-%1").arg(++m_nGuids, 12, 10, QChar('0'));
        EXPECT_TRUE(List()->AddOrUpdateUnit(guid, name, type, netId, 1, 1, QString(), rdpPort, QString()));
        EXPECT_TRUE(List()->SaveAll());
        return guid;
    }
    // Three units on the three simulated units and one that no unit answers, in this order.
    void AddFourUnits() {
        AddStoredUnit("Unit A", sims[0].Address());
        AddStoredUnit("Unit B", sims[1].Address());
        AddStoredUnit("Unit C", sims[2].Address());
        AddStoredUnit("Unit D", kUnusedAddress);
    }

    CommandsDlg& Open(int type = 1) {
        dlg = std::make_unique<CommandsDlg>(Db(), type);
        dlg->Create(nullptr);
        dlg->show();
        return *dlg;
    }
    void SelectRows(std::initializer_list<int> rows) {
        dlg->SelectRow(*rows.begin());
        for (int row : rows)
            dlg->GetList()->selectionModel()->select(dlg->GetModel()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString TempPath(const QString& name) { return m_Dir.file(name); }
    static QString ArtefactPath(const QString& name) {
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        return QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name;
    }

    dbtest::PlantFile m_File;
    std::array<sim::SimUnit, 3> sims;
    std::unique_ptr<CommandsDlg> dlg;
    testsupport::RecordingShellLauncher launcher;

private:
    int m_nGuids = 0;
};

} // namespace cmdtest
