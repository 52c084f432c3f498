#pragma once

#include <QString>
#include <QStringList>

// Plain text lookups in small XML-like files whose layout is fixed and whose other content
// is ignored: an element is the text between "<name>" and the next "</name>".

// Reads a UTF-8 text file line by line, each line followed by "\n"; reading stops after the
// line with which the text passes `limit` characters. False when the file cannot be opened.
bool ReadTextFileLimited(const QString& path, qsizetype limit, QString& text);

// The first element of that name; false (and `content` empty) when there is none.
bool ExtractXmlElement(const QString& text, const QString& name, QString& content);
// Every element of that name, each trimmed of blanks and line ends.
QStringList ExtractXmlItems(const QString& text, const QString& name);
