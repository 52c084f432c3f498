// The runner of a restore: the restore of the copy operations as the worker of a progress
// window.
#include "core/texts/StrDb.h"
#include "database/I_Db.h"

bool I_Db::RunRestore(I_Db* source) {
    RestoreContext context;
    context.source = source;
    Run(&I_Db::RestoreTablesWorker, this, g_strDb.Restore, &context, false);
    return context.done;
}
