// The image window on a test page over an image cell of a real file with three pictures of
// known colours, stored through the cell and read after reopening: the keys and the wheel, the
// time from another window, the menu, the export by extension and its failure, the image
// output and the capabilities it does not offer.
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrPageItems.h"
#include "database/gui/PictureCodecQt.h"
#include "graphs/data/BufferImage.h"
#include "graphs/painters/GraphImage.h"
#include "graphs/windows/GraphWnd_Img.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "support/ModalDriver.h"
#include "support/RecordingShellLauncher.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "controls/ControlsTestSupport.h"

namespace {

using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

// Size of each stored picture. The export test expects the same size back, whatever the file type.
constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 30;

// One stored picture. The seconds go through At() to become its time and also number its BMP file,
// so they must be whole and distinct.
struct GraphWndImgStored {
    double seconds;
    const char* name;
    QColor colour;
};
// Listed by ascending time, so a picture's place here is also its index in the window's group. The
// colours lie far beyond the tolerance of Near, and the empty name of the last one is what the
// export test needs.
const GraphWndImgStored kPictures[] = {
    {0, "Red", QColor(220, 20, 20)}, {60, "Green", QColor(20, 200, 20)}, {120, "", QColor(20, 20, 220)}};

class GraphWndImgTest : public graphtest::GraphDbTest {
protected:
    // Stores the pictures through the cell but makes no window. Only the cell's id is kept,
    // because MakeWindow closes the database and looks the cell up again.
    void SetUp() override {
        GraphDbTest::SetUp();
        SetPictureCodec(&m_Codec);
        m_Page = std::make_unique<TestTabPage>(&m_Host);
        m_Page->resize(900, 700);
        m_Page->show();
        auto* cell = AddCell<CDataCellImg>(CDataCellImg::kDataType, QStringLiteral("Photos"));
        ASSERT_NE(cell, nullptr);
        m_Cell = cell->GetId();
        for (const GraphWndImgStored& s : kPictures) {
            QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
            picture.fill(s.colour);
            const QString file = m_Dir.file(QStringLiteral("in%1.bmp").arg(int(s.seconds)));
            ASSERT_TRUE(picture.save(file, "BMP"));
            ImageItemInfo info;
            info.cellId = m_Cell;
            info.time = At(s.seconds);
            info.name = QString::fromLatin1(s.name);
            info.width = kPictureWidth;
            info.height = kPictureHeight;
            ASSERT_TRUE(cell->AddImageFile(info, file, false));
        }
    }
    // Takes things down from the inside out: the window, its pending deletes, the page that is its
    // parent, the database, and last the codec. The codec is registered by address and is a member
    // here, so it must be unregistered before the fixture goes.
    void TearDown() override {
        if (m_Window)
            m_Window->DestroyWindow();
        // Objects released with deleteLater wait for an event loop to delete them. None runs here,
        // so their delete events are sent by hand while the page still lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.reset();
        GraphDbTest::TearDown();
        SetPictureCodec(nullptr);
    }
    // Closes and reopens the file first, so the window shows what was stored and not what the
    // storing cell still holds. A failed ASSERT in here leaves only this helper, not the calling
    // test.
    void MakeWindow() {
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        auto* params = new GraphParams;
        CDataCell* cell = m_Db->FindCell(m_Cell);
        ASSERT_NE(cell, nullptr);
        params->AddCell(m_Cell, cell->GetName(), cell->GetDataType());
        m_Window = new GraphWnd_Img(params, m_Db.get());
        // The rectangle is left, top, right, bottom: 400 by 320 at (10, 10), well inside the 900
        // by 700 page.
        m_Window->Create(m_Page.get(), RECT{10, 10, 410, 330}, WS_CHILD | WS_VISIBLE, 1000);
        m_Page->windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
    }
    // Events handled after the wait can start new work, so waiting and handling alternate. Three
    // rounds are fixed, so a window that keeps asking for updates cannot hold the test up for
    // ever.
    void Idle() {
        for (int i = 0; i < 3; ++i) {
            m_Window->WaitUntilIdle();
            QApplication::processEvents();
        }
    }
    // Hands the key straight to the window's handler as if it came from the active painter, so the
    // result does not depend on keyboard focus.
    void Key(uint32_t key) {
        m_Window->OnPainterKeyDown(key, 1, 0, m_Window->GetActivePainter());
        Idle();
    }
    // An empty result means either no active image or an image without a name, as for the picture
    // at 120 s.
    QString ActiveName() {
        CProviderImg* image = m_Window->buffer->GetActiveImage();
        QString name;
        if (image)
            image->GetName(name);
        return name;
    }
    // The colour in the middle of the painter as the screen shows it.
    QColor Shown(const QString& artefact = QString()) {
        Idle();
        const QImage image = m_Window->grab().toImage();
        if (!artefact.isEmpty())
            graphwnd_test::SaveArtefact(image, artefact);
        // The painter's geometry is in its parent's coordinates, which is why its centre is looked
        // up in the picture of the window and not in one of the painter.
        IGraph* painter = m_Window->GetActivePainter();
        // Without a painter the colour is invalid and reads as black. Against red (220, 20, 20)
        // that is a difference of 260, so Near fails.
        return painter ? image.pixelColor(painter->geometry().center()) : QColor();
    }
    // Adds up the differences of the three channels and needs less than 30. Differences of 10, 10
    // and 9 pass, three of 10 do not. Red against green gives 200 + 180 + 0 = 380, while the small
    // losses of JPEG stay within it.
    static bool Near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               30;
    }
    // Answers the save dialog with the name in the folder; the proposed name is kept.
    QPointer<QTimer> AnswerSave(const QString& folder, const QString& name, QString* proposed) {
        // The answer runs later, from inside the dialog's own loop, so this must be called before
        // the export. Folder and name are copied into it, but the string behind proposed has to
        // live until the dialog is done.
        return modaltest::WhenModal([folder, name, proposed](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            // This is the object name of the edit in Qt's own file dialog, so the lookup depends
            // on that dialog being used and not a native one. The proposed name is read before
            // setText replaces it.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (proposed)
                *proposed = edit->text();
            dialog->setDirectory(folder);
            edit->setText(name);
            // QFileDialog declares accept as protected. Through the base class it can be called,
            // and being virtual it still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    CPictureCodecQt m_Codec;
    RecordingHost m_Host;
    std::unique_ptr<TestTabPage> m_Page;
    // Turns null by itself when the window is deleted, so TearDown can test it even if a test
    // ended early.
    QPointer<GraphWnd_Img> m_Window;
    int32_t m_Cell = 0;
};

TEST_F(GraphWndImgTest, TheKeysAndTheWheelStepThroughThePicturesAndStopAtTheEnds) {
    MakeWindow();
    ASSERT_EQ(m_Window->painters.size(), 1u);
    ASSERT_NE(m_Window->buffer, nullptr);
    ASSERT_NE(m_Window->buffer->GetActiveGroup(), nullptr);
    EXPECT_EQ(m_Window->buffer->GetActiveGroup()->GetProviders().size(), 3u);
    EXPECT_TRUE(m_Window->HasData());
    // The group holds all three pictures, but the window and its painter hold one provider, that
    // of the picture shown.
    EXPECT_EQ(m_Window->providers.size(), 1u);
    EXPECT_EQ(m_Window->painters.front()->GetProviders().size(), 1u);
    EXPECT_NE(m_Window->buffer->GetActiveImage()->GetImage(), nullptr);
    // The last picture first.
    EXPECT_EQ(m_Window->buffer->GetActiveGroup()->GetCurrentIndex(), 2);
    EXPECT_TRUE(Near(Shown(QStringLiteral("graphs-image.png")), kPictures[2].colour));
    // The window starts on the last index, 2, so Down has nowhere to go and must not wrap to 0.
    Key(VK_DOWN);
    EXPECT_EQ(m_Window->buffer->GetActiveGroup()->GetCurrentIndex(), 2);
    Key(VK_UP);
    EXPECT_EQ(ActiveName(), QStringLiteral("Green"));
    EXPECT_TRUE(Near(Shown(QStringLiteral("graphs-image-green.png")), kPictures[1].colour));
    // From index 1 the first Up reaches 0 and the second must stay there.
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(m_Window->buffer->GetActiveGroup()->GetCurrentIndex(), 0);
    EXPECT_TRUE(Near(Shown(), kPictures[0].colour));
    // A wheel turn towards the user is Down.
    m_Window->painters.front()->setFocus();
    QApplication::processEvents();
    // One notch of the wheel is 120, and the negative sign is the turn towards the user. It leads
    // from index 0 to 1.
    m_Window->painters.front()->ZoomByWheel(0, -120, POINT{0, 0});
    Idle();
    EXPECT_EQ(ActiveName(), QStringLiteral("Green"));
    double time = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(60));
    QString title, subtitle;
    m_Window->GetTitleTexts(&title, &subtitle);
    EXPECT_TRUE(title.endsWith(QStringLiteral("Photos"))) << title.toStdString();
    EXPECT_FALSE(subtitle.isEmpty());
}

TEST_F(GraphWndImgTest, ATimeSelectsTheNearestPictureAndTheEarlierOfTwoAsNear) {
    MakeWindow();
    struct Case {
        double seconds;
        int index;
    };
    // With pictures at 0, 60 and 120 s, 41 is 19 from the second and 41 from the first, so index
    // 1. 30 and 90 lie halfway and take the earlier one, and 500 is past the end and takes the
    // last. Starting from index 2, each case has to change the selection, so an ignored call would
    // show.
    for (const Case c : {Case{20, 0}, Case{41, 1}, Case{30, 0}, Case{90, 1}, Case{500, 2}}) {
        m_Window->SetCursorValue(At(c.seconds));
        Idle();
        EXPECT_EQ(m_Window->buffer->GetActiveGroup()->GetCurrentIndex(), c.index) << c.seconds;
    }
    EXPECT_TRUE(Near(Shown(), kPictures[2].colour));
}

TEST_F(GraphWndImgTest, TheMenuOffersExportPositionAndCloseAndCopyCopiesNothing) {
    MakeWindow();
    QStringList texts;
    std::vector<uint32_t> ids;
    // Must be set up before the menu opens, since the menu is read and closed from this callback.
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            ids.push_back(CmdRouter::GetActionCommand(a));
        }
        menu->close();
    });
    m_Window->OnPainterContextMenu(0, {50, 50}, m_Window->GetActivePainter(), nullptr);
    // The callback refers to local variables, so its timer must not outlive them. If it has
    // already gone the pointer is null, and deleting null does nothing.
    delete poll.data();
    EXPECT_EQ(texts, (QStringList{g_strCommon.Export, QStringLiteral("-"), g_strPageItems.Position,
                                  g_strCommon.Close}));
    EXPECT_EQ(ids.front(), GraphWnd_Img::ID_EXPORT);
    EXPECT_EQ(ids.back(), IGraphWnd::ID_CLOSE);

    // Known text is put there first, so that a copy that overwrites the clipboard and one that
    // empties it would both be noticed.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    m_Window->SendMessage(WM_COMMAND, IGraphWnd::ID_COPY_TO_CLIPBOARD, 0);
    Idle();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    // No grid, scales, unit or cursor.
    EXPECT_FALSE(m_Window->CanSetGridLines());
    EXPECT_FALSE(m_Window->CanAutoScale());
    EXPECT_FALSE(m_Window->CanUseUnitCommand());
    EXPECT_FALSE(m_Window->CanChangeCursor());
    EXPECT_EQ(m_Window->BuildCursorBarItems(), 1);
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
}

TEST_F(GraphWndImgTest, ExportWritesThePictureByItsExtensionAndShowsTheFolder) {
    MakeWindow();
    // The last picture has no name: nothing is asked.
    bool asked = false;
    // A dialog that should not appear is closed at once, so the test fails on the flag instead of
    // hanging in a modal loop.
    QPointer<QTimer> never = modaltest::WhenModal([&](QWidget* modal) {
        asked = true;
        modal->close();
    });
    EXPECT_FALSE(m_Window->ExportImageToFile());
    QApplication::processEvents();
    delete never.data();
    EXPECT_FALSE(asked);

    Key(VK_UP); // "Green"
    for (const char* extension : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(extension);
        // A new recorder for each extension, so the first call found below belongs to this export.
        testsupport::RecordingShellLauncher shell;
        const QString name = QStringLiteral("out.") + QString::fromLatin1(extension);
        QString proposed;
        AnswerSave(m_Dir.path(), name, &proposed);
        ASSERT_TRUE(m_Window->ExportImageToFile());
        EXPECT_TRUE(proposed.startsWith(QStringLiteral("Green")));
        QImageReader reader(m_Dir.file(name));
        // Qt calls the format of a jpg file "jpeg". The comparison with a QString compares the
        // text, not the pointers.
        EXPECT_EQ(reader.format(), QByteArray(extension == QStringLiteral("jpg") ? "jpeg" : extension));
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), QSize(kPictureWidth, kPictureHeight));
        EXPECT_TRUE(Near(read.pixelColor(kPictureWidth / 2, kPictureHeight / 2), kPictures[1].colour));
        // The folder is shown with the file selected.
        ASSERT_FALSE(shell.calls.empty());
        EXPECT_TRUE(shell.calls.front().arguments.join(' ').contains(name));
    }

    // A type the cell cannot write: the warning, and false.
    modaltest::BoxSeen seen;
    const QString missing = m_Dir.file(QStringLiteral("out.gif"));
    // The steps answer the dialogs in the order they appear: first the file dialog, then the
    // warning. The name is a full path, so no folder has to be set.
    modaltest::ModalSteps steps(
        {[&](QWidget* modal) {
             auto* dialog = qobject_cast<QFileDialog*>(modal);
             ASSERT_NE(dialog, nullptr);
             dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(missing);
             static_cast<QDialog*>(dialog)->accept();
         },
         [&](QWidget* modal) {
             auto* box = qobject_cast<QMessageBox*>(modal);
             ASSERT_NE(box, nullptr);
             seen.shown = true;
             seen.text = box->text();
             seen.caption = box->windowTitle();
             seen.icon = box->icon();
             // The box blocks the export until a button closes it, so its contents are recorded
             // before the click.
             box->buttons().front()->click();
         }});
    testsupport::RecordingShellLauncher shell;
    EXPECT_FALSE(m_Window->ExportImageToFile());
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strExpImp.msgImgExpFailed);
    EXPECT_EQ(seen.caption, g_strCommon.Warning);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(shell.calls.empty());
    // A failed export must leave no file behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(GraphWndImgTest, PaintToDrawsWithOnePainterAndNothingWithoutOne) {
    MakeWindow();
    // The QPainter and the Dc live only inside this lambda, so painting has ended before the image
    // is read. PaintTo answers false when it has drawn and true when there was no painter.
    const auto paint = [&](QImage& out, QString& caption) {
        QPainter painter(&out);
        Dc dc(painter);
        const RECT target{0, 0, out.width(), out.height()};
        return m_Window->PaintTo(&dc, target, target, caption, 0);
    };
    QImage out(m_Window->width(), m_Window->height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QString caption;
    EXPECT_FALSE(paint(out, caption));
    graphwnd_test::SaveArtefact(out, QStringLiteral("graphs-image-print.png"));
    EXPECT_TRUE(Near(out.pixelColor(out.width() / 2, out.height() / 2), kPictures[2].colour));
    QString title, subtitle;
    m_Window->GetTitleTexts(&title, &subtitle);
    EXPECT_EQ(caption, title + QStringLiteral("    ") + subtitle);

    // The worker may still be drawing with the painters, so it has to be idle before they are
    // destroyed.
    m_Window->WaitUntilIdle();
    m_Window->DestroyPainters();
    // Wiped again, or the picture from the first call would still be there and hide whether
    // anything was drawn.
    out.fill(Qt::white);
    EXPECT_TRUE(paint(out, caption));
    EXPECT_EQ(out.pixelColor(out.width() / 2, out.height() / 2), QColor(Qt::white));
}

} // namespace
