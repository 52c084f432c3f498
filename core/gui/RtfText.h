#pragma once

#include <QByteArray>

class QTextDocument;

// The small RTF subset of the rich-text boxes, on QTextDocument: paragraphs, line breaks,
// tabs, and runs with bold, italic, underline, strike, size, face and colour.
//
// The reader takes groups, \deffN, the font table (with \fcharsetN, which gives the code page of
// that font's \'xx bytes), the colour table, \pard \par \line \tab, \plain \b \i \ul \ulnone
// \strike \fsN \fN \cfN (a 0 parameter turns an effect off), \uN with \ucN skipping and
// \'xx. Ignorable destinations, pictures, the info group, the style sheet and the other
// known destinations are skipped whole; unknown control words are ignored.
//
// The writer makes "{\rtf1\ansi\ansicpg<ANSI page>\deff0", a font table and a colour table
// of what the document uses, then the paragraphs with their runs. Every character outside
// 7-bit ASCII is written as \uN?, so the RTF is pure ASCII.

// Replaces the document's content by the RTF; false, and the document unchanged, when the
// bytes do not start with "{\rtf".
bool ReadRtf(const QByteArray& rtf, QTextDocument& document);

// The document as RTF.
QByteArray WriteRtf(const QTextDocument& document);
