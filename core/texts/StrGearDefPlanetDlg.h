/*
 * Provides the planetary gearbox texts as members of one shared object, generated from a single
 * macro list. The list supplies the members in the class body and, through AddTexts(), their
 * registration from the constructor. Many names also occur in strGearDefDlg, such as Stage, Input
 * and CalculatedSpeed, but the two classes hold separate members under separate section names, so
 * editing a text here leaves the other dialog unchanged.
 */
#pragma once

#include "core/StrSection.h"

// Section "GearDefPlanetDlg": the dialog of a planetary gearbox and the labels of its frequencies.
// clang-format off
#define STR_GEAR_DEF_PLANET_DLG_TEXTS(X)                                                             \
    X(Caption, "Planetary Gearbox")                                                                  \
    X(Stage, "Stage")                                                                                \
    X(Add, "Add")                                                                                    \
    X(Remove, "Remove")                                                                              \
    X(NPlanets, "Planets")                                                                           \
    X(TeethNmbRing, "Ring Teeth")                                                                    \
    X(TeethNmbSun, "Sun Teeth")                                                                      \
    X(TeethNmbPlanet, "Planet Teeth")                                                                \
    X(SpeedRatio, "Ratio")                                                                           \
    X(CalculatedSpeed, "x Input Speed")                                                              \
    X(Input, "Input")                                                                                \
    X(Output, "Output")                                                                              \
    X(Ring, "Ring")                                                                                  \
    X(Sun, "Sun")                                                                                    \
    X(Planet, "Planet")                                                                              \
    X(Carrier, "Carrier")                                                                            \
    X(Label_InputSpeed, "INPUT SPEED")                                                               \
    X(Label_XSpeed, "SPD")                                                                           \
    X(RingOnPlanet, "R/P")                                                                           \
    X(SunOnPlanet, "S/P")                                                                            \
    X(PlanetOnRing, "P/R")                                                                           \
    X(PlanetOnRingAndSun, "P/R+S")                                                                   \
    X(GMFPlanetOnRing, "GMF R/P")                                                                    \
    X(GMFNPlanetsOnRing, "GMF R/nP")                                                                 \
    X(GMFPlanetOnRing2, "GMF R/P*")                                                                  \
    X(Err_NotAValidNumberFmt, "'%s' is not a valid number(>2)")                                      \
    X(Msg_GearRatioXWillSetToSelectedItemsFmt, "Gear Ratio %s will be set to selected tree item(s)")
// clang-format on

class strGearDefPlanetDlg : public CStrSection {
public:
    strGearDefPlanetDlg();

    // The order of the letters in a label cannot be read off the member name: PlanetOnRing is
    // "P/R" and RingOnPlanet is "R/P", while GMFPlanetOnRing is "GMF R/P". The three GMF labels
    // for the ring differ only at the end, "R/P", "R/nP" and "R/P*", so a changed text must keep
    // them distinct.
    STR_GEAR_DEF_PLANET_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    // Belongs in the constructor body, where the members it registers have already been
    // constructed.
    void AddTexts();
};

// The header only declares the object; its single definition in StrGearDefPlanetDlg.cpp runs the
// constructor, so users need no setup call of their own to register the texts.
extern strGearDefPlanetDlg g_strGearDefPlanetDlg;
