#include "dialogs/RichEditDlg.h"
#include "../graphs/TabBoxesTestSupport.h"
#include "app/ModalDriver.h"
#include "core/NumberText.h"
#include "core/gui/RtfText.h"
#include "graphs/tabs/RichTextEditorHook.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabText.h"
#include "platform/ui/ImageStrips.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

#include <set>

using namespace platform::ui;

namespace {

void RichEditDlgSettle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void RichEditDlgSaveArtefact(QWidget* widget, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/418-%1.png").arg(QLatin1String(name)));
}

// Runs the editor on the text with the action once it is up; the action ends it, else
// Cancel does.
int RichEditDlgRunEditor(CEditMyRichEdit& dialog, std::function<void(QWidget*)> action) {
    modaltest::WhenModal([&](QWidget* modal) {
        action(modal);
        if (modal->isVisible())
            dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
}

void Select(QTextEdit* edit, int from, int to) {
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Each character's format in [from, to).
std::vector<QTextCharFormat> FormatsOf(QTextEdit* edit, int from, int to) {
    std::vector<QTextCharFormat> formats;
    QTextCursor cursor(edit->document());
    for (int p = from; p < to; ++p) {
        cursor.setPosition(p + 1); // the format of the character before the cursor
        formats.push_back(cursor.charFormat());
    }
    return formats;
}

std::vector<QTextCharFormat> FormatsOfDocument(const QTextDocument& document) {
    std::vector<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.push_back(it.fragment().charFormat());
    return formats;
}

std::set<bool> BoldStates(QTextEdit* edit, int from, int to) {
    std::set<bool> states;
    for (const QTextCharFormat& f : FormatsOf(edit, from, to))
        states.insert(f.fontWeight() >= QFont::Bold);
    return states;
}

void ClickTool(CEditMyRichEdit& dialog, int id) {
    QAction* action = dialog.m_ToolBar->findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    QWidget* button = dialog.m_ToolBar->widgetForAction(action);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    RichEditDlgSettle();
}

const QString kMixed = QStringLiteral(
    R"({\rtf1\ansi{\fonttbl{\f0 Liberation Sans;}}{\colortbl ;\red220\green0\blue0;}\f0\fs20 plain \b bold\b0  )"
    R"(\cf1 red\cf0\i  italic\i0\par second line})");

} // namespace

TEST(RichEditDlgTest, EmptyTextOpensEmptyUnderItsToolbarAndOkStoresAnEmptyDocument) {
    QString text;
    CEditMyRichEdit dialog(&text);
    const int result = RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Edit text");
        ASSERT_NE(dialog.m_RichEdit, nullptr);
        EXPECT_EQ(dialog.m_RichEdit->objectName(), "1238");
        EXPECT_TRUE(dialog.m_RichEdit->document()->isEmpty());
        EXPECT_EQ(dialog.m_ToolBar->geometry(), QRect(10, 5, modal->width(), 28));
        EXPECT_EQ(dialog.m_SizeList->itemData(4).toInt(), 12);
        // No size is set at the caret: what is typed first takes the text's body size.
        EXPECT_EQ(dialog.m_SizeList->currentIndex(), -1);
        EXPECT_FALSE(dialog.m_RichEdit->textCursor().charFormat().hasProperty(QTextFormat::FontPointSize));
        for (int id : {CEditMyRichEdit::ID_BOLD, CEditMyRichEdit::ID_ITALIC, CEditMyRichEdit::ID_UNDERLINE,
                       CEditMyRichEdit::ID_STRIKEOUT, CEditMyRichEdit::ID_FONT}) {
            QAction* action = dialog.m_ToolBar->findChild<QAction*>(QString::number(id));
            ASSERT_NE(action, nullptr) << id;
            EXPECT_TRUE(action->isEnabled());
            EXPECT_FALSE(action->icon().isNull());
        }
        RichEditDlgSaveArtefact(modal, "empty");
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(text.startsWith("{\\rtf1"));
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(text.toLatin1(), back));
    EXPECT_TRUE(back.isEmpty());
}

// A sentence typed into a new page text box keeps the box's body size, whole on its line, and the
// list shows the size of a text that has one of its sizes.
TEST(RichEditDlgTest, ASentenceTypedIntoANewBoxKeepsTheBodySize) {
    const QString sentence = QStringLiteral("Bearing noise rose after the repair");
    QString text = QString::fromLatin1(kDefaultTabTextRtf);
    CEditMyRichEdit dialog(&text);
    RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        QTest::keyClicks(dialog.m_RichEdit, sentence);
        RichEditDlgSettle();
        modaltest::PressOk(modal);
    });
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(text.toLatin1(), back));
    EXPECT_EQ(back.toPlainText(), sentence);
    for (const QTextCharFormat& format : FormatsOfDocument(back))
        EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize)) << format.fontPointSize();

    QString sized = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs72 big}");
    CEditMyRichEdit again(&sized);
    int index = -2;
    RichEditDlgRunEditor(again, [&](QWidget*) { index = again.m_SizeList->currentIndex(); });
    EXPECT_EQ(index, again.m_SizeList->findData(12)) << "36 points are the list's 12";
}

namespace {

// The page text boxes edit with the editor the program installs.
class RichEditDlgBoxTest : public tabboxes_test::BoxPageTest {
protected:
    void SetUp() override {
        BoxPageTest::SetUp();
        InstallRichTextEditor();
    }
    void TearDown() override {
        SetRichTextEditor({});
        BoxPageTest::TearDown();
    }
};

// The dark pixels of the size list's text, left of its arrow.
int RichEditDlgInkOfSizeList(QComboBox* list) {
    const QImage picture = list->grab().toImage();
    int ink = 0;
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 3; x < picture.width() - 20; ++x)
            ink += qGray(picture.pixel(x, y)) < 110 ? 1 : 0;
    return ink;
}

} // namespace

// The size list follows the caret: the list's size of the text there, on text without a size the
// size the paper box prints it at (its body font scaled to the paper), sizes off the list with no
// entry selected; a size chosen for a sentence is stored as three times its number in points.
TEST_F(RichEditDlgBoxTest, TheSizeListShowsTheSizeAtTheCaret) {
    CTab* page = MakeBoxPage(800, 600, CTab::kFormatA4);
    auto* box = new CTabText_New(RECT{20, 20, 320, 120}, page, nullptr);
    box->SetText(
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0{\\fs144 big}{\\fs40 mid}body}"));
    // The box lays out text without a size in its body font times 300/72, one point to a pixel of
    // its 300-dpi paper; a number n of the list is laid out at 3n points.
    const double bodyOnPaper = box->GetDocument()->defaultFont().pointSizeF() * 300.0 / 72.0;
    const QString bodyNumber = FormatFixedLocale(bodyOnPaper / 3, 1);
    ASSERT_EQ(bodyNumber, FormatFixedLocale(17.7, 1)) << "12.75 points on paper";
    std::vector<int> shown;
    QStringList texts;
    int bodyInk = -1;
    CEditMyRichEdit* dialog = nullptr;
    modaltest::WhenModal([&](QWidget* modal) {
        dialog = dynamic_cast<CEditMyRichEdit*>(modal);
        ASSERT_NE(dialog, nullptr);
        QTextEdit* edit = dialog->m_RichEdit;
        ASSERT_EQ(edit->toPlainText(), QStringLiteral("bigmidbody"));
        // After the first character of each run: 72 points, 20 points, no size.
        for (int at : {1, 4, 7}) {
            Select(edit, at, at);
            RichEditDlgSettle();
            shown.push_back(dialog->m_SizeList->currentIndex());
            texts << dialog->m_SizeList->currentText();
            if (dialog->m_SizeList->currentIndex() < 0)
                texts.back() = dialog->m_SizeList->placeholderText();
        }
        bodyInk = RichEditDlgInkOfSizeList(dialog->m_SizeList);
        RichEditDlgSaveArtefact(modal, "size-at-caret-body");
        // 24 chosen for "body".
        Select(edit, 6, 10);
        dialog->m_SizeList->setCurrentIndex(dialog->m_SizeList->findData(24));
        emit dialog->m_SizeList->activated(dialog->m_SizeList->currentIndex());
        RichEditDlgSettle();
        Select(edit, 8, 8);
        RichEditDlgSettle();
        shown.push_back(dialog->m_SizeList->currentIndex());
        texts << dialog->m_SizeList->currentText();
        RichEditDlgSaveArtefact(modal, "size-at-caret");
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(box->Edit(), 1);
    ASSERT_NE(dialog, nullptr);
    const int list24 = 10;
    EXPECT_EQ(shown, (std::vector<int>{list24, -1, -1, list24}))
        << "20 points and the body are no size of the list";
    EXPECT_EQ(texts, (QStringList{"24", FormatFixedLocale(20.0 / 3, 1), bodyNumber, "24"}));
    EXPECT_GT(bodyInk, 20) << "the body's number is drawn in the list";
    const std::vector<QTextCharFormat> formats = FormatsOfDocument(*box->GetDocument());
    ASSERT_FALSE(formats.empty());
    EXPECT_DOUBLE_EQ(formats.back().fontPointSize(), 72.0);
}

namespace {

// The height of the ink in each band of rows of the area that holds some, top to bottom, to a
// fraction of a pixel: each row counts with its darkest pixel's coverage. Over a line of "H" it is
// the capitals' height.
std::vector<double> RichEditDlgInkHeights(const QImage& picture, const QRect& area) {
    std::vector<double> heights;
    double height = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        int darkest = 0;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right(); ++x)
            darkest = std::max(darkest, 255 - qGray(picture.pixel(x, y)));
        if (darkest > 24) {
            height += darkest / 255.0;
        } else if (height > 0) {
            heights.push_back(height);
            height = 0;
        }
    }
    return heights;
}

} // namespace

// A body line and a line set to a size of the list show in the editor in the same proportion as
// on the page and its print (the page's picture is its 300-dpi rendering scaled), while the
// stored text keeps the sizes the page lays out.
TEST_F(RichEditDlgBoxTest, TheEditorShowsEachSizeAgainstTheBodyAsThePageDoes) {
    const struct {
        int listSize;
        const char* name;
        const char* artefact;
    } cases[] = {{24, "24", "sizes-24"}, {72, "72", "sizes-72"}};
    CTab* page = MakeBoxPage(1600, 900, CTab::kFormatA4);
    int left = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = new CTabText_New(RECT{left, 100, left + 720, 600}, page, nullptr);
        left += 760;
        page->AppendWindow(box);
        QApplication::processEvents();
        const QString line = QStringLiteral("HHHH");
        std::vector<double> inEditor;
        modaltest::WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<CEditMyRichEdit*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "no editor";
                modal->close();
                return;
            }
            QTextEdit* edit = dialog->m_RichEdit;
            QTest::keyClicks(edit, line);
            QTest::keyClick(edit, Qt::Key_Return);
            dialog->m_SizeList->setCurrentIndex(dialog->m_SizeList->findData(c.listSize));
            emit dialog->m_SizeList->activated(dialog->m_SizeList->currentIndex());
            QTest::keyClicks(edit, line);
            edit->moveCursor(QTextCursor::End);
            RichEditDlgSettle();
            const QImage picture = edit->viewport()->grab().toImage();
            RichEditDlgSaveArtefact(modal, c.artefact);
            // Each line's band, over its second and third "H" (the caret stands after the last).
            const auto measure = [&] {
                QTextCursor at(edit->document());
                for (int start : {0, int(line.size()) + 1}) {
                    at.setPosition(start);
                    const QRect band = edit->cursorRect(at);
                    at.setPosition(start + 1);
                    const int from = edit->cursorRect(at).left();
                    at.setPosition(start + 3);
                    const int to = edit->cursorRect(at).left() - 1;
                    const std::vector<double> ink = RichEditDlgInkHeights(
                        picture, QRect(QPoint(from, band.top()), QPoint(to, band.bottom())));
                    ASSERT_EQ(ink.size(), 1u) << start;
                    inEditor.push_back(ink.front());
                }
            };
            measure();
            modaltest::PressOk(modal);
        });
        ASSERT_EQ(box->Edit(), 1);
        // The body is stored without a size and the line at three times the list's number.
        const std::vector<QTextCharFormat> formats = FormatsOfDocument(*box->GetDocument());
        ASSERT_EQ(formats.size(), 2u);
        EXPECT_FALSE(formats[0].hasProperty(QTextFormat::FontPointSize));
        EXPECT_DOUBLE_EQ(formats[1].fontPointSize(), 3.0 * c.listSize);
        EXPECT_EQ(box->GetDocument()->toPlainText(), line + QLatin1Char('\n') + line);

        RichEditDlgSettle();
        const QImage onPage = page->grab().toImage();
        onPage.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/418-sizes-page.png"));
        const QRect client =
            box->GetClientArea().translated(box->mapTo(page, QPoint(0, 0))).adjusted(2, 2, -2, -2);
        const std::vector<double> inPage = RichEditDlgInkHeights(onPage, client);
        ASSERT_EQ(inEditor.size(), 2u);
        ASSERT_EQ(inPage.size(), 2u);
        const double pageRatio = inPage[1] / inPage[0];
        const double editorRatio = inEditor[1] / inEditor[0];
        // Hinting may move an edge of the small capitals in the editor by part of a pixel.
        EXPECT_NEAR(editorRatio, pageRatio, 0.08 * pageRatio)
            << "editor " << inEditor[0] << "/" << inEditor[1] << ", page " << inPage[0] << "/" << inPage[1];
        // The body stays legible in the editor.
        EXPECT_GE(inEditor[0], 6);
    }
}

TEST(RichEditDlgTest, ToolbarImagesResolveInTheInstalledTheme) {
    const char* names[] = {"preferences-desktop-font", "format-text-bold", "format-text-italic",
                           "format-text-underline", "format-text-strikethrough"};
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(StripIconName(485, index), names[index]);
        EXPECT_TRUE(StripImageResolves(485, index)) << names[index];
    }
}

TEST(RichEditDlgTest, FortyKilobytesOfRtfLoadAndSaveWhole) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0 ");
    QStringList lines;
    for (int i = 0; rtf.size() < 40 * 1024; ++i) {
        lines << QStringLiteral("Line %1 with \u010D and more text").arg(i);
        rtf += QStringLiteral("Line %1 with \\u269? and more text\\par\n").arg(i);
    }
    rtf += QStringLiteral("end}");
    lines << "end";
    QString text = rtf;
    CEditMyRichEdit dialog(&text);
    RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        EXPECT_EQ(dialog.m_RichEdit->toPlainText(), lines.join('\n'));
        modaltest::PressOk(modal);
    });
    EXPECT_NE(text, rtf);
    EXPECT_GT(text.size(), 40 * 1024);
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(text.toLatin1(), back));
    EXPECT_EQ(back.toPlainText(), lines.join('\n'));
}

TEST(RichEditDlgTest, EffectsApplyOnlyWhereUniformOverTheSelection) {
    QString text = kMixed;
    CEditMyRichEdit dialog(&text);
    RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        QTextEdit* edit = dialog.m_RichEdit;
        ASSERT_TRUE(edit->toPlainText().startsWith("plain bold red italic"));
        // "in bold" is partly bold: Bold leaves it mixed.
        Select(edit, 3, 10);
        ClickTool(dialog, CEditMyRichEdit::ID_BOLD);
        EXPECT_EQ(BoldStates(edit, 3, 10), (std::set<bool>{false, true}));
        // "plain" is uniformly plain: Bold makes it bold, and Bold again plain.
        Select(edit, 0, 5);
        ClickTool(dialog, CEditMyRichEdit::ID_BOLD);
        EXPECT_EQ(BoldStates(edit, 0, 5), std::set<bool>{true});
        ClickTool(dialog, CEditMyRichEdit::ID_BOLD);
        EXPECT_EQ(BoldStates(edit, 0, 5), std::set<bool>{false});
        // The other three effects on "red", which keeps its colour.
        Select(edit, 11, 14);
        for (int id :
             {CEditMyRichEdit::ID_ITALIC, CEditMyRichEdit::ID_UNDERLINE, CEditMyRichEdit::ID_STRIKEOUT})
            ClickTool(dialog, id);
        for (const QTextCharFormat& f : FormatsOf(edit, 11, 14)) {
            EXPECT_TRUE(f.fontItalic() && f.fontUnderline() && f.fontStrikeOut());
            EXPECT_EQ(f.foreground().color(), QColor(220, 0, 0));
        }
        // With nothing selected the switch is for what is typed next.
        Select(edit, 21, 21);
        ClickTool(dialog, CEditMyRichEdit::ID_BOLD);
        QTest::keyClicks(edit, "X");
        EXPECT_EQ(BoldStates(edit, 21, 22), std::set<bool>{true});
        EXPECT_EQ(edit->toPlainText().mid(15, 7), "italicX");
        // 12 in the size list: 720 twips, 36 points, also over a selection of mixed effects.
        Select(edit, 0, 14);
        dialog.m_SizeList->setCurrentIndex(4);
        dialog.m_SizeList->activated(4);
        RichEditDlgSettle();
        for (const QTextCharFormat& f : FormatsOf(edit, 0, 14))
            EXPECT_EQ(f.fontPointSize(), 36.0);
        EXPECT_TRUE(edit->hasFocus());
        // Over sizes that differ, too: 8 in the list is 24 points for the whole selection.
        Select(edit, 10, 22);
        dialog.m_SizeList->setCurrentIndex(0);
        dialog.m_SizeList->activated(0);
        RichEditDlgSettle();
        for (const QTextCharFormat& f : FormatsOf(edit, 10, 22))
            EXPECT_EQ(f.fontPointSize(), 24.0);
        Select(edit, 0, 14);
        dialog.m_SizeList->setCurrentIndex(4);
        dialog.m_SizeList->activated(4);
        RichEditDlgSettle();
        RichEditDlgSaveArtefact(modal, "formatted");
        modaltest::PressOk(modal);
    });
    EXPECT_TRUE(text.contains("\\fs72"));
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(text.toLatin1(), back));
    EXPECT_EQ(back.toPlainText(), "plain bold red italicX\nsecond line");
}

TEST(RichEditDlgTest, OnlyWeight700OfTheFontDialogIsBold) {
    QString text = kMixed;
    CEditMyRichEdit dialog(&text);
    RichEditDlgRunEditor(dialog, [&](QWidget*) {
        QTextEdit* edit = dialog.m_RichEdit;
        for (int weight : {600, 800, 700}) {
            Select(edit, 0, 5);
            QFont font(QStringLiteral("Liberation Serif"));
            font.setPointSize(14);
            font.setWeight(QFont::Weight(weight));
            dialog.ApplyChosenFont(font);
            const std::set<bool> expected{weight == 700};
            EXPECT_EQ(BoldStates(edit, 0, 5), expected) << weight;
        }
        // Through the dialog: face and size over a red run, which stays red.
        Select(edit, 11, 14);
        modaltest::WhenModal(
            [](QWidget* modal) {
                auto* fonts = qobject_cast<QFontDialog*>(modal);
                ASSERT_NE(fonts, nullptr);
                // It opens on the selection's face, size and weight.
                EXPECT_EQ(fonts->currentFont().family(), "Liberation Sans");
                EXPECT_EQ(fonts->currentFont().pointSize(), 10);
                EXPECT_EQ(fonts->currentFont().weight(), QFont::Normal);
                QFont font(QStringLiteral("Liberation Mono"));
                font.setPointSize(18);
                fonts->setCurrentFont(font);
                fonts->accept();
            },
            &dialog);
        ClickTool(dialog, CEditMyRichEdit::ID_FONT);
        for (const QTextCharFormat& f : FormatsOf(edit, 11, 14)) {
            EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Liberation Mono");
            EXPECT_EQ(f.fontPointSize(), 18.0);
            EXPECT_EQ(f.foreground().color(), QColor(220, 0, 0));
        }
        // The closed font dialog leaves the editor's window inactive here: its focus widget.
        EXPECT_EQ(dialog.focusWidget(), edit);
    });
}

TEST(RichEditDlgTest, CancelAfterEditingLeavesTheTextAndPlainTextLoadsAsText) {
    QString text = kMixed;
    CEditMyRichEdit dialog(&text);
    const int result = RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        QTest::keyClicks(dialog.m_RichEdit, "typed ");
        Select(dialog.m_RichEdit, 0, 4);
        ClickTool(dialog, CEditMyRichEdit::ID_BOLD);
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(text, kMixed);

    QString plain = QStringLiteral("no {\\rtf here}\nsecond");
    CEditMyRichEdit second(&plain);
    RichEditDlgRunEditor(second, [&](QWidget*) { EXPECT_EQ(second.m_RichEdit->toPlainText(), plain); });
}

TEST(RichEditDlgTest, ColouredTextShowsInItsColourOnTheFirstLine) {
    QString text =
        QStringLiteral(R"({\rtf1{\fonttbl{\f0 Liberation Sans;}}{\colortbl ;\red0\green160\blue0;})"
                       R"(\f0\fs28 black \cf1\b GREEN\par next})");
    CEditMyRichEdit dialog(&text);
    RichEditDlgRunEditor(dialog, [&](QWidget* modal) {
        QTextEdit* edit = dialog.m_RichEdit;
        RichEditDlgSaveArtefact(modal, "coloured");
        const QImage picture = edit->viewport()->grab().toImage();
        QTextCursor at(edit->document());
        const auto columnOf = [&](int position) {
            at.setPosition(position);
            return edit->cursorRect(at);
        };
        const QRect black = columnOf(0).united(columnOf(5)), green = columnOf(6).united(columnOf(11));
        const auto greenPixels = [&](const QRect& area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x < area.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    n += c.green() > 100 && c.red() < 90 && c.blue() < 90;
                }
            return n;
        };
        EXPECT_GT(greenPixels(green), 20);
        EXPECT_EQ(greenPixels(black), 0);
    });
}
