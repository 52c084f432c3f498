// Catalogues: subtypes, routes, bands, severities, templates, images, limits, sensors, bearings: the neutral
// answers of a database without a back-end.
#include "database/I_Db.h"

// Answers false throughout, without writing to an argument or changing a member. Callers therefore
// have to test the result before they use an output. The caching methods of the class take this
// false as a failed read, save or deletion.
bool I_Db::ReadSubTypes() {
    return false;
}

// RemoveSubType then keeps its cached entry.
bool I_Db::DeleteSubType(int) {
    return false;
}

bool I_Db::SaveSubType(int&, const QString&, const uint8_t*) {
    return false;
}

bool I_Db::ReadSubTypeXmlParams(int, QString*) {
    return false;
}

bool I_Db::WriteSubTypeXmlParams(int, const QString*) {
    return false;
}

// Neither the pointer nor the count is set, so a caller must not rely on them after false.
bool I_Db::ReadRoutes(RouteRec*&, uint64_t&) {
    return false;
}

bool I_Db::DeleteRoute(CRoute*) {
    return false;
}

bool I_Db::SaveRoute(RouteRec&) {
    return false;
}

bool I_Db::ReadCellBands(int, int, std::vector<CellBandRec>*) {
    return false;
}

bool I_Db::DeleteCellBands(I_DB_TreeItem*) {
    return false;
}

// The severity list stays empty with this answer: GetSeverityLevels returns an empty vector and
// asks again next time, while FindSeverityLevel reports false.
bool I_Db::ReadSeverities() {
    return false;
}

// StoreSeverities stops at this answer and does not re-read its list.
bool I_Db::SaveSeverities(std::vector<SeverityRec>&) {
    return false;
}

bool I_Db::DeleteSeverity(int) {
    return false;
}

bool I_Db::ReadTabTemplates() {
    return false;
}

// Ownership of a new template stays with the caller, because StoreTabTemplate adds it to the list
// only after true.
bool I_Db::SaveTabTemplate(Protocol*) {
    return false;
}

// RemoveTabTemplate returns before it touches the list or destroys the object.
bool I_Db::DeleteTabTemplate(Protocol*) {
    return false;
}

bool I_Db::DeleteImage(int) {
    return false;
}

bool I_Db::DeleteImagesOfType(int) {
    return false;
}

bool I_Db::SaveImage(tImage*) {
    return false;
}

bool I_Db::ReadImageData(int, QByteArray&) {
    return false;
}

bool I_Db::ReadImage(int, tImage*) {
    return false;
}

bool I_Db::ReadAllImages(std::vector<tImage*>*) {
    return false;
}

bool I_Db::ReadImagesOfType(std::vector<tImage*>*, int) {
    return false;
}

bool I_Db::ReadFirstImageBitmapOfType(int, QByteArray&) {
    return false;
}

// The id found would come back through the last argument, which keeps its old value here.
bool I_Db::FindFirstImageOfSubType(int, int, int&) {
    return false;
}

bool I_Db::FindImage(const tImage*, int&) {
    return false;
}

bool I_Db::FindFirstImageByName(const QString&, int&) {
    return false;
}

bool I_Db::SetAllImagesType() {
    return false;
}

bool I_Db::ReadCellLimitGroups(int, int, std::vector<LimitGroupRec>&) {
    return false;
}

bool I_Db::ReadAllLimitGroups(std::vector<LimitGroupRec>&) {
    return false;
}

bool I_Db::SaveLimitGroup(LimitGroupRec&) {
    return false;
}

bool I_Db::DeleteAllLimitGroups() {
    return false;
}

bool I_Db::DeleteLimitGroup(int) {
    return false;
}

bool I_Db::SaveLimitLevel(LimitLevelRec&, int) {
    return false;
}

bool I_Db::ReadLimitLevels(int, std::vector<LimitLevelRec>&) {
    return false;
}

bool I_Db::DeleteAllLimitLevels() {
    return false;
}

bool I_Db::DeleteLimitLevel(int) {
    return false;
}

bool I_Db::ReadSensors() {
    return false;
}

// For StoreSensor this means that a new sensor is not listed, while a cached one has already taken
// the new values.
bool I_Db::SaveSensor(SensorRec&) {
    return false;
}

bool I_Db::DeleteSensor(int) {
    return false;
}

// ReadUserFailuresSorted has emptied its member list by then and leaves the caller's vector alone.
bool I_Db::ReadUserFailures(std::vector<UserFailureRec>&) {
    return false;
}

// A single false makes StoreUserFailures report false, but an empty batch never gets here and
// depends on the commit alone.
bool I_Db::SaveUserFailure(UserFailureRec&) {
    return false;
}

bool I_Db::DeleteUserFailure(int) {
    return false;
}

bool I_Db::ReadBearings() {
    return false;
}

bool I_Db::SaveBearing(BearingRec&) {
    return false;
}

bool I_Db::DeleteBearing(const int*) {
    return false;
}

bool I_Db::ReadTreeBearings(I_DB_TreeItem*, std::vector<BearingRec>&) {
    return false;
}

bool I_Db::SaveTreeBearing(I_DB_TreeItem*, std::vector<BearingRec>&) {
    return false;
}

bool I_Db::DeleteTreeBearing(I_DB_TreeItem*, const int*) {
    return false;
}

bool I_Db::ReadTreeSensors(I_DB_TreeItem*, ChannelSensorRec*) {
    return false;
}

bool I_Db::SaveTreeSensor(I_DB_TreeItem*, ChannelSensorRec*) {
    return false;
}
