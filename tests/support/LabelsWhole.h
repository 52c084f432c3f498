#pragma once
// Checks of a window's picture by its geometry: each label shows its whole text, and no two
// shown controls lie over each other.
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QStringList>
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

} // namespace labeltest
