// The icon and picture dialogs on a real database file: icons and pictures stored by the
// test, files chosen through the driven file dialog, and everything read back after the
// file is opened again. A back-end subclass counts what reaches the image table.
#include "controls/ImagesDlg.h"
#include "controls/IconTreeWindow.h"
#include "controls/ImagePreview.h"
#include "controls/MyTree.h"

#include "DialogDriving.h"
#include "core/ProgramFolders.h"
#include "core/gui/ImageUtils.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_ICON_LIST = 1260;
constexpr int IDC_ICON_ADD = 1259;
constexpr int IDC_DELETE = 1261;
constexpr int IDC_MACHINE = 1295;
constexpr int IDC_NONE = 1294;
constexpr int IDC_PICTURE_LIST = 1389;
constexpr int IDC_PICTURE_ADD = 1391;

// Counts the image writes that reach the table.
class CountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    int saves = 0, deletes = 0;
    bool SaveImage(tImage* image) override {
        ++saves;
        return DB_SQLite::SaveImage(image);
    }
    bool DeleteImage(int id) override {
        ++deletes;
        return DB_SQLite::DeleteImage(id);
    }
};

std::unique_ptr<CountingDb> ImagesDlgOpenFile(const QString& path) {
    auto db = std::make_unique<CountingDb>("Plant", nullptr);
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr))
        return nullptr;
    return db;
}

// A picture of one colour with an optional centre block of another.
QImage Picture(int w, int h, QColor background, QColor centre = QColor()) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(background);
    if (centre.isValid()) {
        QPainter painter(&image);
        painter.fillRect(w / 4, h / 4, w / 2, h / 2, centre);
    }
    return image;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage DecodeStored(const tImage& image) {
    std::unique_ptr<QImage> bitmap;
    LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(image.Bytes.constData()),
                         size_t(image.Bytes.size()), bitmap);
    return bitmap ? *bitmap : QImage();
}

// The tree window of the tests: the rows of a tree control, with its refresh calls counted.
class TestTreeWindow : public IIconTreeWindow {
public:
    CMyTree tree;
    int drops = 0, heights = 0;
    CMyTree* GetTreeControl() override { return &tree; }
    void DropIconCache() override { ++drops; }
    void UpdateAllRowHeights() override { ++heights; }
};

// Answers the file dialog that the Add button opens with the named files of the folder.
void AddThroughFileDialog(QWidget* modal, int addId, const QString& folder, const QStringList& names) {
    modaltest::WhenModal(
        [=](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            if (!files)
                return;
            files->setDirectory(folder);
            QStringList quoted;
            for (const QString& name : names)
                quoted.append('"' + name + '"');
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(' '));
            static_cast<QDialog*>(files)->accept();
        },
        modal);
    ClickButton(modal, addId);
}

// Records and answers the next message box, whenever it comes.
QPointer<QTimer> AnswerBoxWhenShown(modaltest::BoxSeen& seen) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen = {true, box->text(), box->windowTitle(), box->icon()};
        box->buttons().front()->click();
    });
    poll->start(10);
    return poll;
}

QTreeWidget* ListOf(QWidget* modal, int id) {
    return Item<QTreeWidget>(modal, id);
}

std::vector<int> ImagesDlgSelectedRows(QTreeWidget* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

int RowNamed(QTreeWidget* list, const QString& name) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0) == name)
            return row;
    return -1;
}

void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, r.center());
}

// The control classes have no meta-object of their own: found by their C++ type.
template <class T> T* ChildOfType(QWidget* modal) {
    for (QWidget* child : modal->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

CMyCanvas* CanvasOf(QWidget* modal) {
    return ChildOfType<CMyCanvas>(modal);
}

class ImagesDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetSchemaPauseFunction([](int) {});
    }
    static void TearDownTestSuite() { SetSchemaPauseFunction(nullptr); }

    void SetUp() override {
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_oldMaxIcon = g_UserGlobalSettings.MaxTreeIcoSize;
        g_UserGlobalSettings.MaxTreeIcoSize = 128;
        m_path = m_dir.filePath("plant.vxb");
        delete DB_SQLite::CreateDatabaseAt("Plant", m_path);
        std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
        ASSERT_TRUE(db);
        // Only the test's own images: a new file comes with default icons.
        db->DeleteImagesOfType(1);
        db->DeleteImagesOfType(2);
        m_alpha = Store(*db, "Alpha", 1, 1, Picture(40, 20, Qt::red));
        m_beta = Store(*db, "Beta", 1, 0, Picture(30, 30, Qt::green));
        m_gamma = Store(*db, "Gamma", 1, 0, Picture(32, 32, QColor(255, 0, 255), Qt::blue));
        m_photo = Store(*db, "Photo", 2, 0, Picture(90, 60, QColor(255, 0, 255), Qt::blue));
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_TRUE(root);
        auto* machine = new CBranch(db.get(), root, 2);
        machine->SetName("Fan");
        machine->SetIconId(m_beta);
        ASSERT_TRUE(db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        auto* motor = new CBranch(db.get(), machine, 3);
        motor->SetName("Motor");
        motor->SetIconId(m_beta);
        ASSERT_TRUE(db->StoreBranch(motor));
        machine->InsertChildSorted(motor);
        m_machine = machine->GetId();
        m_motor = motor->GetId();
    }
    void TearDown() override { g_UserGlobalSettings.MaxTreeIcoSize = m_oldMaxIcon; }

    static int32_t Store(I_Db& db, const QString& name, int type, int subType, const QImage& picture) {
        tImage image;
        image.Name = name;
        image.Type = type;
        image.SubType = subType;
        image.Bytes = Png(picture);
        EXPECT_TRUE(db.SaveImage(&image));
        return image.Id;
    }

    // The stored images of the type after opening the file again, by name.
    std::map<QString, tImage> Stored(int type) {
        std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
        std::map<QString, tImage> found;
        std::vector<tImage*> list;
        EXPECT_TRUE(db->ReadImagesOfType(&list, type));
        for (tImage* image : list) {
            found[image->Name] = *image;
            delete image;
        }
        return found;
    }

    QString WriteFile(const QString& name, const QImage& picture) {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return name;
    }

    QTemporaryDir m_dir, m_files;
    QString m_path;
    int m_oldMaxIcon = 0;
    int32_t m_alpha = 0, m_beta = 0, m_gamma = 0, m_photo = 0, m_machine = 0, m_motor = 0;
};

TEST_F(ImagesDlgTest, OpeningSelectsTheCallersIconOrTheFirstOrNothing) {
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    struct Case {
        int32_t id;
        std::vector<int> selected;
    };
    const Case cases[] = {{9999, {0}}, {0, {}}, {m_gamma, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t iconId = c.id;
        ImagesDlg dialog(nullptr, db.get(), nullptr, &iconId, false, QString(), -1);
        QImage canvas;
        std::vector<int> selected;
        QString caption;
        RunDriven(dialog, [&](QWidget* modal) {
            caption = modal->windowTitle();
            selected = ImagesDlgSelectedRows(ListOf(modal, IDC_ICON_LIST));
            canvas = CanvasOf(modal)->GetMemoryImage();
            if (c.id == m_gamma)
                SaveArtefact(modal, "icon_dialog");
        });
        EXPECT_EQ(caption, "Icon Setting");
        EXPECT_EQ(selected, c.selected);
        ASSERT_FALSE(canvas.isNull());
        EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(canvas.pixelColor(canvas.width() - 1, canvas.height() / 2), QColor(Qt::black));
        if (c.id == 0) {
            EXPECT_EQ(canvas.pixelColor(canvas.width() / 2, canvas.height() / 2), QColor(Qt::white));
        }
        if (c.id == m_gamma) {
            // The magenta background shows as white, the blue centre as blue.
            const QRect place = PreviewPlacement(canvas.width(), canvas.height(), 32, 32);
            EXPECT_EQ(canvas.pixelColor(place.left() + 2, place.top() + 2), QColor(Qt::white));
            EXPECT_EQ(canvas.pixelColor(place.center()), QColor(Qt::blue));
        }
        EXPECT_EQ(iconId, c.id); // cancelled
    }
    EXPECT_EQ(db->saves + db->deletes, 0);
}

TEST_F(ImagesDlgTest, AddedFilesAreReducedNamedAndStoredAndTheNewIdReturned) {
    const QStringList names{WriteFile("big.png", Picture(3000, 1500, Qt::darkCyan)),
                            WriteFile("small.png", Picture(100, 60, Qt::yellow)),
                            WriteFile("square.png", Picture(200, 200, Qt::gray)), "not-a-picture.png",
                            WriteFile("a.b.c.png", Picture(10, 12, Qt::black))};
    QFile bad(m_files.filePath("not-a-picture.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("plain text");
    bad.close();

    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    int32_t iconId = m_alpha;
    ImagesDlg dialog(nullptr, db.get(), nullptr, &iconId, true, "Icons", -1);
    modaltest::BoxSeen warning;
    QStringList sizes, rowNames;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        QPointer<QTimer> box = AnswerBoxWhenShown(warning);
        AddThroughFileDialog(modal, IDC_ICON_ADD, m_files.path(), names);
        EXPECT_TRUE(QTest::qWaitFor([&] { return warning.shown; }, 5000));
        delete box.data();
        QTreeWidget* list = ListOf(modal, IDC_ICON_LIST);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            rowNames.append(list->topLevelItem(row)->text(0));
            sizes.append(list->topLevelItem(row)->text(2));
        }
        EXPECT_EQ(ImagesDlgSelectedRows(list), std::vector<int>{list->topLevelItemCount() - 1});
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(warning.shown);
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.text, "Invalid value 'not-a-picture.png'");
    EXPECT_EQ(rowNames, (QStringList{"Alpha", "Beta", "Gamma", "big", "small", "square", "a"}));
    EXPECT_EQ(sizes.mid(3), (QStringList{"128x64 px", "100x60 px", "128x128 px", "10x12 px"}));

    const std::map<QString, tImage> stored = Stored(1);
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(DecodeStored(stored.at("big")).size(), QSize(128, 64));
    EXPECT_EQ(DecodeStored(stored.at("small")).size(), QSize(100, 60));
    EXPECT_EQ(DecodeStored(stored.at("square")).size(), QSize(128, 128));
    EXPECT_EQ(stored.at("a").SubType, 0);
    EXPECT_EQ(iconId, stored.at("a").Id);
    EXPECT_GT(iconId, 0);
    // A stored icon keeps its bytes.
    EXPECT_EQ(stored.at("Gamma").Bytes, Png(Picture(32, 32, QColor(255, 0, 255), Qt::blue)));
}

// The menu's items with their checks while it is up, then the one picked by keys.
struct ImagesDlgMenuSeen {
    std::vector<std::pair<QString, bool>> items;
};

void RightClickAndPick(QTreeWidget* list, int row, ImagesDlgMenuSeen& seen, int downs) {
    WhenPopupMenu([&seen, downs](QMenu* menu) {
        for (QAction* action : menu->actions())
            seen.items.emplace_back(action->text(), action->isChecked());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QContextMenuEvent event(QContextMenuEvent::Mouse, r.center(), list->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(list->viewport(), &event);
}

TEST_F(ImagesDlgTest, DefaultMarksAreHeldByOneIconAndRenamingTakesTheTypedName) {
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    int32_t iconId = 0;
    ImagesDlg dialog(nullptr, db.get(), nullptr, &iconId, true, QString(), -1);
    ImagesDlgMenuSeen menu;
    QStringList types;
    RunDriven(dialog, [&](QWidget* modal) {
        QTreeWidget* list = ListOf(modal, IDC_ICON_LIST);
        ClickRow(list, RowNamed(list, "Beta"));
        ClickButton(modal, IDC_MACHINE);
        EXPECT_EQ(list->topLevelItem(RowNamed(list, "Alpha"))->text(1), "None");
        EXPECT_EQ(list->topLevelItem(RowNamed(list, "Beta"))->text(1), "Machine");
        ClickRow(list, RowNamed(list, "Gamma"));
        ClickButton(modal, IDC_NONE);
        EXPECT_EQ(list->topLevelItem(RowNamed(list, "Beta"))->text(1), "Machine");
        // The menu: None is checked; the fourth entry down sets 2D.
        RightClickAndPick(list, RowNamed(list, "Gamma"), menu, 4);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return list->topLevelItem(RowNamed(list, "Gamma"))->text(1) == "2D"; }, 5000));

        // Renaming through the value dialog.
        modaltest::WhenModal(
            [](QWidget* rename) {
                TypeInto(rename, 1384, "Blower");
                ClickButton(rename, IDOK);
            },
            modal);
        const QRect r = list->visualItemRect(list->topLevelItem(RowNamed(list, "Alpha")));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            types.append(list->topLevelItem(row)->text(0) + "=" + list->topLevelItem(row)->text(1));
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(menu.items, (std::vector<std::pair<QString, bool>>{{"None", true},
                                                                 {"Set asMachine", false},
                                                                 {"Set as1D", false},
                                                                 {"Set as2D", false},
                                                                 {"Set as3D", false}}));
    EXPECT_EQ(types, (QStringList{"Blower=None", "Beta=Machine", "Gamma=2D"}));
    const std::map<QString, tImage> stored = Stored(1);
    EXPECT_EQ(stored.at("Blower").SubType, 0);
    EXPECT_EQ(stored.at("Blower").Id, m_alpha);
    EXPECT_EQ(stored.at("Beta").SubType, 1);
    EXPECT_EQ(stored.at("Gamma").SubType, 3);
}

TEST_F(ImagesDlgTest, DeletedIconsLeaveTheTableAndEveryBranchThatUsedThem) {
    const QString extra = WriteFile("extra.png", Picture(20, 20, Qt::cyan));
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    TestTreeWindow window;
    I_TreeItem* root = db->GetTreeRoot();
    ASSERT_EQ(window.tree.AddItem(root), 1);
    window.tree.ExpandItem(root, false, false); // the machine shows, its motor does not
    ASSERT_EQ(window.tree.GetRowCount(), 2);
    int32_t iconId = m_beta;
    ImagesDlg dialog(nullptr, db.get(), &window, &iconId, true, QString(), -1);
    RunDriven(dialog, [&](QWidget* modal) {
        QTreeWidget* list = ListOf(modal, IDC_ICON_LIST);
        AddThroughFileDialog(modal, IDC_ICON_ADD, m_files.path(), {extra});
        ASSERT_EQ(RowNamed(list, "extra"), 3);
        ClickButton(modal, IDC_DELETE);
        ClickRow(list, RowNamed(list, "Beta"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(ImagesDlgSelectedRows(list), std::vector<int>{0});
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(db->deletes, 1);
    EXPECT_EQ(iconId, m_alpha);
    EXPECT_EQ(window.drops, 1);
    EXPECT_EQ(window.heights, 1);
    db.reset();
    const std::map<QString, tImage> stored = Stored(1);
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored.count("Beta"));
    EXPECT_FALSE(stored.count("extra"));
    std::unique_ptr<CountingDb> reopened = ImagesDlgOpenFile(m_path);
    for (int32_t id : {m_machine, m_motor}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(reopened->GetTreeItemMap().count(id));
        EXPECT_EQ(reopened->GetTreeItemMap().at(id)->GetIconId(), 0);
    }
}

TEST_F(ImagesDlgTest, OkWithoutChangesWritesNothingAndReturnsTheSelection) {
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    int32_t iconId = m_beta;
    ImagesDlg dialog(nullptr, db.get(), nullptr, &iconId, false, QString(), -1);
    EXPECT_EQ(RunDriven(dialog,
                        [&](QWidget* modal) {
                            QTreeWidget* list = ListOf(modal, IDC_ICON_LIST);
                            ClickRow(list, RowNamed(list, "Gamma"));
                            ClickButton(modal, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(iconId, m_gamma);
    EXPECT_EQ(db->saves, 0);
    EXPECT_EQ(db->deletes, 0);
}

TEST_F(ImagesDlgTest, ThirtyIconFilesWithLongNamesAreAllAdded) {
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names.append(
            WriteFile(QStringLiteral("icon_%1_%2.png").arg(i, 2, 10, QChar('0')).arg(QString(40, 'n')),
                      Picture(16, 16, Qt::darkGreen)));
    ASSERT_GT(names.join(' ').size(), 1024);
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    int32_t iconId = 0;
    ImagesDlg dialog(nullptr, db.get(), nullptr, &iconId, true, QString(), -1);
    int rows = 0;
    RunDriven(dialog, [&](QWidget* modal) {
        AddThroughFileDialog(modal, IDC_ICON_ADD, m_files.path(), names);
        rows = ListOf(modal, IDC_ICON_LIST)->topLevelItemCount();
    });
    EXPECT_EQ(rows, 33);
}

TEST_F(ImagesDlgTest, PictureDialogPreviewsConfirmsAndTakesLongNames) {
    std::unique_ptr<CountingDb> db = ImagesDlgOpenFile(m_path);
    {
        // No match selects nothing; a double click into empty space confirms with 0.
        ImageListDlg dialog(nullptr, db.get(), "Select Image", 12345, nullptr);
        bool okEnabled = true;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            QTreeWidget* list = ListOf(modal, IDC_PICTURE_LIST);
            EXPECT_TRUE(ImagesDlgSelectedRows(list).empty());
            okEnabled = Item<QPushButton>(modal, IDOK)->isEnabled();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               QPoint(20, list->viewport()->height() - 10));
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_FALSE(okEnabled);
        EXPECT_EQ(dialog.GetSelectedId(), 0);
    }
    QStringList names;
    for (char c : {'x', 'y', 'z'})
        names.append(WriteFile(QString(116, QChar(c)) + ".png", Picture(300, 200, Qt::darkBlue)));
    ImageListDlg dialog(nullptr, db.get(), "Select Image", -1, nullptr);
    QImage preview;
    QStringList rowNames;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        QTreeWidget* list = ListOf(modal, IDC_PICTURE_LIST);
        EXPECT_EQ(ImagesDlgSelectedRows(list), std::vector<int>{0});
        auto* button = ChildOfType<CMyImageButton>(modal);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), "256");
        SaveArtefact(modal, "picture_dialog");
        preview = button->grab().toImage();
        AddThroughFileDialog(modal, IDC_PICTURE_ADD, m_files.path(), names);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            rowNames.append(list->topLevelItem(row)->text(0).left(3));
        EXPECT_EQ(ImagesDlgSelectedRows(list), std::vector<int>{3});
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(rowNames, (QStringList{"Pho", "xxx", "yyy", "zzz"}));
    ASSERT_FALSE(preview.isNull());
    const qreal ratio = preview.devicePixelRatio();
    const QRect place = PreviewPlacement(int(preview.width() / ratio), int(preview.height() / ratio), 90, 60);
    EXPECT_EQ(preview.pixelColor((place.topLeft() + QPoint(3, 3)) * ratio), QColor(Qt::white));
    EXPECT_EQ(preview.pixelColor(place.center() * ratio), QColor(Qt::blue));
    EXPECT_EQ(preview.pixelColor(QPoint(0, 0)), QColor(Qt::black));
    const std::map<QString, tImage> stored = Stored(2);
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(dialog.GetSelectedId(), stored.at(QString(116, 'z')).Id);
}

struct PlacementCase {
    int W, H, w, h;
    QRect expected;
};

TEST(ImagePreviewTest, PlacementEnlargesFitsAndCentres) {
    const PlacementCase cases[] = {
        {100, 80, 10, 5, {0, 15, 100, 50}},    // small and wide: enlarged to the full width
        {100, 80, 5, 8, {25, 0, 50, 80}},      // small and tall: the full height
        {100, 80, 400, 100, {0, 28, 100, 25}}, // wider than the box: the full width
        {100, 80, 80, 160, {30, 0, 40, 80}},   // higher: the full height
        {100, 100, 50, 50, {0, 0, 100, 100}},  // square: the full height
        {100, 80, 0, 0, {0, 0, 100, 80}},      // no picture: the whole rectangle
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PreviewPlacement(c.W, c.H, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

} // namespace
