#include "dialogs/SystemTimeClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

SYSTEMTIME Time(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms) {
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    return t;
}

void PutOnClipboard(const QString& text, const QByteArray* block) {
    auto* data = new QMimeData;
    data->setText(text);
    if (block)
        data->setData(QString::fromLatin1(kSystemTimeMimeType), *block);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST(SystemTimeClipboardTest, BlockIsEightLittleEndianFieldsAndKeepsTheTextBeside) {
    SYSTEMTIME time = Time(2024, 3, 17, 9, 5, 59, 0);
    time.wDayOfWeek = 0;
    PutOnClipboard(QStringLiteral("17.03.2024 09:05:59"), nullptr);
    ASSERT_TRUE(CopySystemTimeToClipboard(time, false));

    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), QStringLiteral("17.03.2024 09:05:59"));
    const QByteArray expected("\xe8\x07\x03\x00\x00\x00\x11\x00\x09\x00\x05\x00\x3b\x00\x00\x00", 16);
    EXPECT_EQ(held->data(QString::fromLatin1(kSystemTimeMimeType)), expected);

    SYSTEMTIME read;
    ASSERT_TRUE(GetSystemTimeFromClipboard(read));
    EXPECT_EQ(read, time);

    // Emptying first drops the text.
    ASSERT_TRUE(CopySystemTimeToClipboard(time, true));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST(SystemTimeClipboardTest, TextOnlyOrAShortBlockGivesNoTime) {
    const SYSTEMTIME before = Time(2001, 2, 3, 4, 5, 6, 7);
    SYSTEMTIME read = before;
    PutOnClipboard(QStringLiteral("03.02.2001 04:05:06"), nullptr);
    EXPECT_FALSE(GetSystemTimeFromClipboard(read));
    const QByteArray shortBlock(10, '\x01');
    PutOnClipboard(QStringLiteral("x"), &shortBlock);
    EXPECT_FALSE(GetSystemTimeFromClipboard(read));
    EXPECT_EQ(read, before);
}
