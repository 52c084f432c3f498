#pragma once

// What the tests of the files, images and centre-line pages share: the data cell dialog with
// its real pages on a copy of the cells' database, the save thread run on a worker of its
// own, the Qt picture codec, answering the file dialogs, and saving the dialog's picture.
#include "CellSaveTestSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/gui/PictureCodecQt.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "support/RecordingShellLauncher.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTreeView>

namespace cellitems_test {

// Answers the next file dialog with the names (quoted, as the dialog's own edit takes them)
// in the folder; no names cancels it.
inline std::function<void(QWidget*)> ChooseFiles(const QString& folder, const QStringList& names) {
    return [folder, names](QWidget* shown) {
        auto* files = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(files, nullptr) << "no file dialog";
        if (names.isEmpty()) {
            files->reject();
            return;
        }
        files->setDirectory(folder);
        QStringList quoted;
        for (const QString& name : names)
            quoted.append(names.size() > 1 ? QLatin1Char('"') + name + QLatin1Char('"') : name);
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
        static_cast<QDialog*>(files)->accept();
    };
}

// Records the next message box's text and caption and presses its first button.
inline std::function<void(QWidget*)> RecordBox(modaltest::BoxSeen& seen) {
    return [&seen](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr) << "no message box";
        seen.shown = true;
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        box->buttons().front()->click();
    };
}

// The dialog with its real pages on the fixture's database.
class CellItemsFixture : public celldlg_test::CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        m_Saved = g_UserGlobalSettings;
        g_UserGlobalSettings.MaxPxWidth = 1920;
        g_UserGlobalSettings.MaxPxHeight = 1080;
        g_UserGlobalSettings.ValPrec = 3;
        RegisterQtPictureCodec();
        g_FixedGdiSet.Init();
        RegisterCellDlgPages();
    }
    void TearDown() override {
        m_Dialog.reset();
        g_UserGlobalSettings = m_Saved;
        CellDlgFixture::TearDown();
    }
    // Opens the file again with the sink (the fixture's own when null); the ids' cells in the new tree.
    // A back-end of the test's own kind may be given instead.
    std::vector<CDataCell*> ReopenWith(const std::vector<int32_t>& ids, IDbError* sink = nullptr,
                                       std::unique_ptr<DB_SQLite> backEnd = nullptr) {
        m_Dialog.reset();
        Close();
        if (!backEnd)
            backEnd = std::make_unique<DB_SQLite>(QStringLiteral("Cells"), sink ? sink : &m_Sink);
        testdb::OpenFile(m_Db, std::move(backEnd), m_Path);
        std::vector<CDataCell*> cells;
        for (int32_t id : ids)
            cells.push_back(m_Db->FindCell(id));
        return cells;
    }
    CDataCellDlg& ShowDialog(const std::vector<CDataCell*>& cells) {
        m_Dialog = Show(cells);
        return *m_Dialog;
    }
    template <class P> P* Page(CellPageKind kind) const {
        return m_Dialog ? dynamic_cast<P*>(m_Dialog->GetPage(kind)) : nullptr;
    }
    void PressOk() { cellsave_test::PressOk(*m_Dialog); }
    // OK on a save that fails: the box tells that the changes were not saved, and names the
    // cells evaluated again that keep their alarm state from before; the dialog stays open and no
    // transaction is left open.
    void PressOkThatFails(const std::vector<CDataCell*>& keepState = {}) {
        const modaltest::BoxSeen failed = modaltest::AnswerBoxDuring([&] { PressOk(); });
        EXPECT_TRUE(failed.shown);
        QString expected = g_strDb.ChangesNotSaved;
        if (!keepState.empty())
            expected += QStringLiteral("\n\n") + g_strTreeAction.CellsKeepAlarmState;
        for (CDataCell* cell : keepState)
            expected += QLatin1Char('\n') + GetTreeItemPath(cell, true);
        EXPECT_EQ(failed.text, expected);
        EXPECT_TRUE(m_Dialog->isVisible());
        EXPECT_FALSE(Db()->IsInTransaction());
    }
    // OK on a save that succeeds: no box, and the dialog is closed.
    void PressOkThatSaves() {
        const modaltest::BoxSeen saved = modaltest::AnswerBoxDuring([&] { PressOk(); });
        EXPECT_FALSE(saved.shown) << saved.text.toStdString();
        EXPECT_FALSE(m_Dialog->isVisible());
    }
    // The dialog's picture in the artefacts (and beside them as a screen).
    QImage SaveScreen(const QString& name, QWidget* window = nullptr) {
        QWidget* shown = window ? window : m_Dialog.get();
        QApplication::processEvents();
        const QImage image = shown->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name + QStringLiteral(".png"));
        const QString screens = QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens");
        QDir().mkpath(screens);
        image.save(screens + QStringLiteral("/") + name + QStringLiteral(".png"));
        return image;
    }
    // A file of the size in the test's folder; its path.
    QString MakeFile(const QString& name, qint64 size, const QByteArray& fill = "x") {
        const QString path = m_Dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (size <= 4096) {
            QByteArray bytes;
            while (bytes.size() < size)
                bytes += fill;
            file.write(bytes.left(size));
        } else {
            file.resize(size);
        }
        return path;
    }
    // The rows' texts of a list, row by row.
    static std::vector<QStringList> Rows(const QTreeView* list) {
        std::vector<QStringList> rows;
        const QAbstractItemModel* model = list->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model->columnCount(); ++c)
                row << model->index(r, c).data().toString();
            rows.push_back(row);
        }
        return rows;
    }

    // The picture's pixel near the right end of the list cell, clear of its text.
    QColor CellPixel(const QImage& picture, const QTreeView* list, int row, int column) const {
        const QRect rect = list->visualRect(list->model()->index(row, column));
        const QPoint at =
            list->viewport()->mapTo(m_Dialog.get(), QPoint(rect.right() - 4, rect.center().y()));
        return picture.pixelColor(at);
    }

    cUserGlobalSettings m_Saved;
    cellsave_test::PumpingRunner m_Runner;
    std::unique_ptr<CDataCellDlg> m_Dialog;
};

} // namespace cellitems_test
