// The database tree's maintenance commands on items and cell settings: group rename, ids to
// the clipboard, the instrument of readings, channel numbering, sorting, measurement
// intervals, forced evaluation and the tree structure as text.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/MeasIntervalDlg.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "controls/OpenWrittenFile.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdio>

using namespace platform::ui;

namespace {

// The instrument codes Change Instrument offers, in their order; 0 "Undefined" is not one.
constexpr std::array<int32_t, 11> kInstrumentCodes{1, 2, 6, 3, 4, 5, 7, 15, 16, 17, 18};

// The choice of instrument, starting with nothing chosen, so that OK alone gives code 0.
class InstrumentChoiceDlg : public OneParamComboDlg {
public:
    using OneParamComboDlg::OneParamComboDlg;

protected:
    bool OnInitDialog() override {
        // The base runs first, so that an index it sets in the combo box is overwritten below.
        OneParamComboDlg::OnInitDialog();
        if (auto* combo = findChild<QComboBox*>())
            combo->setCurrentIndex(-1);
        return true;
    }
};

// The conversion of a group's format part: flags, a width of at most three digits, "d".
const QRegularExpression& IntConversion() {
    // Compiled once and shared by later calls. A width of four digits, as in "%1000d", does not
    // match, so such a format comes out as plain text.
    static const QRegularExpression re(QStringLiteral("%([-+ 0]*)(\\d{0,3})d"));
    return re;
}

// The format part with its one integer conversion applied; other characters stay as they are.
QString ApplyFormatPart(const QString& format, int32_t number) {
    // Replaces the first conversion found: "M-%03d" with 7 gives "M-007".
    const QRegularExpressionMatch m = IntConversion().match(format);
    if (!m.hasMatch())
        return format;
    // The spec is rebuilt from the captured flags and digits plus "d", so the single int argument
    // fits it whatever else the user typed around it.
    const QByteArray spec = ("%" + m.captured(1) + m.captured(2) + "d").toLatin1();
    char buffer[64];
    // The output is bounded by the buffer: a width of 200 still yields 63 characters.
    std::snprintf(buffer, sizeof buffer, spec.constData(), int(number));
    return format.left(m.capturedStart()) + QString::fromLatin1(buffer) + format.mid(m.capturedEnd());
}

// A Group Rename pattern taken apart: the template split at its group's occurrences, the format
// part that replaces each, and the first number.
struct RenamePattern {
    QStringList literals; // one more than the group's occurrences
    // The group's text before the semicolon, without brackets; empty when the pattern has no
    // group.
    QString format;
    int32_t start = 0;

    // "Pump [%d;1]" gives the literals "Pump " and "", the format "%d" and the start 1, so
    // NameFor(1) returns "Pump 1".
    explicit RenamePattern(const QString& pattern) {
        const qsizetype open = pattern.indexOf(QLatin1Char('['));
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(QLatin1Char(']'), open);
        // Without a complete group the whole pattern is one literal. Joining a single literal
        // inserts no number, so each renamed item gets the same name.
        if (close < 0) {
            literals << pattern;
            return;
        }
        // The first group, brackets included, is the separator for the split below. A later group
        // with different text stays in the name as it is.
        const QString group = pattern.mid(open, close - open + 1);
        QString inner = group;
        // Doubled brackets are stripped too, so "[[%d]" leaves "%d".
        while (inner.startsWith(QLatin1Char('[')))
            inner.remove(0, 1);
        while (inner.endsWith(QLatin1Char(']')))
            inner.chop(1);
        const qsizetype semicolon = inner.indexOf(QLatin1Char(';'));
        format = semicolon < 0 ? inner : inner.left(semicolon);
        // The number after the semicolon is where counting starts; "[%d]" starts at 0 and "[%d;5]"
        // at 5.
        start = semicolon < 0 ? 0 : TextToInt(inner.mid(semicolon + 1));
        // The split keeps empty parts, so a group at the start or end of the pattern still has a
        // literal on both sides and join puts the number in the right place.
        literals = pattern.split(group);
    }

    QString NameFor(int32_t number) const { return literals.join(ApplyFormatPart(format, number)); }
};

// Writes the item's own line first, then its children's. The indent is three spaces per unit of
// GetAuxIntA, so a value of 2 gives six. Children follow only when GetAuxIntB is non-zero, the
// same value OnSortChildren tests before it collapses and expands an item.
void AppendStructureLines(const I_TreeItem* item, QString& text) {
    text += QString(item->GetAuxIntA() * 3, QLatin1Char(' ')) + item->GetName() + QLatin1Char('\n');
    if (item->GetChildCount() == 0 || !item->GetAuxIntB())
        return;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        if (const I_TreeItem* child = item->GetChild(i))
            AppendStructureLines(child, text);
    }
}

// What SetMeasIntervalWorker needs, passed through the job's untyped argument. It is a local of
// OnSetMeasInterval and must stay alive while the worker runs.
struct IntervalJob {
    CDBTree* tree = nullptr;
    I_Db* db = nullptr;
    MeasureInterval interval;
    std::vector<CDataCell*> cells;
};

void SetMeasIntervalWorker(ProgressJob* job) {
    auto* work = static_cast<IntervalJob*>(job->arg);
    // One transaction object covers the whole loop, so the writes of the cells all fall within its
    // scope.
    CDbTransaction transaction(work->db);
    const int64_t count = int64_t(work->cells.size());
    for (int64_t i = 0; i < count; ++i) {
        work->tree->SetProgressStep(i, count);
        CDataCell* cell = work->cells[size_t(i)];
        // Mode 0 sets the route value 2 and leaves the cell's interval type and count alone. Mode
        // 1 stores type 1 with interval 0. Other modes store the chosen unit shifted by one, so
        // unit 0 becomes type 1 and unit 2 becomes type 3.
        switch (work->interval.mode) {
        case 0:
            cell->SetToRoute(2);
            break;
        case 1:
            cell->SetIntervalType(1);
            cell->SetInterval(0);
            cell->SetToRoute(1);
            break;
        default:
            cell->SetIntervalType(work->interval.unit + 1);
            cell->SetInterval(work->interval.count);
            cell->SetToRoute(1);
            break;
        }
        // This break stands outside the switch, so a failed write ends the loop and the remaining
        // cells are not touched.
        if (!cell->InsertIntoDb())
            break;
    }
}

// The counterpart of IntervalJob for ForceEvaluationWorker, with the same lifetime rule.
struct EvaluationJob {
    CDBTree* tree = nullptr;
    I_Db* db = nullptr;
    std::vector<I_DB_TreeItem*> items;
};

void ForceEvaluationWorker(ProgressJob* job) {
    auto* work = static_cast<EvaluationJob*>(job->arg);
    CDbTransaction transaction(work->db);
    work->tree->SetInfoText(g_strCommon.Evaluation);
    I_InfoWnd* progress = work->tree->GetProgressWindow();
    // Used as a divisor only inside the loop, which an empty list does not enter. With two items
    // the first fills 0 to 50 and the second 50 to 100.
    const double n = double(work->items.size());
    for (size_t j = 0; j < work->items.size(); ++j)
        EvaluateSubtreeAlarms(work->items[j], progress, double(j) * 100.0 / n, double(j + 1) * 100.0 / n,
                              false);
}

} // namespace

// Keeps the order GetSelectedItems delivers and drops nulls and rows without a database item, so
// the commands below use the result without a null check.
std::vector<I_DB_TreeItem*> CDBTree::SelectedDbItemsInRowOrder() const {
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    std::vector<I_DB_TreeItem*> out;
    for (I_TreeItem* item : items) {
        if (I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr)
            out.push_back(db);
    }
    return out;
}

void CDBTree::OnGroupRename() {
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    if (items.empty())
        return;
    // The proposed pattern keeps the first item's name and numbers from 1, so pressing OK at once
    // gives "Name 1", "Name 2" and so on.
    const QString pattern =
        items.front() ? items.front()->GetName() + QStringLiteral(" [%d;1]") : QStringLiteral("New Name");
    OneParamDlg dlg(QStringLiteral("Group Rename"), QStringLiteral("Rename String"), pattern, this);
    if (dlg.DoModal() != IDOK)
        return;
    const RenamePattern parsed(dlg.m_Text);
    // The counter advances only for items that are renamed. Selected rows without a database item
    // use up no number, so the sequence has no gaps.
    int32_t counter = parsed.start;
    for (I_DB_TreeItem* item : SelectedDbItemsInRowOrder()) {
        item->SetName(parsed.NameFor(counter++));
        item->InsertIntoDb();
    }
    viewport()->update();
}

void CDBTree::OnCopyItemIds() {
    QString text;
    // Each id brings its own separator in front: ids 5 and 12 first give ", 5, 12", and the loop
    // below cuts that to "5, 12".
    for (I_DB_TreeItem* item : SelectedDbItemsInRowOrder())
        text += QStringLiteral(", ") + FormatIntGrouped(item->GetId());
    while (text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    // A selection without database items leaves the clipboard alone and shows no message.
    if (text.isEmpty())
        return;
    CopyTextToClipboard(text, true);
    ShowMessageBox(this, QStringLiteral("The following ID was copied to the clipboard:: ") + text,
                   g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

// Writes one instrument code into the stored readings of each cell collected from the selection.
// Static cells have their whole value list rewritten, dynamic ones are updated record by record.
void CDBTree::OnChangeInstrument() {
    std::vector<QString> texts;
    for (int32_t code : kInstrumentCodes)
        texts.push_back(GetInstrumentTypeText(code));
    InstrumentChoiceDlg dlg(QStringLiteral("Change Instrument"), QStringLiteral("Instrument"), &texts, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog hands back the chosen text, not an index, so the texts from GetInstrumentTypeText
    // must parse back to the codes they were made from.
    const int32_t code = ParseInstrumentTypeText(dlg.m_Selected);
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    for (I_TreeItem* item : items) {
        I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
        if (!dbItem)
            continue;
        std::vector<CDataCell*> cells;
        // A cell reached twice, through a branch and through itself, just has the same code
        // written again.
        dbItem->CollectCells(cells);
        for (CDataCell* cell : cells) {
            // Both the class and the cell's own kind must agree before its values are touched; a
            // cell that fits neither branch is skipped.
            if (auto* statics = dynamic_cast<CDataCellStatic*>(cell); statics && cell->IsStatic()) {
                std::vector<MeasValue> values;
                // A list that can't be read must not replace what is stored.
                if (!cell->GetDb() || !cell->GetDb()->ReadStaticValues(cell, values))
                    continue;
                for (MeasValue& value : values)
                    SetMeasValueUnitCode(value, code);
                statics->StoreStaticValues(values, nullptr, 0, 100);
            } else if (auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell); dynamic && cell->IsDynamic()) {
                std::unique_ptr<DynRecordIndexEntry[]> entries;
                uint64_t n = 0;
                // An index that cannot be read skips this cell and goes on with the next one.
                if (!dynamic->GetRecordIndex(entries, n, nullptr, 0, 100))
                    continue;
                for (uint64_t k = 0; k < n; ++k) {
                    DynRecordHeader& hdr = entries[k].Header;
                    // The record keeps its other header fields: they are passed back as read, and
                    // the instrument alone differs.
                    hdr.Instrument = code;
                    dynamic->UpdateDynRecordInfo(entries[k].Id, hdr.Speed, hdr.DC_A, hdr.DC_B, hdr.Instrument,
                                                 hdr.Flags);
                }
            }
        }
    }
}

// Replaces the content of out with the measuring points at or below the selected items, in the
// order they are met. A point found twice, for example through its machine and by its own row, is
// listed once.
void CDBTree::CollectSelectedMeasPoints(std::vector<CBranch*>& out) const {
    out.clear();
    // A lambda cannot name itself, so it is handed to itself as the second argument to recurse.
    // The cast turns null and items that are not branches into a return.
    const auto add = [&out](I_TreeItem* item, const auto& self) -> void {
        auto* branch = dynamic_cast<CBranch*>(item);
        if (!branch)
            return;
        if (branch->IsMeasPoint()) {
            if (std::find(out.begin(), out.end(), branch) == out.end())
                out.push_back(branch);
            return;
        }
        for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
            self(branch->GetChild(i), self);
    };
    for (I_DB_TreeItem* item : SelectedDbItemsInRowOrder())
        add(item, add);
}

// Unlike CollectSelectedMeasPoints this does not clear out: new items are added behind what the
// caller has there, without duplicates. A data cell is added directly, other kinds through
// CollectSubtree.
void CDBTree::CollectSelectedItemsDeep(std::vector<I_DB_TreeItem*>& out) const {
    for (I_DB_TreeItem* item : SelectedDbItemsInRowOrder()) {
        if (item->GetItemKind() == TREE_ITEM_DATA_CELL) {
            if (std::find(out.begin(), out.end(), item) == out.end())
                out.push_back(item);
            continue;
        }
        std::vector<I_DB_TreeItem*> subtree;
        item->CollectSubtree(subtree);
        for (I_DB_TreeItem* below : subtree)
            if (std::find(out.begin(), out.end(), below) == out.end())
                out.push_back(below);
    }
}

void CDBTree::OnSetChannelsFrom() {
    std::vector<CBranch*> points;
    CollectSelectedMeasPoints(points);
    OneIntValDlg dlg(g_strTreePopup.SetChnlFrom, g_strCommon.FrstCnl + QLatin1Char(':'), 1, 1, 16, this);
    if (dlg.DoModal() != IDOK)
        return;
    WaitCursor wait;
    // The dialog takes channels 1 to 16 while the stored index starts at 0.
    int32_t next = dlg.m_Value - 1;
    for (CBranch* point : points) {
        if (!point->IsMeasPoint())
            continue;
        I_TreeItem* owner = nullptr;
        ChannelSensorRec found;
        // A point for which no channel sensor is found is passed over and uses up no channel.
        if (!FindInheritedChannelSensor(point, 1, owner, found))
            continue;
        // Channels wrap after the sixteenth: starting from 15 the points get the indexes 14, 15,
        // 0, 1. The number is taken before the block is read, so a point whose block cannot be
        // read still uses one up.
        const int32_t channel = next < 16 ? next : 0;
        next = channel + 1;
        std::array<ChannelSensorRec, 6> block;
        if (!point->GetChannelSensors(block.data(), false))
            continue;
        // A point that holds the record itself gets the channel in its own block, which is written
        // back whole. One that inherits it gets its first channel index set instead, and the
        // owner's record is not written here.
        if (owner == point) {
            if (ChannelSensorRec* first = GetChannelSensorSlot(block.data(), 1)) {
                first->Channel = channel;
                point->SetChannelSensors(block.data(), false);
            }
        } else {
            point->SetFirstChannelIndex(channel);
            point->SaveChannelSensors();
        }
    }
    viewport()->update();
}

void CDBTree::OnSortChildren() {
    WaitCursor wait;
    // The row with the caret decides what is sorted, not the selection.
    I_TreeItem* current = GetRowItem(GetCaretRow());
    I_DB_TreeItem* item = current ? current->AsDbItem() : nullptr;
    I_Db* db = GetRootDb();
    if (!item || !db)
        return;
    CDbTransaction transaction(db);
    std::vector<I_DB_TreeItem*> children;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        if (I_DB_TreeItem* child = item->GetDbChild(i))
            children.push_back(child);
    }
    if (children.empty())
        return;
    // Numbering restarts from the lowest sort id the children already have: ids 7, 4, 9 become 4,
    // 5, 6 in the order of the names.
    int32_t base = children.front()->GetSortId();
    for (I_DB_TreeItem* child : children)
        base = std::min(base, child->GetSortId());
    // By the names' 16-bit character codes, as QString compares them.
    std::sort(children.begin(), children.end(),
              [](I_DB_TreeItem* a, I_DB_TreeItem* b) { return a->GetName() < b->GetName(); });
    for (size_t k = 0; k < children.size(); ++k) {
        children[k]->SetSortId(base + int32_t(k));
        children[k]->InsertIntoDb();
    }
    // Painting is held back so that the collapsed state in between does not show.
    setUpdatesEnabled(false);
    // Collapsing and expanding again rebuilds the open item's rows in the new order; a closed item
    // has no child rows to rebuild.
    if (item->GetAuxIntB()) {
        CollapseItem(item, true);
        ExpandItem(item, false, true);
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void CDBTree::OnSetMeasInterval() {
    // The right to edit is checked first, before the selection is collected or the dialog opens.
    if (!g_UserAccounts.CanEditTree()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return;
    }
    I_Db* db = GetRootDb();
    if (!m_pOwner || !db)
        return;
    // The interval here is what the dialog starts from; the worker sees the user's choice, copied
    // in after OK.
    IntervalJob job{this, db, {2, 7, 0}, {}};
    CollectSelectedCells(job.cells);
    if (job.cells.empty()) {
        ShowMessageBox(this, g_strTreeAction.msgNoCellInSel, g_strCommon.Warning, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CIntervalDlg dlg(job.interval, this);
    if (dlg.DoModal() != IDOK)
        return;
    job.interval = dlg.m_MeasInterval;
    Run(&SetMeasIntervalWorker, &job, QString(), nullptr, false);
}

void CDBTree::OnForceEvaluation() {
    std::vector<int> rows;
    GetSelectedRows(rows);
    if (rows.empty())
        return;
    // The selection is captured as a list before the run, so the worker does not have to ask the
    // view for it.
    EvaluationJob job{this, GetRootDb(), SelectedDbItemsInRowOrder()};
    Run(&ForceEvaluationWorker, &job, g_strCommon.Evaluation, nullptr, false);
    // The evaluation can change severities, so the rows and the tab icons are refreshed after the
    // run.
    viewport()->update();
    UpdateTabSeverityIcons();
}

// One fixed name, so each export goes to the same file.
QString CDBTree::TreeStructureFilePath() {
    return QDir(GetTempFolder()).filePath(QStringLiteral("_treeStruct.txt"));
}

void CDBTree::OnExportTreeStructureText() {
    if (!m_pRoot)
        return;
    QString text;
    AppendStructureLines(m_pRoot, text);
    const QString path = TreeStructureFilePath();
    // The program's own temporary folder, not the shared one, where another user could have
    // put a file or a link under this name.
    QDir().mkpath(QFileInfo(path).path());
    WriteUnicodeTextFile(path, text, false);
    OpenWrittenFile(this, path);
}

void CDBTree::OnEdit() {
    setFocus();
}

void CDBTree::OnSelect() {}

void CDBTree::OnUnsupported() {
    ShowMessageBox(this, g_strTreeAction.UnsupportedFunction, QString(), MB_OK);
}

void CDBTree::OnAssignOnlineUnit() {
    // The id is the one BuildContextMenu gives its entry for assigning an online unit, so both
    // ways run the same handler.
    RunWindowHandler(33869);
}
