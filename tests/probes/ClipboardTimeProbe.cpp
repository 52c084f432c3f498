// A second instance of the program pasting a time: the clipboard content another instance
// offered comes on standard input, one "MIME type<TAB>base64 bytes" line a format, as the
// desktop's clipboard would hand it over. The probe puts it on its own clipboard, reads the
// time as the record list's Insert does and prints it as "yyyy-mm-dd hh:mm:ss.zzz", or "none".
#include "dialogs/SystemTimeClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    auto* data = new QMimeData;
    QTextStream in(stdin);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u'\t');
        if (fields.size() == 2)
            data->setData(fields[0], QByteArray::fromBase64(fields[1].toLatin1()));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    SYSTEMTIME st{};
    if (!GetSystemTimeFromClipboard(st)) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%04d-%02d-%02d %02d:%02d:%02d.%03d\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond, st.wMilliseconds);
    return 0;
}
