#include "core/texts/StrMenu.h"

strMenu g_strMenu;

strMenu::strMenu() : CStrSection(QStringLiteral("Menu")) {
    STRMENU_TEXTS(ORVEX_STR_ADD)
}
