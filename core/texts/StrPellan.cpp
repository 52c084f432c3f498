/*
 * Registers the advisor's texts and ties the analyser library's shared texts to this section's
 * members.
 */
#include "core/texts/StrPellan.h"

strPellan g_strPellan;

strPellan::strPellan() : CStrSection(QStringLiteral("Pellan")) {
    AddTexts();
}

strPellan::~strPellan() {
    // The shared texts must not outlive the members they read.
#define PELLAN_UNLINK_SHARED(key, text) k220::shared::key.Unlink(&key);
    STR_PELLAN_SHARED_TEXTS(PELLAN_UNLINK_SHARED)
#undef PELLAN_UNLINK_SHARED
}

void strPellan::AddSharedText(const QString& key, QString* member, k220::SharedText& shared) {
    // No length is passed to fromUtf16, so the default must end with a null character, which marks
    // where reading stops.
    AddText(key, member, QString::fromUtf16(shared.DefaultText()));
    shared.Relink(member);
}

void strPellan::AddTexts() {
    STR_PELLAN_OWN_TEXTS(ORVEX_STR_ADD)
#define PELLAN_ADD_SHARED(key, text) AddSharedText(QStringLiteral(#key), &key, k220::shared::key);
    STR_PELLAN_SHARED_TEXTS(PELLAN_ADD_SHARED)
#undef PELLAN_ADD_SHARED
}
