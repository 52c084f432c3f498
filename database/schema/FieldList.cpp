#include "database/schema/FieldList.h"

#include <cstdlib>

bool GetKeyFieldName(const std::vector<t_ColDef>& fields, QString& name) {
    for (const t_ColDef& c : fields) {
        if (c.type == COLTYPE_IDENTITY) {
            name = c.name;
            return true;
        }
    }
    return false;
}

bool GetKeyFieldName(const t_TblDef& table, QString& name) {
    return GetKeyFieldName(table.cols, name);
}

void* AllocFieldStorage(size_t bytes) {
    return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void ClearFieldValueList(std::vector<t_ColDef>& fields) {
    for (t_ColDef& c : fields) {
        if (!c.value)
            continue;
        if (c.type == COLTYPE_TEXT || c.type == COLTYPE_XML || c.type == COLTYPE_JSON)
            delete static_cast<QString*>(c.value);
        else
            std::free(c.value);
        c.value = nullptr;
    }
    fields.clear();
}
