// The image painter over a real file: a stored picture fitted into the painter with its aspect
// kept and magenta left transparent, the wheel turned into arrow keys for the owner, and the
// answer without a view.
#include "GraphDataFixture.h"
#include "PainterHarness.h"

#include "database/gui/PictureCodecQt.h"
#include "graphs/data/BufferImage.h"
#include "graphs/painters/GraphImage.h"
#include "graphs/painters/GraphJpeg.h"
#include "model/cells/CellXml.h"
#include "platform/ui/VirtualKeys.h"

#include <QApplication>

using namespace painter_test;
using platform::ui::RECT;

namespace {

const QColor kPicture(20, 120, 200);
const QColor kGraphImageMagenta(255, 0, 255);

class GraphImageTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        SetPictureCodec(&m_Codec);
        m_Painters.Start();
        auto* cell = AddCell<CDataCellImg>(CDataCellImg::kDataType, QStringLiteral("Photos"));
        ASSERT_NE(cell, nullptr);
        m_Cell = cell;
    }
    void TearDown() override {
        m_Painters.Stop();
        m_Group.reset();
        GraphDbTest::TearDown();
        SetPictureCodec(nullptr);
    }
    // A 400 x 300 picture with a magenta square in its middle, stored in the cell.
    void StorePicture() {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(kPicture);
        for (int y = 100; y < 200; ++y)
            for (int x = 150; x < 250; ++x)
                picture.setPixelColor(x, y, kGraphImageMagenta);
        const QString path = m_Dir.file(QStringLiteral("photo.png"));
        ASSERT_TRUE(picture.save(path, "PNG"));
        ImageItemInfo info;
        info.cellId = m_Cell->GetId();
        info.time = At(0);
        info.name = QStringLiteral("photo");
        info.width = 400;
        info.height = 300;
        ASSERT_TRUE(m_Cell->AddImageFile(info, path, false));
        m_Group = std::make_unique<CImgProviderGroup>(m_Cell);
        ASSERT_TRUE(m_Group->LoadImages());
        ASSERT_NE(m_Group->GetCurrent(), nullptr);
    }
    // A painter whose plot (the client less a pixel) is 200 x 200.
    CGraphImage* MakePainter() {
        auto* painter = m_Painters.Make<CGraphImage>();
        painter->resize(201, 201);
        QCoreApplication::processEvents();
        return painter;
    }

    CPictureCodecQt m_Codec;
    PainterHarness<> m_Painters;
    CDataCell* m_Cell = nullptr;
    std::unique_ptr<CImgProviderGroup> m_Group;
    GraphView m_View;
};

TEST_F(GraphImageTest, PictureFittedAndCentredWithMagentaLeftOut) {
    StorePicture();
    CGraphImage* painter = MakePainter();
    painter->SetGraphView(&m_View);
    EXPECT_EQ(painter->AddProvider(nullptr), 0);
    ASSERT_EQ(painter->AddProvider(m_Group->GetCurrent()), 1);
    RECT client;
    painter->GetPlotClientRect(&client);
    ASSERT_EQ(client.Width(), 200);
    ASSERT_EQ(client.Height(), 200);
    // The picture is read from the file at the first drawing.
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    EXPECT_EQ(painter->RedrawOverlays(), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "image");
    // 200 x 150 with 25 pixels free above and below.
    EXPECT_EQ(ColorBox(image, QRect(0, 0, 200, 200), kPicture, 30), QRect(0, 25, 200, 150));
    const QColor background = ToQColor(g_GraphStyleSet.clrBackground);
    EXPECT_TRUE(IsColorAt(image, 100, 10, background, 0));
    EXPECT_TRUE(IsColorAt(image, 100, 190, background, 0));
    // The magenta square (100 x 75 in the middle) shows the background.
    EXPECT_TRUE(IsColorAt(image, 100, 100, background, 0));
    EXPECT_FALSE(AnyColorIn(image, QRect(0, 0, 200, 200), kGraphImageMagenta, 60));
}

TEST_F(GraphImageTest, WithoutAViewThePictureIsDrawnButTheAnswerIsZero) {
    StorePicture();
    CGraphImage* painter = MakePainter();
    painter->AddProvider(m_Group->GetCurrent());
    RECT client;
    painter->GetPlotClientRect(&client);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 0);
    EXPECT_TRUE(IsColorAt(BaseImage(*painter), 100, 60, kPicture, 30));
    // No provider: the no-data text and success.
    painter->ClearProviders();
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    EXPECT_FALSE(InkBox(DisplayImage(*painter), QRect(0, 0, 200, 200)).isEmpty());
    // Nothing to copy without a target.
    EXPECT_EQ(CGraphJpeg::CopyBaseImageOf(*painter, nullptr, &painter->GetArea()), 0);
    EXPECT_EQ(CGraphJpeg::CopyBaseImageOf(*painter, painter->GetDisplayImage().GetDC(), nullptr), 0);
}

TEST_F(GraphImageTest, WheelSendsArrowKeysToTheOwner) {
    CGraphImage* painter = MakePainter();
    PainterTestOwner* owner = m_Painters.GetOwnerWindow();
    owner->window()->activateWindow();
    QApplication::setActiveWindow(owner->window());
    painter->setFocus();
    ASSERT_TRUE(WaitFor([&] { return owner->HasFocus(); }, 5000));
    struct Case {
        int delta;
        uint32_t key;
    };
    const Case cases[] = {{-120, platform::ui::VK_DOWN}, {120, platform::ui::VK_UP}};
    for (const Case& c : cases) {
        owner->ClearRecords();
        QWheelEvent event(QPointF(50, 50), painter->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(painter, &event);
        ASSERT_TRUE(WaitFor([&] { return !owner->Keys().empty(); }, 5000)) << c.delta;
        EXPECT_EQ(owner->Keys(), std::vector<uint32_t>{c.key});
    }
}

} // namespace
