/*
 * Gives the sensor settings their captions and choice texts from one list. The class expands it
 * into public members, the constructor calls AddTexts, and AddTexts expands it again to fill the
 * section, so a member and its text come from the same entry. The list holds wording only; which
 * choice a channel uses has to be kept as a value of its own.
 */
#pragma once

#include "core/StrSection.h"

// "TreeSensorsDlg": the sensor settings of the channels of a tree item.
#define STR_TREE_SENSORS_DLG_TEXTS(X)                                                                        \
    X(Property, "Property")                                                                                  \
    X(Value, "Value")                                                                                        \
    X(SensorUser, "< User >")                                                                                \
    X(SensorNone, "< None >")                                                                                \
    X(SensorIgnore, "< Ignore >")                                                                            \
    X(Inherited, "< Inherited >")                                                                            \
    X(Name, "Name")                                                                                          \
    X(Type, "Type")                                                                                          \
    X(Type_Wired, "Wired")                                                                                   \
    X(Type_Wireless, "Wireless")                                                                             \
    X(WirelessId, "Wireless Serial Number")                                                                  \
    X(WirelessAxis, "Axis")                                                                                  \
    X(WirelessAxis_X, "X")                                                                                   \
    X(WirelessAxis_Y, "Y")                                                                                   \
    X(WirelessAxis_Z, "Z")                                                                                   \
    X(Sensor, "Sensor")                                                                                      \
    X(Channel, "Channel")                                                                                    \
    X(SensitivityFmt, "Sensitivity [%s/%s]")                                                                 \
    X(OffsetFmt, "Offset [%s]")                                                                              \
    X(Unit, "Unit")                                                                                          \
    X(ICP, "ICP")                                                                                            \
    X(ICPOn, "On")                                                                                           \
    X(ICPOff, "Off")                                                                                         \
    X(Direction, "Direction")                                                                                \
    X(DirectionObsolet, "Spec. Peaks Direction")                                                             \
    X(Undef_Short, "< Undef >")                                                                              \
    X(Horizontal, "Horizontal")                                                                              \
    X(Vertical, "Vertical")                                                                                  \
    X(Axial, "Axial")                                                                                        \
    X(Radial, "Radial")                                                                                      \
    X(Other, "Other")                                                                                        \
    X(InheritedFrom, "Inherited from:")                                                                      \
    X(Angle, "Angle [°]")                                                                                    \
    X(SettlingProlong, "Settling Prolongation")                                                              \
    X(OffsetNotSet, "Offset not set for DC channel")

// The angle brackets and the spaces inside them are part of texts such as "< User >", "< None >"
// and "< Inherited >". A comparison has to include them: "<None>" does not match "< None >".
class strTreeSensorsDlg : public CStrSection {
public:
    // AddTexts is called from this body and not from the base constructor, because the members do
    // not exist yet while the base is being constructed.
    strTreeSensorsDlg();

    // SensitivityFmt takes two strings, with the unit before the slash first: "mV" and "g" give
    // "Sensitivity [mV/g]". Swapped arguments still format without an error but show the inverse
    // unit. OffsetFmt takes one unit, so "mV" gives "Offset [mV]". Angle contains the degree sign,
    // which is not ASCII, so the file must be saved in the encoding the compiler expects, or the
    // sign comes out wrong.
    STR_TREE_SENSORS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    // Adds every entry, in the order of the language file.
    void AddTexts();
};

// The files that include this header share one object. Its single definition is in the .cpp file,
// and a second one in another source file would break the one-definition rule.
extern strTreeSensorsDlg g_strTreeSensorsDlg;
