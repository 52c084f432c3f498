#include "core/XmlExtract.h"

#include <QFile>

namespace {

// The element's content from `from` on; -1 when there is none, else the index after it.
qsizetype FindElement(const QString& text, const QString& name, qsizetype from, QString& content) {
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype start = text.indexOf(open, from);
    if (start < 0)
        return -1;
    const qsizetype begin = start + open.size();
    const qsizetype end = text.indexOf(close, begin);
    if (end < 0)
        return -1;
    content = text.mid(begin, end - begin);
    return end + close.size();
}

QString TrimBlanksAndLineEnds(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

bool ReadTextFileLimited(const QString& path, qsizetype limit, QString& text) {
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd() && text.size() <= limit) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    return true;
}

bool ExtractXmlElement(const QString& text, const QString& name, QString& content) {
    content.clear();
    return FindElement(text, name, 0, content) >= 0;
}

QStringList ExtractXmlItems(const QString& text, const QString& name) {
    QStringList items;
    QString content;
    for (qsizetype from = FindElement(text, name, 0, content); from >= 0;
         from = FindElement(text, name, from, content))
        items << TrimBlanksAndLineEnds(content);
    return items;
}
