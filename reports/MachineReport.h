#pragma once

#include <QString>

class CBranch;
class I_TreeItem;

// The channel sensors' direction labels of a point joined by ", "; false for an item that is
// no measuring point.
bool GetDirectionText(I_TreeItem* item, QString& text);
// count characters from A-Z, a-z and 0-9.
QString MakeRandomText(int count);
