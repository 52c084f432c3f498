/*
 * Lists the band texts once, as pairs of key and built-in text, and expands the list in two
 * places: in the class body for the members and in AddTexts() for filling the section. The
 * constructor passes the section name to CStrSection first and then runs AddTexts(), so the base
 * is complete when the texts arrive. A new text therefore needs one new X line and no other change
 * here. Some texts contain %s or <LF>, which the code that shows them has to handle.
 */
#pragma once

#include "core/StrSection.h"

// Texts of the section "Bands": key and built-in text, in the order of the language file.
#define STR_BANDS_TEXTS(X)                                                                                   \
    /* Names and commands */                                                                                 \
    X(Band, "Band")                                                                                          \
    X(Bands, "Bands")                                                                                        \
    X(AddBand, "Add Band")                                                                                   \
    X(EditBand, "Edit Band")                                                                                 \
    X(DeleteBand, "Delete Band")                                                                             \
    X(NewBand, "New Band")                                                                                   \
    X(NewBandName, "Name of New Band")                                                                       \
    /* View types of band graphs */                                                                          \
    X(ViewType_Basic, "Basic")                                                                               \
    X(ViewType_WithLimits, "With Limits")                                                                    \
    /* Messages about limit packs and band values */                                                         \
    X(Msg_BndUsedInLimPck,                                                                                   \
      "The limit values are defined for this band. Do you really want to uncheck this band?")                \
    X(Msg_InfoBndUsedInLimPck, "Can not uncheck this band because it is used in following Limits Packs")     \
    X(Msg_MinHighMax, "minimum is higher than maximum")                                                      \
    X(Msg_MinEqlMax, "minimum is equal to the maximum")                                                      \
    X(Msg_MinLesZero, "minimum is less than zero")                                                           \
    /* Inherited bands, first part */                                                                        \
    X(Msg_ChangeOrLocCpy, "This band is inherited from %s.<LF> You can change Band in original location "    \
                          "(press Yes) or make copy to actual Data Cell (press No)")                         \
    X(Msg_ChangeInherBand, "Change inherited Band?")                                                         \
    /* Checks of the band add and edit dialog */                                                             \
    X(Msg_MinMustBeEntered, "Minimum must be entered!")                                                      \
    X(Msg_MaxMustBeEntered, "Maximum must be entered!")                                                      \
    X(Msg_UnitMustbeSel, "Unit must be selected!")                                                           \
    X(Msg_DetectMustBeSelect, "Detect Type must be selected!")                                               \
    X(Msg_NameMustBeEntered, "Name must be entered!")                                                        \
    /* Deleting and inherited bands, second part */                                                          \
    X(Msg_CantDelBndIsUsed, "Following bands can't be deleted. Some Limits Pack(s) use them: <LF><LF>")      \
    X(Msg_EditInherBand,                                                                                     \
      "This band is iherited from %s. If you change it, it will have effects for all items under %s.")       \
    X(Msg_DelInherBand,                                                                                      \
      "This band is iherited from %s. If you delete it, it will have effects for all items under %s.")       \
    X(Msg_MakeChngInhBnd, "Make changes in the inherited band?")                                             \
    X(Msg_ChngInhBndExpln, "This band is inherited from %s. If you change it in original location, it may "  \
                           "affect for items under %s.")                                                     \
    X(Msg_InOrigLoc, "In original location")                                                                 \
    X(Msg_MakeLocCpy, "Make local copy")

// "Bands": the band pages of cells and tree items, the band dialog and the messages on inherited bands and
// bands used by limit packs.
class strBands : public CStrSection {
public:
    strBands();

    // Msg_EditInherBand, Msg_DelInherBand and Msg_ChngInhBndExpln hold two %s: first where the
    // band is inherited from, then the item whose subitems are affected. Swapped arguments still
    // compile but turn the warning around. <LF> is four plain characters in the literal, not a
    // line break. Msg_ChangeOrLocCpy names the buttons, so Yes has to change the source and No has
    // to make the copy. The range messages cover separate cases: 10 to 5 is "higher", 10 to 10 is
    // "equal" and -1 to 5 is "less than zero", while 0 to 10 fits none of them.
    STR_BANDS_TEXTS(ORVEX_STR_MEMBER)

private:
    // Long messages are split into adjacent literals, which the compiler joins without adding a
    // space. The blank before the closing quote of the first part has to stay, or "location" and
    // "(press Yes)" run together.
    void AddTexts();
};

// Constructed during static initialization, so constructors of globals in other source files can't
// rely on its texts being there yet.
extern strBands g_strBands;
