// The video vibration window driven through its controls: drops, selections, the options, the
// output choice, the demo, the enabled states and the layout; then Start with its checks and
// its outcomes, on clips made by the test.
#include "VideoFixture.h"

#include "controls/ActionProgressDlg.h"
#include "core/gui/KeyState.h"
#include "graphs/controls/TimeSlider.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"
#include "support/NoFileOpener.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tools/gui/FfmpegPlugin.h"
#include "tools/gui/tremory/CvShowCtrl.h"
#include "tools/gui/tremory/TremoryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <random>

using namespace tremorytest;
using Tremory::CvShowCtrl;
using Tremory::TremoryDlg;

namespace {

using modaltest::BoxSeen;
using modaltest::Item;

// A grey frame with a slowly drifting bright square: something to see, no vibration.
cv::Mat PlainFrame(int i, int width, int height) {
    cv::Mat f(height, width, CV_8UC3, cv::Scalar::all(90));
    // The square's left edge runs from 20 to 29 and jumps back every tenth frame.
    cv::rectangle(f, cv::Rect(20 + (i % 10), 20, 40, 40), cv::Scalar(40, 200, 240), cv::FILLED);
    return f;
}

// Each test gets its own folder and window. The helpers reach the controls by their numbers, so
// the tests go through the same widgets as a user.
class TremoryDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no program named, ffmpeg is looked up on PATH. The working demo file is removed
        // because its presence alone makes the demo button appear when the window opens.
        g_UserGlobalSettings.FFmpegPath.clear();
        QFile::remove(GetDemoPath());
    }
    void TearDown() override {
        // The pointer is null when a test never opened a window or the window is already deleted.
        if (dlg)
            dlg->DestroyWindow();
        QFile::remove(GetDemoPath());
    }
    // The window as its owner opens it.
    void Open() {
        dlg = new TremoryDlg;
        // Creating and showing are separate steps. The wait for exposure comes last, since the
        // simulated clicks and the geometry checks need a window that is really on screen.
        ASSERT_TRUE(dlg->Create(nullptr));
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    QString Clip(const QString& name, int width, int height, int frames, double fps = 30) {
        const QString path = m_Folder.file(name);
        // The frame maker copies the size by value, and the clip lands in the test's own folder,
        // where the window also proposes its output.
        EXPECT_TRUE(WriteClip(path, width, height, fps, frames,
                              [=](int i) { return PlainFrame(i, width, height); }));
        return path;
    }
    QLineEdit* Input() { return Item<QLineEdit>(dlg, TremoryDlg::IDC_INPUT); }
    QLineEdit* Output() { return Item<QLineEdit>(dlg, TremoryDlg::IDC_OUTPUT); }
    QCheckBox* Check(int id) { return Item<QCheckBox>(dlg, id); }
    bool Enabled(int id) { return dlg->GetDlgItem(id)->isEnabled(); }
    CvShowCtrl* In() { return dlg->GetInputVideo(); }
    // The first message box of the call, answered with the role.
    BoxSeen BoxOf(const std::function<void()>& call, QMessageBox::StandardButton role = QMessageBox::NoButton) {
        BoxSeen seen;
        // The answer has to be armed before the call: the call does not return while its message
        // box is open, so nothing after it could press a button.
        modaltest::AnswerNextBox(seen, nullptr, role);
        call();
        return seen;
    }
    // A click on a check box as the user gives it.
    void Tick(int id) { modaltest::ClickIndicator(Check(id)); }
    // The Ctrl key pressed on the input video and a click at the frame point.
    void CtrlClickFrame(QPoint framePoint) {
        (void)IsCtrlKeyDown();
        In()->setFocus();
        // The key goes down on the video itself and stays down until after the click, so both the
        // tracked key state and the click's own modifier say Ctrl.
        QTest::keyPress(In(), Qt::Key_Control, Qt::ControlModifier);
        const QRect d = In()->GetDisplayRect();
        const QRect f = In()->GetFrameRect();
        // Scales a point of the frame to the shown picture and adds the picture's offset within
        // the control. With a 400 pixel wide frame shown 200 wide, x = 200 lands 100 pixels right
        // of the picture's left edge.
        const QPoint at(d.left() + framePoint.x() * d.width() / f.width(),
                        d.top() + framePoint.y() * d.height() / f.height());
        QTest::mouseClick(In(), Qt::LeftButton, Qt::ControlModifier, at);
        QTest::keyRelease(In(), Qt::Key_Control);
    }

    testsupport::TempFolder m_Folder;
    // Becomes null by itself when the window is deleted, which TearDown relies on.
    QPointer<TremoryDlg> dlg;
};

// The upper-case ending of clip.MOV must be accepted too. The refused drops come first, while the
// input box is still empty, so that an unchanged box proves nothing was taken over.
TEST_F(TremoryDlgTest, DropsTakeOneFileOfTheAcceptedTypes) {
    const QString mov = Clip(QStringLiteral("clip.MOV"), 160, 120, 10);
    const QString avi = Clip(QStringLiteral("clip.avi"), 160, 120, 10);
    Open();
    // One of the two files would be acceptable alone; the drop is refused as a whole.
    BoxSeen two = BoxOf([&] { dlg->OnDropFiles({mov, avi}); });
    EXPECT_EQ(two.text, QStringLiteral("Pleas select only one file."));
    EXPECT_EQ(two.icon, QMessageBox::Warning);
    EXPECT_TRUE(Input()->text().isEmpty());

    BoxSeen unsupported = BoxOf([&] { dlg->OnDropFiles({avi}); });
    EXPECT_EQ(unsupported.text, QStringLiteral("File type avi, not supported."));
    EXPECT_TRUE(Input()->text().isEmpty());

    dlg->OnDropFiles({mov});
    EXPECT_EQ(Input()->text(), mov);
    EXPECT_TRUE(In()->IsLoaded());
    EXPECT_EQ(In()->GetSourcePath(), mov);
    // The proposed output sits beside the input, with the ending replaced: clip.MOV gives
    // clip_tm_out.mp4.
    EXPECT_EQ(Output()->text(), m_Folder.file(QStringLiteral("clip_tm_out.mp4")));
    // With the cursor at the end, a path longer than the box shows its file name.
    EXPECT_EQ(Input()->cursorPosition(), mov.size());
}

TEST_F(TremoryDlgTest, SelectionsFollowTheFrameCountAndWidenForTheDetection) {
    const QString short40 = Clip(QStringLiteral("short.mp4"), 200, 200, 40);
    const QString long1000 = Clip(QStringLiteral("long.mp4"), 200, 200, 1000);
    Open();
    dlg->OpenInputVideo(short40);
    // A clip of 40 frames is shorter than the 64 wanted, so all of it is selected, 0 to 39.
    EXPECT_EQ(dlg->GetSlider()->GetSelectionFrom(), 0);
    EXPECT_EQ(dlg->GetSlider()->GetSelectionTo(), 39);
    EXPECT_EQ(In()->GetSelectionEnd(), 39);

    dlg->OpenInputVideo(long1000);
    // Of 1000 frames the middle 64 are selected: (1000 - 64) / 2 = 468 frames lie before the
    // selection and as many after 531.
    EXPECT_EQ(dlg->GetSlider()->GetSelectionFrom(), 468);
    EXPECT_EQ(dlg->GetSlider()->GetSelectionTo(), 531);
    EXPECT_EQ(In()->GetSelectionStart(), 468);
    EXPECT_EQ(In()->GetSelectionEnd(), 531);

    Tick(TremoryDlg::IDC_ADVANCED);
    ASSERT_TRUE(Check(TremoryDlg::IDC_FREQUENCY)->isVisible());
    struct Case {
        int from, to, wantFrom, wantTo;
    };
    // A selection under 64 frames grows by half of what is missing at each end. 100 to 109 is 10
    // frames, 54 are missing, so 27 go to each side: 73 to 136. From 0 to 9 the lower end stops at
    // 0 and the lost frames are not added above, which leaves 0 to 36. 100 frames are enough and
    // stay.
    for (const Case& c : {Case{100, 109, 73, 136}, Case{0, 9, 0, 36}, Case{200, 299, 200, 299}}) {
        SCOPED_TRACE(c.from);
        // The widening happens when the box is ticked, so a tick left from the case before is
        // taken away before the new selection is set.
        if (Check(TremoryDlg::IDC_FREQUENCY)->isChecked())
            Tick(TremoryDlg::IDC_FREQUENCY);
        dlg->GetSlider()->SetSelection(c.from, c.to);
        Tick(TremoryDlg::IDC_FREQUENCY);
        ASSERT_TRUE(In()->IsFrequencyMode());
        EXPECT_EQ(dlg->GetSlider()->GetSelectionFrom(), c.wantFrom);
        EXPECT_EQ(dlg->GetSlider()->GetSelectionTo(), c.wantTo);
    }
    // The playback range follows only the next move of a handle or the next input.
    EXPECT_EQ(In()->GetSelectionStart(), 468);
}

TEST_F(TremoryDlgTest, ClearingAdvancedSettingsResetsColourModeAndTheMarks) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 400, 300, 10);
    Open();
    dlg->OpenInputVideo(clip);
    // The settings exist from the start but are hidden until the advanced box is ticked.
    EXPECT_FALSE(Item<QComboBox>(dlg, TremoryDlg::IDC_COLOR)->isVisible());
    Tick(TremoryDlg::IDC_ADVANCED);
    auto* colour = Item<QComboBox>(dlg, TremoryDlg::IDC_COLOR);
    auto* mode = Item<QComboBox>(dlg, TremoryDlg::IDC_MODE);
    ASSERT_TRUE(colour->isVisible());
    EXPECT_EQ(colour->currentText(), QStringLiteral("Grayscale"));
    EXPECT_EQ(mode->currentText(), QStringLiteral("Frames Diff"));
    // The mode number joins the colour and the mode list: both first entries give 1, both second
    // entries give 4.
    EXPECT_EQ(dlg->GetModeNumber(), 1);
    colour->setCurrentIndex(1);
    mode->setCurrentIndex(1);
    EXPECT_EQ(dlg->GetModeNumber(), 4);
    // Each tick must reach the input video as a mode of its own, and the three can be on together.
    for (int id : {TremoryDlg::IDC_FREQUENCY, TremoryDlg::IDC_CROP, TremoryDlg::IDC_STABILISE})
        Tick(id);
    EXPECT_TRUE(In()->IsFrequencyMode() && In()->IsCropMode() && In()->IsStabilizationMode());
    CtrlClickFrame(QPoint(200, 150));
    // A set mark has a positive x; after the reset further down, x is 0 or less, which means no
    // mark.
    EXPECT_GT(In()->GetFrequencyPoint().x(), 0);

    // The same box clicked again switches the advanced settings off. Hiding the controls is not
    // enough: a choice left behind them would still shape the next run without being seen.
    Tick(TremoryDlg::IDC_ADVANCED);
    EXPECT_FALSE(colour->isVisible());
    EXPECT_EQ(colour->currentText(), QStringLiteral("Grayscale"));
    EXPECT_EQ(mode->currentText(), QStringLiteral("Frames Diff"));
    for (int id : {TremoryDlg::IDC_FREQUENCY, TremoryDlg::IDC_CROP, TremoryDlg::IDC_STABILISE})
        EXPECT_FALSE(Check(id)->isChecked()) << id;
    EXPECT_FALSE(In()->IsFrequencyMode() || In()->IsCropMode() || In()->IsStabilizationMode());
    EXPECT_LE(In()->GetFrequencyPoint().x(), 0);
}

TEST_F(TremoryDlgTest, TheInputChosenAsOutputWarnsAndLeavesTheOutputBox) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 160, 120, 10);
    Open();
    dlg->OpenInputVideo(clip);
    // Kept to show at the end that a refused choice leaves the old proposal in place.
    const QString proposed = Output()->text();
    QString offered;
    BoxSeen warning;
    // The file dialog, its own overwrite question, then the window's warning.
    modaltest::ModalSteps steps({
        [&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(files);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The offered name is read before it is overwritten with the input's name.
            offered = name->text();
            files->setDirectory(m_Folder.path());
            name->setText(QStringLiteral("clip.mp4"));
            // Accepting is queued so that this step returns first. Called directly, it would open
            // the overwrite question while the step for the file dialog is still running.
            QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            // A Yes button marks the overwrite question; without one, this box is already the
            // window's warning, and the third step is then not needed.
            if (box->button(QMessageBox::Yes)) { // the file dialog's overwrite question
                box->button(QMessageBox::Yes)->click();
                return;
            }
            warning = {true, box->text(), box->windowTitle(), box->icon()};
            box->buttons().front()->click();
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            warning = {true, box->text(), box->windowTitle(), box->icon()};
            box->buttons().front()->click();
        },
    });
    dlg->OnChooseOutput();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("clip_tm_out"))) << offered.toStdString();
    EXPECT_EQ(warning.text, QStringLiteral("The output file cannot be the same as the input file."));
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    // The output box still holds the first proposal.
    EXPECT_EQ(Output()->text(), proposed);
}

TEST_F(TremoryDlgTest, TheDemoRunsFromEnterOrItsButtonOnlyWhenPresent) {
    Open();
    // SetUp removed the demo file, so this window opens without one.
    EXPECT_FALSE(In()->GetButton()->isVisible()) << "no demo file";
    dlg->DestroyWindow();
    // Lets pending events of the closed window run before a new one takes its place.
    QTest::qWait(0);

    // The file must be there before the window opens, since that is when the button's visibility
    // is settled here.
    QDir().mkpath(QFileInfo(GetDemoPath()).absolutePath());
    ASSERT_TRUE(WriteClip(GetDemoPath(), 320, 240, 30, 20, [](int i) { return PlainFrame(i, 320, 240); }));
    Open();
    ASSERT_TRUE(In()->GetButton()->isVisible());
    EXPECT_EQ(In()->GetButton()->text(), QStringLiteral("Run Demo"));
    Input()->setFocus();
    // Return is pressed inside the input box, where a dialog's default button would normally
    // react. It must load the demo and leave the window open.
    QTest::keyClick(Input(), Qt::Key_Return);
    EXPECT_EQ(Input()->text(), GetDemoPath());
    EXPECT_TRUE(In()->IsLoaded());
    // Once a video is loaded, the button no longer lies over it.
    EXPECT_FALSE(In()->GetButton()->isVisible());
    EXPECT_TRUE(dlg->isVisible()) << "Enter does not close the window";
}

TEST_F(TremoryDlgTest, ControlStatesFollowTheFileBoxes) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 160, 120, 10);
    Open();
    // These controls need an input file that exists; a path typed into the box is not enough.
    const int inputIds[] = {TremoryDlg::IDC_START, TremoryDlg::IDC_STABILISE, TremoryDlg::IDC_COLOR,
                            TremoryDlg::IDC_MODE,  TremoryDlg::IDC_SLIDER,    TremoryDlg::IDC_CROP,
                            TremoryDlg::IDC_FREQUENCY, TremoryDlg::IDC_PLAY_INPUT, TremoryDlg::IDC_OUTPUT_LABEL};
    struct Case {
        QString input, output;
        bool outputBox, inputFile, outputFile;
    };
    const QString missing = m_Folder.file(QStringLiteral("none.mp4"));
    // The cases go from nothing to everything: empty boxes, paths to no file, a real input, then a
    // real input and output. The output box needs only some input text, while playing the output
    // needs its file.
    for (const Case& c : {Case{QString(), QString(), false, false, false}, Case{missing, missing, true, false, false},
                          Case{clip, missing, true, true, false}, Case{clip, clip, true, true, true}}) {
        SCOPED_TRACE(c.input.toStdString() + " / " + c.output.toStdString());
        Input()->setText(c.input);
        Output()->setText(c.output);
        // Called by hand so that the states are judged after both boxes have their new text.
        dlg->UpdateControlStates();
        EXPECT_EQ(Enabled(TremoryDlg::IDC_OUTPUT), c.outputBox);
        EXPECT_EQ(Enabled(TremoryDlg::IDC_OUTPUT_BROWSE), c.outputBox);
        for (int id : inputIds)
            EXPECT_EQ(Enabled(id), c.inputFile) << id;
        EXPECT_EQ(Enabled(TremoryDlg::IDC_OPEN_PLAYER), c.outputFile);
        EXPECT_EQ(Enabled(TremoryDlg::IDC_PLAY_OUTPUT), c.outputFile);
    }
}

TEST_F(TremoryDlgTest, ResizingPlacesTheVideosButtonsAndSlider) {
    Open();
    // The positions the window opens with are the measure for everything below, so they are read
    // before the first resize.
    const QRect input0 = In()->geometry();
    const QRect place = dlg->GetDlgItem(TremoryDlg::IDC_SLIDER_PLACE)->geometry();
    const int m = input0.left();
    // The space under the videos is to stay the same at each size; only the videos grow into the
    // new height.
    const int bottomGap = dlg->height() - (input0.top() + input0.height());
    auto* playIn = dlg->GetDlgItem(TremoryDlg::IDC_PLAY_INPUT);
    auto* playOut = dlg->GetDlgItem(TremoryDlg::IDC_PLAY_OUTPUT);
    for (QSize size : {QSize(900, 640), QSize(1300, 800)}) {
        SCOPED_TRACE(size.width());
        dlg->resize(size);
        // A window system may apply a new size later, so the layout is checked only once the size
        // has arrived.
        ASSERT_WITHIN_MS(5000, dlg->size() == size);
        // Across the window lie margin, input, margin, output, margin. Three margins go off the
        // width and the rest is halved; were the margin 10, a width of 900 would give two videos
        // of 435.
        const int w = (size.width() - 3 * m) / 2;
        EXPECT_EQ(In()->geometry(), QRect(m, input0.top(), w, size.height() - bottomGap - input0.top()));
        EXPECT_EQ(dlg->GetOutputVideo()->geometry(),
                  QRect(2 * m + w, input0.top(), w, size.height() - bottomGap - input0.top()));
        // Each play button keeps to the right edge of its own video and to the bottom of the
        // slider's place.
        EXPECT_EQ(playIn->geometry().right(), In()->geometry().right());
        EXPECT_EQ(playIn->geometry().bottom(), place.bottom());
        EXPECT_EQ(playOut->geometry().right(), dlg->GetOutputVideo()->geometry().right());
        EXPECT_EQ(playOut->geometry().bottom(), place.bottom());
        const QRect slider = dlg->GetSlider()->geometry();
        EXPECT_EQ(slider.left(), place.left());
        EXPECT_EQ(slider.top(), place.top());
        EXPECT_EQ(slider.height(), place.height());
        // QRect::right() is the last column inside, hence the + 1. The gap between slider and play
        // button is as wide as the one between the slider's place and the videos below it.
        EXPECT_EQ(slider.right() + 1, playIn->x() - (input0.top() - (place.bottom() + 1)));
    }
}

// --- Start ---

class TremoryRunTest : public TremoryDlgTest {
protected:
    // Start, answering the boxes in turn with the roles; what they showed.
    std::vector<BoxSeen> Start(std::vector<QMessageBox::StandardButton> roles, bool cancelRun = false) {
        // Only message boxes are recorded here. The progress dialog uses up a step but adds
        // nothing, so the result can be shorter than the list of roles.
        std::vector<BoxSeen> seen;
        std::vector<std::function<void(QWidget*)>> steps;
        auto answer = [&seen](QWidget* modal, QMessageBox::StandardButton role) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
            // A box without the wanted button gets its first button pressed, so that the test goes
            // on and fails on the recorded text instead of hanging in an open box.
            QAbstractButton* button = box->button(role);
            (button ? button : box->buttons().front())->click();
        };
        for (QMessageBox::StandardButton role : roles)
            steps.push_back([=](QWidget* modal) {
                // The progress dialog is either rejected, which cancels the run, or left alone
                // until the run ends. Its role is not looked at.
                if (auto* progress = dynamic_cast<ActionProgressDlgBase*>(modal)) {
                    if (cancelRun)
                        progress->reject();
                    return;
                }
                answer(modal, role);
            });
        // Set up before OnStart, which does not return until the dialogs it opens are answered.
        m_Steps = std::make_unique<modaltest::ModalSteps>(std::move(steps));
        dlg->OnStart();
        // Steps that were not needed go away here, before they could answer a dialog of a later
        // call.
        m_Steps.reset();
        return seen;
    }
    std::unique_ptr<modaltest::ModalSteps> m_Steps;
};

// The step list above treats the progress dialog as one step; these helpers name the roles.
constexpr auto kOk = QMessageBox::Ok;
constexpr auto kYes = QMessageBox::Yes;
constexpr auto kNo = QMessageBox::No;
// Should a message box come up at this step instead, it has no such button, so its first one is
// pressed and the box is recorded.
constexpr auto kRun = QMessageBox::NoButton; // the progress dialog's step

TEST_F(TremoryRunTest, AnExistingOutputIsReplacedOnlyOnYes) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 240, 200, 20);
    Open();
    dlg->OpenInputVideo(clip);
    // Recognisable bytes at the output path bring up the question and show afterwards whether the
    // file was touched.
    ASSERT_TRUE(testsupport::WriteBytes(Output()->text(), "old output"));

    std::vector<BoxSeen> no = Start({kNo});
    // One box means that No ended the start: neither a run nor a success message followed.
    ASSERT_EQ(no.size(), 1u);
    EXPECT_EQ(no[0].text, QStringLiteral("Output file already exists. Do you really want to overwrite it?"));
    EXPECT_EQ(no[0].icon, QMessageBox::Warning);
    EXPECT_EQ(testsupport::ReadBytes(Output()->text()), QByteArray("old output"));

    // Three steps but two recorded boxes, the question and the success; the progress dialog
    // between them is not recorded.
    std::vector<BoxSeen> yes = Start({kYes, kRun, kOk});
    ASSERT_EQ(yes.size(), 2u);
    EXPECT_EQ(yes[1].text, QStringLiteral("The calculation of the vibration visualization was successful."));
    EXPECT_EQ(yes[1].caption, QStringLiteral("Complete"));
    // The old bytes were no video, so a readable codec proves that the file was replaced.
    EXPECT_EQ(ProbeCodec(Output()->text()), QStringLiteral("hevc"));
    EXPECT_EQ(dlg->GetOutputVideo()->GetSourcePath(), Output()->text());

    // The new output opens in the desktop's player.
    testsupport::RecordingShellLauncher launcher;
    ASSERT_TRUE(Enabled(TremoryDlg::IDC_OPEN_PLAYER));
    Item<QPushButton>(dlg, TremoryDlg::IDC_OPEN_PLAYER)->click();
    ASSERT_EQ(launcher.calls.size(), 1u);
    // The path is handed over as a single argument.
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{Output()->text()});
}

// Open in Player where no program opens the new output: the window tells where the video is.
TEST_F(TremoryRunTest, AnOutputThatNoPlayerOpensIsToldWhereItIs) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 240, 200, 20);
    Open();
    dlg->OpenInputVideo(clip);
    const QString output = Output()->text();
    // A file left at the output would bring the overwrite question first and shift each step by
    // one.
    QFile::remove(output);
    ASSERT_EQ(Start({kRun, kOk}).size(), 1u);
    ASSERT_TRUE(QFileInfo(output).isFile());
    ASSERT_TRUE(Enabled(TremoryDlg::IDC_OPEN_PLAYER));
    testsupport::NoFileOpener noOpener;
    QString told;
    // The reader has to be waiting before the click, since the message opens during it.
    modaltest::ModalSteps steps({testsupport::NoFileOpener::ReadBox(told)});
    Item<QPushButton>(dlg, TremoryDlg::IDC_OPEN_PLAYER)->click();
    EXPECT_TRUE(testsupport::NoFileOpener::TellsWhere(told, output)) << told.toStdString();
}

TEST_F(TremoryRunTest, TheInputNamedAsOutputIsRefusedAndKept) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 240, 200, 20);
    // The whole input is kept in memory to show that not a byte of it changes.
    const QByteArray before = testsupport::ReadBytes(clip);
    Open();
    dlg->OpenInputVideo(clip);
    // Another spelling of the same file.
    Output()->setText(m_Folder.path() + QStringLiteral("/./clip.mp4"));
    // The output exists, as it is the input, yet the overwrite question does not come: the check
    // for the same file is first. A Yes is ready and must not lead to a run. Comparing the two
    // texts would miss the match because of the extra "./".
    std::vector<BoxSeen> seen = Start({kYes});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("The output file cannot be the same as the input file."));
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(testsupport::ReadBytes(clip), before);
}

TEST_F(TremoryRunTest, UnsetMarksAreSwitchedOffAndTheRunGoesOn) {
    // 70 frames are more than the 64 the detection needs, so the missing mark is the only thing in
    // its way.
    const QString clip = Clip(QStringLiteral("clip.mp4"), 240, 200, 70);
    Open();
    dlg->OpenInputVideo(clip);
    Tick(TremoryDlg::IDC_ADVANCED);
    Tick(TremoryDlg::IDC_FREQUENCY);
    Tick(TremoryDlg::IDC_CROP);
    Tick(TremoryDlg::IDC_STABILISE);
    // Only the missing detection area asks a question. Crop and stabilisation without marks are
    // switched off without one, so two boxes are recorded, not four.
    std::vector<BoxSeen> seen = Start({kYes, kRun, kOk});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("The frequency detection area has not been set. \n\nDo you wish to "
                                           "proceed without frequency detection?"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(seen[1].caption, QStringLiteral("Complete"));
    for (int id : {TremoryDlg::IDC_FREQUENCY, TremoryDlg::IDC_CROP, TremoryDlg::IDC_STABILISE})
        EXPECT_FALSE(Check(id)->isChecked()) << id;
    EXPECT_FALSE(In()->IsFrequencyMode() || In()->IsCropMode() || In()->IsStabilizationMode());
    // Uncropped: the output has the input's size.
    const std::vector<cv::Mat> frames = ReadAllFrames(Output()->text());
    // Stops here if nothing could be read, since the first frame is used next.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].cols, 240);
    EXPECT_EQ(frames[0].rows, 200);

    // Refused: nothing runs.
    QFile::remove(Output()->text());
    // The run before switched the detection off, so this click turns it on again, still without a
    // mark. The output was removed first, so that no overwrite question comes and a new file would
    // be noticed.
    Tick(TremoryDlg::IDC_FREQUENCY);
    std::vector<BoxSeen> refused = Start({kNo});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(Output()->text()));
    // Refusing leaves the option as the user set it, so a mark can still be added.
    EXPECT_TRUE(Check(TremoryDlg::IDC_FREQUENCY)->isChecked());
}

TEST_F(TremoryRunTest, APeakNotFoundIsReportedBeforeTheSuccess) {
    // A still scene whose brightness flickers at random: energy spread over every line, no peak.
    std::mt19937 random(7);
    // A fixed seed gives the same flicker in each run. The scaling by 0.6 plus 60 keeps pixel
    // values of 0 to 255 between 35 and 238 even at the largest offsets, so nothing is cut off at
    // black or white.
    std::uniform_int_distribution<int> flicker(-25, 25);
    // One offset for each of the clip's 70 frames, looked up by frame number.
    std::vector<int> offsets(70);
    for (int& o : offsets)
        o = flicker(random);
    const QString clip = m_Folder.file(QStringLiteral("flicker.mp4"));
    ASSERT_TRUE(WriteClip(clip, 400, 300, 30, 70, [&](int i) {
        cv::Mat f;
        StillFrame(i, 400, 300).convertTo(f, CV_8U, 0.6, 60 + offsets[size_t(i)]);
        return f;
    }));
    Open();
    dlg->OpenInputVideo(clip);
    Tick(TremoryDlg::IDC_ADVANCED);
    Tick(TremoryDlg::IDC_FREQUENCY);
    CtrlClickFrame(QPoint(200, 150));
    // Without a mark, Start would ask about the missing area and the boxes below would be others.
    ASSERT_GT(In()->GetFrequencyPoint().x(), 0);
    // A detection without a result does not stop the run: its error comes first, then the success
    // of the video itself.
    std::vector<BoxSeen> seen = Start({kRun, kOk, kOk});
    ASSERT_EQ(seen.size(), 2u) << (seen.empty() ? std::string() : seen[0].text.toStdString());
    EXPECT_EQ(seen[0].text, QStringLiteral("Error: Frequency peak not found"));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Frequency detection"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[1].text, QStringLiteral("The calculation of the vibration visualization was successful."));
    // 2225 is the group around the frequency labels; with no peak it stays hidden.
    EXPECT_FALSE(dlg->GetDlgItem(2225)->isVisible());
}

TEST_F(TremoryRunTest, ACancelShowsOnlyTheAbortAndLeavesTheOutputVideo) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 400, 300, 300);
    Open();
    dlg->OpenInputVideo(clip);
    // The spare last role would answer a second box. That only one is recorded shows that no
    // success or error follows the abort.
    std::vector<BoxSeen> seen = Start({kRun, kOk, kOk}, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("The calculation was aborted."));
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    // The output video never got a source, and no partly written file is left at the output path.
    EXPECT_TRUE(dlg->GetOutputVideo()->GetSourcePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Output()->text()));
}

TEST_F(TremoryRunTest, AnEmptiedModeListIsAnUndefinedMode) {
    const QString clip = Clip(QStringLiteral("clip.mp4"), 160, 120, 10);
    Open();
    dlg->OpenInputVideo(clip);
    // An empty list has no current entry, so no mode number can be formed from it.
    Item<QComboBox>(dlg, TremoryDlg::IDC_MODE)->clear();
    std::vector<BoxSeen> seen = Start({kOk});
    // The only step went to this error box, so no progress dialog came before it: the mode is
    // checked ahead of the run.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Undefined TM MODE!"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(QFileInfo::exists(Output()->text()));
}

TEST_F(TremoryRunTest, TheVibrationClipPlaysItsOutputAndShowsFiveHertz) {
    const QString clip = m_Folder.file(QStringLiteral("vibration.mp4"));
    ASSERT_TRUE(WriteClip(clip, 400, 300, 30, 301, VibrationFrame));
    Open();
    dlg->resize(1100, 620);
    dlg->OpenInputVideo(clip);
    Tick(TremoryDlg::IDC_ADVANCED);
    Tick(TremoryDlg::IDC_FREQUENCY);
    CtrlClickFrame(QPoint(kDiscRightEdge.x, kDiscRightEdge.y));
    // Selects all 301 frames in place of the 64 chosen on opening. Lines of a spectrum lie fps /
    // frames apart, about 0.47 Hz for 64 frames and 0.1 Hz for 301, so the longer stretch places 5
    // Hz far more exactly.
    dlg->GetSlider()->SetSelection(0, 300);
    std::vector<BoxSeen> seen = Start({kRun, kOk});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Complete"));
    EXPECT_TRUE(dlg->GetDlgItem(2225)->isVisible());
    // The measured value is rounded to two significant digits for the label, so a small deviation
    // from 5 does not show.
    EXPECT_EQ(Item<QLabel>(dlg, 2220)->text(), QStringLiteral("Main Freq.: 5 Hz"));
    EXPECT_EQ(dlg->GetOutputVideo()->GetSourcePath(), Output()->text());
    EXPECT_EQ(ProbeCodec(Output()->text()), QStringLiteral("hevc"));
    // The output starts to play by itself after the run; nothing here presses its play button.
    EXPECT_WITHIN_MS(5000, dlg->GetOutputVideo()->IsPlaying());
    dlg->GetOutputVideo()->StopPlayback();
    // Both videos are stopped before the picture is taken, so that no frame changes while the
    // window is drawn.
    In()->StopPlayback();
    EXPECT_WITHIN_MS(5000, !dlg->GetOutputVideo()->IsPlaying());
    QTest::qWait(50);
    const QImage shot = dlg->grab().toImage();
    // The folder has to exist before saving, because QImage::save does not create it.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/tremory-dialog.png"));
    // Both videos show pictures: the disc's white in the input, something not black in the output.
    const QRect in = In()->geometry();
    // The display rectangle is relative to the video control. Adding the control's position gives
    // coordinates in the picture of the whole window.
    const QRect disc = In()->GetDisplayRect().translated(in.topLeft());
    EXPECT_GT(shot.pixelColor(disc.center()).lightness(), 230);
    EXPECT_NE(shot.pixelColor(dlg->GetOutputVideo()->geometry().topLeft() +
                              dlg->GetOutputVideo()->GetDisplayRect().center()),
              QColor(Qt::black));
}

} // namespace
