#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BandXml;
class BandsXml;
class CDataCell;
class I_DB_TreeItem;

// Appends copies of the record's bands (the ignored ones only withIgnored) stamped with the
// owner's branch id (-1 for a cell); nothing for a null record.
void CopyBandsOut(const BandsXml* bands, int32_t branchId, std::vector<std::unique_ptr<BandXml>>& out,
                  bool withIgnored);
// Makes the record's bands copies of the non-null bands, stamped with the owner's branch id.
void CopyBandsIn(BandsXml& bands, int32_t branchId, const std::vector<std::unique_ptr<BandXml>>& list);

// The bands in force for an item: the ancestors' bands first (the root's), then the item's,
// less those that an item lists in its ignored-inherited-bands text. 0 for a null item or
// an item that is neither branch nor cell.
int CollectInheritedBands(I_DB_TreeItem* item, std::vector<std::unique_ptr<BandXml>>& list,
                          int includeIgnored, int forAncestor);
// The band with exactly that guid on the item or its nearest ancestor that has it, with that
// item; band and owner must be empty on entry. The items' own bands stay unchanged.
int TakeBandByGuid(I_DB_TreeItem* item, const QString& guid, std::unique_ptr<BandXml>& band,
                   I_DB_TreeItem*& owner);
// inherited is 1 when the band comes from an ancestor of the cell.
int FindCellBand(CDataCell* cell, const QString& guid, std::unique_ptr<BandXml>& band, int& inherited);
// Turns the item's old band rows into XML bands (old band id to new guid in the map), stores
// the item and then deletes the rows; 1 also when there is nothing to convert.
int ConvertCellBands(I_DB_TreeItem* item, std::map<int32_t, QString>* guidMap);
