// The stored-value selection driven through its controls over the stored values of a static
// cell read back from a reopened file.
#include "GraphDataFixture.h"
#include "app/ModalDriver.h"

#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "database/I_Db.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/RecordList.h"
#include "graphs/data/StatDataSelDlg.h"
#include "model/tree/MeasValue.h"

#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTimeEdit>

#include <set>

namespace graphtest {
namespace {

// Series whose cells' values show as the amplitude, and polar series showing "a/b".
class AmplitudeSeries : public INTrendProvider {
public:
    // The unit goes into the caller's variable and is returned as well, so the dialog can take it
    // either way.
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitMmPerS;
        return unit;
    }
    // Limits the value column to the main value, so the first stored row reads 1.5 and its phase
    // of 90 stays out of the text.
    StoredValueForm GetStoredValueForm() override { return StoredValueForm::First; }
};
// An amplitude trend's series, whose axis and cursor bar name the values' detection.
class DetectedSeries : public AmplitudeSeries {
public:
    // This text replaces the plain unit in the column heading, which is how the detection gets
    // between the brackets.
    QString GetAxisUnitText(QString& text) override {
        text = UnitToText(k220::UnitMmPerS) + QStringLiteral(" (RMS)");
        return text;
    }
};
class CentreLinePolar : public IProviderPolar {
public:
    QString GetUnitText() override { return QStringLiteral("um"); }
    // Joins main and second value with a slash: the first stored row gives 1.5 and 90 around it.
    StoredValueForm GetStoredValueForm() override { return StoredValueForm::FirstSlashSecond; }
};
// Leaves the stored value form at the interface's default. The heading still gets its unit from
// here, but the cells of the value column stay empty.
class PhaseSeries : public INTrendProvider {
public:
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitMmPerS;
        return unit;
    }
};

// Keeps the cell by id, because storing ends with closing and reopening the database and the cell
// has to be looked up again. A test calls StoreAndReload before Show, since the dialog is given a
// raw pointer into m_Values.
class StatDataSelDlgTest : public GraphDbTest {
protected:
    // The base set-up comes first because AddCell needs its database. FreqPrec is the precision
    // the speed texts are later compared with.
    void SetUp() override {
        GraphDbTest::SetUp();
        g_FixedGdiSet.Init();
        g_UserGlobalSettings.FreqPrec = 5;
        auto* cell = AddCell<CDataCellStatic>(CDataCellWideband::kDataType, QStringLiteral("Overall"));
        ASSERT_NE(cell, nullptr);
        m_CellId = cell->GetId();
    }
    void TearDown() override {
        // The dialog goes before the base fixture takes down what it was shown over.
        m_Dialog.reset();
        GraphDbTest::TearDown();
    }
    // Stores amplitude-phase values at the times (speed in Hz, DBL_MAX for none), then reads
    // them back from the reopened file.
    void StoreAndReload(const std::vector<double>& times, double speed = 25.0) {
        // The assertions in this helper and in Show leave only the helper when they fail; the
        // calling test carries on.
        std::vector<MeasValue> values;
        for (size_t i = 0; i < times.size(); ++i) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            SetRecordTimeMs(m, times[i]);
            // Main and second value both rise with the row, so a text shows which row it came
            // from: row 2 holds 3.5 and 92.
            SetMeasValueMain(m, 1.5 + double(i));
            SetMeasValueSecond(m, 90.0 + double(i));
            // Row 1 has no speed whatever the argument says, which gives every run of two or more
            // values one row with the placeholder text.
            SetMeasValueSpeed(m, i == 1 ? DBL_MAX : speed);
            values.push_back(m);
        }
        auto* cell = dynamic_cast<CDataCellStatic*>(m_Db->FindCell(m_CellId));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
        // The worker is stopped before the database closes. The cell pointer above belongs to the
        // closed session and is not used again; the lookup below gets a new one.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        CDataCell* reopened = m_Db->FindCell(m_CellId);
        ASSERT_NE(reopened, nullptr);
        m_Values.clear();
        ASSERT_TRUE(m_Db->ReadAllStatValues(reopened, m_Values));
        ASSERT_EQ(m_Values.size(), times.size());
    }
    // A second call replaces the dialog and with it the list. The address of m_Times is handed
    // over because the dialog reads its opening selection from it and, on OK, writes the result
    // there.
    void Show(IDataProvider* provider) {
        m_Dialog =
            std::make_unique<CStatDataSelDlg>(nullptr, m_Values.data(), m_Values.size(), &m_Times, provider);
        ASSERT_TRUE(m_Dialog->Create());
        m_Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        // The list is found by its control number, which serves as the object name.
        m_List = m_Dialog->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(m_List, nullptr);
    }
    // Returned as a set, so comparisons do not depend on the order in which the list reports its
    // rows.
    std::set<int> Selected() const {
        const std::vector<int> rows = m_List->GetSelectedItems();
        return {rows.begin(), rows.end()};
    }
    QString Text(int row, int column) const { return m_List->model()->index(row, column).data().toString(); }
    QString Heading(int column) const {
        return m_List->model()->headerData(column, Qt::Horizontal).toString();
    }
    // The times are a minute apart: a count of 3 gives At(0), At(60) and At(120).
    static std::vector<double> Seconds(int n) {
        std::vector<double> times;
        for (int i = 0; i < n; ++i)
            times.push_back(At(i * 60.0));
        return times;
    }

    int32_t m_CellId = 0;
    // The dialog works on this storage directly, so it must not be resized while a dialog is open.
    std::vector<MeasValue> m_Values;
    std::vector<double> m_Times;
    std::unique_ptr<CStatDataSelDlg> m_Dialog;
    // A child of m_Dialog, valid until the next Show or TearDown.
    CRecordList* m_List = nullptr;
};

TEST_F(StatDataSelDlgTest, ColumnsHeadingsAndRowTexts) {
    // Set before the dialog is built, so the 25 Hz stored with the values has to appear as 1500
    // rpm in both heading and rows.
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    StoreAndReload(Seconds(3));
    AmplitudeSeries amplitude;
    Show(&amplitude);
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Data selection"));
    auto* byDate = modaltest::Item<QPushButton>(m_Dialog.get(), 1810);
    ASSERT_NE(byDate, nullptr);
    EXPECT_TRUE(byDate->isVisible());
    EXPECT_EQ(byDate->text(), QStringLiteral("Select by Date"));
    auto* byCell = modaltest::Item<QPushButton>(m_Dialog.get(), 1971);
    // The other button may be missing or merely hidden; both count as not offered.
    EXPECT_TRUE(!byCell || !byCell->isVisible());

    // The four shares add up to exactly 1.00 of the width left after the 23 pixels, and each
    // product is cut to a whole pixel on its own.
    const double c = m_List->width() - 23;
    QHeaderView* header = m_List->header();
    EXPECT_EQ(header->sectionSize(0), int(c * 0.13));
    EXPECT_EQ(header->sectionSize(1), int(c * 0.35));
    EXPECT_EQ(header->sectionSize(2), int(c * 0.26));
    EXPECT_EQ(header->sectionSize(3), int(c * 0.26));
    EXPECT_EQ(Heading(0), QStringLiteral("Id"));
    EXPECT_EQ(Heading(1), QStringLiteral("Date"));
    EXPECT_EQ(Heading(2), QStringLiteral("Value [") + UnitToText(k220::UnitMmPerS) + QStringLiteral("]"));
    EXPECT_EQ(Heading(3), QStringLiteral("Speed [") + UnitToText(k220::UnitRpm) + QStringLiteral("]"));

    EXPECT_EQ(Text(2, 0), QStringLiteral("2"));
    // Row 2 was stored at 120 seconds, the third of the one-minute steps.
    EXPECT_EQ(Text(2, 1), FormatFileTimeMs(MsToFileTime(At(120))));
    EXPECT_EQ(Text(0, 2), FormatValueText(1.5, 3));
    EXPECT_EQ(Text(2, 2), FormatValueText(3.5, 3));
    EXPECT_EQ(Text(0, 3), FormatValueText(25.0 * 60, 5));
    EXPECT_EQ(Text(1, 3), QStringLiteral("---")); // stored without speed
    // m_Times is empty here, so the dialog opens with nothing selected.
    EXPECT_TRUE(Selected().empty());

    // Saving an image does not create its directory, so that has to exist first.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(m_Dialog->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/stored-value-selection.png")));
}

TEST_F(StatDataSelDlgTest, ValueColumnByProvider) {
    StoreAndReload(Seconds(2));
    CentreLinePolar polar;
    Show(&polar);
    EXPECT_EQ(Heading(2), QStringLiteral("Value [um]"));
    EXPECT_EQ(Text(0, 2), FormatValueText(1.5, 3) + QStringLiteral("/") + FormatValueText(90.0, 3));

    // The value column names the unit as the series' axis does.
    DetectedSeries detected;
    // Only the provider changes between these dialogs; the stored values stay the same.
    Show(&detected);
    EXPECT_EQ(Heading(2),
              QStringLiteral("Value [") + UnitToText(k220::UnitMmPerS) + QStringLiteral(" (RMS)]"));

    PhaseSeries other;
    Show(&other);
    EXPECT_EQ(Heading(2), QStringLiteral("Value [") + UnitToText(k220::UnitMmPerS) + QStringLiteral("]"));
    EXPECT_EQ(Text(0, 2), QString());

    // Without a provider there is neither a unit nor a value form: the brackets stay empty and so
    // do the cells.
    Show(nullptr);
    EXPECT_EQ(Heading(2), QStringLiteral("Value []"));
    EXPECT_EQ(Text(0, 2), QString());
}

TEST_F(StatDataSelDlgTest, SelectByDateKeepsTheEndExact) {
    // 36000 seconds is the 10:00:00 entered below. The rows lie one second before it, on it, and
    // half a second and one second after it.
    const double ten = At(36000);
    StoreAndReload({ten - 1000, ten, ten + 500, ten + 1000});
    Show(nullptr);
    // Set up before the click, because the click does not return until the date dialog it opens is
    // closed, and this step is what closes it.
    modaltest::ModalSteps steps({[](QWidget* w) {
        auto* time = modaltest::Item<QTimeEdit>(w, 1499);
        ASSERT_NE(time, nullptr);
        time->setTime(QTime(10, 0, 0));
        qobject_cast<QDialog*>(w)->accept();
    }});
    modaltest::Item<QPushButton>(m_Dialog.get(), 1810)->click();
    EXPECT_EQ(steps.done, 1u);
    // The end is inclusive to the millisecond: row 1 lies exactly on it and is taken, while row 2,
    // only 500 ms later, is not, although it shows the same second.
    EXPECT_EQ(Selected(), (std::set<int>{0, 1}));
}

TEST_F(StatDataSelDlgTest, EveryTimeListedOpensAllSelectedWithTheFirstInView) {
    StoreAndReload(Seconds(300));
    // The times come from the values as read back, so they match the dialog's rows exactly.
    for (const MeasValue& v : m_Values)
        m_Times.push_back(GetRecordTimeMs(v));
    Show(nullptr);
    std::set<int> all;
    for (int i = 0; i < 300; ++i)
        all.insert(i);
    EXPECT_EQ(Selected(), all);
    const QRect first = m_List->visualRect(m_List->model()->index(0, 0));
    EXPECT_TRUE(m_List->viewport()->rect().intersects(first));
    // 300 rows of four columns make 1200 texts. Staying below 400 shows that the list asks only
    // for the rows in view and that selecting all of them does not fetch the rest.
    EXPECT_LT(m_List->GetTextRequests(), 400);
}

TEST_F(StatDataSelDlgTest, OkWritesTheTimesInRowOrderAndCancelLeavesThem) {
    StoreAndReload(Seconds(6));
    m_Times = {GetRecordTimeMs(m_Values[4])};
    {
        CStatDataSelDlg dialog(nullptr, m_Values.data(), m_Values.size(), &m_Times, nullptr);
        modaltest::ModalSteps steps({[](QWidget* w) {
            auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{4}));
            // SelectItems adds to the selection: row 4 stays selected next to 5 and 1, as the
            // accepted run below shows.
            list->SelectItems({5, 1});
            qobject_cast<QDialog*>(w)->reject();
        }});
        EXPECT_NE(dialog.DoModal(), 1);
        // Although three rows were selected when the dialog was rejected, the vector still holds
        // the one time it started with.
        EXPECT_EQ(m_Times, (std::vector<double>{GetRecordTimeMs(m_Values[4])}));
    }
    {
        CStatDataSelDlg dialog(nullptr, m_Values.data(), m_Values.size(), &m_Times, nullptr);
        modaltest::ModalSteps steps({[](QWidget* w) {
            auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
            ASSERT_NE(list, nullptr);
            list->SelectItems({5, 1});
            modaltest::PressOk(w);
        }});
        EXPECT_EQ(dialog.DoModal(), 1);
        // The rows were chosen as 4, 5, 1 but are written as 1, 4, 5. The old content is replaced,
        // so the time of row 4 appears once.
        EXPECT_EQ(m_Times, (std::vector<double>{GetRecordTimeMs(m_Values[1]), GetRecordTimeMs(m_Values[4]),
                                                GetRecordTimeMs(m_Values[5])}));
    }
}

} // namespace
} // namespace graphtest
