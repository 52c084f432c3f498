#pragma once

#include <QString>

#include <memory>
#include <vector>

// The window-free half of stopping a database's online collection: the steps of the stop, each
// logged through the host (the database window and its communication log dialog), and the
// release of the database's locks on its online units.

// One online unit as the unlock step sees it.
class IOnlineStopUnit {
public:
    virtual ~IOnlineStopUnit() = default;
    virtual QString Name() const = 0;
    virtual bool IsEnabled() const = 0;
    // Connects when needed and reads the lock owners; false when the unit does not answer.
    virtual bool ReadLockOwners(QString& computer, QString& database) = 0;
    virtual bool RemoveDatabaseLock() = 0;
};

class IOnlineStopHost {
public:
    virtual ~IOnlineStopHost() = default;
    // The open database: false when there is none.
    virtual bool HasDatabase() const = 0;
    // The name the service knows the database by, and its display name in the unit locks.
    virtual QString DatabaseName() const = 0;
    virtual QString DatabaseDisplayName() const = 0;
    virtual bool CanControlOnline() const = 0;
    virtual void SetStopping() = 0;
    virtual bool ClearOnlineLock() = 0;
    // The database's units of types 1 and 4, type 1 first; false without an online unit list.
    virtual bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) = 0;
    // May be called from several threads at once.
    virtual void AppendLine(const QString& line) = 0;
    virtual void EnableClose() = 0;
    // The sequence ended with success.
    virtual void NotifyDone() = 0;
};

// Runs on the caller's thread; true on success.
bool RunOnlineStopSequence(IOnlineStopHost& host);
// One task per unit, all at once; true unless the database or its unit list is missing.
bool UnlockOnlineUnits(IOnlineStopHost& host);
inline bool UnlockUnitsAfterStop(IOnlineStopHost& host) {
    return UnlockOnlineUnits(host);
}
