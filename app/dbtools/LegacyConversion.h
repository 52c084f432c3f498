#pragma once

class COrvex_DB;
class CPARVO_MDB_DB;
class I_Db;

// The conversions of old databases into a new database of this program. This version reaches
// the old database only: it reports what it could not do in the conversion log, which it
// opens for the user, and converts no content. The new database stays listed, closed by the
// caller. Both answer whether the content was converted.
bool ConvertLegacyDatabase(COrvex_DB* connector, I_Db* target);
bool ImportParvoDatabase(CPARVO_MDB_DB* connector, I_Db* target);
