#pragma once

// Shared pieces of the machine template dialog's tests: the templates folder and the
// installation's picture folder in a temporary folder, a real database file with its tree
// shown in a real tree control, a tree host over that control, template files and pictures,
// and the dialog run modally with its prompts, questions and file dialog answered.
#include "controls/MyTree.h"
#include "controls/PropLB.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/TreeHost.h"
#include "core/ProgramFolders.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/tree/MachTemplateDlg.h"
#include "model/tree/TreeItem.h"
#include "platform/ProgramPath.h"
#include "tests/app/ModalDriver.h"
#include "tests/dialogs/TreeDlgTestSupport.h"
#include "tests/support/DbFileSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace machtest {

using Dlg = CMachTemplateDlg;

// The database tree as a plain tree control: it shows from the database's root.
class TemplateTree : public CMyTree {
public:
    using CMyTree::CMyTree;
    I_DB_TreeItem* GetRootItem() const override { return root; }
    I_DB_TreeItem* root = nullptr;

protected:
    int GetRowHeight(I_TreeItem*) override { return 18; }
};

// The host of the dialog over the tree control: the selections it was asked for, in order.
class TemplateTreeHost : public ITreeHost {
public:
    void UpdateTabSeverityIcons() override {}
    void RepaintPanes() override {}
    IIconTreeWindow* GetIconTreeWindow() override { return nullptr; }
    QWidget* GetHostWidget() override { return nullptr; }
    CMyTree* GetTreeControl() override { return tree; }
    void SelectItems(const std::vector<I_DB_TreeItem*>& items) override {
        selections.push_back(items);
        std::vector<I_TreeItem*> rows(items.begin(), items.end());
        tree->ClearSelection();
        for (I_TreeItem* item : rows)
            tree->RevealAndSelectItem(item);
        tree->SelectItemRows(rows);
        tree->viewport()->update();
    }
    TemplateTree* tree = nullptr;
    std::vector<std::vector<I_DB_TreeItem*>> selections;
};

// Steps run in turn, one on each modal window above the dialog that shows while they live.
class Answers : public modaltest::ModalSteps {
public:
    Answers(QWidget* dialog, std::vector<std::function<void(QWidget*)>> steps)
        : ModalSteps(std::move(steps), dialog) {}
};

// A prompt answered with the text (OK), recording its title and the text it showed.
struct PromptSeen {
    QString title;
    QString shown;
};
inline std::function<void(QWidget*)> Type(const QString& text, PromptSeen* seen = nullptr) {
    return [text, seen](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (seen)
            *seen = {modal->windowTitle(), edit->text()};
        edit->setText(text);
        modaltest::PressOk(modal);
    };
}
inline std::function<void(QWidget*)> CancelPrompt(PromptSeen* seen = nullptr) {
    return [seen](QWidget* modal) {
        if (auto* edit = modal->findChild<QLineEdit*>(); edit && seen)
            *seen = {modal->windowTitle(), edit->text()};
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}
// A message box answered with the button of the role, recording what it showed.
inline std::function<void(QWidget*)> Answer(QMessageBox::StandardButton role,
                                            modaltest::BoxSeen* seen = nullptr) {
    return [role, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (seen)
            *seen = {true, box->text(), box->windowTitle(), box->icon()};
        if (QAbstractButton* button = box->button(role))
            button->click();
        else
            box->buttons().front()->click();
    };
}
// The file dialog answered with the path, recording the folder it started in.
inline std::function<void(QWidget*)> ChooseFile(const QString& path, QString* startFolder = nullptr,
                                                QStringList* filters = nullptr) {
    return [path, startFolder, filters](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        if (startFolder)
            *startFolder = files->directory().absolutePath();
        if (filters)
            *filters = files->nameFilters();
        // Typed as the user does: selectFile leaves a name box that has the focus alone.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(files)->accept();
    };
}

inline QPushButton* Button(QWidget* dialog, int id) {
    return modaltest::Item<QPushButton>(dialog, id);
}
inline QLineEdit* Edit(QWidget* dialog, int id) {
    return modaltest::Item<QLineEdit>(dialog, id);
}
inline void Click(QWidget* dialog, int id) {
    QPushButton* button = Button(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

// A cell of a property list clicked in its middle (column 1 is the check box).
inline void ClickListCell(CPropLB* list, int row, int column) {
    platform::ui::RECT rect;
    ASSERT_TRUE(GetSubItemRectFromHeader(list, row, column, rect));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

// The template list's entry of the name selected as the user does, by a click.
inline void SelectTemplate(Dlg& dialog, const QString& name) {
    QListWidget* list = dialog.GetTemplateList();
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

inline QStringList TemplateNames(const Dlg& dialog) {
    QStringList names;
    for (int row = 0; row < dialog.GetTemplateList()->count(); ++row)
        names << dialog.GetTemplateList()->item(row)->text();
    return names;
}

// The picture in the artefacts, and with a screen name also among the screens.
using treetest::SavePicture;

class MachTemplateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(GetDataFolder());
        QDir(GetMachineReportsFolder()).removeRecursively();
        platform::SetProgramFolderForTesting(m_Install.path());
        ASSERT_TRUE(QDir().mkpath(GetReportTemplatesFolder()));
        m_Path = m_Dir.filePath(QStringLiteral("plant.vxb"));
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path);
        Open();
    }
    void TearDown() override {
        Close();
        platform::SetProgramFolderForTesting(QString());
        SetSchemaPauseFunction(nullptr);
    }

    // The database opened with its tree shown in the tree control.
    void Open() {
        testdb::OpenFile(m_Db, std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_Sink), m_Path);
        m_Tree = std::make_unique<TemplateTree>();
        m_Tree->resize(300, 400);
        m_Tree->root = m_Db->GetTreeRoot();
        m_Tree->AddItem(m_Tree->root, true);
        m_Host.tree = m_Tree.get();
    }
    void Close() {
        m_Tree.reset();
        m_Host.tree = nullptr;
        testdb::CloseFile(m_Db);
    }
    void Reopen() {
        Close();
        Open();
    }

    static QString InTemplates(const QString& name) { return GetMachineReportsFolder() + u'/' + name; }
    // A template file written as the text gives it (the folder made when missing).
    static void WriteTemplate(const QString& fileName, const QByteArray& json) {
        QDir().mkpath(GetMachineReportsFolder());
        QFile file(InTemplates(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    // A picture of the size in the installation's picture folder: one colour with a black
    // stripe across its middle row, so that its placement can be probed.
    static QString MakePicture(const QString& name, int width, int height,
                               QColor colour = QColor(40, 120, 220)) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        painter.fillRect(0, height / 2 - 2, width, 4, Qt::black);
        painter.end();
        const QString path = GetReportTemplatesFolder() + u'/' + name;
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Runs the dialog as the database window does; the drive gets it once it is up and as a
    // rule ends it. The result of the run.
    bool Run(const std::function<void(Dlg&)>& drive) {
        bool ran = false;
        QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<Dlg*>(modal);
            if (!dialog) {
                if (auto* other = qobject_cast<QDialog*>(modal))
                    other->reject();
                return;
            }
            ran = true;
            drive(*dialog);
            // A drive that stopped early (a failed assertion) leaves the dialog open.
            if (dialog->isVisible())
                dialog->reject();
        });
        const bool result = ShowMachineTemplateDlg(&m_Host);
        if (poll)
            delete poll;
        EXPECT_TRUE(ran);
        return result;
    }

    QTemporaryDir m_Dir;
    QTemporaryDir m_Install;
    QString m_Path;
    treetest::NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    std::unique_ptr<TemplateTree> m_Tree;
    TemplateTreeHost m_Host;
};

} // namespace machtest
