// The runner of a restore: the restore of the copy operations as the worker of a progress
// window.
#include "core/texts/StrDb.h"
#include "database/I_Db.h"

void I_Db::RestoreWorker(ProgressJob* job) {
    auto* db = static_cast<I_Db*>(job->arg);
    db->RestoreTablesFrom(*static_cast<RestoreContext*>(job->userData));
}

bool I_Db::RunRestore(I_Db* source) {
    RestoreContext context;
    context.source = source;
    Run(&I_Db::RestoreWorker, this, g_strDb.Restore, &context, false);
    return context.done;
}
