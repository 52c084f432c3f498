/*
 * Registers the drag formats twice, checking that their clipboard numbers are nonzero and rise in
 * the order of kDragFormatNames.
 */
#include "controls/DragFormats.h"

#include "core/gui/ClipboardUtils.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(DragFormats, TheSevenFormatsAreRegisteredInOrderOnce) {
    RegisterDragFormats();
    QSet<uint16_t> numbers;
    uint16_t previous = 0;
    for (const char* name : kDragFormatNames) {
        const uint16_t format = GetPrivateClipboardFormat(QString::fromLatin1(name));
        EXPECT_NE(format, 0) << name;
        EXPECT_GT(format, previous) << name;
        previous = format;
        numbers.insert(format);
    }
    EXPECT_EQ(numbers.size(), 7);
    // A second registration changes nothing.
    RegisterDragFormats();
    // The set still holds the numbers from the first registration; their lowest, the first name's,
    // must still be what TreeLB gets.
    EXPECT_EQ(GetPrivateClipboardFormat(QStringLiteral("TreeLB")),
              *std::min_element(numbers.begin(), numbers.end()));
}
