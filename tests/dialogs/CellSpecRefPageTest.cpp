// The reference spectrum page inside the real data cell dialog on a stored spectrum cell:
// the tolerance edits (typed, refused, in CPM), the Use box, what OK stores in the cell's
// reference (read back after reopening) and the preview's curves and texts, probed in its
// picture.
#include "CellPageTestSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrSpecRefDlg.h"
#include "dialogs/cell/CellSpecRefDlg.h"
#include "model/cells/RefSpec.h"

#include <QCheckBox>
#include <QLabel>

#include <cfloat>

namespace {

using namespace cellpage_test;

// With a step of 1 Hz these lines span the range from 0 to 100 Hz that the column calculation
// below relies on.
constexpr int kLines = 100;
// One time for both the stored reference and the expected caption, so the two cannot drift apart.
const uint64_t kRefTime = MsToFileTime(kDataTime);

class CellSpecRefPage : public CellPageFixture {
protected:
    CellSpecRefPage() : CellPageFixture({CellPageKind::SpecRef}) {}
    void SetUp() override {
        CellPageFixture::SetUp();
        // Registered after the base set-up and before the test body, so the page can be created
        // when a test opens the dialog.
        RegisterCellDlgPage(CellPageKind::SpecRef, CreateCellSpecRefPage);
    }
    // A stored spectrum cell in mm/s, with a reference of flat lines of 1 when asked.
    CDataCell* Spectrum(bool withReference, double speedHz = DBL_MAX) {
        CDataCell* cell = AddCell(P2(), 7, QStringLiteral("S"));
        cell->SetUnit(k220::UnitMmPerS);
        // EXPECT is used in this helper because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(cell->InsertIntoDb());
        if (withReference) {
            RefSpec ref;
            ref.StepHz = 1.0;
            ref.Tol_Hor_Hz = 1.0;
            ref.Time = kRefTime;
            ref.SpeedHz = speedHz;
            for (int i = 0; i < kLines; ++i)
                ref.lines.Add(new SDS_FLOAT(1.0f));
            EXPECT_TRUE(cell->SaveRefXml(ref));
        }
        return cell;
    }
    // Null when the dialog has no such page or it is of another type, so the tests assert the
    // result before using it.
    static CellSpecRefDlg* Page(CDataCellDlg& dlg) {
        return dynamic_cast<CellSpecRefDlg*>(dlg.GetPage(CellPageKind::SpecRef));
    }
    // Reopens the database first, so the reference comes from storage. Callers keep the cell's id
    // and close their dialog beforehand, since the cell has to be looked up afresh. The result is
    // null if the cell is not found.
    std::unique_ptr<RefSpec> StoredRef(int32_t id) {
        Reopen();
        std::unique_ptr<RefSpec> ref;
        CDataCell* cell = Db()->FindCell(id);
        EXPECT_NE(cell, nullptr);
        if (cell) {
            EXPECT_TRUE(cell->LoadRefSpec(ref));
        }
        return ref;
    }
    static QLineEdit* Edit(CellSpecRefDlg* page, int id) { return modaltest::Item<QLineEdit>(page, id); }

    // The topmost row of the colour in the column of the picture, -1 without one.
    static int TopmostOf(const QImage& image, int x, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == colour)
                return y;
        return -1;
    }
};

TEST_F(CellSpecRefPage, ANewReferenceIsStoredWithItsDefaultsAndThePreviewAsksForOne) {
    CDataCell* cell = Spectrum(false);
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::SpecRef);
    CellSpecRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // Without lines nothing can be edited.
    EXPECT_FALSE(modaltest::Item<QCheckBox>(page, CellSpecRefDlg::IDC_USE)->isEnabled());
    EXPECT_FALSE(Edit(page, CellSpecRefDlg::IDC_HOR)->isEnabled());
    EXPECT_FALSE(Edit(page, CellSpecRefDlg::IDC_VER)->isEnabled());
    EXPECT_EQ(Edit(page, CellSpecRefDlg::IDC_VER)->text(), "150");
    EXPECT_FALSE(modaltest::Item<QPushButton>(page, CellSpecRefDlg::IDC_DELETE)->isVisible());

    // The hint at the top right, drawn on the background (no box behind the text).
    const QImage image = page->GetPreview()->grab().toImage();
    const QColor background = RefPreviewBackground();
    // Measured with the axis font, so the box computed for the hint fits the text as the preview
    // draws it.
    const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
    const int textWidth = metrics.horizontalAdvance(QString(g_strSpecRefDlg.RefNotSelected));
    int ink = 0, inkOutside = 0, backgroundInBox = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The box covers the rightmost columns, as wide as the text plus one, and the top rows
            // of one text height. Pixels are sorted into ink inside it, ink outside it and
            // background inside it.
            const bool inBox = x >= image.width() - textWidth - 1 && y < metrics.height();
            const bool isBackground = image.pixelColor(x, y) == background;
            if (!isBackground)
                ++(inBox ? ink : inkOutside);
            else if (inBox)
                ++backgroundInBox;
        }
    EXPECT_GT(ink, 20);
    // No ink elsewhere means that without lines the preview draws no curves or axes, only the
    // hint.
    EXPECT_EQ(inkOutside, 0);
    EXPECT_GT(backgroundInBox, ink); // between the glyphs the background shows
    ASSERT_LT(textWidth, image.width());

    PressOk(*dlg);
    dlg.reset();
    const std::unique_ptr<RefSpec> stored = StoredRef(id);
    ASSERT_NE(stored, nullptr);
    // OK stores a reference although nothing was entered. The whole text is compared, so a change
    // to a default, to the order of the elements or to the number format shows up here.
    EXPECT_EQ(stored->ToText(), QStringLiteral("<RefSpec><Ver>1</Ver>\n<Defined>0</Defined>\n"
                                               "<Tol_Hor_Hz>DX0000000000000000</Tol_Hor_Hz>\n"
                                               "<TolVer_Minus>DX0000000000000000</TolVer_Minus>\n"
                                               "<TolVer_Plus>DX0000000000C06240</TolVer_Plus>\n"
                                               "<SpeedHz>MAX</SpeedHz>\n"
                                               "<Time>0000000080000000000000000</Time>\n"
                                               "<StepHz>DX0000000000000000</StepHz>\n"
                                               "<FirstLineHz>DX0000000000000000</FirstLineHz>\n"
                                               "<lines></lines>\n</RefSpec>\n"));
}

TEST_F(CellSpecRefPage, TypedTolerancesAreTakenOrRefusedAndDrawn) {
    CDataCell* cell = Spectrum(true);
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::SpecRef);
    CellSpecRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    QLineEdit* ver = Edit(page, CellSpecRefDlg::IDC_VER);
    ASSERT_TRUE(ver->isEnabled());
    EXPECT_EQ(Edit(page, CellSpecRefDlg::IDC_HOR)->text(), "1");

    CRefSpecPreview* preview = page->GetPreview();
    const QColor signal = QColorFromColorRef(g_GraphStyleSet.clrSignal);
    const QColor band = QColorFromColorRef(g_GraphStyleSet.clrBand);
    // The column of line 25: x of the transform from 0 .. 100 Hz onto the preview's width.
    const auto heights = [&] {
        const QImage image = preview->grab().toImage();
        // In a picture 401 pixels wide, 25 Hz falls on column 25 * 400 / 100 = 100. Rows count
        // downwards, so heights are taken from the bottom row.
        const int x = int(25.0 * (image.width() - 1) / kLines);
        const int bottom = image.height() - 1;
        return std::pair<int, int>{bottom - TopmostOf(image, x, signal), bottom - TopmostOf(image, x, band)};
    };
    const auto [ref150, upper150] = heights();
    EXPECT_NEAR(double(upper150) / ref150, 1.5, 0.02);

    // A negative tolerance is refused: the edit returns to the last accepted text and the
    // reference keeps 150.
    Type(ver, QStringLiteral("-5"));
    EXPECT_EQ(ver->text(), "150");
    EXPECT_EQ(page->GetReference()->TolVer_Plus, 150.0);
    Type(ver, QStringLiteral("200"));
    EXPECT_EQ(page->GetReference()->TolVer_Plus, 200.0);
    const auto [ref200, upper200] = heights();
    EXPECT_EQ(upper200, upper150); // the upper curve is the top of the scale either way
    // Since the upper curve stays at the top, the reference curve has to sink: with the top at 300
    // pixels it goes from 200 down to 150.
    EXPECT_NEAR(double(upper200) / ref200, 2.0, 0.02);

    // Leaving an untouched edit does not round the stored value through its shown text.
    page->GetReference()->Tol_Hor_Hz = 1.25;
    page->UpdateControls();
    QLineEdit* hor = Edit(page, CellSpecRefDlg::IDC_HOR);
    // Moving the focus in and out ends the editing without any typing.
    hor->setFocus();
    ver->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page->GetReference()->Tol_Hor_Hz, 1.25);

    modaltest::Item<QCheckBox>(page, CellSpecRefDlg::IDC_USE)->click();
    EXPECT_EQ(page->GetReference()->Defined, 1);
    SaveScreen(dlg.get(), QStringLiteral("cell-spec-reference"));
    PressOk(*dlg);
    dlg.reset();
    const std::unique_ptr<RefSpec> stored = StoredRef(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Defined, 1);
    EXPECT_EQ(stored->TolVer_Plus, 200.0);
    EXPECT_EQ(stored->Tol_Hor_Hz, 1.25);
    EXPECT_EQ(stored->lines.GetCount(), kLines);
}

TEST_F(CellSpecRefPage, TheHorizontalToleranceIsTypedInTheFrequencyUnit) {
    // Set before the dialog opens, so that both the label and the edit's first text use this unit.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CDataCell* cell = Spectrum(true);
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::SpecRef);
    CellSpecRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(modaltest::Item<QLabel>(page, CellSpecRefDlg::IDC_HOR_LABEL)->text(),
              QStringLiteral("Horizontal Tolerance [%1]").arg(UnitToText(k220::UnitCpm)));
    QLineEdit* hor = Edit(page, CellSpecRefDlg::IDC_HOR);
    EXPECT_EQ(hor->text(), "60"); // 1 Hz
    // Text that is not a number is refused like a negative one, and the shown 60 comes back.
    Type(hor, QStringLiteral("abc"));
    EXPECT_EQ(hor->text(), "60");
    Type(hor, QStringLiteral("120"), false);
    Edit(page, CellSpecRefDlg::IDC_VER)->setFocus(); // leaving the edit applies it too
    QApplication::processEvents();
    // The edit takes cycles per minute but the reference stays in Hz: 120 / 60 = 2.
    EXPECT_DOUBLE_EQ(page->GetReference()->Tol_Hor_Hz, 2.0);
    PressOk(*dlg);
    dlg.reset();
    const std::unique_ptr<RefSpec> stored = StoredRef(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->Tol_Hor_Hz, 2.0);
}

TEST_F(CellSpecRefPage, TheCaptionShowsTheTimeAndTheSpeedOrADash) {
    RefSpec ref;
    ref.Time = kRefTime;
    // A new RefSpec has no speed, so the dash takes the number's place in front of the unit.
    EXPECT_EQ(RefPreviewCaption(ref, k220::UnitRpm),
              FormatFileTime(kRefTime) + QStringLiteral("; - ") + UnitToText(k220::UnitRpm));
    // 25 Hz is 25 * 60 = 1500 revolutions per minute.
    ref.SpeedHz = 25;
    EXPECT_EQ(RefPreviewCaption(ref, k220::UnitRpm), FormatFileTime(kRefTime) + QStringLiteral("; ") +
                                                         FormatValueText(1500, g_UserGlobalSettings.ValPrec) +
                                                         QStringLiteral(" ") + UnitToText(k220::UnitRpm));
    // In the page's picture the caption is ink at the top right, the rest of that band is not.
    CDataCell* cell = Spectrum(true);
    auto dlg = ShowOn({cell}, CellPageKind::SpecRef);
    ASSERT_NE(Page(*dlg), nullptr);
    const QImage image = Page(*dlg)->GetPreview()->grab().toImage();
    const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
    const QString caption = RefPreviewCaption(*Page(*dlg)->GetReference(), k220::UnitRpm);
    // The caption is aligned to the right edge, so its start follows from its width; two more
    // pixels allow for rounding and overhang.
    const int left = image.width() - metrics.horizontalAdvance(caption) - 2;
    const QColor axis = QColorFromColorRef(g_GraphStyleSet.clrAxis);
    int inkInside = 0, inkOutside = 0;
    for (int y = 1; y < metrics.ascent(); ++y) // below the upper curve's row 0
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == axis)
                ++(x >= left ? inkInside : inkOutside);
    EXPECT_GT(inkInside, 10);
    EXPECT_EQ(inkOutside, 0);
}

} // namespace
