#pragma once

// The advisor's dialogs driven offscreen through their controls, with a host in place of the
// database window.
#include "AdvisorPlant.h"

#include "advisor/AdvisorDlg.h"
#include "advisor/AdvisorPending.h"
#include "advisor/DateEditDlg.h"
#include "advisor/StartAdvisor.h"
#include "controls/AdvisorHost.h"
#include "core/texts/StrCommon.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace advisortest {

class TestHost : public IAdvisorHost {
public:
    I_Db* db = nullptr;
    QWidget window;
    std::vector<I_DB_TreeItem*> selected;
    std::vector<I_DB_TreeItem*> edited;
    int selectCalls = 0;
    int editCalls = 0;

    I_Db* GetAdvisorDb() override { return db; }
    QWidget* GetAdvisorParent() override { return &window; }
    void SelectTreeItems(const std::vector<I_DB_TreeItem*>& items) override {
        ++selectCalls;
        selected = items;
    }
    void EditItemProperties(const std::vector<I_DB_TreeItem*>& items) override {
        ++editCalls;
        edited = items;
    }
};

inline QPushButton* Button(QWidget* dlg, int id) {
    return modaltest::Item<QPushButton>(dlg, id);
}
inline QPlainTextEdit* Report(QWidget* dlg) {
    return modaltest::Item<QPlainTextEdit>(dlg, CAdvisorDlg::IDC_REPORT);
}
// Waits until the run waits for a decision, or for the close when nothing is left to analyse.
inline bool WaitCloseEnabled(QWidget* dlg, int ms = 30000) {
    auto* advisor = static_cast<CAdvisorDlg*>(dlg);
    return QTest::qWaitFor([advisor] { return advisor->IsWaitingForDecision(); }, ms);
}

class AdvisorDlgTest : public AdvisorPlantTest {
protected:
    void SetUp() override {
        AdvisorPlantTest::SetUp();
        host.db = m_Db.get();
        host.window.resize(400, 300);
        host.window.show();
        AdvisorPending::Clear(m_Db->GetName());
        WritePellanIni("[setup]\r\nloglevel=1\r\n");
    }
    void TearDown() override {
        AdvisorPending::Clear(m_Db->GetName());
        AdvisorPlantTest::TearDown();
    }
    static void WritePellanIni(const QByteArray& text) {
        QFile f(QDir(GetDataFolder()).filePath(QStringLiteral("pellan.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Runs the advisor dialog with the action on it once it shows; the action ends it.
    // The speed dialog may be up before the poll sees the advisor: it waits for the advisor itself.
    int RunDialog(CAdvisorDlg& dlg, std::function<void(CAdvisorDlg*)> action) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &dlg, action] {
            if (!dlg.isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            action(&dlg);
        });
        poll->start(10);
        return dlg.Run();
    }
    // A point with full limits and velocity and acceleration readings on day 8 and 10 with
    // reference spectra: nothing to remark.
    CBranch* ReadyPoint(CBranch* machine, const QString& name, double speed = 25.0) {
        CBranch* p = AddPoint(machine, name);
        SetLimits(p, 2.8, 7.1, 1.0, 2.0);
        std::vector<float> lines(1600, 0.02f);
        for (int k = 1; k <= 3; ++k)
            lines[size_t(25 * k)] = 0.6f / float(k);
        for (CDataCellSpec* c : {Vel(p), Acc(p)}) {
            Store(c, At(9, 8), lines, 1.0, speed);
            Store(c, At(9), lines, 1.0, speed);
            StoreReference(c, At(3, 1), lines, speed);
        }
        return p;
    }
    TestHost host;
};

} // namespace advisortest
