// The time window's context menu, commands and keys on a test page over time cells of a real
// file: the menus by what was clicked, labels at the cursor, the hidden multiply checked in the
// file after reopening, the samples handed to the player, and the record and cell steps.
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphTimeWaterfall.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "platform/ui/CmdRouter.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/GraphWndTimeSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/TimeBufferSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <mutex>

using namespace timetest;

namespace {

constexpr int kSamples = 64;

using statwnd_test::MenuEntry;
using statwnd_test::ReadMenu;
using statwnd_test::Texts;
using timewnd_test::RecordingTimeWnd;

const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const QString& text) {
    return statwnd_test::Find(entries, text);
}

// A waveform of the record: sample i of record r.
float Sample(int record, int i) {
    return float(std::sin(double(i) * 0.3) * (1.0 + 0.1 * record));
}

class TimeWndCommandsTest : public TimeBufferTest {
protected:
    void SetUp() override {
        TimeBufferTest::SetUp();
        m_Settings = g_UserGlobalSettings;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.StackedGraphCnt = 10;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_UserGlobalSettings.DispHidnFnc = 0;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.TimedViewType = 1;
        g_GraphStyleSet.SetSignal(1, painter_test::kSignal);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        m_Page.resize(900, 700);
        m_Page.show();
    }
    void TearDown() override {
        CloseWindow();
        GraphWnd_Time::SetSamplePlayer({});
        g_UserGlobalSettings = m_Settings;
        TimeBufferTest::TearDown();
    }
    void CloseWindow() {
        if (m_Window) {
            std::erase(m_Page.windows, m_Window);
            m_Window->DestroyWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
    }
    // A time cell with records of kSamples samples a millisecond apart, one a second; its id.
    int32_t AddRecords(const QString& name, int count) {
        CDataCellTime* cell = AddTimeCell(name);
        for (int r = 0; r < count; ++r) {
            std::vector<float> values;
            for (int i = 0; i < kSamples; ++i)
                values.push_back(Sample(r, i));
            m_Ids.push_back(StoreTime(cell, At(double(r)), values));
        }
        return cell->GetId();
    }
    // The window over the cells of the reopened file, made, started and idle.
    void MakeWindow(const std::vector<int32_t>& cells, int view = 1) {
        CloseWindow();
        Reopen();
        auto* params = new GraphParams;
        for (int32_t id : cells)
            if (CDataCell* cell = m_Db->FindCell(id))
                params->AddCell(id, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        params->ViewParams->ViewType = view;
        params->ViewParams->OrderType = 1;
        params->ViewParams->WaterfallAxeZ = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        m_Window = new RecordingTimeWnd(params, m_Db.get());
        m_Window->Create(&m_Page, platform::ui::RECT::FromQRect(QRect(10, 10, 700, 450)),
                         platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
        m_Window->TakeLevels();
    }
    void Idle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    void Command(uint32_t id) {
        m_Window->SendMessage(platform::ui::WM_COMMAND, id, 0);
        Idle();
    }
    IGraph* Painter() { return m_Window->painters.empty() ? nullptr : m_Window->painters.front(); }
    QWidget* KeyTarget() {
        if (IGraph* p = Painter())
            return p;
        return m_Window->waterfallPainter ? static_cast<QWidget*>(m_Window->waterfallPainter) : m_Window;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), key, modifiers);
        Idle();
    }
    std::vector<MenuEntry> ContextMenu(IMovable* item = nullptr) {
        std::vector<MenuEntry> entries;
        bool seen = false;
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            seen = true;
            entries = ReadMenu(menu);
            menu->close();
        });
        m_Window->OnPainterContextMenu(0, {100, 100}, Painter(), item);
        delete poll.data();
        EXPECT_TRUE(seen);
        return entries;
    }
    int64_t ActiveIndex() {
        CTimeRecVector* v = m_Window->GetBuffer()->GetActiveVector();
        return v ? v->GetCurrentIndex() : -1;
    }
    int32_t ActiveId() {
        CRecTime* r = m_Window->GetBuffer()->GetActiveRecord();
        return r ? r->GetId() : -1;
    }
    // The stored samples of the record, read from the reopened file.
    std::vector<float> StoredValues(int32_t cellId, int32_t recordId) {
        CloseWindow();
        Reopen();
        auto* cell = dynamic_cast<CDataCellTimeType*>(m_Db->FindCell(cellId));
        DynRecordHeader header{};
        std::vector<DynSample> samples;
        std::vector<float> values;
        if (cell && cell->ReadTimeRecord(recordId, header, samples))
            for (const DynSample& s : samples)
                values.push_back(float(s.value));
        return values;
    }

    cUserGlobalSettings m_Settings;
    std::vector<int32_t> m_Ids;
    std::shared_ptr<graphwnd_test::EventLog> m_Log = std::make_shared<graphwnd_test::EventLog>();
    graphwnd_test::RecordingHost m_Host{m_Log};
    graphwnd_test::TestTabPage m_Page{&m_Host, m_Log};
    RecordingTimeWnd* m_Window = nullptr;
};

TEST_P(TimeWndCommandsTest, ContextMenuByWhatWasClicked) {
    // The cells go in before the file is reopened.
    const int32_t empty = AddRecords(QStringLiteral("E"), 0);
    const int32_t cell = AddRecords(QStringLiteral("T"), 3);
    MakeWindow({empty});
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));

    MakeWindow({cell});
    CMovableLabel user;
    user.Setup(QStringLiteral("u"), QStringLiteral("u"), 1, 1, 1, 1, 1, CMovableLabel::kUserLabel, 1);
    EXPECT_EQ(Texts(ContextMenu(&user)), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    CMovableLabel machine;
    machine.Setup(QStringLiteral("m"), QStringLiteral("m"), 1, 1, 1, 1, 1, CMovableLabel::kPlacedLabel, 1);
    const std::vector<MenuEntry> onMachine = ContextMenu(&machine);
    ASSERT_EQ(onMachine.size(), 1u);
    EXPECT_EQ(onMachine[0].text, g_strLabel.SaveAsUser);
    EXPECT_EQ(onMachine[0].id, GraphWnd_Time::ID_LABEL_SAVE_AS_USER);

    // The plot: no multiply without the key or the flag; Add Label by the cursor.
    std::vector<MenuEntry> full = ContextMenu();
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.front().text, g_strCommon.GraphType);
    EXPECT_EQ(FindEntry(full, QStringLiteral("Multiply")), nullptr);
    const MenuEntry* labels = FindEntry(full, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(Texts(labels->sub),
              (QStringList{g_strLabel.AddLabel, g_strLabel.DeleteAllLbl, QStringLiteral("-"),
                           g_strLabel.DisplayUser, g_strLabel.DisplayMachine}));
    EXPECT_EQ(labels->sub[0].id, GraphWnd_Time::ID_LABEL_ADD);
    EXPECT_EQ(Texts(full).indexOf(g_strCommon.PlaySound) + 2, Texts(full).indexOf(g_strCommon.ExportPrint));

    m_Window->SetCursorMode(1);
    Idle();
    g_UserGlobalSettings.DispHidnFnc = 1;
    full = ContextMenu();
    ASSERT_GE(full.size(), 2u);
    EXPECT_EQ(full[0].text, QStringLiteral("Multiply"));
    EXPECT_EQ(full[0].id, GraphWnd_Time::ID_MULTIPLY);
    EXPECT_EQ(full[1].text, QStringLiteral("-"));
    labels = FindEntry(full, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->sub[0].id, GraphWnd_Time::ID_LABEL_ADD_AT_CURSOR);
    // The waterfall has no label commands.
    MakeWindow({cell}, 4);
    EXPECT_EQ(FindEntry(ContextMenu(), g_strCommon.Labels), nullptr);
}

// "Add Label" with the cursor on: the label goes to the cursor without a dialog and the user
// labels are switched on; the picture shows it.
TEST_P(TimeWndCommandsTest, AddLabelAtTheCursorWithoutADialog) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 3);
    MakeWindow({cell});
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_TRUE(m_Window->HasCursor());
    const double x = m_Window->timeCursor.GetPosition();
    bool dialog = false;
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        dialog = true;
        modal->close();
    });
    m_Window->TakeLevels();
    Command(GraphWnd_Time::ID_LABEL_ADD_AT_CURSOR);
    delete poll.data();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(m_Window->GetShowMarks());
    IProviderTimeLine* line = m_Window->GetActiveTimeLine();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->GetLabelList(), nullptr);
    ASSERT_EQ(line->GetLabelList()->size(), 1u);
    CMovableLabel* label = line->GetLabelList()->front();
    EXPECT_EQ(label->m_LabelType, CMovableLabel::kUserLabel);
    EXPECT_TRUE(label->m_Text.startsWith(FormatValueText(x, 3) + QStringLiteral(" ")));
    EXPECT_TRUE(line->HasUserLabels());
    const std::vector<int> levels = m_Window->TakeLevels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 5), levels.end());
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(),
                                QStringLiteral("graphs-time-label-at-cursor.png"));
}

// "Save as User" over a machine label keeps a user label of its text and places.
TEST_P(TimeWndCommandsTest, SaveAsUserCopiesTheMachineLabel) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 2);
    MakeWindow({cell});
    CMovableLabel machine;
    machine.Setup(QStringLiteral("1x"), QStringLiteral("1x"), 0.012, 0.4, 0.01, 0.2, 1,
                  CMovableLabel::kPlacedLabel, 1);
    ASSERT_EQ(ContextMenu(&machine).size(), 1u);
    IProviderTimeLine* line = m_Window->GetActiveTimeLine();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->HasUserLabels());
    m_Window->TakeLevels();
    Command(GraphWnd_Time::ID_LABEL_SAVE_AS_USER);
    ASSERT_TRUE(line->HasUserLabels());
    ASSERT_NE(line->GetLabelList(), nullptr);
    ASSERT_EQ(line->GetLabelList()->size(), 1u);
    const CMovableLabel* saved = line->GetLabelList()->front();
    EXPECT_EQ(saved->m_LabelType, CMovableLabel::kUserLabel);
    EXPECT_EQ(saved->m_Text, QStringLiteral("1x"));
    EXPECT_DOUBLE_EQ(saved->m_TextX, machine.m_TextX);
    EXPECT_DOUBLE_EQ(saved->m_TextY, machine.m_TextY);
    EXPECT_DOUBLE_EQ(saved->m_LinkX, machine.m_LinkX);
    EXPECT_DOUBLE_EQ(saved->m_LinkY, machine.m_LinkY);
    const std::vector<int> levels = m_Window->TakeLevels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 5), levels.end());
}

// "Multiply": a text that is no number rewrites the record with coefficient 1, a number
// multiplies every sample; both read back from the reopened file. A record that cannot be read
// shows the error and changes nothing.
TEST_P(TimeWndCommandsTest, MultiplyRewritesTheActiveRecord) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 2);
    struct Case {
        QString typed;
        double factor;
    } cases[] = {{QStringLiteral("abc"), 1.0}, {QStringLiteral("2"), 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MakeWindow({cell});
        const int32_t id = ActiveId();
        const std::vector<float> before = StoredValues(cell, id);
        MakeWindow({cell});
        ASSERT_EQ(ActiveId(), id);
        modaltest::WhenModal([&](QWidget* modal) {
            controlstest::TypeInto(modal, 1384, c.typed);
            controlstest::ClickButton(modal, 1);
        });
        Command(GraphWnd_Time::ID_MULTIPLY);
        // The rewritten record is the active one again.
        EXPECT_EQ(ActiveId(), id);
        const std::vector<float> after = StoredValues(cell, id);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_FLOAT_EQ(after[i], float(double(before[i]) * c.factor)) << i;
    }

    MakeWindow({cell});
    const int32_t id = ActiveId();
    const int32_t other = id == m_Ids[0] ? m_Ids[1] : m_Ids[0];
    const std::vector<float> kept = StoredValues(cell, other);
    MakeWindow({cell});
    // The record goes from the file behind the window's back.
    ASSERT_TRUE(m_Db->DeleteDynRecords(m_Db->FindCell(cell), &id, 1, nullptr, 0.0, 1.0));
    modaltest::WhenModal([&](QWidget* modal) {
        controlstest::TypeInto(modal, 1384, QStringLiteral("3"));
        controlstest::ClickButton(modal, 1);
    });
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Ok);
    Command(GraphWnd_Time::ID_MULTIPLY);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("ERROR"));
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(StoredValues(cell, other), kept);
}

// The samples handed to the player: the whole record, or in a delta mode the cursor interval;
// an interval that starts before the record plays all of it. "Play Sound" goes to the host.
TEST_P(TimeWndCommandsTest, PlayingHandsTheSamplesToThePlayer) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 2);
    MakeWindow({cell});
    const int record = int(ActiveIndex());
    struct Played {
        std::vector<float> samples;
        int rate = 0;
        bool loop = false;
    } played;
    GraphWnd_Time::SetSamplePlayer([&](const float* s, int n, int rate, bool loop) {
        played = {std::vector<float>(s, s + n), rate, loop};
        return true;
    });
    m_Window->PlaySignal(1, 2.0);
    ASSERT_EQ(played.samples.size(), size_t(kSamples));
    EXPECT_EQ(played.rate, 2000);
    EXPECT_TRUE(played.loop);

    m_Window->SetCursorMode(4);
    Idle();
    ASSERT_EQ(m_Window->timeCursor.GetMode(), 4);
    struct Case {
        double position, spacing;
        size_t first, count;
    } cases[] = {
        {10.0, 20.0, 10, 20}, {-5.0, 20.0, 0, kSamples}, {50.0, 40.0, 50, 14}, {10.0, 1.0, 0, kSamples}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.spacing);
        m_Window->timeCursor.SetPosition(c.position, false);
        m_Window->timeCursor.SetSidebandSpacing(c.spacing, false);
        m_Window->PlaySignal(0, 0.0);
        ASSERT_EQ(played.samples.size(), c.count);
        EXPECT_EQ(played.rate, 1000);
        EXPECT_FLOAT_EQ(played.samples.front(), Sample(record, int(c.first)));
    }
    Command(GraphWnd_Time::ID_PLAY_SOUND);
    EXPECT_EQ(m_Log->Count("PlayActiveGraphSound"), 1u);
}

// Up on the first record keeps it and still updates; PgDn moves by the record window (10),
// clamped; each step is announced to the other windows.
TEST_P(TimeWndCommandsTest, RecordKeysStepThroughTheRecords) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 25);
    g_UserGlobalSettings.AlignTime = 1;
    MakeWindow({cell});
    ASSERT_EQ(ActiveIndex(), 0);
    m_Log->Clear();
    Key(Qt::Key_Up);
    EXPECT_EQ(ActiveIndex(), 0);
    std::vector<int> levels = m_Window->TakeLevels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 2), levels.end());
    EXPECT_EQ(m_Log->Count("SetCursorValueInOthers"), 1u);
    struct Step {
        Qt::Key key;
        int64_t index;
    } steps[] = {{Qt::Key_Down, 1},      {Qt::Key_PageDown, 11}, {Qt::Key_PageDown, 21},
                 {Qt::Key_PageDown, 24}, {Qt::Key_PageUp, 14},   {Qt::Key_Up, 13}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key);
        Key(s.key);
        EXPECT_EQ(ActiveIndex(), s.index);
        EXPECT_EQ(ActiveId(), m_Ids[size_t(s.index)]);
    }
    EXPECT_EQ(m_Log->Count("SetCursorValueInOthers"), 7u);
    // Another window's time exactly between two records selects the lower index.
    m_Window->SetCursorValue(At(5.5));
    Idle();
    EXPECT_EQ(ActiveIndex(), 5);
    // The picture shows record 5: its first crest (sample 5, at 5 ms) lies at 1.5 times the
    // first record's.
    const QImage image = m_Window->grab().toImage();
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-time-record-keys.png"));
    IGraph* painter = Painter();
    ASSERT_NE(painter, nullptr);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_TRUE(painter->GetTransforms(&tx, &ty) && tx && ty);
    const QPoint origin = painter->mapTo(m_Window, QPoint(0, 0));
    const QRgb signal = platform::ui::ColorFromRef(painter_test::kSignal).rgb();
    const auto crestPixels = [&](float value) {
        const QPoint at(origin.x() + int(std::lround(tx->Transform(5.0))),
                        origin.y() + int(std::lround(ty->Transform(value))));
        return timewnd_test::CountColour(image, QRect(at - QPoint(3, 3), QSize(7, 7)), signal);
    };
    EXPECT_GT(crestPixels(Sample(5, 5)), 0);
    EXPECT_EQ(crestPixels(Sample(0, 5)), 0);
}

// The waterfall steps one record a key, Up to the next; with one cell Shift changes nothing,
// with two it moves the active cell.
TEST_P(TimeWndCommandsTest, WaterfallAndCellKeys) {
    const int32_t a = AddRecords(QStringLiteral("A"), 12);
    const int32_t b = AddRecords(QStringLiteral("B"), 3);
    MakeWindow({a}, 4);
    ASSERT_EQ(ActiveIndex(), 0);
    struct Step {
        Qt::Key key;
        int64_t index;
    } steps[] = {{Qt::Key_Up, 1}, {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 1}, {Qt::Key_Down, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key);
        Key(s.key);
        EXPECT_EQ(ActiveIndex(), s.index);
    }
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_EQ(m_Window->params->ActiveCell, a);

    // Thinned to 5 of 12: PgUp walks the list and stays on its last entry.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 5;
    MakeWindow({a}, 4);
    ASSERT_TRUE(m_Window->GetBuffer()->IsRecordListThinned());
    for (int press = 0; press < 4; ++press)
        Key(Qt::Key_PageUp);
    EXPECT_EQ(ActiveIndex(), 11);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ActiveIndex(), 11);

    MakeWindow({a, b}, 1);
    ASSERT_EQ(m_Window->params->ActiveCell, a);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->params->ActiveCell, b);
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), b);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->params->ActiveCell, b);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(m_Window->params->ActiveCell, a);
}

// The zoom dialog has the value and time pages in views 1 to 4 and 7 and is not shown in the
// others; the typed value range becomes the value axis.
TEST_P(TimeWndCommandsTest, ZoomDialogPagesPerView) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 3);
    for (int view = 1; view <= 7; ++view) {
        SCOPED_TRACE(testing::Message() << "view " << view);
        MakeWindow({cell}, view);
        int pages = -1;
        QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
            pages = 0;
            while (modal->findChild<QWidget*>(QStringLiteral("zoomPage%1").arg(pages)))
                ++pages;
            if (QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"))) {
                // At the line's default range "Auto" is ticked and the boxes locked.
                auto* automatic = modaltest::Item<QCheckBox>(page, 1270);
                if (automatic->isChecked())
                    automatic->click();
                controlstest::TypeInto(page, 1494, QStringLiteral("-3"));
                controlstest::TypeInto(page, 1495, QStringLiteral("3"));
            }
            controlstest::ClickButton(modal, 1459);
        });
        Command(GraphWnd_Time::ID_ZOOM);
        delete poll.data();
        const bool offered = view != 5 && view != 6;
        EXPECT_EQ(pages, offered ? 2 : -1);
        if (offered) {
            EXPECT_DOUBLE_EQ(m_Window->amplitudeScale.GetFrom(), -3.0);
            EXPECT_DOUBLE_EQ(m_Window->amplitudeScale.GetMax(), 3.0);
        }
    }
}

// The copy holds the caption band over the graph in views 1, 2, 4, 5 and 7; view 6 copies the
// plain client area.
TEST_P(TimeWndCommandsTest, CopyToClipboardWithTheLegendByView) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 3);
    for (int view = 1; view <= 7; ++view) {
        SCOPED_TRACE(testing::Message() << "view " << view);
        MakeWindow({cell}, view);
        QGuiApplication::clipboard()->clear();
        Command(IGraphWnd::ID_COPY_TO_CLIPBOARD);
        const QImage copied = QGuiApplication::clipboard()->image();
        const QSize client = m_Window->GetClientRect().ToQRect().size();
        ASSERT_FALSE(copied.isNull());
        EXPECT_EQ(copied.width(), client.width());
        if (view == 6)
            EXPECT_EQ(copied.height(), client.height());
        else
            EXPECT_GT(copied.height(), client.height());
        EXPECT_EQ(m_Window->screenOutput, 1);
        if (view == 1)
            graphwnd_test::SaveArtefact(copied, QStringLiteral("graphs-time-copy-with-legend.png"));
    }
}

// The view commands store their setting and the window draws again; the autocorrelation frees
// the trend pane's series while the trend view shows it. The order keeps the active record.
TEST_P(TimeWndCommandsTest, ViewCommandsStoreTheirSettings) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 4);
    MakeWindow({cell}, 6);
    GraphView* view = m_Window->params->ViewParams;
    const int32_t active = ActiveId();
    struct Case {
        uint32_t command;
        int32_t GraphView::*setting;
        int32_t value;
    } cases[] = {{GraphWnd_Time::ID_CORRELATION_PEARSON, &GraphView::Cor, 5},
                 {GraphWnd_Time::ID_CORRELATION_OFF, &GraphView::Cor, 0},
                 {GraphWnd_Time::ID_CORRELATION_BIASED, &GraphView::Cor, 2},
                 {GraphWnd_Time::ID_OFFSET_OFF, &GraphView::ViewOffset, 1},
                 {GraphWnd_Time::ID_OFFSET_ON, &GraphView::ViewOffset, 2},
                 {GraphWnd_Time::ID_ORDER_DESCENDING, &GraphView::OrderType, 2},
                 {GraphWnd_Time::ID_SORT_SPEED, &GraphView::WaterfallAxeZ, 3},
                 {GraphWnd_Time::ID_SORT_TIME, &GraphView::WaterfallAxeZ, 1},
                 {GraphWnd_Time::ID_SCALE_FIXED, &GraphView::ScaleType, 2},
                 {GraphWnd_Time::ID_SCALE_AUTO, &GraphView::ScaleType, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        m_Window->TakeLevels();
        Command(c.command);
        EXPECT_EQ(view->*c.setting, c.value);
        // "Fixed" only stores the setting.
        EXPECT_EQ(m_Window->TakeLevels().empty(), c.command == GraphWnd_Time::ID_SCALE_FIXED);
        EXPECT_EQ(ActiveId(), active);
    }
    // Descending: the active record keeps its place in time, now from the other end.
    EXPECT_EQ(ActiveIndex(), 3);
    ASSERT_NE(m_Window->trendPainter, nullptr);
    EXPECT_NE(m_Window->trendProvider, nullptr);
    m_Window->ToggleAutocorrelation();
    Idle();
    EXPECT_TRUE(m_Window->IsPearsonAutocorrelation());
    m_Window->ToggleAutocorrelation();
    EXPECT_EQ(view->Cor, 0);
    // The order changes in the spectrum view too.
    MakeWindow({cell}, 2);
    Command(GraphWnd_Time::ID_ORDER_DESCENDING);
    EXPECT_EQ(m_Window->params->ViewParams->OrderType, 2);
    EXPECT_EQ(ActiveIndex(), 3);
}

// A double click with the user labels hidden asks first; Cancel adds nothing, OK shows them
// and the label dialog adds the label at the clicked time.
TEST_P(TimeWndCommandsTest, DoubleClickAsksToShowTheLabelsThenAdds) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 2);
    MakeWindow({cell});
    IGraph* painter = Painter();
    ASSERT_NE(painter, nullptr);
    const platform::ui::POINT at{painter->width() / 2, painter->height() / 2};
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Cancel);
    m_Window->OnPainterDoubleClick(0, at, painter, nullptr);
    Idle();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_FALSE(m_Window->GetShowMarks());

    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Ok);
    controlstest::ModalSequence dialogs({[](QWidget* modal) {
        if (!qobject_cast<QMessageBox*>(modal))
            controlstest::ClickButton(modal, 1459);
    }});
    m_Window->OnPainterDoubleClick(0, at, painter, nullptr);
    Idle();
    EXPECT_TRUE(m_Window->GetShowMarks());
    IProviderTimeLine* line = m_Window->GetActiveTimeLine();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->GetLabelList(), nullptr);
    EXPECT_EQ(line->GetLabelList()->size(), 1u);
    EXPECT_TRUE(line->HasUserLabels());
}

// The labels read again while the Delete question is open free the one that was right-clicked:
// the label now at its place is the one deleted, the other stays.
TEST_P(TimeWndCommandsTest, DeleteAfterTheLabelsAreReadAgainTakesTheOneAtTheClickedPlace) {
    const int32_t cell = AddRecords(QStringLiteral("T"), 2);
    MakeWindow({cell});
    m_Window->SetShowMarks(true);
    Idle();
    IProviderTimeLine* line = m_Window->GetActiveTimeLine();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->AddLabel(QStringLiteral("one"), 0.01, 0.2, 1, 0.01, 0.2));
    ASSERT_TRUE(line->AddLabel(QStringLiteral("two"), 0.02, 0.4, 1, 0.02, 0.4));
    m_Window->RequestUpdate(2);
    Idle();
    const auto texts = [&] {
        std::vector<QString> out;
        IProviderTimeLine* now = m_Window->GetActiveTimeLine();
        if (std::vector<CMovableLabel*>* list = now ? now->GetLabelList() : nullptr)
            for (const CMovableLabel* label : *list)
                out.push_back(label->m_Text);
        return out;
    };
    ASSERT_EQ(texts(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
    ContextMenu(m_Window->GetActiveTimeLine()->GetLabelList()->back());
    modaltest::BoxSeen asked;
    controlstest::ModalSequence boxes({[&](QWidget* box) {
        // The labels read again from the file, as showing them does.
        m_Window->SetShowMarks(false);
        m_Window->SetShowMarks(true);
        m_Window->WaitUntilIdle();
        controlstest::AnswerBox(asked, QMessageBox::Ok)(box);
    }});
    m_Window->SendMessage(platform::ui::WM_COMMAND, GraphWnd_Time::ID_LABEL_DELETE, 0);
    Idle();
    EXPECT_EQ(asked.text, g_strCommon.msgReallyDelete);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("one")});
    m_Window->RequestUpdate(2);
    Idle();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("one")});
}

INSTANTIATE_TEST_SUITE_P(Plain, TimeWndCommandsTest, ::testing::Values(false));

} // namespace
