/*
 * Loads the program's icon once and returns it by value.
 */
#include "app/ProgramIcon.h"

QIcon GetProgramIcon() {
    static const QIcon icon(QStringLiteral(":/ICON/128.svg"));
    return icon;
}
