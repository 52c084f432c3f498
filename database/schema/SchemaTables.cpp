/*
 * Defines the database's tables as constant records of a name and an ordered column list, which
 * the back-ends read when they create tables and copy rows. The objects are built at start-up in
 * the order written here, and the two per-cell templates are computed from shared tables, so those
 * shared tables have to stand above them. Two accessors hand out lists over the objects: the fixed
 * tables in creation order, and the additional indexes for finding rows by owner. Both lists hold
 * pointers to the globals, not copies, so a change to a table definition shows up in them without
 * further edits.
 */
#include "database/schema/SchemaTables.h"

namespace {

// Short codes for the column tables below.
constexpr int32_t KEY = COLTYPE_IDENTITY;
constexpr int32_t TXT = COLTYPE_TEXT;
constexpr int32_t INT = COLTYPE_INT;
constexpr int32_t DBL = COLTYPE_DOUBLE;
// Differs from DBL in the code alone: the value is a float, but the database column is a double.
constexpr int32_t FLT = COLTYPE_FLOAT;
constexpr int32_t DTM = COLTYPE_DATETIME;
constexpr int32_t BLB = COLTYPE_BLOB;
// JSON columns are declared as text: the JSON code exists only for bindings.
constexpr int32_t JSN = COLTYPE_TEXT;
// The third value of a column entry. Where it is left out, the default of 0 in t_ColDef applies
// and the column stays out of the table's index.
constexpr int32_t IDX = 1;

// A per-cell template: the shared table's columns without CellId, none of them indexed.
t_TblDef MakeCellTemplate(const char* name, const t_TblDef& shared) {
    // The name is taken over with its "%d" still in place; the cell's id has to be put in before
    // the name can be used in a statement.
    t_TblDef templ{name, {}};
    // The loop variable is a copy on purpose: its index flag is changed below, while the shared
    // table is const and keeps its own flags.
    for (t_ColDef c : shared.cols) {
        // The table's name already carries the cell's id, so a column repeating it is left out.
        // The match is exact and case-sensitive: a shared table that named its owner column
        // differently would keep it in the template.
        if (c.name == QLatin1String("CellId"))
            continue;
        // Clears the flag of ID as well, so HasIndexedColumns() returns false for a template
        // although it returns true for the shared table it came from.
        c.indexed = 0;
        templ.cols.push_back(c);
    }
    // The remaining columns keep their order. From the 9 columns of Tbl_Cell_Stats come 8, and
    // from the 23 of Tbl_Cell_Dyns come 22.
    return templ;
}

} // namespace

// A const object at namespace scope is local to its file by default. The extern declarations in
// the included header give this one and the tables below external linkage, so a new table needs
// its declaration there too.
const QString PARTITION_NAME_INFIX = QStringLiteral("_part_");

// Stands first in GetFixedSchemaTables, so it comes first in creation order. It has no owner
// column and therefore no entry in GetOwnerIndexes.
const t_TblDef Tbl_Info{"Tbl_Info",
                        {
                            {"ID", KEY, IDX},
                            {"Version", INT},
                            {"Orvex_Version", INT},
                            {"Route_Format", INT},
                            {"OnlineLock", TXT},
                            {"XmlInfo", TXT},
                        }};

// Parent carries no index flag here, yet children are looked up by it. GetOwnerIndexes supplies a
// separate index on Parent for that.
const t_TblDef Tbl_Tree{"Tbl_Tree",
                        {
                            {"ID", KEY, IDX},
                            {"Name", TXT},
                            {"Parent", INT},
                            {"SortId", INT},
                            {"Type", INT},
                            {"Speed_Hz", DBL},
                            {"Speed_Factor", DBL},
                            {"Tacho_Factor", DBL},
                            {"Stopped", INT},
                            {"IcoId", INT},
                            {"Labels", TXT},
                            {"Bands", TXT},
                            {"IgnrInhBands", TXT},
                            {"Groups", TXT},
                            {"XmlParams", TXT},
                            {"Modified", DTM},
                        }};

// TreeId names the owning tree item. Its flag puts it in the table's index behind ID, which does
// not help a search by owner; the entry in GetOwnerIndexes does.
const t_TblDef Tbl_TreeNotes{"Tbl_TreeNotes",
                             {
                                 {"ID", KEY, IDX},
                                 {"TreeId", INT, IDX},
                                 {"Time", DTM},
                                 {"ConfirmTime", DTM},
                                 {"Text", TXT},
                                 {"Type", INT},
                                 {"Confirm", INT},
                                 {"XmlData", TXT},
                             }};

// Owned through TreeId like the notes. Unit is a blob, not text, so it has to be bound with the
// blob code and a byte size.
const t_TblDef Tbl_TreeMarks{"Tbl_TreeMarks",
                             {
                                 {"ID", KEY, IDX},
                                 {"TreeId", INT, IDX},
                                 {"Name", TXT},
                                 {"Value", DBL},
                                 {"Unit", BLB},
                                 {"IdGroup", INT},
                                 {"Source", INT},
                                 {"SourceInfo", INT},
                             }};

// The sensors set on a tree item's channels. SensorId refers to a row of Tbl_Sensors, and 0 means
// none: DeleteSensor writes 0 here when the catalogue row goes. TreePos comes before TreeId, so
// code that relies on column positions must not expect the owner in second place.
const t_TblDef Tbl_Tree_Sensors{"Tbl_Tree_Sensors",
                                {
                                    {"ID", KEY, IDX},
                                    {"TreePos", INT},
                                    {"TreeId", INT, IDX},
                                    {"Channel", INT},
                                    {"SensorId", INT},
                                    {"Type", INT},
                                    {"K", DBL},
                                    {"Q", DBL},
                                    {"Unit", BLB},
                                    {"Powering", INT},
                                    {"Input", INT},
                                    {"Pos", TXT},
                                    {"Angle", DBL},
                                    {"Settling", INT},
                                    {"JParams", JSN},
                                }};

// Has the columns of Tbl_Bearings in the same order, with TreeId added after ID. A column added to
// one of the two has to be added to the other if rows are to stay copyable between them.
const t_TblDef Tbl_Tree_Bearings{"Tbl_Tree_Bearings",
                                 {
                                     {"ID", KEY, IDX},
                                     {"TreeId", INT, IDX},
                                     {"Name", TXT},
                                     {"NB", DBL},
                                     {"BD", DBL},
                                     {"PD", DBL},
                                     {"CA", DBL},
                                     {"FTF", DBL},
                                     {"BSF", DBL},
                                     {"BPFO", DBL},
                                     {"BPFI", DBL},
                                     {"Ver", INT},
                                     {"Fixed", INT},
                                 }};

// XmlData holds the selection's items as XML text, written by SaveTreeSelection. The table has no
// owner column and is read as a whole, sorted by name.
const t_TblDef Tbl_TreeSel{"Tbl_TreeSel",
                           {
                               {"ID", KEY, IDX},
                               {"Name", TXT},
                               {"XmlData", TXT},
                           }};

// Params is declared as text but is bound as an XML object, in both ReadTreeFilters and
// SaveTreeFilter.
const t_TblDef Tbl_TreeFilter{"Tbl_TreeFilter",
                              {
                                  {"ID", KEY, IDX},
                                  {"Name", TXT},
                                  {"Params", TXT},
                              }};

// Has 23 columns, which is exactly MAX_TABLE_COLUMNS. One more column here needs that limit raised
// first, since a row copy and a statement bind no more values than that. Parent is unflagged and
// gets its index from GetOwnerIndexes, as in Tbl_Tree.
const t_TblDef Tbl_Cell{"Tbl_Cell",
                        {
                            {"ID", KEY, IDX},
                            {"Name", TXT},
                            {"Parent", INT},
                            {"SortId", INT},
                            {"DataType", INT},
                            {"SubType", INT},
                            {"MeasConditions", BLB},
                            {"Modified", DTM},
                            {"DbFlags", INT},
                            {"LastMeasured", DTM},
                            {"IntervalType", INT},
                            {"Interval", INT},
                            {"ToRoute", INT},
                            {"RouteEntry", INT},
                            {"MaxSeverityId", INT},
                            {"GraphView", TXT},
                            {"Labels", TXT},
                            {"Bands", TXT},
                            {"Limits", TXT},
                            {"IgnrInhBands", TXT},
                            {"XmlParams", TXT},
                            {"Ref", BLB},
                            {"LastValSeverityId", INT},
                        }};

// A state is a named range from ValMin to ValMax that belongs to the cell in CellId.
const t_TblDef Tbl_CellStates{"Tbl_CellStates",
                              {
                                  {"ID", KEY, IDX},
                                  {"CellId", INT, IDX},
                                  {"Name", TXT},
                                  {"ValMin", DBL},
                                  {"ValMax", DBL},
                              }};

// CellId holds the id of a cell or of a branch, and IsBranch tells which: 1 for a branch, 0
// otherwise. Cell 7 and branch 7 can both have bands here, so a statement that selects by CellId
// alone mixes the two.
const t_TblDef Tbl_CellBands{"Tbl_CellBands",
                             {
                                 {"ID", KEY, IDX},
                                 {"CellId", INT, IDX},
                                 {"Name", TXT},
                                 {"EvalType", INT},
                                 {"FMin", DBL},
                                 {"FMax", DBL},
                                 {"UnitType", INT},
                                 {"IsBranch", INT},
                             }};

// A shorter layout than Tbl_TreeNotes: it has no type, no confirmation and no XML column, so the
// two kinds of note cannot share one column list.
const t_TblDef Tbl_CellNotes{"Tbl_CellNotes",
                             {
                                 {"ID", KEY, IDX},
                                 {"CellId", INT, IDX},
                                 {"Time", DTM},
                                 {"Text", TXT},
                             }};

// XmlParams is read and written on its own, by row id, in ReadSubTypeXmlParams and
// WriteSubTypeXmlParams; Name and Data are left alone there.
const t_TblDef Tbl_SubTypes{"Tbl_SubTypes",
                            {
                                {"ID", KEY, IDX},
                                {"Name", TXT},
                                {"Data", BLB},
                                {"XmlParams", TXT},
                            }};

// Three reference columns are flagged, but the owner lookup uses two of them: IDDataCell first,
// then IDData. It can therefore serve a search for a cell's marks as well as one for a single data
// row of that cell.
const t_TblDef Tbl_GraphMarks{"Tbl_GraphMarks",
                              {
                                  {"ID", KEY, IDX},
                                  {"IDGraph", INT, IDX},
                                  {"IDData", INT, IDX},
                                  {"IDDataCell", INT, IDX},
                                  {"IDUnitType", INT},
                                  {"TextPosX", DBL},
                                  {"TextPosY", DBL},
                                  {"Text", TXT},
                                  {"ValueX", DBL},
                                  {"ValueY", DBL},
                                  {"OldType", INT},
                                  {"ShowLine", INT},
                              }};

// The owner column is DataCellId, not CellId. LimitGType sorts a cell's groups into types, and
// ReadCellLimitGroups can filter by it. The order here differs from the column list in
// SaveLimitGroup, so the two must not be paired by position.
const t_TblDef Tbl_LimitGroups{
    "Tbl_LimitGroups",
    {
        {"ID", KEY, IDX},     {"Name", TXT},        {"DataCellId", INT, IDX}, {"BandId", INT, IDX},
        {"StateId", INT},     {"ConversType", INT}, {"UnitId", BLB},          {"OneLastValId", DBL},
        {"LastValCnt", INT},  {"DetectType", INT},  {"L3Val", DBL},           {"L2Val", DBL},
        {"L1Val", DBL},       {"H1Val", DBL},       {"H2Val", DBL},           {"H3Val", DBL},
        {"LimitsValid", BLB}, {"ChangeType", INT},  {"LimitGType", INT},      {"LimitDetectTp", INT},
    }};

// Rows belong to a limit group through LimitGroupId. AlertType holds the ID of a Tbl_Severity row,
// which ReadLimitLevels joins to sort the levels.
const t_TblDef Tbl_LimitLevels{"Tbl_LimitLevels",
                               {
                                   {"ID", KEY, IDX},
                                   {"LimitGroupId", INT, IDX},
                                   {"AlertType", INT},
                                   {"L3DownEnable", INT},
                                   {"L3ToL2", INT},
                                   {"L2ToL1", INT},
                                   {"L1ToH1", INT},
                                   {"H1ToH2", INT},
                                   {"H2ToH3", INT},
                                   {"H3Up", INT},
                               }};

// Eight of the nine columns are flagged; Data, the blob, is the exception. The flags hold for this
// shared layout alone, as the template made from it drops them.
const t_TblDef Tbl_Cell_Stats{"Tbl_Cell_Stats",
                              {
                                  {"ID", KEY, IDX},
                                  {"CellId", INT, IDX},
                                  {"TimeFrom", DTM, IDX},
                                  {"TimeTo", DTM, IDX},
                                  {"Data", BLB},
                                  {"Size", INT, IDX},
                                  {"Count", INT, IDX},
                                  {"CRC", INT, IDX},
                                  {"Flags", INT, IDX},
                              }};

// Uses 23 columns, the full MAX_TABLE_COLUMNS, so it has no room for another one unless that limit
// grows. Min1 to DC_B are float values in double columns. Time is not flagged, unlike the time
// columns of Tbl_Cell_Stats and Tbl_Cell_Bin.
const t_TblDef Tbl_Cell_Dyns{
    "Tbl_Cell_Dyns",
    {
        {"ID", KEY, IDX},   {"CellId", INT, IDX}, {"Time", DTM},       {"Data", BLB},
        {"Size", INT, IDX}, {"DataLength", INT},  {"DataStep", DBL},   {"Min1", FLT},
        {"Min2", FLT},      {"Max1", FLT},        {"Max2", FLT},       {"DC_A", FLT},
        {"DC_B", FLT},      {"Avg", INT},         {"FFTWindow", INT},  {"Speed_Hz", DBL},
        {"Type", INT},      {"Flags", INT},       {"Instrument", INT}, {"MaxSeverityId", INT},
        {"Labels", TXT},    {"Families", TXT},    {"XmlParams", TXT},
    }};

// These two definitions copy the column lists of the tables above while the program starts.
// Objects in one source file are built from top to bottom, so moving them above Tbl_Cell_Stats or
// Tbl_Cell_Dyns would make them read a table that is not built yet.
const t_TblDef Tbl_Cell_Stat_Template = MakeCellTemplate("Tbl_Cell_Stat_%d", Tbl_Cell_Stats);
const t_TblDef Tbl_Cell_Dyn_Template = MakeCellTemplate("Tbl_Cell_Dyn_%d", Tbl_Cell_Dyns);

// The time column is called DateTime here, but Time in Tbl_Records and Tbl_Cell_Dyns, so a
// statement shared between these tables needs the name as a parameter.
const t_TblDef Tbl_Cell_Bin{"Tbl_Cell_Bin",
                            {
                                {"ID", KEY, IDX},
                                {"CellId", INT, IDX},
                                {"DateTime", DTM, IDX},
                                {"Data", BLB},
                                {"XmlInfo", TXT},
                            }};

// One row carries four separate blobs: Data, Header, Preview and Tail. Being separate columns,
// they can be selected one at a time, for example Preview without Data.
const t_TblDef Tbl_Records{"Tbl_Records",
                           {
                               {"ID", KEY, IDX},
                               {"CellId", INT, IDX},
                               {"Time", DTM},
                               {"Note", TXT},
                               {"Data", BLB},
                               {"Header", BLB},
                               {"Preview", BLB},
                               {"Tail", BLB},
                               {"Instrument", INT},
                           }};

// Has no CellId or other owner column: an image is found by its own ID, so the table does not
// appear in GetOwnerIndexes.
const t_TblDef Tbl_Images{"Tbl_Images",
                          {
                              {"ID", KEY, IDX},
                              {"Name", TXT},
                              {"Type", INT},
                              {"SubType", INT},
                              {"Note", TXT},
                              {"ImgHeader", BLB},
                              {"ImgData", BLB},
                          }};

// Keeps the time twice, as Time and as Time_UTC, so code that writes a row has both to fill. Unit
// is plain text here, where Tbl_Sensors and Tbl_TreeMarks hold a blob.
const t_TblDef Tbl_StaticData_Readable{"Tbl_StaticData_Readable",
                                       {
                                           {"ID", KEY, IDX},
                                           {"CellId", INT, IDX},
                                           {"Time", DTM},
                                           {"Time_UTC", DTM},
                                           {"Unit", TXT},
                                           {"Value1", DBL},
                                           {"Value2", DBL},
                                           {"Speed", DBL},
                                           {"Severity", INT},
                                       }};

// ID and Severity are different things: Tbl_LimitLevels refers to a row by ID, while the Severity
// column gives its rank in a sort.
const t_TblDef Tbl_Severity{"Tbl_Severity",
                            {
                                {"ID", KEY, IDX},
                                {"Name", TXT},
                                {"Color", INT},
                                {"Severity", INT},
                            }};

const t_TblDef Tbl_AlertNames{"Tbl_AlertNames",
                              {
                                  {"ID", KEY, IDX},
                                  {"Name", TXT},
                                  {"Color", INT},
                              }};

// The sensor catalogue. It has three pairs of K and Q values, where a channel row in
// Tbl_Tree_Sensors has one. JParams is created as a text column, like its counterpart there.
const t_TblDef Tbl_Sensors{"Tbl_Sensors",
                           {
                               {"ID", KEY, IDX},
                               {"Name", TXT},
                               {"Type", INT},
                               {"Dimension", INT},
                               {"K", DBL},
                               {"K2", DBL},
                               {"K3", DBL},
                               {"Q", DBL},
                               {"Q2", DBL},
                               {"Q3", DBL},
                               {"Unit", BLB},
                               {"Powering", INT},
                               {"Input", INT},
                               {"Settling", INT},
                               {"JParams", JSN},
                           }};

// The bearing catalogue; Tbl_Tree_Bearings repeats its columns for bearings attached to a tree
// item.
const t_TblDef Tbl_Bearings{"Tbl_Bearings",
                            {
                                {"ID", KEY, IDX},
                                {"Name", TXT},
                                {"NB", DBL},
                                {"BD", DBL},
                                {"PD", DBL},
                                {"CA", DBL},
                                {"FTF", DBL},
                                {"BSF", DBL},
                                {"BPFO", DBL},
                                {"BPFI", DBL},
                                {"Ver", INT},
                                {"Fixed", INT},
                            }};

// CellList is a blob of 4 bytes for each cell and CellCount is their number, so the two have to
// agree: 3 cells make 12 bytes. SaveRoute writes both from one clamped count.
const t_TblDef Tbl_Routes{"Tbl_Routes",
                          {
                              {"ID", KEY, IDX},
                              {"Name", TXT},
                              {"Guid", TXT},
                              {"CellCount", INT},
                              {"CellList", BLB},
                              {"Params", TXT},
                          }};

// Params holds the template's XML text, as SaveTabTemplate writes it.
const t_TblDef Tbl_TabTempl{"Tbl_TabTempl",
                            {
                                {"ID", KEY, IDX},
                                {"Name", TXT},
                                {"Params", TXT},
                            }};

const t_TblDef Tbl_OnlineUnits{"Tbl_OnlineUnits",
                               {
                                   {"ID", KEY, IDX},
                                   {"Params", TXT},
                               }};

// ChangeTime and ViewOnly are part of the table's index, but behind ID.
const t_TblDef Tbl_Vigilo{"Tbl_Vigilo",
                          {
                              {"ID", KEY, IDX},
                              {"ChangeTime", DTM, IDX},
                              {"ViewOnly", INT, IDX},
                              {"StatInterval", INT},
                              {"DynInterval", INT},
                          }};

// Names need not be unique as far as this definition goes, so ReadUserFailures adds ID as a second
// sort key.
const t_TblDef Tbl_User_Failure{"Tbl_User_Failure",
                                {
                                    {"ID", KEY, IDX},
                                    {"Name", TXT},
                                    {"XmlInfo", TXT},
                                }};

// A table defined above but not listed here is not among the fixed tables. The per-cell templates
// have to stay out, because their names still contain "%d" and would not name a real table.
const std::vector<const t_TblDef*>& GetFixedSchemaTables() {
    // Built on the first call and shared by later ones. Taking the addresses is possible at any
    // time, but the tables behind them are complete only once this file's globals are built, so a
    // global's constructor in another file should not call this.
    static const std::vector<const t_TblDef*> tables{
        &Tbl_Info,          &Tbl_Tree,       &Tbl_TreeNotes,  &Tbl_TreeMarks,   &Tbl_Tree_Sensors,
        &Tbl_Tree_Bearings, &Tbl_Cell,       &Tbl_CellStates, &Tbl_CellBands,   &Tbl_CellNotes,
        &Tbl_SubTypes,      &Tbl_GraphMarks, &Tbl_Severity,   &Tbl_Routes,      &Tbl_Cell_Stats,
        &Tbl_Cell_Dyns,     &Tbl_Sensors,    &Tbl_Bearings,   &Tbl_LimitGroups, &Tbl_LimitLevels,
        &Tbl_TabTempl,      &Tbl_AlertNames, &Tbl_Images,     &Tbl_Records,     &Tbl_Cell_Bin,
        &Tbl_OnlineUnits,   &Tbl_Vigilo,     &Tbl_TreeSel,    &Tbl_TreeFilter,  &Tbl_StaticData_Readable,
        &Tbl_User_Failure};
    return tables;
}

// Gives the indexes that start with the owner column. The index name ends in that column in lower
// case, for example "cellid" for Tbl_Cell_Dyns and "iddatacell" for Tbl_GraphMarks, where the
// second column does not show in the name.
const std::vector<t_OwnerIndex>& GetOwnerIndexes() {
    // The order matters for the first entry, which has to stay Tbl_Cell_Dyns. A new table whose
    // rows belong to an owner needs an entry here, even if its owner column is flagged in the
    // definition.
    static const std::vector<t_OwnerIndex> indexes{
        {&Tbl_Cell_Dyns, {"CellId"}},
        {&Tbl_Tree, {"Parent"}},
        {&Tbl_Cell, {"Parent"}},
        {&Tbl_TreeNotes, {"TreeId"}},
        {&Tbl_TreeMarks, {"TreeId"}},
        {&Tbl_Tree_Sensors, {"TreeId"}},
        {&Tbl_Tree_Bearings, {"TreeId"}},
        {&Tbl_CellStates, {"CellId"}},
        {&Tbl_CellBands, {"CellId"}},
        {&Tbl_CellNotes, {"CellId"}},
        {&Tbl_GraphMarks, {"IDDataCell", "IDData"}},
        {&Tbl_LimitGroups, {"DataCellId"}},
        {&Tbl_LimitLevels, {"LimitGroupId"}},
        {&Tbl_Cell_Stats, {"CellId"}},
        {&Tbl_Records, {"CellId"}},
        {&Tbl_Cell_Bin, {"CellId"}},
        {&Tbl_StaticData_Readable, {"CellId"}},
    };
    return indexes;
}
