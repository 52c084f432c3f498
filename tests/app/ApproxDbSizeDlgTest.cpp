// The database size estimate driven through its month boxes, with cells whose record sizes
// the test fixes: what a typed interval copies on, and the three yearly sizes it shows.
#include "app/dbtools/ApproxDbSizeDlg.h"
#include "ModalDriver.h"
#include "controls/DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "model/cells/DataCell.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Calendar order, with index 0 for month 1 and index 11 for month 12. The ids do not run in that
// order (the eighth box is 1916), so a test that names the later months must go through this
// table.
constexpr int kMonthIds[12] = {1914, 1915, 1921, 1922, 1923, 1924, 1925, 1916, 1917, 1918, 1919, 1920};
constexpr int kLines[3] = {1938, 1939, 1940};

// A cell with fixed record sizes; a static one (sizes below 0) cannot be sized.
class SizedCell : public CDataCell {
public:
    SizedCell(int64_t plain, int64_t packed)
        : CDataCell(nullptr, nullptr), m_Plain(plain), m_Packed(packed) {}
    // The bytes are written even when the answer is false, so the static cell hands out -1. A
    // dialog that added it regardless would count 999 bytes a reading instead of 1000, and the
    // 8760000 expected below would come out as 8751240.
    bool EstimateRecordSize(int64_t& bytes, bool packed) override {
        bytes = packed ? m_Packed : m_Plain;
        return m_Plain >= 0;
    }

private:
    int64_t m_Plain, m_Packed;
};

struct ApproxDbSizeDlgSeen {
    QStringList months;
    QStringList lines;
};

// The month boxes count only typing with the focus: the dialog must be the active window.
void Activate(QWidget* modal) {
    modal->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
}

ApproxDbSizeDlgSeen Read(QWidget* modal) {
    ApproxDbSizeDlgSeen seen;
    for (int id : kMonthIds)
        seen.months << Item<QLineEdit>(modal, id)->text();
    for (int id : kLines)
        seen.lines << Item<QLabel>(modal, id)->text();
    return seen;
}

class ApproxDbSizeDlgTest : public ::testing::Test {
protected:
    // S0 = 1000, S1 = 400 over two cells, and a static cell that adds nothing.
    std::vector<CDataCell*> Cells() { return {&m_A, nullptr, &m_B, &m_Static}; }

    // The dialogs get plain pointers to these members. The fixture owns them and outlives the
    // dialogs, which are locals of the test bodies.
    SizedCell m_A{600, 250};
    SizedCell m_B{400, 150};
    SizedCell m_Static{-1, -1};
};

TEST_F(ApproxDbSizeDlgTest, ATypedIntervalCopiesIntoTheLaterMonthsOnly) {
    ApproxDbSizeDlg dialog(Cells());
    ApproxDbSizeDlgSeen opened, third, last;
    RunDriven(dialog, [&](QWidget* modal) {
        Activate(modal);
        opened = Read(modal);
        TypeInto(modal, kMonthIds[2], "5");
        third = Read(modal);
        TypeInto(modal, kMonthIds[11], "9");
        last = Read(modal);
    });
    EXPECT_EQ(opened.months, QStringList(12, "1"));
    EXPECT_EQ(third.months, (QStringList{"1", "1", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5"}));
    EXPECT_EQ(last.months, (QStringList{"1", "1", "5", "5", "5", "5", "5", "5", "5", "5", "5", "9"}));
    EXPECT_EQ(third.lines[0], last.lines[0]) << "month 1 alone sizes the first two lines";
    // Between the two readings only month 12 changed, from 5 to 9, so the third line must take in
    // the later months as well.
    EXPECT_NE(third.lines[2], last.lines[2]);
}

TEST_F(ApproxDbSizeDlgTest, TheYearlySizesInTheUsersNumberFormat) {
    struct Case {
        const char* locale;
        RegionalSettings settings;
        QStringList lines;
    };
    const Case cases[] = {
        {"en_US",
         EnglishSettings(),
         {"8.8 MB   100x = 876 MB   [Withour Compress]", "3.5 MB   100x = 350 MB   [Bit Compress]",
          "3.5 MB   100x = 350 MB   [Interval Compress]"}},
        {"de_DE",
         GermanSettings(),
         {"8,8 MB   100x = 876 MB   [Withour Compress]", "3,5 MB   100x = 350 MB   [Bit Compress]",
          "3,5 MB   100x = 350 MB   [Interval Compress]"}},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built and put back at the end of each pass, so a case's texts
        // depend on its own settings alone.
        ScopedRegionalSettings format(c.settings);
        ApproxDbSizeDlg dialog(Cells());
        ApproxDbSizeDlgSeen seen;
        RunDriven(dialog, [&](QWidget* modal) {
            Activate(modal);
            // The 60 reaches all twelve boxes. A year of 525600 minutes gives 8760 readings; at
            // 1000 bytes that is 8760000, shown as 8.8 MB, and at 400 bytes 3504000. As 60 divides
            // every month's minutes exactly, the bit and interval sizes agree here.
            TypeInto(modal, kMonthIds[0], "60");
            seen = Read(modal);
            if (QString(c.locale) == "en_US")
                SaveArtefact(modal, "db-size-estimate");
        });
        EXPECT_EQ(seen.lines, c.lines) << c.locale;
        EXPECT_EQ(dialog.GetSizeUncompressed(), 8760000);
        EXPECT_EQ(dialog.GetSizeBitCompressed(), 3504000);
        EXPECT_EQ(dialog.GetSizeIntervalCompressed(), 3504000);
    }
}

TEST_F(ApproxDbSizeDlgTest, MonthlyCountsAreTruncatedOnTheirOwnAndAnEmptyBoxKeepsTheLines) {
    ApproxDbSizeDlg dialog(Cells());
    ApproxDbSizeDlgSeen beforeEmpty, afterEmpty;
    int64_t plain = 0, bit = 0, interval = 0;
    RunDriven(dialog, [&](QWidget* modal) {
        Activate(modal);
        TypeInto(modal, kMonthIds[0], "7");
        // Read while the dialog is still open: the sizes follow the typing, without an OK.
        plain = dialog.GetSizeUncompressed();
        bit = dialog.GetSizeBitCompressed();
        interval = dialog.GetSizeIntervalCompressed();
        beforeEmpty = Read(modal);
        TypeInto(modal, kMonthIds[0], "");
        afterEmpty = Read(modal);
    });
    // 525600 / 7 is 75085.7, cut once for the whole year.
    EXPECT_EQ(plain, 1000 * 75085);
    EXPECT_EQ(bit, 400 * 75085);
    // Here each month is cut by itself: seven months of 31 days give 6377 readings, four of 30
    // days 6171 and February's 28 days 5760. 44639 + 24684 + 5760 = 75083, two fewer than the
    // yearly cut.
    EXPECT_EQ(interval, 400 * 75083);
    EXPECT_EQ(afterEmpty.lines, beforeEmpty.lines);
    EXPECT_EQ(dialog.GetSizeUncompressed(), plain);
}

} // namespace
