#pragma once

// The settings dialog's tests: a program folder of their own with its cfg.ini, the dialog
// run modally while an action drives it, and its grid rows edited as a user edits them
// (a click on the value cell, then the floating combo's list or the edit box and Enter).
#include "ModalDriver.h"
#include "app/settings/GlobalSettingsDlg.h"
#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramPath.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace settingstest {

inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The answering polls of AnswerBoxes still waiting for boxes. A test's folder ends them with
// the test: a poll left waiting would answer the next test's boxes before that test sees them.
inline std::vector<QPointer<QTimer>>& PendingAnswerPolls() {
    static std::vector<QPointer<QTimer>> polls;
    return polls;
}
inline void EndAnswerPolls() {
    for (const QPointer<QTimer>& poll : PendingAnswerPolls())
        delete poll.data();
    PendingAnswerPolls().clear();
}

// A program folder with "lng" and the data folder, and the settings loaded from a cfg.ini
// written from the lines (UTF-16LE, as the program writes it).
// The settings and cfg.ini as found come back when the folder goes; without lines the file
// is missing, as at a first start.
struct SettingsFolder {
    testsupport::TempFolder root;
    cUserGlobalSettings keptSettings = g_UserGlobalSettings;
    std::unique_ptr<testsupport::ScopedFileRestore> keptFile;
    explicit SettingsFolder(const QStringList& lines = {}) {
        platform::SetProgramFolderForTesting(root.path());
        QDir().mkpath(GetLanguageFolder());
        QDir().mkpath(QFileInfo(GetCfgIniPath()).path());
        keptFile = std::make_unique<testsupport::ScopedFileRestore>(GetCfgIniPath());
        QFile::remove(GetCfgIniPath());
        if (!lines.isEmpty()) {
            QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            QByteArray bytes("\xFF\xFE", 2);
            bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            EXPECT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), bytes));
        }
        g_UserGlobalSettings.Load();
    }
    ~SettingsFolder() {
        EndAnswerPolls();
        keptFile.reset();
        g_UserGlobalSettings = keptSettings;
        platform::SetProgramFolderForTesting(QString());
    }
    QString Ini(const QString& section, const QString& key) const {
        return platform::GetPrivateProfileString(section, key, QStringLiteral("<none>"), GetCfgIniPath());
    }
    QByteArray Bytes() const { return testsupport::ReadBytes(GetCfgIniPath()); }
};

inline QPushButton* Button(QWidget* dialog, int id) {
    return modaltest::Item<QPushButton>(dialog, id);
}

// Runs the dialog; the action drives it and ends it (OK 1459, Cancel 1460).
inline int RunDialog(const std::function<void(GlobalSettingsDlg&)>& action) {
    GlobalSettingsDlg dlg;
    modaltest::WhenModal([&dlg, &action](QWidget*) { action(dlg); });
    return dlg.DoModal();
}

inline void ClickOk(GlobalSettingsDlg& dlg) {
    Button(&dlg, 1459)->click();
}
inline void ClickCancel(GlobalSettingsDlg& dlg) {
    Button(&dlg, 1460)->click();
}

// Brings the page's tab to the front by a click on its tab.
inline ISettingsDlg* ShowPage(GlobalSettingsDlg& dlg, SettingsPageId id) {
    ISettingsDlg* page = dlg.GetPage(id);
    EXPECT_NE(page, nullptr);
    if (!page)
        return nullptr;
    QTabWidget* tabs = dlg.GetTabCtrl();
    QTabBar* bar = tabs->tabBar();
    const int index = tabs->indexOf(page);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    Settle();
    EXPECT_EQ(tabs->currentIndex(), index);
    return page;
}

inline QRect ValueCell(IPropertyGridCtrl* grid, IPropertyItem* item) {
    platform::ui::RECT rect;
    EXPECT_TRUE(GetSubItemRectFromHeader(grid, grid->IndexOfItem(item), 1, rect));
    return rect.ToQRect();
}

// Opens the row's editor with a click on its value cell.
inline void ClickValue(IPropertyGridCtrl* grid, IPropertyItem* item) {
    grid->scrollTo(grid->model()->index(grid->IndexOfItem(item), 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, ValueCell(grid, item).center());
    Settle();
}

template <class T> T* OpenEditor(IPropertyGridCtrl* grid) {
    for (T* editor : grid->viewport()->findChildren<T*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Chooses the option of a combo row from its dropped list.
inline void Choose(IPropertyGridCtrl* grid, IPropertyItem* item, const QString& text) {
    ClickValue(grid, item);
    QComboBox* combo = OpenEditor<QComboBox>(grid);
    ASSERT_NE(combo, nullptr) << text.toStdString();
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    if (!combo->view()->isVisible())
        combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
    Settle();
}

// The options a combo row offers in its dropped list; the list is closed again with Esc.
inline QStringList OptionsOf(IPropertyGridCtrl* grid, IPropertyItem* item) {
    ClickValue(grid, item);
    QStringList texts;
    if (QComboBox* combo = OpenEditor<QComboBox>(grid)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        combo->hidePopup();
        QTest::keyClick(combo, Qt::Key_Escape);
    }
    Settle();
    return texts;
}

// Types the text into the row's edit box and ends it with Enter.
inline void Type(IPropertyGridCtrl* grid, IPropertyItem* item, const QString& text) {
    ClickValue(grid, item);
    QLineEdit* edit = OpenEditor<QLineEdit>(grid);
    ASSERT_NE(edit, nullptr) << text.toStdString();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
}

// The warning the action raises, empty when none comes; the answering poll ends with the call.
inline QString WarningOf(const std::function<void()>& action) {
    auto text = std::make_shared<QString>();
    QPointer<QTimer> poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        *text = box->text();
        box->buttons().front()->click();
    });
    poll->start(10);
    action();
    Settle();
    delete poll.data();
    return *text;
}

// Answers the next message boxes in turn with the buttons of the roles, recording each.
inline std::shared_ptr<std::vector<modaltest::BoxSeen>>
AnswerBoxes(std::vector<QMessageBox::StandardButton> roles) {
    auto seen = std::make_shared<std::vector<modaltest::BoxSeen>>();
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, roles] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen->push_back({true, box->text(), box->windowTitle(), box->icon()});
        const QMessageBox::StandardButton role = roles[seen->size() - 1];
        if (QAbstractButton* button = box->button(role))
            button->click();
        else
            box->buttons().front()->click();
        if (seen->size() == roles.size()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
    PendingAnswerPolls().emplace_back(poll);
    return seen;
}

inline void SaveGrab(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
}

} // namespace settingstest
