// The checks of the parameters page's number rows, driven by typing into the rows: the limits,
// the messages for text that is no number, the pair rows kept consistent, dependent rows rebuilt.
#include "CellParamsApplySupport.h"
#include "CellParamsRowsSupport.h"

#include "app/ModalDriver.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"

#include <QPushButton>

#include <functional>

using namespace paramstest;

// Types a text into a row and compares what it may touch: that row, the rows tied to it, the
// message shown and the template id. The first test runs a table of such cases, each with cells
// and a page of its own; the other two follow longer exchanges in which a modal dialog or a
// relabelled row comes between steps. Page must come before Type, as Type works on the list of the
// page last shown.
class CellParamsChecksTest : public ParamsDbFixture {};

TEST_F(CellParamsChecksTest, TypedTextsAndTheRowsTheyLeave) {
    struct Step {
        const char* label;
        QString typed;
    };
    // before brings the rows to a starting state, and step is the one edit under test. An empty
    // message means that no box may appear. The members after message have defaults, so a case
    // names them only when it departs from one offline cell at Hz.
    struct Case {
        const char* what;
        int32_t type;
        std::vector<Step> before;
        Step step;
        std::vector<std::pair<const char*, QString>> rows;
        QString message;
        bool online = false;
        int cells = 1;
        // Gets the cell and its index, so the cells of one case can be made to differ, as with
        // Fmax at 1000 Hz for cell 0 and 2000 Hz for cell 1.
        std::function<void(CDataCell*, int)> edit = [](CDataCell*, int) {};
        bool cpm = false;
    };
    // A frequency past a limit is pulled to that limit without a message: Fmax 10 becomes 25 and
    // 300000 becomes 200,000. In a pair the row just typed wins and the other gives way: Fmax 25
    // under Fmin 30 moves Fmin to 10. The limits are held in Hz, so 600 CPM is 10 Hz, under 25,
    // and the row shows 25 * 60 = 1,500. An order value that isn't a positive number falls back to
    // 1 silently, and 0.5 gives Speed / 8 where 1 gives Speed / 4.
    const std::vector<Case> cases = {
        {"Fmax below 25 Hz", 9, {}, {"Fmax[Hz]", "10"}, {{"Fmax[Hz]", "25"}}, ""},
        {"Fmax above 200 kHz", 9, {}, {"Fmax[Hz]", "300000"}, {{"Fmax[Hz]", "200,000"}}, ""},
        {"Fmax not above Fmin",
         9,
         {{"Fmin[Hz]", "30"}},
         {"Fmax[Hz]", "25"},
         {{"Fmax[Hz]", "25"}, {"Fmin[Hz]", "10"}},
         ""},
        {"Fmax above the sampling frequency",
         9,
         {{"Fmax[Hz]", "100"}},
         {"Fmax[Hz]", "500"},
         {{"FS[Hz]", "By Band Fmax"}},
         ""},
        {"Fmax not a number", 9, {}, {"Fmax[Hz]", "abc"}, {{"Fmax[Hz]", "25"}}, "'abc' is not a number!"},
        {"Fmin below 0", 9, {}, {"Fmin[Hz]", "-5"}, {{"Fmin[Hz]", FormatValueText(0.0, 10)}}, ""},
        {"Fmin none", 9, {}, {"Fmin[Hz]", "< None >"}, {{"Fmin[Hz]", "< None >"}}, ""},
        {"Fmin emptied", 9, {{"Fmin[Hz]", "10"}}, {"Fmin[Hz]", ""}, {{"Fmin[Hz]", "< None >"}}, ""},
        {"Fmin not a number",
         9,
         {},
         {"Fmin[Hz]", "abc"},
         {{"Fmin[Hz]", "< None >"}},
         "'abc' is not a number!"},
        {"Fmin above Fmax",
         9,
         {{"Fmax[Hz]", "1000"}},
         {"Fmin[Hz]", "30000"},
         {{"Fmin[Hz]", "30,000"}, {"Fmax[Hz]", "25,600"}},
         ""},
        {"Fmin while Fmax differs",
         9,
         {},
         {"Fmin[Hz]", "5"},
         {{"Fmin[Hz]", "5"}, {"Fmax[Hz]", "25,600"}},
         "",
         false,
         2,
         [](CDataCell* c, int i) { c->SetFreqMax(i == 0 ? 1000.f : 2000.f); }},
        {"Fmax at CPM below 25 Hz",
         9,
         {},
         {"Fmax[CPM]", "600"},
         {{"Fmax[CPM]", "1,500"}},
         "",
         false,
         1,
         [](CDataCell*, int) {},
         true},
        {"Demod Fmax below 200 Hz", 2, {}, {"Demod Fmax[Hz]", "100"}, {{"Demod Fmax[Hz]", "200"}}, ""},
        {"Demod Fmin below 5 Hz", 2, {}, {"Demod Fmin[Hz]", "2"}, {{"Demod Fmin[Hz]", "5"}}, ""},
        {"Demod Fmin above 12800 Hz",
         2,
         {{"Demod Fmax[Hz]", "16000"}},
         {"Demod Fmin[Hz]", "20000"},
         {{"Demod Fmin[Hz]", "12,800"}, {"Demod Fmax[Hz]", "16,000"}},
         ""},
        {"Demod Fmax not above Fmin",
         2,
         {{"Demod Fmin[Hz]", "1000"}},
         {"Demod Fmax[Hz]", "800"},
         {{"Demod Fmin[Hz]", "200"}, {"Demod Fmax[Hz]", "800"}},
         ""},
        {"VFD Fmin above 25500 Hz",
         48,
         {{"VFD Fmax[Hz]", "65536"}},
         {"VFD Fmin[Hz]", "30000"},
         {{"VFD Fmin[Hz]", "25,500"}, {"VFD Fmax[Hz]", "65,536"}},
         ""},
        {"VFD Fmax not a number",
         48,
         {},
         {"VFD Fmax[Hz]", "abc"},
         {{"VFD Fmax[Hz]", "25,600"}},
         "'abc' is not a number!"},
        {"pulses a fraction",
         6,
         {},
         {"Pulses Per Rotation", "2.5"},
         {{"Pulses Per Rotation", "1"}},
         "Invalid value '2.5'",
         true},
        {"pulses 0",
         6,
         {},
         {"Pulses Per Rotation", "0"},
         {{"Pulses Per Rotation", "1"}},
         "Invalid value '0'",
         true},
        {"pulses 3", 6, {}, {"Pulses Per Rotation", "3"}, {{"Pulses Per Rotation", "3"}}, "", true},
        {"tacho level 0",
         6,
         {},
         {"Tacho Trig Level[V]", "0"},
         {{"Tacho Trig Level[V]", "1"}},
         "'0' is not a number!",
         true},
        {"order value not a number",
         14,
         {{"Order/Frequency", "Speed"}},
         {"Value", "abc"},
         {{"Value", "1"}, {"Resolution", "Speed / 4"}},
         ""},
        {"order value negative",
         14,
         {{"Order/Frequency", "Speed"}},
         {"Value", "-2"},
         {{"Value", "1"}, {"Resolution", "Speed / 4"}},
         ""},
        {"order value a half",
         14,
         {{"Order/Frequency", "Speed"}},
         {"Value", "0.5"},
         {{"Value", "0.5"}, {"Resolution", "Speed / 8"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are written in every pass, so no case inherits them from the one before.
        // They precede the page because row labels carry the unit, as in Fmax[CPM].
        m_Db->SetOnlineDatabase(c.online ? 1 : 0);
        g_UserGlobalSettings.Frequency = c.cpm ? k220::UnitCpm : k220::UnitHz;
        std::vector<CDataCell*> cells;
        for (int i = 0; i < c.cells; ++i)
            cells.push_back(AddCell(m_P1, c.type, [&](CDataCell* cell) { c.edit(cell, i); }));
        Page(cells);
        for (const Step& s : c.before)
            Type(List(), s.label, s.typed);
        // Made after the preparing edits, so that only boxes of the tested edit count. The
        // template id is set this late for a similar reason: an edit in before could already have
        // cleared it.
        BoxRecorder boxes;
        m_Page->templateId = 4;
        Type(List(), c.step.label, c.step.typed);
        Settle();
        for (const auto& [label, text] : c.rows)
            EXPECT_EQ(Text(List(), label), text) << label;
        EXPECT_EQ(boxes.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Every check but the order value's ends the template.
        EXPECT_EQ(m_Page->templateId, c.type == 14 ? 4 : 0);
    }
}

// The user-unit choice over manual cells of different units: Cancel puts the row back to the
// marker and keeps the unit; OK takes the typed name as a free-text unit.
TEST_F(CellParamsChecksTest, TheUserUnitChoice) {
    const QString marker = g_strCommon.PrevValues;
    std::vector<CDataCell*> cells = {
        AddCell(m_P1, 3, [](CDataCell* c) { c->SetUnit(k220::UnitVolt); }),
        AddCell(m_P1, 3, [](CDataCell* c) { c->SetUnit(k220::UnitMilliampere); }),
    };
    Page(cells);
    EXPECT_EQ(Text(List(), "Quantity"), marker);
    EXPECT_EQ(Choices(List(), "Quantity").front(), marker);
    const QString userUnit = "< User Unit >";
    const k220::PhysicalUnit before = m_Page->currentUnit;

    // Armed first, because choosing the user unit entry opens a modal dialog and Type doesn't
    // return until it is closed.
    modaltest::WhenModal([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Enter User Unit");
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL), Qt::LeftButton);
    });
    Type(List(), "Quantity", userUnit);
    EXPECT_EQ(Text(List(), "Quantity"), marker);
    EXPECT_EQ(m_Page->currentUnit.unit, before.unit);
    // OK now leaves each cell's unit.
    const std::vector<int32_t> ids = {cells[0]->GetId(), cells[1]->GetId()};
    // The row is back at the marker, so applying must not level the units: volt and milliampere
    // are both read back from the file.
    m_Page->ApplyToCells();
    for (CDataCell* cell : m_Cells)
        ASSERT_TRUE(cell->InsertIntoDb());
    cells = Reopen(ids);
    EXPECT_TRUE(k220::UnitsEqual(cells[0]->GetUnit(), k220::UnitVolt));
    EXPECT_TRUE(k220::UnitsEqual(cells[1]->GetUnit(), k220::UnitMilliampere));
    Page(cells);

    modaltest::WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("bar");
        modaltest::PressOk(modal);
    });
    Type(List(), "Quantity", userUnit);
    EXPECT_EQ(Text(List(), "Quantity"), "bar");
    // Unit code 1 with the name in text is the free-text form; the row shows that name alone,
    // without a quantity.
    EXPECT_EQ(m_Page->currentUnit.unit, 1);
    EXPECT_EQ(QString::fromLatin1(m_Page->currentUnit.text), "bar");
}

// The trigger control relabels the length row: seconds when off, a count of triggers when on.
TEST_F(CellParamsChecksTest, TheTriggerControlRelabelsTheLengthRow) {
    Page({AddCell(m_P1, 1, [](CDataCell* c) { c->SetTrigControl(1); })});
    ASSERT_EQ(Text(List(), "Trigger Control"), "Off");
    ASSERT_GE(RowOf(List(), "Length[s]"), 0);
    m_Page->templateId = 6;
    Type(List(), "Trigger Control", "On");
    // RowOf gives -1 when no row has the label: the row has changed its name, and its text and
    // choices change with it, from seconds to a count of 2.
    EXPECT_EQ(RowOf(List(), "Length[s]"), -1);
    EXPECT_EQ(Text(List(), "Triggers"), "2");
    EXPECT_EQ(Choices(List(), "Triggers"), (QStringList{"1", "2", "4", "8", "16"}));
    EXPECT_EQ(m_Page->templateId, 0);
    Type(List(), "Trigger Control", "Off");
    EXPECT_EQ(RowOf(List(), "Triggers"), -1);
    EXPECT_EQ(Text(List(), "Length[s]"), "1");
    EXPECT_EQ(Choices(List(), "Length[s]"), m_Page->lengthSecChoices);
    // A text the reader rejects changes nothing.
    m_Page->templateId = 6;
    // The field is set and the handler called directly, without typing into the list. Keeping
    // template id 6 shows that the handler turned back before the point where an accepted change
    // clears it.
    m_Page->triggerControlValue = "sometimes";
    m_Page->OnTriggerControlChanged();
    EXPECT_EQ(Text(List(), "Length[s]"), "1");
    EXPECT_EQ(m_Page->templateId, 6);
}
