#pragma once

#include "core/StrSection.h"

// Texts of the section "ChannelSensors": key and built-in text, in the order of the language file.
#define STR_CHANNEL_SENSORS_TEXTS(X)                                                                         \
    /* Point kinds */                                                                                        \
    X(Point_1D, "1D")                                                                                        \
    X(Point_2D, "2D")                                                                                        \
    X(Point_3D, "3D")                                                                                        \
    /* Channels */                                                                                           \
    X(Channel_1D, "1D")                                                                                      \
    X(Channel_2D_A, "A")                                                                                     \
    X(Channel_2D_B, "B")                                                                                     \
    X(Channel_3D_X, "X")                                                                                     \
    X(Channel_3D_Y, "Y")                                                                                     \
    X(Channel_3D_Z, "Z")                                                                                     \
    X(Wireless, "Wireless")

// "ChannelSensors": point kinds of one-, two- and three-axis points and the channel names of their sensors.
class strChannelSensors : public CStrSection {
public:
    strChannelSensors();

    STR_CHANNEL_SENSORS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strChannelSensors g_strChannelSensors;
