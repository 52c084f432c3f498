// The machine template dialog's lists and buttons, driven through its controls offscreen.
#include "core/JsonUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMachineReport.h"
#include "tests/dialogs/MachTemplateTestSupport.h"

#include <QFileInfo>

using namespace machtest;
using platform::ui::IDOK;

namespace {

// Runs the machine template dialog on template files and compares its lists, boxes and buttons,
// and the files it leaves. WriteWithPoints makes the input, Run shows the dialog and returns once
// it is closed, and ReadFile reads the result. Prompts and message boxes hold up the click that
// opens them, so their answers are queued in an Answers object before the click. Edits reach the
// files when another template is selected or Close (IDOK) is pressed; Escape drops them. Enabled
// reports the buttons in the order of this array, and the bool lists in the tests depend on that
// order.
const int kAllButtons[] = {Dlg::IDC_ADD_POINT,   Dlg::IDC_DELETE_POINT, Dlg::IDC_CHECK_ALL,
                           Dlg::IDC_UNCHECK_ALL, Dlg::IDC_NEW,          Dlg::IDC_DELETE,
                           Dlg::IDC_IMAGE,       Dlg::IDC_GENERATE};

// Has no state of its own: a test's input and result are the files in the templates folder.
class MachTemplateDlgTest : public MachTemplateFixture {
protected:
    // A template file with points at the positions, named P1, P2 ...
    static void WriteWithPoints(const QString& name, const std::vector<std::pair<double, double>>& places,
                                const QString& image = QString(), const char* extra = "") {
        Json::Value value(Json::objectValue);
        value["Name"] = name.toStdString();
        value["Image"] = image.toStdString();
        Json::Value items(Json::arrayValue);
        int n = 0;
        // Names count from P1 in the order given. A place is a pair of fractions of width and
        // height, so {0.2, 0.3} lies a fifth from the left and three tenths from the top. No flags
        // are written, and the dialog takes missing flags as set.
        for (const auto& [x, y] : places) {
            Json::Value item(Json::objectValue);
            item["Name"] = QStringLiteral("P%1").arg(++n).toStdString();
            item["X"] = x;
            item["Y"] = y;
            items.append(item);
        }
        // Without places the key is left out altogether, so tests that pass {} also cover a
        // template that has no Items.
        if (!places.empty())
            value["Items"] = items;
        // The file is named after the template. The extra text goes behind the end of the JSON
        // unchanged.
        WriteTemplate(name + QStringLiteral(".json"), JsonValueToStyledText(value).toUtf8() + extra);
    }
    // A file that can't be read is reported but doesn't stop the test: the value stays null, and
    // its members then read as empty text or 0.
    static Json::Value ReadFile(const QString& name) {
        Json::Value value;
        EXPECT_TRUE(ReadJsonFile(InTemplates(name), value)) << name.toStdString();
        return value;
    }
    // Gives all eight states at once, so a test can compare the whole row of buttons in a single
    // check.
    static std::vector<bool> Enabled(Dlg& dialog) {
        std::vector<bool> states;
        for (int id : kAllButtons)
            states.push_back(Button(&dialog, id)->isEnabled());
        return states;
    }
};

TEST_F(MachTemplateDlgTest, AnEmptyFolderAllowsOnlyNewAndClose) {
    // The folder does not exist before the dialog makes it.
    ASSERT_FALSE(QFileInfo::exists(GetMachineReportsFolder()));
    // Run's result tells the two ways out apart: true after Close, false after Escape.
    const bool closed = Run([&](Dlg& dialog) {
        EXPECT_TRUE(QFileInfo(GetMachineReportsFolder()).isDir());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Machine Report"));
        EXPECT_EQ(dialog.GetTemplateList()->count(), 0);
        // The one true is the fifth entry, New. Check All and Uncheck All are off as well,
        // although the measurement list has its defaults.
        EXPECT_EQ(Enabled(dialog),
                  (std::vector<bool>{false, false, false, false, true, false, false, false}));
        for (int id : {Dlg::IDC_NAME, Dlg::IDC_CUSTOMER, Dlg::IDC_COMPANY})
            EXPECT_FALSE(Edit(&dialog, id)->isEnabled()) << id;
        EXPECT_EQ(Button(&dialog, Dlg::IDC_GENERATE)->text(), QStringLiteral("Generate Tree"));
        // The button with the OK id is labelled Close, so closing counts as accepting and saves.
        EXPECT_EQ(Button(&dialog, IDOK)->text(), g_strCommon.Close);
        EXPECT_TRUE(Button(&dialog, IDOK)->isEnabled());
        SavePicture(&dialog, QStringLiteral("machine-templates-empty"));
        // Run returns only when the dialog closes, so the steps must end by closing it.
        Click(&dialog, IDOK);
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Run([](Dlg& dialog) { modaltest::Key(&dialog, Qt::Key_Escape); }))
        << "Escape ends the dialog with Cancel";
}

// The compare ignores case, so "pump" collides with "Pump". A refusal leads back to the prompt
// instead of ending the command, so the user can correct the name or cancel.
TEST_F(MachTemplateDlgTest, ANewNameEqualToAnotherButForCaseIsAskedAgain) {
    WriteWithPoints(QStringLiteral("Pump"), {});
    Run([&](Dlg& dialog) {
        ASSERT_EQ(TemplateNames(dialog), QStringList{QStringLiteral("Pump")});
        PromptSeen first, second;
        modaltest::BoxSeen box;
        {
            // The answers are used in this order: type a name, confirm the message, cancel the
            // second prompt. A count of 3 proves that all of them came up.
            Answers answers(&dialog, {Type(QStringLiteral("pump"), &first), Answer(QMessageBox::Ok, &box),
                                      CancelPrompt(&second)});
            Click(&dialog, Dlg::IDC_NEW);
            EXPECT_EQ(answers.done, 3u);
        }
        EXPECT_EQ(first.title, QStringLiteral("Please enter report name"));
        EXPECT_TRUE(first.shown.isEmpty());
        EXPECT_EQ(box.text, QStringLiteral("Report with same name already exists"));
        EXPECT_EQ(box.caption, QStringLiteral("Info"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(second.shown, QStringLiteral("pump")) << "asked again with the entered text";
        EXPECT_EQ(TemplateNames(dialog), QStringList{QStringLiteral("Pump")});
        // Cancelling makes nothing current, not even the template the name collided with.
        EXPECT_EQ(dialog.GetCurrentTemplate(), nullptr);

        // A new name: listed in order, selected, current and written at once with the boxes'
        // texts; its name shows in the Name box.
        Edit(&dialog, Dlg::IDC_COMPANY)->setText(QStringLiteral("Box Company"));
        {
            Answers answers(&dialog, {Type(QStringLiteral("Blower"))});
            Click(&dialog, Dlg::IDC_NEW);
        }
        // The new name is put in its sorted place, before Pump, and not at the end.
        EXPECT_EQ(TemplateNames(dialog), (QStringList{QStringLiteral("Blower"), QStringLiteral("Pump")}));
        ASSERT_NE(dialog.GetCurrentTemplate(), nullptr);
        EXPECT_EQ(dialog.GetCurrentTemplate()->GetName(), QStringLiteral("Blower"));
        EXPECT_EQ(dialog.GetTemplateList()->selectedItems().front()->text(), QStringLiteral("Blower"));
        EXPECT_EQ(Edit(&dialog, Dlg::IDC_NAME)->text(), QStringLiteral("Blower"));
        EXPECT_TRUE(QFileInfo::exists(InTemplates(QStringLiteral("Blower.json"))));
        // Read while the dialog is still open, so the file comes from New itself and not from the
        // save on Close. Its company is the text that stood in the box.
        EXPECT_EQ(ReadFile(QStringLiteral("Blower.json"))["Company"].asString(), "Box Company");
        for (int id : {Dlg::IDC_ADD_POINT, Dlg::IDC_IMAGE, Dlg::IDC_GENERATE, Dlg::IDC_DELETE})
            EXPECT_TRUE(Button(&dialog, id)->isEnabled()) << id;
        // The new template has no points, so there is nothing to select and delete.
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_DELETE_POINT)->isEnabled());
        Click(&dialog, IDOK);
    });
}

TEST_F(MachTemplateDlgTest, TheListShowsTheTemplatesThatReadSortedWithoutRegardToCase) {
    WriteWithPoints(QStringLiteral("beta"), {});
    WriteWithPoints(QStringLiteral("Gamma"), {});
    WriteWithPoints(QStringLiteral("alpha"), {});
    // The text breaks off after the key, so it can't be parsed. The file is passed over: four
    // files lie in the folder and three names are listed.
    WriteTemplate(QStringLiteral("broken.json"), R"({"Name":)");
    Run([&](Dlg& dialog) {
        // A compare by character code would put "Gamma" first, since capitals come before small
        // letters.
        EXPECT_EQ(TemplateNames(dialog), (QStringList{"alpha", "beta", "Gamma"}));
        EXPECT_EQ(dialog.GetTemplates().size(), 3u);
        EXPECT_EQ(dialog.GetCurrentTemplate(), nullptr) << "nothing is current until the user selects";
        SelectTemplate(dialog, QStringLiteral("beta"));
        ASSERT_NE(dialog.GetCurrentTemplate(), nullptr);
        EXPECT_EQ(dialog.GetCurrentTemplate()->GetName(), QStringLiteral("beta"));
        EXPECT_TRUE(Button(&dialog, Dlg::IDC_DELETE)->isEnabled());
        Click(&dialog, IDOK);
    });
}

// The places lie on the diagonal from 0.5 to 0.9 in steps of 0.05. The first one with no point on
// it is taken, and when all nine are in use the new point goes to 0.5 again.
TEST_F(MachTemplateDlgTest, AddPointTakesTheFirstFreePlaceOfNine) {
    // One expected number does for X and Y, because the places lie on the diagonal.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> places;
        double expected;
    };
    // Fills every place: 0.5, 0.55 and so on up to 0.9 for i = 8.
    std::vector<std::pair<double, double>> nine;
    for (int i = 0; i < 9; ++i)
        nine.emplace_back(0.5 + 0.05 * i, 0.5 + 0.05 * i);
    // "Two" has 0.5 and 0.55 in use, so 0.6 is next. "Nine" has no free place and falls back to
    // 0.5, on top of its first point.
    const Case cases[] = {
        {"Two", {{0.5, 0.5}, {0.55, 0.55}}, 0.6},
        {"Nine", nine, 0.5},
        // A point on the diagonal's X but at the top edge does not take the place.
        {"Top", {{0.5, 0.0}}, 0.5},
    };
    for (const Case& c : cases)
        WriteWithPoints(QString::fromUtf8(c.name), c.places);
    Run([&](Dlg& dialog) {
        for (const Case& c : cases) {
            // From the second round on, this also saves the template of the round before, which
            // still holds its added point only in memory.
            SelectTemplate(dialog, QString::fromUtf8(c.name));
            ASSERT_NE(dialog.GetCurrentTemplate(), nullptr) << c.name;
            {
                Answers answers(&dialog, {Type(QStringLiteral("New point"))});
                Click(&dialog, Dlg::IDC_ADD_POINT);
            }
            const auto points = dialog.GetCurrentTemplate()->m_Root.CollectPoints();
            // Stops before back() is used if the point was not added. New points go to the end, so
            // back() is the one just made.
            ASSERT_EQ(points.size(), c.places.size() + 1) << c.name;
            EXPECT_DOUBLE_EQ(points.back()->m_X, c.expected) << c.name;
            EXPECT_DOUBLE_EQ(points.back()->m_Y, c.expected) << c.name;
            EXPECT_EQ(points.back()->m_Name, QStringLiteral("New point"));
            // The point list shows it in the last row, enabled.
            ASSERT_EQ(dialog.GetPointList()->GetRowCount(), int(points.size()));
            EXPECT_EQ(dialog.GetPointList()->Rows().back()->label, QStringLiteral("New point"));
        }
        Click(&dialog, IDOK);
    });
    // Saved on switching and on Close: every template holds its new point.
    for (const Case& c : cases) {
        // The new point's index equals the old count, as indexes start at 0: "Two" had P1 and P2
        // at 0 and 1, so the new one is at 2. The cast picks the unsigned index overload, which a
        // size_t would leave ambiguous.
        const Json::Value items = ReadFile(QString::fromUtf8(c.name) + QStringLiteral(".json"))["Items"];
        EXPECT_EQ(items.size(), c.places.size() + 1) << c.name;
        EXPECT_EQ(items[Json::ArrayIndex(c.places.size())]["Name"].asString(), "New point") << c.name;
    }
}

// Unlike template names, point names may differ by case alone: "P1" is refused because the file
// has it, while "p1" is accepted beside it.
TEST_F(MachTemplateDlgTest, APointNameIsUniqueWithRegardToCase) {
    WriteWithPoints(QStringLiteral("Fan"), {{0.2, 0.2}});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Fan"));
        PromptSeen again;
        modaltest::BoxSeen box;
        {
            // The third answer also records what the prompt showed when it came back, which must
            // be the refused text "P1".
            Answers answers(&dialog, {Type(QStringLiteral("P1")), Answer(QMessageBox::Ok, &box),
                                      Type(QStringLiteral("p1"), &again)});
            Click(&dialog, Dlg::IDC_ADD_POINT);
            EXPECT_EQ(answers.done, 3u);
        }
        EXPECT_EQ(box.text, QStringLiteral("Report already contains point with same name"));
        EXPECT_EQ(box.caption, QStringLiteral("Info"));
        EXPECT_EQ(again.title, QStringLiteral("Please enter point name"));
        EXPECT_EQ(again.shown, QStringLiteral("P1"));
        const auto points = dialog.GetCurrentTemplate()->m_Root.CollectPoints();
        ASSERT_EQ(points.size(), 2u);
        // The old point is still at index 0 and the accepted one follows it.
        EXPECT_EQ(points[1]->m_Name, QStringLiteral("p1"));
        // A cancelled prompt adds nothing.
        {
            Answers answers(&dialog, {CancelPrompt()});
            Click(&dialog, Dlg::IDC_ADD_POINT);
        }
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Root.CollectPoints().size(), 2u);
        Click(&dialog, IDOK);
    });
}

// With no point selected the measurement list edits the defaults item, and Add Point gives its
// flags to the new point. That lets a user set the flags once for the points still to come.
TEST_F(MachTemplateDlgTest, FlagsClearedWithoutASelectedPointGoToTheNextAddedPoint) {
    WriteWithPoints(QStringLiteral("Fan"), {{0.2, 0.2}});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Fan"));
        CPropLB* measurements = dialog.GetMeasurementList();
        ASSERT_EQ(measurements->GetRowCount(), 10);
        // The template has a point, but selecting a template doesn't select one of its points.
        EXPECT_EQ(dialog.GetCurrentPoint(), &dialog.GetDefaultsItem());
        QStringList labels;
        for (const auto& row : measurements->Rows())
            labels << row->label;
        EXPECT_EQ(labels, (QStringList{"ISO RMS", "ISO 0-P", "BEARING RMS", "BEARING 0-P", "DEMOD RMS",
                                       "DEMOD 0-P", "DISP RMS", "DISP 0-P", "DISP P-P", "TEMPERATURE"}));
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_CHECK_ALL)->isEnabled()) << "all ten set";
        EXPECT_TRUE(Button(&dialog, Dlg::IDC_UNCHECK_ALL)->isEnabled());
        // Column 1 is the check box. Rows 0, 4 and 9 are ISO RMS, DEMOD RMS and TEMPERATURE in the
        // list above, and the row number is also the index into m_Flags.
        for (int row : {0, 4, 9})
            ClickListCell(measurements, row, 1);
        EXPECT_TRUE(Button(&dialog, Dlg::IDC_CHECK_ALL)->isEnabled()) << "a cleared flag enables Check All";
        {
            Answers answers(&dialog, {Type(QStringLiteral("P2"))});
            Click(&dialog, Dlg::IDC_ADD_POINT);
        }
        const auto points = dialog.GetCurrentTemplate()->m_Root.CollectPoints();
        ASSERT_EQ(points.size(), 2u);
        // Checks both sides: the new point has exactly those three flags cleared, and the point
        // that was there before is untouched by edits to the defaults.
        for (int flag = 0; flag < MachineReport::kFlagCount; ++flag) {
            const bool cleared = flag == 0 || flag == 4 || flag == 9;
            EXPECT_EQ(points[1]->m_Flags[flag], cleared ? 0 : 1) << flag;
            EXPECT_EQ(points[0]->m_Flags[flag], 1) << "the existing point keeps its flags: " << flag;
        }
        Click(&dialog, IDOK);
    });
    // Index 1 is the added point. The three cleared rows are found under these keys, and one flag
    // that was left alone is still 1.
    const Json::Value added = ReadFile(QStringLiteral("Fan.json"))["Items"][1];
    EXPECT_EQ(added["TVelRMS"].asInt(), 0);
    EXPECT_EQ(added["TDemodRMS"].asInt(), 0);
    EXPECT_EQ(added["Temp"].asInt(), 0);
    EXPECT_EQ(added["TKEY_VelP"].asInt(), 1);
}

// An empty box means "no entry" and leaves the template's text alone; a filled box replaces it.
// The test follows this through two switches and the save on Close.
TEST_F(MachTemplateDlgTest, AnEmptyCompanyBoxNeverOverwrites) {
    WriteTemplate(QStringLiteral("A.json"), R"({"Name":"A","Company":"ACME","Customer":"Cust A"})");
    WriteTemplate(QStringLiteral("B.json"), R"({"Name":"B"})");
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("A"));
        EXPECT_EQ(Edit(&dialog, Dlg::IDC_COMPANY)->text(), QStringLiteral("ACME"));
        // B has no Company or Customer: it takes the boxes' texts when selected.
        SelectTemplate(dialog, QStringLiteral("B"));
        EXPECT_EQ(Edit(&dialog, Dlg::IDC_COMPANY)->text(), QStringLiteral("ACME"));
        EXPECT_EQ(Edit(&dialog, Dlg::IDC_CUSTOMER)->text(), QStringLiteral("Cust A"));
        // Cleared boxes leave B's texts as they are when it is saved on switching back.
        Edit(&dialog, Dlg::IDC_COMPANY)->clear();
        Edit(&dialog, Dlg::IDC_CUSTOMER)->setText(QStringLiteral("Cust B"));
        // This switch saves B. Its customer becomes "Cust B", while the empty company box leaves
        // the "ACME" that B took over when it was selected.
        SelectTemplate(dialog, QStringLiteral("A"));
        EXPECT_EQ(Edit(&dialog, Dlg::IDC_COMPANY)->text(), QStringLiteral("ACME"));
        // The name box is never read back into the template.
        Edit(&dialog, Dlg::IDC_NAME)->setText(QStringLiteral("Renamed"));
        Edit(&dialog, Dlg::IDC_COMPANY)->clear();
        // Close saves A with an empty company box, so A keeps "ACME", and with "Renamed" in the
        // name box, which changes neither the name nor the file.
        Click(&dialog, IDOK);
    });
    const Json::Value a = ReadFile(QStringLiteral("A.json"));
    const Json::Value b = ReadFile(QStringLiteral("B.json"));
    EXPECT_EQ(a["Company"].asString(), "ACME");
    EXPECT_EQ(a["Name"].asString(), "A");
    // B's file began without a company. The text was carried over from A's boxes and has reached
    // the file.
    EXPECT_EQ(b["Company"].asString(), "ACME");
    EXPECT_EQ(b["Customer"].asString(), "Cust B");
    EXPECT_FALSE(QFileInfo::exists(InTemplates(QStringLiteral("Renamed.json"))));
}

TEST_F(MachTemplateDlgTest, ButtonsFollowTheSelectionAndTheFlags) {
    WriteWithPoints(QStringLiteral("Fan"), {{0.2, 0.2}, {0.4, 0.4}});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Fan"));
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_DELETE_POINT)->isEnabled()) << "no point selected";
        // A click in column 0 selects the row; column 1 would switch its check box.
        ClickListCell(dialog.GetPointList(), 1, 0);
        EXPECT_TRUE(Button(&dialog, Dlg::IDC_DELETE_POINT)->isEnabled());
        // Points into the template's own tree, so it may be used only until the point is deleted
        // further down.
        MachineReport::Item* second = dialog.GetCurrentTemplate()->m_Root.CollectPoints()[1];
        EXPECT_EQ(dialog.GetCurrentPoint(), second) << "the measurement list edits the selected point";
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_CHECK_ALL)->isEnabled());
        Click(&dialog, Dlg::IDC_UNCHECK_ALL);
        // FlagSum is the number of flags set: 0 after Uncheck All and 10 after Check All. At
        // either end the matching button is off, as it would change nothing.
        EXPECT_EQ(second->FlagSum(), 0);
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_UNCHECK_ALL)->isEnabled()) << "none set";
        EXPECT_TRUE(Button(&dialog, Dlg::IDC_CHECK_ALL)->isEnabled());
        Click(&dialog, Dlg::IDC_CHECK_ALL);
        EXPECT_EQ(second->FlagSum(), 10);
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_CHECK_ALL)->isEnabled());
        Click(&dialog, Dlg::IDC_UNCHECK_ALL);
        // The point list's check box is bound to Enabled.
        ClickListCell(dialog.GetPointList(), 0, 1);
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Root.CollectPoints()[0]->m_bEnabled, 0);

        // Delete Point(s): No keeps the point; Yes removes it and empties the selection.
        ClickListCell(dialog.GetPointList(), 1, 0);
        modaltest::BoxSeen box;
        {
            // The question names the selected point, and No must leave both points in place. The
            // same click is then repeated with Yes.
            Answers answers(&dialog, {Answer(QMessageBox::No, &box)});
            Click(&dialog, Dlg::IDC_DELETE_POINT);
        }
        EXPECT_EQ(box.text, QStringLiteral("Do you really want to delete following point(s)?\r\n\r\nP2"));
        EXPECT_EQ(box.caption, QStringLiteral("Question"));
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Root.CollectPoints().size(), 2u);
        {
            Answers answers(&dialog, {Answer(QMessageBox::Yes)});
            Click(&dialog, Dlg::IDC_DELETE_POINT);
        }
        // Collected again after the deletion, as pointers taken earlier may lead to the removed
        // point.
        const auto points = dialog.GetCurrentTemplate()->m_Root.CollectPoints();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0]->m_Name, QStringLiteral("P1"));
        EXPECT_EQ(dialog.GetPointList()->GetRowCount(), 1);
        EXPECT_FALSE(Button(&dialog, Dlg::IDC_DELETE_POINT)->isEnabled());
        // With the selection gone the measurement list returns to the defaults item and no longer
        // edits a deleted point.
        EXPECT_EQ(dialog.GetCurrentPoint(), &dialog.GetDefaultsItem());
        Click(&dialog, IDOK);
    });
    const Json::Value items = ReadFile(QStringLiteral("Fan.json"))["Items"];
    ASSERT_EQ(items.size(), 1u);
    // P1 is the one that remains, and the check box cleared above has been saved with it.
    EXPECT_EQ(items[0]["Enabled"].asInt(), 0);
}

TEST_F(MachTemplateDlgTest, DeleteRemovesBothFilesAndEmptiesTheDialog) {
    const QString picture = MakePicture(QStringLiteral("fan.png"), 300, 200);
    WriteWithPoints(QStringLiteral("Fan"), {{0.2, 0.2}, {0.5, 0.5}}, picture);
    WriteWithPoints(QStringLiteral("Other"), {});
    Run([&](Dlg& dialog) {
        // Going to and fro makes the dialog save Fan, and only a save makes the picture copy.
        SelectTemplate(dialog, QStringLiteral("Other"));
        SelectTemplate(dialog, QStringLiteral("Fan"));
        // Selecting another template saved this one's picture copy beside it on the way in.
        SelectTemplate(dialog, QStringLiteral("Other"));
        SelectTemplate(dialog, QStringLiteral("Fan"));
        // Without the copy in place, the check at the end that it is gone would prove nothing.
        ASSERT_TRUE(QFileInfo::exists(InTemplates(QStringLiteral("Fan.jpg"))));
        ASSERT_EQ(dialog.GetPointList()->GetRowCount(), 2);
        modaltest::BoxSeen box;
        {
            Answers answers(&dialog, {Answer(QMessageBox::No, &box)});
            Click(&dialog, Dlg::IDC_DELETE);
        }
        EXPECT_EQ(box.text, QStringLiteral("Do you really want to delete following report?\r\nFan"));
        EXPECT_EQ(box.caption, QStringLiteral("Question"));
        EXPECT_TRUE(QFileInfo::exists(InTemplates(QStringLiteral("Fan.json"))));
        {
            Answers answers(&dialog, {Answer(QMessageBox::Yes)});
            Click(&dialog, Dlg::IDC_DELETE);
        }
        // Deleting selects no neighbour: Other stays listed, but nothing is current until the user
        // chooses.
        EXPECT_EQ(dialog.GetCurrentTemplate(), nullptr);
        EXPECT_EQ(TemplateNames(dialog), QStringList{QStringLiteral("Other")});
        EXPECT_EQ(dialog.GetTemplates().size(), 1u);
        for (int id : {Dlg::IDC_NAME, Dlg::IDC_CUSTOMER, Dlg::IDC_COMPANY})
            EXPECT_TRUE(Edit(&dialog, id)->text().isEmpty()) << id;
        EXPECT_EQ(dialog.GetPointList()->GetRowCount(), 0);
        // The measurement list edits the defaults again, whose flags are all set.
        EXPECT_EQ(dialog.GetCurrentPoint(), &dialog.GetDefaultsItem());
        // Uncheck All and New are on. Check All is off because the defaults have all their flags
        // set. In a dialog opened on an empty folder Uncheck All is off too, so the two states
        // differ.
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false, true, true, false, false, false}));
        // The area is white all over: probed at its corners, its middle and the points' places.
        const QImage area = dialog.GetPictureArea()->grab().toImage();
        SavePicture(&dialog, QStringLiteral("machine-templates-deleted"));
        ASSERT_FALSE(area.isNull());
        // The last valid pixel indexes, one less than the size, so that no probe falls outside the
        // image.
        const int w = area.width() - 1, h = area.height() - 1;
        // w / 5 and h / 5 are where P1 at 0.2 stood, and the middle is P2 at 0.5; a mark or
        // picture left over would show there.
        for (const QPoint& p : {QPoint(1, 1), QPoint(w - 1, 1), QPoint(w / 2, h / 2), QPoint(w / 5, h / 5),
                                QPoint(w - 1, h - 1), QPoint(w / 2, h / 2 + 1)})
            EXPECT_EQ(area.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
        Click(&dialog, IDOK);
    });
    // Looked at after Close, so the save on closing has not brought the deleted template back.
    EXPECT_FALSE(QFileInfo::exists(InTemplates(QStringLiteral("Fan.json"))));
    EXPECT_FALSE(QFileInfo::exists(InTemplates(QStringLiteral("Fan.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(InTemplates(QStringLiteral("Other.json"))));
}

TEST_F(MachTemplateDlgTest, TheChosenImageIsCopiedAsJpegAtTheNextSave) {
    const QString picture = MakePicture(QStringLiteral("pump.png"), 400, 300, QColor(250, 20, 20));
    MakePicture(QStringLiteral("other.png"), 10, 10);
    WriteWithPoints(QStringLiteral("Pump"), {{0.5, 0.5}});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Pump"));
        QString start;
        QStringList filters;
        {
            // Besides choosing the picture, the answer records the folder the file dialog started
            // in and its filters.
            Answers answers(&dialog, {ChooseFile(picture, &start, &filters)});
            Click(&dialog, Dlg::IDC_IMAGE);
        }
        EXPECT_EQ(start, QDir(GetReportTemplatesFolder()).absolutePath());
        ASSERT_FALSE(filters.isEmpty());
        EXPECT_TRUE(filters.front().contains(QStringLiteral("*.jpg"))) << filters.front().toStdString();
        EXPECT_TRUE(filters.front().contains(QStringLiteral("*.png")));
        // Until the save the template points to the chosen file itself, and no copy exists.
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Image, picture);
        EXPECT_FALSE(QFileInfo::exists(InTemplates(QStringLiteral("Pump.jpg")))) << "copied only when saved";
        Click(&dialog, IDOK);
    });
    const QImage copy(InTemplates(QStringLiteral("Pump.jpg")));
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.size(), QSize(400, 300));
    // JPEG doesn't keep colours exactly, so the red of 250, 20, 20 is checked within bounds.
    const QColor red = copy.pixelColor(20, 20);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);
    // The save also turns the stored path to the copy, so the template no longer depends on the
    // file that was chosen.
    EXPECT_EQ(QString::fromStdString(ReadFile(QStringLiteral("Pump.json"))["Image"].asString()),
              InTemplates(QStringLiteral("Pump.jpg")));
}

// The added point is held only in memory. No other template is selected, so nothing saves it
// before Escape, and the file keeps its single point.
TEST_F(MachTemplateDlgTest, EscapeLeavesTheEditsUnsaved) {
    WriteWithPoints(QStringLiteral("Fan"), {{0.2, 0.2}});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Fan"));
        {
            Answers answers(&dialog, {Type(QStringLiteral("P2"))});
            Click(&dialog, Dlg::IDC_ADD_POINT);
        }
        modaltest::Key(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(ReadFile(QStringLiteral("Fan.json"))["Items"].size(), 1u);
}

TEST_F(MachTemplateDlgTest, TheDialogWithATemplateItsPictureAndThreeLabelledPoints) {
    const QString picture = MakePicture(QStringLiteral("machine.png"), 800, 380, QColor(90, 150, 210));
    WriteWithPoints(QStringLiteral("Blower"), {{0.2, 0.3}, {0.5, 0.5}, {0.8, 0.7}}, picture);
    WriteWithPoints(QStringLiteral("Pump"), {});
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Blower"));
        ClickListCell(dialog.GetPointList(), 1, 0);
        Edit(&dialog, Dlg::IDC_CUSTOMER)->setText(QStringLiteral("Works North"));
        Edit(&dialog, Dlg::IDC_COMPANY)->setText(QStringLiteral("Plant Service"));
        // Lets pending layout and paint work finish, so that the picture shows the selected point
        // and the new texts.
        QApplication::processEvents();
        SavePicture(&dialog, QStringLiteral("machine-templates"), true);
        EXPECT_EQ(dialog.GetPointList()->GetRowCount(), 3);
        Click(&dialog, IDOK);
    });
}

} // namespace
