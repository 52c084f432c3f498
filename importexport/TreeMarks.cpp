/*
 * Turns named values into mark records at the end of the caller's list; entries already there
 * stay, and nothing is written to a database.
 */
#include "importexport/TreeMarks.h"

#include "core/FormatString.h"

void AppendTreeMarks(const std::vector<NamedValue>& values, const QString& unused, int32_t groupId,
                     std::vector<TreeMarkRec>& marks) {
    (void)unused;
    for (const auto& [value, name] : values) {
        TreeMarkRec mark;
        // Id 0 stands in every new mark, so the records cannot be told apart by it yet.
        mark.Id = 0;
        // The name is an argument of the format, never the format.
        mark.Name = FormatString(u"%s", name);
        mark.Value = value;
        mark.Unit = k220::PhysicalUnit{36, 0, 4, {}, 0};
        mark.IdGroup = groupId;
        mark.Source = 0;
        mark.SourceInfo = 0;
        marks.push_back(mark);
    }
}
