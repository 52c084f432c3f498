#include "database/schema/ColumnTypeNames.h"

#include "database/schema/TblDef.h"

QString ColumnTypeNames::Of(int colType) const {
    switch (colType) {
    case COLTYPE_IDENTITY:
        return QString::fromUtf16(identity);
    case COLTYPE_TEXT:
    case COLTYPE_XML:
    case COLTYPE_JSON:
        return QString::fromUtf16(text);
    case COLTYPE_INT:
        return QString::fromUtf16(integer);
    case COLTYPE_DOUBLE:
    case COLTYPE_FLOAT:
        return QString::fromUtf16(real);
    case COLTYPE_DATETIME:
        return QString::fromUtf16(datetime);
    case COLTYPE_BLOB:
        return QString::fromUtf16(blob);
    default:
        return QString();
    }
}
