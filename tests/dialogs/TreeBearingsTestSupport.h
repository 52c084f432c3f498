#pragma once

// The bearings and gears pages' tests: the plant with bearings on its items, a bearing library
// that a reader of the tests serves, and the context menus and list cells driven as the user
// does.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "model/tree/TreeXml.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace treetest {

// The library as the tests want it; a failure as an unreadable file.
class TestLibraryReader : public IBearingLibraryReader {
public:
    bool ReadBearingLibrary(const QString& path, std::vector<BearingRec>& bearings) override {
        ++reads;
        lastPath = path;
        if (fail)
            return false;
        bearings = library;
        return true;
    }
    std::vector<BearingRec> library;
    bool fail = false;
    int reads = 0;
    QString lastPath;
};

inline BearingRec Geometry(const char* name, double nb, double bd, double pd, double ca, int32_t fixed = 1) {
    BearingRec b;
    b.Name = QString::fromUtf8(name);
    b.NB = nb;
    b.BD = bd;
    b.PD = pd;
    b.CA = ca;
    b.Fixed = fixed;
    ComputeBearingFactors(&b);
    return b;
}

inline BearingRec ByOrders(const char* name, double ftf, double bsf, double bpfo, double bpfi) {
    BearingRec b;
    b.Name = QString::fromUtf8(name);
    b.Ver = 1;
    b.FTF = ftf;
    b.BSF = bsf;
    b.BPFO = bpfo;
    b.BPFI = bpfi;
    return b;
}

inline QString Cell(const QTreeWidget* list, int row, int column) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? item->text(column) : QStringLiteral("<no row>");
}

inline QStringList Column(const QTreeWidget* list, int column) {
    QStringList out;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        out << Cell(list, row, column);
    return out;
}

inline QStringList RowTexts(const QTreeWidget* list, int row) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << Cell(list, row, c);
    return out;
}

inline void Click(QWidget* window, int id) {
    auto* button = modaltest::Item<QPushButton>(window, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void PressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, platform::ui::IDOK), Qt::LeftButton);
}

// What a context menu offered: each item as its text with "[x]" when checked, sub-menus'
// items after a ">".
struct MenuSeen {
    bool shown = false;
    QStringList items;
};

inline void DescribeMenu(const QMenu* menu, const QString& prefix, QStringList& out) {
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        out << prefix + action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
        if (action->menu())
            DescribeMenu(action->menu(), prefix + action->text() + QStringLiteral(" > "), out);
    }
}

// Opens the list's context menu at the row, records it and chooses the item of the path
// (texts from the top menu down); an empty path closes it. The chosen command has reached
// its window on return.
inline MenuSeen RunContextMenu(QTreeWidget* list, int row, const QStringList& path) {
    MenuSeen seen;
    size_t level = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (!seen.shown) {
            seen.shown = true;
            DescribeMenu(menu, QString(), seen.items);
        }
        if (path.isEmpty()) {
            menu->close();
            return;
        }
        QAction* wanted = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path[qsizetype(level)])
                wanted = action;
        if (!wanted) {
            // A sub-menu opening shows its parent for a moment: wait for it.
            if (level == 0) {
                ADD_FAILURE() << "no menu item " << path.front().toStdString();
                menu->close();
            }
            return;
        }
        menu->setActiveAction(wanted);
        if (wanted->menu() && level + 1 < size_t(path.size())) {
            ++level;
            QTest::keyClick(menu, Qt::Key_Right);
        } else {
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    poll.start(10);
    const QRect cell = list->visualItemRect(list->topLevelItem(row));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                            list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &event);
    poll.stop();
    // The command is posted to the page.
    QTest::qWait(30);
    return seen;
}

// The pixels of the area that the test takes (text strokes of a kind of row).
inline int CountPixels(const QImage& picture, const QRect& area,
                       const std::function<bool(const QColor&)>& takes) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (takes(picture.pixelColor(x, y)))
                ++count;
    return count;
}
// Strokes of the other kind's dark red, and dark neutral strokes of the normal text.
inline bool IsReddish(const QColor& c) {
    return c.red() > 120 && c.green() < 70 && c.blue() < 70;
}
inline bool IsDarkNeutral(const QColor& c) {
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

class TreeBearingsFixture : public TreeDlgFixture {
protected:
    void SetUp() override {
        TreeDlgFixture::SetUp();
        m_Reader.library = {Geometry("L-6205", 9, 7.94, 38.5, 0), Geometry("L-6310", 8, 17.46, 80, 0),
                            ByOrders("L-Coeff", 0.4, 2.1, 3.1, 4.9)};
        SetBearingLibraryReader(&m_Reader);
        QFile file(GetUserBearingLibraryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("library");
    }
    void TearDown() override {
        SetBearingLibraryReader(nullptr);
        QFile::remove(GetUserBearingLibraryPath());
        TreeDlgFixture::TearDown();
    }

    // Stored at once on the branch of the name.
    void StoreBearings(const char* name, std::vector<BearingRec> bearings) {
        CBranch* b = B(name);
        ASSERT_NE(b, nullptr);
        for (BearingRec& r : bearings)
            r.Id = 0;
        ASSERT_TRUE(b->SetBearings(bearings));
    }
    QString Sql(const QString& sql) { return SqliteTool(m_Path, sql); }

    TestLibraryReader m_Reader;
};

} // namespace treetest
