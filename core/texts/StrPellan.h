/*
 * Joins two groups of texts in one section: the advisor's own, defined here, and those of the
 * analyser library, listed in K220_SHARED_TEXTS. Both groups become members of the class. On
 * construction the own texts are registered directly, while each shared text is registered with
 * the library's default and then linked to its member. The destructor undoes these links, so the
 * library reads from the section only while it exists.
 */
#pragma once

#include "core/StrSection.h"
#include "core/k220/SharedTexts.h"

// "Pellan": texts of the advisor and AI chat, in the order of the language file.
// clang-format off
// The advisor's own texts.
#define STR_PELLAN_OWN_TEXTS(X) \
    X(Advisor, "Advisor") \
    X(Advisor_CheckingParameters, "Advisor - Checking Parameters...") \
    X(Advisor_Analysis, "Advisor - Data Analysis") \
    X(NoDataWereFoundMachineWontBeAnalysed, "No data stored. Machine condition cannot be evaluated.") \
    X(NoLimitsWereDefined2, "Missing some limits. Please set limits via 'Edit' at the bottom and run Advisor again. If you press 'Continue' Advisor will use default ISO 20816-3 Group2/Rigid for velocity measurements and 1 g warning, 2 g danger for acceleration.") \
    X(LimitsWarning, "Danger level is too high compared to a warning.") \
    X(DirectionNotDefinedAdvise2, "Missing direction definition(radial, axial) at measurement points {pointlist}.\r\nWe advise defining it(Edit measurement point properties).") \
    X(NoAccSpecFoundBearingAnalysisNotAvailable2, "Acceleration spectrum was not found at point(s) {pointlist}.") \
    X(AccSpecRequirementsWereNotMet2, "Acceleration spectra at point(s) {pointlist} have a small frequency range.") \
    X(VelSpecRequirementsWereNotMet2, "Velocity spectra at point(s) {pointlist} have a small frequency range.") \
    X(VelSpecCalculatedFromAcc2, "Velocity spectrum is calculated from acceleration at point(s) {pointlist}.") \
    X(SpeedWasNotDefined, "Speed was not defined.") \
    X(ReferenceSpectrumWasNotDefinedUsingOldOne2, "Reference measurements definitions are missing at point(s) {pointlist}.\r\nPast measurements will be used for the trend, if they exist.") \
    X(DateDlgCaption, "Set actual date") \
    X(DateDlg_LastReading, "Last reading") \
    X(DateDlg_LastBefore, "Last reading before") \
    X(DateDlg_ExactDate, "Exact date") \
    X(Close, "Close") \
    X(Continue, "Continue") \
    X(Edit, "Edit") \
    X(Chat, "AI Chat") \
    X(CopyToClipboard, "Copy to clipboard") \
    X(ContinueQuestion, "Continue?") \
    X(ContinueInteruptedAnalysis, "Continue an interupted analysis?") \
    X(UsePellanAIAdvise, "If you are not sure what repair or adjustment you should make, then ask Pellan AI.") \
    X(AI_SendDataOnQuelmWebInfo, "Notice & Consent\r\n----\r\nBy launching PELLAN, you acknowledge that outputs are AI recommendations (not a binding decision).\r\n\r\nPrivacy & Data Use\r\n----\r\nPELLAN uses OpenAI’s API. API data is not used to train OpenAI models, OpenAI maintains SOC 2 Type II and ISO/IEC 27001/27017/27018/27701 certifications.\r\nSelected Orvex data may be sent to PELLAN to support faster and better analysis.\r\n\r\nSend data?") \
    X(AI_ChooseOption, "Choose how you want to continue") \
    X(AI_SendData, "Yes, send data") \
    X(AI_JustOpenChatWindow, "No, just open the chat window") \
    X(AI_DontAskAgain, "Don't ask me again")

// Conclusions and repairs of the advisor's report: the analyser library's shared texts,
// which the section relinks to its members.
#define STR_PELLAN_SHARED_TEXTS(X) K220_SHARED_TEXTS(X)
// clang-format on

class strPellan : public CStrSection {
public:
    // Meant for the single global object. Constructing a second one would relink the shared texts
    // to its own members and so take them away from g_strPellan.
    strPellan();
    // Unlinking belongs in this destructor's body: members are destroyed after the body ends, and
    // the CStrSection part after them. In the base class it would come too late, with the linked
    // strings already gone.
    ~strPellan() override;

    // Both lists feed one class, so a key may appear in only one of them. Texts with {pointlist}
    // use a named marker instead of a % placeholder, and a replacement text must keep it spelled
    // exactly like that.
    STR_PELLAN_OWN_TEXTS(ORVEX_STR_MEMBER)
    STR_PELLAN_SHARED_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
    // Registers the entry with the shared text's default, then points the shared text at it.
    void AddSharedText(const QString& key, QString* member, k220::SharedText& shared);
};

extern strPellan g_strPellan;
