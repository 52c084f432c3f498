#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <utility>
#include <vector>

// One ini file with typed values in their stored text forms (IniValueText.h). Unlike the
// plain profile functions, a missing file reads as no value (never as a default), and a
// value is read through a buffer of 512 characters (cut to 511). Getters leave their
// output unchanged when the file or the value is missing.
class IniFile {
public:
    explicit IniFile(const QString& path);
    virtual ~IniFile();

    // True and the value when the file exists and the value is not empty.
    bool GetString(QString section, QString key, QString& out) const;
    // out = (number != 0); true only for the numbers 0 and 1 (a text that is no number
    // reads as 0).
    bool GetBool(QString section, QString key, bool& out) const;
    bool GetDouble(QString section, QString key, double& out) const;
    // True whenever a value exists; out is replaced by the list read from it.
    bool GetIntList(QString section, QString key, std::vector<int>& out) const;
    bool GetDateTime(QString section, QString key, SYSTEMTIME& out) const;
    // The names of all sections in file order; false, out unchanged, for a missing file.
    bool GetSectionNames(std::vector<QString>& out) const;

    // Write the value's text form, creating the file, section or key when missing;
    // false when the file cannot be written.
    bool SetString(QString section, QString key, QString value);
    bool SetBool(QString section, QString key, bool value);
    bool SetDouble(QString section, QString key, double value);
    bool SetIntList(QString section, QString key, const std::vector<int>& value);
    bool SetDateTime(QString section, QString key, const SYSTEMTIME& value);

    // --- tray program's readers ---
    // The names the tray program reads and writes its settings by.
    bool ReadString(QString section, QString key, QString& out) const {
        return GetString(std::move(section), std::move(key), out);
    }
    bool ReadBool(QString section, QString key, bool& out) const {
        return GetBool(std::move(section), std::move(key), out);
    }
    // A present value as a decimal number; a text that is no number reads as 0.
    bool ReadInt(QString section, QString key, int& out) const;
    bool WriteString(QString section, QString key, QString value) {
        return SetString(std::move(section), std::move(key), std::move(value));
    }
    // --- end of the tray program's readers ---

    // The typed readers and writers under the names the advanced delete uses.
    bool ReadDouble(QString section, QString key, double& out) const {
        return GetDouble(std::move(section), std::move(key), out);
    }
    bool ReadIntList(QString section, QString key, std::vector<int>& out) const {
        return GetIntList(std::move(section), std::move(key), out);
    }
    bool ReadSystemTime(QString section, QString key, SYSTEMTIME& out) const {
        return GetDateTime(std::move(section), std::move(key), out);
    }
    bool WriteBool(QString section, QString key, bool value) {
        return SetBool(std::move(section), std::move(key), value);
    }
    bool WriteDouble(QString section, QString key, double value) {
        return SetDouble(std::move(section), std::move(key), value);
    }
    bool WriteIntList(QString section, QString key, const std::vector<int>& value) {
        return SetIntList(std::move(section), std::move(key), value);
    }
    bool WriteSystemTime(QString section, QString key, const SYSTEMTIME& value) {
        return SetDateTime(std::move(section), std::move(key), value);
    }

private:
    QString m_path;
};
