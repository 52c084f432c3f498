#pragma once

#include "core/StrSection.h"

// Section "IconsDlg": the icon settings of tree items.
// clang-format off
#define STR_ICONS_DLD_TEXTS(X)         \
    X(WndCpt, "Icon Setting")          \
    X(WndCpt_item, "Icon Setting")     \
    X(WndCpt_default, "Icons Setting") \
    X(Add, "Add")                      \
    X(Delete, "Delete")                \
    X(NoIco, "No icon")                \
    X(Name, "Name")                    \
    X(Size, "Size")                    \
    X(Type, "Default Type")            \
    X(Type_None, "None")               \
    X(Type_Machine, "Machine")         \
    X(Type_MP_1D, "1D")                \
    X(Type_MP_2D, "2D")                \
    X(Type_MP_3D, "3D")                \
    X(SetAs, "Set as")                 \
    X(KeepRatio, "Keep Ratio")         \
    X(On, "On")                        \
    X(Off, "Off")                      \
    X(SelectImage, "Select Image")     \
    X(ImageInfo, "Info")               \
    X(ImageDPI, "DPI")                 \
    X(ImageSize, "Size")               \
    X(ImageName, "Name")
// clang-format on

class strIconsDld : public CStrSection {
public:
    strIconsDld();

    STR_ICONS_DLD_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strIconsDld g_strIconsDld;
