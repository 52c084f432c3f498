/*
 * Sets up the T516/T600 units dialog tests: a fresh database file, three listening simulated units
 * and a dialog whose edit step is scripted. A test stores units first and then calls Open, which
 * builds the dialog on the same database object that List() reaches. Changes made in the dialog
 * live in that list until OK, so tests compare Cell, the model's view, with StoredUnits, the
 * file's.
 */
#pragma once

// A database file whose T516 units reach simulated units on loopback, and the units dialog over
// it with a replaceable edit dialog.
#include "tests/database/CellDataFileSupport.h"
#include "tests/online/SimUnit.h"
#include "tests/support/ModalDriver.h"

#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "online/t516/T516Unit.h"
#include "platform/Utf16Le.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTreeView>

#include <array>
#include <memory>
#include <optional>

namespace onlineguitest {

inline const QString kCompLock = QStringLiteral("C:\\T516\\data\\lock_comp.btx");
inline const QString kDbLock = QStringLiteral("C:\\T516\\data\\lock_db.btx");
// No simulated unit listens there: a unit at this address is disconnected.
inline const QString kUnusedAddress = QStringLiteral("127.254.254.1");

// The dialog with the edit dialog's answer given by the test.
class TestInstrumentsDlg : public COnlineInstrumentsDlg {
public:
    using COnlineInstrumentsDlg::COnlineInstrumentsDlg;

    bool RunEditDialog(bool addMode, const QString& caption, OnlineInstrEditValues& values) override {
        // Recorded before the answer is looked at, so a cancelled call is counted too, with the
        // values the dialog passed in.
        edits.push_back({addMode, caption, values});
        if (!answer)
            return false;
        values = *answer;
        return true;
    }

    struct EditCall {
        bool addMode;
        QString caption;
        OnlineInstrEditValues given;
    };
    // Empty means the edit is cancelled. A set answer is not used up: later calls get it again
    // until the test changes it.
    std::optional<OnlineInstrEditValues> answer;
    std::vector<EditCall> edits;
};

class InstrumentsDlgTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        // Set after Load, so that a loaded setting cannot add the hidden items to the menus.
        g_UserGlobalSettings.DispHidnFnc = 0;
        MakeFile(m_File, QStringLiteral("plant"));
        for (const sim::SimUnit& unit : sims)
            ASSERT_TRUE(unit.IsListening());
    }
    void TearDown() override {
        // The dialog was built on the raw database pointer, so it goes before the database is
        // closed and released.
        dlg.reset();
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        dbtest::CellDataFileTest::TearDown();
    }

    I_Db* Db() { return m_File.db.get(); }
    COnlineUnitList* List() { return Db()->GetOnlineUnitManager(); }

    // A stored unit of the type; its guid.
    QString AddStoredUnit(const QString& name, const QString& netId, int type = 1, int enable = 1,
                          const QString& comment = {}) {
        // The counter is padded to twelve decimal digits: the first unit's guid ends in
        // 000000000001.
        const QString guid = QStringLiteral("0A1B2C3D-0000-0000-0000-%1").arg(++m_nGuids, 12, 10, QChar('0'));
        EXPECT_TRUE(List()->AddOrUpdateUnit(guid, name, type, netId, enable, 1, comment, 0, QString()));
        EXPECT_TRUE(List()->SaveAll());
        return guid;
    }
    // Three units on the three simulated units and one disconnected, in this order.
    void AddFourUnits() {
        guids[0] = AddStoredUnit("Unit A", sims[0].Address(), 1, 1, "first");
        // Stored as not enabled, so its State column reads "Not Used" while it is still connected.
        guids[1] = AddStoredUnit("Unit B", sims[1].Address(), 1, 0);
        guids[2] = AddStoredUnit("Unit C", sims[2].Address());
        guids[3] = AddStoredUnit("Unit D", kUnusedAddress);
    }
    // Counts units of every type by SQL on the file, so unsaved additions and deletions do not
    // show.
    int StoredUnits() const {
        return m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")).trimmed().toInt();
    }

    // The reference holds until the next Open or until dlg is reset.
    TestInstrumentsDlg& Open(int type = 1) {
        dlg = std::make_unique<TestInstrumentsDlg>(Db(), type);
        dlg->Create(nullptr);
        dlg->show();
        return *dlg;
    }
    QString Cell(int row, int column) const { return dlg->GetModel()->index(row, column).data().toString(); }
    QWidget* Button(int id) const { return dlg->GetDlgItem(id); }
    static QString ArtefactPath(const QString& name) {
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        return QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name;
    }

    dbtest::PlantFile m_File;
    std::array<sim::SimUnit, 3> sims;
    std::array<QString, 4> guids;
    std::unique_ptr<TestInstrumentsDlg> dlg;

private:
    int m_nGuids = 0;
};

} // namespace onlineguitest
