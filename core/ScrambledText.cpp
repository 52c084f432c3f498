#include "core/ScrambledText.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <utility>

namespace {

constexpr int kTextBytes = 64;
constexpr int kBlockBytes = kTextBytes + 2;
constexpr int kKeyBytes = 15;

// A filler or key byte: a printable character from 33 to 125.
char RandomByte() {
    return static_cast<char>(QRandomGenerator::system()->generate() % 93 + 33);
}

// Exchanges mirrored bytes: the odd positions of the first half for flag 0, the even ones
// for flag 1. Applying it twice restores the block.
void MirrorSwap(QByteArray& block, bool flag) {
    const qsizetype length = block.size();
    for (qsizetype i = 0; i < length / 2; ++i) {
        const bool odd = (i % 2) != 0;
        if (odd != flag)
            std::swap(block[i], block[length - 1 - i]);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One pair read as the C runtime reads a number of that base from it ("%02x", "%d"): blanks
// skipped, an optional sign, then the digits that fit; false when there is no number.
bool ReadNumberPair(char first, char second, int base, int& number) {
    const char pair[2] = {first, second};
    int pos = 0;
    while (pos < 2 && IsSpace(pair[pos]))
        ++pos;
    bool negative = false;
    if (pos < 2 && (pair[pos] == '+' || pair[pos] == '-')) {
        negative = pair[pos] == '-';
        ++pos;
    }
    int value = 0;
    bool any = false;
    for (; pos < 2; ++pos) {
        const int digit = HexDigit(pair[pos]);
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
        any = true;
    }
    if (!any)
        return false;
    number = negative ? -value : value;
    return true;
}

} // namespace

bool ScrambleText(const QString& text, QString& out) {
    const QByteArray utf8 = text.toUtf8();
    const qsizetype n = utf8.size();
    if (n < 4 || n > kTextBytes)
        return false;

    QByteArray block = QByteArray::number(n).rightJustified(2, '0') + utf8;
    while (block.size() < kBlockBytes)
        block += RandomByte();
    const bool flag = (QRandomGenerator::system()->generate() & 1) != 0;
    MirrorSwap(block, flag);

    QByteArray key;
    for (int i = 0; i < kKeyBytes; ++i)
        key += RandomByte();
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(block[i] ^ key[i % kKeyBytes]);

    const QByteArray form = block + static_cast<char>(flag ? 1 : 0) + key + '0';
    out = QString::fromLatin1(form.toHex());
    return true;
}

bool UnscrambleText(const QString& scrambled, QString& out) {
    const QByteArray hex = scrambled.toUtf8();
    if (hex.size() % 2 != 0 || hex.size() <= 16)
        return false;
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        int value = 0; // a pair that is no number gives 0
        ReadNumberPair(hex[i], hex[i + 1], 16, value);
        bytes += static_cast<char>(static_cast<uint8_t>(value));
    }

    if (bytes.back() != '0')
        return false;
    bytes.chop(1);
    if (bytes.size() < kKeyBytes + 1)
        return false;
    const qsizetype blockSize = bytes.size() - (kKeyBytes + 1);
    const bool flag = bytes[blockSize] != 0;
    const QByteArray key = bytes.mid(blockSize + 1, kKeyBytes);
    QByteArray block = bytes.left(blockSize);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(block[i] ^ key[i % kKeyBytes]);

    if (block.size() % 2 != 0 || block.size() < 4)
        return false;
    MirrorSwap(block, flag);
    int n = 0;
    if (!ReadNumberPair(block[0], block[1], 10, n))
        return false;
    // A length below zero holds no text.
    out = QString::fromUtf8(block.mid(2, n < 0 ? 0 : n));
    return true;
}
