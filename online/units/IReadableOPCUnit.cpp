/*
 * Compiles a dialog's item pattern, turning the exception std::regex throws on bad syntax into
 * false and error text.
 */
#include "online/units/IReadableOPCUnit.h"

bool CompileItemPattern(const QString& pattern, std::regex& expression, QString& error) {
    try {
        expression = std::regex(pattern.toStdString(), std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        error = QStringLiteral("Invalid pattern");
        return false;
    }
    return true;
}
