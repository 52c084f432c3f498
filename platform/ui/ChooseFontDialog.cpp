/*
 * Lets the user pick a font and text colour, starting from a LOGFONTW and a COLORREF. OnInitDialog
 * builds the controls from these two values and connects each change to UpdateSample. Collect
 * turns the controls back into a LOGFONTW, which serves both the live sample and the final result.
 * The members take the new values only in OnOK, so cancelling leaves the original ones.
 */
#include "platform/ui/ChooseFontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

// Red sits in the lowest byte and blue in the third: Rgb(0, 0, 128) is 0x800000. ToColor reverses
// this and ignores the top byte.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

QColor ToColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// Converts between points and pixels in both directions, so reading and writing a size must use
// the same value. Without a screen it gives 96.
int LogPixelsY() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

const std::vector<std::pair<QString, COLORREF>>& ChooseFontDialog::BasicColours() {
    // Built on the first call and kept, so the returned reference stays valid. The order is the
    // order of the entries in the colour box.
    static const std::vector<std::pair<QString, COLORREF>> colours{
        {QStringLiteral("Black"), Rgb(0, 0, 0)},        {QStringLiteral("Maroon"), Rgb(128, 0, 0)},
        {QStringLiteral("Green"), Rgb(0, 128, 0)},      {QStringLiteral("Olive"), Rgb(128, 128, 0)},
        {QStringLiteral("Navy"), Rgb(0, 0, 128)},       {QStringLiteral("Purple"), Rgb(128, 0, 128)},
        {QStringLiteral("Teal"), Rgb(0, 128, 128)},     {QStringLiteral("Gray"), Rgb(128, 128, 128)},
        {QStringLiteral("Silver"), Rgb(192, 192, 192)}, {QStringLiteral("Red"), Rgb(255, 0, 0)},
        {QStringLiteral("Lime"), Rgb(0, 255, 0)},       {QStringLiteral("Yellow"), Rgb(255, 255, 0)},
        {QStringLiteral("Blue"), Rgb(0, 0, 255)},       {QStringLiteral("Fuchsia"), Rgb(255, 0, 255)},
        {QStringLiteral("Aqua"), Rgb(0, 255, 255)},     {QStringLiteral("White"), Rgb(255, 255, 255)},
    };
    return colours;
}

ChooseFontDialog::ChooseFontDialog(const LOGFONTW& font, COLORREF colour, QWidget* parent)
    : Dialog(nullptr, parent), m_font(font), m_colour(colour) {
    setWindowTitle(QStringLiteral("Font"));
}

// Must have run before Collect, UpdateSample or OnOK, which all use the controls made here.
bool ChooseFontDialog::OnInitDialog() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_family = new QFontComboBox(this);
    m_family->setObjectName(kFamily);
    m_family->setFontFilters(QFontComboBox::ScalableFonts | QFontComboBox::NonScalableFonts);
    m_family->setCurrentFont(QFont(GetLogFontFaceName(m_font)));
    form->addRow(QStringLiteral("Font:"), m_family);
    m_style = new QComboBox(this);
    m_style->setObjectName(kStyle);
    m_style->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                       QStringLiteral("Bold Italic")});
    // The index is 2 for bold plus 1 for italic, so weight 700 with italic gives 3, "Bold Italic".
    // Collect takes it apart the same way, so the order of the items matters.
    m_style->setCurrentIndex((m_font.lfWeight >= 600 ? 2 : 0) + (m_font.lfItalic ? 1 : 0));
    form->addRow(QStringLiteral("Font style:"), m_style);
    m_size = new QSpinBox(this);
    m_size->setObjectName(kSize);
    m_size->setRange(1, 1638);
    const int dpi = LogPixelsY();
    // The sign is dropped, so a positive height is read as if it were a character height too.
    const int height = m_font.lfHeight < 0 ? -m_font.lfHeight : m_font.lfHeight;
    // Pixels become points: a height of -16 at 96 dpi gives 16 * 72 / 96 = 12. A height of 0 is
    // raised to 1.
    m_size->setValue(std::max(1, MulDiv(height, 72, dpi)));
    form->addRow(QStringLiteral("Size:"), m_size);
    m_strikeOut = new QCheckBox(QStringLiteral("Strikeout"), this);
    m_strikeOut->setObjectName(kStrikeOut);
    m_strikeOut->setChecked(m_font.lfStrikeOut != 0);
    m_underline = new QCheckBox(QStringLiteral("Underline"), this);
    m_underline->setObjectName(kUnderline);
    m_underline->setChecked(m_font.lfUnderline != 0);
    form->addRow(m_strikeOut);
    form->addRow(m_underline);
    m_colourBox = new QComboBox(this);
    m_colourBox->setObjectName(kColour);
    int chosen = -1;
    for (const auto& [name, value] : BasicColours()) {
        QPixmap swatch(16, 12);
        swatch.fill(ToColor(value));
        // The colour travels as item data, so reading the choice back does not depend on the name
        // or position.
        m_colourBox->addItem(QIcon(swatch), name, uint(value));
        if (value == m_colour)
            chosen = m_colourBox->count() - 1;
    }
    // A colour outside the basic ones gets an entry of its own, so that accepting without a change
    // returns the same colour.
    if (chosen < 0) {
        QPixmap swatch(16, 12);
        swatch.fill(ToColor(m_colour));
        m_colourBox->addItem(QIcon(swatch), QStringLiteral("Custom"), uint(m_colour));
        chosen = m_colourBox->count() - 1;
    }
    m_colourBox->setCurrentIndex(chosen);
    form->addRow(QStringLiteral("Color:"), m_colourBox);
    m_sample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_sample->setObjectName(kSample);
    m_sample->setMinimumHeight(48);
    m_sample->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_sample);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The buttons are named by their command numbers, as text.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    // Connected only after the initial values are set and the sample label exists. Earlier, a
    // signal would reach UpdateSample with controls still missing.
    connect(m_family, &QFontComboBox::currentFontChanged, this, [this] { UpdateSample(); });
    connect(m_style, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
    connect(m_size, &QSpinBox::valueChanged, this, [this] { UpdateSample(); });
    connect(m_strikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(m_underline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(m_colourBox, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
    UpdateSample();
    return true;
}

LOGFONTW ChooseFontDialog::Collect() const {
    // Starting from the given font keeps the fields that have no control here.
    LOGFONTW font = m_font;
    SetLogFontFaceName(font, m_family->currentFont().family());
    // A negative height means the character height without internal leading. 12 points at 96 dpi
    // give -16.
    font.lfHeight = -MulDiv(m_size->value(), LogPixelsY(), 72);
    // A width of zero leaves the width to follow from the height; the old width would distort a
    // new size.
    font.lfWidth = 0;
    // Only two weights come back: a font given with 900 is shown as bold and returned as 700.
    font.lfWeight = m_style->currentIndex() >= 2 ? 700 : 400;
    font.lfItalic = (m_style->currentIndex() % 2) ? 1 : 0;
    font.lfUnderline = m_underline->isChecked() ? 1 : 0;
    font.lfStrikeOut = m_strikeOut->isChecked() ? 1 : 0;
    return font;
}

void ChooseFontDialog::UpdateSample() {
    const LOGFONTW font = Collect();
    QFont sample(GetLogFontFaceName(font));
    // Collect gives a negative height, so the sign is turned; QFont needs a pixel size above zero.
    sample.setPixelSize(std::max(1, -font.lfHeight));
    sample.setBold(font.lfWeight >= 600);
    sample.setItalic(font.lfItalic != 0);
    sample.setUnderline(font.lfUnderline != 0);
    sample.setStrikeOut(font.lfStrikeOut != 0);
    m_sample->setFont(sample);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, ToColor(COLORREF(m_colourBox->currentData().toUInt())));
    m_sample->setPalette(palette);
}

void ChooseFontDialog::OnOK() {
    // Both values are read from the controls before EndDialog ends the dialog.
    m_font = Collect();
    m_colour = COLORREF(m_colourBox->currentData().toUInt());
    EndDialog(IDOK);
}

} // namespace platform::ui
