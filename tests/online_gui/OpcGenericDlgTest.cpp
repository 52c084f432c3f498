// The generic OPC dialog over generic OPC DA units reading simulated servers: reading through
// the filter, ticks and units of the rows, tags added by hand, the setup file, and Cancel.
#include "online_gui/OpcDaDlgSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "online/gui/OpcGenericDlg.h"
#include "online/opcda/OpcDataLoader.h"
#include "platform/CloseHold.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

using namespace opcdagui;
using modaltest::Item;

namespace {

class OpcGenericDlgTest : public OpcDaDialogTest {
protected:
    void SetUp() override {
        OpcDaDialogTest::SetUp();
        m_Server.RegisterAs(QStringLiteral("Sim.Gen.1"), QStringLiteral("localhost"));
        // Upper case sorts before lower case by code units.
        for (const char* item : {"pump.speed", "Pump.Temp", "Pump.Flow", "Fan.Speed"})
            m_Server.SetItem(QString::fromLatin1(item), OpcVariant::Real(VT_R8, 1));
        AddUnit(6, QStringLiteral("A"), QStringLiteral("localhost"), QStringLiteral("Sim.Gen.1"), 1);
        AddUnit(6, QStringLiteral("B"), QStringLiteral("localhost"), QStringLiteral("Sim.Gen.1"), 1);
        for (IOnlineUnit* unit : Units().GetUnitsOfType(6))
            m_Units.push_back(dynamic_cast<COpcDA_Unit*>(unit));
    }
    QTreeWidget* List(QWidget* d) { return Item<QTreeWidget>(d, COPCGenericDlg::IDC_LIST); }
    // "tag|enabled|unit text" of the configuration's lines, entries separated by "/".
    QString Config() const {
        QStringList entries;
        for (const OpcGenericEntry& entry : m_Config) {
            QStringList lines;
            for (const OpcGenericLine& line : entry.Lines)
                lines << QStringLiteral("%1|%2|%3")
                             .arg(line.Tag)
                             .arg(int(line.Enabled))
                             .arg(UnitToText(line.Unit));
            entries << (entry.Unit == m_Units[0] ? QStringLiteral("A:") : QStringLiteral("B:")) +
                           lines.join(',');
        }
        return entries.join(QLatin1Char('/'));
    }
    void Select(QTreeWidget* list, int row) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 120, rect.center().y()));
    }

    // The program's own simulated server behind a unit with a connection delay of a second
    // unless told.
    COpcDA_Unit* AddSimulatedUnit(int delaySec = 1) {
        SimulatedOpcDaServer::Default();
        opcdatest::WriteDaCfg(m_ProgramFolder.path(),
                              {{QStringLiteral("ConnectionToutSec"), QString::number(delaySec)},
                               {QStringLiteral("InitDelaySec"), QStringLiteral("0")}});
        AddUnit(6, QStringLiteral("Sim"), QStringLiteral("localhost"), kSimulatedOpcDaProgId, 1);
        return dynamic_cast<COpcDA_Unit*>(Units().FindUnitByName(QStringLiteral("Sim")));
    }

    // Every header beside its box and every text of the rows whole in its column.
    static void ExpectHeadersAndTextsFit(QTreeWidget* list) {
        QHeaderView* header = list->header();
        const QStyle* style = header->style();
        QStyleOptionButton box;
        box.initFrom(header);
        const int indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, header).width();
        const int headerMargins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics headerFont(header->font());
        for (int column = 0; column < list->columnCount(); ++column) {
            const QString title = list->headerItem()->text(column);
            const int boxRoom = column == 0 ? indicator + 6 : 0;
            EXPECT_GE(header->sectionSize(column),
                      boxRoom + headerFont.horizontalAdvance(title) + headerMargins)
                << title.toStdString();
        }
        const int itemMargins =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            for (int column = 1; column < list->columnCount(); ++column) {
                const QString text = list->topLevelItem(row)->text(column);
                EXPECT_GE(list->columnWidth(column),
                          list->fontMetrics().horizontalAdvance(text) + itemMargins)
                    << row << " " << text.toStdString();
            }
    }

    SimulatedOpcDaServer m_Server;
    std::vector<IReadableOPCUnit*> m_Units;
    OpcGenericConfig m_Config;
};

TEST_F(OpcGenericDlgTest, ReadingGivesEveryItemSortedUntickedAndWithoutUnit) {
    m_Config.push_back({m_Units[1], {{QStringLiteral("Old.Tag"), true}}});
    COPCGenericDlg dlg(&m_Config, m_Units, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        // An earlier configuration is not shown at the start.
        EXPECT_EQ(List(&d)->topLevelItemCount(), 0);
        EXPECT_EQ(Item<QLineEdit>(&d, COPCGenericDlg::IDC_FILTER)->text(), QStringLiteral(".*"));
        EXPECT_TRUE(Item<QPushButton>(&d, COPCGenericDlg::IDC_ADD_TAG)->isVisible());
        EXPECT_EQ(Item<QComboBox>(&d, COPCGenericDlg::IDC_UNIT_COMBO)->count(), 20);
        Click(&d, COPCGenericDlg::IDC_READ);
        SaveArtefact(&d, QStringLiteral("opc_generic_dialog_read"));
        // Unselected rows are striped, the first in the light yellow; each row has its box.
        QTreeWidget* list = List(&d);
        list->clearSelection();
        const QImage picture = list->viewport()->grab().toImage();
        const QRect first = list->visualItemRect(list->topLevelItem(0));
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        const int x = list->columnViewportPosition(2) + 150;
        EXPECT_EQ(picture.pixelColor(x, first.center().y()), g_FixedGdiSet.clrLightYellow);
        EXPECT_EQ(picture.pixelColor(x, second.center().y()), g_FixedGdiSet.clrWhite);
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(Config().toStdString(), "A:Fan.Speed|0|,Pump.Flow|0|,Pump.Temp|0|,pump.speed|0|/"
                                      "B:Fan.Speed|0|,Pump.Flow|0|,Pump.Temp|0|,pump.speed|0|");
    // The rows: no text, the unit's identity, the item, no unit.
    auto* row = List(&dlg)->topLevelItem(5);
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row->text(1), QStringLiteral("localhost - Sim.Gen.1"));
    EXPECT_EQ(row->text(2), QStringLiteral("Pump.Flow"));
}

// Each column is as wide as its header and its texts: "Enabled" beside the header's box, and
// the identity of the server the rows come from.
TEST_F(OpcGenericDlgTest, EveryHeaderAndTextFitsItsColumn) {
    COPCGenericDlg dlg(&m_Config, m_Units, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        Click(&d, COPCGenericDlg::IDC_READ);
        QTreeWidget* list = List(&d);
        ASSERT_GT(list->topLevelItemCount(), 0);
        SaveArtefact(&d, QStringLiteral("opc_generic_dialog_columns"));
        ExpectHeadersAndTextsFit(list);
        modaltest::PressOk(&d);
    });
}

// A long configuration whose widest tag and unit lie far below the rows in view.
TEST_F(OpcGenericDlgTest, TheWidestTextsFarDownALongListFitTheirColumns) {
    OpcGenericEntry entry{m_Units[1], {}};
    for (int i = 0; i < 5000; ++i)
        entry.Lines.push_back({QStringLiteral("Plant.Line%1.Value").arg(i % 10), i % 2 == 0, k220::UnitNone});
    entry.Lines[4200].Tag = QStringLiteral("Plant.Line4200.Gearbox.Intermediate.Shaft.Temperature.Value");
    entry.Lines[4300].Unit = k220::UnitMmPerS;
    m_Config.push_back(std::move(entry));
    COPCGenericDlg dlg(&m_Config, m_Units, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        d.FillList();
        QTreeWidget* list = List(&d);
        ASSERT_EQ(list->topLevelItemCount(), 5000);
        list->scrollToItem(list->topLevelItem(4200));
        SaveArtefact(&d, QStringLiteral("opc_generic_dialog_long_list"));
        ExpectHeadersAndTextsFit(list);
        modaltest::PressOk(&d);
    });
}

TEST_F(OpcGenericDlgTest, AFilterMatchesWholeItemIdsAndAServerThatCannotBeReadIsReported) {
    AddUnit(6, QStringLiteral("Missing"), QStringLiteral("localhost"), QStringLiteral("Sim.Nowhere.1"), 1);
    m_Units.push_back(dynamic_cast<COpcDA_Unit*>(Units().FindUnitByName(QStringLiteral("Missing"))));
    COPCGenericDlg dlg(&m_Config, {m_Units[0], m_Units[2]}, 0);
    modaltest::BoxSeen box;
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        EXPECT_FALSE(Item<QPushButton>(&d, COPCGenericDlg::IDC_ADD_TAG)->isVisible());
        Item<QLineEdit>(&d, COPCGenericDlg::IDC_FILTER)->setText(QStringLiteral("Pump\\..*"));
        modaltest::AnswerNextBox(box, &d);
        Click(&d, COPCGenericDlg::IDC_READ);
        modaltest::PressOk(&d);
    });
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Can't read measurements from OPC2 localhost - Sim.Nowhere.1\r\nError:")))
        << box.text.toStdString();
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(Config().toStdString(), "A:Pump.Flow|0|,Pump.Temp|0|");
}

// The server built into the programs answers the read with its items, as the collector reads
// them; a read that finds no item says so rather than leave an empty list.
TEST_F(OpcGenericDlgTest, TheBuiltInServerListsItsItemsAndAReadThatFindsNoneSaysSo) {
    AddUnit(6, QStringLiteral("Built-in"), QStringLiteral("localhost"), kSimulatedOpcDaProgId, 1);
    auto* builtIn = dynamic_cast<COpcDA_Unit*>(Units().FindUnitByName(QStringLiteral("Built-in")));
    ASSERT_NE(builtIn, nullptr);
    QStringList rows;
    {
        COPCGenericDlg dlg(&m_Config, {builtIn}, 1);
        modaltest::BoxSeen box;
        modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
            modaltest::AnswerNextBox(box, &d);
            Click(&d, COPCGenericDlg::IDC_READ);
            for (int row = 0; row < List(&d)->topLevelItemCount(); ++row)
                rows << List(&d)->topLevelItem(row)->text(2);
            SaveArtefact(&d, QStringLiteral("opc_generic_dialog_built_in_server"));
            modaltest::PressOk(&d);
        });
        EXPECT_FALSE(box.shown) << box.text.toStdString();
    }
    std::vector<QString> ids = SimulatedOpcDaServer::Default().GetItemIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(rows, QStringList(ids.begin(), ids.end()));
    EXPECT_TRUE(rows.contains(QStringLiteral("Simulated.Sine")));

    COPCGenericDlg dlg(&m_Config, {m_Units[0], builtIn}, 1);
    modaltest::BoxSeen box;
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        Item<QLineEdit>(&d, COPCGenericDlg::IDC_FILTER)->setText(QStringLiteral("Pump\\..*"));
        modaltest::AnswerNextBox(box, &d);
        Click(&d, COPCGenericDlg::IDC_READ);
        EXPECT_EQ(List(&d)->topLevelItemCount(), 2);
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(box.text.toStdString(), "No item matches the filter 'Pump\\..*' on:\r\nOPC2 localhost - " +
                                          kSimulatedOpcDaProgId.toStdString());
    EXPECT_EQ(box.caption, QStringLiteral("Info"));
}

TEST_F(OpcGenericDlgTest, TicksAndUnitsOfTheRowsGoToTheirLines) {
    COPCGenericDlg dlg(&m_Config, {m_Units[0]}, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        Click(&d, COPCGenericDlg::IDC_READ);
        QTreeWidget* list = List(&d);
        auto* unitCheck = Item<QCheckBox>(&d, COPCGenericDlg::IDC_UNIT_CHECK);
        auto* combo = Item<QComboBox>(&d, COPCGenericDlg::IDC_UNIT_COMBO);
        // Row 0: ticked, then given a typed unit, which it takes when it is left.
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(m_Config[0].Lines[0].Enabled);
        Select(list, 0);
        EXPECT_FALSE(unitCheck->isChecked());
        EXPECT_FALSE(combo->isEnabled());
        modaltest::ClickIndicator(unitCheck);
        EXPECT_TRUE(combo->isEnabled());
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("MM/S"));
        Select(list, 1);
        EXPECT_EQ(UnitToText(m_Config[0].Lines[0].Unit), QStringLiteral("mm/s"));
        EXPECT_EQ(m_Config[0].Lines[0].Unit.unit, 5);
        EXPECT_EQ(m_Config[0].Lines[0].Unit.prefix, 5);
        EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("mm/s"));
        // Row 1 had no unit: the unit box is cleared. A free text is kept as typed.
        EXPECT_FALSE(unitCheck->isChecked());
        modaltest::ClickIndicator(unitCheck);
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("bar"));
        Select(list, 0);
        EXPECT_EQ(m_Config[0].Lines[1].Unit.unit, 1);
        EXPECT_EQ(UnitToText(m_Config[0].Lines[1].Unit), QStringLiteral("bar"));
        // Back on row 0, its unit shows; a standard unit picked applies at once.
        EXPECT_TRUE(unitCheck->isChecked());
        EXPECT_EQ(combo->currentText(), QStringLiteral("mm/s"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        EXPECT_EQ(m_Config[0].Lines[0].Unit.unit, 13);
        // Row 2 is not selected: ticking it with the unit box clear also resets its unit.
        m_Config[0].Lines[2].Unit = k220::UnitHz;
        modaltest::ClickIndicator(unitCheck);
        EXPECT_FALSE(unitCheck->isChecked());
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(m_Config[0].Lines[2].Enabled);
        EXPECT_EQ(m_Config[0].Lines[2].Unit.unit, 0);
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(Config().toStdString(), "A:Fan.Speed|1|Hz,Pump.Flow|0|bar,Pump.Temp|1|,pump.speed|0|");
}

TEST_F(OpcGenericDlgTest, AddTagGoesToTheFirstUnitOfTheChosenIdentity) {
    COPCGenericDlg dlg(&m_Config, m_Units, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        for (const char* tag : {"Hand.One", "Hand.Two"}) {
            QString prompt;
            modaltest::ModalSteps steps({[&](QWidget* modal) {
                                             prompt = modal->windowTitle();
                                             auto* combo = modal->findChild<QComboBox*>();
                                             ASSERT_EQ(combo->count(), 2);
                                             combo->setCurrentIndex(1);
                                             modaltest::PressOk(modal);
                                         },
                                         [&](QWidget* modal) {
                                             modal->findChild<QLineEdit*>()->setText(
                                                 QString::fromLatin1(tag));
                                             modaltest::PressOk(modal);
                                         }},
                                        &d);
            Click(&d, COPCGenericDlg::IDC_ADD_TAG);
            EXPECT_EQ(steps.done, 2u);
            EXPECT_EQ(prompt, QStringLiteral("Select server"));
        }
        EXPECT_EQ(List(&d)->topLevelItemCount(), 2);
        EXPECT_EQ(List(&d)->topLevelItem(1)->checkState(0), Qt::Checked);
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(Config().toStdString(), "A:Hand.One|1|,Hand.Two|1|");
}

TEST_F(OpcGenericDlgTest, AddTagWithoutUnitsEndsTheDialog) {
    COPCGenericDlg dlg(&m_Config, {}, 1);
    modaltest::BoxSeen box;
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        modaltest::AnswerNextBox(box, &d);
        Click(&d, COPCGenericDlg::IDC_ADD_TAG);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(box.text, QStringLiteral("No OPC Servers defined"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(OpcGenericDlgTest, ASavedSetupLoadsBackAsTheSameConfiguration) {
    // A unit of another identity keeps its own entry.
    SimulatedOpcDaServer other;
    other.RegisterAs(QStringLiteral("Sim.Gen.2"), QStringLiteral("localhost"));
    other.SetItem(QStringLiteral("Other.Level"), OpcVariant::Real(VT_R8, 1));
    Units().FindUnitByName(QStringLiteral("B"))->SetTypeParams(opctreetest::OpcDaTypeParams("Sim.Gen.2", 1));
    const QString path = m_ProgramFolder.file(QStringLiteral("setup.opc"));
    COPCGenericDlg dlg(&m_Config, m_Units, 1);
    QString saved;
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        Click(&d, COPCGenericDlg::IDC_READ);
        List(&d)->topLevelItem(1)->setCheckState(0, Qt::Checked);
        ASSERT_EQ(m_Config[1].Lines.size(), 1u);
        m_Config[1].Lines[0].Unit = ParseUnitText(QStringLiteral("bar"));
        saved = Config();
        modaltest::ModalSteps save({[&](QWidget* modal) { AnswerFileDialog(modal, path); }}, &d);
        Click(&d, COPCGenericDlg::IDC_SAVE);
        ASSERT_TRUE(QFileInfo::exists(path));
        Click(&d, COPCGenericDlg::IDC_READ);
        EXPECT_NE(Config(), saved);
        modaltest::ModalSteps load({[&](QWidget* modal) { AnswerFileDialog(modal, path); }}, &d);
        Click(&d, COPCGenericDlg::IDC_LOAD);
        EXPECT_EQ(List(&d)->topLevelItem(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(List(&d)->topLevelItem(4)->text(3), QStringLiteral("bar"));
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(Config(), saved);
}

// The units dialog puts its configuration back when the generic dialog is cancelled.
TEST_F(OpcGenericDlgTest, CancelAfterAReadRestoresTheEarlierConfiguration) {
    COPCDAInstrumentsDlg units(m_Db.get(), nullptr, 6, QStringLiteral("units"));
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(units, [&](COPCDAInstrumentsDlg& d) {
        d.GetGenericConfig().push_back({m_Units[0], {{QStringLiteral("Kept.Tag"), true, k220::UnitHz}}});
        modaltest::ModalSteps steps({[&](QWidget* modal) {
                                        Click(modal, COPCGenericDlg::IDC_READ);
                                        EXPECT_EQ(d.GetGenericConfig().size(), 2u);
                                        Click(modal, IDCANCEL);
                                    }},
                                    &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_READ_OPC);
        ASSERT_EQ(d.GetGenericConfig().size(), 1u);
        EXPECT_EQ(d.GetGenericConfig()[0].Lines.size(), 1u);
        EXPECT_EQ(d.GetGenericConfig()[0].Lines[0].Tag, QStringLiteral("Kept.Tag"));
    });
}

} // namespace

namespace {

// The program's own simulated server behind a unit with a connection delay, as units have by
// default: while it is read the dialog goes on painting, and the first click on Read shows
// the server's items, each row striped.
TEST_F(OpcGenericDlgTest, TheFirstReadShowsTheSimulatedServersItemsWhileTheDialogPaints) {
    COpcDA_Unit* unit = AddSimulatedUnit();
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        QTreeWidget* list = List(&d);
        bool clickReturned = false;
        bool paintedDuringRead = false;
        QTimer::singleShot(300, &d, [&] {
            paintedDuringRead = !clickReturned;
            SaveArtefact(&d, QStringLiteral("opc_generic_dialog_reading"));
        });
        Click(&d, COPCGenericDlg::IDC_READ);
        clickReturned = true;
        EXPECT_TRUE(paintedDuringRead);
        ASSERT_EQ(list->topLevelItemCount(), 5);
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Simulated.Counter"));
        QApplication::processEvents();
        SaveArtefact(&d, QStringLiteral("opc_generic_dialog_first_read"));
        list->clearSelection();
        const QImage picture = list->viewport()->grab().toImage();
        const int x = list->columnViewportPosition(2) + list->columnWidth(2) - 4;
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(picture.pixelColor(x, list->visualItemRect(list->topLevelItem(row)).center().y()),
                      row % 2 == 0 ? g_FixedGdiSet.clrLightYellow : g_FixedGdiSet.clrWhite)
                << row;
        modaltest::PressOk(&d);
    });
}

// The dark pixels of the widget's picture inside the rectangle.
int DarkPixels(const QImage& picture, const QRect& rect) {
    int dark = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            dark += picture.valid(x, y) && picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    return dark;
}

// While the unit is read (its connection delay), the line under the list says which server is
// read; the line goes with the read.
TEST_F(OpcGenericDlgTest, AReadSaysWhichServerItReadsWhileItWaits) {
    COpcDA_Unit* unit = AddSimulatedUnit();
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        QLabel* status = Item<QLabel>(&d, COPCGenericDlg::IDC_READ_STATUS);
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->isVisible());
        const QRect line = status->geometry();
        QString during;
        int darkDuring = -1;
        QTimer::singleShot(300, &d, [&] {
            during = status->isVisible() ? status->text() : QString();
            SaveArtefact(&d, QStringLiteral("opc_generic_dialog_read_status"));
            darkDuring = DarkPixels(d.grab().toImage(), line);
        });
        Click(&d, COPCGenericDlg::IDC_READ);
        EXPECT_EQ(during, QStringLiteral("Reading OPC1 ") + unit->GetSourceText() + QStringLiteral("..."));
        EXPECT_GT(darkDuring, 20);
        EXPECT_FALSE(status->isVisible());
        EXPECT_EQ(DarkPixels(d.grab().toImage(), line), 0);
        modaltest::PressOk(&d);
    });
}

// A read whose rows are wider than the first widths (the simulated server's long identity):
// every column still ends inside the list, the "Unit" header whole at its right end.
TEST_F(OpcGenericDlgTest, TheUnitColumnStaysInTheListOnceARead) {
    COpcDA_Unit* unit = AddSimulatedUnit();
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        Click(&d, COPCGenericDlg::IDC_READ);
        QTreeWidget* list = List(&d);
        ASSERT_EQ(list->topLevelItemCount(), 5);
        QApplication::processEvents();
        SaveArtefact(&d, QStringLiteral("opc_generic_dialog_unit_column"));
        ExpectHeadersAndTextsFit(list);
        QHeaderView* header = list->header();
        const int unitEnd = header->sectionViewportPosition(3) + header->sectionSize(3);
        EXPECT_LE(unitEnd, list->viewport()->width());
        // The centred label's last pixel columns, drawn in the header.
        const int title = header->fontMetrics().horizontalAdvance(list->headerItem()->text(3));
        const int titleEnd = header->sectionViewportPosition(3) + (header->sectionSize(3) + title) / 2;
        EXPECT_GT(DarkPixels(header->grab().toImage(), QRect(titleEnd - 4, 0, 4, header->height())), 0);
        modaltest::PressOk(&d);
    });
}

// What the window system shows of the window: its backing store, not a fresh paint.
QImage OnScreen(QWidget* window) {
    return window->screen()->grabWindow(window->winId()).toImage();
}

// The rows a read fills are on screen at once: with the pointer left on Read (no move over the
// list), once the events the read left are handled, the list's first row shows its stripe and
// the item's text.
TEST_F(OpcGenericDlgTest, TheRowsOfAReadAreOnScreenWithoutThePointerMoving) {
    COpcDA_Unit* unit = AddSimulatedUnit();
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    modaltest::RunModalSteps<COPCGenericDlg>(dlg, [&](COPCGenericDlg& d) {
        QTreeWidget* list = List(&d);
        QTest::qWait(50);
        Click(&d, COPCGenericDlg::IDC_READ);
        ASSERT_EQ(list->topLevelItemCount(), 5);
        QTest::qWait(100);
        const QImage shown = OnScreen(&d);
        shown.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/opc_generic_dialog_read_on_screen.png"));
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        const auto at = [&](int x, int y) {
            return shown.pixelColor(list->viewport()->mapTo(&d, QPoint(x, y)));
        };
        // The stripe at the end of the item's column, past its text.
        const int end = list->columnViewportPosition(2) + list->columnWidth(2) - 4;
        EXPECT_EQ(at(end, row.center().y()), g_FixedGdiSet.clrLightYellow);
        // The item's text: dark pixels in the row's part of the column.
        const QString text = list->topLevelItem(0)->text(2);
        const int textEnd = list->columnViewportPosition(2) + list->fontMetrics().horizontalAdvance(text) + 8;
        int dark = 0;
        for (int x = list->columnViewportPosition(2); x < textEnd; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                dark += at(x, y).lightness() < 100 ? 1 : 0;
        EXPECT_GT(dark, 10) << text.toStdString();
        modaltest::PressOk(&d);
    });
}

// The child of the case below, on the X server: the dialog with the simulated unit, the
// buttons' places on the screen written out, then after the clicks what became of the read.
TEST_F(OpcGenericDlgTest, ClicksDuringAReadChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ClicksDuringAReadAreDroppedOnARealXServer";
    // A read of two seconds: room for the click amid it on a busy machine.
    COpcDA_Unit* unit = AddSimulatedUnit(2);
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    int fills = 0;
    bool visibleAtEnd = false;
    QTimer::singleShot(500, &dlg, [&] {
        QTreeWidget* list = List(&dlg);
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &dlg, [&] { ++fills; });
        for (int id : {int(COPCGenericDlg::IDC_READ), int(IDCANCEL)}) {
            QWidget* button = dlg.GetDlgItem(id);
            const QPoint at = button->mapToGlobal(button->rect().center());
            printf("button %d %d %d\n", id, at.x(), at.y());
        }
        fflush(stdout);
    });
    // The read waits: its status shows and it holds the closes.
    const testsupport::SayWaiting waiting(
        [&] {
            const QWidget* status = dlg.GetDlgItem(COPCGenericDlg::IDC_READ_STATUS);
            return status && status->isVisible() && platform::CloseHold::Active();
        },
        &dlg);
    // Long after the read and a second one the click could have started.
    QTimer::singleShot(5000, &dlg, [&] {
        visibleAtEnd = dlg.isVisible();
        QTreeWidget* list = List(&dlg);
        const QImage shown = dlg.screen()->grabWindow(0).toImage();
        shown.save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
        if (list->topLevelItemCount() > 0) {
            // The first row's stripe past the item's text, as the X server shows it.
            const QRect row = list->visualItemRect(list->topLevelItem(0));
            const QPoint at = list->viewport()->mapToGlobal(
                QPoint(list->columnViewportPosition(2) + list->columnWidth(2) - 4, row.center().y()));
            printf("stripe %d\n", int(shown.pixelColor(at) == g_FixedGdiSet.clrLightYellow));
        }
        dlg.reject();
    });
    dlg.DoModal();
    printf("fills %d visible %d\n", fills, int(visibleAtEnd));
    fflush(stdout);
}

// A click made while a read runs is dropped, on a real X server with its real input: neither a
// second read (which empties the list the first one filled) nor the dialog's end follows it.
TEST_F(OpcGenericDlgTest, ClicksDuringAReadAreDroppedOnARealXServer) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::XvfbServer::Installed() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Start(QStringLiteral("1024x768x24")).isEmpty()) << "Xvfb gave no display";
    QProcessEnvironment env = xvfb.ChildEnvironment();
    env.insert(QStringLiteral("ORVEX_TEST_ON_X"), QStringLiteral("1"));
    const auto xdo = [&](const QStringList& args) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(xdotool, args);
        tool.waitForFinished(5000);
    };
    struct Case {
        const char* name;
        int clickedDuringRead;
    };
    for (const Case c : {Case{"read", int(COPCGenericDlg::IDC_READ)}, Case{"cancel", int(IDCANCEL)}}) {
        SCOPED_TRACE(c.name);
        const QString picture =
            QStringLiteral(ORVEX_ARTEFACT_DIR "/opc_generic_dialog_click_during_read_%1.png").arg(c.name);
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        env.insert(QStringLiteral("ORVEX_TEST_PICTURE"), picture);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OpcGenericDlgTest.ClicksDuringAReadChild")});
        ASSERT_TRUE(child.waitForStarted(5000));
        std::map<int, QStringList> buttons;
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (buttons.size() < 2 && waited.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(200);
            while (child.canReadLine()) {
                const QString line = QString::fromLatin1(child.readLine()).trimmed();
                out += line.toLatin1() + '\n';
                const QStringList parts = line.split(' ');
                if (parts.size() == 4 && parts[0] == QStringLiteral("button"))
                    buttons[parts[1].toInt()] = {parts[2], parts[3]};
            }
        }
        ASSERT_EQ(buttons.size(), 2u) << out.constData();
        const QStringList read = buttons[COPCGenericDlg::IDC_READ];
        const QStringList during = buttons[c.clickedDuringRead];
        // Read starts a read of two seconds (the unit's connection delay); the click comes amid it.
        xdo({QStringLiteral("mousemove"), read[0], read[1], QStringLiteral("click"), QStringLiteral("1")});
        bool readWaits = false;
        waited.restart();
        while (!readWaits && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(200);
            while (child.canReadLine()) {
                const QByteArray line = child.readLine();
                out += line;
                readWaits = readWaits || line.startsWith("waiting ");
            }
        }
        ASSERT_TRUE(readWaits) << "the read did not begin\n" << out.constData();
        xdo({QStringLiteral("mousemove"), during[0], during[1], QStringLiteral("click"),
             QStringLiteral("1")});
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("fills 1 visible 1")) << out.constData();
        EXPECT_TRUE(out.contains("stripe 1")) << out.constData();
    }
}

// Calls the function at each show and hide of the widget it watches.
class ShowHideWatch final : public QObject {
public:
    explicit ShowHideWatch(std::function<void(bool shown)> changed) : m_changed(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_changed(event->type() == QEvent::Show);
        return false;
    }

private:
    std::function<void(bool)> m_changed;
};

// The child of the case below: the dialog with a read behind a connection delay of a minute, the
// Read button's and the close box's places written out, then whether the read ended (its status
// line gone) in the dialog still shown, and how long the dialog took.
TEST_F(OpcGenericDlgTest, ClosingDuringAReadChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ClosingDuringAReadClosesAfterTheRead";
    COpcDA_Unit* unit = AddSimulatedUnit(60);
    ASSERT_NE(unit, nullptr);
    COPCGenericDlg dlg(&m_Config, {unit}, 1);
    int visibleAtEnd = -1;
    bool reading = false;
    ShowHideWatch status([&](bool shown) {
        if (shown) {
            reading = true;
        } else if (reading && visibleAtEnd < 0) {
            visibleAtEnd = int(dlg.isVisible());
            dlg.grab().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
        }
    });
    QTimer::singleShot(500, &dlg, [&] {
        dlg.GetDlgItem(COPCGenericDlg::IDC_READ_STATUS)->installEventFilter(&status);
        if (!QTest::qWaitFor([&] { return !testsupport::CloseBoxOf(&dlg).isNull(); }, 10000))
            dlg.reject();
        QWidget* read = dlg.GetDlgItem(COPCGenericDlg::IDC_READ);
        const QPoint at = read->mapToGlobal(read->rect().center());
        const QPoint box = testsupport::CloseBoxOf(&dlg);
        printf("read %d %d\nbutton %d %d\n", at.x(), at.y(), box.x(), box.y());
        fflush(stdout);
    });
    const testsupport::SayWaiting waiting(
        [&] { return reading && platform::CloseHold::Active() && QApplication::activeWindow() == &dlg; },
        &dlg);
    // A close that never came ends the dialog too.
    QTimer::singleShot(90000, &dlg, [&] { dlg.reject(); });
    QElapsedTimer timer;
    timer.start();
    const int result = dlg.DoModal();
    printf("visible at the end %d result %d within %d\n", visibleAtEnd, result, int(timer.elapsed() < 8000));
    fflush(stdout);
}

// The dialog's close box or Alt+F4 during a read, on a real X server with a window manager: the
// close cuts the read's connection delay short as a termination does, the read ends in the
// dialog still shown, and the dialog closes after it, within seconds of the close.
TEST_F(OpcGenericDlgTest, ClosingDuringAReadClosesAfterTheRead) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    for (const bool closeBox : {true, false}) {
        const QString name = closeBox ? QStringLiteral("close_box") : QStringLiteral("alt_f4");
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"),
            QStringLiteral("OpcGenericDlgTest.ClosingDuringAReadChild"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/opc_generic_dialog_closed_during_read_%1.png").arg(name));
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        const QByteArray& out = child.out;
        const qsizetype at = out.indexOf("read ");
        ASSERT_GE(at, 0) << out.constData();
        const QList<QByteArray> read = out.mid(at + 5, out.indexOf('\n', at) - at - 5).split(' ');
        ASSERT_EQ(read.size(), 2) << out.constData();
        ASSERT_TRUE(child.xvfb.Click(xdotool, QPoint(read[0].toInt(), read[1].toInt())));
        // Amid the read's connection delay.
        const quint64 dialog = child.WaitUntilWaiting();
        ASSERT_NE(dialog, 0u) << "the read did not wait\n" << out.constData();
        ASSERT_TRUE(child.Close(xdotool, closeBox, dialog)) << out.constData();
        EXPECT_TRUE(child.EndedWell()) << out.constData();
        EXPECT_TRUE(
            out.contains(QStringLiteral("visible at the end 1 result %1 within 1").arg(IDCANCEL).toLatin1()))
            << out.constData();
    }
}

} // namespace
