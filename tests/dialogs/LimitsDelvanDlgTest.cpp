// The fault-source limits page inside the data cell dialog: the two multipliers shown from
// the cells' stored packs, typed or picked, and what OK writes (read back after reopening).
#include "dialogs/cell/LimitsDelvanDlg.h"
#include "CellSaveTestSupport.h"
#include "model/cells/LimitPacks.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

using namespace celldlg_test;
using namespace cellsave_test;

// The two limit multipliers of one cell, used both to store cells and to compare what is read
// back.
struct Levels {
    double velocity;
    double acceleration;
};

class LimitsDelvanDlgTest : public CellDlgFixture {
protected:
    // The user settings and the program log are shared by the whole process, so both are put into
    // a known state for each test. The log must start empty because SaveLine and EvaluatedCells
    // read it.
    void SetUp() override {
        CellDlgFixture::SetUp();
        RegisterCellDlgPage(CellPageKind::DelvanLimits, CreateLimitsDelvanPage);
        g_UserGlobalSettings.QuelmLimitLvl = 1.0;
        g_UserGlobalSettings.QuelmLimitLvl_acc = 1.0;
        g_UserGlobalSettings.OrvexLogLevel = 1;
        ClearProgramLog();
    }
    // Stored fault-source cells with the multipliers; their ids, the file reopened.
    std::vector<int32_t> Cells(const std::vector<Levels>& levels) {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < levels.size(); ++i) {
            CDataCell* cell = AddCell(P1(), 23, QStringLiteral("D%1").arg(i));
            cell->SetLimitLevel(levels[i].velocity);
            cell->SetLimitLevelAcc(levels[i].acceleration);
            // EXPECT and not ASSERT, since a fatal assertion can stand only in a function that
            // returns void.
            EXPECT_TRUE(cell->InsertIntoDb());
            ids.push_back(cell->GetId());
        }
        Reopen();
        return ids;
    }
    std::vector<CDataCell*> Find(const std::vector<int32_t>& ids) {
        std::vector<CDataCell*> cells;
        for (int32_t id : ids)
            cells.push_back(Db()->FindCell(id));
        return cells;
    }
    // Reopening makes the values come from the file and not from cells still in memory. The tests
    // destroy the dialog first, because it was given cells of the database that is opened anew
    // here.
    std::vector<Levels> ReadBack(const std::vector<int32_t>& ids) {
        Reopen();
        std::vector<Levels> out;
        for (CDataCell* cell : Find(ids))
            out.push_back({cell->GetLimitLevel(), cell->GetLimitLevelAcc()});
        return out;
    }
    // Gives null when the page is missing or of another type, so the tests assert on it before
    // they use it.
    static LimitsDelvanDlg* Page(CDataCellDlg& dlg) {
        return dynamic_cast<LimitsDelvanDlg*>(dlg.GetPage(CellPageKind::DelvanLimits));
    }
    static QStringList Entries(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static void TypeInto(QComboBox* box, const QString& text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QApplication::processEvents();
    }
    // Finds the first matching line, so a test that saves more than once must clear the log
    // between rounds or it would read the earlier result. With no such line the empty string fails
    // the comparison.
    static QString SaveLine() {
        for (const QString& line : ProgramLogLines())
            if (line.startsWith(QStringLiteral("m_delvanLimits")))
                return line;
        return {};
    }
    static int EvaluatedCells() {
        int n = 0;
        for (const QString& line : ProgramLogLines())
            n += line.startsWith(QStringLiteral("Start Eval Cell")) ? 1 : 0;
        return n;
    }

    RecordingPages pages{log, {CellPageKind::DelvanLimits}};
    PumpingRunner runner;
};

TEST_F(LimitsDelvanDlgTest, OneCellAtMediumSelectsMediumWithoutVarious) {
    const auto ids = Cells({{LimLevelMediumFactor, 1.0}});
    auto dlg = Show(Find(ids), true, QStringLiteral("Limits"));
    LimitsDelvanDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    const auto tabs = Tabs(*dlg);
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), QStringLiteral("Limits")), tabs.end());
    EXPECT_TRUE(page->isVisible());
    // All cells agree, so only the three fixed choices are listed, without "Various". The stored
    // medium factor selects entry 1.
    EXPECT_EQ(Entries(page->VelocityCombo()),
              (QStringList{"Low(1)", QString::fromUtf8("Medium(\u221A2)"), "High(2)"}));
    EXPECT_EQ(page->VelocityCombo()->currentIndex(), 1);
    EXPECT_EQ(page->AccelerationCombo()->currentIndex(), 0);
    EXPECT_EQ(Item<QLabel>(*dlg, LimitsDelvanDlg::IDC_VEL_LABEL)->text(), "Vel. Limit Multiplier");
    EXPECT_EQ(Item<QLabel>(*dlg, LimitsDelvanDlg::IDC_ACC_LABEL)->text(), "Acc. Limit Multiplier");
    // The square of the rounded root of 2 is the next double above 2, so a stored plain 2.0 is not
    // equal to "High". ValuesOffTheListShowAsText relies on this.
    EXPECT_EQ(LimLevelHighFactor, 2.0000000000000004);

    const QImage picture = dlg->grab().toImage();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("cell-delvan-limits.png"));
    // The label stands left of its combo, on the combo's line.
    QLabel* label = Item<QLabel>(*dlg, LimitsDelvanDlg::IDC_VEL_LABEL);
    // Both rectangles are mapped into the dialog's coordinates, so they can be compared with each
    // other and used to read pixels from its picture.
    const QRect labelRect(label->mapTo(dlg.get(), QPoint(0, 0)), label->size());
    const QRect comboRect(page->VelocityCombo()->mapTo(dlg.get(), QPoint(0, 0)),
                          page->VelocityCombo()->size());
    EXPECT_LT(labelRect.right(), comboRect.left());
    // Counts dark pixels inside the label: having the right text and place does not yet show that
    // the text is drawn.
    int dark = 0;
    for (int x = labelRect.left(); x < labelRect.right(); ++x)
        for (int y = labelRect.top(); y < labelRect.bottom(); ++y)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

TEST_F(LimitsDelvanDlgTest, DifferentCellsShowVariousAndOkWritesNothing) {
    const auto ids = Cells({{1.0, 1.0}, {LimLevelHighFactor, 1.0}});
    auto dlg = Show(Find(ids));
    LimitsDelvanDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // -1 stands for velocities that differ. Only then does the list get "Various" as a fourth
    // entry; the accelerations are equal, so that list keeps three.
    EXPECT_EQ(page->CommonVelocity(), -1);
    EXPECT_EQ(Entries(page->VelocityCombo()).size(), 4);
    EXPECT_EQ(page->VelocityCombo()->currentText(), "Various");
    EXPECT_EQ(Entries(page->AccelerationCombo()).size(), 3);
    PressOk(*dlg);
    // 0 means that nothing was changed: "Various" left as it is must not level the cells to one
    // value.
    EXPECT_EQ(SaveLine(), "m_delvanLimits (0)");
    dlg.reset();
    const auto back = ReadBack(ids);
    EXPECT_EQ(back[0].velocity, 1.0);
    EXPECT_EQ(back[1].velocity, LimLevelHighFactor);
}

TEST_F(LimitsDelvanDlgTest, ValuesOffTheListShowAsText) {
    const struct {
        double stored;
        const char* shown;
    } cases[] = {{1.5, "1.5"}, {2.0, "2"}};
    for (const auto& c : cases) {
        ClearProgramLog();
        const auto ids = Cells({{c.stored, 1.0}});
        auto dlg = Show(Find(ids));
        LimitsDelvanDlg* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->VelocityCombo()->currentIndex(), -1) << c.stored;
        EXPECT_EQ(page->VelocityCombo()->currentText(), c.shown);
        PressOk(*dlg);
        // OK with the text untouched must not round the value or move it to a nearby entry.
        EXPECT_EQ(SaveLine(), "m_delvanLimits (0)") << c.stored;
        dlg.reset();
        EXPECT_EQ(ReadBack(ids)[0].velocity, c.stored);
    }
}

TEST_F(LimitsDelvanDlgTest, TypedMultiplierIsWrittenWhereItDiffersAndCellsAreEvaluated) {
    // The middle cell already holds the 3 that is typed below; the other two have to change.
    const auto ids = Cells({{1.0, 1.0}, {3.0, 1.0}, {LimLevelMediumFactor, 1.0}});
    auto dlg = Show(Find(ids));
    LimitsDelvanDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    TypeInto(page->VelocityCombo(), QStringLiteral("3"));
    PressOk(*dlg);
    EXPECT_EQ(SaveLine(), "m_delvanLimits (1)");
    // All three cells are evaluated, including the one whose multiplier was already 3.
    EXPECT_EQ(EvaluatedCells(), 3);
    dlg.reset();
    const auto back = ReadBack(ids);
    for (const Levels& l : back) {
        EXPECT_EQ(l.velocity, 3.0);
        EXPECT_EQ(l.acceleration, 1.0);
    }
}

TEST_F(LimitsDelvanDlgTest, RefusedTextsLeaveTheMultiplierAlone) {
    // One text that is no number, then zero and a negative number, neither of which can serve as a
    // multiplier.
    for (const char* typed : {"abc", "0", "-2"}) {
        ClearProgramLog();
        // Neither stored value is 1, so a refused text that fell back to "Low" would show up in
        // the values read back.
        const auto ids = Cells({{LimLevelMediumFactor, LimLevelHighFactor}});
        auto dlg = Show(Find(ids));
        LimitsDelvanDlg* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        TypeInto(page->VelocityCombo(), QString::fromLatin1(typed));
        TypeInto(page->AccelerationCombo(), QString::fromLatin1(typed));
        PressOk(*dlg);
        EXPECT_EQ(SaveLine(), "m_delvanLimits (0)") << typed;
        dlg.reset();
        const auto back = ReadBack(ids);
        EXPECT_EQ(back[0].velocity, LimLevelMediumFactor) << typed;
        EXPECT_EQ(back[0].acceleration, LimLevelHighFactor) << typed;
    }
}

} // namespace
