/*
 * Creates the image tab text section and fills it during construction.
 */
#include "core/texts/StrTabImage.h"

strTabImage g_strTabImage;

strTabImage::strTabImage() : CStrSection(QStringLiteral("strTabImage")) {
    AddTexts();
}

void strTabImage::AddTexts() {
    STR_TAB_IMAGE_TEXTS(ORVEX_STR_ADD)
}
