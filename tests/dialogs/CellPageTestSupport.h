#pragma once

// What the reference and value limit pages' tests share: the real dialog with the page under
// test real and the others recording, the save run through the pumping runner, the settings
// restored after each test and the pictures saved under the screens and artefact folders.
#include "CellSaveTestSupport.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace cellpage_test {

using namespace celldlg_test;
using namespace cellsave_test;

class CellPageFixture : public CellDlgFixture {
protected:
    // The pages of the kinds are the real ones (the fixture registers their creators).
    explicit CellPageFixture(std::set<CellPageKind> real) : pages(log, std::move(real)) {}
    void SetUp() override {
        m_savedSettings = g_UserGlobalSettings;
        CellDlgFixture::SetUp();
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.UnitsSystem = 0;
        g_UserGlobalSettings.OrvexLogLevel = 1;
        ClearProgramLog();
    }
    void TearDown() override {
        CellDlgFixture::TearDown();
        g_UserGlobalSettings = m_savedSettings;
    }
    // The dialog on the cells with the page of the kind shown.
    std::unique_ptr<CDataCellDlg> ShowOn(const std::vector<CDataCell*>& cells, CellPageKind kind) {
        auto dlg = Show(cells);
        if (ICellDlgPage* page = dlg->GetPage(kind)) {
            dlg->GetTabs()->SelectPageByWindow(page->GetPageWindow());
            QApplication::processEvents();
        }
        return dlg;
    }
    // Types the text into the edit as the user does, then presses Enter.
    static void Type(QLineEdit* edit, const QString& text, bool enter = true) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The program log's "(%d)" line of the page member.
    static QString SaveLine(const char* member) {
        for (const QString& line : ProgramLogLines())
            if (line.startsWith(QString::fromLatin1(member) + QStringLiteral(" (")))
                return line;
        return QStringLiteral("<none>");
    }
    // The widget's picture, saved as <name>.png in the screens folder and the artefacts.
    static QImage SaveScreen(QWidget* widget, const QString& name) {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        for (const QString& folder :
             {QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens"), QStringLiteral(ORVEX_ARTEFACT_DIR)}) {
            QDir().mkpath(folder);
            image.save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
        }
        return image;
    }

    PumpingRunner runner;
    RecordingPages pages;

private:
    cUserGlobalSettings m_savedSettings;
};

} // namespace cellpage_test
