#pragma once

#include "online/servicestop/OnlineStopSequence.h"

class I_Db;
class IOnlineUnit;

// The stop sequence's view of a T516 or T600 unit of the database's online unit list.
class T516StopUnit final : public IOnlineStopUnit {
public:
    explicit T516StopUnit(std::shared_ptr<IOnlineUnit> unit);
    QString Name() const override;
    bool IsEnabled() const override;
    // Pings the unit first: a unit that does not answer has no owners to read.
    bool ReadLockOwners(QString& computer, QString& database) override;
    bool RemoveDatabaseLock() override;

private:
    std::shared_ptr<IOnlineUnit> m_unit;
};

// The database's units of types 1 and 4, type 1 first; false without a database or an online
// unit list.
bool GetOnlineStopUnits(I_Db* db, std::vector<std::shared_ptr<IOnlineStopUnit>>& units);
