// The one-page machine record of P2 with a displacement cell and a picture added by the test:
// the order of its rows, the direction texts, the fixed blocks, and the pictures of two
// reports written in one clock second.
#include "ReportShowcase.h"
#include "ScalarReportSupport.h"
#include "core/DateTimeText.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/gui/PictureCodecQt.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellTypes.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLReport.h"
#include "reports/MachineReport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using namespace reports_test;

// Works on pump P2 with reports over all stored values. The helpers add a picture cell, write the
// report and take the picture's path out of the HTML.
class MachineReportTest : public PlantTest {
protected:
    void SetUp() override {
        PlantTest::SetUp();
        // The codec is a program-wide hook, so TearDown takes it away again and later tests do not
        // inherit it.
        RegisterQtPictureCodec();
        m_interval.mode = 2; // every stored value
    }
    void TearDown() override {
        SetPictureCodec(nullptr);
        PlantTest::TearDown();
    }
    // Compares channel by channel with a margin of 8, as JPEG does not keep colours exactly.
    // Against a red of 200, a 208 still passes and a 209 does not.
    static bool Near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    }
    // An image cell below the machine holding a picture of one colour.
    void AddPicture(CBranch* machine, QColor colour) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        // Named after the machine, so the pictures of two pumps in the same folder do not
        // overwrite each other.
        const QString path = m_folder.file(machine->GetName() + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path, "PNG"));
        auto* cell = new CDataCellImg(m_db.get(), machine);
        // UnreadablePictureIsLeftOut finds the cell in the database by this name; the two must
        // agree.
        cell->SetName(QStringLiteral("Photo"));
        // The cell is stored before its picture is added, because the picture's row refers to the
        // cell by its database id.
        ASSERT_TRUE(cell->InsertIntoDb());
        machine->InsertChildSorted(cell);
        ImageItemInfo info;
        info.time = DayMs(3);
        info.name = QStringLiteral("photo");
        info.width = image.width();
        info.height = image.height();
        ASSERT_TRUE(cell->AddImageFile(info, path, false));
    }
    // Writes the report into an empty string and expects success; the tests for failure call
    // WriteMachineReport themselves.
    QString Write(CBranch* machine) {
        QString html;
        EXPECT_TRUE(ChnMachineReport::WriteMachineReport(html, machine, m_interval));
        return html;
    }
    // Takes the path of the first picture, up to the closing quote. A report without a picture
    // gives an empty string, which the callers check before they open the file.
    static QString PictureFile(const QString& html) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).match(html);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    CBranch* P2() const { return Branch({"Pump station", "Pump P2"}); }
    IntervalChoice m_interval;
};

TEST_F(MachineReportTest, VelocityRowsComeBeforeDisplacementRows) {
    // A displacement cell of its own at the pump's DE point, with values of its own; its point
    // comes before the motor's points, its row after all of theirs.
    CDataCell* displacement =
        AddStoredCell(m_db.get(), Item({"Pump station", "Pump P2", "Pump DE H"}), QStringLiteral("Shaft displacement"),
                      k220::UnitMicrometre,
                      {MakeValue(DayMs(9), 41.5, -1), MakeValue(DayMs(16), 44.25, -1), MakeValue(DayMs(23), 38.0, -1)});
    // The three values were stored for days 9, 16 and 23. The newest, 38.0, is also the smallest,
    // so a report that took the largest value, 44.25, or the first, 41.5, would fail below.
    ASSERT_NE(displacement, nullptr);
    const QString html = Write(P2());
    const QJsonArray rows = TableRows(ParseReport(html));
    ASSERT_GT(rows.size(), 2);
    EXPECT_EQ(CellTexts(rows[0].toArray()), (QStringList{"Point", "Direction", "Measure", "Value", "Unit", "Date/Time"}));
    std::vector<CDataCell*> cells;
    P2()->CollectCells(cells);
    QStringList expected;
    // The outer loop makes the order: the cells of the first quantity come before those of the
    // second, and within each the order of CollectCells stays. With the loops swapped, the
    // displacement row would stand among the others, at its point's place.
    for (int quantity : {3, 2})
        for (CDataCell* cell : cells) {
            // Cells of other quantities get no expected row, which is why the envelope values must
            // be missing from the report.
            if (!cell->IsStatic() || k220::GetUnitQuantity(cell->GetUnit()) != quantity)
                continue;
            const StoredValues stored = ReadStored(cell);
            // The last record counts as the newest, which needs the records in order of time. The
            // value in the row is taken from the same place, so value and date belong together.
            const double t = GetRecordTimeMs(stored.records.back());
            QString direction;
            ASSERT_TRUE(GetDirectionText(cell->GetMeasPoint(), direction));
            // The cells of a row are joined by '|' in the order of the header, so rows compare as
            // single strings and a difference shows the whole row.
            expected << (QStringList{cell->GetMeasPoint()->GetName(), direction, cell->GetName(),
                                     FormatReportValue(stored.values.back(), g_UserGlobalSettings.ValPrec),
                                     UnitToText(stored.unit), FormatMsDate(t) + u' ' + FormatMsTimeOfDay(t, false)})
                            .join(u'|');
        }
    QStringList shown;
    // Row 0 is the header, so the reading starts at 1.
    for (int r = 1; r < rows.size(); ++r)
        shown << CellTexts(rows[r].toArray()).join(u'|');
    EXPECT_EQ(shown, expected);
    // The newest of its own values, in its display unit.
    double newest = 38.0;
    // Converts in place: after this call newest holds the value in the unit the report displays,
    // no longer the stored micrometres.
    ASSERT_TRUE(ConvertUnitValue(newest, k220::UnitMicrometre, GetCellDisplayUnit(displacement)));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Pump DE H|H|Shaft displacement|") +
                                        FormatReportValue(newest, g_UserGlobalSettings.ValPrec) + u'|'))
        << shown.last().toStdString();
    // Three values are stored, yet the cell has one row.
    EXPECT_EQ(shown.filter(QStringLiteral("|Shaft displacement|")).size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("|Overall velocity|"))) << shown.first().toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("Envelope overall")));
    // The opening tags keep their blank.
    for (const char* tag : {"<p >", "<b >", "<thead >", "<tbody >", "<tr >", "<th >", "<td >"})
        EXPECT_TRUE(html.contains(QLatin1String(tag))) << tag;
}

TEST_F(MachineReportTest, FixedLinesAndSignatureBlock) {
    // TestNow gives a reference, so the assignment sets the clock the report reads: 3 December
    // 2026, 08:07:09, the 4 being the day of the week. The one-digit day, hour, minute and second
    // bring out the padding.
    TestNow() = SYSTEMTIME{2026, 12, 4, 3, 8, 7, 9, 0};
    const QString html = Write(P2());
    SYSTEMTIME now = TestNow();
    // The line with the date opens the page, with nothing before it.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p ><b >Created: ") + FormatSystemDate(now) + u' ' +
                                FormatSystemTimeOfDay(now, false, false) + QStringLiteral("</b></p>")));
    // The machine has no department here; the label is written all the same, with the heading
    // right behind it.
    EXPECT_TRUE(html.contains(QStringLiteral("<p ><b >Department: </b></p><h3 style=\"text-align: center\">Pump P2</h3>")));
    // The fixed block, 60em wide where the page allows it and never wider than the page.
    const QString signature = QStringLiteral(
        "<div style=\"float: right; width: 60em; max-width: 99%; margin-top: 5em; margin-right: 1%;\"> <table "
        "style=\"width: 100%; border: 0px;\"> "
        "<tr> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: 100%; border-bottom: 1px "
        "solid black;\">Purpose:</div> </td> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div "
        "style=\"width: 100%; border-bottom: 1px solid black; margin-left: 15px;\">Working condition:</div> </td> "
        "</tr> <tr> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: 100%; border-bottom: "
        "1px solid black;\">Tester:</div> </td> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div "
        "style=\"width: 100%; border-bottom: 1px solid black; margin-left: 15px;\">Reviewer:</div> </td> </tr> <tr> "
        "<td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: 100%; border-bottom: 1px solid "
        "black;\">Result:</div> </td> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: "
        "100%; margin-left: 15px;\"> <div><small>Whether the result meet the requirements of the supervision "
        "outline</small></div> <div style = \"text-align: right;\">YES (&nbsp;) NO (&nbsp;) NA (&nbsp;)</div> "
        "</div> </td> </tr> </table> </div>");
    // The block is compared as a whole, blanks included, and must follow the table directly. It is
    // also the end of the page, so anything written after it would fail here.
    EXPECT_TRUE(html.endsWith(QStringLiteral("</tbody></table>") + signature));
    // No picture without an image cell.
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
}

TEST_F(MachineReportTest, DirectionTextsAndRandomNames) {
    QString text;
    EXPECT_TRUE(GetDirectionText(Item({"Pump station", "Pump P2", "Pump DE H"}), text));
    EXPECT_EQ(text, QStringLiteral("H"));
    // P2 is a machine and not a measuring point, so it has no direction; a null item gives false
    // in the same way.
    EXPECT_FALSE(GetDirectionText(P2(), text));
    EXPECT_FALSE(GetDirectionText(nullptr, text));
    auto* point = new CBranch(m_db.get(), P2(), BRANCH_POINT_2D);
    point->SetName(QStringLiteral("Two channels"));
    P2()->InsertChildSorted(point);
    // SetChannelSensors gets a bare pointer without a length, so the block has to hold the full
    // kChannelSensorCount entries even though two are filled.
    std::vector<ChannelSensorRec> block(kChannelSensorCount);
    block[1].Pos = QStringLiteral("H");
    block[2].Pos = QStringLiteral("V");
    ASSERT_TRUE(point->SetChannelSensors(block.data(), true));
    EXPECT_TRUE(GetDirectionText(point, text));
    // The directions of the two channels are joined by a comma and a blank, in the order of the
    // channels.
    EXPECT_EQ(text, QStringLiteral("H, V"));
    // A channel without a direction adds neither text nor separator: "H, V" becomes "H", not "H,
    // ".
    block[2].Pos.clear();
    ASSERT_TRUE(point->SetChannelSensors(block.data(), true));
    EXPECT_TRUE(GetDirectionText(point, text));
    EXPECT_EQ(text, QStringLiteral("H"));

    // The anchors make the pattern cover the whole text, so an eleventh character or a sign
    // outside letters and digits fails.
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9]{10}$"));
    // The text is random, so one draw would say little about its alphabet; fifty draws check 500
    // characters.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(alphabet.match(MakeRandomText(10)).hasMatch());
    EXPECT_EQ(MakeRandomText(0), QString());
}

TEST_F(MachineReportTest, NoDatabaseGivesFalse) {
    // A machine made without a database. The report must refuse it before it writes, which the
    // unchanged "old" shows.
    CBranch loose(nullptr, nullptr, BRANCH_MACHINE);
    QString html = QStringLiteral("old");
    EXPECT_FALSE(ChnMachineReport::WriteMachineReport(html, &loose, m_interval));
    EXPECT_EQ(html, QStringLiteral("old"));
    EXPECT_FALSE(ChnMachineReport::WriteMachineReport(html, nullptr, m_interval));
}

TEST_F(MachineReportTest, TwoReportsInOneSecondKeepTheirOwnPictures) {
    CBranch* p1 = Branch({"Pump station", "Pump P1"});
    // Two clearly different colours, so a picture that landed in the wrong report is seen at once.
    AddPicture(p1, QColor(200, 30, 30));
    AddPicture(P2(), QColor(30, 30, 200));
    const QString first = PictureFile(Write(p1));
    // Written straight after the first, without a pause. The files are opened after both reports
    // are done, so if the second had replaced the first's picture, the first would now be blue.
    const QString second = PictureFile(Write(P2()));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(GetReportTempFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first).isAbsolute());
    EXPECT_TRUE(first.endsWith(QStringLiteral(".jpg")));
    // The middle of the 120 by 80 picture, away from the edges.
    EXPECT_TRUE(Near(QImage(first).pixelColor(60, 40), QColor(200, 30, 30)));
    EXPECT_TRUE(Near(QImage(second).pixelColor(60, 40), QColor(30, 30, 200)));
    struct stat info {};
    ASSERT_EQ(stat(GetReportTempFolder().toLocal8Bit().constData(), &info), 0);
    // The mask 0777 drops the bits for the file type, as st_mode of a folder also holds those.
    // What is left, 0700, lets the owner alone read, write and enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(MachineReportTest, UnreadablePictureIsLeftOut) {
    AddPicture(P2(), QColor(30, 30, 200));
    // Deletes the stored picture but not the cell, so the report meets an image cell that has
    // nothing to show.
    ReopenAfter(QStringLiteral("DELETE FROM Tbl_Cell_Bin WHERE CellId IN (SELECT ID FROM Tbl_Cell WHERE Name = 'Photo');"));
    // P2 is looked up again by its path after the reopening, so no pointer from the earlier tree
    // is used.
    const QString html = Write(P2());
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    // The lost picture does not stop the report: the rows of values are still written.
    EXPECT_TRUE(html.contains(QStringLiteral("Overall velocity")));
}

TEST_F(MachineReportTest, ShowsAndPrintsThePicture) {
    const QColor colour(20, 170, 60);
    AddPicture(P2(), colour);
    const QString html = Write(P2());
    // Used three times: ShowReport gets it as its check, and below it looks at the grab of the
    // shown page and at the first printed sheet. The margin of 8 is the one Near uses.
    const auto showsPicture = [colour](const QImage& image) { return HasPixelNear(image, colour, 8); };
    const ShownReport shown = ShowReport(m_db.get(), html, QStringLiteral("machine"), showsPicture);
    ASSERT_FALSE(shown.sheets.empty());
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Pump P2")));
    EXPECT_TRUE(shown.firstSheetText.contains(QStringLiteral("Created")));
    EXPECT_TRUE(showsPicture(shown.grab));
    EXPECT_TRUE(showsPicture(shown.sheets.front()));
    // The signature block fits the sheet: its left column's labels are printed too.
    for (const char* label : {"Purpose:", "Working condition:", "Tester:", "Reviewer:", "Result:"})
        EXPECT_TRUE(shown.firstSheetText.contains(QLatin1String(label))) << label;
}

} // namespace
