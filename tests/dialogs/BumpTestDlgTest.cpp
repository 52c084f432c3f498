// The bump-test dialog driven through its property rows: the values it hands out after OK in
// Hz and unit codes, the frequency options in Hz and CPM, the Hits check and the name rule.
#include "dialogs/cell/BumpTestDlg.h"
#include "../app/ModalDriver.h"
#include "../graphs/GraphPaneTestSupport.h"
#include "CellParamsRowsSupport.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"

#include <QMessageBox>

namespace {

using paramstest::Choices;
using paramstest::Text;
using paramstest::Type;

// Row labels carry the unit, and the tests find a row by its label. A row must therefore be asked
// for in the unit the dialog was made with: Fmin[Hz] in one test, the CPM label in another.
QString FminLabel(const k220::PhysicalUnit& unit) {
    return QStringLiteral("Fmin[%1]").arg(UnitToText(unit));
}
QString RangeLabel(const k220::PhysicalUnit& unit) {
    return QStringLiteral("Range[%1]").arg(UnitToText(unit));
}

// The dialog takes its frequency unit and its default unit from the global settings. The fixture
// sets them to Hz and system 0 for each test and puts the earlier values back, so no test depends
// on the one before.
class BumpTestDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphpane_test::PinLook();
        m_savedFrequency = g_UserGlobalSettings.Frequency;
        m_savedSystem = g_UserGlobalSettings.UnitsSystem;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.UnitsSystem = 0;
    }
    void TearDown() override {
        g_UserGlobalSettings.Frequency = m_savedFrequency;
        g_UserGlobalSettings.UnitsSystem = m_savedSystem;
    }
    // Runs the dialog with the steps; true when it closed with OK.
    static bool Run(CBumpTestDlg& dlg, const std::function<void(CBumpTestDlg&)>& steps) {
        // DoModal does not return while the dialog is open, so the steps are handed over first and
        // run once it is up. A modal window other than this dialog is left alone.
        int result = -1;
        modaltest::WhenModal([&](QWidget* modal) {
            if (modal != &dlg)
                return;
            steps(dlg);
            // Steps that leave the dialog open would keep DoModal waiting, so it is cancelled here
            // and Run gives false.
            if (dlg.isVisible())
                dlg.reject();
        });
        result = dlg.DoModal();
        return result == platform::ui::IDOK;
    }
    // The name typed into the editor the dialog opens by itself, as the user does at once.
    static void TypeName(CBumpTestDlg& dlg, const QString& name) {
        // The dialog opens the Name editor from its event loop, so the events have to run before
        // the editor is looked for. Name is the first row.
        paramstest::Settle();
        auto* edit = dynamic_cast<CPropEdit*>(dlg.GetList()->Rows()[0]->editors.front());
        ASSERT_NE(edit, nullptr);
        // Ending the edit may delete the line; the QPointer then turns null instead of dangling.
        QPointer<CFloatingEdit> line = edit->Editor();
        ASSERT_TRUE(line) << "the Name editor is not open";
        // Editors end only in an active window; a message box just closed may leave none.
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        line->setFocus();
        line->setText(name);
        // Return ends the edit and hands the text to the row; setText alone would leave it in the
        // editor.
        QTest::keyClick(line, Qt::Key_Return);
        paramstest::Settle();
    }
    static void Ok(CBumpTestDlg& dlg) {
        modaltest::PressOk(&dlg);
        paramstest::Settle();
    }

    k220::PhysicalUnit m_savedFrequency;
    int32_t m_savedSystem = 0;
};

// Only system 1 starts with ips; 0 and 2 both start with mm/s. A name is typed because OK is
// refused without one.
TEST_F(BumpTestDlgTest, FreshDialogGivesTheDefaultsByUnitSystem) {
    const struct {
        int32_t system;
        k220::PhysicalUnit unit;
    } cases[] = {{0, k220::UnitMmPerS}, {1, k220::UnitIps}, {2, k220::UnitMmPerS}};
    for (const auto& c : cases) {
        // Set before the dialog is made, since the default unit follows from the system.
        g_UserGlobalSettings.UnitsSystem = c.system;
        CBumpTestDlg dlg(nullptr, nullptr);
        // The labels are collected while the dialog runs and compared after it has closed, as are
        // the values from the getters.
        QStringList labels;
        bool ok = Run(dlg, [&](CBumpTestDlg& d) {
            labels = paramstest::RowLabels(d.GetList());
            TypeName(d, QStringLiteral("Fan"));
            Ok(d);
        });
        ASSERT_TRUE(ok) << c.system;
        EXPECT_EQ(labels, (QStringList{"Name", "Dimension", "Hits", "Fmin[Hz]", "Range[Hz]", "Unit",
                                       "Negative Averaging"}));
        EXPECT_EQ(dlg.GetName(), "Fan");
        EXPECT_EQ(dlg.GetDimensionKind(), 3);
        EXPECT_EQ(dlg.GetHits(), 4);
        EXPECT_EQ(dlg.GetMinFreqHz(), 10);
        EXPECT_EQ(dlg.GetRangeHz(), 400);
        EXPECT_TRUE(k220::UnitsEqual(dlg.GetUnit(), c.unit)) << c.system;
        EXPECT_FALSE(dlg.IsNegativeAveraging());
        EXPECT_EQ(dlg.windowTitle(), "Bump Test");
    }
}

TEST_F(BumpTestDlgTest, OptionsInHzAndDimensions) {
    CBumpTestDlg dlg(nullptr, nullptr);
    QStringList ranges, fmins, units;
    ASSERT_TRUE(Run(dlg, [&](CBumpTestDlg& d) {
        CPropLB* list = d.GetList();
        // The lists are read before anything is changed, so they show what a fresh dialog offers.
        ranges = Choices(list, RangeLabel(k220::UnitHz));
        fmins = Choices(list, FminLabel(k220::UnitHz));
        units = Choices(list, g_strCommon.Unit);
        TypeName(d, QStringLiteral("P"));
        Type(list, FminLabel(k220::UnitHz), g_strCommon.None);
        Type(list, g_strCommon.Dimension, QStringLiteral("3D"));
        Ok(d);
    }));
    // The choice None is handed out as 0 Hz.
    EXPECT_EQ(dlg.GetMinFreqHz(), 0);
    // The dimension codes in these tests are 3 for the untouched row, 4 for 2D and 5 for 3D.
    EXPECT_EQ(dlg.GetDimensionKind(), 5);
    EXPECT_EQ(fmins, (QStringList{"< None >", "1", "2", "5", "10"}));
    ASSERT_EQ(ranges.size(), 12);
    EXPECT_EQ(ranges.front(), "25");
    // The list shows large numbers with grouped digits, so the expected text comes from the same
    // formatter and not from a literal.
    EXPECT_EQ(ranges.back(), FormatIntGrouped(90000));
    EXPECT_EQ(units, (QStringList{"g", QString::fromUtf8("m/s\u00B2"), "mm/s", "m/s", "ips",
                                  QString::fromUtf8("\u00B5m"), "in", "mil", "V", "mV"}));

    // A new dialog, so the choices made in the first cannot carry over to the 5 Hz, 2D and mil
    // case.
    CBumpTestDlg second(nullptr, nullptr);
    ASSERT_TRUE(Run(second, [&](CBumpTestDlg& d) {
        TypeName(d, QStringLiteral("P"));
        Type(d.GetList(), FminLabel(k220::UnitHz), QStringLiteral("5"));
        Type(d.GetList(), g_strCommon.Dimension, QStringLiteral("2D"));
        Type(d.GetList(), g_strCommon.Unit, QStringLiteral("mil"));
        Ok(d);
    }));
    EXPECT_EQ(second.GetMinFreqHz(), 5);
    EXPECT_EQ(second.GetDimensionKind(), 4);
    EXPECT_TRUE(k220::UnitsEqual(second.GetUnit(), (k220::PhysicalUnit{36, 4, 4, {}, 0})));
}

TEST_F(BumpTestDlgTest, CpmOptionsAreHandedOutInHz) {
    // CPM holds only while the dialog is being made. That the rows below still carry CPM labels
    // shows the dialog keeps its own copy of the unit.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CBumpTestDlg dlg(nullptr, nullptr);
    // The unit is taken when the dialog is made.
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    QStringList ranges;
    QString fmin, range;
    ASSERT_TRUE(Run(dlg, [&](CBumpTestDlg& d) {
        CPropLB* list = d.GetList();
        ranges = Choices(list, RangeLabel(k220::UnitCpm));
        fmin = Text(list, FminLabel(k220::UnitCpm));
        range = Text(list, RangeLabel(k220::UnitCpm));
        TypeName(d, QStringLiteral("P"));
        // These are the values the rows already show. Choosing them again checks that grouped CPM
        // text is read back and still gives the default 400 and 10 Hz.
        Type(list, RangeLabel(k220::UnitCpm), FormatIntGrouped(24000));
        Type(list, FminLabel(k220::UnitCpm), FormatIntGrouped(600));
        Ok(d);
    }));
    EXPECT_EQ(fmin, FormatIntGrouped(600));
    EXPECT_EQ(range, FormatIntGrouped(24000));
    ASSERT_EQ(ranges.size(), 12);
    // One hertz is 60 CPM: the list's ends 25 and 90000 Hz become 1500 and 5400000, and 24000 CPM
    // is handed out as 400 Hz.
    EXPECT_EQ(ranges.front(), FormatIntGrouped(1500));
    EXPECT_EQ(ranges.back(), FormatIntGrouped(5400000));
    EXPECT_EQ(dlg.GetRangeHz(), 400);
    EXPECT_EQ(dlg.GetMinFreqHz(), 10);
}

TEST_F(BumpTestDlgTest, HitsOutsideOneToThousandAreRefused) {
    // 1000 is the upper end and still allowed; 0 and 1001 lie just outside. "1x2" must be refused
    // as a whole and not read as 1.
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"1000", false}, {"0", true}, {"1001", true}, {"1x2", true}};
    for (const auto& c : cases) {
        // Each case has its own dialog, so a refused entry falls back to the default 4 and not to
        // the value of the case before.
        CBumpTestDlg dlg(nullptr, nullptr);
        modaltest::BoxSeen seen;
        QString shown;
        Run(dlg, [&](CBumpTestDlg& d) {
            // The answer is set up before typing, because the message box blocks until it is
            // closed.
            modaltest::AnswerNextBox(seen, &d);
            Type(d.GetList(), g_strCommon.Hits, QString::fromLatin1(c.typed));
            paramstest::Settle();
            shown = Text(d.GetList(), g_strCommon.Hits);
        });
        EXPECT_EQ(seen.shown, c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(seen.text, QStringLiteral("Invalid value '%1' <1, 1000>").arg(c.typed));
            EXPECT_EQ(seen.caption, "Error");
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
            EXPECT_EQ(shown, "4");
        } else {
            EXPECT_EQ(shown, "1000");
            // These steps never press OK and Run cancels the dialog, yet the getter gives 1000:
            // the value is taken when the edit ends, not at OK.
            EXPECT_EQ(dlg.GetHits(), 1000);
        }
    }
}

TEST_F(BumpTestDlgTest, EmptyNameIsRefusedAndBlanksAreTaken) {
    CBumpTestDlg dlg(nullptr, nullptr);
    modaltest::BoxSeen seen;
    bool editorAgain = false, stillOpen = false, editorAtStart = false;
    QImage picture;
    const bool ok = Run(dlg, [&](CBumpTestDlg& d) {
        CPropLB* list = d.GetList();
        paramstest::Settle();
        // The row's editor object is kept to ask later whether its line is open: once at the start
        // and once after the refusal.
        auto* nameEditor = dynamic_cast<CPropEdit*>(list->Rows()[0]->editors.front());
        editorAtStart = nameEditor && nameEditor->Editor();
        TypeName(d, QString());
        // Grabbed after the empty name has closed the editor, so the first row is painted without
        // an open line over it.
        picture = d.grab().toImage();
        modaltest::AnswerNextBox(seen, &d);
        Ok(d);
        paramstest::Settle();
        // Read inside the steps, because after Run the dialog is closed in either case.
        stillOpen = d.isVisible();
        editorAgain = nameEditor && nameEditor->Editor();
        // Three blanks count as a name and come back untrimmed; only an empty text is refused.
        TypeName(d, QStringLiteral("   "));
        Ok(d);
    });
    EXPECT_TRUE(editorAtStart);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Please enter name");
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(editorAgain);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dlg.GetName(), "   ");

    graphwnd_test::SaveArtefact(picture, QStringLiteral("bump-test.png"));
    // The list has no header: its first row starts at the list's top, where the "Name" label
    // paints dark text in the label column.
    CPropLB* list = dlg.GetList();
    EXPECT_TRUE(list->isHeaderHidden());
    // The picture is of the whole dialog while visualRect counts from the list's viewport, so this
    // offset has to be added to each row position.
    const QPoint origin = list->viewport()->mapTo(&dlg, QPoint(0, 0));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    int dark = 0;
    // Skips the first 2 pixels at the list's edge and stays within the left 60, so text of the
    // value column further right is not counted.
    for (int x = origin.x() + 2; x < origin.x() + 60; ++x)
        for (int y = origin.y() + row.top(); y < origin.y() + row.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < 100)
                ++dark;
    // A blank row would give no dark pixels; a handful is enough to tell that a label is there,
    // whatever the font.
    EXPECT_GT(dark, 5);
}

} // namespace
