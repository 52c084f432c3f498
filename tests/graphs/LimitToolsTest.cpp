// The graphical limit editors on a real file's alarm states: zones and markers as the values
// divide them (probed in the picture), adding by click with the state preselection, the order
// rule of editing, deleting and the merged zone's state, the displayed precision of saved
// values, the disabled editor, and a pack saved into a cell and read back after reopening.
#include "LimitEditorSupport.h"

#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "model/cells/DataCell.h"

#include <QMessageBox>

using namespace limittest;
using platform::ui::POINT;

namespace {

// The plus at the zone's centre, the circle's left edge 6 pixels beside it, background between.
void ExpectZoneSymbols(const QImage& picture, std::initializer_list<int> centres, QColor ink,
                       QColor background) {
    for (int x : centres) {
        EXPECT_TRUE(NearRgb(picture.pixelColor(x, 25), ink)) << x;
        EXPECT_TRUE(AnyPixelNear(picture, QRect(x - 7, 24, 3, 3), ink)) << x;
        EXPECT_TRUE(SameRgb(picture.pixelColor(x + 3, 22), background)) << x;
    }
}

class LimitsTool : public LimitEditorTest {
protected:
    // The editor over the host's client area 460 x 100.
    std::unique_ptr<CLimitsTool2> Editor(LimitsPack* pack) {
        return std::make_unique<CLimitsTool2>(RECT{10, 10, 470, 110}, pack, m_Db.get(), &host);
    }
    // A click on the upper half of the first zone, answering the value dialog.
    static void AddByClick(CLimitsTool2& editor, const QString& text) {
        AnswerValueDialog(text);
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(4, 4));
    }
};

TEST_F(LimitsTool, OneStateFillsTheWidthAndAValueSplitsItAtTheMiddle) {
    auto pack = Pack({}, {warning});
    auto editor = Editor(pack.get());
    ASSERT_EQ(editor->GetStateBoxes().size(), 1u);
    EXPECT_TRUE(editor->GetMarkers().empty());
    EXPECT_EQ(editor->GetStateBoxes()[0]->geometry(), QRect(0, 50, 460, 50));

    AddByClick(*editor, QStringLiteral("5"));
    ASSERT_EQ(editor->GetMarkers().size(), 1u);
    ASSERT_EQ(editor->GetStateBoxes().size(), 2u);
    EXPECT_EQ(editor->GetStateBoxes()[0]->geometry(), QRect(0, 50, 231, 50));
    EXPECT_EQ(editor->GetStateBoxes()[1]->geometry(), QRect(230, 50, 230, 50));
    CPositionEdit* marker = editor->GetMarkers()[0];
    EXPECT_EQ(marker->GetText(), QStringLiteral("5"));
    EXPECT_EQ(marker->GetAnchor(), (POINT{230, 50}));
    EXPECT_EQ(marker->geometry().bottom() + 1, 50);
    EXPECT_NEAR(marker->geometry().center().x(), 230, 1);
    // The split zone's state, and one more severe for the new upper zone.
    EXPECT_EQ(States(*editor), (std::vector<int>{warning, alert}));
    EXPECT_TRUE(host.notices.empty());

    const QImage picture = SaveEditorPicture(editor.get(), QStringLiteral("LimitsTool2"));
    const GuiDrawSet& set = GetGuiDrawSet();
    // The triangle pointing down onto the boundary: solid just above its tip, 5 pixels wide
    // at its top, nothing beside it.
    EXPECT_TRUE(SameRgb(picture.pixelColor(229, 47), set.clrText));
    EXPECT_TRUE(SameRgb(picture.pixelColor(226, 44), set.clrText));
    EXPECT_TRUE(SameRgb(picture.pixelColor(224, 47), editor->GetBackground()));
    EXPECT_TRUE(SameRgb(picture.pixelColor(229, 49), editor->GetBackground()));
    // Each zone's plus and circle (diameter 12) at its centre in the upper half.
    ExpectZoneSymbols(picture, {115, 345}, set.clrText, editor->GetBackground());
    // The state boxes in their states' colours.
    EXPECT_TRUE(SameRgb(picture.pixelColor(20, 70), platform::ui::ColorFromRef(COLORREF(levels[1].Color))));
    EXPECT_TRUE(SameRgb(picture.pixelColor(250, 70), platform::ui::ColorFromRef(COLORREF(levels[2].Color))));
}

TEST_F(LimitsTool, AValueBetweenTwoGoesBetweenAndItsZoneIsMoreSevere) {
    auto pack = Pack({1, 5}, {ok, ok, danger});
    auto editor = Editor(pack.get());
    AddByClick(*editor, QStringLiteral("3"));
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"1", "3", "5"}));
    EXPECT_EQ(States(*editor), (std::vector<int>{ok, ok, warning, danger}));
    // Above every value the new zone is the last one; nothing is more severe than its
    // split zone, so it starts on the first state.
    AddByClick(*editor, QStringLiteral("9"));
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"1", "3", "5", "9"}));
    EXPECT_EQ(States(*editor), (std::vector<int>{ok, ok, warning, danger, ok}));
    // Below every value, and not a number: 0 in front; added through the context menu.
    QStringList menu;
    ChooseFromNextMenu(QStringLiteral("Add"), &menu);
    AnswerValueDialog(QStringLiteral("x"));
    QTest::mouseClick(editor.get(), Qt::RightButton, {}, QPoint(4, 4));
    QTest::qWait(30);
    EXPECT_EQ(menu, QStringList{"Add"});
    EXPECT_EQ(Texts(*editor).front(), FormatValueText(0.0, 3));
    EXPECT_EQ(States(*editor), (std::vector<int>{ok, warning, ok, warning, danger, ok}));
}

TEST_F(LimitsTool, EqualValuesAreAddedButEditingBreaksNoOrder) {
    auto pack = Pack({2, 4}, {ok, alert, danger});
    auto editor = Editor(pack.get());
    CPositionEdit* first = editor->GetMarkers()[0];
    CPositionEdit* second = editor->GetMarkers()[1];
    AddByClick(*editor, QStringLiteral("4"));
    ASSERT_EQ(editor->GetMarkers().size(), 3u);
    EXPECT_EQ(editor->GetMarkers()[1], second);
    CPositionEdit* added = editor->GetMarkers()[2];
    EXPECT_EQ(added->GetText(), QStringLiteral("4"));
    EXPECT_FALSE(editor->CanPlaceValue(second, 4));
    EXPECT_FALSE(editor->CanPlaceValue(added, 4));

    // Through the marker: 4 for the first of 2, 4 is refused with the warning, 3.9 is taken.
    struct Case {
        const char* typed;
        bool refused;
        const char* shown;
    };
    for (const Case& c : {Case{"4", true, "2"}, Case{"3.9", false, "3.9"}}) {
        modaltest::BoxSeen seen;
        modaltest::ModalSteps steps({[&](QWidget* modal) {
                                         modaltest::Item<QLineEdit>(modal, 1384)->setText(c.typed);
                                         modaltest::PressOk(modal);
                                     },
                                     [&](QWidget* modal) {
                                         auto* box = qobject_cast<QMessageBox*>(modal);
                                         if (!box)
                                             return;
                                         seen = {true, box->text(), box->windowTitle(), box->icon()};
                                         box->buttons().front()->click();
                                     }});
        host.notices.clear();
        QTest::mouseDClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 3));
        EXPECT_EQ(first->GetText(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(seen.shown, c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(seen.text, g_strLimitsPack.Msg_NotSOrtLimits);
            EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
            EXPECT_TRUE(host.notices.empty());
        } else {
            EXPECT_EQ(host.notices, (std::vector<uint32_t>{WM_LIMTOOL_CHANGED}));
        }
    }
}

TEST_F(LimitsTool, DeletingAValueMergesTheZoneAboveIntoTheOneBelow) {
    auto pack = Pack({1, 2, 3}, {ok, alert, danger, ok});
    auto editor = Editor(pack.get());
    CPositionEdit* between = editor->GetMarkers()[1];
    QStringList menu;
    ChooseFromNextMenu(QStringLiteral("Delete"), &menu);
    QTest::mouseClick(between, Qt::RightButton, {}, QPoint(between->width() / 2, 3));
    QTest::qWait(20);
    EXPECT_EQ(menu, (QStringList{"Edit", "Delete"}));
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"1", "3"}));
    EXPECT_EQ(States(*editor), (std::vector<int>{ok, alert, ok}));
    EXPECT_EQ(host.notices, (std::vector<uint32_t>{WM_LIMTOOL_CHANGED}));
    // The boxes again share the width.
    EXPECT_EQ(editor->GetStateBoxes()[2]->geometry(), QRect(306, 50, 154, 50));
}

TEST_F(LimitsTool, DeleteKeyRemovesTheSelectedOrAsksForOne) {
    auto pack = Pack({1, 2, 3}, {ok, alert, danger, ok});
    auto editor = Editor(pack.get());
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    EXPECT_EQ(seen.text, QStringLiteral("Some limit must be selected"));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(host.notices.empty());

    for (int i : {0, 2})
        QTest::mouseClick(editor->GetMarkers()[size_t(i)], Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(host.focusWidget(), editor.get());
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"2"}));
    EXPECT_EQ(States(*editor), (std::vector<int>{ok, danger}));
    EXPECT_EQ(host.notices, (std::vector<uint32_t>{WM_LIMTOOL_CHANGED}));

    // The keypad's plus adds.
    AnswerValueDialog(QStringLiteral("7"));
    QTest::keyClick(editor.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"2", "7"}));
}

TEST_F(LimitsTool, ABoxChoiceReachesTheParentThroughTheEditor) {
    auto pack = Pack({1}, {ok, alert});
    auto editor = Editor(pack.get());
    CColorCombo_v2* box = editor->GetStateBoxes()[0];
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(States(*editor), (std::vector<int>{warning, alert}));
    EXPECT_EQ(host.notices, (std::vector<uint32_t>{WM_LIMTOOL_CHANGED}));
}

TEST_F(LimitsTool, SavedValuesCarryTheDisplayedDigits) {
    g_UserGlobalSettings.ValPrec = 3;
    auto pack = Pack({}, {ok});
    auto editor = Editor(pack.get());
    AddByClick(*editor, QStringLiteral("1.23456789"));
    ASSERT_TRUE(editor->SaveToPack());
    EXPECT_EQ(GetPackLimits(*pack), (std::vector<double>{1.23}));
    EXPECT_EQ(GetPackAlarmIds(*pack), (std::vector<int32_t>{ok, warning}));
}

TEST_F(LimitsTool, ADisabledEditorIgnoresInputAndPaintsGrey) {
    auto pack = Pack({5}, {ok, alert});
    auto editor = Editor(pack.get());
    editor->setEnabled(false);
    for (CColorCombo_v2* box : editor->GetStateBoxes())
        EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(editor->GetMarkers()[0]->isEnabled());

    modaltest::BoxSeen seen;
    QPointer<QTimer> poll = modaltest::WhenModal([&seen](QWidget* modal) {
        seen.shown = true;
        modal->close();
    });
    QTest::mouseClick(editor.get(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    QTest::keyClick(editor.get(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::qWait(30);
    delete poll.data();
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(editor->GetMarkers().size(), 1u);

    const QImage picture = SaveEditorPicture(editor.get(), QStringLiteral("LimitsTool2Disabled"));
    const GuiDrawSet& set = GetGuiDrawSet();
    ASSERT_FALSE(SameRgb(set.clrText, set.clrTextDisabled));
    ExpectZoneSymbols(picture, {115, 345}, set.clrTextDisabled, editor->GetBackground());
    EXPECT_TRUE(SameRgb(picture.pixelColor(229, 47), set.clrTextDisabled));
}

TEST_F(LimitsTool, APackSavedIntoACellReadsBackAfterReopening) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    auto pack = Pack({1.5}, {ok, danger});
    pack->guid = QStringLiteral("pack-1");
    pack->name = QStringLiteral("Absolute");
    auto editor = Editor(pack.get());
    AddByClick(*editor, QStringLiteral("0.5"));
    ASSERT_TRUE(editor->SaveToPack());
    LimPackVect packs;
    packs.limVect.Add(CopyLimitsPack(*pack).release());
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    editor.reset();

    m_Db->CloseDatabase();
    Open();
    CDataCell* reread = m_Db->FindCell(cellId);
    ASSERT_NE(reread, nullptr);
    std::vector<LimitsPackPtr> stored;
    reread->GetLimitPacks(stored, true);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->guid, QStringLiteral("pack-1"));
    EXPECT_EQ(GetPackLimits(*stored[0]), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(GetPackAlarmIds(*stored[0]), (std::vector<int32_t>{ok, warning, danger}));

    // The empty editor takes the stored pack and saves into another.
    CLimitsTool3 loader(RECT{10, 10, 470, 110}, m_Db.get(), &host);
    EXPECT_FALSE(loader.LoadFromPack(nullptr));
    EXPECT_FALSE(loader.SaveToPack(nullptr));
    ASSERT_TRUE(loader.LoadFromPack(stored[0].get()));
    EXPECT_EQ(Texts(loader), (std::vector<QString>{"0.5", "1.5"}));
    LimitsPack copy;
    ASSERT_TRUE(loader.SaveToPack(&copy));
    EXPECT_EQ(GetPackLimits(copy), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(GetPackAlarmIds(copy), (std::vector<int32_t>{ok, warning, danger}));
    CLimitsTool3 withoutDb(RECT{10, 10, 470, 110}, nullptr, &host);
    EXPECT_FALSE(withoutDb.LoadFromPack(stored[0].get()));
}

TEST_F(LimitsTool, APackWithTooFewStatesShowsOnlyTheValuesWithAZone) {
    auto pack = Pack({1, 2, 3}, {ok, alert});
    auto editor = Editor(pack.get());
    // Two zones have one boundary inside and one at the right edge: 3 has none.
    EXPECT_EQ(Texts(*editor), (std::vector<QString>{"1", "2"}));
    ASSERT_TRUE(editor->SaveToPack());
    EXPECT_EQ(GetPackLimits(*pack), (std::vector<double>{1, 2}));
}

} // namespace
