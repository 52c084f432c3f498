// The image widget: pictures of ours written by the test, found beside the layout file of a
// real tab by their relative paths, fitted with their aspect kept, magenta left out.
#include "dataviewer/widgets/DvImageWidget.h"

#include "tests/dataviewer/DvTabSupport.h"
#include "tests/dataviewer/DvTestPage.h"

using namespace dvtab;

namespace {

// Checks a layout's picture element by the path it resolves, read through its getters, and by the
// pixels it draws, read from a grabbed image. WritePicture puts a PNG on disk, the fixture opens a
// layout naming it, and blue pixels then show that it was drawn. The picture has to exist before
// the layout is opened, because a miss is kept until an update is forced. The last test uses a
// bare page of known size, where the picture's place can be worked out to the pixel.
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kMagenta = 0xFF00FF;

// 400 x 100: its left quarter magenta, the rest blue.
void WritePicture(const QString& path) {
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(QColor(kBlue));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, kMagenta);
    // QImage::save does not create folders, so the target folder is made first. The assertion
    // below ends only this helper; the caller goes on after a failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "PNG"));
}

class DvImageWidget : public TabFixture {
protected:
    // The path goes into the JSON text unescaped, so a backslash must arrive already doubled. Null
    // means that the tab did not open or that its root is of another class.
    DVGraphImage* OpenImage(const std::string& path) {
        DvLayoutTab* tab = Open(Write(QStringLiteral("board/images.json"),
                                      R"({"type": "layout", "version": "0.2", "content": [{"class": "graph_image",
                                          "border_size": 1, "path": ")" + path + R"("}]})"));
        return tab ? dynamic_cast<DVGraphImage*>(tab->GetRootElement()) : nullptr;
    }
};

TEST_F(DvImageWidget, RelativePathsAreTakenFromTheLayoutsFolder) {
    WritePicture(m_Dir.file(QStringLiteral("board/pics/logo.png")));
    WritePicture(m_Dir.file(QStringLiteral("board/logo.png")));
    struct Case {
        std::string path;
        QString found;   // empty: no picture
        QString missing; // the file named in the widget as not found
    };
    // The row with two dots expects board/logo.png, in the same folder that ./pics starts from.
    // /logo.png is reported as written although board/logo.png exists, so a leading slash is not
    // taken relative to the layout.
    const Case cases[] = {
        {"./pics/logo.png", m_Dir.file(QStringLiteral("board/pics/logo.png")), {}},
        {".\\\\pics\\\\logo.png", m_Dir.file(QStringLiteral("board/pics/logo.png")), {}},
        {"../logo.png", m_Dir.file(QStringLiteral("board/logo.png")), {}},
        {"./pics/missing.png", {}, m_Dir.file(QStringLiteral("board/pics/missing.png"))},
        {"/logo.png", {}, QStringLiteral("/logo.png")},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DVGraphImage* image = OpenImage(c.path);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetKindCode(), 8);
        // A missing or empty path still counts as ready; the miss shows only in GetMissingPath and
        // in the drawing.
        EXPECT_EQ(image->GetReadState(), DVIGraph::kReady);
        const QImage shot = image->grab().toImage();
        // Inside the one-pixel frame: the blue of the picture, or only the white background.
        const int blue = CountColor(shot, QRect(2, 2, shot.width() - 4, shot.height() - 4), kBlue);
        const QRect inside(2, 2, shot.width() - 4, shot.height() - 4);
        EXPECT_EQ(image->GetMissingPath(), c.missing);
        if (!c.missing.isEmpty()) {
            // The missing file's name in the text colour, where the picture would be.
            EXPECT_EQ(image->GetImage(), nullptr);
            EXPECT_EQ(blue, 0);
            EXPECT_GT(inside.width() * inside.height() - CountColor(shot, inside, 0xFFFFFF), 100);
            if (c.path == "./pics/missing.png")
                dvtest::SaveArtefact(image, QStringLiteral("image-missing"));
        } else if (c.found.isEmpty()) {
            EXPECT_EQ(image->GetImage(), nullptr);
            EXPECT_EQ(blue, 0);
            EXPECT_EQ(CountColor(shot, inside, 0xFFFFFF), inside.width() * inside.height());
        } else {
            ASSERT_NE(image->GetImage(), nullptr);
            EXPECT_EQ(image->GetPath(), c.found);
            EXPECT_GT(blue, 1000);
        }
        if (c.path == "./pics/logo.png")
            dvtest::SaveArtefact(image, QStringLiteral("image-relative"));
    }
}

TEST_F(DvImageWidget, TheLookupRunsOnceUnlessForced) {
    DVGraphImage* image = OpenImage("./late.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImage(), nullptr);
    WritePicture(m_Dir.file(QStringLiteral("board/late.png")));
    // Both updates return 1, so the result does not tell whether a picture was found; GetImage has
    // to be asked.
    EXPECT_EQ(image->UpdateData(false), 1);
    EXPECT_EQ(image->GetImage(), nullptr);
    EXPECT_EQ(image->UpdateData(true), 1);
    EXPECT_NE(image->GetImage(), nullptr);
}

TEST_F(DvImageWidget, APictureIsFittedWithItsAspectAndMagentaLeftOut) {
    const QString path = m_Dir.file(QStringLiteral("wide.png"));
    WritePicture(path);
    dvtest::TestPage page(200, 200);
    ASSERT_TRUE(page.Build(R"({"class": "graph_image", "path": ")" + path.toStdString() + R"("})"));
    page.show();
    auto* image = dynamic_cast<DVGraphImage*>(page.root.get());
    ASSERT_NE(image, nullptr);
    image->Refresh();
    const QImage shot = image->grab().toImage();
    dvtest::SaveArtefact(image, QStringLiteral("image-fitted"));
    // 200 x 50, centred vertically: rows 75 to 124; its magenta quarter shows the background.
    EXPECT_EQ(CountColor(shot, QRect(0, 0, 200, 74), 0xFFFFFF), 200 * 74);
    EXPECT_EQ(CountColor(shot, QRect(0, 126, 200, 74), 0xFFFFFF), 200 * 74);
    EXPECT_EQ(shot.pixel(150, 76) & 0xFFFFFF, kBlue);
    EXPECT_EQ(shot.pixel(150, 123) & 0xFFFFFF, kBlue);
    // Scaled by 200 / 400, the 100 magenta columns end at x = 50, so 52 is just inside the blue
    // and 20 lies in the part left out.
    EXPECT_EQ(shot.pixel(52, 100) & 0xFFFFFF, kBlue);
    EXPECT_EQ(shot.pixel(20, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(CountColor(shot, shot.rect(), kMagenta), 0);
}

} // namespace
