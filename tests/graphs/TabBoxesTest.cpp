// The text, time and image boxes on real pages over the test database: what they store, how
// they draw (probed in grabs), their editors and commands, and the picture of a page of boxes.
#include "GraphPaneTestSupport.h"
#include "TabBoxesTestSupport.h"
#include "app/ModalDriver.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/RtfText.h"
#include "database/DbXmlBlobs.h"
#include "graphs/tabs/RichTextEditorHook.h"
#include "graphs/tabs/TabImage.h"
#include "graphs/tabs/TabText.h"
#include "graphs/tabs/TabTime.h"
#include "graphs/tabs/TimeEditDlg.h"
#include "platform/ui/Dc.h"

#include <QBuffer>
#include <QDateEdit>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>

using namespace graphpane_test;
using namespace tabboxes_test;
using platform::ui::RECT;

namespace {

// Both the frame of the stored test pictures and the edge that the last test expects on the
// focused box. The tests compare grabbed pixels with it exactly, so a blended or smoothed edge
// would fail them.
const QColor kBlue(0, 0, 255);

// A picture of the size with a blue frame two pixels wide around opaque magenta.
QByteArray FramedMagentaPng(int width, int height) {
    // RGB32 carries no alpha, so the magenta goes into the PNG opaque. Where a grab shows white in
    // its place, the box has treated the colour as transparent.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kBlue);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // saved. At 400 x 200 the fill covers 396 x 196 from (2, 2), which leaves columns 0, 1, 398
    // and 399 and the matching rows blue.
    QPainter(&picture).fillRect(2, 2, width - 4, height - 4, QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The id of the picture stored under the name (stored once per test program).
int32_t StoredPicture(const QString& name, int width, int height) {
    I_Db* db = PaneDatabase::Get().Db();
    int32_t id = -1;
    // The name alone decides: a later call with the same name and another size gets the picture
    // stored first. Tests sharing a name must therefore ask for the same size, as they do with 400
    // x 200 for "wide".
    if (db->FindImageIdByName(name, id))
        return id;
    tImage image;
    image.Name = name;
    image.Bytes = FramedMagentaPng(width, height);
    image.ByteSize = int32_t(image.Bytes.size());
    EXPECT_TRUE(db->StoreImage(&image));
    // The id is read back by name, which also proves that the boxes, which are given names, can
    // find the picture.
    EXPECT_TRUE(db->FindImageIdByName(name, id));
    return id;
}

// The rows (or columns) of the image's rectangle holding a pixel darker than mid-grey.
QRect InkBounds(const QImage& image, const QRect& within) {
    // Starts empty and grows by one pixel square at a time, so an area without ink gives an empty
    // rectangle. The area must lie inside the image, because its coordinates go to pixel() as they
    // are. Pure blue has a grey value of 39 and counts as ink too, so callers looking for text
    // must keep blue frames out of the area.
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A box whose client area is exactly the size.
RECT BoxRectForClient(int left, int top, int width, int height) {
    // The frame takes this width on each side and is at least one pixel, even where the system
    // metric is 0. With a frame of 4, a client of 300 x 300 needs a box of 308 x 308.
    const int b = std::max(1, platform::ui::GetSystemMetrics(platform::ui::SM_CXFRAME));
    return RECT{left, top, left + width + 2 * b, top + height + 2 * b};
}

// What the chooser below answers: a picture id, or -1 for nothing chosen. It keeps its value from
// one test to the next, so each test that installs the chooser sets it before a box can ask.
int g_nextChoice = -1;
int ChooseNext(I_Db*, int, QWidget*) {
    return g_nextChoice;
}

class TabBoxesTest : public BoxPageTest {
protected:
    // Both hooks are set outside any box or page and would outlive the test. A leftover editor
    // would break the test that expects Edit() to return 0 while none is installed.
    void TearDown() override {
        CTabImage::SetImageChooser(nullptr);
        SetRichTextEditor({});
        BoxPageTest::TearDown();
    }
    // The page's width made such that its content area is that wide.
    void SetContentWidth(CTab* p, int width) {
        RECT content;
        p->GetScrolledClientRect(content);
        // Changes the page by the difference between the wanted and the present content width, so
        // whatever the page keeps beside its content stays as it is. A page of 620 with a content
        // of 600 becomes 980 wide for a wanted 960.
        p->resize(p->width() + width - content.Width(), p->height());
        QApplication::processEvents();
    }
};

TEST_F(TabBoxesTest, ATimeIsStoredToTheMillisecondAndBadTextsAreRefused) {
    // The day of the week stays 0. It plays no part in the conversion and does not appear in the
    // stored text, which has seven numbers without leading zeros.
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 4;
    st.wHour = 5;
    st.wMinute = 6;
    st.wSecond = 7;
    st.wMilliseconds = 89;
    const uint64_t time = SystemTimeToFileTimeValue(st);
    CTab* page = MakeBoxPage(500, 400);
    auto* box = new CTabTime(RECT{50, 40, 250, 80}, page);
    box->SetTime(time);
    const std::unique_ptr<ProtocolItem> item = box->CreateProtocolItem();
    EXPECT_EQ(item->Type, 1);
    EXPECT_EQ(item->Flags, 0);
    EXPECT_EQ(item->text, QStringLiteral("2026 3 4 5 6 7 89"));
    // The item holds its position as a percentage of the page, while the box keeps it as a
    // fraction.
    EXPECT_DOUBLE_EQ(item->x, box->relLeft * 100);
    uint64_t back = 0;
    ASSERT_TRUE(CTabTime::ParseStoredTime(item->text, back));
    EXPECT_EQ(back, time);

    // In order: nothing at all, a field too few, a day that February lacks, a field too many, a
    // letter, and an hour past 23.
    for (const char* bad : {"", "2026 3 4 5 6 7", "2026 2 30 0 0 0 0", "2026 3 4 5 6 7 8 9",
                            "2026 x 4 5 6 7 8", "2026 3 4 25 0 0 0"}) {
        // A sentinel: a refused text must leave the caller's value alone, not set it to zero or to
        // a half-read time.
        uint64_t untouched = 7;
        EXPECT_FALSE(CTabTime::ParseStoredTime(QString::fromLatin1(bad), untouched)) << bad;
        EXPECT_EQ(untouched, 7u);
    }
}

TEST_F(TabBoxesTest, SetTimeTakesTheDateAndKeepsTheTimeOfDayAndActualTimeIsNow) {
    CTab* page = MakeBoxPage(500, 400);
    auto* box = new CTabTime(RECT{50, 40, 250, 80}, page);
    // SYSTEMTIME has the day of the week between month and day, so the 0 is the weekday and the 4
    // is the day: 4 March 2026, 05:06:07.089.
    SYSTEMTIME st{2026, 3, 0, 4, 5, 6, 7, 89};
    box->SetTime(SystemTimeToFileTimeValue(st));
    // Has to be registered before Edit(), which does not return until the dialog closes. The
    // callback then runs while the dialog is open and ends it with OK.
    modaltest::WhenModal([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Set Time"));
        auto* date = modaltest::Item<QDateEdit>(modal, TimeEditDlg::IDC_DATE);
        EXPECT_EQ(date->date(), QDate(2026, 3, 4));
        EXPECT_TRUE(date->displayFormat().contains(QLatin1String("yyyy")));
        date->setDate(QDate(2027, 1, 2));
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(box->Edit(), 1);
    SYSTEMTIME got{};
    FileTimeToSystemTimeValue(box->GetTime(), got);
    // The date comes from the dialog, while hour, minute, second and milliseconds are those set
    // before it opened.
    EXPECT_EQ(CTabTime::FormatStoredTime(box->GetTime()), QStringLiteral("2027 1 2 5 6 7 89"));

    // Cancel keeps the time but still asks for a redraw.
    const uint64_t kept = box->GetTime();
    modaltest::WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(box->Edit(), 1);
    EXPECT_EQ(box->GetTime(), kept);

    // The clock is read before and after the command, so the check holds however long the command
    // takes. Both readings are local time, as the box's own must be.
    const uint64_t before = GetLocalFileTime();
    box->RunCommand(CTabTime::kCmdActualTime);
    EXPECT_GE(box->GetTime(), before);
    EXPECT_LE(box->GetTime(), GetLocalFileTime());
}

TEST_F(TabBoxesTest, TheTimeTextFillsItsBoxOnOneLine) {
    CTab* page = MakeBoxPage(600, 400);
    // With a client of 360 x 60 the ink must be wider than 270 and higher than 20 pixels, which
    // text in a small fixed size or broken onto several lines would not reach.
    auto* box = new CTabTime(BoxRectForClient(20, 20, 360, 60), page);
    const QImage grab = box->grab().toImage();
    const QRect client = box->GetClientArea();
    const QRect ink = InkBounds(grab, client);
    ASSERT_FALSE(ink.isEmpty());
    // Centred, across most of the width and a good part of the height.
    EXPECT_GT(ink.width(), client.width() * 3 / 4);
    EXPECT_GT(ink.height(), client.height() / 3);
    EXPECT_NEAR(ink.center().x(), client.center().x(), 6);
    EXPECT_NEAR(ink.center().y(), client.center().y(), 8);
}

TEST_F(TabBoxesTest, KeepRatioDrawsAWidePictureCentredVertically) {
    // The box finds its picture by name, so the call matters for storing it and not for the id.
    const int32_t id = StoredPicture(QStringLiteral("wide"), 400, 200);
    (void)id;
    CTab* page = MakeBoxPage(600, 500);
    // The square client makes the 2:1 picture leave bands: 400 x 200 scaled by 0.75 is 300 x 150,
    // and the remaining 150 rows split into 75 above and 75 below.
    auto* box = new CTabImage(BoxRectForClient(10, 10, 300, 300), page);
    box->SetImageName(QStringLiteral("wide"));
    box->SetKeepRatio(true);
    const QImage grab = box->grab().toImage();
    SaveArtefact(grab, QStringLiteral("graph-box-image.png"));
    ASSERT_TRUE(box->IsImageLoaded());
    const QPoint o = box->GetClientArea().topLeft();
    // Takes client coordinates and adds the client's corner, because the grab includes the box's
    // frame.
    auto at = [&](int x, int y) { return grab.pixelColor(o + QPoint(x, y)); };
    // 300 x 150 from row 75: the frame's outer rows 75 and 224, white above and below.
    EXPECT_EQ(at(150, 74), QColor(Qt::white));
    EXPECT_EQ(at(150, 75), kBlue);
    EXPECT_EQ(at(150, 224), kBlue);
    EXPECT_EQ(at(150, 225), QColor(Qt::white));
    EXPECT_EQ(at(0, 150), kBlue);
    EXPECT_EQ(at(299, 150), kBlue);
    // The magenta key shows the white behind.
    EXPECT_EQ(at(150, 150), QColor(Qt::white));

    // Without keep ratio the picture fills the box.
    box->RunCommand(CTabImage::kCmdKeepRatioOff);
    const QImage stretched = box->grab().toImage();
    // Row 0 lay in the white band while the ratio was kept, so blue here shows that the picture
    // now reaches the top edge.
    EXPECT_EQ(stretched.pixelColor(o + QPoint(150, 0)), kBlue);
    EXPECT_FALSE(box->GetKeepRatio());
    EXPECT_EQ(box->CreateProtocolItem()->Flags, 0);
    box->RunCommand(CTabImage::kCmdKeepRatioOn);
    const std::unique_ptr<ProtocolItem> item = box->CreateProtocolItem();
    EXPECT_EQ(item->Type, 2);
    EXPECT_EQ(item->text, QStringLiteral("wide"));
    // Keep ratio is stored in the item's flags: 0 above with it off, 1 with it on.
    EXPECT_EQ(item->Flags, 1);
}

TEST_F(TabBoxesTest, NoNameAndAnUnknownNameDrawTheirNotes) {
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabImage(BoxRectForClient(10, 10, 400, 60), page);
    const QRect client = box->GetClientArea();
    // The expected width is measured in the box's own font, so the check follows whatever font the
    // system supplies. The two notes differ enough in width that one drawn for the other would
    // miss the tolerance of 3 pixels.
    const QFontMetrics metrics(box->font());
    struct Case {
        QString name;
        QString note;
    };
    for (const Case& c : {Case{QString(), QStringLiteral("No image")},
                          Case{QStringLiteral("x"), QStringLiteral("Image 'x' not found")}}) {
        box->SetImageName(c.name);
        const QImage grab = box->grab().toImage();
        EXPECT_FALSE(box->IsImageLoaded());
        const QRect ink = InkBounds(grab, client);
        EXPECT_NEAR(ink.width(), metrics.tightBoundingRect(c.note).width(), 3) << c.note.toStdString();
        EXPECT_NEAR(ink.center().x(), client.center().x(), 3);
    }
}

TEST_F(TabBoxesTest, TheFirstPictureSizesTheBoxAndALaterOneKeepsItsPlace) {
    const int32_t wide = StoredPicture(QStringLiteral("wide"), 400, 200);
    // Differs from "wide" in size and shape, so a box that took its size from the second picture
    // as well would show it.
    const int32_t tall = StoredPicture(QStringLiteral("tall"), 900, 1800);
    CTabImage::SetImageChooser(&ChooseNext);
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabImage(RECT{200, 150, 400, 300}, page);

    // Nothing chosen: Edit() reports 0 and the box stays where it was, at its first size.
    g_nextChoice = -1;
    EXPECT_EQ(box->Edit(), 0);
    EXPECT_EQ(box->geometry(), QRect(200, 150, 200, 150));

    g_nextChoice = wide;
    EXPECT_EQ(box->Edit(), 1);
    EXPECT_EQ(box->GetImageName(), QStringLiteral("wide"));
    EXPECT_TRUE(box->IsImageLoaded());
    // On a page without paper a picture pixel is a paper pixel of 300 dpi: small, so 50 x 50,
    // at the box's place.
    EXPECT_EQ(box->geometry(), QRect(200, 150, 50, 50));

    // Moved between the two choices, so the last check tells a box that keeps its present place
    // from one that returns to where its first picture put it.
    box->move(120, 80);
    g_nextChoice = tall;
    EXPECT_EQ(box->Edit(), 1);
    EXPECT_EQ(box->GetImageName(), QStringLiteral("tall"));
    EXPECT_EQ(box->geometry(), QRect(120, 80, 50, 50));
}

// The ribbon's Text, Time and Image, one after the other: each new box goes where none is, the
// image box also after its first picture sized it.
TEST_F(TabBoxesTest, NewBoxesGoWhereNoneIs) {
    const int32_t wide = StoredPicture(QStringLiteral("wide"), 400, 200);
    CTabImage::SetImageChooser(&ChooseNext);
    // Set before the image box is added, because adding it asks the chooser for a picture.
    g_nextChoice = wide;
    CTab* page = MakeBoxPage(800, 600, CTab::kFormatA4);
    const int w = page->width();
    const int h = page->height();
    // Each FreeBoxRect call has to come after the box before it was added, or it could not avoid
    // that box. The wanted rectangles collide on purpose: on a page of 800 x 600 the text box
    // wants (40, 30) to (266, 150), which overlaps both the 140 x 40 and the 200 x 200 at the
    // corner.
    ASSERT_TRUE(page->AddTextBoxNew(page->FreeBoxRect(RECT{w / 20, h / 20, w / 3, h / 4}), nullptr));
    ASSERT_TRUE(page->AddTimeBox(page->FreeBoxRect(RECT{0, 0, 140, 40}), nullptr));
    ASSERT_TRUE(page->AddImageBox(page->FreeBoxRect(RECT{0, 0, 200, 200}), nullptr));
    QApplication::processEvents();
    const std::vector<ITabWnd*> boxes = page->GetWindows();
    ASSERT_EQ(boxes.size(), 3u);
    // The boxes are expected in the order they were added, so the image box is the last of the
    // three.
    auto* image = dynamic_cast<CTabImage*>(boxes[2]);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsImageLoaded());
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(
                boxes[a]->GetTabWidget()->geometry().intersects(boxes[b]->GetTabWidget()->geometry()))
                << a << " and " << b;
    // Saving a picture does not create its folder, so the folder is made first.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    page->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graph-page-new-boxes.png"));
}

TEST_F(TabBoxesTest, TheInformationOfAGraphPageHasTheNameAndSizeOnly) {
    StoredPicture(QStringLiteral("wide"), 400, 200);
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabImage(BoxRectForClient(10, 10, 300, 150), page);
    box->SetImageName(QStringLiteral("wide"));
    // Drawn before the text is asked for, so that the picture has been looked up and its size is
    // known. The same goes for the second name, where the lookup finds nothing and the size line
    // drops out.
    box->grab();
    EXPECT_EQ(box->GetInfoText(), QStringLiteral("Name : wide\r\nSize : 400 px/200 px\r\n"));
    box->SetImageName(QStringLiteral("missing"));
    box->grab();
    EXPECT_EQ(box->GetInfoText(), QStringLiteral("Name : missing\r\n"));
}

TEST_F(TabBoxesTest, TheInformationOfAReportPageAddsTheResolutionOnPaper) {
    StoredPicture(QStringLiteral("wide"), 400, 200);
    CTab* page = MakeBoxPage(600, 800, CTab::kFormatA4);
    auto* box = new CTabImage(RECT{0, 0, 300, 200}, page);
    box->SetImageName(QStringLiteral("wide"));
    box->grab();
    // The sheet's millimetres become inches and are multiplied by the box's share of the page. A
    // box half as wide as an A4 page is about 4.13 inches wide, so 400 picture pixels give about
    // 96.8 dots per inch.
    const double inchesW = 210 / 25.4 * box->relWidth;
    const double inchesH = 297 / 25.4 * box->relHeight;
    const QString head = QStringLiteral("Name : wide\r\nSize : 400 px/200 px\r\n");
    EXPECT_EQ(box->GetInfoText(),
              head + QStringLiteral("DPI : x - %1 y - %2\r\n")
                         .arg(FormatValueText(400 / inchesW, 2), FormatValueText(200 / inchesH, 2)));
    // With the ratio kept, both directions share one resolution and a single figure is left. It
    // comes from the width because the width limits this picture: at about 4.13 inches wide it is
    // about 2.07 high, and the box has room for nearly 3.
    box->SetKeepRatio(true);
    EXPECT_EQ(box->GetInfoText(),
              head + QStringLiteral("DPI : %1\r\n").arg(FormatValueText(400 / inchesW, 2)));
}

TEST_F(TabBoxesTest, TextIsAtItsNaturalSizeInTenInchesAndHalfInFive) {
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabText(BoxRectForClient(0, 0, 400, 150), page, nullptr);
    // RTF counts font sizes in half points, so \fs96 is 48 points, the size of the font measured
    // below.
    box->SetText(
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}\\f0\\fs96 H\\par}"));
    const int dpi = page->logicalDpiX();
    auto inkHeight = [&](int contentInches) {
        // The width is set before the grab, and the client area is read after it, so picture and
        // area belong to the same layout. At 96 dots per inch the two widths are 960 and 480
        // pixels.
        SetContentWidth(page, contentInches * dpi);
        const QImage grab = box->grab().toImage();
        return InkBounds(grab, box->GetClientArea()).height();
    };
    const int natural = inkHeight(10);
    const int half = inkHeight(5);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(48);
    const int expected = QFontMetrics(font, page).tightBoundingRect(QStringLiteral("H")).height();
    EXPECT_NEAR(natural, expected, 2);
    // Doubling the half-size height doubles its rounding error as well, hence the wider tolerance.
    EXPECT_NEAR(half * 2.0, natural, 3.0);
}

TEST_F(TabBoxesTest, ALongRichTextIsStoredAndRestoredWhole) {
    QTextDocument source;
    QTextCursor cursor(&source);
    for (int i = 0; i < 60; ++i) {
        QTextCharFormat format;
        // Weight and colour change with every line, so neighbouring runs cannot merge and a lost
        // or shifted format shows up.
        format.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
        format.setForeground(QColor(i * 4, 0, 255 - i * 4));
        cursor.insertText(QStringLiteral("Line %1 Žluťoučký kůň ∑ — ").arg(i), format);
        cursor.insertBlock();
    }
    const QString rtf = QString::fromLatin1(WriteRtf(source));
    // Guards the premise of the test: a short text would say nothing about a long one being stored
    // whole.
    ASSERT_GT(rtf.size(), 4000);
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabText(RECT{10, 10, 300, 200}, page, nullptr);
    box->SetText(rtf);
    const std::unique_ptr<ProtocolItem> item = box->CreateProtocolItem();
    EXPECT_EQ(item->Type, 0);
    auto* rebuilt = new CTabText(RECT{10, 10, 300, 200}, page, item.get());
    EXPECT_EQ(rebuilt->GetText(), item->text);
    EXPECT_EQ(rebuilt->GetDocument()->toPlainText(), source.toPlainText());
    const QTextBlock block = rebuilt->GetDocument()->findBlockByNumber(7);
    const QTextCharFormat format = block.begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.foreground().color(), QColor(28, 0, 227));

    // 8-bit characters in the code page the text names.
    rebuilt->SetText(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'e8 \\u8721?}"));
    EXPECT_EQ(rebuilt->GetDocument()->toPlainText(), QStringLiteral("Šč ∑"));
    // Built from an item of type 0, yet it stores itself as type 10: the type written comes from
    // the box's class, not from the item it was read from.
    auto* paper = new CTabText_New(RECT{10, 10, 300, 200}, page, item.get());
    EXPECT_EQ(paper->CreateProtocolItem()->Type, 10);
    EXPECT_EQ(paper->GetText(), item->text);
}

TEST_F(TabBoxesTest, EditSetsTheEditorsTextAndWithoutAnEditorChangesNothing) {
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabText(RECT{10, 10, 300, 200}, page, nullptr);
    box->SetText(QStringLiteral("{\\rtf1\\ansi before}"));
    // Must run before this test installs an editor, and depends on TearDown having removed that of
    // an earlier test.
    EXPECT_EQ(box->Edit(), 0);
    EXPECT_EQ(box->GetDocument()->toPlainText(), QStringLiteral("before"));

    QString seen;
    QWidget* seenParent = nullptr;
    // The editor gets the text by reference and answers whether to keep it. The captures refer to
    // locals of this test, so this editor must not be called once the test has returned.
    SetRichTextEditor([&](QString& rtf, double, QWidget* parent) {
        seen = rtf;
        seenParent = parent;
        rtf = QStringLiteral("{\\rtf1\\ansi {\\b after}}");
        return true;
    });
    EXPECT_EQ(box->Edit(), 1);
    EXPECT_TRUE(seen.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_TRUE(seen.contains(QLatin1String("before")));
    EXPECT_EQ(seenParent, box);
    EXPECT_EQ(box->GetDocument()->toPlainText(), QStringLiteral("after"));

    SetRichTextEditor([](QString& rtf, double, QWidget*) {
        // Changes the text and still returns false, so the box must work on a copy and take it
        // over after a true answer alone.
        rtf = QStringLiteral("{\\rtf1\\ansi cancelled}");
        return false;
    });
    EXPECT_EQ(box->Edit(), 0);
    EXPECT_EQ(box->GetDocument()->toPlainText(), QStringLiteral("after"));
}

TEST_F(TabBoxesTest, ThePaperBoxRendersAtThreeHundredDotsPerInchOfItsPaperSize) {
    CTab* page = MakeBoxPage(800, 600, CTab::kFormatA4);
    RECT content;
    page->GetScrolledClientRect(content);
    auto* box =
        new CTabText_New(RECT{0, 0, content.Width() / 2 + 8, content.Height() / 4 + 8}, page, nullptr);
    box->SetText(
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}\\f0\\fs24 HHH\\par}"));
    box->grab();
    const QRect client = box->GetClientArea();
    double paperW = 0;
    double paperH = 0;
    ASSERT_TRUE(GetPageSizeMm(CTab::kFormatA4, paperW, paperH));
    // 11.811 is 300 / 25.4, the dots in a millimetre at 300 per inch. The client's share of the
    // content gives millimetres of paper, then dots, cut to a whole number: half of A4 is 105 mm,
    // or 1240 dots.
    const int expectedWidth = int(client.width() * paperW / content.Width() * 11.811023622047244);
    EXPECT_EQ(box->GetLastRendering().width(), expectedWidth);
    EXPECT_EQ(box->GetLastRendering().dotsPerMeterX(), 11811);
    // The text's 12 points are laid out one point to a pixel of the bitmap: 12 pixels.
    const QRect ink = InkBounds(box->GetLastRendering(), box->GetLastRendering().rect());
    QFont twelve(QStringLiteral("Liberation Sans"));
    twelve.setPixelSize(12);
    EXPECT_NEAR(ink.height(), QFontMetrics(twelve).tightBoundingRect(QStringLiteral("H")).height(), 1);
}

// A size picked from the editor's list as 24 (72 points) prints at about 17 points, as the stored
// report pages always showed it; text without a size prints at the body size; on the screen the
// text has the same height in proportion to the page as on paper.
TEST_F(TabBoxesTest, AListSizeOfTwentyFourPrintsAtSeventeenPointsAndTheBodyAtItsSize) {
    CTab* page = MakeBoxPage(1600, 900, CTab::kFormatA4);
    RECT content;
    page->GetScrolledClientRect(content);
    const QString head = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}\\f0");
    auto* sized = new CTabText_New(RECT{100, 100, 900, 400}, page, nullptr);
    sized->SetText(head + QStringLiteral("\\fs144 H\\par}"));
    auto* body = new CTabText_New(RECT{100, 450, 900, 650}, page, nullptr);
    body->SetText(head + QStringLiteral(" H\\par}"));
    // The boxes are handed to the page before it is grabbed and printed as a whole.
    for (CTabFrameWnd* box : {sized, body})
        page->AppendWindow(box);
    QApplication::processEvents();
    const QImage screen = page->grab().toImage();
    SaveArtefact(screen, QStringLiteral("graph-paper-text-sizes-screen.png"));

    testsupport::TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("sizes.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(300);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)));
    const QRect paper = printer.pageLayout().fullRectPixels(300);
    const QRect printable = printer.pageLayout().paintRectPixels(300);
    {
        // As the page prints on a printer with margins of its own: the content onto the sheet.
        QPainter painter(&printer);
        // The painter starts at the corner of the printable area, 5 mm or 59 dots in from the
        // sheet's edge. Shifting back by that much puts (0, 0) at the corner of the sheet, where
        // the paper rectangle starts.
        painter.translate(-printable.left(), -printable.top());
        platform::ui::Dc dc(painter);
        page->PrintPage(&dc, 0, RECT::FromQRect(paper));
    }
    constexpr int kDpi = 300;
    QProcess raster;
    // The painter ended with the block above, which completes the PDF. With -singlefile the output
    // is sizes.png, without a page number in its name.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, folder.file(QStringLiteral("sizes"))});
    // Also false when pdftoppm cannot be started, so the test needs that program on the machine.
    ASSERT_TRUE(raster.waitForFinished(20000));
    const QImage sheet(folder.file(QStringLiteral("sizes.png")));
    ASSERT_FALSE(sheet.isNull());
    SaveArtefact(sheet, QStringLiteral("graph-paper-text-sizes-printed.png"));

    // Where the box's content lies on the sheet; the printed size of its "H" in points
    // from its cap height.
    const QRect content0 = content.ToQRect();
    // Sheet pixels for one screen pixel of the content. At 300 dots per inch an A4 sheet is about
    // 2480 wide, so a content 1240 wide gives a factor of about 2.
    const double perPixel = double(sheet.width()) / content0.width();
    const auto onSheet = [&](const CTabFrameWnd* box) {
        // The content area is in screen coordinates, as the page prints it.
        const QRect r = box->GetClientArea()
                            .translated(box->mapToGlobal(QPoint(0, 0)))
                            .adjusted(2, 2, -2, -2)
                            .translated(-content0.topLeft());
        return QRect(int(r.left() * perPixel), int(r.top() * perPixel), int(r.width() * perPixel),
                     int(r.height() * perPixel));
    };
    QFont probe(QStringLiteral("Liberation Sans"));
    probe.setPixelSize(1000);
    // Measured at 1000 pixels so that rounding hardly matters: the height of a capital H as a
    // fraction of the font size.
    const double capPerEm = QFontMetricsF(probe).tightBoundingRect(QStringLiteral("H")).height() / 1000;
    const auto printedPoints = [&](const CTabFrameWnd* box) {
        // Pixels become points, and dividing by the cap fraction turns the letter's height into a
        // font size. With a fraction of 0.7, ink 50 pixels high is 12 points of letter and a font
        // of about 17 points.
        return InkBounds(sheet, onSheet(box)).height() * 72.0 / kDpi / capPerEm;
    };
    // The bitmap takes one pixel for each point and has 300 of them to the inch, so 72 points
    // print as 72 * 72 / 300 = 17.28. The tolerance is a tenth of that.
    EXPECT_NEAR(printedPoints(sized), 72 * 72.0 / 300, 0.1 * 72 * 72.0 / 300);
    const double bodyPoints = body->GetDocument()->defaultFont().pointSizeF();
    EXPECT_NEAR(printedPoints(body), bodyPoints, 0.1 * bodyPoints);

    // On the screen: the same height for the page's width as on the sheet.
    const QRect screenInk = InkBounds(
        screen, sized->GetClientArea().translated(sized->mapTo(page, QPoint(0, 0))).adjusted(2, 2, -2, -2));
    const QRect sheetInk = InkBounds(sheet, onSheet(sized));
    // Heights are compared as shares of the content's and the sheet's width, because the two
    // pictures have different resolutions.
    EXPECT_NEAR(double(screenInk.height()) / content0.width(), double(sheetInk.height()) / sheet.width(),
                0.06 * sheetInk.height() / sheet.width());
}

TEST_F(TabBoxesTest, BoxesPrintIntoAPrinterAndAPaperBoxNeverShownRendersFirst) {
    StoredPicture(QStringLiteral("wide"), 400, 200);
    CTab* page = MakeBoxPage(800, 600, CTab::kFormatA4);
    auto* paper = new CTabText_New(RECT{0, 0, 300, 100}, page, nullptr);
    paper->SetText(QStringLiteral("{\\rtf1\\ansi printed}"));
    auto* text = new CTabText(RECT{0, 120, 300, 220}, page, nullptr);
    auto* image = new CTabImage(RECT{0, 240, 300, 400}, page);
    image->SetImageName(QStringLiteral("wide"));
    // Nothing has drawn the paper box yet, so the rendering found after printing can have come
    // from Print() alone.
    ASSERT_TRUE(paper->GetLastRendering().isNull());

    testsupport::TempFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file(QStringLiteral("boxes.pdf")));
    printer.setResolution(300);
    {
        // The painter lives in its own block because the PDF is complete once painting has ended,
        // and the size of the file is checked after it.
        QPainter painter(&printer);
        platform::ui::Dc dc(painter);
        QString caption = QStringLiteral("kept");
        int top = 0;
        for (CTabFrameWnd* box : std::initializer_list<CTabFrameWnd*>{paper, text, image}) {
            // Each target is 1200 x 400 dots, with tops at 0, 500 and 1000, so the boxes do not
            // print over each other.
            const RECT target{100, top, 1300, top + 400};
            EXPECT_TRUE(box->Print(&dc, target, target, caption, 0));
            top += 500;
        }
        EXPECT_EQ(caption, QStringLiteral("kept"));
    }
    EXPECT_FALSE(paper->GetLastRendering().isNull());
    EXPECT_TRUE(image->IsImageLoaded());
    EXPECT_GT(QFileInfo(folder.file(QStringLiteral("boxes.pdf"))).size(), 1000);
}

TEST_F(TabBoxesTest, APageOfBoxesPicture) {
    StoredPicture(QStringLiteral("wide"), 400, 200);
    CTab* page = MakeBoxPage(800, 500, CTab::kFormatA4);
    auto* text = new CTabText(RECT{20, 20, 380, 200}, page, nullptr);
    text->SetText(QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Liberation Sans;}}{\\colortbl;\\red200\\green0\\blue0;}"
        "\\f0\\fs40 Report {\\b bold} {\\cf1 red}\\par\\fs24 \\u268?ern\\'e1 \\'9a\\par}"));
    auto* paper = new CTabText_New(RECT{400, 20, 780, 200}, page, nullptr);
    paper->SetText(text->GetText());
    auto* time = new CTabTime(RECT{20, 220, 380, 280}, page);
    SYSTEMTIME st{2026, 12, 2, 29, 1, 45, 30, 0};
    time->SetTime(SystemTimeToFileTimeValue(st));
    auto* image = new CTabImage(RECT{400, 220, 780, 480}, page);
    image->SetImageName(QStringLiteral("wide"));
    image->SetKeepRatio(true);
    for (CTabFrameWnd* box : std::initializer_list<CTabFrameWnd*>{text, paper, time, image})
        page->AppendWindow(box);
    // Gives the time box the focus, which the blue edge in the last check depends on.
    time->setFocus();
    QApplication::processEvents();
    const QImage picture = page->grab().toImage();
    SaveArtefact(picture, QStringLiteral("graph-boxes.png"));
    // Each box drew its content: ink in the text and time boxes, blue frame of the picture.
    for (CTabFrameWnd* box : std::initializer_list<CTabFrameWnd*>{text, paper, time})
        EXPECT_FALSE(InkBounds(picture, box->geometry().adjusted(6, 6, -6, -6)).isEmpty());
    // A point close to the lower edge of the client. The 2:1 picture is much flatter than its box,
    // so the kept ratio leaves a white band there; a stretched picture would reach into it.
    EXPECT_EQ(picture.pixelColor(image->geometry().topLeft() + image->GetClientArea().center() +
                                 QPoint(0, image->GetClientArea().height() / 2 - 1)),
              QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(time->geometry().topLeft() + QPoint(1, 10)), kBlue);
}

} // namespace
