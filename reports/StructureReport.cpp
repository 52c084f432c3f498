/*
 * Writes the listed tree items as nested HTML lists, with details in brackets after branches and
 * cells. Generate walks m_Items once and takes each item's depth from its AuxIntA, so the items
 * must already be in tree order with the depths set. BranchText adds the type, sensors, bearings
 * and speed of a branch, and CellText the id, caption, OPC lines and stored text of a cell.
 */
#include "reports/HTMLReport.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrTreeDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/SensorText.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

namespace {

// "Ch:n, description" of one channel record, with the angle where the point has several axes.
QString ChannelText(const ChannelSensorRec& record, bool withAngle) {
    // Channels are stored from 0 and shown from 1. The description is inserted last, so a percent
    // sign with a digit inside it is not taken for a placeholder.
    QString text = QStringLiteral("Ch:%1, %2")
                       .arg(record.Channel + 1)
                       .arg(EscapeHtmlText(GetSensorDescriptionText(record.Sensor)));
    if (withAngle)
        text += QStringLiteral(", ") + FormatSensorAngle(record);
    return text;
}

// Lists the point type, its sensors, the online unit and the bearings, in that order. A type that
// is neither 1D nor 2D is handled as 3D.
void AppendPointParts(CBranch* point, QStringList& parts) {
    const int32_t type = point->GetType();
    parts << (type == BRANCH_POINT_1D   ? g_strChannelSensors.Point_1D
              : type == BRANCH_POINT_2D ? g_strChannelSensors.Point_2D
                                        : g_strChannelSensors.Point_3D);
    // One array serves all point types, each with its own slots: 0 for 1D, 1 and 2 for 2D, 3 to 5
    // for 3D. It is reset before reading so that no slot is left uninitialised.
    ChannelSensorRec records[kChannelSensorCount];
    ResetChannelSensors6(records);
    point->GetChannelSensors(records, false);
    if (type == BRANCH_POINT_1D) {
        parts << ChannelText(records[0], false);
    } else if (type == BRANCH_POINT_2D) {
        parts << QStringLiteral("A: ") + ChannelText(records[1], true);
        parts << QStringLiteral("B: ") + ChannelText(records[2], true);
    } else {
        parts << QStringLiteral("X: ") + ChannelText(records[3], true);
        parts << QStringLiteral("Y: ") + ChannelText(records[4], true);
        parts << QStringLiteral("Z: ") + ChannelText(records[5], true);
    }
    // The unit's name appears only if the point is enabled for online use and its GUID is found in
    // the database's unit list.
    if (point->IsEnabledInOnline() && point->GetDb()) {
        if (COnlineUnitList* units = point->GetDb()->GetOnlineUnitManager())
            if (IOnlineUnit* unit = units->FindUnit(point->GetOnlineInstrumentGuid()))
                parts << EscapeHtmlText(unit->GetName());
    }
    std::vector<CollectedBearing> bearings;
    point->CollectBearings(1.0, bearings);
    for (const CollectedBearing& bearing : bearings)
        parts << EscapeHtmlText(bearing.Bearing.Name);
}

// Collects the parts first and adds the brackets at the end, so a branch with nothing to tell gets
// no empty pair.
QString BranchText(CBranch* branch) {
    QStringList parts;
    if (branch->IsMachine())
        parts << g_strTreeDlg.Machine;
    else if (branch->IsMeasPoint())
        AppendPointParts(branch, parts);
    const double speed = branch->GetSpeedHz();
    // With the program's precision of numbers, as every other figure of the reports.
    if (speed >= 0 && speed != DBL_MAX)
        parts << QStringLiteral("%1 Hz").arg(FormatValueText(speed, g_UserGlobalSettings.ValPrec));
    // A factor of 1 changes nothing and is not shown; a factor of 2.5 reads as "2.5 x" followed
    // directly by the word for speed.
    const double factor = branch->GetPointSpeedFactor();
    if (factor != 1.0)
        parts << QStringLiteral("%1 x%2").arg(FormatValueText(factor, 10), g_strCommon.Speed);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("&nbsp&nbsp [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString CellText(CDataCell* cell) {
    QString text = QStringLiteral("&nbsp&nbsp [Id:") + FormatIntGrouped(cell->GetId());
    QString caption;
    if (cell->GetCaption(caption) && !caption.isEmpty())
        text += QStringLiteral(", ") + EscapeHtmlText(caption);
    text += QLatin1Char(']');
    // A cell may have no parameters, and the OPC heading is written only when there is at least
    // one line.
    if (const XmlCellParams* params = cell->GetParams()) {
        const int count = params->OpcLines.GetCount();
        if (count > 0) {
            text += QStringLiteral("<br>OPC : <ul>");
            for (int i = 0; i < count; ++i) {
                const XmlOpcLine* line = params->OpcLines[i];
                text += QStringLiteral("<li>(") + FormatIntGrouped(line->Type) + QStringLiteral(") ") +
                        EscapeHtmlText(line->Line) + QStringLiteral("</li>");
            }
            text += QStringLiteral("</ul>");
        }
    }
    if (cell->IsText()) {
        std::vector<BinaryItemTime> items;
        QString stored;
        // The text is loaded only after the cell has shown at least one stored item. It is escaped
        // before its line breaks become tags, because the other order would escape the tags as
        // well.
        if (cell->LoadBinaryItemTimes(items) && !items.empty() && cell->LoadTextItem(stored))
            text += QStringLiteral("<br>TXT : <ul>") +
                    EscapeHtmlText(stored).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")) +
                    QStringLiteral("</ul>");
    }
    return text;
}

} // namespace

// Builds the page in a local string and assigns it at the end, replacing whatever html held.
bool CStructureReport::Generate(QString& html) {
    QString text = HtmlHeading(1, g_strHTML_Protocol.Report_Structure);
    QString dbName;
    // The first item that belongs to a database supplies the name for the heading; without one the
    // name stays empty.
    for (I_TreeItem* item : m_Items) {
        I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
        if (db && db->GetDb()) {
            dbName = db->GetDb()->GetName();
            break;
        }
    }
    text += HtmlParagraph(g_strCommon.Database + QStringLiteral(": ") + EscapeHtmlText(dbName));
    text += HtmlParagraph(g_strHTML_Protocol.ReportDate + QStringLiteral(": ") +
                          EscapeHtmlText(FormatFileTimeDate(GetLocalFileTime())));
    text += QStringLiteral("<br /><ul>");
    // Counts the lists open inside the outer one, which stands for depth 0. Depths 0, 2, 1 open
    // two lists before the second item, close one before the third, and leave one for the loop
    // after the items.
    int open = 0;
    for (I_TreeItem* item : m_Items) {
        const int depth = item->GetAuxIntA();
        // One list per level stepped into, so that an item whose unlisted parent was left out
        // still stands at its own depth and the closing side stays balanced.
        for (; open < depth; ++open)
            text += QStringLiteral("<ul>");
        for (; open > depth; --open)
            text += QStringLiteral("</ul>");
        text += QStringLiteral("<li>") + EscapeHtmlText(item->GetName());
        I_DB_TreeItem* db = item->AsDbItem();
        if (db && db->GetItemKind() == TREE_ITEM_DATA_CELL) {
            if (auto* cell = dynamic_cast<CDataCell*>(db))
                text += CellText(cell);
        } else if (db && db->GetItemKind() == TREE_ITEM_BRANCH) {
            if (auto* branch = dynamic_cast<CBranch*>(db))
                text += BranchText(branch);
        }
        text += QStringLiteral("</li>");
    }
    // The last item may lie at any depth, so the lists still open are closed here, before the
    // outer one.
    for (; open > 0; --open)
        text += QStringLiteral("</ul>");
    text += QStringLiteral("</ul>");
    html = text;
    return true;
}
