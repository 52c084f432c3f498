#include "core/gui/ClipboardUtils.h"

#include "core/NumericUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QHash>

#include <unistd.h>

const char* const kHtmlClipboardFormat = "application/x-qt-windows-mime;value=\"HTML Format\"";

namespace {

constexpr char kHeader[] = "Version:0.9\r\n"
                           "StartHTML:00000097\r\n"
                           "EndHTML:00000000\r\n"
                           "StartFragment:00000000\r\n"
                           "EndFragment:00000000\r\n"
                           "\r\n";
constexpr char kDocumentStart[] = "<html><body><!--StartFragment-->";
constexpr char kDocumentEnd[] = "<!--EndFragment--></body></html>";
constexpr qsizetype kHeaderLength = sizeof(kHeader) - 1;
constexpr qsizetype kDocumentStartLength = sizeof(kDocumentStart) - 1;
constexpr qsizetype kMaxDescribedLength = 100000000;

static_assert(kHeaderLength == 99 && kDocumentStartLength == 32 && sizeof(kDocumentEnd) - 1 == 32);

void WriteNumber(QByteArray& text, const char* key, qsizetype value) {
    const qsizetype at = text.indexOf(key) + qsizetype(qstrlen(key));
    const QByteArray digits = QByteArray::number(value).rightJustified(8, '0');
    text.replace(at, 8, digits);
}

QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

struct PrivateFormat {
    uint16_t number;
    QString mimeType;
};

// Name -> format; filled at start-up on the user-interface thread and never emptied.
QHash<QString, PrivateFormat>& PrivateFormats() {
    static QHash<QString, PrivateFormat> formats;
    return formats;
}

// Registered numbers count up from where the system's registered formats begin.
constexpr uint16_t kFirstPrivateFormat = 0xC000;

constexpr qsizetype kPidSize = 8;

} // namespace

QByteArray BuildHtmlClipboardText(const QString& html) {
    const QByteArray fragment = html.toUtf8();
    QByteArray text;
    text.reserve(kHeaderLength + kDocumentStartLength + fragment.size() + 32);
    text.append(kHeader).append(kDocumentStart).append(fragment).append(kDocumentEnd);
    if (text.size() >= kMaxDescribedLength)
        return {};
    const qsizetype startFragment = kHeaderLength + kDocumentStartLength;
    WriteNumber(text, "StartHTML:", kHeaderLength);
    WriteNumber(text, "EndHTML:", text.size());
    WriteNumber(text, "StartFragment:", startFragment);
    WriteNumber(text, "EndFragment:", startFragment + fragment.size());
    return text;
}

bool CopyHtmlToClipboard(const QString& html) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const QByteArray text = BuildHtmlClipboardText(html);
    if (text.isEmpty())
        return false;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kHtmlClipboardFormat), text);
    data->setHtml(QString::fromUtf8(text.mid(kHeaderLength)));
    data->setText(html);
    clipboard->setMimeData(data);
    return true;
}

bool SetClipboardContent(const std::function<void(QMimeData&)>& fill, bool emptyFirst) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    if (!emptyFirst) {
        if (const QMimeData* held = clipboard->mimeData()) {
            for (const QString& format : held->formats())
                data->setData(format, held->data(format));
        }
    }
    fill(*data);
    clipboard->setMimeData(data);
    return true;
}

bool CopyTextToClipboard(const QString& text, bool emptyFirst) {
    return SetClipboardContent([&text](QMimeData& data) { data.setText(text); }, emptyFirst);
}

bool RegisterPrivateClipboardFormat(const QString& name) {
    auto& formats = PrivateFormats();
    if (formats.contains(name))
        return false;
    const qsizetype count = formats.size();
    if (count > 0xFFFF - kFirstPrivateFormat)
        return false;
    formats.insert(name, {uint16_t(kFirstPrivateFormat + count),
                          QStringLiteral("application/x-orvex-") + CreateGuidString()});
    return true;
}

uint16_t GetPrivateClipboardFormat(const QString& name) {
    const auto& formats = PrivateFormats();
    const auto it = formats.constFind(name);
    return it == formats.cend() ? 0 : it->number;
}

QString GetPrivateClipboardMimeType(uint16_t format) {
    for (const PrivateFormat& f : PrivateFormats()) {
        if (f.number == format)
            return f.mimeType;
    }
    return {};
}

bool SetPrivateClipboardData(QMimeData& data, uint16_t format, const QByteArray& payload) {
    const QString mimeType = GetPrivateClipboardMimeType(format);
    if (mimeType.isEmpty())
        return false;
    QByteArray bytes(kPidSize, '\0');
    const uint64_t pid = uint64_t(getpid());
    for (int i = 0; i < kPidSize; ++i)
        bytes[i] = char(uint8_t(pid >> (8 * i)));
    data.setData(mimeType, bytes + payload);
    return true;
}

bool GetPrivateClipboardData(const QMimeData* data, uint16_t format, QByteArray& payload) {
    const QString mimeType = GetPrivateClipboardMimeType(format);
    if (!data || mimeType.isEmpty() || !data->hasFormat(mimeType))
        return false;
    const QByteArray bytes = data->data(mimeType);
    if (bytes.size() < kPidSize)
        return false;
    uint64_t pid = 0;
    for (int i = 0; i < kPidSize; ++i)
        pid |= uint64_t(uint8_t(bytes[i])) << (8 * i);
    if (pid != uint64_t(getpid()))
        return false;
    payload = bytes.mid(kPidSize);
    return true;
}
