#pragma once

#include <QString>

// Maintenance of the language files (one section per text section, one key per text),
// started from hidden buttons of the program settings dialog. Neither touches the texts
// held in memory, and neither shows a message.

// Removes from the language file every section and key that the running program no longer
// registers ("strGSettings", where a file describes itself, stays whole), and lists each
// removal in "cleanLngLog.txt" of the language folder. False when the file is missing or
// the log cannot be created or opened.
bool CleanLanguageFile(const QString& languageFile);

// Writes "first text; second text; [key]" for every key of the first file, in its order;
// a key the second file lacks gives an empty second text. Texts stay in their file form.
// False when an input is missing or the output cannot be created or opened.
bool ExportLanguagePair(const QString& firstFile, const QString& secondFile, const QString& outputFile);
