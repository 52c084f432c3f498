#include "core/ScrambledText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// The stored form made step by step as the program that wrote old values made it: the C
// runtime's generator seeded with a time, so stored values of any age must decode.
QString MakeStoredForm(const QByteArray& utf8, unsigned seed, bool* flagOut = nullptr) {
    std::srand(seed);
    QByteArray block = QByteArray::number(utf8.size()).rightJustified(2, '0') + utf8;
    while (block.size() < 66)
        block += static_cast<char>(std::rand() % 93 + 33);
    const bool flag = (std::rand() % 2) == 1;
    for (int i = 0; i < 33; ++i) {
        if ((!flag && i % 2 == 1) || (flag && i % 2 == 0))
            std::swap(block[i], block[65 - i]);
    }
    std::srand(seed);
    QByteArray key;
    for (int i = 0; i < 15; ++i)
        key += static_cast<char>(std::rand() % 93 + 33);
    for (int i = 0; i < 66; ++i)
        block[i] = static_cast<char>(block[i] ^ key[i % 15]);
    if (flagOut)
        *flagOut = flag;
    return QString::fromLatin1((block + char(flag ? 1 : 0) + key + '0').toHex());
}

TEST(ScrambledTextTest, LengthLimitsCountUtf8Bytes) {
    struct Case {
        QString text;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), false},
        {QStringLiteral("abcd"), true},
        {QString(64, u'x'), true},
        {QString(65, u'x'), false},
        // 30 characters, 66 bytes
        {QString(18, QChar(0x20AC)) + QString(12, u'a'), false},
        {QString(16, QChar(0x20AC)) + QString(16, u'a'), true}, // 64 bytes
        {QString(), false},
    };
    for (const Case& c : cases) {
        QString out = QStringLiteral("unchanged");
        EXPECT_EQ(ScrambleText(c.text, out), c.ok) << c.text.toStdString();
        if (!c.ok) {
            EXPECT_EQ(out, QStringLiteral("unchanged"));
            continue;
        }
        EXPECT_EQ(out.size(), 166);
        EXPECT_EQ(out, out.toLower());
        QString back;
        ASSERT_TRUE(UnscrambleText(out, back));
        EXPECT_EQ(back, c.text);
    }
}

TEST(ScrambledTextTest, EachScramblingDiffersAndDecodes) {
    const QString text = QString::fromUtf8("Passw\xC3\xB6rt \xC3\xA9\xC3\xBC!");
    QString first, second, back1, back2;
    ASSERT_TRUE(ScrambleText(text, first));
    ASSERT_TRUE(ScrambleText(text, second));
    EXPECT_NE(first, second);
    ASSERT_TRUE(UnscrambleText(first, back1));
    ASSERT_TRUE(UnscrambleText(second, back2));
    EXPECT_EQ(back1, text);
    EXPECT_EQ(back2, text);
}

TEST(ScrambledTextTest, StoredValuesDecode) {
    const QByteArray texts[] = {"mail-secret", QByteArray(64, 'Z'),
                                QString::fromUtf8("\xC3\xA9t\xC3\xA9 ok").toUtf8()};
    bool seenFlags[2] = {false, false};
    for (const QByteArray& utf8 : texts) {
        for (unsigned seed = 1700000000; seed < 1700000008; ++seed) {
            bool flag = false;
            const QString stored = MakeStoredForm(utf8, seed, &flag);
            seenFlags[flag] = true;
            QString back;
            ASSERT_TRUE(UnscrambleText(stored, back)) << seed;
            EXPECT_EQ(back, QString::fromUtf8(utf8));
        }
    }
    EXPECT_TRUE(seenFlags[0] && seenFlags[1]);
}

TEST(ScrambledTextTest, MalformedInputsAreRefused) {
    QString good;
    ASSERT_TRUE(ScrambleText(QStringLiteral("secret"), good));
    ASSERT_TRUE(good.endsWith(QStringLiteral("30")));
    QString changed = good;
    changed.chop(1);
    changed += u'1';

    const QString cases[] = {
        QString(),
        QString(16, u'0'),
        changed,
        good.left(165), // odd length
        good.mid(2),    // odd block after dropping one byte
        QStringLiteral("ffff") + QString(32, u'0') + QStringLiteral("30"), // block of 2 bytes
    };
    for (const QString& input : cases) {
        QString out = QStringLiteral("unchanged");
        EXPECT_FALSE(UnscrambleText(input, out)) << input.toStdString();
        EXPECT_EQ(out, QStringLiteral("unchanged"));
    }
}

TEST(ScrambledTextTest, LengthFieldBeyondBlockGivesTheRest) {
    // A block whose length digits say 99 gives the bytes it has after them.
    const QString stored = MakeStoredForm("abcd", 42);
    QByteArray bytes = QByteArray::fromHex(stored.toLatin1());
    // The digits are bytes 0 and 1 of the unswapped block; reform the value with "99".
    QByteArray block = bytes.left(66);
    const bool flag = bytes[66] != 0;
    const QByteArray key = bytes.mid(67, 15);
    for (int i = 0; i < 66; ++i)
        block[i] = static_cast<char>(block[i] ^ key[i % 15]);
    for (int i = 0; i < 33; ++i) {
        if ((!flag && i % 2 == 1) || (flag && i % 2 == 0))
            std::swap(block[i], block[65 - i]);
    }
    const QByteArray plain = block;
    block[0] = '9';
    block[1] = '9';
    for (int i = 0; i < 33; ++i) {
        if ((!flag && i % 2 == 1) || (flag && i % 2 == 0))
            std::swap(block[i], block[65 - i]);
    }
    for (int i = 0; i < 66; ++i)
        block[i] = static_cast<char>(block[i] ^ key[i % 15]);
    QString back;
    ASSERT_TRUE(UnscrambleText(QString::fromLatin1((block + bytes.mid(66)).toHex()), back));
    EXPECT_EQ(back, QString::fromLatin1(plain.mid(2)));
}

} // namespace
