#pragma once

#include "core/StrSection.h"

// "strTabImage": texts of the image tab page, in the order of the language file.
// clang-format off
#define STR_TAB_IMAGE_TEXTS(X) \
    X(ImageNoteDefined, "No image") \
    X(ImageNotFoundFmt, "Image '%s' not found") \
    X(KeepRatio, "Keep ratio")
// clang-format on

class strTabImage : public CStrSection {
public:
    strTabImage();

    STR_TAB_IMAGE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTabImage g_strTabImage;
