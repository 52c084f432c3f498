// The centre-line window's context menu, commands, labels, speed labels, data selection and keys,
// on a test page over centre-line cells of a real file, with the changes read back after
// reopening it.
#include "tests/graphs/NTrendWindowTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/ZoomDlg.h"
#include "platform/ui/VirtualKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>

using namespace ntrendwnd_test;
using platform::ui::WM_COMMAND;

namespace {

// Each pair is one measurement, first the channel A value, then channel B, in millimetres. The
// tests read entry i back at At(60 * i), so the four entries lie at 0, 60, 120 and 180 seconds.
// Within a channel the values all differ, and so do A and B of one entry, so a wrong measurement
// or a swapped channel shows up in the comparisons.
const std::vector<std::pair<double, double>> kPath = {{0.10, 0.20}, {0.15, 0.30}, {0.25, 0.35}, {0.30, 0.50}};

// Answers the message box with the button (QMessageBox::Ok or Cancel), remembering its text.
std::function<void(QWidget*)> GraphWndCenterLineCommandsAnswer(QMessageBox::StandardButton button, QString* text = nullptr) {
    // Made to be handed to Driven as the step that meets a modal window. The pointer is captured
    // by value and written while the box is open, so the string it points to must live until
    // Driven has returned. Passing null leaves the text unrecorded.
    return [button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // A modal window of another kind has to be closed here as well as reported: left open
            // it would keep its event loop running and the command that opened it would not
            // return.
            ADD_FAILURE() << "message box missing";
            modal->close();
            return;
        }
        if (text)
            *text = box->text();
        // QMessageBox::button gives null when the box was made without that button; closing it
        // then still lets the test go on to its own checks.
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->close();
    };
}

} // namespace

// Opens the menu in view 1, the centre path with polarPainter, and view 2, the two trends, and
// compares the whole list of texts, separators included. An item that is added, dropped or moved
// therefore fails here until the expected list follows.
TEST_F(CentreLineWndTest, MenuHoldsItsItemsInOrderPerView) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    const QString sep = QStringLiteral("-");
    for (const int view : {1, 2}) {
        SCOPED_TRACE(view);
        MakeViewWindow({a}, view, [](GraphView* v) { v->ViewBS = 2; });
        IGraph* painter = view == 1 ? static_cast<IGraph*>(m_Window->polarPainter) : m_Window->painterA;
        const std::vector<MenuEntry> menu = MenuOf(painter);
        QStringList expected = {g_strCommon.GraphType, g_strCommon.Cursor, sep};
        // The x axis type belongs to the trends alone, as do the labels further down. With these
        // two, view 2 expects 18 entries; the centre path expects 16.
        if (view == 2)
            expected << g_strCommon.AxisXType;
        expected << g_strCommon.Unit << sep << g_strCommon.AutoScale << g_strCommon.Zoom
                 << g_strCommon.DisplayBearingShape << sep;
        if (view == 2)
            expected << g_strCommon.Labels;
        expected << g_strCommon.Grid << sep << g_strCommon.ExportPrint << g_strCommon.DataSelect << sep
                 << g_strPageItems.Position << g_strCommon.Close;
        EXPECT_EQ(Texts(menu), expected);
        // The view and cursor lists checked at their current entries; the bearing clearance on.
        const MenuEntry* views = Find(menu, g_strCommon.GraphType);
        ASSERT_TRUE(views && views->sub.size() == 2);
        // The submenu order is the reverse of the view numbers: entry 0 is view 2 and entry 1 is
        // view 1.
        EXPECT_EQ(views->sub[0].checked, view == 2);
        EXPECT_EQ(views->sub[1].checked, view == 1);
        const MenuEntry* bearing = Find(menu, g_strCommon.DisplayBearingShape);
        ASSERT_TRUE(bearing && bearing->sub.size() == 2);
        EXPECT_TRUE(bearing->sub[0].checked);
        EXPECT_EQ(bearing->sub[0].id, GraphWnd_CenterLine::ID_BEARING_ON);
        EXPECT_FALSE(bearing->sub[1].checked);
        if (view == 2) {
            const MenuEntry* axis = Find(menu, g_strCommon.AxisXType);
            ASSERT_TRUE(axis && axis->sub.size() == 2);
            EXPECT_EQ(axis->sub[1].text, g_strUnits.Order);
            const MenuEntry* labels = Find(menu, g_strCommon.Labels);
            ASSERT_TRUE(labels);
            // The separator counts as an entry of its own, which is why the display switch for
            // user labels is checked at index 3 and not 2.
            EXPECT_EQ(Texts(labels->sub), (QStringList{g_strLabel.AddLabel, g_strLabel.DeleteAllLbl, sep,
                                                       g_strLabel.DisplayUser}));
            EXPECT_TRUE(labels->sub[3].checked);
        }
        CloseWindow();
    }
    // A stored "ViewBS" of neither kind reads as the program's choice (off here), checked so.
    MakeViewWindow({a}, 1, [](GraphView* v) { v->ViewBS = 0; });
    const std::vector<MenuEntry> menu = MenuOf(m_Window->polarPainter);
    const MenuEntry* bearing = Find(menu, g_strCommon.DisplayBearingShape);
    ASSERT_TRUE(bearing && bearing->sub.size() == 2);
    // The buffer holds the value in effect, using 1 for off and 2 for on like ViewBS. The stored 0
    // must not reach the menu as it is, because then neither entry would be checked; the next
    // check demands that exactly one of them is.
    EXPECT_EQ(bearing->sub[1].checked, m_Window->buffer->GetBearingShape() == 1);
    EXPECT_NE(bearing->sub[0].checked, bearing->sub[1].checked);
    CloseWindow();
    // Without data only "Close" and "Position".
    const int32_t empty = AddCentreLine(QStringLiteral("Empty"), {});
    MakeViewWindow({empty}, 2);
    // The painter exists and offers a menu even for a cell without measurements. The order here is
    // Close before Position, the opposite of the full menu's end.
    EXPECT_EQ(Texts(MenuOf(m_Window->painterA)), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
}

// Sends the four commands one after another to the same window and checks after each one the
// stored bearing setting, the axis kind in the buffer and that the painter was replaced.
TEST_F(CentreLineWndTest, BearingAndAxisCommandsStoreTheirSettingAndRebuild) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    MakeViewWindow({a}, 2);
    struct Case {
        uint32_t id;
        int bearing;
        int axis;
    };
    // The rows build on each other, so their order matters: each names the state after all
    // commands so far. The order axis in row three still expects bearing 2 from row two, and the
    // last row takes axis kind 3 back to 1.
    for (const Case c :
         {Case{GraphWnd_CenterLine::ID_BEARING_OFF, 1, 1}, Case{GraphWnd_CenterLine::ID_BEARING_ON, 2, 1},
          Case{GraphWnd_CenterLine::ID_AXIS_ORDER, 2, 3},
          Case{GraphWnd_CenterLine::ID_AXIS_DATE_TIME, 2, 1}}) {
        SCOPED_TRACE(c.id);
        // Watched, not compared by address: the allocator may hand the new painter the old one's.
        QPointer<CGraphNStatic> before = m_Window->painterA;
        ASSERT_FALSE(before.isNull());
        m_Window->timeScale.SetAutoFit(0);
        // Takes away the levels recorded so far, so that the list read after the command holds
        // what the command itself caused.
        m_Window->TakeLevels();
        Command(c.id);
        EXPECT_EQ(View()->ViewBS, c.bearing);
        EXPECT_EQ(m_Window->buffer->GetXAxisKind(), c.axis);
        // Made again and fitted again.
        EXPECT_TRUE(before.isNull());
        EXPECT_NE(m_Window->painterA, nullptr);
        EXPECT_FALSE(m_Window->timeScale.IsAutoFit());
        const std::vector<int> levels = m_Window->TakeLevels();
        // Level 2 is searched for, not compared with the whole list, so further levels recorded
        // along with the rebuild do no harm.
        EXPECT_NE(std::find(levels.begin(), levels.end(), 2), levels.end());
        ASSERT_NE(m_Window->providerA, nullptr);
    }
    // Over order numbers the trend axis runs over the measurements' numbers.
    Command(GraphWnd_CenterLine::ID_AXIS_ORDER);
    // The numbers start at 1, so the four measurements of kPath give an axis from 1 to 4.
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, 1);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, 4);
}

// Takes labels through their whole life: two are added, one is edited, the other deleted, then all
// are deleted. The window is closed and made again between these stages, so the later checks see
// what was stored and not what the old window held in memory.
TEST_F(CentreLineWndTest, LabelsAreAddedEditedAndDeletedAndReadBack) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    MakeViewWindow({a}, 2);
    ASSERT_NE(m_Window->painterA, nullptr);
    const ITransform* tx = m_Window->painterA->GetXTransform();
    ASSERT_NE(tx, nullptr);
    const double span = m_Window->timeScale.GetSpan();
    // The cursor off: the right click beside the first point, then "Add Label", anchors at that
    // point; a point at the left end is placed 2 % of the span to the right, at the right end
    // 10 % to the left.
    struct Case {
        // The click time differs from the point time on purpose, to show that the label snaps to
        // the nearest measurement: 10 s goes to 0 s, and 170 s to 180 s. With a span of 180 s the
        // texts are placed at 0 + 3.6 s and at 180 - 18 = 162 s.
        double clickSeconds;
        double pointSeconds;
        double placedShift;
        QString text;
    };
    for (const Case& c :
         {Case{10, 0, 0.02, QStringLiteral("first")}, Case{170, 180, -0.1, QStringLiteral("last")}}) {
        SCOPED_TRACE(c.text.toStdString());
        const int px = int(std::lround(tx->Transform(At(c.clickSeconds))));
        // The returned entries are not needed; the menu is opened for its effect, since the
        // command sent next carries no position of its own and works on the place of this click.
        // Null says that no label was hit.
        MenuOf(m_Window->painterA, nullptr, QPoint(px, m_Window->painterA->height() / 2));
        QString proposed;
        Driven({LabelDialog(&proposed, c.text)},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_ADD_LABEL, 0); });
        EXPECT_TRUE(proposed.contains(QStringLiteral("; \r\n"))) << proposed.toStdString();
        const std::vector<CMovableLabel*> labels = LabelsOf(m_Window->providerA);
        ASSERT_FALSE(labels.empty());
        // A new label is appended to the provider's list, so the one just added is the last in
        // either round.
        const CMovableLabel* label = labels.back();
        EXPECT_EQ(label->m_Text, c.text);
        EXPECT_DOUBLE_EQ(label->m_LinkX, At(c.pointSeconds));
        EXPECT_NEAR(label->m_TextX, At(c.pointSeconds) + c.placedShift * span, span * 1e-6);
    }
    // Read back after reopening the file.
    CloseWindow();
    MakeViewWindow({a}, 2);
    // Labels are fetched anew after each reopening, because the pointers from before belong to the
    // closed window's provider.
    std::vector<CMovableLabel*> labels = LabelsOf(m_Window->providerA);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->m_Text, QStringLiteral("first"));

    // Edit on the label's menu.
    EXPECT_EQ(Texts(MenuOf(m_Window->painterA, labels[0])),
              (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    Driven({LabelDialog(nullptr, QStringLiteral("edited"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_EDIT_LABEL, 0); });
    // Delete the other one, Cancel first.
    MenuOf(m_Window->painterA, labels[1]);
    Driven({GraphWndCenterLineCommandsAnswer(QMessageBox::Cancel)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(LabelsOf(m_Window->providerA).size(), 2u);
    // The menu is opened again to name the target for the second attempt. The same pointer is used
    // as before, so the edit and the cancelled deletion must both leave the existing label objects
    // in place.
    MenuOf(m_Window->painterA, labels[1]);
    QString asked;
    Driven({GraphWndCenterLineCommandsAnswer(QMessageBox::Ok, &asked)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(asked, g_strCommon.msgReallyDelete);
    CloseWindow();
    MakeViewWindow({a}, 2);
    labels = LabelsOf(m_Window->providerA);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->m_Text, QStringLiteral("edited"));

    // Delete all from the plot's menu.
    MenuOf(m_Window->painterA);
    // Deleting all labels asks with a text of its own, different from the question for a single
    // label. The recorded string is overwritten by this second box.
    Driven({GraphWndCenterLineCommandsAnswer(QMessageBox::Ok, &asked)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_DELETE_ALL_LABELS, 0); });
    EXPECT_EQ(asked, g_strLabel.Msg_ReallyDelUsrLbl);
    CloseWindow();
    MakeViewWindow({a}, 2);
    EXPECT_TRUE(LabelsOf(m_Window->providerA).empty());
}

// A refresh on new values between the click and the command (the menu, the dialog) makes the
// series and painters again and frees the clicked label.
TEST_F(CentreLineWndTest, ALabelFreedByAReloadBeforeItsCommandIsLeftAlone) {
    MakeViewWindow({Path(QStringLiteral("Shaft"), kPath)}, 2);
    // Painter and provider are passed as functions and not as pointers, since the reload replaces
    // both. Each call reads the window's current member, where a pointer fetched beforehand would
    // be left pointing at a freed object.
    CheckLabelCommandsOverAReload([&] { return static_cast<IGraph*>(m_Window->painterA); },
                                  [&] { return m_Window->providerA; }, GraphWnd_CenterLine::ID_EDIT_LABEL,
                                  GraphWnd_CenterLine::ID_DELETE_LABEL);
}

TEST_F(CentreLineWndTest, HiddenLabelsAskBeforeTheDoubleClickAddsOne) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    MakeViewWindow({a}, 2, [](GraphView* v) { v->DisplayUserLabel = 0; });
    const ITransform* tx = m_Window->painterB->GetXTransform();
    ASSERT_NE(tx, nullptr);
    // The position is in the pixels of painter B, the lower trend. The x of 60 s selects
    // measurement 1, whose channel B value is 0.30.
    const platform::ui::POINT at{int(std::lround(tx->Transform(At(60)))), m_Window->painterB->height() / 2};
    // Cancel: nothing added, still hidden.
    QString asked;
    Driven({GraphWndCenterLineCommandsAnswer(QMessageBox::Cancel, &asked)},
           [&] { m_Window->OnPainterDoubleClick(0, at, m_Window->painterB, nullptr); });
    EXPECT_EQ(asked, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    EXPECT_TRUE(LabelsOf(m_Window->providerB).empty());
    // OK: shown, and the label dialog adds one at the clicked point of channel B.
    Driven({GraphWndCenterLineCommandsAnswer(QMessageBox::Ok), LabelDialog(nullptr, QStringLiteral("B label"))},
           [&] { m_Window->OnPainterDoubleClick(0, at, m_Window->painterB, nullptr); });
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    const std::vector<CMovableLabel*> labels = LabelsOf(m_Window->providerB);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0]->m_LinkX, At(60));
    EXPECT_DOUBLE_EQ(labels[0]->m_LinkY, kPath[1].second);
    EXPECT_FALSE(m_Window->menuOverlay.IsSet());
}

TEST_F(CentreLineWndTest, DoubleClickOnThePathTogglesItsSpeedLabel) {
    // The third argument gives each measurement its speed. DBL_MAX marks a measurement without
    // one, which must come out as the text for no speed and not as a huge number.
    const int32_t a = Path(QStringLiteral("Shaft"), kPath, {25.0, DBL_MAX, 30.0, 35.0});
    MakeViewWindow({a}, 1);
    const std::vector<NTrendPoint> points = PathPoints();
    ASSERT_EQ(points.size(), 4u);
    const auto click = [&](size_t i) {
        // In a path point z is the horizontal and y the vertical value. WindowPixel answers in
        // window coordinates while the handler expects the painter's own, so the painter's top
        // left corner is taken off. The pixel is worked out anew for each click.
        const QPoint at = WindowPixel(m_Window->polarPainter, points[i].z, points[i].y) -
                          m_Window->polarPainter->geometry().topLeft();
        m_Window->OnPainterDoubleClick(0, {at.x(), at.y()}, m_Window->polarPainter, nullptr);
        Idle();
    };
    click(0);
    ASSERT_EQ(m_Window->speedLabels.size(), 1u);
    EXPECT_EQ(m_Window->speedLabels[0]->m_Text, FormatValueText(25.0, g_UserGlobalSettings.ValPrec) +
                                                    QStringLiteral(" ") + UnitToText(k220::UnitHz));
    EXPECT_DOUBLE_EQ(m_Window->speedLabels[0]->m_X, points[0].z);
    EXPECT_DOUBLE_EQ(m_Window->speedLabels[0]->m_Y, points[0].y);
    // The painter draws it with the path.
    std::vector<IMovable*> overlays;
    m_Window->polarPainter->GetMovables(overlays);
    EXPECT_NE(std::find(overlays.begin(), overlays.end(), m_Window->speedLabels[0]), overlays.end());
    // A point without speed.
    click(1);
    ASSERT_EQ(m_Window->speedLabels.size(), 2u);
    EXPECT_EQ(m_Window->speedLabels[1]->m_Text, g_strCommon.NoSpeed);
    // Again on the first point: removed; once more: added again.
    click(0);
    // Removing the first label moves the second to index 0. Its text shows that the label of the
    // clicked point went, and not simply the newest one.
    ASSERT_EQ(m_Window->speedLabels.size(), 1u);
    EXPECT_EQ(m_Window->speedLabels[0]->m_Text, g_strCommon.NoSpeed);
    click(0);
    EXPECT_EQ(m_Window->speedLabels.size(), 2u);
}

TEST_F(CentreLineWndTest, KeysStepTheCursorAndCycleTheCells) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    const int32_t b = Path(QStringLiteral("CL2"), kPath);
    MakeViewWindow({a, b}, 2);
    m_Window->SetCursorMode(1);
    m_Window->SetCursorValue(At(60));
    Idle();
    // The cursor moves from measurement to measurement, 60 s apart in kPath: right from 60 to 120,
    // then twice left to 0.
    m_Window->OnKeyDown(platform::ui::VK_RIGHT, 1, 0, m_Window->painterA);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    m_Window->OnKeyDown(platform::ui::VK_LEFT, 1, 0, m_Window->painterA);
    m_Window->OnKeyDown(platform::ui::VK_LEFT, 1, 0, m_Window->painterA);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
    // The keys named painter A as their source, but it must not stay behind as the window's active
    // painter.
    EXPECT_EQ(m_Window->activePainter, nullptr);

    // Shift+Down on the last cell selects the first; Shift+Up goes back.
    ASSERT_EQ(m_Window->buffer->GetCount(), 2);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    // Sent to the painter widget as a real key press, unlike the direct calls above, so the way
    // from the painter to the window is tested too. The painter is read from the window for each
    // press.
    QTest::keyPress(m_Window->painterA, Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    QTest::keyPress(m_Window->painterA, Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    // Starting from index 0, Up wraps the other way and lands on the last of the two cells, index
    // 1.
    QTest::keyPress(m_Window->painterA, Qt::Key_Up, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
}

TEST_F(CentreLineWndTest, UnitDialogChangesTheActiveLinesUnit) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    for (const int view : {1, 2}) {
        SCOPED_TRACE(view);
        MakeViewWindow({a}, view);
        // The dialog offers the line's unit; micrometres become the display unit, saved with
        // the view.
        Driven({[&](QWidget* modal) {
                   auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
                   auto* list = modal->findChild<QComboBox*>();
                   if (!dialog || !list) {
                       // A fatal assertion would leave just this function and keep the dialog
                       // open, so a failure is recorded and the dialog closed by hand.
                       ADD_FAILURE() << "unit dialog missing";
                       modal->close();
                       return;
                   }
                   const auto& candidates = dialog->GetCandidates();
                   const auto it =
                       std::find_if(candidates.begin(), candidates.end(), [](const k220::PhysicalUnit& u) {
                           return k220::UnitsEqual(u, k220::UnitMicrometre);
                       });
                   if (it == candidates.end()) {
                       ADD_FAILURE() << "no micrometre";
                       modal->close();
                       return;
                   }
                   // The list has one row ahead of the candidates, so a candidate's row is its
                   // index plus one: a unit found at index 2 is row 3.
                   list->setCurrentIndex(int(it - candidates.begin()) + 1);
                   controlstest::ClickButton(modal, 1459);
               }},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_UNIT, 0); });
        // Checked in two places: the unit the open window shows and the one kept in the cell's
        // view, from which a later window starts.
        EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitMicrometre));
        EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, k220::UnitMicrometre));
        // The values follow: channel A of the last measurement in micrometres.
        INTrendProvider* line = view == 1 ? m_Window->GetPolarLine() : m_Window->providerA;
        ASSERT_NE(line, nullptr);
        QString unitText;
        line->GetUnitText(unitText);
        EXPECT_EQ(unitText, UnitToText(k220::UnitMicrometre));
        if (view == 2) {
            NTrendPoint point{};
            ASSERT_TRUE(line->FindPointAtTime(At(180), point));
            // Measurement 3 holds 0.30 mm in channel A, which must read as 300. The small
            // tolerance allows for rounding in the multiplication.
            EXPECT_NEAR(point.y, kPath[3].first * 1000, 1e-9);
        }
        CloseWindow();
        // Back to millimetres for the next view.
        if (CDataCell* cell = m_Db->FindCell(a)) {
            // The unit is stored with the cell and both rounds use the same cell. Without this
            // reset the second view would open in micrometres already, and its checks would pass
            // even if the dialog changed nothing.
            cell->GetGraphView()->ViewUnit = k220::PhysicalUnit{};
            cell->SaveGraphView();
        }
    }
}

TEST_F(CentreLineWndTest, DataSelectionKeepsOnlyTheChosenValues) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    MakeViewWindow({a}, 2);
    ASSERT_TRUE(m_Window->CanSelectData());
    // The hook takes the place of the selection dialog. It fills in the times to keep and returns
    // true for a changed selection; two of the four measurements remain.
    SetStoredValueSelectionHook([](QWidget*, const std::vector<MeasValue>&, std::vector<double>& times) {
        times = {At(0), At(120)};
        return true;
    });
    Command(GraphWnd_CenterLine::ID_DATA_SELECT);
    ASSERT_NE(m_Window->providerA, nullptr);
    EXPECT_EQ(m_Window->providerA->GetPointCount(), 2);
    // Unchanged: nothing rebuilt, only drawn again.
    SetStoredValueSelectionHook(
        [](QWidget*, const std::vector<MeasValue>&, std::vector<double>&) { return false; });
    CGraphNStatic* before = m_Window->painterA;
    m_Window->TakeLevels();
    Command(GraphWnd_CenterLine::ID_DATA_SELECT);
    EXPECT_EQ(m_Window->painterA, before);
    // Here the first level recorded must be 4, the redraw, where a rebuild is recorded as 2.
    // Taking the levels just before the command makes the front of the list belong to it.
    EXPECT_EQ(m_Window->TakeLevels().front(), 4);
    // The hook is set outside the fixture and would otherwise stay in place for later tests.
    SetStoredValueSelectionHook(nullptr);
}

TEST_F(CentreLineWndTest, ZoomPagesPerViewWriteTheirScales) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    // The centre path: the XY page, whose x range gives y by the plot's shape, and the time page.
    MakeViewWindow({a}, 1);
    const QRect plot = m_Window->polarPainter->GetArea().GetGraphRect();
    ASSERT_GT(plot.width(), 0);
    m_Window->TakeLevels();
    QStringList titles;
    Driven({[&](QWidget* modal) {
               for (IZoomScale* page : modal->findChildren<IZoomScale*>())
                   titles << page->GetTitle();
               // The page is looked up by its object name and the fields are then searched within
               // it, so the time page's fields cannot be picked by mistake.
               QWidget* xy = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"));
               controlstest::TypeInto(xy, 1804, QStringLiteral("0"));
               controlstest::TypeInto(xy, 1806, QStringLiteral("1"));
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_ZOOM, 0); });
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0], g_strCommon.XYShort);
    EXPECT_EQ(titles[1], g_strCommon.TrendTimeInt);
    EXPECT_DOUBLE_EQ(m_Window->xScale.from, 0);
    EXPECT_DOUBLE_EQ(m_Window->xScale.to, 1);
    // Equal units per pixel on both axes.
    EXPECT_NEAR(m_Window->yScale.GetSpan() / plot.height(), m_Window->xScale.GetSpan() / plot.width(), 1e-9);
    const std::vector<int> levels = m_Window->TakeLevels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 4), levels.end());
    CloseWindow();

    // The trends: the common value page of the unit and the time page, written on OK only.
    MakeViewWindow({a}, 2);
    titles.clear();
    // A copy, since the window's own scale may change under the dialog and could then not serve as
    // the value to compare with.
    const CScale before = m_Window->timeScale;
    Driven({[&](QWidget* modal) {
               for (IZoomScale* page : modal->findChildren<IZoomScale*>())
                   titles << page->GetTitle();
               controlstest::TypeInto(modal->findChild<QWidget*>(QStringLiteral("zoomPage0")), 1495,
                                      QStringLiteral("2"));
               // Closing without the confirming button must drop the typed 2. The scale of the
               // unit keeps its fitted upper bound, 0.50, the largest value of both channels.
               modal->close();
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_ZOOM, 0); });
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles[0].startsWith(g_strCommon.Amplitude + QStringLiteral(" A B")))
        << titles[0].toStdString();
    k220::PhysicalUnit unit{};
    m_Window->providerA->GetUnit(unit);
    CScale value;
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(unit, value));
    EXPECT_NE(value.to, 2);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, before.to);
    Driven({[&](QWidget* modal) {
               QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"));
               // An automatic scale is switched off before the bound is typed, so that the typed 2
               // is what counts on confirming. A box that is absent or already clear is left
               // alone.
               if (auto* automatic = modaltest::Item<QCheckBox>(page, 1270);
                   automatic && automatic->isChecked())
                   modaltest::ClickIndicator(automatic);
               controlstest::TypeInto(page, 1495, QStringLiteral("2"));
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_ZOOM, 0); });
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(unit, value));
    EXPECT_DOUBLE_EQ(value.to, 2);
}

TEST_F(CentreLineWndTest, AddToCursorLabelsTheActiveChannelAtTheCursor) {
    const int32_t a = Path(QStringLiteral("Shaft"), kPath);
    MakeViewWindow({a}, 2);
    m_Window->SetCursorMode(1);
    m_Window->SetCursorValue(At(120));
    Idle();
    // No menu painter: the active painter takes it, channel A at the cursor's measurement.
    QString proposed;
    Driven({LabelDialog(&proposed, QStringLiteral("at cursor"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_CenterLine::ID_ADD_LABEL_TO_CURSOR, 0); });
    // Just the end of the proposal is compared: the channel A value of measurement 2, 0.25, in the
    // user's precision and with its unit. What stands before it is left open.
    EXPECT_TRUE(proposed.endsWith(FormatValueText(kPath[2].first, g_UserGlobalSettings.ValPrec) +
                                  QStringLiteral(" ") + UnitToText(k220::UnitMillimetre)))
        << proposed.toStdString();
    const std::vector<CMovableLabel*> labels = LabelsOf(m_Window->providerA);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0]->m_LinkX, At(120));
    EXPECT_DOUBLE_EQ(labels[0]->m_LinkY, kPath[2].first);
    EXPECT_TRUE(LabelsOf(m_Window->providerB).empty());
    // The command finds its painter without recording it, so nothing stays marked as active
    // afterwards.
    EXPECT_EQ(m_Window->activePainter, nullptr);
}
