#pragma once
// Checks of a window's picture by its geometry: each label and list heading shows its whole
// text, and no two shown controls lie over each other.
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace labeltest {

// Every shown label of the window, laid out in its own rectangle with its font and wrapping,
// takes no more room than the rectangle gives; each of the texts is one of them.
inline void ExpectLabelsWhole(QWidget* window, const QStringList& texts) {
    QStringList seen;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        seen << label->text();
        const QRect room = label->contentsRect();
        const QFontMetrics metrics(label->font());
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect need = metrics.boundingRect(room, flags, label->text());
        EXPECT_LE(need.width(), room.width()) << label->text().toStdString();
        // The lines the text wraps to against the whole lines the rectangle holds.
        EXPECT_LE(need.height() / metrics.lineSpacing(), std::max(1, room.height() / metrics.height()))
            << label->text().toStdString() << " in " << room.width() << "x" << room.height();
    }
    for (const QString& text : texts)
        EXPECT_TRUE(seen.contains(text)) << text.toStdString();
}

// No two shown controls of the window lie over each other.
inline void ExpectNoOverlap(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(window) && !child->isWindow())
            controls << child;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " " << controls[j]->objectName().toStdString();
}

// Every column of the list's header is as wide as its heading as the header draws it: the
// text in the header's font, the style's margin on either side and, on the sorted column, the
// arrow with its margin; and the text, placed by its alignment, lies inside the header's view,
// not behind its edge. The headings are each one of the list's.
inline void ExpectHeadingsWhole(QHeaderView* header, const QStringList& headings) {
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->model(), nullptr);
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int arrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int view = header->viewport()->width();
    QStringList seen;
    for (int section = 0; section < header->count(); ++section) {
        const QString text = header->model()->headerData(section, header->orientation()).toString();
        seen << text;
        int need = metrics.horizontalAdvance(text) + 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            need += margin + arrow;
        const int size = header->sectionSize(section);
        EXPECT_LE(need, size) << text.toStdString();
        const QVariant placed =
            header->model()->headerData(section, header->orientation(), Qt::TextAlignmentRole);
        const Qt::Alignment alignment = placed.metaType() == QMetaType::fromType<Qt::Alignment>()
                                            ? placed.value<Qt::Alignment>()
                                            : Qt::Alignment(placed.toInt());
        int start = header->sectionViewportPosition(section);
        if (alignment & Qt::AlignHCenter)
            start += (size - need) / 2;
        else if (alignment & Qt::AlignRight)
            start += size - need;
        EXPECT_GE(start, 0) << text.toStdString();
        EXPECT_LE(start + need, view) << text.toStdString() << " in a view " << view << " wide";
    }
    EXPECT_EQ(seen, headings);
}

} // namespace labeltest
