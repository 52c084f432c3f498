#pragma once

#include "core/StrSection.h"
#include "core/texts/StrCommon1.h"
#include "core/texts/StrCommon2.h"
#include "core/texts/StrCommon3.h"

// "Common": the words and messages that every window shares: message-box captions and answers,
// command words, application titles, quantities, detections, windows, averaging, time units,
// statistics and the generic messages and questions.
class strCommon : public CStrSection {
public:
    strCommon();

    STR_COMMON_TEXTS_1(ORVEX_STR_MEMBER)
    STR_COMMON_TEXTS_2(ORVEX_STR_MEMBER)
    STR_COMMON_TEXTS_3(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strCommon g_strCommon;
