#include "dialogs/RichEditDlg.h"

#include "controls/GraphStyleSet.h"
#include "core/NumberText.h"
#include "core/gui/RtfText.h"
#include "core/texts/StrCommon.h"
#include "graphs/tabs/RichTextEditorHook.h"
#include "platform/CodePage.h"
#include "platform/ui/ImageStrips.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

#include <cmath>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems418[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 205, 208, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 259, 208, 50, 14, "Cancel"},
    {CEditMyRichEdit::IDC_RICH_EDIT, ControlKind::Custom, kTab | WS_BORDER, 6, 22, 303, 178, ""},
};
constexpr DialogTemplate kTemplate418{"Edit text", 0, 316, 229, "MS Shell Dlg", 8, kItems418};

constexpr int kRtfImageStrip = 485;
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 36, 48, 72};
// The list's sizes are given in 60 twips a unit: the page text boxes of the graph tabs
// render their text into a 300-dpi bitmap, where this makes the chosen size show.
constexpr int kTwipsPerListUnit = 60;

// The attributes of one run, effective values (the document's where the run sets none).
struct RunLook {
    QString face;
    double points;
    bool bold, italic, underline, strike;
    QBrush color;
};

RunLook LookOf(const QTextCharFormat& format, const QTextDocument* document) {
    const QStringList families = format.fontFamilies().toStringList();
    const QFont base = document->defaultFont();
    return {families.isEmpty() ? base.family() : families.front(),
            format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : base.pointSizeF(),
            format.fontWeight() >= QFont::Bold,
            format.fontItalic(),
            format.fontUnderline(),
            format.fontStrikeOut(),
            format.foreground()};
}

// The device the editor lays its text out for: its resolution scales every size alike, so that
// text without a size shows at the editor font's height and each size keeps its proportion to the
// body as the caller lays it out. It lives as long as the document.
class ScaledLayoutDevice : public QObject {
public:
    ScaledLayoutDevice(QTextDocument* document, double dotsPerInch)
        : QObject(document), m_Image(1, 1, QImage::Format_RGB32) {
        const int dotsPerMetre = std::max(1, int(std::lround(dotsPerInch / 0.0254)));
        m_Image.setDotsPerMeterX(dotsPerMetre);
        m_Image.setDotsPerMeterY(dotsPerMetre);
        document->documentLayout()->setPaintDevice(&m_Image);
    }

private:
    QImage m_Image;
};

} // namespace

void StreamRtfIn(QTextEdit* edit, const QString& text) {
    if (!edit)
        return;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    if (!ReadRtf(bytes, *edit->document()))
        edit->setPlainText(text);
    edit->moveCursor(QTextCursor::Start);
}

void StreamRtfOut(QTextEdit* edit, QString& text) {
    text.clear();
    if (!edit)
        return;
    const QByteArray bytes = WriteRtf(*edit->document());
    if (!platform::DecodeCodePage(CP_ACP, bytes, text))
        text = QString::fromLatin1(bytes);
}

UniformCharFormat GetSelectionCharFormat(const QTextEdit* edit) {
    UniformCharFormat uniform;
    const QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection()) {
        uniform.format = cursor.charFormat();
        return uniform;
    }
    const QTextDocument* document = edit->document();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    bool first = true;
    RunLook look{};
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            const RunLook run = LookOf(fragment.charFormat(), document);
            if (first) {
                uniform.format = fragment.charFormat();
                look = run;
                first = false;
                continue;
            }
            uniform.face = uniform.face && run.face == look.face;
            uniform.size = uniform.size && run.points == look.points;
            uniform.bold = uniform.bold && run.bold == look.bold;
            uniform.italic = uniform.italic && run.italic == look.italic;
            uniform.underline = uniform.underline && run.underline == look.underline;
            uniform.strike = uniform.strike && run.strike == look.strike;
            uniform.color = uniform.color && run.color == look.color;
        }
    }
    if (first)
        uniform.format = cursor.charFormat();
    return uniform;
}

CEditMyRichEdit::CEditMyRichEdit(QString* text, QWidget* parent, double bodyPoints)
    : Dialog(&kTemplate418, parent), m_pText(text), m_BodyPoints(bodyPoints) {}

void InstallRichTextEditor() {
    SetRichTextEditor([](QString& rtf, double bodyPoints, QWidget* parent) {
        CEditMyRichEdit editor(&rtf, parent, bodyPoints);
        return editor.DoModal() == IDOK;
    });
}

bool CEditMyRichEdit::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QWidget* ok = GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);

    auto* edit = new QTextEdit;
    edit->setAcceptRichText(true);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_RichEdit = ReplaceDialogControl(GetDlgItem(IDC_RICH_EDIT), edit);
    if (!m_RichEdit)
        return true;
    QFont font = g_GraphStyleSet.fntTxtWnd.GetQFont();
    if (m_BodyPoints > 0) {
        // The caller's body size with the sizes of the text, shown at the editor font's height.
        const double shownPixels =
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_RichEdit->logicalDpiY() / 72.0;
        font.setPointSizeF(m_BodyPoints);
        new ScaledLayoutDevice(m_RichEdit->document(), shownPixels * 72.0 / m_BodyPoints);
    }
    m_RichEdit->setFont(font);
    m_RichEdit->document()->setDefaultFont(m_RichEdit->font());
    StreamRtfIn(m_RichEdit, m_pText ? *m_pText : QString());

    m_ToolBar = new QToolBar(this);
    m_ToolBar->setObjectName(QString::number(ID_TOOLBAR));
    m_ToolBar->setMovable(false);
    m_ToolBar->setFloatable(false);
    m_ToolBar->setIconSize(QSize(kSmallImageSize, kSmallImageSize));
    m_ToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    const auto addButton = [this](int id, const QString& text, int image) {
        QAction* action =
            m_ToolBar->addAction(QIcon(StripPixmap(kRtfImageStrip, image, kSmallImageSize, text)), text);
        action->setObjectName(QString::number(id));
        action->setData(id);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, 0); });
        if (QWidget* button = m_ToolBar->widgetForAction(action))
            button->setFixedSize(24, 24);
    };
    addButton(ID_BOLD, QStringLiteral("Bold"), 1);
    addButton(ID_ITALIC, QStringLiteral("Italic"), 2);
    addButton(ID_UNDERLINE, QStringLiteral("Underline"), 3);
    addButton(ID_STRIKEOUT, QStringLiteral("Strikeout"), 4);
    m_SizeList = new QComboBox(m_ToolBar);
    m_SizeList->setObjectName(QString::number(ID_FONT_SIZE));
    for (int size : kFontSizes)
        m_SizeList->addItem(FormatIntGrouped(size), size);
    // Room for a size off the list, such as "17.7", shown in the list's own colour.
    m_SizeList->setMinimumContentsLength(4);
    QPalette palette = m_SizeList->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
    m_SizeList->setPalette(palette);
    // The list sets no size when the dialog opens: a new text is typed at the box's own body
    // size. It follows the caret.
    ShowSizeAtCaret();
    m_ToolBar->addWidget(m_SizeList);
    connect(m_SizeList, &QComboBox::activated, this, [this](int) { OnSizeChange(); });
    connect(m_RichEdit, &QTextEdit::currentCharFormatChanged, this, [this] { ShowSizeAtCaret(); });
    addButton(ID_FONT, QStringLiteral("Font"), 0);
    m_ToolBar->setGeometry(10, 5, width(), 28);
    m_ToolBar->show();
    return true;
}

bool CEditMyRichEdit::OnCommand(int id, int code) {
    switch (id) {
    case ID_BOLD:
        ToggleCharEffect(CFE_BOLD);
        return true;
    case ID_ITALIC:
        ToggleCharEffect(CFE_ITALIC);
        return true;
    case ID_UNDERLINE:
        ToggleCharEffect(CFE_UNDERLINE);
        return true;
    case ID_STRIKEOUT:
        ToggleCharEffect(CFE_STRIKEOUT);
        return true;
    case ID_FONT:
        OnFont();
        return true;
    default:
        return Dialog::OnCommand(id, code);
    }
}

void CEditMyRichEdit::OnOK() {
    if (m_pText && m_RichEdit)
        StreamRtfOut(m_RichEdit, *m_pText);
    EndDialog(IDOK);
}

// Only the attributes that are uniform over the selection are applied; the others are left
// as each run has them, so a partly bold selection stays mixed. Applying a uniform
// attribute with its own value changes nothing, so only the changed one is merged.
void CEditMyRichEdit::ToggleCharEffect(int effect) {
    if (!m_RichEdit)
        return;
    const UniformCharFormat current = GetSelectionCharFormat(m_RichEdit);
    QTextCharFormat merge;
    const QTextCharFormat& f = current.format;
    if ((effect & CFE_BOLD) && current.bold)
        merge.setFontWeight(f.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    if ((effect & CFE_ITALIC) && current.italic)
        merge.setFontItalic(!f.fontItalic());
    if ((effect & CFE_UNDERLINE) && current.underline)
        merge.setFontUnderline(!f.fontUnderline());
    if ((effect & CFE_STRIKEOUT) && current.strike)
        merge.setFontStrikeOut(!f.fontStrikeOut());
    m_RichEdit->mergeCurrentCharFormat(merge);
}

void CEditMyRichEdit::ShowSizeAtCaret() {
    if (!m_RichEdit || !m_SizeList)
        return;
    // A size of the list is three times its number in points.
    const QTextCharFormat caret = m_RichEdit->textCursor().charFormat();
    const double body = m_BodyPoints > 0 ? m_BodyPoints : m_RichEdit->document()->defaultFont().pointSizeF();
    const double points = caret.hasProperty(QTextFormat::FontPointSize) ? caret.fontPointSize() : body;
    const double listSize = points * 20 / kTwipsPerListUnit;
    const int index = m_SizeList->findData(int(std::lround(listSize)));
    const bool exact =
        points > 0 && index >= 0 && std::abs(listSize - m_SizeList->itemData(index).toInt()) <= 0.01;
    // The placeholder shows while no entry is selected.
    const double tenths = std::round(listSize * 10) / 10;
    m_SizeList->setPlaceholderText(points <= 0                    ? QString()
                                   : tenths == std::round(tenths) ? FormatIntGrouped(int(tenths))
                                                                  : FormatFixedLocale(tenths, 1));
    m_SizeList->setCurrentIndex(exact ? index : -1);
}

void CEditMyRichEdit::OnSizeChange() {
    ApplyFontSize();
}

void CEditMyRichEdit::ApplyFontSize() {
    if (!m_RichEdit || !m_SizeList)
        return;
    const int index = m_SizeList->currentIndex();
    if (index < 0 || index >= m_SizeList->count())
        return;
    // The chosen size goes over the whole selection, also where its sizes were mixed.
    const int twips = m_SizeList->itemData(index).toInt() * kTwipsPerListUnit;
    QTextCharFormat merge;
    merge.setFontPointSize(twips / 20.0);
    m_RichEdit->mergeCurrentCharFormat(merge);
    m_RichEdit->setFocus(Qt::OtherFocusReason);
}

void CEditMyRichEdit::OnFont() {
    if (!m_RichEdit)
        return;
    const UniformCharFormat current = GetSelectionCharFormat(m_RichEdit);
    const RunLook look = LookOf(current.format, m_RichEdit->document());
    QFont font = m_RichEdit->font();
    if (current.face)
        font.setFamilies({look.face});
    if (current.size && look.points > 0)
        font.setPointSizeF(look.points);
    if (current.bold)
        font.setWeight(look.bold ? QFont::Bold : QFont::Normal);
    if (current.italic)
        font.setItalic(look.italic);
    if (current.underline)
        font.setUnderline(look.underline);
    QFontDialog dialog(font, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        ApplyChosenFont(dialog.selectedFont());
    m_RichEdit->setFocus(Qt::OtherFocusReason);
}

void CEditMyRichEdit::ApplyChosenFont(const QFont& font) {
    if (!m_RichEdit)
        return;
    QTextCharFormat merge;
    // The height in twips from the size in tenths of a point.
    const int twips = qRound(font.pointSizeF() * 10) * 2;
    merge.setFontPointSize(twips / 20.0);
    merge.setFontFamilies({font.family()});
    if (font.weight() == QFont::Bold)
        merge.setFontWeight(QFont::Bold);
    if (font.italic())
        merge.setFontItalic(true);
    if (font.strikeOut())
        merge.setFontStrikeOut(true);
    if (font.underline())
        merge.setFontUnderline(true);
    // The dialog offers no colour: the selection keeps its own.
    m_RichEdit->mergeCurrentCharFormat(merge);
}
