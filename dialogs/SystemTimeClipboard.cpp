#include "dialogs/SystemTimeClipboard.h"

#include "core/gui/ClipboardUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const char* const kSystemTimeMimeType = "application/x-orvex-systemtime";

namespace {

constexpr qsizetype kBlockSize = 16;

QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

uint16_t* Fields(SYSTEMTIME& t) {
    return &t.wYear;
}

} // namespace

QByteArray EncodeSystemTime(const SYSTEMTIME& time) {
    SYSTEMTIME copy = time;
    const uint16_t* fields = Fields(copy);
    QByteArray block(kBlockSize, '\0');
    for (int i = 0; i < 8; ++i) {
        block[2 * i] = char(fields[i] & 0xFF);
        block[2 * i + 1] = char(fields[i] >> 8);
    }
    return block;
}

bool DecodeSystemTime(const QByteArray& block, SYSTEMTIME& time) {
    if (block.size() < kBlockSize)
        return false;
    SYSTEMTIME read;
    uint16_t* fields = Fields(read);
    for (int i = 0; i < 8; ++i)
        fields[i] = uint16_t(uint8_t(block[2 * i]) | uint8_t(block[2 * i + 1]) << 8);
    time = read;
    return true;
}

bool CopySystemTimeToClipboard(const SYSTEMTIME& time, bool emptyFirst) {
    const QByteArray block = EncodeSystemTime(time);
    return SetClipboardContent(
        [&block](QMimeData& data) { data.setData(QString::fromLatin1(kSystemTimeMimeType), block); },
        emptyFirst);
}

bool GetSystemTimeFromClipboard(SYSTEMTIME& time) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const QMimeData* data = clipboard->mimeData();
    const QString type = QString::fromLatin1(kSystemTimeMimeType);
    if (!data || !data->hasFormat(type))
        return false;
    return DecodeSystemTime(data->data(type), time);
}
