// Alone in its object file: the data layer has the same function, and a program that links
// both libraries (the tray's tests beside the real collectors) then takes only one of them.
#include "tray/TrayUtils.h"

QString IntToText(int value) {
    return QString::number(value);
}
