// The quantisation test of the record list in a database window with its tree: the dialog's
// boxes and refusals, the new cell beside the source with its quantised record, and the
// messages that end the command early.
#include "TreeTestSupport.h"

#include "BoxAnswerer.h"
#include "app/dbwindow/LBDataList.h"
#include "app/dbwindow/TestTwfDlg.h"
#include "controls/ControlsTestSupport.h"
#include "controls/ListSelection.h"
#include "controls/MyTree.h"
#include "core/RegionalSettings.h"
#include "core/texts/StrCommon.h"
#include "model/cells/PackedSamples.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace treetest;
using modaltest::Item;

namespace {

// Clears the box and types the text as key events, so the box goes through the same validation and
// signals as with a user; setText would pass by a validator. The edit must be there: a missing one
// fails the assertion and ends only this helper.
void TestTwfDlgType(QWidget* dlg, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(dlg, id);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

class TestTwfDlgTest : public TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CDBChild>::SetUp();
        list = child->GetDataList();
        ASSERT_NE(list, nullptr);
        wave = dynamic_cast<CDataCellTimeType*>(plant.wave);
        ASSERT_NE(wave, nullptr);
        // Two records: the samples 1, -1, 0.5 and -0.001, and a second one.
        const DynSample samples[4] = {{1.f, 0}, {-1.f, 0}, {0.5f, 0}, {-0.001f, 0}};
        // The id is an in and out argument: zero goes in and the stored record's id comes back. It
        // is set to zero again before the second store, so that a second record is made beside the
        // first one.
        int32_t id = 0;
        ASSERT_TRUE(wave->StoreTimeRecordValues(id, MsToFileTime(At(10)), 4, 0.001, 25.0, 3, samples, 0.5f, 7,
                                                0, 0, 0));
        sourceId = id;
        id = 0;
        ASSERT_TRUE(wave->StoreTimeRecordValues(id, MsToFileTime(At(20)), 4, 0.001, 25.0, 3, samples, 0.5f, 7,
                                                0, 0, 0));
        list->SetCell(wave, true);
        ASSERT_EQ(list->GetRows().size(), 2u);
        ExpandAll();
    }
    // The provider is global to the process. It is taken away before the window closes, so the
    // German format set by one case does not reach the next.
    void TearDown() override {
        SetRegionalSettingsProvider({});
        TreeWindowTest<CDBChild>::TearDown();
    }
    // Looks only among the children of the source's own point, so a copy placed elsewhere counts
    // as missing. The source is left out by its pointer and other cells by the "Wave |" start of
    // the name. Null means that no copy was made, which the refusal cases count on.
    CDataCell* NewCell() const {
        for (uint64_t i = 0; i < plant.p1H->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(plant.p1H->GetChild(i));
            if (cell && cell != wave && cell->GetName().startsWith(QStringLiteral("Wave |")))
                return cell;
        }
        return nullptr;
    }

    CLBDataList* list = nullptr;
    CDataCellTimeType* wave = nullptr;
    int32_t sourceId = 0;
};

} // namespace

TEST_F(TestTwfDlgTest, TheDefaultsQuantiseTheRecordIntoANewCellBesideTheSource) {
    // Picks the first of the two records. The stored copy must then hold one record with this
    // time, which shows that the second one was left out.
    list->SelectTime(At(10));
    modaltest::BoxAnswerer answers;
    QStringList texts;
    // Runs while the command waits in its modal dialog. The texts are copied out here because the
    // widgets can be read only while the dialog lives.
    answers.onOther = [&](QWidget* w) {
        for (int id : {CTESTTWFDlgDlg::IDC_SENSITIVITY, CTESTTWFDlgDlg::IDC_RANGE, CTESTTWFDlgDlg::IDC_BITS})
            texts << Item<QLineEdit>(w, id)->text();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Parameters"));
        EXPECT_EQ(Item<QPushButton>(w, platform::ui::IDOK)->text(), QStringLiteral("Run"));
        QStringList labels;
        for (QLabel* label : w->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, (QStringList{"Sensitivity mV / unit", "Range [V]", "Converter [bit]"}));
        const QImage picture = controlstest::SaveArtefact(w, QStringLiteral("twf-test-dialog"));
        // The button's text is drawn: dark pixels inside the button.
        auto* button = Item<QPushButton>(w, platform::ui::IDOK);
        // The inset of 4 pixels keeps the button's frame out of the count, so the dark pixels
        // found are those of its text.
        const QRect r = button->geometry().adjusted(4, 4, -4, -4);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 10);
        modaltest::PressOk(w);
    };
    EXPECT_TRUE(list->TestTimeWaveform());
    EXPECT_EQ(texts, (QStringList{"100", "24", "12"}));
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join(u'|').toStdString();

    CDataCell* copy = NewCell();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Wave | sens 100 mV/unit | range 24000 mV | bits 12"));
    EXPECT_GT(copy->GetId(), 0);
    EXPECT_GE(tree->RowOfItem(copy), 0); // shown in the tree
    // The list still shows the source.
    EXPECT_EQ(list->GetCell(), wave);

    // Read back from the file: one record with the source's header values, 17 steps of
    // 24000 / 4096 mV for a sample of 1, truncated toward zero both ways.
    auto db = TreePlant::Open(plant.path);
    ASSERT_NE(db, nullptr);
    // Depth-first walk with a stack of its own. The cell is matched by id because this second
    // database object has built its own items, and pointers of the window's tree mean nothing in
    // it. Null children may be pushed; they fail the cast and the loop condition below.
    std::vector<I_TreeItem*> open{db->GetTreeRoot()};
    CDataCellTimeType* stored = nullptr;
    while (!open.empty() && !stored) {
        I_TreeItem* item = open.back();
        open.pop_back();
        if (auto* cell = dynamic_cast<CDataCellTimeType*>(item); cell && cell->GetId() == copy->GetId())
            stored = cell;
        for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
            open.push_back(item->GetChild(i));
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), copy->GetName());
    std::vector<DynRecordIndexEntry> index;
    ASSERT_TRUE(stored->CopyRecordIndex(index));
    ASSERT_EQ(index.size(), 1u);
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    ASSERT_TRUE(stored->ReadTimeRecord(index[0].Id, hdr, samples));
    ASSERT_EQ(samples.size(), 4u);
    // A value of 1 is 100 mV. One step is 24000 / 4096 = 5.859375 mV, so 100 mV make 17.07 steps,
    // cut to 17, and 17 steps are 99.609375 mV or 255/256 of a unit. The value 0.5 makes 8.53
    // steps: rounding would give 9, cutting gives 8. All expected values are exact in a float, so
    // plain equality is right.
    EXPECT_EQ(samples[0].value, 255.f / 256.f);
    EXPECT_EQ(samples[1].value, -255.f / 256.f);
    EXPECT_EQ(samples[2].value, 120.f / 256.f); // 8 steps
    EXPECT_EQ(samples[3].value, 0.f);
    EXPECT_DOUBLE_EQ(FileTimeToMs(hdr.Time), At(10));
    EXPECT_EQ(hdr.ItemCount, 4);
    EXPECT_DOUBLE_EQ(hdr.DataStep, 0.001);
    EXPECT_DOUBLE_EQ(hdr.Speed, 25.0);
    EXPECT_EQ(hdr.DC_A, 0.5f);
    EXPECT_EQ(hdr.Instrument, 7);
    EXPECT_EQ(hdr.Avg, 1);
}

TEST_F(TestTwfDlgTest, TheCommandEndsWithItsMessagesBeforeAnyDialog) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const Case cases[] = {
        {"two rows",
         [&] {
             SelectListItems(list, {0, 1});
         },
         QStringLiteral("Please select just one record")},
        {"no row", [&] { ClearListSelection(list); }, QStringLiteral("Please select just one record")},
        {"not a waveform", [&] { list->SetCell(plant.overall, true); },
         QStringLiteral("Not a twf data cell?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the source back before each case, since the last one shows another cell. It must
        // come before the preparation, which sets up the selection or the cell that the case is
        // about.
        list->SetCell(wave, true);
        c.prepare();
        modaltest::BoxAnswerer answers;
        bool dialog = false;
        // A dialog that opens against the expectation is noted and rejected, so the case fails
        // instead of waiting in the modal loop.
        answers.onOther = [&](QWidget* w) {
            dialog = true;
            static_cast<QDialog*>(w)->reject();
        };
        EXPECT_FALSE(list->TestTimeWaveform());
        EXPECT_EQ(answers.Texts(), QStringList{c.message});
        EXPECT_FALSE(dialog);
        EXPECT_EQ(NewCell(), nullptr);
    }
}

TEST_F(TestTwfDlgTest, TheBoxesReadTheUsersDecimalCommaAndRefuseValuesWithoutAStep) {
    SetRegionalSettingsProvider([] { return LocaleRegionalSettings(QLocale(QLocale::German)); });
    {
        CTESTTWFDlgDlg dlg;
        // The comma is the decimal sign here: "1,5" is read as 1.5. The converter's "8,9" is cut
        // to 8, where rounding would give 9. The range is not typed and must come out as its
        // default of 24.
        modaltest::RunModalSteps<CTESTTWFDlgDlg>(dlg, [](CTESTTWFDlgDlg& w) {
            TestTwfDlgType(&w, CTESTTWFDlgDlg::IDC_SENSITIVITY, QStringLiteral("1,5"));
            TestTwfDlgType(&w, CTESTTWFDlgDlg::IDC_BITS, QStringLiteral("8,9"));
            modaltest::PressOk(&w);
        });
        EXPECT_DOUBLE_EQ(dlg.sensitivity, 1.5);
        EXPECT_DOUBLE_EQ(dlg.range, 24.0);
        EXPECT_EQ(dlg.bits, 8);
    }
    struct Case {
        int id;
        QString typed;
        QString label;
    };
    // Each case breaks one box and leaves the others at their defaults, so the label in the
    // message tells which box was refused: zero, a negative value, too many bits and a text that
    // is no number.
    const Case cases[] = {
        {CTESTTWFDlgDlg::IDC_RANGE, QStringLiteral("0"), QStringLiteral("Range [V]")},
        {CTESTTWFDlgDlg::IDC_SENSITIVITY, QStringLiteral("-2"), QStringLiteral("Sensitivity mV / unit")},
        {CTESTTWFDlgDlg::IDC_BITS, QStringLiteral("32"), QStringLiteral("Converter [bit]")},
        {CTESTTWFDlgDlg::IDC_RANGE, QStringLiteral("abc"), QStringLiteral("Range [V]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CTESTTWFDlgDlg dlg;
        modaltest::BoxSeen box;
        bool stillOpen = false;
        QWidget* focused = nullptr;
        QString selected;
        modaltest::RunModalSteps<CTESTTWFDlgDlg>(dlg, [&](CTESTTWFDlgDlg& w) {
            TestTwfDlgType(&w, c.id, c.typed);
            // Armed before OK is pressed, because the message box opens inside that press.
            modaltest::AnswerNextBox(box, &w);
            modaltest::PressOk(&w);
            // Read inside the step, while the dialog is still up. A refusal must leave the faulty
            // box focused with its whole text selected, so that the next key replaces it.
            stillOpen = w.isVisible();
            focused = w.focusWidget();
            selected = Item<QLineEdit>(&w, c.id)->selectedText();
        });
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, FormatString(g_strCommon.InvalidPropertyValue_Fmt, c.typed, c.label));
        EXPECT_EQ(box.caption, g_strCommon.Error);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(focused, Item<QLineEdit>(&dlg, c.id));
        EXPECT_EQ(selected, c.typed);
    }
}
