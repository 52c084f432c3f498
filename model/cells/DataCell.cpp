// The members every cell has, its construction under a parent or from a row, and the small
// operations that live with the base.
#include "model/cells/DataCell.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellXml.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// A zeroed SYSTEMTIME has year 0, which no real date uses, so the year alone decides.
bool IsUnsetTime(const SYSTEMTIME& t) {
    return t.wYear == 0;
}

} // namespace

CDataCell::CDataCell(I_Db* db, I_TreeItem* parent) : I_DB_TreeItem(db) {
    m_Id = -1;
    m_pParent = parent;
    // Wraps rather than overflows for a sibling near the top of the range.
    m_SortId = parent ? int32_t(uint32_t(parent->GetMaxChildSortId()) + 1000u) : 0;
    SYSTEMTIME now{};
    GetLocalSystemTime(now);
    SetModified(now);
    // The start of program time, so that the first real reading counts as newer in
    // SetLastMeasuredIfNewer.
    m_LastMeasured = MsToSystemTime(0);
    m_IntervalType = g_UserGlobalSettings.RouteIntType;
    m_Interval = g_UserGlobalSettings.RouteIntSize;
    m_ToRoute = g_UserGlobalSettings.ToRoute;
    // An explicit "off": only 2 switches the export on, and a 0 would come back as 2 once the
    // parameter XML is read again.
    m_pParams->StatExport = 1;
}

CDataCell::CDataCell(I_Db* db, const CellRec& row) : I_DB_TreeItem(db) {
    // While this constructor runs, virtual calls stop at this class: an override of LoadFromDbRow
    // in a leaf is not reached and GetDataType answers 0.
    LoadFromDbRow(row);
}

CDataCell::~CDataCell() = default;

bool CDataCell::IsTwoChannel() const {
    // Orbit, centre line, Smax, phase shift, frequency response, filtered orbit, two-probe
    // eccentricity, complex Smax, Smax density and full spectrum.
    switch (GetDataType()) {
    case 5:
    case 12:
    case 17:
    case 18:
    case 22:
    case 27:
    case 28:
    case 34:
    case 42:
    case 50:
        return true;
    default:
        return false;
    }
}

bool CDataCell::GetShortName(QString& out) const {
    out = m_Name;
    return true;
}

bool CDataCell::InsertIntoDb() {
    I_Db* db = GetDb();
    return db && db->AddCell(this);
}

bool CDataCell::DeleteFromDb(I_InfoWnd* progress, double from, double to) {
    if (progress)
        progress->SetInfoValue(from);
    I_Db* db = GetDb();
    // The cell is destroyed by a successful delete: nothing of it is touched afterwards.
    const bool deleted = db && db->DeleteCell(this);
    if (progress)
        progress->SetInfoValue(to);
    // Only locals and parameters are used by now, so this holds whether or not the cell still
    // exists.
    return deleted;
}

bool CDataCell::TestFlagRecursive() {
    if (!IsStored())
        return false;
    // A set flag is believed without asking the database; only a clear one costs a refresh.
    if ((m_DbFlags & 1) != 0)
        return true;
    // Another program may have stored data since the row was read.
    int changed = 0;
    // Not forced, so a check within 2000 ms of the last one is skipped and leaves the answer at
    // false.
    if (!RefreshIfModifiedInDb(changed, 0) || !changed)
        return false;
    return (m_DbFlags & 1) != 0;
}

void CDataCell::LoadFromDbRow(const CellRec& row) {
    m_Id = row.ID;
    m_Name = row.Name;
    m_SortId = row.SortId;
    m_SubType = row.SubType;
    SetModified(SqlTimestampToSystemTime(row.Modified));
    m_LastMeasured = SqlTimestampToSystemTime(row.LastMeasured);
    m_IntervalType = row.IntervalType;
    m_Interval = row.Interval;
    m_ToRoute = row.ToRoute;
    m_RouteEntry = row.RouteEntry;
    m_SeverityId = row.MaxSeverityId;
    m_DbFlags = row.DbFlags;
    m_IgnrInhBands = row.IgnrInhBands;
    ApplyXmlColumnsFromRow(row);
    // During construction the type is not known yet: the leaf takes its record itself.
    const int32_t type = GetDataType();
    // On a finished cell the type is known, so loading a row again also replaces the parameter
    // record.
    if (type != 0)
        TakeParamRecord(type, row.MeasConditions);
}

void CDataCell::FillDbRow(CellRec& row) const {
    row.ID = m_Id;
    row.Name = m_Name;
    // Stays 0 when the cell has no parent or the parent is not a database item.
    row.Parent = 0;
    if (const I_TreeItem* parent = GetParent())
        if (const I_DB_TreeItem* item = parent->AsDbItem())
            row.Parent = item->GetId();
    row.DataType = GetDataType();
    row.SortId = m_SortId;
    row.SubType = m_SubType;
    row.MeasConditions = m_MeasParams;
    row.Modified = SystemTimeToSqlTimestamp(GetModified());
    row.DbFlags = m_DbFlags;
    row.LastMeasured = SystemTimeToSqlTimestamp(m_LastMeasured);
    row.IntervalType = m_IntervalType;
    row.Interval = m_Interval;
    row.ToRoute = m_ToRoute;
    row.RouteEntry = m_RouteEntry;
    row.MaxSeverityId = m_SeverityId;
    row.IgnrInhBands = m_IgnrInhBands;
    FillXmlColumnsOfRow(row);
}

void CDataCell::TakeParamRecord(int32_t dataType, const MeasParamBlock& block) {
    CopyMeasParamRecord(m_MeasParams, block, dataType);
}

bool CDataCell::HasConvertibleUnit() const {
    const k220::PhysicalUnit unit = GetUnit();
    return !k220::IsUnitUndefined(unit) && !k220::IsFreeTextUnit(unit);
}

double CDataCell::GetConfirmTime() const {
    return m_pParams ? m_pParams->ConfirmDtTm : 0.0;
}

double CDataCell::GetConfirmTimeBackup() const {
    return m_pParams ? m_pParams->ConfirmDtTm_Bckp : 0.0;
}

int32_t CDataCell::GetEnableInOnline() const {
    return m_pParams ? m_pParams->EnableInOnline : 0;
}

bool CDataCell::SetEnableInOnline(int32_t enable) {
    if (!m_pParams)
        return false;
    m_pParams->EnableInOnline = enable;
    return true;
}

int32_t CDataCell::GetButtonTrig() const {
    return m_pParams ? m_pParams->ButtonTrig : 1;
}

void CDataCell::SetButtonTrig(int32_t trigger) {
    if (m_pParams)
        m_pParams->ButtonTrig = trigger;
}

bool CDataCell::IsCloudMeasurement() const {
    return CanDescribeMeasurement() && GetCloudExport() == 2;
}

// Not const because it repairs the member: an unset time is replaced once and later calls return
// the same date.
SYSTEMTIME CDataCell::GetLastMeasured() {
    if (IsUnsetTime(m_LastMeasured))
        m_LastMeasured = MsToSystemTime(0);
    return m_LastMeasured;
}

int CDataCell::SetLastMeasuredIfNewer(const SYSTEMTIME& t) {
    // Going through GetLastMeasured turns an unset time into the start of 2000 before comparing. A
    // cell without a time that is offered a reading from 2020 therefore takes it and answers -1;
    // offering the same reading again answers 0.
    const int order = CompareSystemTimes(GetLastMeasured(), t);
    if (order < 0) {
        m_LastMeasured = t;
        return -1;
    }
    return order > 0 ? 1 : 0;
}

bool CDataCell::SetHasData(bool hasData) {
    // Touches bit 0 alone: flags 6 become 7 with data, and 7 become 6 without. The other bits
    // survive.
    const int32_t flags = hasData ? (m_DbFlags | 1) : (m_DbFlags & ~1);
    if (flags == m_DbFlags)
        return true;
    // A row not written keeps the flag it had, so that the next call writes it again.
    const int32_t stored = m_DbFlags;
    // Changed before the save because FillDbRow takes the flags from this member; a row written
    // first would carry the old bit.
    m_DbFlags = flags;
    if (InsertIntoDb())
        return true;
    m_DbFlags = stored;
    return false;
}

bool CDataCell::AppendStaticValues(std::vector<MeasValue>& values) {
    I_Db* db = GetDb();
    return db && db->AppendStatValues(this, values);
}

bool CDataCell::SaveBalancingFile(const SYSTEMTIME& time, const QString& note, int32_t instrument,
                                  int32_t dataFormat, const uint8_t* data, int32_t size) {
    I_Db* db = GetDb();
    // Refusing sizes of 0 and below keeps the casts to size_t below from turning a negative size
    // into a huge allocation and copy.
    if (!db || !data || size <= 0)
        return false;
    BalInfoXml info;
    info.DataFmt = dataFormat;
    info.Instr = instrument;
    info.Note = note;
    CellBinaryRec item;
    item.Id = -1;
    item.DateTime = SystemTimeToSqlTimestamp(time);
    // The item gets its own copy of the bytes, so the caller keeps ownership of its buffer.
    item.Data = std::make_unique<uint8_t[]>(size_t(size));
    std::memcpy(item.Data.get(), data, size_t(size));
    item.Size = size;
    item.XmlInfo = info.ToText();
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    // Raised only after the item is stored, so a failed item save leaves the cell's flags as they
    // were.
    m_DbFlags |= 1;
    InsertIntoDb();
    return true;
}

void CDataCell::ApplyStaticValueSpeed(MeasValue& value, double speedHz, double speedInUnit,
                                      const LimitThresholdSet* thresholds, I_Db* db, bool& changed) {
    SetMeasValueSpeed(value, speedHz);
    // For a speed cell the speed is itself the main value. It has to be replaced before component
    // 0 is read below, or the severity would be judged on the old speed.
    if (IsSpeed())
        SetMeasValueMain(value, speedInUnit);
    double main = 0;
    // DBL_MAX stands for a missing value; such a value keeps its severity, though its speed has
    // already been set.
    if (!GetMeasValueComponent(value, 0, main) || main == DBL_MAX)
        return;
    int32_t levelId = 0;
    SeverityRec level;
    // Evaluated left to right: the level is looked up in the database only when the thresholds
    // gave an id. If any step fails, the value keeps the severity it had.
    if (!db || !LookupThresholdLevel(thresholds, main, levelId) || !db->FindSeverityLevel(levelId, level))
        return;
    // The flag is raised here but never cleared, so one variable can collect the result over a run
    // of values. It reports a new severity only; a changed speed alone does not raise it.
    if (level.Id != value.severity) {
        SetMeasValueSeverity(value, level.Id);
        changed = true;
    }
}

void JoinTexts(QString& target, const QString& text) {
    if (!target.isEmpty())
        target += QStringLiteral(", ");
    target += text;
}

void CollectTreeCells(I_DB_TreeItem* item, std::vector<CDataCell*>* list) {
    if (item && list)
        item->CollectCells(*list);
}

// Asks the database instead of the cell's own m_Modified, which may be older when another program
// wrote the row. A year of 0 counts as no time, and ms is left untouched whenever the answer is
// false.
bool CDataCell::ReadModifiedTime(double& ms) {
    I_Db* db = GetDb();
    SYSTEMTIME modified{};
    if (!db || !db->ReadCellModified(this, modified) || modified.wYear == 0)
        return false;
    ms = SystemTimeToMs(modified);
    return true;
}
