// The database window's route, label and saved-selection commands on the plant in a real
// window, driven through the frame's router: the label page written, read back line by line,
// shown in the web engine and its QR codes decoded by ZBar; the route right; the saved
// selections stored in the file; and the tree's "Find data cell by id" and shown-cells list.
#include "BoxAnswerer.h"
#include "TreeTestSupport.h"

#include "app/dbwindow/QrLabels.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/TreeSelectionList.h"
#include "controls/web/WebEngineApi.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/DbRecords.h"
#include "database/Route.h"
#include "dialogs/SensorsMain.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"
#include "support/RecordingShellLauncher.h"

#include <qrcodegen.hpp>
#include <zbar.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <set>

using namespace treetest;
using modaltest::BoxAnswerer;

namespace {

// Control ids by which the handlers find the dialog's two size edits: the first takes the font
// size, the second the code size, both in millimetres.
constexpr int kFontEdit = 2179;
constexpr int kCodeEdit = 1385;

// Every QR code ZBar finds in the picture, as its text.
std::multiset<std::string> DecodeQrCodes(const QImage& picture) {
    // One byte of brightness per pixel is the layout that ZBar's "Y800" format, named below,
    // expects.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    std::string pixels;
    pixels.reserve(size_t(gray.width() * gray.height()));
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes: a picture 901 pixels wide has lines of 904 bytes. Copied as one block, the rows would
    // drift sideways and no code would be read.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), size_t(gray.width()));
    zbar::ImageScanner scanner;
    // The order matters: ZBAR_NONE addresses all symbologies and switches them off, then QR alone
    // is switched on again. Text or borders on the page can then not turn up as some bar code.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // ZBar's image refers to the bytes of `pixels` without copying them, so the string must stay
    // alive and unchanged until the scan is over.
    zbar::Image image(unsigned(gray.width()), unsigned(gray.height()), "Y800", pixels.data(),
                      static_cast<unsigned long>(pixels.size()));
    scanner.scan(image);
    // A multiset keeps repeats, so a label drawn twice makes the result differ from the expected
    // payloads instead of vanishing among them.
    std::multiset<std::string> found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        found.insert(symbol->get_data());
    // Detaches the image from the buffer, which belongs to `pixels` and not to ZBar.
    image.set_data(nullptr, 0);
    return found;
}

// Fixture for the command tests. The base supplies the plant, frame, child window and tree; this
// class adds the label page, routes, accounts and a recorder of launches. Tests drive a command
// through Dispatch while a BoxAnswerer, set up beforehand, handles the boxes and dialogs that come
// up.
class DbRouteLabelCmdsTest : public TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        TreeWindowTest::SetUp();
        // A failed ASSERT in the base leaves just the base's SetUp, so the failure has to be asked
        // for here before the window and tree are used.
        if (HasFatalFailure())
            return;
        // The last sizes are static and outlive a window. Without the reset, the sizes a first
        // dialog shows would depend on which tests ran before.
        CDBChild::LastQrLabelChoice() = {};
        ExpandAll();
    }
    void TearDown() override {
        // The path is worked out from the name of plant.db, so the page is removed before the base
        // tears the plant down.
        QFile::remove(PagePath());
        TreeWindowTest::TearDown();
    }
    // Returns whether the router took the command, which is also true when the command then
    // refuses with a message. Events are processed so that queued changes of selection or windows
    // have happened before the test looks at them.
    bool Dispatch(uint32_t id) {
        const bool taken = frame.GetRouter().Dispatch(id);
        QCoreApplication::processEvents();
        return taken;
    }
    // The path depends on the database alone, so a second run of the command writes to the same
    // file as the first.
    QString PagePath() const { return QrLabelPagePath(plant.db->GetName()); }
    // Gen. QR Code with the sizes typed into its dialog; the shown size texts go to `opened`.
    void GenerateLabels(BoxAnswerer& boxes, int font, int code, QStringList* opened = nullptr) {
        // The handler stays in the caller's `boxes` after this function returns, hence the capture
        // by value. `opened` is copied as a pointer, so the list it points to must live as long as
        // the handler can run.
        boxes.onOther = [=](QWidget* modal) {
            auto* fontEdit = modaltest::Item<QLineEdit>(modal, kFontEdit);
            auto* codeEdit = modaltest::Item<QLineEdit>(modal, kCodeEdit);
            ASSERT_TRUE(fontEdit && codeEdit);
            // The texts are read before they are overwritten below, so `opened` gets what the
            // dialog proposed: font first, then code. It is appended to, and a caller that reuses
            // the list clears it first.
            if (opened)
                *opened << fontEdit->text() << codeEdit->text();
            fontEdit->setText(QString::number(font));
            codeEdit->setText(QString::number(code));
            modaltest::PressOk(modal);
        };
        // The dialog runs inside Dispatch, so the handler has to be in place before this call.
        EXPECT_TRUE(Dispatch(34481));
    }
    // A page that cannot be opened gives a marker text instead of an empty string, so a failed
    // comparison shows the cause.
    QString PageText() const {
        QFile file(PagePath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(file.readAll());
    }
    // Built with the program's own function; its digit layout is pinned separately by
    // QrLabelTextTest. Comparing with it here checks which machine a code belongs to and how it is
    // drawn.
    std::string Payload(const CBranch* machine) const {
        return QrLabelPayload(1, plant.db->GetNameHash(), uint32_t(machine->GetId()));
    }
    // The ids written after "Quelm ID: ", in page order.
    static std::vector<int32_t> LabelIds(const QString& page) {
        std::vector<int32_t> ids;
        // The closing <br> is part of the pattern, so a number counts only when it is followed
        // directly by the line break before the name. The expression is static and is compiled
        // once.
        static const QRegularExpression id(QStringLiteral("Quelm ID: (\\d+)<br>"));
        for (auto it = id.globalMatch(page); it.hasNext();)
            ids.push_back(it.next().captured(1).toInt());
        return ids;
    }
    // The branch is added after SetUp filled the tree, so the rows are reloaded and expanded again
    // before a test selects the new machine.
    CBranch* AddMachine(CBranch* site, const QString& name) {
        CBranch* machine = plant.AddBranch(site, BRANCH_MACHINE, name);
        tree->ReloadRows();
        ExpandAll();
        return machine;
    }
    // Stores a route with the cells in the given order and shows it in the route list, where the
    // rights test selects it by row. The route must outlive this helper, since once saved it is
    // found in the database's GetRoutes; the unique_ptr therefore lets go of it and the caller
    // gets a plain pointer.
    CRoute* AddRoute(const QString& name, const std::vector<CDataCell*>& cells) {
        std::unique_ptr<CRoute> route = CreateNewRoute(plant.db.get(), name);
        for (CDataCell* cell : cells)
            EXPECT_TRUE(route->AddItem(cell));
        EXPECT_TRUE(route->Save());
        child->GetRouteWnd()->GetRouteList()->ReloadRoutes();
        return route.release();
    }
    // Accounts have to be on for an account's limits to count: with them off, as the rights test
    // does later, the same commands are allowed.
    void LogInAs(const QString& account) {
        g_UserAccounts.SetAccountsOn(true);
        g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(account));
    }
    // Counts in the file at plant.path, not in the objects in memory, so it tells whether a change
    // was really stored.
    int StoredRows(const QString& table) const { return CountRows(plant.path, table); }

    // Collects the launches the commands ask for, so tests can check how often a page was opened
    // and with which path.
    testsupport::RecordingShellLauncher launcher;
};

// --- The label page ---

TEST(QrLabelTextTest, SizesPayloadAndPathData) {
    struct Case {
        int code, box, margin;
    };
    // Code size to expected box width and margin in whole millimetres. The box is 1.2 times the
    // code, so 5 gives 6, 20 gives 24 and 150 gives 180; the margin goes down to 0 for the
    // smallest. 5 and 150 are the bounds the dialog accepts.
    for (const Case& c : {Case{5, 6, 0}, Case{20, 24, 1}, Case{150, 180, 9}}) {
        const QrLabelSizes sizes = QrLabelSizes::FromChoice(4, c.code);
        EXPECT_EQ(sizes.box, c.box) << c.code;
        EXPECT_EQ(sizes.margin, c.margin) << c.code;
    }
    // A hash with its highest bit set is written unsigned, in ten digits.
    EXPECT_EQ(QrLabelPayload(1, 0x80000005u, 42), "0121474836530000000042");
    // The id is unsigned as well and fills the last ten digits. Two digits of 01, the hash 7
    // padded to 0000000007 and 4294967295 make 22 digits, a fixed length whatever the values.
    EXPECT_EQ(QrLabelPayload(1, 7, 0xFFFFFFFFu), "0100000000074294967295");
    const qrcodegen::QrCode code = EncodeQrLabelPayload(1, 0xFFFFFFFFu, 123);
    std::string path;
    AppendQrPathData(code, path);
    // Each dark module is a unit square written as its own subpath. The first is at 0,0 because a
    // QR code has a dark finder corner there; the space at the end of the literal is the
    // separator, which the next check wants missing after the last square.
    EXPECT_EQ(path.rfind("M0,0h1v1h-1z ", 0), 0u);
    EXPECT_NE(path.back(), ' ');
    EXPECT_EQ(EscapeHtmlText(QStringLiteral("<b>A&B</b>")), QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;"));
}

TEST_F(DbRouteLabelCmdsTest, ASiteAndOneOfItsMachinesGiveEachMachineOnceInTreeOrder) {
    // The new machine brings the site to three children, whose order in the tree is the order
    // expected on the page.
    CBranch* mixer = AddMachine(plant.north, QStringLiteral("Mixer"));
    std::vector<int32_t> expected;
    for (uint64_t i = 0; i < plant.north->GetChildCount(); ++i)
        expected.push_back(plant.north->GetChild(i)->AsDbItem()->GetId());
    ASSERT_EQ(expected.size(), 3u);
    // The mixer is reached twice, through its selected site and by itself, yet must have one
    // label.
    tree->SelectItems({plant.north, mixer});
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    QStringList opened;
    GenerateLabels(boxes, 4, 20, &opened);
    EXPECT_TRUE(boxes.boxes.empty());
    // The first use shows the lower bounds; the next one the sizes taken.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    const QString page = PageText();
    EXPECT_EQ(LabelIds(page), expected);
    // Follows from the typed sizes: code 20 gives a box of 24 and a margin of 1, while the font
    // size 4 goes in unchanged.
    EXPECT_TRUE(page.contains(QStringLiteral("width: 24mm;")));
    EXPECT_TRUE(page.contains(QStringLiteral("font-size: 4mm;  margin: 1mm;")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls.front().arguments.last(), PagePath());
    EXPECT_TRUE(PagePath().startsWith(GetTempFolder() + QStringLiteral("/qrcodes/qr_code_")));

    opened.clear();
    GenerateLabels(boxes, 6, 30, &opened);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("4"), QStringLiteral("20")}));
    // Three ids again, not six: the second run replaces the page instead of adding to it.
    EXPECT_EQ(LabelIds(PageText()), expected);
    EXPECT_TRUE(PageText().contains(QStringLiteral("width: 36mm;")));
    EXPECT_EQ(launcher.calls.size(), 2u);
}

// One machine, named with markup: the page as its literals give it, the name escaped and the
// payload untouched.
TEST_F(DbRouteLabelCmdsTest, PageTextLineByLineWithTheNameEscaped) {
    plant.press->SetName(QStringLiteral("<b>A&B</b>"));
    ASSERT_TRUE(plant.db->StoreBranch(plant.press));
    // The press is the one machine under this site, so the page holds a single label and can be
    // compared as a whole.
    tree->SelectItems({plant.south});
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    GenerateLabels(boxes, 5, 40);
    QFile file(PagePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A byte order mark would become part of the first line, and a final line break would add an
    // empty line to the split below; neither belongs to the page.
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith('\n'));

    // The test encodes the payload itself, so the path on the page is compared with one that did
    // not pass through AppendQrPathData. The error correction level must match the program's, as
    // another level gives other modules. At this level 22 digits fit the smallest QR code, 21
    // modules wide.
    const qrcodegen::QrCode code =
        qrcodegen::QrCode::encodeText(Payload(plant.press).c_str(), qrcodegen::QrCode::Ecc::QUARTILE);
    // Squares are listed row by row, left to right within a row. The comparison is of text, so the
    // same picture drawn in another order would fail.
    QStringList squares;
    for (int y = 0; y < code.getSize(); ++y)
        for (int x = 0; x < code.getSize(); ++x)
            if (code.getModule(x, y))
                squares << QStringLiteral("M%1,%2h1v1h-1z").arg(x).arg(y);
    const QString n = QString::number(code.getSize());
    // Sizes for font 5 and code 40: the box is 40 * 1.2 = 48 and the margin 2. The viewBox counts
    // modules, not millimetres, so the drawing scales to 40mm; its two %1 are both filled by the
    // one arg call.
    const QStringList expected = {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head></head>"),
        QStringLiteral("<body style=\"font-family: Arial, Helvetica, sans-serif;\">"),
        QStringLiteral("<div style=\"border: 1px solid black; display: inline-block; text-align: center; margin: "
                       "1mm; width: 48mm;\">"),
        QStringLiteral("<div style=\"font-size: 5mm;  margin: 2mm;\">Quelm ID: %1<br>&lt;b&gt;A&amp;B&lt;/b&gt;</div>")
            .arg(plant.press->GetId()),
        QStringLiteral("<div style=\"display: inline-block; margin: 0 2mm 2mm 2mm;\">"),
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" stroke=\"none\" width=\"40mm\" "
                       "height=\"40mm\" viewBox=\"0 0 %1 %1 \">")
            .arg(n),
        QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"white\" />"),
        QStringLiteral("<path d=\"") + squares.join(u' ') + QStringLiteral("\" fill=\"#000000\" />"),
        QStringLiteral("</svg>"),
        QStringLiteral("</div>"),
        QStringLiteral("</div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // An ASSERT, because the loop indexes both lists by the same number.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

// The page as a person sees it in the web engine: each label's code read back by ZBar.
TEST_F(DbRouteLabelCmdsTest, EveryCodeOfTheShownPageDecodesToItsDigits) {
    plant.press->SetName(QStringLiteral("<b>A&B</b>"));
    ASSERT_TRUE(plant.db->StoreBranch(plant.press));
    // Selecting the root takes in the machines of both sites, three labels in all.
    tree->SelectItems({plant.root});
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    GenerateLabels(boxes, 4, 40);
    std::multiset<std::string> expected;
    for (const CBranch* machine : {plant.pump, plant.fan, plant.press})
        expected.insert(Payload(machine));

    // A view of the web engine module, as the program's own browser has it.
    bool loaded = false;
    webengine::ViewSetup setup;
    // The callback goes into the setup before the view is created from it, so the end of the load
    // cannot be missed.
    setup.loadFinished = [&](bool ok) { loaded = ok; };
    webengine::IWebView* web = CreateWebView(nullptr, setup);
    ASSERT_NE(web, nullptr);
    // Deletes the widget at the end of the test. It is declared after `loaded`, so the view is
    // gone before the flag its callback writes to.
    const std::unique_ptr<QWidget> view(web->Widget());
    // Only what is visible can be grabbed. At 96 pixels per inch a 48mm box is about 181 pixels
    // wide, so three labels with their margins fit side by side.
    view->resize(900, 420);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    web->Load(QUrl::fromLocalFile(PagePath()));
    QImage picture;
    std::multiset<std::string> decoded;
    // A finished load does not mean a painted page, so the view is grabbed and decoded anew until
    // the codes match or 30 seconds have passed. The picture and result live outside the lambda
    // and keep the last attempt.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!loaded)
                return false;
            picture = view->grab().toImage();
            decoded = DecodeQrCodes(picture);
            return decoded == expected;
        },
        30000));
    // The wait above is an EXPECT, so the last picture is saved even when decoding failed, which
    // is when it is needed most.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/qr-labels.png"));
    EXPECT_EQ(decoded, expected);
    // The name with markup shows as typed.
    QString shown;
    // The script's answer arrives later through the callback, hence the wait. innerText is the
    // text as rendered: had the name not been escaped, its tags would have become bold type and
    // only A&B would be left.
    web->RunScript(QStringLiteral("document.body.innerText"),
                   [&](const QVariant& text) { shown = text.toString(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>A&B</b>"))) << shown.toStdString();
}

TEST_F(DbRouteLabelCmdsTest, NoMachineOrAnUnwritableFileIsReportedAndNothingOpens) {
    // A data cell is not a machine and has none below it, so there is nothing to label.
    tree->SelectItems({plant.overall});
    {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        bool dialog = false;
        // No dialog is expected, but one that did open is still closed, so the test fails on the
        // flag instead of hanging.
        boxes.onOther = [&](QWidget* modal) {
            dialog = true;
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Dispatch(34481));
        EXPECT_FALSE(dialog);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, g_strCommon.Err_NoMachInSelect);
        EXPECT_EQ(boxes.boxes[0].caption, g_strCommon.Error);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    }
    // A size out of its bounds is refused in the dialog, which stays open.
    tree->SelectItems({plant.pump});
    // A directory under the page's own name makes opening the file for writing fail. The file must
    // go first, or the directory could not be created.
    QFile::remove(PagePath());
    ASSERT_TRUE(QDir().mkpath(PagePath()));
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    int shown = 0;
    // Called once for each time the dialog is found open: 151, one above the upper bound, is
    // refused, and the same dialog then gets 30.
    boxes.onOther = [&](QWidget* modal) {
        modaltest::Item<QLineEdit>(modal, kFontEdit)->setText(QStringLiteral("4"));
        modaltest::Item<QLineEdit>(modal, kCodeEdit)->setText(++shown == 1 ? QStringLiteral("151") : QStringLiteral("30"));
        // The refusal is a box of its own, answered once this poll has returned.
        QTimer::singleShot(0, modal, [modal] { modaltest::PressOk(modal); });
    };
    EXPECT_TRUE(Dispatch(34481));
    // Removed here because the QFile::remove in TearDown does not delete directories.
    QDir().rmdir(PagePath());
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Value must be between <5, 150>"));
    EXPECT_EQ(boxes.boxes[0].caption, g_strCommon.Warning);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("Failed to write to file ") + PagePath());
    EXPECT_EQ(boxes.boxes[1].caption, g_strCommon.Error);
    // The page is opened only after it was written, so a failed write must leave no launch behind.
    EXPECT_TRUE(launcher.calls.empty());
}

// --- Routes and sensors ---

TEST_F(DbRouteLabelCmdsTest, RouteAndSensorCommandsNeedTheirRights) {
    // A stored route, selected in the list, gives the route commands something to work on. A
    // refusal below then comes from the missing rights and not from an empty selection.
    AddRoute(QStringLiteral("R1"), {plant.wave});
    child->ShowRouteWnd();
    CNRouteList* routes = child->GetRouteWnd()->GetRouteList();
    routes->GetList()->SelectRow(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(StoredRows(QStringLiteral("Tbl_Routes")), 1);

    LogInAs(QStringLiteral("view"));
    // Checks the premise that this account has neither right; otherwise the loop would prove
    // nothing.
    ASSERT_FALSE(g_UserAccounts.CanEditRoutes());
    ASSERT_FALSE(g_UserAccounts.CanEditData());
    // Each command must be taken by the router and answered with the one warning, before any
    // dialog. A new answerer per id keeps the messages of the commands apart.
    for (uint32_t id : {32851u, 32852u, 32855u, 32856u, 32858u}) {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        bool dialog = false;
        boxes.onOther = [&](QWidget* modal) {
            dialog = true;
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Dispatch(id)) << id;
        EXPECT_FALSE(dialog) << id;
        EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.msgNoPremision}) << id;
        EXPECT_EQ(boxes.boxes.front().icon, QMessageBox::Warning);
    }
    // Neither the file nor the routes in memory may have changed after the refused commands.
    EXPECT_EQ(StoredRows(QStringLiteral("Tbl_Routes")), 1);
    ASSERT_EQ(plant.db->GetRoutes().size(), 1u);
    EXPECT_EQ(plant.db->GetRoutes().front()->GetName(), QStringLiteral("R1"));

    // With the rights: New asks for the name and stores the route; Sensors opens its dialog.
    g_UserAccounts.SetAccountsOn(false);
    {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        boxes.onOther = [](QWidget* modal) {
            modal->findChild<QLineEdit*>()->setText(QStringLiteral("R2"));
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Dispatch(32851));
    }
    EXPECT_EQ(StoredRows(QStringLiteral("Tbl_Routes")), 2);
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    bool sensors = false;
    boxes.onOther = [&](QWidget* modal) {
        // The type of the dialog tells that the right one came up; it is then rejected, so the
        // test changes no sensors.
        sensors = dynamic_cast<CSensorsMain*>(modal) != nullptr;
        static_cast<QDialog*>(modal)->reject();
    };
    EXPECT_TRUE(Dispatch(32858));
    EXPECT_TRUE(sensors);
}

// Three cases in turn: no route in the database, a route without cells, and a route with two.
TEST_F(DbRouteLabelCmdsTest, SelectByRouteSelectsItsItemsOrSaysWhyNot) {
    {
        BoxAnswerer boxes;
        EXPECT_TRUE(Dispatch(33975));
        EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.NoDefRoute});
    }
    AddRoute(QStringLiteral("Empty"), {});
    AddRoute(QStringLiteral("Full"), {plant.wave, plant.specW1});
    // Makes a handler that picks the named route. The name is captured by value, since the handler
    // runs after `choose` has returned.
    auto choose = [](const QString& name) {
        return [name](QWidget* modal) {
            auto* combo = modal->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(combo->findText(name));
            modaltest::PressOk(modal);
        };
    };
    // A known selection, so that the empty route can be seen to leave it as it was.
    tree->SelectItems({plant.press});
    {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        boxes.onOther = choose(QStringLiteral("Empty"));
        EXPECT_TRUE(Dispatch(33975));
        EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.RouteIsEmpty});
        EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.press});
    }
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    boxes.onOther = choose(QStringLiteral("Full"));
    EXPECT_TRUE(Dispatch(33975));
    EXPECT_TRUE(boxes.boxes.empty());
    const std::vector<I_DB_TreeItem*> selected = Selected();
    // Compared as sets, because the order in which the tree reports selected items does not matter
    // here.
    EXPECT_EQ(std::set<I_DB_TreeItem*>(selected.begin(), selected.end()),
              (std::set<I_DB_TreeItem*>{plant.wave, plant.specW1}));
}

// --- Saved selections ---

TEST_F(DbRouteLabelCmdsTest, SavingUnderATakenNameAsksForEachAndKeepsOne) {
    TreeSelectionList* list = tree->GetTreeSelections();
    ASSERT_NE(list, nullptr);
    // With nothing saved there is nothing to use, so the command is off; it comes on once
    // selections exist.
    EXPECT_FALSE(frame.GetRouter().IsCommandEnabled(34201));
    // Saves the tree's current selection under `name`, answers each question with `answer` and
    // returns the texts of the questions.
    auto save = [&](const QString& name, QMessageBox::StandardButton answer) {
        BoxAnswerer boxes(answer, true);
        boxes.onOther = [name](QWidget* modal) {
            modal->findChild<QComboBox*>()->setEditText(name);
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Dispatch(34196));
        return boxes.Texts();
    };
    tree->SelectItems({plant.pump});
    EXPECT_TRUE(save(QStringLiteral("A"), QMessageBox::Yes).isEmpty());
    tree->SelectItems({plant.fan});
    EXPECT_TRUE(save(QStringLiteral("B"), QMessageBox::Yes).isEmpty());
    EXPECT_TRUE(frame.GetRouter().IsCommandEnabled(34201));
    // A rename in the dialog can leave two of one name.
    list->GetSelection(1)->Name = QStringLiteral("A");
    ASSERT_TRUE(list->SaveAllSelections());
    ASSERT_EQ(StoredRows(QStringLiteral("Tbl_TreeSel")), 2);

    tree->SelectItems({plant.press});
    // Answering No to the first question ends the command: one question is seen, not two, and both
    // old selections stay.
    const QStringList refused = save(QStringLiteral("A"), QMessageBox::No);
    EXPECT_EQ(refused, QStringList{g_strTreeFilterDlg.MsgSelExist});
    EXPECT_EQ(list->GetSelectionCount(), 2);

    // Yes is asked for each of the two selections named A. Both give way to the new one, so the
    // count falls from 2 to 1 and what remains holds the press.
    const QStringList asked = save(QStringLiteral("A"), QMessageBox::Yes);
    EXPECT_EQ(asked, (QStringList{g_strTreeFilterDlg.MsgSelExist, g_strTreeFilterDlg.MsgSelExist}));
    ASSERT_EQ(list->GetSelectionCount(), 1);
    EXPECT_EQ(StoredRows(QStringLiteral("Tbl_TreeSel")), 1);
    ASSERT_EQ(list->GetSelection(0)->Items.size(), 1u);
    EXPECT_EQ(list->GetSelection(0)->Items[0].Id, plant.press->GetId());

    // Nothing selected: the ribbon's entry is off, and the tree's menu gets the warning and no
    // dialog.
    tree->selectionModel()->clearSelection();
    QCoreApplication::processEvents();
    ASSERT_FALSE(tree->HasSelection());
    EXPECT_FALSE(frame.GetRouter().IsCommandEnabled(34196));
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    bool dialog = false;
    boxes.onOther = [&](QWidget* modal) {
        dialog = true;
        static_cast<QDialog*>(modal)->reject();
    };
    // Sent straight to the tree, as the router has the command disabled and would not show what
    // the tree itself does with an empty selection.
    EXPECT_TRUE(tree->OnCommand(34196, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Please select some tree item")});
}

TEST_F(DbRouteLabelCmdsTest, UsingASelectionSelectsItsItemsAndOneWhollyGoneIsRemoved) {
    TreeSelectionList* list = tree->GetTreeSelections();
    ASSERT_NE(list, nullptr);
    tree->SelectItems({plant.overall, plant.fan});
    ASSERT_TRUE(list->AddFromTree(QStringLiteral("Kept"), 1));
    // Built by hand because AddFromTree can only store items that exist. The two ids belong to no
    // item, one with the flag set and one without, so the selection as a whole has nothing left to
    // select.
    auto* gone = new TreeSelection;
    gone->Name = QStringLiteral("Gone");
    gone->Order = 2;
    gone->Items.push_back({987654, true});
    gone->Items.push_back({987655, false});
    list->selections.push_back(gone);

    // Picks a saved selection in the dialog and returns the boxes that followed. The combo's text
    // is read before it is changed, so `preselected` receives the dialog's own proposal.
    auto use = [&](const QString& name, QString* preselected = nullptr) {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        boxes.onOther = [=](QWidget* modal) {
            auto* combo = modal->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            if (preselected)
                *preselected = combo->currentText();
            combo->setCurrentIndex(combo->findText(name));
            modaltest::PressOk(modal);
        };
        EXPECT_TRUE(Dispatch(34201));
        return boxes.boxes;
    };
    tree->SelectItems({plant.press});
    QString preselected;
    EXPECT_TRUE(use(QStringLiteral("Kept"), &preselected).empty());
    EXPECT_EQ(preselected, QStringLiteral("Kept"));
    std::vector<I_DB_TreeItem*> selected = Selected();
    EXPECT_EQ(std::set<I_DB_TreeItem*>(selected.begin(), selected.end()),
              (std::set<I_DB_TreeItem*>{plant.overall, plant.fan}));
    EXPECT_EQ(list->GetCurrentIndex(), 0);

    // Starts from an empty selection, so the last check shows that the lost selection added
    // nothing to the tree.
    tree->selectionModel()->clearSelection();
    QCoreApplication::processEvents();
    const std::vector<modaltest::BoxSeen> seen = use(QStringLiteral("Gone"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("The items of the selection no longer exist. The selection was deleted."));
    EXPECT_EQ(seen[0].caption, g_strCommon.Info);
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(list->GetSelectionCount(), 1);
    EXPECT_EQ(list->FindSelectionByName(QStringLiteral("Gone")), -1);
    EXPECT_TRUE(Selected().empty());
}

// --- The tree's dead ends ---

TEST_F(DbRouteLabelCmdsTest, TheTreeMenusFindDataCellByIdSelectsTheCell) {
    // Something else is selected first, so finding the cell has to replace the selection and not
    // just keep it.
    tree->SelectItems({plant.press});
    BoxAnswerer boxes(QMessageBox::NoButton, true);
    boxes.onOther = [&](QWidget* modal) {
        modal->findChild<QLineEdit*>()->setText(QString::number(plant.wave->GetId()));
        modaltest::PressOk(modal);
    };
    EXPECT_TRUE(tree->OnCommand(34525, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.wave});
}

TEST_F(DbRouteLabelCmdsTest, AClosedGraphWindowLeavesTheTreesShownCells) {
    RegisterGraphWindowClasses();
    // The settings are one global object, so a copy is kept for the last line of the test to write
    // back.
    cUserGlobalSettings saved = g_UserGlobalSettings;
    g_UserGlobalSettings.PreviewType = 3;
    frame.SetViewModes(true, false);
    tree->SelectItems({plant.overall, plant.env});
    tree->UpdateGraphsForSelection(true);
    QCoreApplication::processEvents();
    CGraphTabCtrl* tabs = child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    CTab* preview = tabs->GetPreviewTab();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(tabs->GetActiveTab(), preview);
    ASSERT_EQ(tree->GetLastPreview(), (std::vector<CDataCell*>{plant.overall, plant.env}));
    IGraphWnd* envWindow = nullptr;
    // The tab holds windows of a general type, so each is cast, and the graph that uses the cell
    // to be closed is picked out.
    for (ITabWnd* window : preview->GetWindows())
        if (auto* graph = dynamic_cast<IGraphWnd*>(window); graph && graph->UsesDataCell(plant.env))
            envWindow = graph;
    ASSERT_NE(envWindow, nullptr);
    envWindow->DestroyWindow();
    // processEvents leaves deferred deletions alone when no event loop is running, so they are
    // sent explicitly; the closed window is then really gone before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->GetLastPreview(), std::vector<CDataCell*>{plant.overall});
    // The same selection shows its cells again.
    tree->UpdateGraphsForSelection(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->GetLastPreview(), (std::vector<CDataCell*>{plant.overall, plant.env}));
    // One window for each cell: the closed one was made again and the one still open was not
    // doubled.
    EXPECT_EQ(preview->GetWindows().size(), 2u);
    g_UserGlobalSettings = saved;
}

} // namespace
