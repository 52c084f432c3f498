/*
 * Opens the data cell dialog on cells of a test database, works its widgets as a user would, and
 * compares pages, texts, settings and cells with fixed expectations. A RecordingPages object is
 * created before the dialog is shown, so that the pages the dialog makes can be asked for by kind
 * afterwards. What those pages are told goes into the fixture's shared log, whose entries give the
 * tests their call counts and call order. Global user settings decide part of the dialog's
 * behaviour, so tests that depend on one set it before showing the dialog. Cells come either from
 * the stored ones by type code or from new ones added under a measuring point.
 */
#include "CellDlgTestSupport.h"

#include "core/CodeTexts.h"
#include "core/StrSection.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/RefSpec.h"
#include "tests/support/LabelsWhole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace celldlg_test;
using K = CellPageKind;

namespace {

class DataCellDlgTest : public CellDlgFixture {
protected:
    // Filled by the names lambda in NameRules. The pointers count only until the next Reopen,
    // after which the cells have to be looked up again.
    std::vector<CDataCell*> dlgCells;
    // The kinds of the pages made, in tab order.
    static std::vector<CellPageKind> Kinds(const RecordingPages& pages) {
        std::vector<CellPageKind> kinds;
        // Empty entries in the page list are skipped, so the result holds only pages that exist
        // and keeps their order.
        for (const RecordingPage* page : pages.pages)
            if (page)
                kinds.push_back(page->kind);
        return kinds;
    }
    // Joins the kind names with one blank, for example "Image Route". Comparing two such strings
    // makes a failed test print both page lists in readable form.
    static std::string Names(const std::vector<CellPageKind>& kinds) {
        std::string text;
        for (CellPageKind kind : kinds)
            text += std::string(text.empty() ? "" : " ") + KindName(kind);
        return text;
    }
    // Uses a real mouse click, so a disabled or hidden button would not close the dialog. The
    // event loop runs once afterwards, so that events posted by the click are handled before the
    // caller checks the result.
    void ClickOk(CDataCellDlg& dlg) {
        QTest::mouseClick(Item<QPushButton>(dlg, platform::ui::IDOK), Qt::LeftButton);
        QApplication::processEvents();
    }
    QString InfoText(CDataCellDlg& dlg) { return Item<QLabel>(dlg, CDataCellDlg::IDC_INFO)->text(); }
    QLineEdit* NameEdit(CDataCellDlg& dlg) { return Item<QLineEdit>(dlg, CDataCellDlg::IDC_NAME); }
    QComboBox* TemplateBox(CDataCellDlg& dlg) { return Item<QComboBox>(dlg, CDataCellDlg::IDC_TEMPLATE); }
    QPushButton* SaveButton(CDataCellDlg& dlg) {
        return Item<QPushButton>(dlg, CDataCellDlg::IDC_SAVE_TEMPLATE);
    }
    QPushButton* DeleteButton(CDataCellDlg& dlg) {
        return Item<QPushButton>(dlg, CDataCellDlg::IDC_DELETE_TEMPLATE);
    }
};

// The pages of one stored cell of each type code, in tab order; "Online" only in the online
// database.
TEST_F(DataCellDlgTest, PagesOfOneStoredCellFollowTheTypeTable) {
    const std::vector<K> staticPages{K::Params, K::Route, K::StatLimits, K::EditData, K::StatRef, K::Online};
    const std::vector<K> spectrumPages{K::Params,   K::Route,   K::Bands, K::SpecAbsLimits,
                                       K::EditData, K::SpecRef, K::Online};
    const std::vector<K> plainPages{K::Params, K::Route, K::EditData, K::Online};
    // One row maps a group of type codes to the pages expected in the online database. The offline
    // list is derived from it below, so each row is written only once.
    struct Row {
        std::vector<int32_t> types;
        std::vector<K> pages;
    };
    const Row rows[] = {
        {{1, 2, 3, 4, 5, 6, 11, 33, 34, 48}, staticPages},
        {{24}, {K::Params, K::Route, K::StatLimits, K::EditData, K::StatRef}},
        {{7, 8, 29, 36, 37, 38, 45, 49, 50}, spectrumPages},
        {{9, 10, 12, 14, 15, 18, 22, 25, 27, 28, 35, 39, 40, 41, 42, 43, 44}, plainPages},
        {{16, 47}, {K::Params, K::Route, K::EditData}},
        {{13}, {K::Params, K::Route, K::OrdALimits, K::EditData, K::Online}},
        {{17}, {K::Params, K::Route, K::EditData, K::Online, K::CenterLine}},
        {{20, 46}, {K::Params, K::Route, K::EditData, K::StatRef, K::Online}},
        {{23}, {K::Params, K::Route, K::DelvanLimits, K::EditData, K::Online}},
        {{26}, {K::Params, K::Route, K::UltrasoundLimits, K::EditData}},
        {{30}, {K::Params, K::Route, K::OctLimits, K::EditData, K::Online}},
        {{19}, {K::Image, K::Route}},
        {{31}, {K::Route, K::EditData}},
        {{32}, {K::File}},
        {{21}, {K::Balance}},
    };
    // Collects the type codes that were really tried. Both database rounds insert the same codes,
    // but a set counts each once.
    std::set<int32_t> covered;
    for (bool online : {false, true}) {
        OpenCopy(online);
        for (const Row& row : rows) {
            // Offline, Online is dropped and the order of the rest stays. Type 1 then expects
            // Params, Route, StatLimits, EditData, StatRef; type 24 has no Online in its row and
            // expects the same list in both rounds.
            std::vector<K> expected;
            for (K kind : row.pages)
                if (online || kind != K::Online)
                    expected.push_back(kind);
            for (int32_t type : row.types) {
                covered.insert(type);
                CDataCell* cell = Stored(type);
                ASSERT_NE(cell, nullptr) << type;
                // A fresh recorder for each cell keeps the pages of the previous dialog out of the
                // comparison.
                RecordingPages pages(log);
                auto dlg = Show({cell});
                EXPECT_EQ(Names(Kinds(pages)), Names(expected))
                    << "type " << type << (online ? " online" : "");
                // This has to stop the test on a mismatch, because the loop below indexes the tabs
                // by the size of the expected list.
                ASSERT_EQ(int(Tabs(*dlg).size()), int(expected.size()));
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_EQ(Tabs(*dlg)[i], CDataCellDlg::PageTitle(expected[i])) << type;
            }
        }
    }
    // The rows hold the codes 1 to 50 without a gap or a repeat. When kLastType grows, this fails
    // until the new code has a row, so a type cannot be added without deciding its pages.
    EXPECT_EQ(int(covered.size()), kLastType);
}

TEST_F(DataCellDlgTest, CaptionNamesTheCommonTypeOrShowsDashes) {
    RecordingPages pages(log);
    auto one = Show({Stored(7)});
    EXPECT_EQ(one->windowTitle(), QStringLiteral("%1 Data Cell").arg(GetDataTypeText(7)));
    one.reset();
    // Two cells of one type still name that type in the caption; only the mix of 1 and 7 further
    // down gives the dashes.
    auto same = Show({Stored(1), AddCell(P1(), 1, QStringLiteral("Second"))});
    EXPECT_EQ(same->windowTitle(), QStringLiteral("%1 Data Cell").arg(GetDataTypeText(1)));
    same.reset();
    auto mixed = Show({Stored(1), Stored(7)});
    EXPECT_EQ(mixed->windowTitle(), QStringLiteral("---"));
}

// A new overall value under a point of two and of three directions: the box, no Data or
// Reference page, and after OK the result and the setting follow the box.
TEST_F(DataCellDlgTest, CopyToAllInputsBoxForNewCellsOfMultiDirectionPoints) {
    // The setting is the stored preference before the dialog opens, click says whether the test
    // toggles the box, and result is the expected m_copyToAllInputs after OK.
    struct Case {
        CBranch* point;
        int setting;
        bool click;
        bool shown;
        bool result;
    };
    const Case cases[] = {
        {P2(), 0, true, true, true},
        {P3(), 1, false, true, true},
        {P3(), 1, true, true, false},
        {P1(), 1, false, false, false}, // one direction: hidden
    };
    for (const Case& c : cases) {
        // Has to be set before Show, since the box takes its first state from it. With setting 1
        // and a click, the box goes from checked to unchecked, so the result is false and the
        // setting ends at 0.
        g_UserGlobalSettings.CellToAllInput = c.setting;
        RecordingPages pages(log);
        // The last argument makes this a new cell that is not stored yet. The cell after the loop
        // leaves it out and counts as stored, which is enough to hide the box.
        CDataCell* cell = AddCell(c.point, 1, QStringLiteral("New"), false);
        auto dlg = Show({cell});
        auto* box = Item<QCheckBox>(*dlg, CDataCellDlg::IDC_COPY_TO_ALL_INPUTS);
        EXPECT_EQ(box->isVisible(), c.shown);
        EXPECT_EQ(box->text(), QStringLiteral("Copy to all inputs of meas. point"));
        if (c.shown) {
            EXPECT_EQ(box->isChecked(), c.setting != 0);
            if (c.click)
                modaltest::ClickIndicator(box);
        }
        EXPECT_EQ(pages.Page(K::EditData), nullptr);
        EXPECT_EQ(pages.Page(K::StatRef), nullptr);
        ClickOk(*dlg);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->m_copyToAllInputs, c.result);
        // A hidden box must not touch the preference: for the point with one direction the result
        // is false, yet the setting stays 1.
        EXPECT_EQ(g_UserGlobalSettings.CellToAllInput, c.shown ? int(c.result) : c.setting);
    }
    // A stored cell of such a point has no box.
    RecordingPages pages(log);
    auto dlg = Show({AddCell(P2(), 1, QStringLiteral("Stored"))});
    EXPECT_FALSE(Item<QCheckBox>(*dlg, CDataCellDlg::IDC_COPY_TO_ALL_INPUTS)->isVisible());
}

TEST_F(DataCellDlgTest, InformationLineCountsAndIds) {
    RecordingPages pages(log);
    std::vector<CDataCell*> three{Stored(1), Stored(7), Stored(9)};
    auto dlg = Show(three);
    EXPECT_EQ(InfoText(*dlg), QStringLiteral("[CNT: 3] [ID: %1, %2, %3]")
                                  .arg(three[0]->GetId())
                                  .arg(three[1]->GetId())
                                  .arg(three[2]->GetId()));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("---"));
    // With several cells of different types the template box and both template buttons are
    // disabled.
    EXPECT_FALSE(TemplateBox(*dlg)->isEnabled());
    EXPECT_FALSE(SaveButton(*dlg)->isEnabled());
    EXPECT_FALSE(DeleteButton(*dlg)->isEnabled());
    dlg.reset();

    auto one = Show({Stored(7)});
    EXPECT_EQ(InfoText(*one), QStringLiteral("[ID: %1]").arg(Stored(7)->GetId()));
    one.reset();

    std::vector<CDataCell*> eight;
    for (int32_t type = 1; type <= 8; ++type)
        eight.push_back(Stored(type));
    // This setting adds the "al" part with the severity ids. It is switched on before the eight
    // cells are shown, so that case proves that a long selection drops both the ids and the
    // severities and keeps only the count.
    g_UserGlobalSettings.AdvDatProc = 1;
    auto many = Show(eight);
    EXPECT_EQ(InfoText(*many), QStringLiteral("[CNT: 8]"));
    many.reset();

    // With the setting still 1, two cells are few enough for the full line: count, ids and
    // severity ids, each list in the order of the selection.
    auto two = Show({Stored(1), Stored(2)});
    EXPECT_EQ(InfoText(*two), QStringLiteral("[CNT: 2] [ID: %1, %2] [al: %3, %4]")
                                  .arg(Stored(1)->GetId())
                                  .arg(Stored(2)->GetId())
                                  .arg(Stored(1)->GetSeverityId())
                                  .arg(Stored(2)->GetSeverityId()));
}

// Names: the common one or "---"; "---" keeps each cell's own; quotes become "~"; blanks are
// refused with the focus back in the field.
TEST_F(DataCellDlgTest, NameRules) {
    RecordingPages pages(log);
    // Only the ids are kept, because Reopen makes the earlier cell pointers unusable. The lambda
    // finds both cells again, refills dlgCells and returns their names, so it has to run after
    // each Reopen and before dlgCells is used.
    const int32_t idA = AddCell(P1(), 1, QStringLiteral("Alpha"))->GetId();
    const int32_t idB = AddCell(P1(), 1, QStringLiteral("Beta"))->GetId();
    auto names = [this, idA, idB] {
        dlgCells = {Db()->FindCell(idA), Db()->FindCell(idB)};
        return std::make_pair(dlgCells[0]->GetName(), dlgCells[1]->GetName());
    };
    // Called for its side effect alone: it fills dlgCells for the first dialog.
    names();
    auto dlg = Show(dlgCells);
    EXPECT_EQ(NameEdit(*dlg)->text(), QStringLiteral("---"));
    // The dashes are selected as a whole, so typing replaces them instead of adding to them.
    EXPECT_EQ(NameEdit(*dlg)->selectedText(), QStringLiteral("---"));
    ClickOk(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    dlg.reset();
    Reopen();
    EXPECT_EQ(names(), std::make_pair(QStringLiteral("Alpha"), QStringLiteral("Beta")));

    dlg = Show(dlgCells);
    // Shows three rules at once: the outer blanks are trimmed, the apostrophe and both double
    // quotes each become "~", and the one typed name goes to both cells. The result is "Bob~s
    // ~fan~" twice.
    NameEdit(*dlg)->setText(QStringLiteral("  Bob's \"fan\"  "));
    ClickOk(*dlg);
    dlg.reset();
    Reopen();
    EXPECT_EQ(names(), std::make_pair(QStringLiteral("Bob~s ~fan~"), QStringLiteral("Bob~s ~fan~")));

    for (const QString& blank : {QStringLiteral("   "), QString(), QStringLiteral(" \t ")}) {
        dlg = Show({dlgCells[0]});
        NameEdit(*dlg)->setText(blank);
        modaltest::BoxSeen seen;
        // Armed before the click, because the message box is modal and the click does not return
        // until it has been answered.
        modaltest::AnswerNextBox(seen, nullptr);
        ClickOk(*dlg);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, QStringLiteral("The name of the data cell is missing!"));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->focusWidget(), NameEdit(*dlg));
        // The refused text stays in the field, fully selected and not trimmed, so the user can
        // type over it at once.
        EXPECT_EQ(NameEdit(*dlg)->selectedText(), blank);
        EXPECT_EQ(dlgCells[0]->GetName(), QStringLiteral("Bob~s ~fan~"));
        // The log is not cleared in this test. The count of 2 comes from the two accepted OKs
        // above and has to stay 2 through all three refused names.
        EXPECT_EQ(log->Count("Params PrepareSave (gui)"), 2u) << "the save ran for the refused name";
    }
}

TEST_F(DataCellDlgTest, ImageCellsGetImagesAndRouteWithTheTemplateRules) {
    RecordingPages pages(log);
    CDataCell* image = Stored(19);
    // The id returned by AddTemplate is stored as the cell's subtype, which is how the box finds
    // "Pictures" as its current entry.
    image->SetSubType(AddTemplate(19, QStringLiteral("Pictures")));
    auto dlg = Show({image});
    EXPECT_EQ(Names(Kinds(pages)), "Image Route");
    EXPECT_FALSE(Item<QLabel>(*dlg, CDataCellDlg::IDC_TEMPLATE_LABEL)->isEnabled());
    EXPECT_FALSE(SaveButton(*dlg)->isEnabled());
    EXPECT_TRUE(TemplateBox(*dlg)->isEnabled());
    EXPECT_EQ(TemplateBox(*dlg)->currentText(), QStringLiteral("Pictures"));
    EXPECT_TRUE(DeleteButton(*dlg)->isEnabled());
    dlg.reset();

    // A cell that holds data is tied to its template: on the same image cell, the box and the
    // Delete button, both enabled before, are now disabled.
    image->SetDbFlags(1); // holds data
    dlg = Show({image});
    EXPECT_FALSE(TemplateBox(*dlg)->isEnabled());
    EXPECT_FALSE(DeleteButton(*dlg)->isEnabled());
    dlg.reset();

    // A second recorder, so that the Image and Route pages of the dialogs above do not count in
    // the mixed case.
    RecordingPages mixed(log);
    dlg = Show({AddCell(P1(), 19, QStringLiteral("Image")), Stored(7), Stored(8)});
    const std::vector<K> kinds = Kinds(mixed);
    // Three cells of an image type and two spectrum types share a single Params page. The pages
    // that belong to one cell alone are left out, Route included, although each of these types has
    // Route by itself.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::Params), 1);
    for (K main : {K::Route, K::Image, K::File, K::Balance})
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), main), 0) << KindName(main);
}

TEST_F(DataCellDlgTest, InitialPageByTitle) {
    RecordingPages pages(log);
    // The title picks the first page to show. For a spectrum, "Limits" is the title of the
    // SpecAbsLimits page.
    auto dlg = Show({Stored(7)}, true, QStringLiteral("Limits"));
    EXPECT_EQ(dlg->GetTabs()->GetCurrentPageTitle(), QStringLiteral("Limits"));
    EXPECT_EQ(dlg->GetTabs()->GetCurrentPage(), pages.Page(K::SpecAbsLimits));
    // The title match is case-sensitive. "limits" is treated like an unknown title, and the dialog
    // falls back to "Properties".
    dlg = Show({Stored(7)}, true, QStringLiteral("limits"));
    EXPECT_EQ(dlg->GetTabs()->GetCurrentPageTitle(), QStringLiteral("Properties"));
    dlg = Show({Stored(7)}, true, QStringLiteral("Nothing"));
    EXPECT_EQ(dlg->GetTabs()->GetCurrentPageTitle(), QStringLiteral("Properties"));
}

TEST_F(DataCellDlgTest, DataPageForSeveralCellsFollowsTheSetting) {
    CDataCell* second = AddCell(P1(), 1, QStringLiteral("Second"));
    // The setting only matters for several cells: with 1 they get the data page, with 0 they do
    // not. A single cell has the page in both rounds.
    for (int setting : {1, 0}) {
        g_UserGlobalSettings.DispDataInMultiEdit = setting;
        RecordingPages pages(log);
        auto several = Show({Stored(1), second});
        EXPECT_EQ(pages.Page(K::EditData) != nullptr, setting == 1);
        several.reset();
        // Needs its own recorder, because in the round with setting 1 the other one has already
        // seen a data page.
        RecordingPages single(log);
        auto one = Show({Stored(1)});
        EXPECT_NE(single.Page(K::EditData), nullptr);
    }
}

TEST_F(DataCellDlgTest, RefusingPageKeepsTheDialogOpen) {
    RecordingPages pages(log);
    // Set before Show, so that the Params page refuses from the moment it is made. Later the flag
    // is cleared on the page itself.
    pages.refusing = {K::Params};
    auto dlg = Show({Stored(1)});
    ClickOk(*dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(log->Count("Params CanLeave (gui)"), 1u);
    // Pages are asked whether they can be left before anything is saved. A refusal therefore stops
    // OK before PrepareSave, and the second OK gives the first and only save.
    EXPECT_EQ(log->Count("Params PrepareSave (gui)"), 0u);
    pages.Page(K::Params)->refuseLeave = false;
    ClickOk(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(log->Count("Params PrepareSave (gui)"), 1u);
}

// The unit of the limit pages, step by step.
TEST_F(DataCellDlgTest, CommonUnitSteps) {
    RecordingPages pages(log);
    k220::PhysicalUnit unit;
    {
        CDataCellDlg none(nullptr, {}, host.get());
        EXPECT_FALSE(none.GetCommonUnit(unit)); // no cells
    }
    auto check = [&](const std::vector<CDataCell*>& cells, bool withHost, bool answer,
                     const k220::PhysicalUnit& expected, const char* what) {
        CDataCellDlg dlg(nullptr, cells, withHost ? host.get() : nullptr);
        // Starts with a unit that no check expects, so an output that was never written is
        // noticed.
        k220::PhysicalUnit got = k220::UnitMPerS2;
        EXPECT_EQ(dlg.GetCommonUnit(got), answer) << what;
        // The false answers checked here all expect the undefined unit, so GetCommonUnit has to
        // clear its output when it fails and not leave the caller's old value in place.
        if (answer || !expected.unit) {
            EXPECT_TRUE(k220::UnitsEqual(got, expected)) << what << ": unit row " << got.unit;
        }
    };
    CDataCell* overall = Stored(1);
    CDataCell* dc = Stored(4);
    // Both cells get the same unit, so the pair of types 1 and 4 tests only whether the types are
    // taken as one.
    overall->SetUnit(k220::UnitMmPerS);
    dc->SetUnit(k220::UnitMmPerS);
    check({overall, Stored(7)}, false, false, k220::PhysicalUnit{}, "types differ");
    check({overall, dc}, false, true, overall->GetViewUnit(true), "1 and 4 count as one");
    CDataCell* other = AddCell(P1(), 1, QStringLiteral("Other"));
    other->SetUnit(k220::UnitMPerS2);
    check({overall, other}, false, false, k220::PhysicalUnit{}, "units differ");
    // The true answer is what sets ultrasound apart from the failures: both leave the unit
    // undefined, but here that counts as a valid result.
    check({Stored(26)}, false, true, k220::PhysicalUnit{}, "ultrasound: true, undefined");
    CDataCell* undefined = AddCell(P1(), 1, QStringLiteral("None"));
    undefined->SetUnit(k220::PhysicalUnit{});
    // The cell's display unit may be defined even though its own unit is not. The check then has
    // nothing to test and is skipped.
    if (k220::IsUnitUndefined(GetCellDisplayUnit(undefined)))
        check({undefined}, false, false, k220::PhysicalUnit{}, "undefined unit");

    // Step 7: the one graph window of the cell on the active page gives its unit.
    auto* paneHost = host.get();
    CGraphPane pane(paneHost, Db(), paneHost);
    pane.setGeometry(paneHost->rect());
    paneHost->show();
    QApplication::processEvents();
    CTab* page = pane.GetActiveTab();
    ASSERT_NE(page, nullptr);
    // Adds to the active page a graph window that belongs to the overall cell but shows a unit
    // other than the cell's mm/s. That makes it visible whether an answer came from the window or
    // from the cell.
    auto addWindow = [&](const k220::PhysicalUnit& shown) {
        auto* w = new UnitGraphWnd(nullptr, Db(), log);
        w->cell = overall;
        w->unit = shown;
        w->Create(page, platform::ui::RECT{0, 0, 200, 150}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                  0);
        w->SaveRelativeRect();
        page->AppendWindow(w);
        return w;
    };
    addWindow(k220::UnitG);
    // The window's unit wins only when there is a window host, one cell and exactly one window of
    // it. The checks below break one condition at a time, and each time the view unit of the
    // overall cell comes back.
    check({overall}, true, true, k220::UnitG, "one window: its unit");
    check({overall}, false, true, overall->GetViewUnit(true), "no window host");
    check({overall, dc}, true, true, overall->GetViewUnit(true), "two cells");
    addWindow(k220::UnitMPerS);
    check({overall}, true, true, overall->GetViewUnit(true), "two windows: the view unit");
}

TEST_F(DataCellDlgTest, CallBacksReachThePages) {
    // Type 17 has the Online page only in the online database, and the unit call below is observed
    // on that page.
    OpenCopy(true);
    RecordingPages pages(log);
    auto dlg = Show({Stored(17)});
    std::vector<CDataCell*> copy;
    dlg->GetSelectedCells(copy);
    EXPECT_EQ(copy, std::vector<CDataCell*>{Stored(17)});
    EXPECT_EQ(dlg->GetDb(), Db());
    MeasValue rec{};
    rec.value1 = 12.5;
    rec.value2 = -3;
    ASSERT_NE(pages.Page(K::CenterLine), nullptr);
    ASSERT_NE(pages.Page(K::Online), nullptr);
    // The dialog passes the record on to the centre line page, which takes value1 and value2 as
    // the pair (12.5, -3).
    EXPECT_TRUE(dlg->ComputeCenterLinePosition(rec, k220::UnitMmPerS, 0));
    EXPECT_EQ(pages.Page(K::CenterLine)->gap, std::make_pair(12.5, -3.0));
    // Without a parameters page the unit is the undefined one.
    dlg->OnParamsUnitChanged();
    ASSERT_EQ(pages.Page(K::Online)->units.size(), 1u);
    EXPECT_TRUE(k220::IsUnitUndefined(pages.Page(K::Online)->units[0]));
    double fmin = 0, fmax = 0;
    int detection = 0;
    // The getters that rely on a parameters or limits page answer false or null when they get
    // nothing from one.
    EXPECT_FALSE(dlg->GetParamsFreqRange(fmin, fmax));
    EXPECT_FALSE(dlg->GetParamsDetectType(detection));
    EXPECT_EQ(dlg->GetSpecAbsLimitsBands(), nullptr);

    // Type 1 is needed here because type 17 has no StatLimits page that could be refreshed.
    auto statics = Show({Stored(1)});
    statics->OnParamsChanged();
    EXPECT_EQ(log->Count("StatLimits Refresh (gui)"), 1u);
}

TEST_F(DataCellDlgTest, PictureOfTheFrame) {
    RecordingPages pages(log);
    auto dlg = Show({Stored(7)});
    const QImage picture = speedtest::SaveArtefact(dlg.get(), QStringLiteral("cell-dialog-frame"));
    // The tab control lies below the frame's rows and above OK.
    QWidget* tabs = dlg->GetTabs();
    QWidget* ok = Item<QPushButton>(*dlg, platform::ui::IDOK);
    EXPECT_GT(tabs->geometry().top(), Item<QLabel>(*dlg, CDataCellDlg::IDC_INFO)->geometry().bottom());
    EXPECT_LT(tabs->geometry().bottom(), ok->geometry().top());
    EXPECT_GT(ok->geometry().left(), dlg->width() / 2);
    EXPECT_EQ(picture.size(), dlg->size());
}

// Without a language file the frame shows the built-in texts: spelled right and whole.
TEST_F(DataCellDlgTest, FrameLabelsShowTheBuiltInTextsWhole) {
    // Stops the test if a language file is loaded, since the texts would then be translated and
    // the comparison with the built-in English would mean nothing.
    ASSERT_TRUE(g_strManager.GetLanguageFile().isEmpty());
    RecordingPages pages(log);
    auto dlg = Show({Stored(7)});
    speedtest::SaveArtefact(dlg.get(), QStringLiteral("cell-dialog-labels"));
    EXPECT_EQ(Item<QLabel>(*dlg, CDataCellDlg::IDC_TEMPLATE_LABEL)->text().toStdString(),
              "Reading Template (available only for empty cell)");
    labeltest::ExpectLabelsWhole(dlg.get(),
                                 {QStringLiteral("Reading Template (available only for empty cell)")});
}

// The reference record is set before the reference pages are made.
TEST_F(DataCellDlgTest, ReferenceRecordBeforeTheReferencePages) {
    RecordingPages pages(log);
    struct Case {
        int32_t type;
        bool storedValue;
        int valueType;
    };
    // The first two cases have no stored reference and expect value type 1 with value and time 0.
    // The third stores one and expects 4.25 and its time back.
    for (const Case& c : {Case{1, false, 1}, Case{20, false, 1}, Case{1, true, 1}}) {
        CDataCell* cell = AddCell(P1(), c.type, QStringLiteral("Ref"));
        MeasValue ref{};
        SetMeasValueType(ref, 1);
        SetMeasValueMain(ref, 4.25);
        ref.time = MsToFileTime(kDataTime);
        // Stored before Show, because the dialog loads the reference while it is being built.
        if (c.storedValue) {
            ASSERT_TRUE(cell->SaveRefValues({ref}));
        }
        auto dlg = Show({cell});
        ASSERT_NE(pages.Page(K::StatRef), nullptr) << c.type;
        EXPECT_EQ(dlg->m_statRefCell, cell);
        EXPECT_EQ(dlg->m_statRefId, 0);
        EXPECT_EQ(dlg->m_statRefModified, 0);
        EXPECT_EQ(GetMeasValueType(dlg->m_statRef), c.valueType) << c.type;
        EXPECT_EQ(dlg->m_statRef.value1, c.storedValue ? 4.25 : 0.0);
        EXPECT_EQ(dlg->m_statRef.time, c.storedValue ? ref.time : 0u);
        EXPECT_EQ(dlg->m_refSpec, nullptr);
    }

    // A spectrum without a stored reference gets an empty one; with one, its time in the record.
    CDataCell* spectrum = AddCell(P1(), 7, QStringLiteral("Spec"));
    auto dlg = Show({spectrum});
    ASSERT_NE(dlg->m_refSpec, nullptr);
    EXPECT_EQ(dlg->m_refSpec->GetName(), QStringLiteral("RefSpec"));
    EXPECT_EQ(dlg->m_refSpec->lines.GetCount(), 0);
    // An empty spectrum reference is not linked to a cell. Once one is stored, m_statRefCell
    // points to the spectrum and the record carries the time and flag 7.
    EXPECT_EQ(dlg->m_statRefCell, nullptr);
    dlg.reset();
    RefSpec stored;
    stored.Time = MsToFileTime(kDataTime);
    ASSERT_TRUE(spectrum->SaveRefXml(stored));
    dlg = Show({spectrum});
    ASSERT_NE(dlg->m_refSpec, nullptr);
    EXPECT_EQ(dlg->m_refSpec->Time, stored.Time);
    EXPECT_EQ(dlg->m_statRefCell, spectrum);
    EXPECT_EQ(dlg->m_statRef.time, stored.Time);
    EXPECT_TRUE(GetMeasValueFlag7(dlg->m_statRef));
}

// After the save, each cell's database window shows the cell again.
TEST_F(DataCellDlgTest, OkRefreshesTheViewsOfEachCell) {
    RecordingPages pages(log);
    auto dlg = Show({Stored(1), Stored(2)}, false);
    // Cleared after the dialog is up, so the counts below hold only what OK causes.
    log->Clear();
    QTest::mouseClick(Item<QPushButton>(*dlg, platform::ui::IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), platform::ui::IDOK);
    EXPECT_EQ(log->Count("RefreshCellViews"), 2u);
    // The views may be refreshed only once the pages have written to the cells, otherwise they
    // would show the old values.
    EXPECT_LT(log->IndexOf("Params ApplyToCells (worker)"), log->IndexOf("RefreshCellViews"));
}

// As the shell runs it: modal, IDOK after OK with the box read afterwards, IDCANCEL after
// Cancel with the names untouched.
TEST_F(DataCellDlgTest, ModalRunEndsWithTheButtonsCode) {
    RecordingPages pages(log);
    g_UserGlobalSettings.CellToAllInput = 1;
    CDataCell* cell = AddCell(P3(), 1, QStringLiteral("New"), false);
    {
        CDataCellDlg dlg(nullptr, {cell}, nullptr);
        // Set up before DoModal, which blocks until the dialog ends; the lambda then works the
        // dialog from inside its event loop.
        auto poll = modaltest::WhenModal([](QWidget* modal) {
            modaltest::Item<QLineEdit>(modal, CDataCellDlg::IDC_NAME)->setText(QStringLiteral("Typed"));
            modaltest::PressOk(modal);
        });
        EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
        EXPECT_TRUE(dlg.m_copyToAllInputs);
        EXPECT_EQ(cell->GetName(), QStringLiteral("Typed"));
    }
    {
        CDataCellDlg dlg(nullptr, {cell}, nullptr);
        auto poll = modaltest::WhenModal([](QWidget* modal) {
            modaltest::Item<QLineEdit>(modal, CDataCellDlg::IDC_NAME)->setText(QStringLiteral("Dropped"));
            QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL), Qt::LeftButton);
        });
        EXPECT_EQ(dlg.DoModal(), platform::ui::IDCANCEL);
        // The setting is 1, so the box opens checked, yet after Cancel the member is false. The
        // caller cannot take a cancelled choice for a real one.
        EXPECT_FALSE(dlg.m_copyToAllInputs);
        EXPECT_EQ(cell->GetName(), QStringLiteral("Typed"));
    }
    // Only the run ended with OK reaches the save; Cancel adds no entry.
    EXPECT_EQ(log->Count("Params PrepareSave (gui)"), 1u);
}

} // namespace
