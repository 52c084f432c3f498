// The data cell dialog's bands page, driven through its grid and buttons: own and inherited
// rows, switching bands off, deleting, adding, renaming, the page check, what OK writes into
// the cell (read back after reopening) and the template's bands.
#include "CellBandPagesSupport.h"
#include "core/texts/StrBands.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/CellSubType.h"
#include "model/tree/TreePaths.h"

namespace {

using namespace cellbands_test;

// Drives the real bands page inside the real dialog. A typical test stores a spectrum cell under
// P2, often with bands on the branch as well, opens the dialog on the page, acts through the grid
// or the buttons and compares the rows' text. Where storing matters, it presses OK, reads the
// page's line in the program log and looks at the cell again after reopening the file. Answers to
// modal boxes are set up before the action that opens the box. Row numbers count from 0 in the
// order shown, so they depend on the band names chosen.
class CellBandsPage : public BandPagesFixture {};

TEST_F(CellBandsPage, InheritedBandsShowTheirBranchAndCannotBeDeletedOrRenamed) {
    // Upper is given first, so the expected Lower, Upper proves that the page orders the rows by
    // name and not as the branch holds them.
    GiveBranchBands(P2(), MakeBands({{"Upper", 300, 400}, {"Lower", 10, 20}}));
    CDataCell* cell = Spectrum(P2(), "S", {});
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Names(page), QStringList({"Lower", "Upper"}));
    const QString path = GetTreeItemPath(P2(), true);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Text(page, row, ColInherited), path);
        EXPECT_EQ(Text(page, row, ColUsed), "x");
        // The 0 marks an inherited row but does not make it dead: the next test still switches
        // such a band off through its Used cell.
        EXPECT_EQ(page->GetGrid()->GetRowItem(row)->m_enabled, 0);
    }
    // Selected, the rows leave Delete disabled; a double click asks for no name and the name
    // cell opens no editor.
    ClickRow(page, 0);
    ClickRow(page, 1, Qt::ControlModifier);
    EXPECT_EQ(page->GetGrid()->GetSelectedRowsInView().size(), 2u);
    EXPECT_FALSE(Button(BandsPage(*dlg), CellBands::IDC_DELETE)->isEnabled());
    QTest::mouseDClick(page->GetGrid()->viewport(), Qt::LeftButton, {},
                       gridtest::CentreOf(gridtest::Cell(page->GetGrid(), 0, ColInherited)));
    gridtest::Settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    gridtest::ClickCell(page->GetGrid(), 0, ColName);
    gridtest::Settle();
    EXPECT_EQ(gridtest::OpenEditor<QLineEdit>(page->GetGrid()), nullptr);
    // The disabled button cannot be clicked, so the handler is called directly: it must leave
    // inherited rows alone by itself.
    page->OnDelete();
    EXPECT_EQ(page->GetGrid()->GetItemCount(), 2);
}

// Switching an inherited band off is stored in the cell as the band's guid followed by a
// semicolon, and switching it on again empties that text. The cell's own band list must come
// through both saves untouched.
TEST_F(CellBandsPage, SwitchingAnInheritedBandOffAndOnWritesOnlyTheIgnoredText) {
    auto branchBands = MakeBands({{"Upper", 300, 400}, {"Lower", 10, 20}});
    // Each band gets a new guid, so the expected text has to be built from this one. Index 0 is
    // Upper because the vector keeps the given order; in the grid the same band is row 2, after
    // Lower and Own.
    const QString upper = branchBands[0]->guid;
    GiveBranchBands(P2(), branchBands);
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"Own", 1, 2}}));
    const int32_t id = cell->GetId();
    const struct {
        const char* step;
        QString ignored;
    } steps[] = {{"off", upper + ";"}, {"on again", QString()}};
    // The steps depend on their order: the same click switches the band off in the first pass and
    // on in the second, which starts from what the first one saved.
    for (const auto& step : steps) {
        // SaveLine returns the first matching line, so without clearing the log the second pass
        // would read the line of the first.
        ClearProgramLog();
        auto dlg = ShowOn(cell, CellPageKind::Bands);
        CellBands* page = BandsPage(*dlg);
        ASSERT_EQ(Names(page), QStringList({"Lower", "Own", "Upper"})) << step.step;
        gridtest::ClickCell(page->GetGrid(), 2, ColUsed);
        gridtest::Settle();
        PressOk(*dlg);
        EXPECT_EQ(SaveLine("m_bandsDlg"), "m_bandsDlg (0)") << step.step;
        // The next pass opens its dialog on the cell found after reopening, not on the pointer
        // from before.
        cell = ReadBack(id);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetIgnoredInheritedBands(), step.ignored) << step.step;
        const auto own = OwnBands(cell);
        ASSERT_EQ(own.size(), 1u) << step.step;
        EXPECT_EQ(own[0]->name, "Own");
    }
}

TEST_F(CellBandsPage, SwitchingOffABandThatAPackUsesAsksFirst) {
    auto bands = MakeBands({{"Own", 1, 2}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The pack refers to the band by guid, and this link is what makes the page ask. One limit
    // value gives two zones, so MakePack adds the state twice.
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    // No has to come first: it leaves the band ticked, so the second click is an uncheck again and
    // asks again. After a Yes the next click would tick the band, which shows no box.
    const struct {
        QMessageBox::StandardButton answer;
        const char* ticked;
    } cases[] = {{QMessageBox::No, "x"}, {QMessageBox::Yes, "-"}};
    for (const auto& c : cases) {
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr, c.answer);
        gridtest::ClickCell(page->GetGrid(), 0, ColUsed);
        gridtest::Settle();
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text,
                  "The limit values are defined for this band. Do you really want to uncheck this band?");
        EXPECT_EQ(seen.caption, "Warning");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(Text(page, 0, ColUsed), c.ticked);
    }
    // Ticking it again asks nothing.
    gridtest::ClickCell(page->GetGrid(), 0, ColUsed);
    gridtest::Settle();
    EXPECT_EQ(Text(page, 0, ColUsed), "x");
}

TEST_F(CellBandsPage, DeleteTakesOnlyOwnBandsThatNoPackUses) {
    GiveBranchBands(P2(), MakeBands({{"Alpha", 300, 400}}));
    auto bands = MakeBands({{"Band 1", 1, 2}, {"Band 2", 3, 4}, {"Band 3", 5, 6}});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack("P", bands[0]->guid, k220::UnitMmPerS, {1.0}, firstLevel));
    CDataCell* cell = Spectrum(P2(), "S", bands, std::move(packs));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    ASSERT_NE(LimitsPage(*dlg), nullptr);
    ASSERT_EQ(Names(page), QStringList({"Alpha", "Band 1", "Band 2", "Band 3"}));
    // Alpha (inherited), Band 1 (used by the pack) and Band 2 selected; the Delete key.
    ClickRow(page, 0);
    ClickRow(page, 1, Qt::ControlModifier);
    ClickRow(page, 2, Qt::ControlModifier);
    // One own band among the selected rows is enough to enable Delete, even with an inherited row
    // selected too.
    EXPECT_TRUE(Button(BandsPage(*dlg), CellBands::IDC_DELETE)->isEnabled());
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    QTest::keyClick(page->GetGrid(), Qt::Key_Delete);
    gridtest::Settle();
    EXPECT_TRUE(seen.shown);
    // The catalogue's own text: a language file turns its markers into line feeds.
    EXPECT_EQ(seen.text, g_strBands.Msg_CantDelBndIsUsed + "Band 1\n");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    // The three selected rows fare differently: Band 2 goes, Band 1 stays and is named in the box,
    // and Alpha stays without being mentioned there.
    EXPECT_EQ(Names(page), QStringList({"Alpha", "Band 1", "Band 3"}));
    EXPECT_TRUE(page->GetGrid()->GetSelectedRowsInView().empty());
    EXPECT_FALSE(Button(BandsPage(*dlg), CellBands::IDC_DELETE)->isEnabled());
    PressOk(*dlg);
    // Two own bands remain but the line reads 1, so the number is not a count of the bands stored.
    EXPECT_EQ(SaveLine("m_bandsDlg"), "m_bandsDlg (1)");
    QStringList stored;
    for (const auto& band : OwnBands(ReadBack(id)))
        stored << band->name;
    EXPECT_EQ(stored, QStringList({"Band 1", "Band 3"}));
}

// The proposal is one above the highest number in use: with Band 1 and Band 7 it is Band 8, the
// gap between them is not filled, and Other does not count. Without bands it starts at Band 1.
TEST_F(CellBandsPage, AddProposesTheNextBandNumber) {
    const struct {
        std::vector<BandSpec> bands;
        const char* proposed;
    } cases[] = {
        {{{"Band 1"}, {"Band 7"}, {"Other"}}, "Band 8"},
        {{}, "Band 1"},
    };
    for (const auto& c : cases) {
        CDataCell* cell = Spectrum(P2(), "S", MakeBands(c.bands));
        auto dlg = ShowOn(cell, CellPageKind::Bands);
        CellBands* page = BandsPage(*dlg);
        QString proposed;
        // With a null text the helper notes the proposed name and presses Cancel.
        AnswerText(&proposed, nullptr);
        Click(BandsPage(*dlg), CellBands::IDC_ADD);
        EXPECT_EQ(proposed, c.proposed);
        // Cancel adds nothing.
        EXPECT_EQ(page->GetGrid()->GetItemCount(), int(c.bands.size()));
    }
}

TEST_F(CellBandsPage, AddedBandGoesInByNameWithoutCaseAndIsStored) {
    // Set before the dialog opens, because the added band takes its unit from this setting: code 4
    // is expected below, where MakeBand would give 1. SetUp returns the setting to Hz for the next
    // test.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"Beta", 1, 2}, {"Gamma", 3, 4}}));
    const int32_t id = cell->GetId();
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    AnswerText(nullptr, "alpha");
    Click(BandsPage(*dlg), CellBands::IDC_ADD);
    // By code units alpha would come last, as a is 97 and B is 66; it lands first because an added
    // name is compared without case.
    ASSERT_EQ(Names(page), QStringList({"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(page->GetGrid()->GetSelectedRowsInView(), std::vector<int>({0}));
    EXPECT_EQ(Text(page, 0, ColMin), "100");
    EXPECT_EQ(Text(page, 0, ColMax), "200");
    EXPECT_EQ(Text(page, 0, ColDetect), "RMS");
    EXPECT_EQ(Text(page, 0, ColUnit), GetBandUnitText(4));
    EXPECT_EQ(Text(page, 0, ColInherited), "");
    EXPECT_TRUE(Button(BandsPage(*dlg), CellBands::IDC_DELETE)->isEnabled());
    graphwnd_test::SaveArtefact(dlg->grab().toImage(), QStringLiteral("cell-dialog-bands.png"));
    // The picture: the new row in the selection colour, the rows below in the grid's stripes.
    const QImage rows = gridtest::GrabViewport(page->GetGrid());
    // Probes three pixels from the cell's right edge at half height. The Inherited From text of an
    // own band is empty, so the pixel shows the background and not a letter.
    const auto background = [&](int row) {
        const platform::ui::RECT r = gridtest::Cell(page->GetGrid(), row, ColInherited);
        return rows.pixelColor(r.right - 3, (r.top + r.bottom) / 2);
    };
    EXPECT_EQ(background(0),
              platform::ui::ColorFromRef(platform::ui::GetSysColor(platform::ui::COLOR_HIGHLIGHT)));
    EXPECT_EQ(background(1), QColor(Qt::white));
    EXPECT_EQ(background(2), QColor(255, 250, 205));
    PressOk(*dlg);
    const auto own = OwnBands(ReadBack(id));
    ASSERT_EQ(own.size(), 3u);
    // Looked up by name, so the test does not depend on the order in which the bands are stored.
    const auto added = std::find_if(own.begin(), own.end(), [](const auto& b) { return b->name == "alpha"; });
    ASSERT_NE(added, own.end());
    EXPECT_EQ((*added)->min, 100.0);
    EXPECT_EQ((*added)->max, 200.0);
    EXPECT_EQ((*added)->detectTp, 1);
    EXPECT_EQ((*added)->unit, 4);
    EXPECT_EQ((*added)->ignore, 0);
    // 36 characters are 32 hex digits and four hyphens, so the guid is stored without braces.
    EXPECT_EQ((*added)->guid.size(), 36);
}

// Two orders meet here. Opening the page sorts by code units: A is 65, Z is 90 and b is 98, so
// beta comes last. An added name is compared in lower case and goes before the first greater one:
// b is above alpha and below zulu, so it takes row 1. The other rows keep their order, and the
// list as a whole then follows neither rule.
TEST_F(CellBandsPage, RowsGoByCodeUnitsAndAddedOnesByLowerCase) {
    GiveBranchBands(P2(), MakeBands({{"beta", 300, 400}}));
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"Zulu", 1, 2}, {"Alpha", 3, 4}}));
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    EXPECT_EQ(Names(page), QStringList({"Alpha", "Zulu", "beta"}));
    AnswerText(nullptr, "b");
    Click(BandsPage(*dlg), CellBands::IDC_ADD);
    EXPECT_EQ(Names(page), QStringList({"Alpha", "b", "Zulu", "beta"}));
}

TEST_F(CellBandsPage, InconsistentLimitsKeepTheUserOnThePage) {
    // A has 10 above 5 and B has 5 on both sides, so each gives its own line in the warning; C
    // with 1 and 2 is in order and must not appear.
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"A", 10, 5}, {"B", 5, 5}, {"C", 1, 2}}));
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    CellSpecAbsLimits* limits = LimitsPage(*dlg);
    ASSERT_NE(limits, nullptr);
    const QString expected = "A - minimum is higher than maximum\nB - minimum is equal to the maximum\n";
    // Neither another tab nor OK leaves it.
    for (const char* way : {"tab", "OK"}) {
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr);
        if (std::string(way) == "tab")
            ShowPage(*dlg, limits);
        else
            PressOk(*dlg);
        gridtest::Settle();
        EXPECT_TRUE(seen.shown) << way;
        EXPECT_EQ(seen.text, expected) << way;
        EXPECT_EQ(seen.caption, "Warning") << way;
        EXPECT_EQ(dlg->GetTabs()->GetCurrentPage(), page) << way;
        EXPECT_TRUE(dlg->isVisible()) << way;
    }
    // The refused OK must stop before the save, so the progress runner has not been started.
    EXPECT_EQ(runner.runs, 0);
}

TEST_F(CellBandsPage, RenameTakesTheNameOnlyOnOk) {
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"Old", 1, 2}}));
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    const struct {
        const char* typed; // null: Cancel
        const char* name;
    } cases[] = {{nullptr, "Old"}, {"New", "New"}};
    // Both passes expect Old as the proposed name: the first is cancelled, so the second still
    // starts from the unchanged name.
    for (const auto& c : cases) {
        QString shown;
        AnswerText(&shown, c.typed);
        ClickRow(page, 0);
        QTest::mouseDClick(page->GetGrid()->viewport(), Qt::LeftButton, {},
                           gridtest::CentreOf(gridtest::Cell(page->GetGrid(), 0, ColInherited)));
        gridtest::Settle();
        EXPECT_EQ(shown, "Old");
        EXPECT_EQ(Text(page, 0, ColName), c.name);
    }
}

// A limit beyond the page's range is cut to 9000000 when the page loads. That counts as a change,
// so OK writes the bands although the user touched nothing, while a maximum of 200 leaves the line
// at 0.
TEST_F(CellBandsPage, UnchangedBandsAreNotWrittenUnlessALimitLiesOutsideTheRange) {
    const struct {
        double max;
        const char* line;
        double stored;
    } cases[] = {{200, "m_bandsDlg (0)", 200}, {DBL_MAX, "m_bandsDlg (1)", 9000000}};
    for (const auto& c : cases) {
        ClearProgramLog();
        CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"A", 100, c.max}}));
        const int32_t id = cell->GetId();
        auto dlg = ShowOn(cell, CellPageKind::Bands);
        // Checked before OK, so the cut value is already in the grid. QString::number writes
        // 9000000 as 9e+06, and the cell's text must have the same form.
        EXPECT_EQ(Text(BandsPage(*dlg), 0, ColMax), QString::number(c.stored));
        PressOk(*dlg);
        dlg.reset();
        EXPECT_EQ(SaveLine("m_bandsDlg"), c.line);
        const auto own = OwnBands(ReadBack(id));
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0]->max, c.stored);
    }
}

TEST_F(CellBandsPage, TemplateBandsReplaceEveryRowAndOnlyOwnBandsAreWritten) {
    GiveBranchBands(P2(), MakeBands({{"Inherited", 300, 400}}));
    // Detect type 7 and unit 3 differ from the BandSpec defaults of 1, so values lost on the way
    // through the template would show.
    CDataCell* cell = Spectrum(P2(), "S", MakeBands({{"Mine", 1, 2, 7, 3}}));
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    ASSERT_EQ(Names(page), QStringList({"Inherited", "Mine"}));

    XmlSubtypePar written;
    page->WriteTemplate(written);
    // Goes through the text form and back, so the check covers what the XML carries and not just
    // the object in memory.
    const QString text = written.ToText();
    XmlSubtypePar read;
    read.FromText(text);
    ASSERT_EQ(read.Bands->BandVect.GetCount(), 1);
    EXPECT_EQ(read.Bands->BandVect.GetAt(0)->name, "Mine");
    EXPECT_EQ(read.Bands->BandVect.GetAt(0)->detectTp, 7);
    EXPECT_EQ(read.Bands->BandVect.GetAt(0)->unit, 3);

    XmlSubtypePar other;
    // Add takes a raw pointer, so the unique_ptr must give the band up; otherwise it would be
    // destroyed at the end of the statement.
    other.Bands->BandVect.Add(MakeBand({"T2", 5, 6}).release());
    // The last 1 is the ignore flag, which is why T1 shows up unticked below.
    other.Bands->BandVect.Add(MakeBand({"T1", 7, 8, 1, 1, 1}).release());
    page->ReadTemplate(other);
    // The rows keep the template's order, T2 before T1, with no sorting by name, and the inherited
    // row is gone as well.
    EXPECT_EQ(Names(page), QStringList({"T2", "T1"}));
    EXPECT_EQ(Text(page, 0, ColUsed), "x");
    EXPECT_EQ(Text(page, 1, ColUsed), "-");
    EXPECT_FALSE(page->LoadFromTemplate(nullptr));
    EXPECT_FALSE(page->WriteToTemplate(nullptr));
}

TEST_F(CellBandsPage, LimitsPageServicesReadTheGrid) {
    GiveBranchBands(P2(), MakeBands({{"Inherited", 300, 400}}));
    // Line carries detect type 7 for the lookup below; Off has its ignore flag set, so its row is
    // unticked.
    auto own = MakeBands({{"Line", 1, 2, 7}, {"Off", 3, 4, 1, 1, 1}});
    const QString line = own[0]->guid;
    CDataCell* cell = Spectrum(P2(), "S", own);
    auto dlg = ShowOn(cell, CellPageKind::Bands);
    CellBands* page = BandsPage(*dlg);
    std::vector<BandNameGuid> used, all;
    // With false the list leaves out unticked bands, so Off is missing; with true it holds every
    // row. Inherited bands are in both.
    page->GetBandNames(used, false);
    page->GetBandList(all, true);
    const auto names = [](const std::vector<BandNameGuid>& list) {
        QStringList out;
        for (const auto& [name, guid] : list)
            out << name;
        return out;
    };
    EXPECT_EQ(names(used), QStringList({"Inherited", "Line"}));
    EXPECT_EQ(names(all), QStringList({"Inherited", "Line", "Off"}));
    EXPECT_EQ(page->GetBandDetectType(line), 7);
    // Turns the guid into the other case, whichever it was made in. The lookup minds case, so it
    // finds no band and returns 0.
    EXPECT_EQ(page->GetBandDetectType(line.toLower() == line ? line.toUpper() : line.toLower()), 0);
    EXPECT_NE(CellBands::FindRowItem(page->GetGrid()->GetRowItem(0), "Detect Type"), nullptr);
    // The name differs from the item's only in case and finds nothing, so callers must spell it
    // exactly.
    EXPECT_EQ(CellBands::FindRowItemByName(page->GetGrid()->GetRowItem(0), "detect type"), nullptr);
}

} // namespace
