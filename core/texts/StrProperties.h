/*
 * Holds the labels, questions and long help texts for editing tree item properties and copying
 * cell properties. The macro list becomes the members of the class, and AddTexts() expands it
 * again so that the constructor registers the same entries in the same order. Short labels sit
 * beside multi-paragraph descriptions, whose line breaks and spacing are part of the string.
 * Prefixes group related entries: Msg_ for messages, Desc_ for help, Route_ and ElM_ for settings.
 */
#pragma once

#include "core/StrSection.h"

// Section "Properties": the properties wizard, copying of cell properties and the machine parameters of
// tree items.
// clang-format off
#define STR_PROPERTIES_TEXTS(X)                                                                              \
    X(PropWizard, "Properties Wizard")                                                                       \
    X(CopyProp, "Copy Properties")                                                                           \
    X(InfoSelAndOk, "1. Select properties (References, Limits) to be copied.\n\n2. Select target data cells.\n\n3. Push OK.") \
    X(BandLim, "Band and Limits")                                                                            \
    X(CopyCellProp, "Copy Data Cell Properties")                                                             \
    X(WizTreeItProp, "Wizard - Tree Item Properties")                                                        \
    X(DefaultSpeed, "Default Speed")                                                                         \
    X(GearRatio, "Gear Ratio")                                                                               \
    X(Gearbox, "Gearbox")                                                                                    \
    X(VanesNumber, "Number of Vanes")                                                                        \
    X(RollerDiameter, "Roller Diameter")                                                                     \
    X(TeethNumber, "Number of Teeth")                                                                        \
    X(Route_MeasMode, "Route Meas. Mode")                                                                    \
    X(Route_MM_ContinualSaving, "Continual Saving")                                                          \
    X(Route_MM_Single, "Single")                                                                             \
    X(Route_MM_Retrig, "Retrig")                                                                             \
    X(ElM_LineFrequency, "Line Frequency")                                                                   \
    X(ElM_LineFrequency_FromGlobal, "From Global Settings")                                                  \
    X(ElM_LineFrequency_FromCursorPos, "From Cursor Position")                                               \
    X(ElM_NumberOfPoles, "Number of Poles")                                                                  \
    X(ElM_NumberOfPoles_Detect, "Detect")                                                                    \
    X(ElM_NumberOfPoles_MustBeEvenNumber, "Number of poles must be an even number!")                         \
    X(Msg_SrcSameDst, "Source data cell is the same as target data cell.")                                   \
    X(Msg_SelComplCell, "Are selected incompatible data cells. Change selection")                            \
    X(Msg_CpInfo, "Properties will be copied into %d data cells. Are selected %d incompatible data cells. Wish to continue?") \
    X(Msg_ReallySaveTProp, "The previous settings will be overwritten. Are you sure you want to save all settings into Tree Item?") \
    X(Msg_CpAvldOnlSameDb, "Properties can only be copied within the same database.")                        \
    X(Desc_DefSpd, "It is the value, which is used when the speed is not measured directly by tacho. Directly \tmeasured speed value by tacho value has always the highest priority and it is used over the Default speed. The Default Speed is always the speed on the OUTPUT of tree item.\n\n[ Number ] - directly entered speed value (e.g. 3000 RPM).\n\n< None > - speed is undefined or inherited from the tree item above.\n\n< Detected > - if the option is selected on machine item and a measuring instrument supports speed detection(Zemo3, Zemo4), then the speed detection is used.It means the user will define it before reading(manually or by measurement).\n\n< Manually Entered > - the manually entered speed is required before measurements on machine(Zemo3, Zemo4).") \
    X(Desc_GearRatio, "It enables to define the ratio between the input and output speed of tree item. For example when the input speed  is 1500 RPM and output speed is 525 RPM, then the ratio is 0.35. If more gear ratios are over the point, then ratio are used step by step for speed calculation on each tree item.\n\nE.g. Let suppose gearbox with 3 gears. The tacho is mounted on the 2nd gear output shaft. Then the Gear factor enables to get correct speed also on input and output shaft of gearbox.\n\nE.g.the default speed is defined in the motor item and the reading is taken on gearbox output.The gear ratio enables to get correct speed value on all lower tree items.") \
    X(Desc_GearBox, "If the tree item is a gearbox, enter all its stages. For each stage you nedd to enter Input shaft teeth and Output shaft teeth. As a result, they are generated labels on forcing frequencies.\n\nSPD X - speed of stage X\nGMF X - Gear Mesh Frequency\nHTF X - Hunting Tooth Frequency") \
    X(Desc_Bearings, "Insert bearing into the list below, if this part of machine contains bearing. Then you can see, in spectum graphs, labels on the bearing fault frequencies.") \
    X(Desc_Vanes, "Enter the number of vanes. In the spectrum graphs, you can see labels on vanes frequency.") \
    X(Desc_BeltPulley, "If the tree item has belt drive, enter here diameter of output pulley and length of belt.")
// clang-format on

class strProperties : public CStrSection {
public:
    // By the time the body calls AddTexts(), both the base section and the string members exist.
    // The call could not move into the base constructor, since the members are not yet constructed
    // there.
    strProperties();

    // Msg_CpInfo takes two integers, first the cells that will receive the properties and then the
    // incompatible ones: 12 and 3 give "into 12 data cells" and "selected 3 incompatible". Because
    // both are %d, a text that swapped the two phrases would still format but report the counts
    // the wrong way round.
    STR_PROPERTIES_TEXTS(ORVEX_STR_MEMBER)

private:
    // Every entry must keep the form X(key, "text"), because the macros passed in take exactly two
    // arguments. Commas inside the quotes, as in the long Desc_ texts, do not split the argument;
    // a comma outside them would.
    void AddTexts();
};

// Desc_GearRatio explains a ratio of output speed to input speed, so 1500 RPM at the input and
// 0.35 give 525 RPM at the output. Ratios along the tree apply one after another: 0.5 followed by
// 0.4 takes 1500 RPM to 750 and then to 300. Code and wording that use GearRatio have to keep this
// direction, since the inverse would turn a reduction into a speed increase.
extern strProperties g_strProperties;
