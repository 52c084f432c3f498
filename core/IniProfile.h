#pragma once

#include <QString>

#include <vector>

namespace platform {
class PrivateProfileReader;
}

// Free functions over the private-profile engine for settings read and written one key
// at a time: fixed buffer sizes (values are cut to 4095 characters), the treatment of
// missing keys, and numbers as texts. Every function takes the ini file's full path.

// out = the value when it is not empty (true); otherwise out untouched and false.
bool ReadIniStringTo(const QString& section, const QString& key, const QString& file, QString& out);
// out = the value, or the default for a missing key; false, with out = the default,
// when that text is empty.
bool ReadIniString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultText, QString& out);
// The same, from a file already read once for many keys.
bool ReadIniString(const platform::PrivateProfileReader& file, const QString& section, const QString& key,
                   const QString& defaultText, QString& out);
// The value, or the default when the key is missing.
QString GetIniString(const QString& file, const QString& section, const QString& key,
                     const QString& defaultText);

// out = the integer of the value (sign and leading digits), the default for a missing
// key; always true.
bool ReadIniInt(const QString& file, const QString& section, const QString& key, int defaultValue, int& out);
int GetIniInt(const QString& file, const QString& section, const QString& key, int defaultValue);
// The value read with the user's separators. A missing key gives the default as it
// reads back from its text in the user's form (10 significant digits) and true; an empty
// or unreadable value gives the default itself and false.
bool ReadIniDouble(const QString& file, const QString& section, const QString& key, double defaultValue,
                   double& out);

// Writes the value as "%d"; false when the file cannot be written.
bool WriteIniInt(const QString& file, const QString& section, const QString& key, int value);

// Replaces out by the file's section names in file order (none for a missing file).
void GetIniSectionNames(const QString& file, std::vector<QString>& out);
// Replaces out by the key of every entry of the section in file order; an entry without
// "=" gives an empty key.
void GetIniSectionKeys(const QString& section, std::vector<QString>& out, const QString& file);
// Removes the whole section; false when the file is missing, when onlyIfEmpty is set and
// the section has entries (nothing is changed then), or when the file cannot be written.
bool DeleteIniSection(const QString& section, const QString& file, bool onlyIfEmpty);
// Removes the section; true also when the file or the section is not there, false only when
// the file could not be written (errno EWOULDBLOCK: another process kept its lock).
bool RemoveIniSection(const QString& section, const QString& file);
