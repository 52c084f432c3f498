#include "dialogs/EditDelvanDataDlg.h"

#include "controls/ControlsTestSupport.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <cstring>
#include <functional>

using namespace modaltest;

namespace {

constexpr int kChecks[] = {1482, 1737, 1746};
constexpr int kFields[] = {1404, 1405, 1411, 1713, 1714, 1717, 1720, 1722,
                           1724, 1726, 1728, 1738, 1740, 1742, 1744};

// 2024-06-10 14:30:45.678.
double Proposed() {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 6;
    st.wDay = 10;
    st.wHour = 14;
    st.wMinute = 30;
    st.wSecond = 45;
    st.wMilliseconds = 678;
    return SystemTimeToMs(st);
}

DelvanResults Block() {
    DelvanResults block{};
    ResetDelvanValues(block);
    SetDelvanValues(block, 1.25, 0.1, 2.0, 3.0, 0.5, 0.1, 0.6, 0.0);
    block.counter = 7;
    return block;
}

void EditDelvanDataDlgType(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

struct Result {
    int code = 0;
    double time = 0;
    double speed = 0;
    DelvanResults block{};
};

Result RunEditor(EditDelvanData_Dlg& dlg, const std::function<void(QWidget*)>& action) {
    WhenModal(action);
    Result r;
    r.code = dlg.DoModal();
    dlg.GetEditedRecord(r.time, r.speed, r.block);
    return r;
}

} // namespace

// A new record opens with every box checked and every field enabled; OK without changes gives
// the time to the second and the speed as shown, and the block as it came.
TEST(EditDelvanDataDlgTest, NewRecordOpensEnabledAndOkGivesWhatItShows) {
    const DelvanResults block = Block();
    EditDelvanData_Dlg dlg(Proposed(), 12.3456, block, 0);
    const Result r = RunEditor(dlg, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit DELVAN Data"));
        for (int id : kChecks) {
            auto* box = Item<QAbstractButton>(w, id);
            ASSERT_NE(box, nullptr) << id;
            EXPECT_TRUE(box->isChecked()) << id;
        }
        for (int id : kFields) {
            QWidget* field = w->findChild<QWidget*>(QString::number(id));
            ASSERT_NE(field, nullptr) << id;
            EXPECT_TRUE(field->isEnabled()) << id;
        }
        EXPECT_EQ(Item<QDateEdit>(w, 1404)->date(), QDate(2024, 6, 10));
        EXPECT_EQ(Item<QTimeEdit>(w, 1405)->time(), QTime(14, 30, 45));
        EXPECT_EQ(Item<QLineEdit>(w, 1411)->text(), QStringLiteral("12.3"));
        // Typed value fields leave the block alone.
        EditDelvanDataDlgType(Item<QLineEdit>(w, 1713), QStringLiteral("99"));
        EditDelvanDataDlgType(Item<QLineEdit>(w, 1738), QStringLiteral("42"));
        controlstest::SaveArtefact(w, QStringLiteral("638-new-record"));
        PressOk(w);
    });
    ASSERT_EQ(r.code, platform::ui::IDOK);
    EXPECT_EQ(r.time, Proposed() - 678);
    EXPECT_DOUBLE_EQ(r.speed, 12.3);
    EXPECT_EQ(std::memcmp(&r.block, &block, sizeof block), 0);
}

// An unchecked box keeps the proposed value, whatever its field shows; a checked one takes it.
TEST(EditDelvanDataDlgTest, UncheckedBoxesKeepTheProposedValues) {
    struct Case {
        const char* name;
        int uncheck;
        double time;
        double speed;
    };
    const double edited = Proposed() - 678 + 3600000.0; // one hour later, whole seconds
    const Case cases[] = {
        {"speed unchecked", 1746, edited, 12.3456},
        {"date and time unchecked", 1482, Proposed(), 30.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDelvanData_Dlg dlg(Proposed(), 12.3456, Block(), 0);
        const Result r = RunEditor(dlg, [&](QWidget* w) {
            Item<QTimeEdit>(w, 1405)->setTime(QTime(15, 30, 45));
            EditDelvanDataDlgType(Item<QLineEdit>(w, 1411), QStringLiteral("30.5"));
            ClickIndicator(Item<QAbstractButton>(w, c.uncheck));
            const int field = c.uncheck == 1746 ? 1411 : 1405;
            EXPECT_FALSE(w->findChild<QWidget*>(QString::number(field))->isEnabled());
            PressOk(w);
        });
        ASSERT_EQ(r.code, platform::ui::IDOK);
        EXPECT_EQ(r.time, c.time);
        EXPECT_DOUBLE_EQ(r.speed, c.speed);
    }
}

// The record list's constructor: the cell is not used and the flag marks an existing record,
// which opens with the boxes cleared and the fields disabled.
TEST(EditDelvanDataDlgTest, ExistingRecordOpensWithTheBoxesCleared) {
    EditDelvanData_Dlg dlg(nullptr, Proposed(), 24.85, Block(), 1);
    const Result r = RunEditor(dlg, [](QWidget* w) {
        for (int id : kChecks) {
            EXPECT_FALSE(Item<QAbstractButton>(w, id)->isChecked()) << id;
        }
        for (int id : kFields) {
            EXPECT_FALSE(w->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
        }
        controlstest::SaveArtefact(w, QStringLiteral("638-existing-record"));
        PressOk(w);
    });
    ASSERT_EQ(r.code, platform::ui::IDOK);
    EXPECT_EQ(r.time, Proposed());
    EXPECT_DOUBLE_EQ(r.speed, 24.85);
}

// A speed text that is no number is refused with the speed label; the dialog stays open and
// Cancel hands back the proposed values.
TEST(EditDelvanDataDlgTest, SpeedTextThatIsNoNumberIsRefused) {
    for (const char* typed : {"abc", "", "12 Hz"}) {
        SCOPED_TRACE(typed);
        EditDelvanData_Dlg dlg(Proposed(), 12.3456, Block(), 0);
        BoxSeen seen;
        bool stayedOpen = false;
        const Result r = RunEditor(dlg, [&](QWidget* w) {
            EditDelvanDataDlgType(Item<QLineEdit>(w, 1411), QString::fromLatin1(typed));
            AnswerNextBox(seen, w);
            PressOk(w);
            stayedOpen = w->isVisible();
            static_cast<QDialog*>(w)->reject();
        });
        EXPECT_EQ(r.code, platform::ui::IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(seen.text, QStringLiteral("Invalid value Speed [Hz]"));
        EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(r.time, Proposed());
        EXPECT_DOUBLE_EQ(r.speed, 12.3456);
    }
}
