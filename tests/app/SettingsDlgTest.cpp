// The program settings dialog on a cfg.ini of its own: the tab frame, OK and Cancel with what
// they write, the remembered tab, the language-file buttons, and the online, special and
// unit pages edited through their rows.
#include "SettingsDlgTestSupport.h"

#include "app/settings/SettingsOnlinePages.h"
#include "app/settings/SettingsUnitDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StrSection.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrUnits.h"
#include "support/RecordingShellLauncher.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

using namespace settingstest;
using namespace platform::ui;

namespace {

QStringList TabLabels(GlobalSettingsDlg& dlg) {
    QStringList labels;
    for (int i = 0; i < dlg.GetTabCtrl()->count(); ++i)
        labels << dlg.GetTabCtrl()->tabText(i);
    return labels;
}

QString UnitText(const k220::PhysicalUnit& unit) {
    return UnitToText(unit);
}

// The catalogue's sections, registered once in the process.
void RegisterSections() {
    std::vector<CStrSection*> sections;
    g_strManager.GetSections(sections);
    if (sections.empty())
        g_strManager.RegisterAllSections();
}

} // namespace

TEST(SettingsDlgTest, FrameTextsTabsAndTheHiddenButtons) {
    for (const int32_t special : {0, 1}) {
        SettingsFolder folder({"[Special]", QStringLiteral("ShowOptions=%1").arg(special)});
        QStringList labels;
        RunDialog([&](GlobalSettingsDlg& dlg) {
            EXPECT_EQ(dlg.windowTitle(), "Global Settings");
            EXPECT_EQ(Button(&dlg, 1459)->text(), "OK");
            EXPECT_EQ(Button(&dlg, 1460)->text(), "Cancel");
            for (const int id : {1515, 1517, 1526, 1527, 1529, 1532})
                EXPECT_FALSE(Button(&dlg, id)->isVisible()) << id;
            labels = TabLabels(dlg);
            if (special)
                SaveGrab(&dlg, QStringLiteral("settings-dialog.png"));
            ClickCancel(dlg);
        });
        // The graph, skin and route pages come from their own builds; these keep their order.
        EXPECT_EQ(labels.indexOf("Unit"), labels.indexOf("General") + 1 + labels.count("All Graphs") +
                                              labels.count("Static Graphs") + labels.count("Dynamic Graphs"));
        EXPECT_EQ(labels.indexOf("Online") + 1, labels.indexOf("Email"));
        EXPECT_EQ(labels.contains("Special"), special == 1);
        if (special) {
            EXPECT_EQ(labels.back(), "Special");
        }
    }
}

TEST(SettingsDlgTest, CancelWritesNothingAndTheTabIsRemembered) {
    SettingsFolder folder({"[Kx]", "Transfer=600", "[Online]", "AutoResfresh=1"});
    g_UserGlobalSettings.Save();
    const QByteArray before = folder.Bytes();
    const int32_t transfer = g_UserGlobalSettings.Transfer;
    int onlineIndex = -1;
    EXPECT_EQ(RunDialog([&](GlobalSettingsDlg& dlg) {
                  ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Online);
                  onlineIndex = dlg.GetTabCtrl()->currentIndex();
                  Type(page->m_pGrid, page->FindRow<CEditIntProperty>("Data Transfer [s]"), "900");
                  Choose(page->m_pGrid, page->FindRow<CComboTextDataProperty>("Auto Refresh"), "No");
                  ClickCancel(dlg);
              }),
              IDCANCEL);
    EXPECT_EQ(folder.Bytes(), before);
    EXPECT_EQ(g_UserGlobalSettings.Transfer, transfer);
    EXPECT_EQ(g_UserGlobalSettings.AutoResfresh, 1);
    RunDialog([&](GlobalSettingsDlg& dlg) {
        EXPECT_EQ(dlg.GetTabCtrl()->currentIndex(), onlineIndex);
        ClickOk(dlg);
    });
    EXPECT_EQ(folder.Ini("Kx", "Transfer"), "600");
}

TEST(SettingsDlgTest, TwoRowsOfOneLabelReadTheFirst) {
    SettingsFolder folder({"[Online]", "AutoResfresh=1", "TrexoTriggerCompat=0"});
    // A language file that gives two rows of the online page one label.
    const QString lng = GetLanguageFolder() + "/same.lng";
    ASSERT_TRUE(testsupport::WriteBytes(lng, "[GlobalSettings]\r\nTxxxTrigCompat=Auto Refresh\r\n"));
    RegisterSections();
    g_strManager.LoadLanguageFile(lng);
    ASSERT_EQ(g_strGlobalSettings.TxxxTrigCompat, "Auto Refresh");
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Online);
        Choose(page->m_pGrid, page->FindRow<CComboTextDataProperty>("Auto Refresh"), "No");
        ClickOk(dlg);
    });
    EXPECT_EQ(g_UserGlobalSettings.AutoResfresh, 0);
    EXPECT_EQ(g_UserGlobalSettings.TrexoTriggerCompat, 0);
    g_strManager.LoadLanguageFile(QString());
}

TEST(SettingsDlgTest, LanguageFileButtons) {
    SettingsFolder folder;
    RegisterSections();
    testsupport::RecordingShellLauncher launcher;
    const QString lng = GetLanguageFolder();
    ASSERT_TRUE(testsupport::WriteBytes(lng + "/cz.lng", "[Common]\r\nOK=Dobre\r\n"));
    ASSERT_TRUE(testsupport::WriteBytes(lng + "/de.lng", "[Common]\r\nOK=Gut\r\n"));
    g_UserGlobalSettings.Save();
    RunDialog([&](GlobalSettingsDlg& dlg) {
        // Missing eng.lng: made with every registered key.
        Button(&dlg, 1515)->click();
        const QString eng = lng + "/eng.lng";
        // Untranslated texts are written with their "??" mark.
        EXPECT_EQ(platform::GetPrivateProfileString("Common", "Yes", "", eng), "??Yes");
        EXPECT_EQ(platform::GetPrivateProfileString("GlobalSettings", "GlobalSettings", "", eng),
                  "??Global Settings");
        // Every file completed, each keeping its own texts.
        Button(&dlg, 1529)->click();
        EXPECT_EQ(platform::GetPrivateProfileString("Common", "OK", "", lng + "/de.lng"), "Gut");
        EXPECT_EQ(platform::GetPrivateProfileString("Common", "Yes", "", lng + "/de.lng"), "??Yes");
        EXPECT_EQ(platform::GetPrivateProfileString("Common", "Cancel", "", lng + "/cz.lng"), "??Cancel");
        // The pair export from eng.lng and cz.lng.
        Button(&dlg, 1527)->click();
        const QString out = QString::fromUtf8(testsupport::ReadBytes(lng + "/outputfile.lng"));
        EXPECT_TRUE(out.contains("OK; Dobre; [OK]")) << out.left(400).toStdString();
        // The settings file through the shell.
        Button(&dlg, 1517)->click();
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].arguments, QStringList{GetCfgIniPath()});
        ClickCancel(dlg);
    });
    g_strManager.LoadLanguageFile(QString());
}

// --- online and special pages ---

TEST(SettingsDlgTest, OnlineIntervalsAndTheDerivedRefresh) {
    struct Case {
        int transfer, refresh, pause;
    };
    const Case cases[] = {{180, 90, 90},    {1799, 899, 899},    {1800, 600, 600}, {3599, 1199, 1199},
                          {3600, 900, 900}, {28800, 4800, 4800}, {1, 1, 10},       {12, 6, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(DerivedRefreshInterval(c.transfer), c.refresh) << c.transfer;

    SettingsFolder folder(
        {"[Online]", "LimitOnlineInt=1", "PauseRefresh=0", "[Kx]", "Transfer=10", "SetTime=3600"});
    // Limited: 20 refused, the stored 10 s shown and saved as the minimum.
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Online);
        auto* transfer = page->FindRow<CEditIntProperty>("Data Transfer [s]");
        EXPECT_EQ(transfer->m_value, 30);
        EXPECT_EQ(WarningOf([&] { Type(page->m_pGrid, transfer, "20"); }),
                  "Value must be between <30, 2000000>");
        EXPECT_EQ(transfer->m_value, 30);
        SaveGrab(page, QStringLiteral("settings-online.png"));
        ClickOk(dlg);
    });
    EXPECT_EQ(folder.Ini("Kx", "Transfer"), "30");
    EXPECT_EQ(folder.Ini("Online", "AutoRefreshInt"), "15");
    EXPECT_EQ(folder.Ini("Online", "PauseRefreshInt"), "15");
    EXPECT_EQ(folder.Ini("Online", "PauseRefresh"), "0");

    // Unlimited: every transfer of the table through the row.
    g_UserGlobalSettings.LimitOnlineInt = 0;
    for (const Case& c : cases) {
        RunDialog([&](GlobalSettingsDlg& dlg) {
            ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Online);
            Type(page->m_pGrid, page->FindRow<CEditIntProperty>("Data Transfer [s]"),
                 QString::number(c.transfer));
            ClickOk(dlg);
        });
        EXPECT_EQ(folder.Ini("Kx", "Transfer"), QString::number(c.transfer));
        EXPECT_EQ(folder.Ini("Online", "AutoRefreshInt"), QString::number(c.refresh)) << c.transfer;
        EXPECT_EQ(folder.Ini("Online", "PauseRefreshInt"), QString::number(c.pause)) << c.transfer;
        EXPECT_EQ(g_UserGlobalSettings.PauseRefresh, 0);
    }
}

TEST(SettingsDlgTest, SpecialPageOnlyWithItsSwitch) {
    {
        SettingsFolder folder({"[Special]", "ShowOptions=0"});
        const int32_t loaded = g_UserGlobalSettings.SetInstrumentWindowPos;
        RunDialog([&](GlobalSettingsDlg& dlg) {
            EXPECT_EQ(dlg.GetPage(SettingsPageId::Special), nullptr);
            ClickOk(dlg);
        });
        EXPECT_EQ(folder.Ini("Special", "SetInstrumentWindowPos"), "<none>");
        EXPECT_EQ(g_UserGlobalSettings.SetInstrumentWindowPos, loaded);
    }
    SettingsFolder folder({"[Special]", "ShowOptions=1", "SetInstrumentWindowPos=1"});
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Special);
        auto* row = page->FindRow<CComboTextDataProperty>("Set the positions of the route window");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(OptionsOf(page->m_pGrid, row), (QStringList{"Yes", "No"}));
        Choose(page->m_pGrid, row, "No");
        SaveGrab(page, QStringLiteral("settings-special.png"));
        ClickOk(dlg);
    });
    EXPECT_EQ(folder.Ini("Special", "SetInstrumentWindowPos"), "0");
}

// --- units page ---

TEST(SettingsDlgTest, UnitSystemChangeAsksRebuildsAndRestores) {
    SettingsFolder folder;
    ASSERT_EQ(g_UserGlobalSettings.UnitsSystem, 0);
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Units);
        IPropertyGridCtrl* grid = page->m_pGrid;
        auto system = [&] { return page->FindRow<CComboTextDataProperty>("Unit System"); };
        EXPECT_EQ(OptionsOf(grid, system()), (QStringList{"Both", "Metric", "Imperial"}));
        SaveGrab(page, QStringLiteral("settings-unit.png"));

        // No: the choice goes back, nothing else changes.
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, &dlg, QMessageBox::No);
        Choose(grid, system(), "Imperial");
        Settle();
        EXPECT_EQ(seen.text, "Changing the Unit system will affect following quantities:\n\n"
                             "Velocity, Displacement, Linear Speed\nDo you really want to make this change?");
        EXPECT_EQ(seen.caption, "Confirm");
        EXPECT_EQ(system()->GetValue(), 0);
        EXPECT_EQ(g_UserGlobalSettings.UnitsSystem, 0);

        // Yes: imperial vibration units at once, the rows rebuilt with them.
        modaltest::AnswerNextBox(seen, &dlg, QMessageBox::Yes);
        Choose(grid, system(), "Imperial");
        Settle();
        EXPECT_EQ(g_UserGlobalSettings.UnitsSystem, 1);
        EXPECT_TRUE(k220::UnitsEqual(g_UserGlobalSettings.Velocity, k220::UnitIps));
        EXPECT_TRUE(k220::UnitsEqual(g_UserGlobalSettings.Displacement, k220::UnitMil));
        auto* velocity = dynamic_cast<CComboUnitProperty*>(grid->FindItemById(CSettingsUnitDlg::kVelocityId));
        ASSERT_NE(velocity, nullptr);
        k220::PhysicalUnit shown;
        ASSERT_TRUE(velocity->GetSelectedUnit(shown));
        EXPECT_EQ(UnitText(shown), UnitText(k220::UnitIps));
        const QStringList linear = OptionsOf(grid, page->FindRow<CComboUnitProperty>("Linear Speed"));
        EXPECT_EQ(linear, (QStringList{UnitText(k220::UnitFeetPerMinute), UnitText(k220::UnitIps),
                                       UnitText(k220::UnitMetrePerMinute)}));
        EXPECT_EQ(grid->GetItemCount(), 12);

        // Both never asks.
        Choose(grid, system(), "Both");
        Settle();
        EXPECT_EQ(g_UserGlobalSettings.UnitsSystem, 2);
        EXPECT_EQ(system()->GetValue(), 2);
        ClickCancel(dlg);
    });
    // Cancel keeps what the page changed before OK; the file stays without it.
    EXPECT_EQ(g_UserGlobalSettings.UnitsSystem, 2);
}

// The unit system chosen again from its list (the user's double-clicks on "Metric"), then Escape
// in the grid that the rebuilt rows leave the focus in: the whole dialog is cancelled, as Escape
// does elsewhere in it; the page never goes blank with the dialog still up.
TEST(SettingsDlgTest, EscapeInTheRebuiltUnitPageCancelsTheDialog) {
    SettingsFolder folder({"[Unit_v2]", "UnitsSystem=0"});
    const QByteArray before = folder.Bytes();
    bool stillUp = false;
    bool pageShown = false;
    bool focusInGrid = false;
    const auto ink = [](const QImage& picture, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(picture.pixel(x, y)) < 80 ? 1 : 0;
        return n;
    };
    int inkBefore = 0, inkAfter = 0;
    const int result = RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Units);
        IPropertyGridCtrl* grid = page->m_pGrid;
        const QRect area(grid->mapTo(&dlg, QPoint(0, 0)), grid->size());
        Choose(grid, page->FindRow<CComboTextDataProperty>("Unit System"), "Metric");
        SaveGrab(&dlg, QStringLiteral("settings-unit-before-escape.png"));
        inkBefore = ink(dlg.grab().toImage(), area);
        QWidget* focused = QApplication::focusWidget();
        focusInGrid = focused && (focused == grid || grid->isAncestorOf(focused));
        QTest::keyClick(focused ? focused : grid, Qt::Key_Escape);
        Settle();
        stillUp = dlg.isVisible();
        if (!stillUp)
            return;
        SaveGrab(&dlg, QStringLiteral("settings-unit-after-escape.png"));
        pageShown = page->isVisible();
        inkAfter = ink(dlg.grab().toImage(), area);
        ClickCancel(dlg);
    });
    EXPECT_GT(inkBefore, 200) << "the rows' texts";
    EXPECT_TRUE(focusInGrid);
    EXPECT_FALSE(stillUp);
    if (stillUp) {
        EXPECT_TRUE(pageShown);
        EXPECT_GT(inkAfter, 200) << "the rows' texts";
    }
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(folder.Bytes(), before);
}

TEST(SettingsDlgTest, UnitRowsOfOneLabelAreReadByTheirIds) {
    // Both systems, so that the velocity row offers more than its metric mm/s.
    SettingsFolder folder({"[Unit_v2]", "UnitsSystem=2"});
    const QString lng = GetLanguageFolder() + "/same.lng";
    ASSERT_TRUE(testsupport::WriteBytes(lng, "[Units]\r\nVelocity=Speed\r\n"));
    RegisterSections();
    g_strManager.LoadLanguageFile(lng);
    ASSERT_EQ(g_strUnits.Velocity, g_strUnits.Speed);
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* page = ShowPage(dlg, SettingsPageId::Units);
        IPropertyGridCtrl* grid = page->m_pGrid;
        Choose(grid, grid->FindItemById(CSettingsUnitDlg::kSpeedId), UnitText(k220::UnitHz));
        Choose(grid, grid->FindItemById(CSettingsUnitDlg::kVelocityId), UnitText(k220::UnitIps));
        ClickOk(dlg);
    });
    EXPECT_TRUE(k220::UnitsEqual(g_UserGlobalSettings.Speed, k220::UnitHz));
    EXPECT_TRUE(k220::UnitsEqual(g_UserGlobalSettings.Velocity, k220::UnitIps));
    g_strManager.LoadLanguageFile(QString());
}

TEST(SettingsDlgTest, UntouchedOkRewritesTheSameValues) {
    SettingsFolder folder({"[Special]", "ShowOptions=1", "[Other_v2]", "CheckUpdate=3"});
    g_UserGlobalSettings.Save();
    const QByteArray before = folder.Bytes();
    RunDialog([&](GlobalSettingsDlg& dlg) { ClickOk(dlg); });
    const QStringList was =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(before.constData() + 2), (before.size() - 2) / 2)
            .split("\r\n");
    const QByteArray after = folder.Bytes();
    const QStringList now =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(after.constData() + 2), (after.size() - 2) / 2)
            .split("\r\n");
    // What OK derives or stores through its own operations: the pause length from the transfer
    // interval, and the AI assistant's context where users may choose it.
    QStringList added, lost;
    for (const QString& line : now)
        if (!was.contains(line))
            added << line;
    for (const QString& line : was)
        if (!now.contains(line))
            lost << line;
    // Besides, the pages write the keys the file did not hold yet (the graph styles, the
    // bearing shapes) with the values the program had: no value it held changes.
    QStringList keysBefore;
    for (const QString& line : was)
        if (line.contains('='))
            keysBefore << line.section('=', 0, 0);
    QStringList changed;
    for (const QString& line : added)
        if (line.contains('=') && keysBefore.contains(line.section('=', 0, 0)))
            changed << line;
    EXPECT_EQ(changed, QStringList{"PauseRefreshInt=90"});
    EXPECT_TRUE(added.contains("[ai]") && added.contains("context=1")) << added.join(' ').toStdString();
    EXPECT_EQ(lost, QStringList{"PauseRefreshInt=30"});
    EXPECT_EQ(folder.Ini("Other_v2", "CheckUpdate"), "3");
}

namespace {

// The "[section]key=value" lines of a cfg.ini text, sorted: its keys with their values, whatever
// order the writer keeps. Comments and empty lines are left out.
QStringList KeyLines(const QString& text) {
    QStringList lines;
    QString section;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'['))
            section = line;
        else
            lines << section + line;
    }
    lines.sort();
    return lines;
}

QStringList Missing(const QStringList& from, const QStringList& in) {
    QStringList missing;
    for (const QString& line : from)
        if (!in.contains(line))
            missing << line;
    return missing;
}

} // namespace

TEST(SettingsDlgTest, UntouchedOkWritesTheWholeExpectedFile) {
    SettingsFolder folder({"[Special]", "ShowOptions=1", "[Other_v2]", "CheckUpdate=3",
                           "SQLiteVacuumByClose=7", "ToRoute=3", "[All_Graph_v2]", "WaterfallDrawType=1",
                           "WaterfallAngle=120", "[Cursor_v2]", "DrawMod=5", "[Centln_Graph_v2]",
                           "ViewType=3", "[Spec_Graph_v2]", "TopPeakCnt=50"});
    // The least graph size is read once a run, by the first graph laid out, and written from
    // then on: read here, so that what the file holds does not hang on the tests run before.
    const int32_t minWidth = g_UserGlobalSettings.GetMinGraphWidth();
    const int32_t minHeight = g_UserGlobalSettings.GetMinGraphHeight();
    int tabs = 0;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        tabs = dlg.GetTabCtrl()->count();
        ClickOk(dlg);
    });
    ASSERT_EQ(tabs, 10) << "all ten pages";
    QString expected = QString::fromUtf8(
        testsupport::ReadBytes(QStringLiteral(ORVEX_TEST_DATA "/settings/untouched-ok-cfg.txt")));
    ASSERT_FALSE(expected.isEmpty());
    expected.replace(QStringLiteral("@DATABASE_FOLDER@"), GetDatabaseFolder());
    expected += QStringLiteral("\r\n[All_Graph_v2]\r\nMinGraphWidth=%1\r\nMinGraphHeight=%2\r\n")
                    .arg(minWidth)
                    .arg(minHeight);
    const QByteArray bytes = folder.Bytes();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16LE, as the program writes it";
    const QString written =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList want = KeyLines(expected), got = KeyLines(written);
    const QStringList notWritten = Missing(want, got), notExpected = Missing(got, want);
    EXPECT_TRUE(notWritten.isEmpty()) << "expected, not written:\n" << notWritten.join('\n').toStdString();
    EXPECT_TRUE(notExpected.isEmpty()) << "written, not expected:\n" << notExpected.join('\n').toStdString();
    EXPECT_EQ(got.size(), want.size());
}

TEST(SettingsDlgTest, TheAllGraphsTabShowsTheUnitChosenOnTheUnitTab) {
    SettingsFolder folder;
    QString before, after;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        ISettingsDlg* graphs = ShowPage(dlg, SettingsPageId::AllGraphs);
        auto* velocity = graphs->FindRow<CEditDblProperty>("Velocity");
        ASSERT_NE(velocity, nullptr);
        before = velocity->GetNameSuffix();
        // Both systems offer ips; the page rebuilds its rows for them.
        ISettingsDlg* units = ShowPage(dlg, SettingsPageId::Units);
        IPropertyGridCtrl* grid = units->m_pGrid;
        Choose(grid, units->FindRow<CComboTextDataProperty>("Unit System"), "Both");
        Settle();
        Choose(grid, grid->FindItemById(CSettingsUnitDlg::kVelocityId), UnitText(k220::UnitIps));
        ShowPage(dlg, SettingsPageId::AllGraphs);
        after = velocity->GetNameSuffix();
        IPropertyGridCtrl* graphsGrid = graphs->m_pGrid;
        graphsGrid->scrollTo(graphsGrid->model()->index(graphsGrid->IndexOfItem(velocity), 0),
                             QAbstractItemView::PositionAtCenter);
        Settle();
        SaveGrab(graphs, QStringLiteral("settings-all-graphs-ips.png"));
        ClickCancel(dlg);
    });
    EXPECT_EQ(before, " [mm/s]");
    EXPECT_EQ(after, " [" + UnitText(k220::UnitIps) + "]") << "before OK";
    EXPECT_EQ(UnitText(k220::UnitIps), "ips");
}

// Every row's name is whole at the dialog's font, and its value cell keeps room inside the
// grid: the dialog grows to its longest label instead of cutting it. Once with the English
// labels, once with a label as long as a language file may make it.
TEST(SettingsDlgTest, EveryLabelIsWholeAndItsValueStaysInView) {
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated);
        const QString english = g_strGlobalSettings.PrecOfReportNum;
        if (translated)
            g_strGlobalSettings.PrecOfReportNum =
                QStringLiteral("Feste Anzahl der Nachkommastellen in Berichten");
        SettingsFolder folder;
        RunDialog([&](GlobalSettingsDlg& dlg) {
            ISettingsDlg* general = ShowPage(dlg, SettingsPageId::General);
            ASSERT_NE(general, nullptr);
            ASSERT_NE(general->FindRow<IPropertyItem>(g_strGlobalSettings.PrecOfReportNum), nullptr);
            SaveGrab(&dlg, translated ? QStringLiteral("settings-dialog-general-long-label.png")
                                      : QStringLiteral("settings-dialog-general-labels.png"));
            QRect dialogArea(QPoint(0, 0), dlg.size());
            for (int i = 0; i < dlg.GetTabCtrl()->count(); ++i) {
                auto* page = dynamic_cast<ISettingsDlg*>(dlg.GetTabCtrl()->widget(i));
                ASSERT_NE(page, nullptr);
                IPropertyGridCtrl* grid = page->m_pGrid;
                ASSERT_NE(grid, nullptr);
                const QFontMetrics metrics(grid->viewport()->font());
                const int names = grid->GetColumnWidth(0);
                const int values = grid->GetColumnWidth(1);
                for (IPropertyItem* item : grid->Items()) {
                    if (!item || dynamic_cast<CSeparatorProperty*>(item))
                        continue;
                    // The name starts 12 pixels into its cell.
                    EXPECT_GE(names, 12 + metrics.horizontalAdvance(item->GetName() + item->GetNameSuffix()))
                        << dlg.GetTabCtrl()->tabText(i).toStdString() << ": "
                        << item->GetName().toStdString();
                }
                EXPECT_GE(values, 100) << dlg.GetTabCtrl()->tabText(i).toStdString();
                EXPECT_LE(names + values, grid->viewport()->width() + 1)
                    << dlg.GetTabCtrl()->tabText(i).toStdString();
                const QRect gridArea(grid->mapTo(&dlg, QPoint(0, 0)), grid->size());
                EXPECT_TRUE(dialogArea.contains(gridArea)) << dlg.GetTabCtrl()->tabText(i).toStdString();
            }
            for (const int id : {1459, 1460})
                EXPECT_TRUE(dialogArea.contains(Button(&dlg, id)->geometry())) << id;
            ClickCancel(dlg);
        });
        g_strGlobalSettings.PrecOfReportNum = english;
    }
}

// Each page's grid lies whole inside the part of its page the tab widget shows, above the
// buttons: its bottom border is drawn, not covered by the dialog's button strip. The border
// is probed in the dialog's picture on each page.
TEST(SettingsDlgTest, EveryGridIsWholeInsideItsShownPage) {
    SettingsFolder folder({"[Special]", "ShowOptions=1"});
    RunDialog([&](GlobalSettingsDlg& dlg) {
        QTabWidget* tabs = dlg.GetTabCtrl();
        const int buttonsTop = std::min(Button(&dlg, 1459)->y(), Button(&dlg, 1460)->y());
        for (int id = 0; id < kSettingsPageCount; ++id) {
            if (!dlg.GetPage(SettingsPageId(id)))
                continue;
            ISettingsDlg* page = ShowPage(dlg, SettingsPageId(id));
            ASSERT_NE(page, nullptr);
            const std::string tab = tabs->tabText(tabs->indexOf(page)).toStdString();
            IPropertyGridCtrl* grid = page->m_pGrid;
            ASSERT_NE(grid, nullptr) << tab;
            const QRect tabArea = tabs->geometry();
            const QRect pageArea = QRect(page->mapTo(&dlg, QPoint(0, 0)), page->size()) & tabArea;
            const QRect gridArea(grid->mapTo(&dlg, QPoint(0, 0)), grid->size());
            EXPECT_TRUE(pageArea.contains(gridArea)) << tab << ": grid bottom " << gridArea.bottom()
                                                     << ", shown page bottom " << pageArea.bottom();
            EXPECT_LT(gridArea.bottom(), buttonsTop) << tab;
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << tab;
            const QImage picture = dlg.grab().toImage();
            if (id == int(SettingsPageId::General))
                picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/settings-dialog-grid-whole.png"));
            const QColor border = picture.pixelColor(gridArea.center().x(), gridArea.bottom());
            EXPECT_LT(qGray(border.rgb()), 128) << tab << ": " << border.name().toStdString();
        }
        ClickCancel(dlg);
    });
}

// Another process holds cfg.ini's lock at OK: the save gives up within the profile's wait, the
// file keeps what it held, and a message names it.
TEST(SettingsDlgTest, OkWhileAnotherProcessHoldsTheFileSaysSoAndWritesNothing) {
    SettingsFolder folder({"[Special]", "ShowOptions=1", "[Other_v2]", "CheckUpdate=3"});
    const QString path = g_UserGlobalSettings.GetIniPath();
    const QByteArray before = folder.Bytes();
    // Held for a few seconds only: a save that waited for it would end with the hold.
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), path, QStringLiteral("-c"), QStringLiteral("echo held; sleep 4")});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    modaltest::BoxSeen seen;
    QPointer<QTimer> poll;
    QElapsedTimer timer;
    RunDialog([&](GlobalSettingsDlg& dlg) {
        poll = modaltest::WhenModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (!box)
                    return;
                seen = {true, box->text(), box->windowTitle(), box->icon()};
                QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
                box->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/settings-not-saved-message.png"));
                box->buttons().front()->click();
            },
            &dlg);
        timer.start();
        ClickOk(dlg);
    });
    const qint64 okMs = timer.elapsed();
    delete poll.data();
    EXPECT_LT(okMs, 3000);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Settings not saved: ") + path +
                             QStringLiteral(" is locked by another process"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(folder.Bytes(), before);
    holder.waitForFinished(10000);
}
