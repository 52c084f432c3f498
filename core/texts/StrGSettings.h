#pragma once

#include "core/StrSection.h"

// "strGSettings": the language's own name, as the language choice lists it.
class strGSettings : public CStrSection {
public:
    strGSettings();

    QString ThisLang;
};

extern strGSettings g_strGSettings;
