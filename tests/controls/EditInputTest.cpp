// The generic input dialogs driven through their controls: the length cut of CEditInput, the
// number prompt's grouped text, its refusal and repeated question, the digits-only typing,
// the combo choice's preselection and the vacuum mode written to a real database file.
#include "controls/EditInput.h"
#include "controls/VacuumModeDlg.h"

#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "database/sqlite/DB_SQLite.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_EDIT = 1023;
constexpr int IDC_COMBO = 1827;
constexpr int kModeIds[] = {1265, 1266, 1564};

class EditInputTest : public ::testing::Test {
protected:
    ScopedRegionalSettings m_english{EnglishSettings()};
};

} // namespace

TEST_F(EditInputTest, PastedTextIsCutToTheMaximumWithTheCaretAtTheEnd) {
    QString text = "keep";
    QString shown, caption;
    int caret = -1;
    ModalSequence steps({[&](QWidget* modal) {
        SaveArtefact(modal, "CEditInput");
        caption = modal->windowTitle();
        PasteInto(modal, IDC_EDIT, "abcdefghijklmn");
        shown = Item<QLineEdit>(modal, IDC_EDIT)->text();
        caret = Item<QLineEdit>(modal, IDC_EDIT)->cursorPosition();
        ClickButton(modal, IDCANCEL);
    }});
    EXPECT_FALSE(PromptForText(nullptr, "Name", text, 10));
    EXPECT_EQ(caption, "Name");
    EXPECT_EQ(shown, "abcdefghij");
    EXPECT_EQ(caret, 10);
    EXPECT_EQ(text, "keep");

    ModalSequence again({[&](QWidget* modal) {
        TypeInto(modal, IDC_EDIT, "Line 2");
        ClickButton(modal, IDOK);
    }});
    EXPECT_TRUE(PromptForText(nullptr, "Name", text, 10));
    EXPECT_EQ(text, "Line 2");
}

TEST_F(EditInputTest, NumberPromptShowsTheValueGroupedAndTakesIt) {
    uint32_t value = 2500000;
    QString shown;
    ModalSequence steps({[&](QWidget* modal) {
        shown = Item<QLineEdit>(modal, IDC_EDIT)->text();
        ClickButton(modal, IDOK);
    }});
    EXPECT_TRUE(PromptForNumber(nullptr, "Count", value));
    EXPECT_EQ(shown, "2,500,000");
    EXPECT_EQ(value, 2500000u);
}

TEST_F(EditInputTest, NumberPromptAsksAgainAfterTextThatIsNoNumber) {
    struct Case {
        const char* name;
        const char* pasted;
        bool thenCancel;
    };
    for (const Case& c : {Case{"letters, then 42", "12x", false}, Case{"letters, then Cancel", "12x", true},
                          Case{"a negative number, then 42", "-3", false}}) {
        SCOPED_TRACE(c.name);
        uint32_t value = 7;
        BoxSeen box;
        QString reopened;
        ModalSequence steps({[&](QWidget* modal) {
                                 PasteInto(modal, IDC_EDIT, c.pasted);
                                 ClickButton(modal, IDOK);
                             },
                             AnswerBox(box),
                             [&](QWidget* modal) {
                                 reopened = Item<QLineEdit>(modal, IDC_EDIT)->text();
                                 if (c.thenCancel) {
                                     ClickButton(modal, IDCANCEL);
                                     return;
                                 }
                                 TypeInto(modal, IDC_EDIT, "42");
                                 ClickButton(modal, IDOK);
                             }});
        const bool taken = PromptForNumber(nullptr, "Count", value);
        EXPECT_EQ(steps.Done(), 3u);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, QString("'%1' is not a valid input").arg(c.pasted));
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(reopened, c.pasted);
        EXPECT_EQ(taken, !c.thenCancel);
        EXPECT_EQ(value, c.thenCancel ? 7u : 42u);
    }
}

TEST_F(EditInputTest, NumberOnlyBoxTakesTypedDigitsButNoLetters) {
    CEditInput dialog("Count", "2,500,000", 10, true);
    QString afterLetter, afterDigit;
    RunDriven(dialog, [&](QWidget* modal) {
        auto* edit = Item<QLineEdit>(modal, IDC_EDIT);
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_A);
        afterLetter = edit->text();
        QTest::keyClick(edit, Qt::Key_7);
        afterDigit = edit->text();
        QTest::keyClick(edit, Qt::Key_Backspace);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(afterLetter, "2,500,000");
    EXPECT_EQ(afterDigit, "2,500,0007");
    EXPECT_EQ(dialog.m_Text, "2,500,000");
}

TEST_F(EditInputTest, ComboChoiceSearchesOnFromTheSecondEntry) {
    struct Case {
        QStringList choices;
        int index;
        const char* result;
    };
    const Case cases[] = {
        {{"A", "AB"}, 1, "AB"},
        {{"Pump", "Fan", "pump 2"}, 2, "pump 2"},
        {{"Pump", "Fan"}, 0, "Pump"},
        {{}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices.join(",").toStdString());
        QString chosen = "old";
        int index = -2;
        ModalSequence steps({[&](QWidget* modal) {
            if (c.index == 1)
                SaveArtefact(modal, "CComboInput");
            index = Item<QComboBox>(modal, IDC_COMBO)->currentIndex();
            ClickButton(modal, IDOK);
        }});
        EXPECT_TRUE(PromptForChoice(nullptr, "Choice", c.choices, chosen));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(chosen, c.result);
    }
}

namespace {

QString AutoVacuumOf(const QString& path) {
    QProcess tool;
    tool.start("sqlite3", {path, "PRAGMA auto_vacuum;"});
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

int CheckedMode(QWidget* modal) {
    for (int i = 0; i < 3; ++i)
        if (Item<QRadioButton>(modal, kModeIds[i])->isChecked())
            return i;
    return -1;
}

} // namespace

TEST_F(EditInputTest, VacuumModeIsReadFromTheFileAndWrittenToIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Plant.vxb");
    {
        std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt("Plant", path));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Connect(nullptr, nullptr));
        const int mode = db->GetAutoVacuumMode();
        ASSERT_GE(mode, 0);
        ASSERT_NE(mode, 1);
        VacuumModeDlg dialog(db.get());
        int checked = -2;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            SaveArtefact(modal, "VacuumModeDlg");
            checked = CheckedMode(modal);
            modaltest::ClickIndicator(Item<QRadioButton>(modal, kModeIds[1]));
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(checked, mode);
        EXPECT_EQ(result, IDOK);
    }
    EXPECT_EQ(AutoVacuumOf(path), "1");

    // Opened again, the file's mode is the one checked.
    DB_SQLite db("Plant", nullptr);
    ASSERT_TRUE(db.SetDatabaseFile(path));
    ASSERT_TRUE(db.Connect(nullptr, nullptr));
    VacuumModeDlg again(&db);
    int checked = -2;
    RunDriven(again, [&](QWidget* modal) {
        checked = CheckedMode(modal);
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_EQ(checked, 1);
}

TEST_F(EditInputTest, VacuumModeWithoutDatabaseOnlyCloses) {
    VacuumModeDlg dialog(nullptr);
    std::vector<bool> enabled;
    int checked = -2;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        for (int id : kModeIds)
            enabled.push_back(Item<QRadioButton>(modal, id)->isEnabled());
        checked = CheckedMode(modal);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(checked, -1);
    EXPECT_EQ(result, IDOK);
}
