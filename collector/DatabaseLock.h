#pragma once

#include <QString>

class I_Db;

// One collector per stored database on this computer. The lock is keyed by what the database
// is (the file's device and inode, the server and database of a server database), not by its
// name in the list, so a second name of the same file is refused too; its file lies beside the
// database file (a server database's beside the database list), where every collector of the
// file looks, whatever its installation, data folder or runtime folder. Holdings last for the
// process's life (the kernel frees them with it).

// What tells the database apart from every other; its name when the back-end can tell nothing.
QString DatabaseLockIdentity(I_Db* db);

// Takes (or keeps) the lock of the database the collector was started for; false when another
// collector holds it.
bool LockStartDatabase(I_Db* db);
// Takes the lock of the database the collector runs on now (a new partition), giving up that
// of the partition before; the start database's lock is kept. False when another collector
// holds it.
bool LockCurrentDatabase(I_Db* db);
