// The database tree's corrections of stored readings: speeds from the tree, speeds scaled by
// a factor and shifted time stamps, run through the tree's dispatch and its dialogs and
// checked in the file after reopening.
#include "ModalDriver.h"
#include "TreeTestSupport.h"

#include "app/tree/SetTreeSpeedDlg.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellBranches.h"

#include <QLineEdit>
#include <QRadioButton>

#include <functional>

using namespace treetest;
using modaltest::Item;
using modaltest::ModalSteps;
using modaltest::PressOk;

namespace {

// The one-line prompt: its text checked, the new text typed and OK.
std::function<void(QWidget*)> Prompt(QString* shown, const QString& typed) {
    return [shown, typed](QWidget* modal) {
        auto* edit = Item<QLineEdit>(modal, 1023);
        ASSERT_NE(edit, nullptr);
        if (shown)
            *shown = edit->text();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        PressOk(modal);
    };
}

MeasValue TreeCorrectionsValue(double seconds, double main, double speed) {
    MeasValue v = StaticValue(seconds, main);
    v.speed = speed;
    return v;
}

std::vector<MeasValue> StoredValues(const QString& file, int32_t cellId) {
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(file);
    std::vector<MeasValue> values;
    CDataCell* cell = db ? db->FindCell(cellId) : nullptr;
    EXPECT_TRUE(cell && db->ReadStaticValues(cell, values));
    return values;
}

class TreeCorrectionsTest : public TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CDBChild>::SetUp();
        plant.p1H->SetSpeedHz(20);
        ASSERT_TRUE(plant.db->StoreBranch(plant.p1H));
        // A speed cell in rpm beside the overall value, both with one reading of a speed.
        speed = plant.AddCell(plant.p1H, 6, QStringLiteral("Speed"));
        speed->SetUnit(k220::UnitRpm);
        ASSERT_TRUE(speed->InsertIntoDb());
        Store(plant.overall, {TreeCorrectionsValue(0, 1, 5), TreeCorrectionsValue(60, 2, DBL_MAX), TreeCorrectionsValue(120, 3, DBL_MAX)});
        Store(speed, {TreeCorrectionsValue(0, 300, 5), TreeCorrectionsValue(60, 7, DBL_MAX)});
        Store(plant.env, {TreeCorrectionsValue(0, 420, 7), TreeCorrectionsValue(60, 480, 8)});
        ExpandAll();
    }
    void Store(CDataCell* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
    }
    std::vector<double> Speeds(CDataCell* cell) const {
        std::vector<double> out;
        for (const MeasValue& v : StoredValues(plant.path, cell->GetId()))
            out.push_back(v.speed);
        return out;
    }
    std::vector<double> Mains(CDataCell* cell) const {
        std::vector<double> out;
        for (const MeasValue& v : StoredValues(plant.path, cell->GetId())) {
            double main = 0;
            GetMeasValueComponent(v, 0, main);
            out.push_back(main);
        }
        return out;
    }
    void SelectCells() { tree->SelectItems({plant.overall, speed, plant.env}); }

    CDataCell* speed = nullptr;
};

TEST_F(TreeCorrectionsTest, SpeedsFromTreeOnlyUnsetThenAll) {
    SelectCells();
    bool unsetOnlyChecked = false;
    QString caption;
    {
        ModalSteps steps({[&](QWidget* modal) {
            caption = modal->windowTitle();
            SaveArtefact(modal, QStringLiteral("SetTreeSpeedDlg"));
            unsetOnlyChecked = Item<QRadioButton>(modal, CSetTreeSpeedDlg::IDC_UNSET_ONLY)->isChecked();
            PressOk(modal);
        }});
        tree->OnCommand(34500, 0);
        ASSERT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(caption, g_strTreePopup.SetSpeedAccordingToATree);
    EXPECT_TRUE(unsetOnlyChecked);
    EXPECT_EQ(Speeds(plant.overall), (std::vector<double>{5, 20, 20}));
    EXPECT_EQ(Speeds(speed), (std::vector<double>{5, 20}));
    EXPECT_EQ(Mains(speed), (std::vector<double>{300, 1200}));
    // W1 defines no speed, but its readings have theirs.
    EXPECT_EQ(Speeds(plant.env), (std::vector<double>{7, 8}));

    {
        ModalSteps steps({[](QWidget* modal) {
            modaltest::ClickIndicator(Item<QRadioButton>(modal, CSetTreeSpeedDlg::IDC_ALL));
            PressOk(modal);
        }});
        tree->OnCommand(34500, 0);
    }
    EXPECT_EQ(Speeds(plant.overall), (std::vector<double>{20, 20, 20}));
    EXPECT_EQ(Mains(speed), (std::vector<double>{1200, 1200}));
    EXPECT_EQ(Speeds(plant.env), (std::vector<double>{DBL_MAX, DBL_MAX}));
    EXPECT_EQ(Mains(plant.env), (std::vector<double>{DBL_MAX, DBL_MAX}));
}

TEST_F(TreeCorrectionsTest, MultiplySpeedsRefusesBadFactorsAndKeepsMissingSpeeds) {
    SelectCells();
    std::vector<QString> shown(4);
    std::vector<QString> boxes;
    const auto box = [&boxes](QWidget* modal) {
        auto* b = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(b, nullptr);
        boxes.push_back(b->text());
        b->buttons().front()->click();
    };
    ModalSteps steps({Prompt(&shown[0], QStringLiteral("0")), box, Prompt(&shown[1], QStringLiteral("-2")),
                      box, Prompt(&shown[2], QStringLiteral("x")), box,
                      Prompt(&shown[3], QStringLiteral("2"))});
    tree->OnCommand(34582, 0);
    EXPECT_EQ(steps.done, 7u);
    EXPECT_EQ(shown, (std::vector<QString>{"1", "0", "-2", "x"}));
    EXPECT_EQ(boxes, (std::vector<QString>(3, g_strCommon.InvalidValue)));
    EXPECT_EQ(Speeds(plant.overall), (std::vector<double>{10, DBL_MAX, DBL_MAX}));
    EXPECT_EQ(Speeds(speed), (std::vector<double>{10, DBL_MAX}));
    EXPECT_EQ(Mains(speed), (std::vector<double>{600, 7}));
    EXPECT_EQ(Speeds(plant.env), (std::vector<double>{14, 16}));
}

TEST_F(TreeCorrectionsTest, ShiftDatesMovesStaticAndDynamicReadings) {
    const auto dynTimes = [this] {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        auto* cell = dynamic_cast<CDataCellDynamic*>(db->FindCell(plant.spec1H->GetId()));
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t n = 0;
        std::vector<double> times;
        EXPECT_TRUE(cell && cell->GetRecordIndex(entries, n, nullptr, 0, 100));
        for (uint64_t i = 0; i < n; ++i)
            times.push_back(FileTimeToMsExact(entries[i].Header.Time));
        return times;
    };
    const auto staticTimes = [this] {
        std::vector<double> times;
        for (const MeasValue& v : StoredValues(plant.path, plant.overall->GetId()))
            times.push_back(GetRecordTimeMs(v));
        return times;
    };
    tree->SelectItems({plant.overall, plant.spec1H});
    struct Case {
        QString offset;
        double shiftS;
    };
    double total = 0;
    for (const Case& c : {Case{"0", 0}, Case{"-3600", -3600}}) {
        ModalSteps steps({Prompt(nullptr, c.offset)});
        tree->OnCommand(34471, 0);
        total += c.shiftS;
        EXPECT_EQ(staticTimes(), (std::vector<double>{treetest::At(total), treetest::At(60 + total), treetest::At(120 + total)}))
            << c.offset.toStdString();
        EXPECT_EQ(dynTimes(), (std::vector<double>{treetest::At(total)})) << c.offset.toStdString();
        EXPECT_EQ(Mains(plant.overall), (std::vector<double>{1, 2, 3}));
    }
    // A text that is no number does nothing, and so does the time-stamp precision command on
    // a file database.
    ModalSteps steps({Prompt(nullptr, QStringLiteral("later"))});
    tree->OnCommand(34471, 0);
    tree->OnCommand(34377, 0);
    EXPECT_EQ(staticTimes(), (std::vector<double>{treetest::At(total), treetest::At(60 + total), treetest::At(120 + total)}));
}

} // namespace
