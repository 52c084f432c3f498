// The analyser route tree window over walked routes on temporary drives: which projects take
// deletions and drops, the drag out, the channel command, the fit of items to cells and the
// last results beside the measurements' names, probed in the window's picture.
#include "tests/instruments_gui/ZemoRouteTreeSupport.h"

#include "analyser/MeasDefinition.h"
#include "controls/EditInput.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "instruments/framework/Instrument.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "tests/support/ModalDriver.h"

#include <QDir>
#include <QDrag>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cfloat>

namespace zemo4_route_tree_wnd_test {

using zemoroutetree::FindRouteItem;
using zemoroutetree::WalkedRouteTree;

// A window whose drag can be started by the test.
class DraggableTree : public CZemo4ProRouteTreeWnd {
public:
    using CZemo4ProRouteTreeWnd::BeginDrag;
    using CZemo4ProRouteTreeWnd::CZemo4ProRouteTreeWnd;
};

// The drag the window starts: its format's payload and the allowed actions.
struct DragSeen {
    QByteArray payload;
    Qt::DropActions actions;
};

DragSeen StartDrag(DraggableTree& tree) {
    DragSeen seen;
    SetDragStartObserver([&](QDrag& drag, Qt::DropActions allowed) {
        seen.actions = allowed;
        GetDragPayload(drag.mimeData(), QStringLiteral("Zemo4Tree"), seen.payload);
        QTimer::singleShot(0, [] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(qApp, &escape);
        });
    });
    tree.BeginDrag();
    SetDragStartObserver({});
    return seen;
}

uint8_t InputOf(const CZemo4RouteItem* item) {
    uint8_t channel = 255;
    k220::GetSetupInputChannel(item->Setup().body.measurement.params, channel);
    return channel;
}

class Zemo4RouteTreeWnd : public WalkedRouteTree {};

TEST_F(Zemo4RouteTreeWnd, OnlyARouteLosesRowsAndTakesDropsYetEveryKindIsDragged) {
    ASSERT_TRUE(WalkAndShow({velocity, spectrum, ndeVelocity}));
    CZemo4InstrumentRoute* route = project.get();
    CZemo4ProInstrument* zemo = &walk.Instrument();
    CZemo4InstrumentOffRoute offRoute(zemo, QStringLiteral("Off"));
    CZemo4InstrumentRunup runup(zemo, QStringLiteral("Runup"));
    CZemo4InstrumentBalancing balancing(zemo, QStringLiteral("Bal"));
    CZemo4InstrumentRecord recorder(zemo, QStringLiteral("Rec"));
    struct Case {
        CInstrumentProject* project;
        int kind;
    };
    const Case cases[] = {{route, PROJECT_ROUTE},
                          {&offRoute, PROJECT_ANALYSER},
                          {&runup, PROJECT_RUNUP},
                          {&balancing, PROJECT_BALANCER},
                          {&recorder, PROJECT_RECORDER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Every window shows the walked route's items; only the kind differs.
        DraggableTree tree(c.project);
        ASSERT_TRUE(tree.Create(nullptr, platform::ui::RECT{}, 0, 0));
        tree.resize(400, 300);
        tree.show();
        tree.AddTopRow(route->GetRootItem());
        for (uint64_t i = 0; i < route->GetRootItem()->GetChildCount(); ++i)
            tree.AddItemSubtree(route->GetRootItem()->GetChild(i));
        const int rows = tree.GetRowCount();
        ASSERT_EQ(rows, 2);

        const auto [effect, dropped] = DropTreeItems(tree, {nde}, false);
        EXPECT_EQ(effect, c.kind == PROJECT_ROUTE ? DROPEFFECT_COPY : DROPEFFECT_NONE);
        EXPECT_FALSE(dropped);

        tree.SelectOnlyItem(route->GetRootItem()->GetChild(0));
        const DragSeen drag = StartDrag(tree);
        uint64_t handle = 0;
        ASSERT_TRUE(DecodeWindowPayload(drag.payload, handle));
        EXPECT_EQ(handle, platform::ui::HandleOf(&tree).value());
        EXPECT_EQ(drag.actions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);

        if (c.kind != PROJECT_ROUTE) {
            QTest::keyClick(&tree, Qt::Key_Delete);
            EXPECT_EQ(tree.GetRowCount(), rows);
            EXPECT_EQ(tree.DeleteSelectedRows(), c.kind);
            EXPECT_EQ(route->GetRootItem()->GetChildCount(), 1u);
        }
    }
}

TEST_F(Zemo4RouteTreeWnd, DroppedCellsJoinTheRouteAndAMachineRowLeavesItWithItsWholeSubtree) {
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Weekly"), {velocity}));
    auto route = std::unique_ptr<CZemo4InstrumentRoute>(
        static_cast<CZemo4InstrumentRoute*>(walk.Instrument().CreateRouteProject(QStringLiteral("New"))));
    ASSERT_TRUE(route->CreateContentWindow(nullptr));
    auto* tree = dynamic_cast<CZemo4ProRouteTreeWnd*>(route->GetContentWindow());
    ASSERT_TRUE(tree);
    tree->resize(400, 300);
    tree->show();
    CBranch* fan = walk.Machine(QStringLiteral("Fan F2"));
    CBranch* fanPoint = walk.Point(fan, QStringLiteral("Fan DE"));
    CDataCell* fanVelocity = walk.Cell(fanPoint, 1, QStringLiteral("Fan velocity"), k220::UnitMmPerS);

    const auto [effect, dropped] = DropTreeItems(*tree, {machine, fan});
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_TRUE(dropped);
    CZemo4RouteItem* root = route->GetRootItem();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetChildCount(), 2u);
    for (const I_DB_TreeItem* item :
         std::initializer_list<const I_DB_TreeItem*>{machine, de, nde, fan, fanPoint})
        EXPECT_TRUE(route->GetBranchIndex().count(CZemo4InstrumentRoute::KeyOf(item)))
            << item->GetName().toStdString();
    for (const CDataCell* cell : {velocity, spectrum, ndeVelocity, fanVelocity})
        EXPECT_TRUE(route->GetMeasurementIndex().count(CZemo4InstrumentRoute::KeyOf(cell)))
            << cell->GetName().toStdString();

    CZemo4RouteItem* pumpItem = FindRouteItem(root, machine->GetId(), k220::Machine);
    ASSERT_TRUE(pumpItem);
    tree->ExpandItem(root, false, false);
    tree->ExpandItem(pumpItem, false, false);
    tree->SelectOnlyItem(pumpItem);
    const int rowsBefore = tree->GetRowCount();
    QTest::keyClick(tree, Qt::Key_Delete);
    // The machine's row and its two points' rows went.
    EXPECT_EQ(tree->GetRowCount(), rowsBefore - 3);
    ASSERT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(root->GetChild(0)->GetName(), QStringLiteral("Fan F2"));
    for (const I_DB_TreeItem* item : std::initializer_list<const I_DB_TreeItem*>{machine, de, nde})
        EXPECT_FALSE(route->GetBranchIndex().count(CZemo4InstrumentRoute::KeyOf(item)))
            << item->GetName().toStdString();
    for (const CDataCell* cell : {velocity, spectrum, ndeVelocity})
        EXPECT_FALSE(route->GetMeasurementIndex().count(CZemo4InstrumentRoute::KeyOf(cell)))
            << cell->GetName().toStdString();
    EXPECT_TRUE(route->GetBranchIndex().count(CZemo4InstrumentRoute::KeyOf(fan)));
    EXPECT_TRUE(route->GetMeasurementIndex().count(CZemo4InstrumentRoute::KeyOf(fanVelocity)));
    std::vector<I_TreeItem*> selected;
    tree->GetSelectedItems(selected);
    EXPECT_TRUE(selected.empty());

    // The machine dropped again is built anew: the indexes no longer claimed it.
    EXPECT_TRUE(DropTreeItems(*tree, {machine}).second);
    EXPECT_EQ(root->GetChildCount(), 2u);
    EXPECT_TRUE(route->GetMeasurementIndex().count(CZemo4InstrumentRoute::KeyOf(velocity)));
    // A drop without cells is refused.
    CBranch* empty = walk.Machine(QStringLiteral("Empty"));
    EXPECT_EQ(DropTreeItems(*tree, {empty}).first, DROPEFFECT_NONE);
}

TEST_F(Zemo4RouteTreeWnd, TheChannelIsAskedAgainUntilItIsOneToFourAndReachesEveryMeasurementBelow) {
    ASSERT_TRUE(WalkAndShow({velocity, spectrum, ndeVelocity}));
    CZemo4RouteItem* deItem = PointItemOf(de);
    ASSERT_TRUE(deItem);
    CZemo4RouteItem* ndeMeas = ItemOf(ndeVelocity);
    const uint8_t ndeBefore = InputOf(ndeMeas);
    ASSERT_NE(ndeBefore, 3);

    // Nothing selected: no question.
    window->ClearSelection();
    window->AskInputChannel();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    Select({deItem});
    QStringList prompts;
    std::vector<modaltest::BoxSeen> boxes;
    const auto answer = [&](const QString& text) {
        return [&, text](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            prompts << modal->windowTitle() + u'|' + edit->text();
            edit->setText(text);
            modaltest::Item<QPushButton>(modal, platform::ui::IDOK)->click();
        };
    };
    const auto box = [&](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(message);
        boxes.push_back({true, message->text(), message->windowTitle(), message->icon()});
        message->buttons().front()->click();
    };
    {
        modaltest::ModalSteps steps({answer("0"), box, answer("5"), box, answer("x2"), box, answer(" 4 ")});
        window->AskInputChannel();
        EXPECT_EQ(steps.done, 7u);
    }
    EXPECT_EQ(prompts, QStringList({"Channel|1", "Channel|1", "Channel|1", "Channel|1"}));
    ASSERT_EQ(boxes.size(), 3u);
    for (const modaltest::BoxSeen& seen : boxes) {
        EXPECT_EQ(seen.text, QStringLiteral("Invalid value"));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
    }
    EXPECT_EQ(InputOf(ItemOf(velocity)), 3);
    EXPECT_EQ(InputOf(ItemOf(spectrum)), 3);
    EXPECT_EQ(InputOf(ndeMeas), ndeBefore);

    // A selected measurement and a selected machine; the right button asks; cancelling changes
    // nothing, 1 sets index 0 everywhere below.
    CZemo4RouteItem* machineItem = FindRouteItem(project->GetRootItem(), machine->GetId(), k220::Machine);
    Select({machineItem});
    {
        modaltest::ModalSteps steps(
            {[](QWidget* modal) { modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL)->click(); }});
        const platform::ui::RECT row = window->GetItemRect(window->RowOfItem(machineItem));
        QTest::mouseClick(window->viewport(), Qt::RightButton, {}, QPoint(30, (row.top + row.bottom) / 2));
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(InputOf(ItemOf(velocity)), 3);
    {
        modaltest::ModalSteps steps({answer("1")});
        window->AskInputChannel();
    }
    EXPECT_EQ(InputOf(ItemOf(velocity)), 0);
    EXPECT_EQ(InputOf(ItemOf(spectrum)), 0);
    EXPECT_EQ(InputOf(ndeMeas), 0);
}

TEST_F(Zemo4RouteTreeWnd, AnItemFitsACellOfItsKindUnitBandDetectionAndChannels) {
    struct Kind {
        int32_t cellType;
        const char* name;
        bool units;
        bool channels;
    };
    // Cells of the kinds that a definition made from them fits again.
    const Kind kinds[] = {
        {1, "Wideband", true, true},       {9, "Time", true, true},         {7, "Spectrum", true, true},
        {50, "Full spectrum", true, true}, {2, "Env wideband", true, true}, {8, "Env spectrum", true, true},
        {10, "Env time", true, true},      {4, "DC", true, false},          {6, "Speed", true, false},
    };
    std::vector<CDataCell*> cells;
    for (const Kind& k : kinds)
        cells.push_back(walk.Cell(de, k.cellType, QString::fromLatin1(k.name),
                                  k.cellType == 6 ? k220::UnitRpm
                                                  : (k.cellType == 4 ? k220::UnitVolt : k220::UnitMmPerS)));
    CBranch* other = walk.Point(machine, QStringLiteral("Other input"));
    other->SetFirstChannelIndex(2);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Kinds"), cells));
    project = walk.ReadProject();
    ASSERT_TRUE(project->CreateContentWindow(nullptr));
    window = dynamic_cast<CZemo4ProRouteTreeWnd*>(project->GetContentWindow());
    ASSERT_TRUE(window);

    for (size_t i = 0; i < cells.size(); ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.name);
        CZemo4RouteItem* item = ItemOf(cells[i]);
        ASSERT_TRUE(item);
        EXPECT_TRUE(window->IsRouteItemCompatibleWithCell(cells[i], item, true));
        EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(nullptr, item, true));
        EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(cells[i], nullptr, true));
        // A cell of another kind never fits.
        CDataCell* otherKind = cells[(i + 1) % cells.size()];
        if (!(k.cellType == 7 && otherKind->GetDataType() == 50)) {
            EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(otherKind, item, true));
        }
        // The same kind in another unit, and on another input.
        CDataCell* otherUnit = walk.Cell(de, k.cellType, QStringLiteral("Unit ") + k.name,
                                         k.cellType == 4 ? k220::UnitHz : k220::UnitVolt);
        EXPECT_EQ(window->IsRouteItemCompatibleWithCell(otherUnit, item, true), k.units ? 0 : 1);
        CDataCell* moved = walk.Cell(other, k.cellType, QStringLiteral("Moved ") + k.name,
                                     k.cellType == 6 ? k220::UnitRpm
                                                     : (k.cellType == 4 ? k220::UnitVolt : k220::UnitMmPerS));
        EXPECT_EQ(window->IsRouteItemCompatibleWithCell(moved, item, true), k.channels ? 0 : 1);
        EXPECT_TRUE(window->IsRouteItemCompatibleWithCell(moved, item, false));
    }

    // The overall value also needs the band's low end and the detection.
    CZemo4RouteItem* wideband = ItemOf(cells[0]);
    CDataCell* lowBand = walk.Cell(de, 1, QStringLiteral("Low band"), k220::UnitMmPerS);
    lowBand->SetFreqMin(cells[0]->GetFreqMin() + 1.0f);
    EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(lowBand, wideband, true));
    CDataCell* peak = walk.Cell(de, 1, QStringLiteral("Peak"), k220::UnitMmPerS);
    peak->SetDetectType(cells[0]->GetDetectType() == 1 ? 2 : 1);
    EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(peak, wideband, true));

    // Data types that are only ever made new fit nothing, not even their own class; a
    // recording item fits a recording cell only.
    CDataCell* smax = walk.Cell(de, 5, QStringLiteral("Smax"), k220::UnitMicrometre);
    for (int32_t dataType : {17, 20, 22, 27, 28, 33, 34, 35, 5, 99}) {
        SCOPED_TRACE(dataType);
        CZemo4RouteItem* item = ItemOf(cells[0]);
        const int32_t kept = item->Setup().body.measurement.params.DataType();
        item->Setup().body.measurement.params.SetDataType(dataType);
        EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(smax, item, false));
        EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(cells[0], item, false));
        item->Setup().body.measurement.params.SetDataType(kept);
    }
    CZemo4RecordItem recording(QStringLiteral("Rec"), nullptr, project.get(), ZEMO_ITEM_RECORDING);
    CDataCell* recordCell = walk.Cell(de, 16, QStringLiteral("Recording"), k220::UnitMmPerS);
    EXPECT_TRUE(window->IsRouteItemCompatibleWithCell(recordCell, &recording, true));
    EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(cells[0], &recording, true));
    EXPECT_FALSE(window->IsRouteItemCompatibleWithCell(recordCell, PointItemOf(de), true));
}

TEST_F(Zemo4RouteTreeWnd, ChannelsMatchWithoutPointByTheFirstInputAndForTwoChannelsBySecondToo) {
    k220::MeasDefinition onInput1;
    k220::InitMeasDefinition(onInput1);
    onInput1.SetDataType(1);
    k220::SetSetupInputChannel(onInput1, 1);
    // A definition of a data type without an input.
    k220::MeasDefinition speed;
    k220::InitMeasDefinition(speed);
    uint8_t none = 0;
    for (int32_t type = 1; type <= 54; ++type) {
        speed.SetDataType(type);
        if (!k220::GetSetupInputChannel(speed, none))
            break;
    }
    ASSERT_FALSE(k220::GetSetupInputChannel(speed, none));

    CBranch* input1 = walk.Point(machine, QStringLiteral("Input 1"));
    input1->SetFirstChannelIndex(1);
    CDataCell* onPoint1 = walk.Cell(input1, 1, QStringLiteral("On 1"), k220::UnitMmPerS);
    CDataCell* onPoint0 = walk.Cell(de, 1, QStringLiteral("On 0"), k220::UnitMmPerS);
    CDataCell* onMachine = walk.Cell(machine, 1, QStringLiteral("On machine"), k220::UnitMmPerS);
    CBranch* twoD = walk.Point(machine, QStringLiteral("2D"), BRANCH_POINT_2D);
    CDataCell* badPosition = walk.Cell(twoD, 1, QStringLiteral("Bad position"), k220::UnitMmPerS);
    struct Case {
        const char* name;
        CDataCell* cell;
        const k220::MeasDefinition* definition;
        int match;
    };
    const Case cases[] = {
        {"no cell", nullptr, &onInput1, 1},           {"no point", onMachine, &onInput1, 1},
        {"input unknown", badPosition, &onInput1, 0}, {"no input in the definition", onPoint0, &speed, 1},
        {"same input", onPoint1, &onInput1, 1},       {"another input", onPoint0, &onInput1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CZemo4ProRouteTreeWnd::MeasChannelsMatchCell(c.cell, *c.definition), c.match);
    }

    // A two-channel cell: the first inputs must agree, then the second when the definition has one.
    CDataCell* orbit = walk.Cell(input1, 12, QStringLiteral("Orbit"), k220::UnitMicrometre);
    ASSERT_TRUE(orbit->IsTwoChannel());
    TransferMessageList scratch;
    uint8_t second = 0;
    ASSERT_TRUE(GetCellInputChannel(orbit, second, 1, INSTRUMENT_ZEMO4PRO, scratch));
    k220::MeasDefinition twoChannels;
    k220::InitMeasDefinition(twoChannels);
    twoChannels.SetDataType(3);
    k220::SetSetupInputChannel(twoChannels, 1);
    uint8_t definitionSecond = 0;
    ASSERT_TRUE(k220::GetSetupSecondInputChannel(twoChannels, definitionSecond));
    EXPECT_EQ(CZemo4ProRouteTreeWnd::MeasChannelsMatchCell(orbit, twoChannels),
              definitionSecond == second ? 1 : 0);
    k220::MeasDefinition otherFirst = twoChannels;
    k220::SetSetupInputChannel(otherFirst, 0);
    EXPECT_EQ(CZemo4ProRouteTreeWnd::MeasChannelsMatchCell(orbit, otherFirst), 0);
}

// The ink of a row: pixels unlike the background, by column.
struct RowInk {
    std::vector<int> columns;
    int First(int from = 0) const {
        for (int x : columns)
            if (x >= from)
                return x;
        return -1;
    }
    // The last inked column before the first gap of at least the width after from.
    int EndBefore(int gap, int from) const {
        int last = -1;
        for (int x : columns) {
            if (x < from)
                continue;
            if (last >= 0 && x - last >= gap)
                return last;
            last = x;
        }
        return last;
    }
};

int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Columns of the row left of the scroll bar holding a pixel near the text colour; the grey
// connector lines are not ink.
RowInk InkOf(const QImage& image, const platform::ui::RECT& rect, int width, const QColor& text) {
    RowInk ink;
    for (int x = 0; x < std::min(width, image.width()); ++x)
        for (int y = rect.top; y < rect.bottom; ++y)
            if (Distance(image.pixelColor(x, y), text) < 200) {
                ink.columns.push_back(x);
                break;
            }
    return ink;
}

// The pixel of the row between the columns that comes nearest the colour.
int NearestInk(const QImage& image, const platform::ui::RECT& rect, int from, int to, const QColor& colour) {
    int best = 1000;
    for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
        for (int y = rect.top; y < rect.bottom; ++y)
            best = std::min(best, Distance(image.pixelColor(x, y), colour));
    return best;
}

void SetResult(CZemo4RouteItem* item, uint8_t flags, uint32_t status, double first, double second) {
    k220::StampedRecord& result = item->Setup().body.measurement.stamp;
    result.flags = flags;
    result.time = walkedtest::FileTimeAt(1000);
    result.values[0] = first;
    result.values[1] = second;
    result.tag = status;
}

TEST_F(Zemo4RouteTreeWnd, TheLastResultStandsAtTwoHundredOrTenPastALongName) {
    CDataCell* longName = walk.Cell(
        nde, 7, QStringLiteral("Velocity spectrum of the non-drive end, horizontal"), k220::UnitMmPerS);
    ASSERT_TRUE(WalkAndShow({velocity, spectrum, ndeVelocity, longName}));
    CZemo4RouteItem* value = ItemOf(velocity);
    CZemo4RouteItem* spec = ItemOf(spectrum);
    CZemo4RouteItem* nValue = ItemOf(ndeVelocity);
    CZemo4RouteItem* longItem = ItemOf(longName);
    ASSERT_TRUE(value && spec && nValue && longItem);

    // The texts, case by case.
    const QString time = FormatFileTime(walkedtest::WalkedTicksAt(1000));
    const QString unit = QStringLiteral("[") + UnitToText(k220::UnitMmPerS) + QStringLiteral("] ");
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t status;
        double first, second;
        QString text;
    };
    const Case cases[] = {
        {"flags without bit 1", 1, 0, 3.5, DBL_MAX, QString()},
        {"flags without bit 0", 2, 0, 3.5, DBL_MAX, QString()},
        {"ICP before overload", 3, 0x04 | 0x01, 3.5, DBL_MAX, "  ( " + time + " ICP)"},
        {"overload", 3, 0x10, 3.5, DBL_MAX, "  ( " + time + " Overload)"},
        {"low speed", 3, 0x80, 3.5, DBL_MAX, "  ( " + time + " Lospeed)"},
        {"high speed", 3, 0x100, 3.5, DBL_MAX, "  ( " + time + " Hispeed)"},
        {"no first value: the unit alone", 3, 0, DBL_MAX, 2.0, "  ( " + time + " " + unit + ")"},
        {"one value", 3, 0, 3.4567891, DBL_MAX,
         "  ( " + time + " " + FormatValueText(3.4567891, 5) + " " + unit + ")"},
        {"two values", 3, 0, 3.5, 0.25,
         "  ( " + time + " " + FormatValueText(3.5, 5) + ", " + FormatValueText(0.25, 5) + " " + unit + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetResult(value, c.flags, c.status, c.first, c.second);
        EXPECT_EQ(FormatZemoLastResult(*value), c.text);
    }
    EXPECT_TRUE(FormatZemoLastResult(*PointItemOf(de)).isEmpty());

    // The walked route's results in the window.
    SetResult(value, 3, 0, 3.5, DBL_MAX);
    SetResult(spec, 3, 0x04 | 0x01, 1.25, DBL_MAX);
    SetResult(nValue, 1, 0, 4.5, DBL_MAX);
    SetResult(longItem, 3, 0, 0.75, DBL_MAX);
    window->ExpandItemFully(project->GetRootItem());
    window->SelectOnlyItem(PointItemOf(nde));
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
    ASSERT_TRUE(image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/zemo4-window.png")));

    const int width = window->viewport()->width();
    const QFont font = g_GraphStyleSet.fntTreeDtCell.GetQFont();
    const QFontMetrics metrics(font);
    const int lead = metrics.horizontalAdvance(QStringLiteral("  ")) + metrics.leftBearing(u'(');
    const QColor measured = platform::ui::ColorFromRef(g_GraphStyleSet.clrTreeDtCell);

    // A short name: the result's first ink just past the two blanks after x = 200.
    for (CZemo4RouteItem* item : {value, spec}) {
        SCOPED_TRACE(item->GetName().toStdString());
        const platform::ui::RECT rect = window->GetItemRect(window->RowOfItem(item));
        const RowInk ink = InkOf(image, rect, width, measured);
        const int nameEnd = ink.EndBefore(8, 0);
        ASSERT_GT(nameEnd, 0);
        ASSERT_LT(nameEnd, 190);
        EXPECT_NEAR(ink.First(nameEnd + 1), 200 + lead, 2);
        // The name is drawn in the measured rows' colour.
        EXPECT_LT(NearestInk(image, rect, ink.First(), nameEnd, measured), 60);
    }
    // A long name: ten pixels past its end.
    {
        const platform::ui::RECT rect = window->GetItemRect(window->RowOfItem(longItem));
        const RowInk ink = InkOf(image, rect, width, measured);
        const int nameStart = ink.First();
        const int nameEnd = nameStart - metrics.leftBearing(longItem->GetName().front()) +
                            metrics.horizontalAdvance(longItem->GetName());
        ASSERT_GT(nameEnd, 200);
        EXPECT_NEAR(ink.First(nameEnd), nameEnd + 10 + lead, 2);
    }
    // Flags without bit 1: the name only; the selected row's text is white.
    {
        const platform::ui::RECT rect = window->GetItemRect(window->RowOfItem(nValue));
        const RowInk ink = InkOf(image, rect, width, measured);
        EXPECT_LT(ink.columns.back(), 190);
        const platform::ui::RECT selected = window->GetItemRect(window->RowOfItem(PointItemOf(nde)));
        EXPECT_LT(NearestInk(image, selected, 0, 150, g_FixedGdiSet.clrWhite), 30);
    }
}

} // namespace zemo4_route_tree_wnd_test
