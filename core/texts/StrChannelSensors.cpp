/*
 * Defines the global section object, whose constructor expands the text list through AddTexts.
 */
#include "core/texts/StrChannelSensors.h"

strChannelSensors g_strChannelSensors;

strChannelSensors::strChannelSensors() : CStrSection(QStringLiteral("ChannelSensors")) {
    AddTexts();
}

void strChannelSensors::AddTexts() {
    STR_CHANNEL_SENSORS_TEXTS(ORVEX_STR_ADD)
}
