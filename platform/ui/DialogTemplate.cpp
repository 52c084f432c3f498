/*
 * Turns a constant dialog table into live Qt widgets. BuildDialogTemplate sets the font, takes the
 * base units from it, sizes the dialog and walks the rows: MakeControl picks the widget class and
 * its style settings, then the loop adds name, geometry, radio group, focus and tab order. The
 * font has to come first, because the pixel sizes rest on it. Row order matters too, since the
 * radio group and the tab chain carry over from one row to the next.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/ui/NumberOnlyTyping.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTimeEdit>
#include <QTreeWidget>

namespace platform::ui {
namespace {

// Serves static and edit rows alike, because SS_CENTER and ES_CENTER are both 1 and SS_RIGHT and
// ES_RIGHT both 2. SS_LEFTNOWORDWRAP (0xC) has neither low bit set and so comes out left.
Qt::Alignment HorizontalAlignment(uint32_t style) {
    switch (style & 0x3) {
    case SS_CENTER:
        return Qt::AlignHCenter;
    case SS_RIGHT:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QWidget* MakeStatic(const DialogItem& item, QWidget* parent) {
    // The type is a number, not a set of flags: SS_ETCHEDVERT (0x11) contains the SS_CENTER bit,
    // so it has to be compared whole after masking.
    const uint32_t type = item.style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(type == SS_ETCHEDHORZ   ? QFrame::HLine
                             : type == SS_ETCHEDVERT ? QFrame::VLine
                                                     : QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
    auto* label = new QLabel(QString::fromUtf8(item.text), parent);
    // QLabel guesses the format by default and would render a text that looks like markup; plain
    // text shows it literally.
    label->setTextFormat(Qt::PlainText);
    const Qt::Alignment vertical = (item.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(HorizontalAlignment(item.style) | vertical);
    label->setWordWrap(type != SS_LEFTNOWORDWRAP);
    return label;
}

// The rows between the top of the rectangle the style is given for a group's frame and the
// frame's top line as it draws it; the style names no rectangle for the line itself.
int FrameLineOffset(const QGroupBox* box, const QStyleOptionGroupBox& option) {
    // Draws the frame alone on a transparent strip as tall as the box, then looks down one column
    // for the first painted pixel. The strip's width is fixed, as only the row of the line is
    // wanted.
    QImage probe(32, option.rect.height(), QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    QPainter painter(&probe);
    QStyleOptionGroupBox frame = option;
    frame.rect = probe.rect();
    frame.subControls = QStyle::SC_GroupBoxFrame;
    box->style()->drawComplexControl(QStyle::CC_GroupBox, &frame, &painter, box);
    painter.end();
    // Column 16 of 32 lies clear of the frame's sides and corners, so the first hit is the top
    // line. A style that paints nothing there gives 0.
    for (int y = 0; y < probe.height(); ++y)
        if (qAlpha(probe.pixel(probe.width() / 2, y)) > 0)
            return y;
    return 0;
}

// A template's group box. The templates place a group's controls for a frame whose top line
// runs through the middle of the title, the title standing in from the frame's corner; the
// style draws the frame below the title, where the first control would sit on its line.
class TemplateGroupBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void changeEvent(QEvent* event) override {
        // Another style, font or title draws the line elsewhere.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            m_offsetHeight = -1;
        QGroupBox::changeEvent(event);
    }

    // Paints in two passes, first the frame with a gap for the title, then the title without a
    // frame, because the style would otherwise place the two itself.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        // Without a title, or with the check box the style places for clicks, as the style draws it.
        if (option.text.isEmpty() || isCheckable()) {
            painter.drawComplexControl(QStyle::CC_GroupBox, option);
            return;
        }
        // The title in from the corner by the style's own margin inside a frame.
        const int indent = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
        QStyleOptionGroupBox title = option;
        title.subControls &= ~QStyle::SC_GroupBoxFrame;
        const QRect titleRect =
            style()
                ->subControlRect(QStyle::CC_GroupBox, &title, QStyle::SC_GroupBoxLabel, this)
                .translated(indent, 0);

        QStyleOptionGroupBox frame = option;
        frame.subControls = QStyle::SC_GroupBoxFrame;
        // Moves the top edge so that the style's line lands on the title's middle. With the middle
        // at row 7 and a line offset of 16, the top becomes -9 and the line falls on row 7; the
        // bottom edge stays where it was.
        frame.rect.setTop(titleRect.center().y() - LineOffset(option));
        painter.save();
        // Cuts the title, with 2 pixels on either side, out of the painted area, so the line stops
        // short of the text instead of running through it.
        painter.setClipRegion(QRegion(rect()) - titleRect.adjusted(-2, 0, 2, 0));
        painter.drawComplexControl(QStyle::CC_GroupBox, frame);
        painter.restore();

        // The same indent that shifted titleRect, so the text falls into the gap left in the
        // frame. The restore before it has lifted the clip, which would have hidden the title.
        painter.translate(indent, 0);
        painter.drawComplexControl(QStyle::CC_GroupBox, title);
    }

private:
    // Probed once for the box's height: a paint would otherwise draw the frame into an image.
    int LineOffset(const QStyleOptionGroupBox& option) {
        // Height alone is the key, since the probe's width does not depend on the box.
        if (m_offsetHeight != option.rect.height()) {
            m_offset = FrameLineOffset(this, option);
            m_offsetHeight = option.rect.height();
        }
        return m_offset;
    }

    int m_offset = 0;
    // No box has a height of -1, so the next paint probes again.
    int m_offsetHeight = -1;
};

// Gives a widget owned by the parent but not yet named, placed or given a focus policy; the caller
// does that for all kinds alike.
QWidget* MakeControl(const DialogItem& item, QWidget* parent) {
    const QString text = QString::fromUtf8(item.text ? item.text : "");
    switch (item.kind) {
    case ControlKind::Static:
        return MakeStatic(item, parent);
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // A push button in a QDialog is auto-default unless told otherwise and would take over
        // Enter on gaining focus; here only the BS_DEFPUSHBUTTON style makes a default button.
        button->setAutoDefault(false);
        button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return button;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, parent);
        const uint32_t type = item.style & BS_TYPEMASK;
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return box;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::GroupBox:
        return new TemplateGroupBox(text, parent);
    case ControlKind::Edit: {
        if (item.style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(item.style & ES_READONLY);
            return edit;
        }
        auto* edit = new QLineEdit(text, parent);
        edit->setAlignment(HorizontalAlignment(item.style) | Qt::AlignVCenter);
        edit->setReadOnly(item.style & ES_READONLY);
        if (item.style & ES_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        if (item.style & ES_NUMBER)
            SetNumberOnlyTyping(edit);
        return edit;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // CBS_DROPDOWNLIST (3) is CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so both bits are
        // compared at once; testing with & alone would match the editable kinds too.
        combo->setEditable((item.style & 0x3) != CBS_DROPDOWNLIST);
        return combo;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        // LBS_EXTENDEDSEL wins when both selection bits are set.
        list->setSelectionMode((item.style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                               : (item.style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                                : QAbstractItemView::SingleSelection);
        return list;
    }
    case ControlKind::ListView: {
        auto* list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        // Lets the view measure one row for all, which keeps long lists quick but requires rows of
        // equal height.
        list->setUniformRowHeights(true);
        list->setSelectionMode((item.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
        list->setHeaderHidden(item.style & LVS_NOCOLUMNHEADER);
        return list;
    }
    case ControlKind::TreeView: {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        return tree;
    }
    case ControlKind::Progress: {
        auto* progress = new QProgressBar(parent);
        progress->setTextVisible(false);
        return progress;
    }
    case ControlKind::Slider:
        return new QSlider((item.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    case ControlKind::DateTime:
        // DTS_TIMEFORMAT (0x9) has two bits and both must be set; a style with just one of them
        // gets a date edit.
        if ((item.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            return new QTimeEdit(parent);
        return new QDateEdit(parent);
    case ControlKind::Custom:
        return new QWidget(parent);
    }
    return new QWidget(parent);
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Static && kind != ControlKind::GroupBox && kind != ControlKind::Progress;
}

} // namespace

QFont DialogFont(const QString& face, int pointSize) {
    const bool shellFont = face.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0 ||
                           face.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0;
    QFont font(shellFont ? QStringLiteral("Liberation Sans") : face);
    // QFont accepts only sizes above zero, so a template with 0 or less gets 8 points.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

BaseUnits GetDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing the 52 letters' width by 26 gives twice the average letter, and the halving rounds
    // up: a width of 390 gives 15, then 16 / 2 = 8.
    return {(width / 26 + 1) / 2, metrics.height()};
}

// A horizontal unit is a quarter of cx and a vertical one an eighth of cy: with base units 7 and
// 16, a size of 48 x 14 becomes 84 x 28 pixels. Position and size are scaled separately.
QRect DialogUnitsToPixels(const QRect& units, BaseUnits base) {
    const int left = MulDiv(units.x(), base.cx, 4);
    const int top = MulDiv(units.y(), base.cy, 8);
    return QRect(left, top, MulDiv(units.width(), base.cx, 4), MulDiv(units.height(), base.cy, 8));
}

BaseUnits BuildDialogTemplate(QWidget* dialog, const DialogTemplate& dialogTemplate) {
    const QFont font =
        DialogFont(QString::fromUtf8(dialogTemplate.fontFace ? dialogTemplate.fontFace : "MS Shell Dlg"),
                   dialogTemplate.pointSize);
    // Set before any control exists: the children inherit it, and the combo box's size hint below
    // is measured with it.
    dialog->setFont(font);
    const BaseUnits base = GetDialogBaseUnits(font);
    if (dialogTemplate.caption)
        dialog->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));

    const QSize client = DialogUnitsToPixels(QRect(0, 0, dialogTemplate.cx, dialogTemplate.cy), base).size();
    // A resizable dialog, or a page that its owner places.
    if (dialogTemplate.style & (WS_THICKFRAME | WS_CHILD))
        dialog->resize(client);
    else
        dialog->setFixedSize(client);

    QButtonGroup* radioGroup = nullptr;
    QWidget* previousFocusable = nullptr;
    for (const DialogItem& item : dialogTemplate.items) {
        // A WS_GROUP row of any kind ends the current run, and the next radio button opens a new
        // group. Rows without the style leave the run open, even when they stand between two radio
        // buttons.
        if (item.style & WS_GROUP)
            radioGroup = nullptr;
        QWidget* control = MakeControl(item, dialog);
        control->setObjectName(QString::number(item.id));
        // Keeps the whole style readable from the widget, including bits that no Qt setting
        // reflects.
        control->setProperty("controlStyle", uint32_t(item.style));

        QRect pixels = DialogUnitsToPixels(QRect(item.x, item.y, item.cx, item.cy), base);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The template height is the field with its dropped list.
            const int fieldHeight = combo->sizeHint().height();
            // With 120 pixels in the template, a field of 24 and a font height of 16, the list
            // gets 96 pixels and shows 6 items. A template height below the field's gives a list
            // height of 0 and still one visible item; the inner max keeps the divisor above zero.
            const int listHeight = std::max(0, pixels.height() - fieldHeight);
            combo->setProperty("dropListHeight", listHeight);
            combo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, combo->fontMetrics().height())));
            pixels.setHeight(fieldHeight);
        }
        control->setGeometry(pixels);

        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            if (!radioGroup) {
                // Radio buttons under one parent exclude each other by default, so separate groups
                // are what let two runs on the same dialog each keep a choice. The dialog owns the
                // group, which is named after its first button's id.
                radioGroup = new QButtonGroup(dialog);
                radioGroup->setObjectName(QStringLiteral("group:%1").arg(item.id));
                radioGroup->setExclusive(true);
            }
            // The button's id in the group is its control id, not its position.
            radioGroup->addButton(radio, item.id);
        }

        if (!TakesFocus(item.kind))
            control->setFocusPolicy(Qt::NoFocus);
        else
            control->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        // StrongFocus includes TabFocus and ClickFocus does not, so only WS_TABSTOP rows join the
        // chain. The policy has to be set before this test.
        if (control->focusPolicy() & Qt::TabFocus) {
            if (previousFocusable)
                QWidget::setTabOrder(previousFocusable, control);
            previousFocusable = control;
        }
        control->setEnabled(!(item.style & WS_DISABLED));
        // Children not hidden explicitly appear together with the dialog, so only the hidden ones
        // need a call.
        if (!(item.style & WS_VISIBLE))
            control->hide();
    }
    return base;
}

} // namespace platform::ui
