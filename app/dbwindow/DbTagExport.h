#pragma once

// The tag and structure exports of the database window for online systems (members of
// CDBChild in app/dbwindow/DbTagExport.cpp) and the structure text they write.
#include <QString>

#include <cstdint>
#include <map>

class I_TreeItem;

// Appends one line for the item and each item below it, depth first: the name indented by two
// blanks a level and padded to 15 characters, and for a cell with a standard OPC name its unit,
// address, OPC name and custom OPC name.
void WriteTreeStructureText(QString& text, I_TreeItem* item, int depth,
                            const std::map<int32_t, QString>& standard,
                            const std::map<int32_t, QString>& custom);
