// The record selection dialog driven through its controls on a real cell.
#include "GraphDataFixture.h"
#include "app/ModalDriver.h"

#include "controls/GraphStyleSet.h"

#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/RegionalSettings.h"
#include "core/ValueText.h"
#include "graphs/data/DataSelectDlg.h"
#include "graphs/data/RecordList.h"

#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <set>

namespace graphtest {
namespace {

using modaltest::BoxSeen;

// Handles the modal windows that open one after the other, each with the next step; a step
// gets the window. Windows already handled (still open under a nested one) are skipped.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;
    // The timer fires inside the nested event loop of a modal window, and the call that opens such
    // a window returns after it closes. A script therefore has to be built before the click or
    // DoModal that it serves.
    explicit ModalScript(std::vector<Step> steps) : m_Steps(std::move(steps)) {
        QObject::connect(&m_Poll, &QTimer::timeout, [this] { Poll(); });
        m_Poll.start(10);
    }
    // Counts the steps that were started. Tests compare it with the length of the script to prove
    // that the whole expected chain of windows opened.
    size_t Done() const { return m_Next; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // Once the steps are used up a further window is left alone, so a script needs a step for
        // every window it will meet, reopened ones included.
        if (!modal || !modal->isVisible() || m_Next >= m_Steps.size())
            return;
        for (const QPointer<QWidget>& seen : m_Seen) {
            if (seen == modal)
                return;
        }
        // The window is noted and the index moved on before the body of the step runs. A poll that
        // arrived while the step is still busy would find the window already seen and would not
        // start the step twice.
        m_Seen.emplace_back(modal);
        m_Steps[m_Next++](modal);
    }
    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    // A QPointer turns null when its window is destroyed, so a later window that happens to get
    // the same address is not taken for one already handled.
    std::vector<QPointer<QWidget>> m_Seen;
    QTimer m_Poll;
};

// Types the text into the one-value dialog and ends it with OK.
ModalScript::Step Enter(const QString& text) {
    // The text is captured by value because the step runs later, from the timer. The void return
    // type of a step is what allows ASSERT macros inside it.
    return [text](QWidget* w) {
        auto* edit = modaltest::Item<QLineEdit>(w, 1384);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        qobject_cast<QDialog*>(w)->accept();
    };
}

// Closes the window with the rejected result. Where the entry dialog comes back after a warning,
// this step is what ends the cycle.
ModalScript::Step Cancel() {
    return [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); };
}

// Records what the box showed and closes it.
ModalScript::Step Box(std::vector<BoxSeen>& seen) {
    // The list is captured by reference and filled from the timer, so it has to be declared before
    // the script and outlive it.
    return [&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // The texts are copied before the click, since the click closes the box.
        seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
        box->buttons().front()->click();
    };
}

// Fixture around one spectrum cell. A test stores records, calls ReadHeaders, then Open; the
// dialog is handed the header array and its count, so records stored after ReadHeaders are not in
// the rows it shows.
class DataSelectDlgTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The list's stripes.
        g_FixedGdiSet.Init();
        m_Cell = AddSpectrumCell();
    }
    void TearDown() override {
        // The dialog goes first because it was given raw pointers to the cell and to the header
        // array. The regional provider is global and is taken back here, otherwise the separators
        // of one test would reach the next.
        m_Dialog.reset();
        SetRegionalSettingsProvider(nullptr);
        GraphDbTest::TearDown();
    }
    // The cell's index by time.
    void ReadHeaders() { ASSERT_TRUE(m_Cell->GetRecordIndexByTime(m_Headers, m_Count)); }
    // The dialog shown without its modal loop.
    void Open(const std::vector<RecordIndexEntry>& current = {}) {
        m_Dialog = std::make_unique<CDataSelectDlg>(nullptr, m_Cell, m_Headers.get(), m_Count, current.data(),
                                                    current.size(), 1);
        ASSERT_TRUE(m_Dialog->Create());
        m_Dialog->show();
        // Waiting for the exposure lets the layout settle, so that column widths, painting and key
        // input act on a list of its real size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        // The controls carry their numeric ids as object names, hence the lookup by the text
        // "1037".
        m_List = m_Dialog->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(m_List, nullptr);
    }
    // Returned as a set, so the comparisons do not depend on the order in which the list reports
    // its rows.
    std::set<int> Selected() const {
        const std::vector<int> rows = m_List->GetSelectedItems();
        return {rows.begin(), rows.end()};
    }
    QPushButton* Button(int id) const { return modaltest::Item<QPushButton>(m_Dialog.get(), id); }

    CDataCellSpecType* m_Cell = nullptr;
    std::unique_ptr<DynRecordIndexEntry[]> m_Headers;
    uint64_t m_Count = 0;
    std::unique_ptr<CDataSelectDlg> m_Dialog;
    CRecordList* m_List = nullptr;
};

TEST_F(DataSelectDlgTest, ColumnsTextsAndPreselection) {
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    // Speeds are stored in Hz, 25 + i for record i, and shown in rpm. Record 4 gets DBL_MAX, which
    // the list has to show as "---" and not as a number.
    for (int i = 0; i < 10; ++i)
        Store(m_Cell, At(i), i == 4 ? DBL_MAX : 25.0 + i);
    ReadHeaders();
    // The vector holds records 7 and 9.
    std::vector<RecordIndexEntry> current;
    for (uint64_t i = 0; i < m_Count; ++i) {
        if (m_Headers[i].Id == 7 || m_Headers[i].Id == 9)
            current.push_back({m_Headers[i], nullptr, nullptr, 0});
    }
    ASSERT_EQ(current.size(), 2u);
    Open(current);
    EXPECT_EQ(m_Dialog->windowTitle(), QStringLiteral("Data selection"));
    EXPECT_TRUE(Button(1810)->isVisible());
    EXPECT_EQ(Button(1810)->text(), QStringLiteral("Select by Date"));
    EXPECT_TRUE(Button(1971)->isVisible());
    EXPECT_EQ(Button(1971)->text(), QStringLiteral("Select By Cell"));

    const int w = m_List->width();
    QHeaderView* header = m_List->header();
    // The division comes before the multiplication, as integers: a list 605 wide gives 605 / 6 =
    // 100 and so columns of 80, 300 and 200.
    EXPECT_EQ(header->sectionSize(0), w / 6 - 20);
    EXPECT_EQ(header->sectionSize(1), (w / 6) * 3);
    EXPECT_EQ(header->sectionSize(2), (w / 6) * 2);
    QAbstractItemModel* model = m_List->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Id"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Speed [") + UnitToText(k220::UnitRpm) + QStringLiteral("]"));
    EXPECT_EQ(model->rowCount(), 10);

    // The expected rows are looked up by record id in the same header array, because the list
    // selects by row and not by id.
    std::set<int> rows;
    for (uint64_t i = 0; i < m_Count; ++i) {
        if (m_Headers[i].Id == 7 || m_Headers[i].Id == 9)
            rows.insert(int(i));
    }
    EXPECT_EQ(Selected(), rows);
    EXPECT_EQ(model->index(4, 2).data().toString(), QStringLiteral("---"));
    // Row 1 was stored with 26 Hz, which is 26 x 60 = 1560 rpm.
    EXPECT_EQ(model->index(1, 2).data().toString(), FormatValueText(26.0 * 60, 3));
    EXPECT_EQ(model->index(3, 1).data().toString(), FormatFileTimeMs(m_Headers[3].Header.Time));
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("3"));

    // QPixmap::save does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_TRUE(m_Dialog->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/record-selection.png")));
}

TEST_F(DataSelectDlgTest, ManyRowsAskOnlyTheVisibleOnesAndGroupTheId) {
    // Headers of a large cell, made in memory: the list asks only what it shows.
    m_Count = 20000;
    m_Headers.reset(new DynRecordIndexEntry[m_Count]);
    for (uint64_t i = 0; i < m_Count; ++i) {
        m_Headers[i].Id = int32_t(i + 1);
        m_Headers[i].Header.Time = MsToFileTime(At(double(i)));
        m_Headers[i].Header.Speed = 20;
    }
    // Both separators change together, so that the decimal and the thousands sign differ in either
    // convention.
    for (const auto& [separator, thousands] : {std::pair{".", ","}, std::pair{",", "."}}) {
        // The lambda keeps pointers to string literals, which live as long as the program, so the
        // provider stays usable after this turn of the loop.
        SetRegionalSettingsProvider([separator, thousands] {
            RegionalSettings s = SystemRegionalSettings();
            s.decimalSeparator = QString::fromLatin1(separator);
            s.thousandSeparator = QString::fromLatin1(thousands);
            return s;
        });
        Open();
        // Grabbing forces a paint. With 20000 rows of three columns, a list that fetched every
        // text would ask for 60000, far above the limit of 300.
        m_Dialog->grab();
        EXPECT_LT(m_List->GetTextRequests(), 300);
        QAbstractItemModel* model = m_List->model();
        // The ids were set to row + 1, so "999" in row 999 shows that the column gives the row
        // index from zero and not the record id.
        EXPECT_EQ(model->index(999, 0).data().toString(), QStringLiteral("999"));
        EXPECT_EQ(model->index(1000, 0).data().toString(),
                  QStringLiteral("1") + thousands + QStringLiteral("000"));
        EXPECT_EQ(model->index(12345, 0).data().toString(),
                  QStringLiteral("12") + thousands + QStringLiteral("345"));
    }
}

TEST_F(DataSelectDlgTest, SelectByDateTakesTheWholeLastSecond) {
    const double ten = At(36000);
    // One record lies a second before the chosen time, one on it, one half a second after and one
    // a full second after. The end time has whole seconds, so 10:00:00 must still take in the
    // record at +500 ms and leave out the one at +1000 ms.
    for (double t : {ten - 1000, ten, ten + 500, ten + 1000})
        Store(m_Cell, t);
    ReadHeaders();
    Open();
    ModalScript script({[&](QWidget* w) {
        auto* time = modaltest::Item<QTimeEdit>(w, 1499);
        ASSERT_NE(time, nullptr);
        time->setTime(QTime(10, 0, 0));
        qobject_cast<QDialog*>(w)->accept();
    }});
    Button(1810)->click();
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2}));
}

TEST_F(DataSelectDlgTest, SelectByCellWarnsAndReopensOnBadIds) {
    Store(m_Cell, At(0));
    ReadHeaders();
    Open();
    std::vector<BoxSeen> boxes;
    // Four bad entries, each followed by its box, and the final Cancel make nine steps. The entry
    // dialog opens again after each warning. Zero, a negative number and letters count as invalid
    // ids; 987654 is a valid number that no cell has.
    ModalScript script({Enter("0"), Box(boxes), Enter("-3"), Box(boxes), Enter("abc"), Box(boxes),
                        Enter("987654"), Box(boxes), Cancel()});
    Button(1971)->click();
    EXPECT_EQ(script.Done(), 9u);
    ASSERT_EQ(boxes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].text,
                  QStringLiteral("The ID is not valid. Check that the number is greater than zero."));
        EXPECT_EQ(boxes[i].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes[i].icon, QMessageBox::Warning);
    }
    EXPECT_EQ(boxes[3].text, QStringLiteral("Not found data cell with ID 987654"));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(DataSelectDlgTest, SelectByCellMatchesDynamicAndStaticCells) {
    // The rows lie at 0, 10, 20, 30, 40 and 50 s. The other cell hits rows 1, 3 and 4, and its
    // record at 41 s adds none. The static values hit rows 0 and 2, and the one at 25 s adds none.
    for (int i = 0; i < 6; ++i)
        Store(m_Cell, At(i * 10));
    auto* other = AddSpectrumCell(QStringLiteral("Other"));
    for (double s : {10.0, 30.0, 40.0, 41.0})
        Store(other, At(s));
    auto* stat = AddCell<CDataCellStatic>(CDataCellWideband::kDataType, QStringLiteral("Overall"));
    std::vector<MeasValue> values;
    for (double s : {0.0, 20.0, 25.0}) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, At(s));
        SetMeasValueMain(m, 1.0);
        values.push_back(m);
    }
    ASSERT_TRUE(stat->StoreStaticValues(values, nullptr, 0, 100));
    auto* unmatched = AddSpectrumCell(QStringLiteral("Unmatched"));
    Store(unmatched, At(5));
    ReadHeaders();
    Open();
    // Row 5 is selected beforehand to show that a match replaces the selection: it is missing from
    // the next result.
    m_List->SelectItems({5});

    ModalScript dynamicScript({Enter(QString::number(other->GetId()))});
    Button(1971)->click();
    EXPECT_EQ(Selected(), (std::set<int>{1, 3, 4}));

    // The earlier script is still polling here, but its steps are used up, so it leaves the new
    // window to this one.
    ModalScript staticScript({Enter(QString::number(stat->GetId()))});
    Button(1971)->click();
    EXPECT_EQ(Selected(), (std::set<int>{0, 2}));

    std::vector<BoxSeen> boxes;
    // A cell that exists but shares no time with the rows gives a box and the entry dialog again.
    // After Cancel the previous selection is still there.
    ModalScript noMatch({Enter(QString::number(unmatched->GetId())), Box(boxes), Cancel()});
    Button(1971)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No match was found"));
    EXPECT_EQ(Selected(), (std::set<int>{0, 2}));
}

TEST_F(DataSelectDlgTest, CtrlASelectsAll) {
    for (int i = 0; i < 5; ++i)
        Store(m_Cell, At(i));
    ReadHeaders();
    Open();
    m_List->setFocus();
    QTest::keyClick(m_List, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(DataSelectDlgTest, OkReportsTheSelectedRows) {
    for (int i = 0; i < 8; ++i)
        Store(m_Cell, At(i));
    ReadHeaders();
    // Built directly and not through Open, because the result is taken over from the modal run:
    // IsSelected is asked after DoModal has returned and the list is closed.
    CDataSelectDlg dialog(nullptr, m_Cell, m_Headers.get(), m_Count, nullptr, 0, 1);
    ModalScript script({[](QWidget* w) {
        auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(list, nullptr);
        list->SelectItems({2, 5});
        qobject_cast<QDialog*>(w)->accept();
    }});
    EXPECT_EQ(dialog.DoModal(), 1);
    // The loop runs one past the last row on purpose: index 8 of 8 rows must answer false.
    for (uint64_t i = 0; i <= m_Count; ++i)
        EXPECT_EQ(dialog.IsSelected(i), i == 2 || i == 5) << i;
}

TEST_F(DataSelectDlgTest, SelectWithDialogThroughTheVector) {
    for (int i = 0; i < 5; ++i)
        Store(m_Cell, At(i));
    auto buffer = MakeBuffer({m_Cell});
    CTestRecVector* v = buffer->GetActiveVector();
    int64_t n = 0;
    ASSERT_TRUE(v->GetCount(n));
    const std::vector<int32_t> before = Ids(*v);

    {
        // Cancel has to return false and leave the entries of the vector as they were.
        ModalScript script({Cancel()});
        EXPECT_FALSE(v->SelectWithDialog());
        EXPECT_EQ(Ids(*v), before);
    }
    {
        // Every row comes preselected; none ticked.
        ModalScript script({[](QWidget* w) {
            auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
            EXPECT_EQ(list->GetSelectedItems().size(), 5u);
            list->DeselectAll();
            qobject_cast<QDialog*>(w)->accept();
        }});
        // Accepting with nothing ticked is a valid choice and not a cancel: the vector counts as
        // loaded, is empty and has its index at 0.
        EXPECT_TRUE(v->SelectWithDialog());
        EXPECT_TRUE(v->IsLoaded());
        EXPECT_TRUE(Ids(*v).empty());
        EXPECT_EQ(v->GetCurrentIndex(), 0);
    }
    {
        ModalScript script({[](QWidget* w) {
            auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
            // The dialog still offers the five rows of the cell although the vector was emptied
            // just before, so rows left out earlier can be chosen again.
            list->SelectItems({0, 2, 4});
            qobject_cast<QDialog*>(w)->accept();
        }});
        EXPECT_TRUE(v->SelectWithDialog());
        // The entries are numbered anew from zero: rows 0, 2 and 4 become positions 0, 1 and 2,
        // and the current index goes to the last of them.
        std::set<int64_t> positions;
        for (const RecordIndexEntry& e : v->CopyEntries())
            positions.insert(e.Position);
        EXPECT_EQ(positions, (std::set<int64_t>{0, 1, 2}));
        EXPECT_EQ(v->GetCurrentIndex(), 2);
        // Rows 0, 2 and 4 by time, the latest first.
        EXPECT_EQ(Ids(*v), (std::vector<int32_t>{before[0], before[2], before[4]}));
    }
}

} // namespace
} // namespace graphtest
