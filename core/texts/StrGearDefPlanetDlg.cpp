/*
 * Defines the planetary gearbox section object and registers its texts during its construction.
 */
#include "core/texts/StrGearDefPlanetDlg.h"

strGearDefPlanetDlg g_strGearDefPlanetDlg;

strGearDefPlanetDlg::strGearDefPlanetDlg() : CStrSection(QStringLiteral("GearDefPlanetDlg")) {
    AddTexts();
}

void strGearDefPlanetDlg::AddTexts() {
    STR_GEAR_DEF_PLANET_DLG_TEXTS(ORVEX_STR_ADD)
}
