#pragma once

#include <QString>

// A reversible scrambling of short texts kept in settings files, so that a value such as
// a mail password does not stand there as plain text. The random key travels inside the
// scrambled form: 166 lowercase hexadecimal characters. This hides, it does not protect:
// new secrets belong in the secret store; this form stays readable for stored values.

// out = the scrambled form of the text; false, out unchanged, when the text's UTF-8 form
// has fewer than 4 or more than 64 bytes.
bool ScrambleText(const QString& text, QString& out);
// out = the text a scrambled form holds; false, out unchanged, when the input lacks the form.
bool UnscrambleText(const QString& scrambled, QString& out);
