// The drawing of the tree's rows: icon, severity circle, marker icons, name with its
// bracketed information, and the row heights.
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "app/tree/TreeFilter.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "controls/GraphStyleSet.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrAdditionalInfo.h"
#include "database/DbRecords.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/CellSelection.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

// Paints one tree row from left to right and can give the same row's width and height without
// painting it. PaintRowContent and GetRowContentWidth use the same helpers for icon, severity,
// markers and text, so a piece added to one has to be added to the other with the same width. The
// drawing helpers take the rectangle by reference and move its left edge past what they drew, so
// the next piece follows on. Pictures, marker icons and text widths are kept in members on first
// use, and the image pointers handed out belong to those caches.
constexpr int kMarkerDue = 651;
constexpr int kMarkerRoute = 669;
constexpr int kMarkerBearing = 670;
constexpr int kMarkerReport = 771;
constexpr int kMarkerBumpTest = 836;

// Pixels of exactly (255, 0, 255) become transparent.
QImage WithMagentaTransparent(const QImage& source) {
    // The pixel loop reads scan lines as QRgb, which needs a 32-bit format with unpremultiplied
    // alpha.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only opaque magenta is a key colour: 0xFFFF00FF becomes 0, while a half-transparent
            // magenta pixel stays as it is.
            if ((line[x] & 0xFFFFFF) == 0xFF00FF && qAlpha(line[x]) == 255)
                line[x] = 0;
        }
    }
    return image;
}

// One non-empty "brgs" array on either side of one stage is enough, and the search stops there.
bool GearboxListsBearings(const CBranch* branch) {
    const XmlTreeParams* params = branch->GetParams();
    if (!params || !params->Gearbox)
        return false;
    const auto& stages = params->Gearbox->Stages;
    for (int i = 0; i < stages.GetCount(); ++i) {
        const XmlGearboxStage& stage = *stages.GetAt(i);
        for (const Json::Value* list : {&stage.B_In, &stage.B_Out}) {
            // isObject has to come first, because JsonCpp's isMember fails on a value that is
            // neither an object nor null.
            if (list->isObject() && list->isMember("brgs") && (*list)["brgs"].isArray() &&
                !(*list)["brgs"].empty())
                return true;
        }
    }
    return false;
}

// A failed read counts as having no bearings.
bool HasOwnBearings(CBranch* branch) {
    std::vector<BearingRec> bearings;
    return branch->GetBearings(bearings) && !bearings.empty();
}

// Strips the whole run of commas and spaces at the end, so the builders can add a separator after
// every part: "A, B, " becomes "A, B".
void RemoveTrailingSeparators(QString& text) {
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
}

// The channel number of a found sensor: its own plus 1 on the point, else the point's own
// record at the position plus 1.
int ChannelNumber(CBranch* point, I_TreeItem* foundOn, const ChannelSensorRec& found, int position) {
    // Stored channels count from 0 and shown ones from 1, which leaves 0 free to mean that the
    // point has no record of its own.
    if (foundOn == point)
        return found.Channel + 1;
    ChannelSensorRec own;
    return point->GetChannelSensor(position, own) ? own.Channel + 1 : 0;
}

} // namespace

// Several types share one icon: 7 and 8 both give 493. A type from 1 to 50 that the table does not
// list, such as 11, gets the trend icon 495, and a type outside that range, such as 51, gets 0
// with the suffix left untouched. The suffix pointer may be null.
int CDBTree::CellTypeIconResource(int32_t type, QString* suffix) {
    struct Entry {
        std::initializer_list<int> types;
        int resource;
        const char* suffix;
    };
    static const Entry table[] = {
        {{7, 8, 29, 30, 36, 37, 38, 45, 47, 49, 50}, 493, "_SPEC"},
        {{9, 10}, 494, "_TIME"},
        {{12}, 491, "_ORBIT"},
        {{13, 35, 39, 40, 41, 42, 43}, 492, "_ORDA"},
        {{14}, 558, "_APS"},
        {{15, 44}, 545, "_VORNIC"},
        {{16}, 549, "_RECORD"},
        {{17}, 556, "_CENTLN"},
        {{18}, 559, "_PSHIFT"},
        {{19, 31}, 490, "_IMAGE"},
        {{21}, 592, "_BALANCING"},
        {{22}, 603, "_FRESP"},
        {{23}, 610, "_DELVAN"},
        {{24}, 627, "_IRTEMP"},
        {{25}, 643, "_TXT"},
        {{26}, 660, "_ULTRASOUND"},
        {{27}, 659, "_FO"},
        {{32}, 693, "_IMAGE"},
    };
    // This has to stay ahead of the table search, or an unknown type would fall through to the
    // trend icon.
    if (type < 1 || type > 50)
        return 0;
    for (const Entry& e : table) {
        if (std::find(e.types.begin(), e.types.end(), type) != e.types.end()) {
            if (suffix)
                *suffix = QString::fromLatin1(e.suffix);
            return e.resource;
        }
    }
    if (suffix)
        *suffix = QStringLiteral("_TREND");
    return 495;
}

bool CDBTree::IsRouteCapable(const CDataCell* cell) {
    // The kinds the cell dialog gives a route page.
    return cell && CanBeOnRoute(*cell);
}

// Only the exact value 1 means membership; other non-zero values do not count.
bool CDBTree::IsRouteMember(const CDataCell* cell) {
    return cell && cell->GetToRoute() == 1;
}

// A cell answers for itself. Any other item is due as soon as one route-capable cell in its cached
// list is due, so the mark shows on the branch as well. The item must not be null.
bool CDBTree::IsDueBelow(I_DB_TreeItem* item) {
    if (auto* cell = dynamic_cast<CDataCell*>(item))
        return IsRouteCapable(cell) && cell->IsMeasurementDue();
    std::vector<CDataCell*> cells;
    item->GetCellsCached(cells);
    for (CDataCell* cell : cells) {
        if (IsRouteCapable(cell) && cell->IsMeasurementDue())
            return true;
    }
    return false;
}

// --- Icons ---

const QImage* CDBTree::GetItemIcon(I_TreeItem* item) {
    // With icons switched off the callers see the same null as for an item without a picture, so
    // neither width nor height reserves room for one.
    if (!g_UserGlobalSettings.DisplayTreeIcons || !item)
        return nullptr;
    // Cells are also database items, so they have to be caught here before the branch lookup by
    // icon id.
    if (auto* cell = dynamic_cast<CDataCell*>(item))
        return GetCellTypeIcon(cell->GetDataType());
    if (auto* db = item->AsDbItem())
        return GetBranchIcon(db->GetIconId());
    return nullptr;
}

const QImage* CDBTree::GetCellTypeIcon(int32_t dataType) {
    QString suffix;
    const int resource = CellTypeIconResource(dataType, &suffix);
    if (resource == 0)
        return nullptr;
    // Cell icons are keyed by their resource number, pictures by their positive image id.
    const int64_t key = -int64_t(resource);
    // The key is the resource and not the data type, so types 7 and 8 share the one picture under
    // -493.
    if (auto it = m_ItemPictures.find(key); it != m_ItemPictures.end())
        return it->second.get();
    std::unique_ptr<QImage> bitmap;
    // Nothing is stored after a failed load, so the next request tries again.
    if (!LoadBitmapFromResource(resource, QStringLiteral("PNG"), bitmap))
        return nullptr;
    auto record = std::make_unique<tImage>();
    record->Id = -1;
    record->Name = QStringLiteral("RESOURCE_CELL_ICON") + suffix;
    record->Type = resource;
    m_ItemIcons.push_back(std::move(record));
    // The map holds the image through a unique_ptr, so the returned pointer stays good when later
    // insertions rearrange the map.
    auto& picture = m_ItemPictures[key];
    picture = std::make_unique<QImage>(WithMagentaTransparent(*bitmap));
    return picture.get();
}

const QImage* CDBTree::GetBranchIcon(int32_t imageId) {
    // Ids of zero and below mean no picture; they also must not reach the map, where negative keys
    // belong to the cell icons.
    if (imageId <= 0)
        return nullptr;
    if (auto it = m_ItemPictures.find(imageId); it != m_ItemPictures.end())
        return it->second.get();
    I_Db* db = GetDb();
    if (!db)
        return nullptr;
    auto record = std::make_unique<tImage>();
    // Counts attempts to read from the database, failed ones included; pictures found in the cache
    // are not counted.
    ++m_nBranchPicturesRead;
    if (!db->LoadImage(imageId, record.get()))
        return nullptr;
    // Bytes that Qt cannot decode give a null image, which is not cached.
    QImage image = QImage::fromData(record->Bytes);
    if (image.isNull())
        return nullptr;
    const int limit = g_UserGlobalSettings.MaxTreeIcoSize;
    const int larger = std::max(image.width(), image.height());
    // Pictures are only ever shrunk, and a limit of 0 or less turns this off. With a limit of 32,
    // a 64 by 48 picture gets the scale 0.5 and becomes 32 by 24. The cache keeps the scaled
    // picture, so one already stored does not follow a later change of the limit.
    if (limit > 0 && larger > limit) {
        const double scale = double(limit) / larger;
        image =
            image.scaled(int(std::lround(image.width() * scale)), int(std::lround(image.height() * scale)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_ItemIcons.push_back(std::move(record));
    auto& picture = m_ItemPictures[imageId];
    picture = std::make_unique<QImage>(WithMagentaTransparent(image));
    return picture.get();
}

// --- Drawing ---

void CDBTree::DrawItemIcon(Dc& dc, RECT& rect, I_TreeItem* item) {
    const QImage* icon = GetItemIcon(item);
    if (!icon)
        return;
    // Centres the icon on the row: for a row from 100 to 120 and an icon 16 high, the top is 110 -
    // 8 = 102.
    const int top = (rect.top + rect.bottom) / 2 - icon->height() / 2;
    dc.Painter().drawImage(rect.left, top, *icon);
    // The gap of 4 pixels is counted again in GetRowContentWidth, and the two must agree.
    rect.left += icon->width() + 4;
}

// The colour is meaningful only when this returns true; without a severity id or a database there
// is no mark.
bool CDBTree::GetSeverityColor(I_DB_TreeItem* item, int32_t& color) {
    const int32_t id = item->GetSeverityId();
    I_Db* db = GetDb();
    return id > 0 && db && db->GetSeverityColor(id, color);
}

void CDBTree::DrawSeverityMark(Dc& dc, RECT& rect, I_DB_TreeItem* item) {
    int32_t color = 0;
    if (!GetSeverityColor(item, color))
        return;
    // The space below the circle, half of what a 10 pixel circle leaves, rounded up. A row 20 high
    // leaves 5 above and 5 below; one of 21 gives floor(5.5 + 0.5) = 6 below and 5 above.
    const int c = int(std::floor((rect.bottom - rect.top - 10) / 2.0 + 0.5));
    const int bottom = rect.bottom - c;
    const QRect box(rect.left, bottom - 10, 10, 10);
    // Advances by the constant that GetRowContentWidth adds, not by the circle's own 10 pixels.
    rect.left = box.left() + kSeverityMarkWidth;
    QPainter& p = dc.Painter();
    // Keeps the pen, brush and antialiasing from reaching the markers and text drawn after the
    // circle.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ColorFromRef(COLORREF(color)));
    // The pen is centred on the outline, so half a pixel is taken off each side to keep the 1
    // pixel line inside the box.
    p.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// Unlike the item pictures, a resource that fails to load is remembered as null and not tried
// again, so callers have to check the result.
const QImage* CDBTree::GetMarkerIcon(int resource) {
    auto it = m_MarkerIcons.find(resource);
    if (it == m_MarkerIcons.end()) {
        std::unique_ptr<QImage> bitmap;
        if (LoadBitmapFromResource(resource, QStringLiteral("PNG"), bitmap))
            *bitmap = WithMagentaTransparent(*bitmap);
        it = m_MarkerIcons.emplace(resource, std::move(bitmap)).first;
    }
    return it->second.get();
}

// Fills the array in drawing order and returns how many entries are set; the rest stay
// uninitialised. The array's bound is not checked here, so kMaxMarkers has to cover the up to four
// markers that the branch tests can add, and grow with any new one.
int CDBTree::GetMarkerIcons(I_DB_TreeItem* item, int (&resources)[kMaxMarkers]) {
    auto* cell = dynamic_cast<CDataCell*>(item);
    auto* branch = dynamic_cast<CBranch*>(item);
    int count = 0;
    const bool due = IsDueBelow(item);
    if (due)
        resources[count++] = kMarkerDue;
    // The due marker takes the place of the route marker, so a cell shows at most one of them.
    if (cell && !due && IsRouteCapable(cell) && IsRouteMember(cell))
        resources[count++] = kMarkerRoute;
    if (!branch)
        return count;
    // The gearbox counts here but not in the bracketed text, so a branch whose bearings are listed
    // only there has the marker without the words.
    if (HasOwnBearings(branch) || GearboxListsBearings(branch))
        resources[count++] = kMarkerBearing;
    if (branch->IsMachine() && branch->HasMachineReportJson())
        resources[count++] = kMarkerReport;
    if (branch->IsMeasPoint() && branch->IsBumpTestPoint())
        resources[count++] = kMarkerBumpTest;
    return count;
}

void CDBTree::DrawMarkerIcons(Dc& dc, RECT& rect, I_DB_TreeItem* item) {
    int resources[kMaxMarkers];
    const int count = GetMarkerIcons(item, resources);
    for (int i = 0; i < count; ++i) {
        const QImage* icon = GetMarkerIcon(resources[i]);
        if (!icon)
            continue;
        // Sits one pixel lower than the item icon: for a row from 100 to 120 and an icon 16 high,
        // the top is 100 + 1 + 10 - 8 = 103.
        const int top = rect.top + 1 + (rect.bottom - rect.top) / 2 - icon->height() / 2;
        dc.Painter().drawImage(rect.left, top, *icon);
        rect.left += icon->width() + 4;
    }
}

// The builders start their text with a space, so it is appended to the name directly. Items of
// other kinds show the name alone.
QString CDBTree::GetRowText(I_DB_TreeItem* db) {
    QString text = db->GetName();
    QString info;
    if (db->GetItemKind() == TREE_ITEM_BRANCH) {
        if (auto* branch = dynamic_cast<CBranch*>(db); branch && BuildBranchInfoText(branch, info))
            text += info;
    } else if (db->GetItemKind() == TREE_ITEM_DATA_CELL) {
        if (auto* cell = dynamic_cast<CDataCell*>(db); cell && BuildCellInfoText(cell, info))
            text += info;
    }
    return text;
}

// The painting returns an x coordinate, the right end of the text, and not a width.
void CDBTree::DrawRowContent(Dc& dc, const RECT& rowRect, I_TreeItem* item) {
    NoteContentEnd(PaintRowContent(dc, rowRect, item));
}

// The width counts from the row's left edge, so the caller has to add the row's own offset to
// compare it with the end that PaintRowContent returns.
int CDBTree::GetRowContentWidth(I_TreeItem* item) {
    // The same steps as the drawing, from the texts and icons alone: no row is drawn to be
    // measured, and the fonts' metrics are made once.
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    if (!db)
        return 0;
    int width = 0;
    if (const QImage* icon = GetItemIcon(item))
        width += icon->width() + 4;
    const int kind = db->GetItemKind();
    // Only branches and data cells have their own font and a severity mark; other items use the
    // viewport's font, as in the painting.
    const bool ownFont = kind == TREE_ITEM_BRANCH || kind == TREE_ITEM_DATA_CELL;
    int32_t color = 0;
    if (ownFont && GetSeverityColor(db, color))
        width += kSeverityMarkWidth;
    if (g_UserGlobalSettings.DisplayTreeIcons) {
        int resources[kMaxMarkers];
        const int count = GetMarkerIcons(db, resources);
        for (int i = 0; i < count; ++i) {
            if (const QImage* icon = GetMarkerIcon(resources[i]))
                width += icon->width() + 4;
        }
    }
    // Has to choose the same font as PaintRowContent. The width cache has one entry per item, so
    // differing fonts would lay the text out anew at every switch and give two different widths.
    const QFont font = !ownFont                   ? viewport()->font()
                       : kind == TREE_ITEM_BRANCH ? CachedQFont(g_GraphStyleSet.fntTreeBranch)
                                                  : CachedQFont(g_GraphStyleSet.fntTreeDtCell);
    return width + GetRowTextWidth(item, GetRowText(db), font);
}

int CDBTree::GetRowTextWidth(const I_TreeItem* item, const QString& text, const QFont& font) {
    // A row shown again, or drawn after it was measured, with the same text in the same font
    // is not laid out again.
    auto& known = m_RowTextWidths[item];
    if (known.text != text || known.font != font) {
        known.text = text;
        known.font = font;
        known.width = CachedFontMetrics(font, viewport()).horizontalAdvance(text);
    }
    return known.width;
}

int CDBTree::PaintRowContent(Dc& dc, const RECT& rowRect, I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    if (!db)
        return rowRect.left;
    // A copy, because the helpers below move its left edge while the caller's row has to stay as
    // it is.
    RECT rect = rowRect;
    DrawItemIcon(dc, rect, item);
    // An item that has no row at present gives a negative number and counts as not selected.
    const int row = RowOfItem(item);
    const bool selected = row >= 0 && IsRowSelected(row);
    const QString text = GetRowText(db);
    // The painter is shared with whoever called, so its font is put back before returning.
    const QFont oldFont = dc.Painter().font();
    QFont font = viewport()->font();
    if (db->GetItemKind() == TREE_ITEM_BRANCH) {
        font = CachedQFont(g_GraphStyleSet.fntTreeBranch);
        dc.SelectFont(font);
        DrawSeverityMark(dc, rect, db);
        dc.SetTextColor(selected ? g_FixedGdiSet.clrWhite : ColorFromRef(g_GraphStyleSet.clrTreeBranch));
    } else if (db->GetItemKind() == TREE_ITEM_DATA_CELL) {
        font = CachedQFont(g_GraphStyleSet.fntTreeDtCell);
        dc.SelectFont(font);
        DrawSeverityMark(dc, rect, db);
        // A selected cell keeps the text colour the Dc already has, while a selected branch sets
        // white itself.
        if (!selected)
            dc.SetTextColor(db->TestFlagRecursive() ? ColorFromRef(g_GraphStyleSet.clrTreeDtCell)
                                                    : g_FixedGdiSet.clrGray128);
    }
    if (g_UserGlobalSettings.DisplayTreeIcons)
        DrawMarkerIcons(dc, rect, db);
    // Comes after the other colour choices so that red wins over the selection and the kind of
    // item.
    if (g_TreeClipboard.IsMarked(db))
        dc.SetTextColor(g_FixedGdiSet.clrRed);
    // The row's background stays visible behind the letters. DT_NOPREFIX in the call below keeps
    // an ampersand in a name from being taken as an underline mark.
    dc.SetBkMode(TRANSPARENT);
    // The text's width comes from the row's cache below.
    dc.DrawTextUnmeasured(text, rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The left edge is now past the icons: text starting at 60 with a width of 120 ends at 180.
    const int end = rect.left + GetRowTextWidth(item, text, font);
    dc.SelectFont(oldFont);
    return end;
}

int CDBTree::GetRowHeight(I_TreeItem* item) {
    // A negative height means not measured yet. Both are measured together, so resetting either
    // one is enough to pick up new fonts.
    if (m_nCellTextHeight < 0 || m_nBranchTextHeight < 0) {
        // The window's own device cannot be painted on outside its paint.
        QImage device(1, 1, QImage::Format_ARGB32);
        QPainter painter(&device);
        m_nCellTextHeight = GetFontTextHeight(painter, g_GraphStyleSet.fntTreeDtCell);
        m_nBranchTextHeight = GetFontTextHeight(painter, g_GraphStyleSet.fntTreeBranch);
    }
    // Everything that is not a data cell, a null item included, takes the branch font's height.
    const bool cell = item && item->AsDbItem() && item->AsDbItem()->GetItemKind() == TREE_ITEM_DATA_CELL;
    const int textHeight = cell ? m_nCellTextHeight : m_nBranchTextHeight;
    // The height never falls below 14: text of 8 gives 14, and text of 16 gives 20.
    int height = textHeight < 10 ? 14 : textHeight + 4;
    if (g_UserGlobalSettings.DisplayTreeIcons) {
        // Only the item icon can make a row taller, with one pixel to spare above and below;
        // marker icons do not count.
        if (const QImage* icon = GetItemIcon(item); icon && icon->height() + 2 > height)
            height = icon->height() + 2;
    }
    return height;
}

// --- The bracketed information ---

bool CDBTree::BuildBranchInfoText(CBranch* branch, QString& out) {
    out.clear();
    const strAdditionalInfo& t = g_strAdditionalInfo;
    // The filter marks show whatever the information setting says.
    if (IsFilterActive()) {
        if (branch == m_pRoot)
            out += QStringLiteral(" [") + t.Filtered + QStringLiteral("]");
        if (branch == m_pTreeFilter->GetSearchRoot())
            out += QStringLiteral(" [") + t.SelectMasterItem + QStringLiteral("]");
    }
    if (!g_UserGlobalSettings.DisplayTreeExtInfo)
        return !out.isEmpty();
    const QString sep = QStringLiteral(", ");
    QString parts;
    const int type = branch->GetType();
    if (type == BRANCH_MACHINE) {
        parts += t.ShortMachine + sep;
        if (branch->HasMachineReportJson())
            parts += t.ContainReport + sep;
    }
    if (branch->IsMeasPoint()) {
        // Returns false and leaves the outputs alone if neither the point nor an item it inherits
        // from has a sensor at the position. The positions are fixed by the kind of point: 1 for
        // 1D, 2 and 3 for 2D, 4 to 6 for 3D.
        const auto sensorAt = [branch](int position, int& channel, bool& wireless, uint32_t& axis) {
            I_TreeItem* foundOn = nullptr;
            ChannelSensorRec found;
            if (!FindInheritedChannelSensor(branch, uint32_t(position), foundOn, found))
                return false;
            channel = ChannelNumber(branch, foundOn, found, position);
            wireless = found.Sensor.Type == 1;
            axis = GetSensorWirelessAxis(found.Sensor, 0);
            return true;
        };
        int ch[3] = {0, 0, 0};
        bool wl[3] = {false, false, false};
        uint32_t axis[3] = {0, 0, 0};
        if (type == BRANCH_POINT_1D) {
            parts += t.ShortPoint1D;
            if (sensorAt(1, ch[0], wl[0], axis[0])) {
                // A wireless sensor shows its axis in place of a channel: 0 gives X, 2 gives Z,
                // and 3 or more gives a question mark.
                if (wl[0]) {
                    static const char* const axes[] = {"X", "Y", "Z"};
                    parts += QStringLiteral("(%1:%2)").arg(t.Wireless,
                                                           QLatin1String(axis[0] < 3 ? axes[axis[0]] : "?"));
                } else {
                    parts += QStringLiteral("(%1:%2)").arg(t.ShortChannels).arg(ch[0]);
                }
            }
        } else if (type == BRANCH_POINT_2D) {
            parts += t.ShortPoint2D;
            // Both sensors have to be found; with only one, the point shows its short name without
            // channels.
            if (sensorAt(2, ch[0], wl[0], axis[0]) && sensorAt(3, ch[1], wl[1], axis[1]))
                parts += QStringLiteral("(%1:%2,%3)").arg(t.ShortChannels).arg(ch[0]).arg(ch[1]);
        } else {
            parts += t.ShortPoint3D;
            if (sensorAt(4, ch[0], wl[0], axis[0]) && sensorAt(5, ch[1], wl[1], axis[1]) &&
                sensorAt(6, ch[2], wl[2], axis[2])) {
                // The first sensor speaks for all three here.
                if (wl[0])
                    parts += QStringLiteral("(%1)").arg(t.Wireless);
                else
                    parts +=
                        QStringLiteral("(%1:%2,%3,%4)").arg(t.ShortChannels).arg(ch[0]).arg(ch[1]).arg(ch[2]);
            }
        }
        parts += sep;
        // A point outside a machine, or in none of its groups, simply gets no group name.
        if (CBranch* machine = FindMachineBranch(branch)) {
            if (std::unique_ptr<GroupXml> group = FindGroupOfPoint(machine, branch))
                parts += group->GroupName + sep;
        }
    }
    if (HasOwnBearings(branch))
        parts += t.BearingsDefined + sep;
    // A negative speed and DBL_MAX both mean not set, but 0 Hz is a defined speed.
    if (branch->GetSpeedHz() >= 0 && branch->GetSpeedHz() != DBL_MAX)
        parts += t.SpeedDefined + sep;
    const XmlTreeParams* params = branch->GetParams();
    if (params && (params->TachoHere == 1 || params->TachoHere == 2))
        parts += t.TachoMeasuredHere + sep;
    if (branch->IsMeasPoint() && branch->IsBumpTestPoint())
        parts += t.BumpTest + sep;
    if (g_UserGlobalSettings.DisplayTreeExtInfo_Speed) {
        QString source;
        const double speed = GetTreeItemSpeedHz(branch, source);
        const double factor = branch->GetPointSpeedFactor();
        // The speed found is the output side, so the input is that divided by the ratio: 50 Hz
        // with a factor of 2 gives 25 Hz. An unknown speed or a factor of 0 becomes DBL_MAX, which
        // FormatSpeedText shows as a dash.
        const double input = speed == DBL_MAX || factor == 0 ? DBL_MAX : speed / factor;
        // The four texts go into one arg call, which fills all places at once, so a percent sign
        // in a label is not taken for a place marker.
        parts += QStringLiteral("%1 %2:%3 %4")
                     .arg(FormatSpeedText(t.ShortSpdInput, input), t.ShortSpdRatio,
                          FormatValueText(factor, g_UserGlobalSettings.ValPrec),
                          FormatSpeedText(t.ShortSpdOut, speed)) +
                 sep;
    }
    const QString guid = branch->GetOnlineInstrumentGuid();
    const bool hasInstrument = !guid.isEmpty() && guid != QStringLiteral("NONE");
    if (hasInstrument)
        parts += t.OnlineInstrDef + sep;
    // A branch is off by its own setting or through its instrument. An instrument that the
    // database does not find leaves the branch's own setting in force.
    bool off = !branch->IsEnabledInOnline();
    if (!off && hasInstrument && GetDb()) {
        if (IOnlineUnit* unit = GetDb()->FindOnlineUnit(guid))
            off = !unit->IsEnabled();
    }
    if (off)
        parts += t.OnlineDisable + sep;
    if (g_UserGlobalSettings.DispTreeItemID)
        parts += QStringLiteral("Id:%1").arg(branch->GetId());
    // Filter marks already in the output still have to be reported when there is nothing else to
    // show.
    if (parts.isEmpty())
        return !out.isEmpty();
    RemoveTrailingSeparators(parts);
    out += QStringLiteral(" [") + parts + QStringLiteral("]");
    return true;
}

// Returns true even when there is nothing to show; the output is then empty and appending it
// changes nothing.
bool CDBTree::BuildCellInfoText(CDataCell* cell, QString& out) {
    out.clear();
    if (!g_UserGlobalSettings.DisplayTreeExtInfo)
        return true;
    const strAdditionalInfo& t = g_strAdditionalInfo;
    const QString sep = QStringLiteral(", ");
    QString parts;
    QString params;
    if (cell->GetParamsText(params) && !params.isEmpty())
        parts += params + sep;
    if (IsRouteMember(cell))
        parts += t.TransfToRoute + sep;
    // Asks the cell directly, without the route-capable test that the due marker makes.
    if (cell->IsMeasurementDue())
        parts += t.RouteExpired + sep;
    if (!cell->GetEnableInOnline())
        parts += t.OnlineDisable + sep;
    // Zero, negative values and DBL_MAX all mean that no confirmation time is set.
    const double confirm = cell->GetConfirmTime();
    if (confirm > 0 && confirm < DBL_MAX)
        parts += t.Confirmation + sep;
    I_Db* db = GetDb();
    const bool online = db && db->IsOnlineDatabase();
    // An online database shows the cell's id whatever the id setting says.
    if (online || g_UserGlobalSettings.DispTreeItemID)
        parts += QStringLiteral("%1:%2").arg(t.DataCellId).arg(cell->GetId()) + sep;
    // Relays are stored from 0 and shown from 1, so relay 0 reads as 1; a negative number means
    // none.
    if (online && cell->GetRelayNumber() >= 0)
        parts += QStringLiteral("%1:%2").arg(t.RelayNo).arg(cell->GetRelayNumber() + 1) + sep;
    bool valid = false;
    double threshold = 0;
    // The call has to succeed and also report the threshold as valid; its value is not shown.
    if (online && cell->GetMachineRunThreshold(valid, threshold) && valid)
        parts += t.MachineThreshold + sep;
    if (parts.isEmpty())
        return true;
    RemoveTrailingSeparators(parts);
    out = QStringLiteral(" [") + parts + QStringLiteral("]");
    return true;
}

QString CDBTree::FormatSpeedText(const QString& label, double speedHz) const {
    const k220::PhysicalUnit unit = g_UserGlobalSettings.Speed;
    const QString unitName = UnitToText(unit);
    // Has to come before the conversion, which would otherwise treat the DBL_MAX marker as a real
    // speed. A dash means unknown, a question mark that the unit cannot be converted to.
    if (speedHz == DBL_MAX)
        return QStringLiteral("%1: - %2").arg(label, unitName);
    double value = speedHz;
    if (!ConvertUnitValue(value, k220::UnitHz, unit))
        return QStringLiteral("%1: ? %2").arg(label, unitName);
    return QStringLiteral("%1: %2 %3")
        .arg(label, FormatValueText(value, g_UserGlobalSettings.ValPrec), unitName);
}
