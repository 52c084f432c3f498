// Conversion of databases written by older programs: the steps that the stored version still
// needs, run on the loaded tree inside the one transaction of the open path.
#include "core/CompressedBlock.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/ShellUtils.h"
#include "core/TextFiles.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbConvert.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/schema/SchemaTables.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/CellPosition.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "model/tree/TreeXml.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kChannelSensors = 6;

// The first step a stored version needs; 0 for none.
char FirstStep(int version) {
    if (version <= 1)
        return 'A';
    if (version <= 4)
        return 'B';
    if (version <= 8)
        return 'C';
    if (version <= 10)
        return 'D';
    if (version <= 23)
        return char('E' + (std::min(version, 18) - 11));
    return 0;
}

// The steps a stored version needs, in the order they run. Until K the static values are stored
// as legacy records, which the evaluations of B, C, G and H would read as current values and
// write back with their states over the legacy fields; so a file that still needs one of them
// has its value records converted first.
QByteArray StepOrder(int version) {
    const char first = FirstStep(version);
    if (first == 0)
        return QByteArray();
    const bool valuesFirst = first <= 'H';
    QByteArray order(valuesFirst ? 1 : 0, 'K');
    for (char step = first; step <= 'L'; ++step)
        if (step != 'K' || !valuesFirst)
            order += step;
    return order;
}

// The lowest version above stored whose conversion is exactly the steps still to run; 0 where
// none is (the values converted ahead of an earlier step).
int VersionOfRemainingSteps(const QByteArray& remaining, int stored) {
    for (int version = std::max(stored + 1, 0); FirstStep(version) != 0; ++version)
        if (StepOrder(version) == remaining)
            return version;
    return 0;
}

// Commits the work so far when a transaction is open; while the conversion holds its
// transaction the commit keeps it.
void Checkpoint(I_Db* db) {
    if (db->IsInTransaction() && !db->AreConversionCommitsHeld()) {
        db->CommitTransaction();
        db->BeginTransaction();
    }
}

void ShowText(I_InfoWnd* progress, const QString& text, double value = 0) {
    if (progress)
        progress->SetInfoTextAndValue(text, value);
}

void ShowValue(I_InfoWnd* progress, double value) {
    if (progress)
        progress->SetInfoValue(value);
}

// Limits and angles of exactly -1 or 0 were how older programs stored "none".
bool IsUnsetMarker(double value) {
    return value == -1.0 || value == 0.0;
}

bool UnsetMarkedLimit(double& limit) {
    if (!IsUnsetMarker(limit))
        return false;
    limit = DBL_MAX;
    return true;
}

// Walks the branches below and including branch: repair changes the six loaded channel sensors
// and says whether any changed; the walk goes on below a branch that needed no store or whose
// store succeeded.
template <typename Repair> bool RepairChannelSensors(CBranch* branch, I_InfoWnd* progress, Repair repair) {
    if (!branch)
        return true;
    if (progress)
        progress->SetInfoText(GetTreeItemPath(branch, true));
    ChannelSensorRec sensors[kChannelSensors];
    bool ok = true;
    if (branch->GetChannelSensors(sensors, false)) {
        bool changed = false;
        for (ChannelSensorRec& s : sensors)
            changed = repair(s) || changed;
        if (changed && !branch->SetChannelSensors(sensors, false))
            return false;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CBranch*>(branch->GetChild(i)))
            ok = RepairChannelSensors(child, progress, repair) && ok;
    return ok;
}

} // namespace

// --- Tree walks ---

bool ConvertTachoFactors(CBranch* branch, I_InfoWnd* progress, double a, double b,
                         std::vector<QString>& errors) {
    if (!branch)
        return true;
    ShowValue(progress, a);
    bool ok = true;
    const double tf = branch->GetTachoFactor();
    if (tf != 1.0) {
        const double g = branch->GetPointSpeedFactor();
        if (g != 1.0 && g != tf)
            errors.push_back(FormatString("%s Tacho Factor:%g Gear Ratio:%g collision",
                                          GetTreeItemPath(branch, false), tf, g));
        branch->SetSpeedFactor(tf);
        // From here on the field holds the tacho factor and the gear ratio as two floats.
        const float pair[2] = {DoubleToFloatSafe(tf), DoubleToFloatSafe(g)};
        double field = 0;
        static_assert(sizeof(pair) == sizeof(field));
        std::memcpy(&field, pair, sizeof(field));
        branch->SetTachoFactor(field);
        CBranch* machine = FindMachineBranch(branch);
        if (machine && machine->GetParams() && machine->GetParams()->TachoHere != 1 &&
            machine->GetParams()->TachoHere != 2) {
            if (CanHoldTacho(machine))
                machine->GetParams()->TachoHere = 1;
            ok = machine->InsertIntoDb() && ok;
        }
    }
    if (branch->GetSpeedHz() == 0.0)
        branch->SetSpeedHz(DBL_MAX);
    ok = branch->InsertIntoDb() && ok;
    const uint64_t k = branch->GetChildCount();
    for (uint64_t i = 0; i < k; ++i) {
        auto* child = dynamic_cast<CBranch*>(branch->GetChild(i));
        if (!child || child->GetItemKind() != TREE_ITEM_BRANCH)
            continue;
        ok = ConvertTachoFactors(child, progress, a + double(i) * (b - a) / double(k),
                                 a + double(i + 1) * (b - a) / double(k), errors) &&
             ok;
    }
    ShowValue(progress, b);
    return ok;
}

bool RepairSensorLimits(CBranch* branch, I_InfoWnd* progress) {
    return RepairChannelSensors(branch, progress, [](ChannelSensorRec& s) {
        bool changed = UnsetMarkedLimit(s.Sensor.Q);
        changed = UnsetMarkedLimit(s.Sensor.Q2) || changed;
        return UnsetMarkedLimit(s.Sensor.Q3) || changed;
    });
}

bool RepairSensorAngles(CBranch* branch, I_InfoWnd* progress) {
    return RepairChannelSensors(branch, progress, [](ChannelSensorRec& s) {
        // Not-a-number compares false everywhere, so it stays as it is.
        if (s.Angle == DBL_MAX || !(IsUnsetMarker(s.Angle) || s.Angle > 360.0 || s.Angle < -360.0))
            return false;
        s.Angle = DBL_MAX;
        return true;
    });
}

QString WriteConversionLog(const std::vector<QString>& errors) {
    return WriteConversionLogWithHeading(
        QStringLiteral("CONVERION LOG\n=============\nPlease fix following errors\n"), errors);
}

QString WriteConversionLogWithHeading(const QString& heading, const std::vector<QString>& errors,
                                      bool* opened) {
    // A name of its own, made with mode 0600, so that no file or link planted in the shared
    // folder is written through.
    QByteArray pattern = QFile::encodeName(GetSystemTempPath() + QStringLiteral("convlogXXXXXX.txt"));
    if (opened)
        *opened = false;
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return QString();
    ::close(fd);
    const QString path = QFile::decodeName(pattern);
    QString text = heading;
    for (const QString& error : errors)
        text += error + QLatin1Char('\n');
    if (!CreateUnicodeTextFile(path) || !WriteUnicodeTextFile(path, text, true)) {
        QFile::remove(path);
        return QString();
    }
    const bool shown = ShellOpenFile(path);
    if (opened)
        *opened = shown;
    return path;
}

// --- Steps ---

bool I_Db::CollectStatValues(CDataCell* cell, std::vector<uint8_t>& values) {
    StatBlockHeader* raw = nullptr;
    int count = 0;
    if (!HasStatBlockList(cell, raw, count))
        return false;
    const std::unique_ptr<StatBlockHeader[]> headers(raw);
    for (int i = 0; i < count; ++i) {
        StatBlockHeader hdr = headers[size_t(i)];
        uint8_t* data = nullptr;
        if (!ReadStatBlock(cell, hdr, data))
            return false;
        const std::unique_ptr<uint8_t[]> block(data);
        if (hdr.Size < 0 || (hdr.Size > 0 && !block))
            return false;
        if (hdr.Flags == 0) {
            values.insert(values.end(), block.get(), block.get() + hdr.Size);
            continue;
        }
        if (hdr.Flags != 1)
            return false;
        uint32_t length = 0;
        if (!GetBlockUncompressedSize(block.get(), uint64_t(hdr.Size), length))
            return false;
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length ? length : 1]);
        if (!bytes)
            return false;
        uint32_t produced = length;
        if (!UncompressBlock(block.get(), uint64_t(hdr.Size), bytes.get(), produced) || produced > length)
            return false;
        values.insert(values.end(), bytes.get(), bytes.get() + produced);
    }
    return true;
}

bool I_Db::RepairSensorCatalogueLimits(I_InfoWnd* progress) {
    if (!ReadSensors())
        return false;
    ShowValue(progress, 0);
    std::vector<SensorRec> sensors;
    {
        auto lock = LockCatalogues();
        sensors = m_Sensors;
    }
    for (SensorRec& s : sensors) {
        if (progress)
            progress->SetInfoText(s.Name);
        const int axis = s.Type == 1 ? 2 : s.Dimension;
        bool changed = UnsetMarkedLimit(s.Q);
        if (axis == 1 || axis == 2)
            changed = UnsetMarkedLimit(s.Q2) || changed;
        if (axis == 2)
            changed = UnsetMarkedLimit(s.Q3) || changed;
        if (changed && !SaveSensor(s))
            return false;
    }
    return true;
}

bool I_Db::ConvertStaticValueRecords(I_DB_TreeItem* item, I_InfoWnd* progress) {
    if (!item)
        return true;
    ShowText(progress, QString());
    if (progress)
        progress->SetInfoText(GetTreeItemPath(item, true));
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    const double s = cells.empty() ? 0 : 100.0 / double(cells.size());
    double p = 0;
    bool ok = true;
    for (CDataCell* cell : cells) {
        ShowValue(progress, p);
        auto* stat = dynamic_cast<CDataCellStatic*>(cell);
        std::vector<uint8_t> raw;
        if (!stat || !cell->IsStatic()) {
            p += s;
            continue;
        }
        if (progress)
            progress->SetInfoText(GetTreeItemPath(cell, true));
        // Converted ahead of step B, a cell of the per-cell layout may not have its table yet,
        // and then it has no values either; once the conversion made every table, a missing one
        // is a failure. A lookup that fails is no answer: the values would stay unconverted.
        bool exists = true;
        if (m_RouteFormat != 1) {
            if (!ReadTableExists(GetStatTableName(cell), exists))
                return false;
            if (!exists && m_bCellTablesMade)
                return false;
        }
        if (!exists || !CollectStatValues(cell, raw)) {
            p += s;
            continue;
        }
        p += s / 3;
        ShowValue(progress, p);
        std::vector<MeasValue> values;
        const int converted = stat->ConvertOldValueRecords(raw.data(), int64_t(raw.size()), values);
        p += s / 3;
        ShowValue(progress, p);
        // A class without a converter gives nothing: storing that would delete its values.
        if (converted != 0)
            ok = stat->StoreStaticValues(values, nullptr, 0, 100) && ok;
        p += s / 3;
        ShowValue(progress, p);
    }
    return ok;
}

bool I_Db::ConvertStoredSpeeds(I_InfoWnd* progress) {
    if (progress) {
        progress->SetInfoTextAndValue(QStringLiteral("Convert speed..."), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    bool ok = DetachSensorFromTree();
    if (!m_pTreeRoot)
        return ok;
    std::vector<CDataCell*> cells;
    m_pTreeRoot->CollectCells(cells);
    const double step = cells.empty() ? 0 : 100.0 / double(cells.size());
    double p = 0;
    for (CDataCell* cell : cells) {
        ShowValue(progress, p);
        p += step;
        if (progress)
            progress->SetInfoText(GetTreeItemPath(cell, true));
        double ratio = cell->GetSpeedRatioToMachine();
        if (!std::isfinite(ratio) || ratio == DBL_MAX)
            ratio = 1.0;
        QString source;
        const double speed = cell->GetParent() ? GetTreeItemSpeedHz(cell->GetParent(), source) : DBL_MAX;
        const int32_t type = cell->GetDataType();
        if (cell->IsStatic() && type != 14) {
            auto* stat = dynamic_cast<CDataCellStatic*>(cell);
            std::vector<MeasValue> values;
            if (!stat || !ReadAllStaticValues(cell, values) || values.empty())
                continue;
            for (MeasValue& v : values) {
                if (v.speed >= 0 && v.speed < 1000000)
                    v.speed *= ratio;
                else if (v.speed == DBL_MAX)
                    v.speed = speed;
            }
            ok = stat->StoreStaticValues(values, nullptr, 0, 100) && ok;
        } else if (cell->IsDynamic() && type != 13 && type != 29 && type != 38) {
            ok = ScaleDynSpeeds(cell, ratio, speed) && ok;
        }
    }
    return ok;
}

bool I_Db::CompleteCellTables(const std::vector<CDataCell*>& cells, I_InfoWnd* progress) {
    bool ok = true;
    const double n = double(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        if (progress)
            progress->SetInfoTextAndValue(QStringLiteral("Checking tables"), double(i) * 100.0 / n);
        t_TblDef table;
        if (cell->IsStatic()) {
            table = Tbl_Cell_Stat_Template;
            table.name = GetStatTableName(cell);
        } else if (cell->IsDynamic()) {
            table = Tbl_Cell_Dyn_Template;
            table.name = GetDynTableName(cell);
        } else {
            continue;
        }
        ok = CreateOrAlterTable(table, 1) == 1 && ok;
    }
    return ok;
}

bool I_Db::RunConversionStep(char step, I_InfoWnd* progress) {
    auto* root = m_pTreeRoot.get();
    auto* rootBranch = dynamic_cast<CBranch*>(root);
    std::vector<CDataCell*> cells;
    if (root)
        root->CollectCells(cells);
    const double n = double(cells.size());
    const QString evaluating = g_strCommon.Evaluation;
    bool ok = true;
    switch (step) {
    case 'A':
        return SetAllImagesType();
    case 'B': {
        ok = CompleteCellTables(cells, progress);
        m_bCellTablesMade = ok;
        Checkpoint(this);
        if (root) {
            const bool began = !IsInTransaction() && BeginTransaction();
            ShowText(progress, g_strDb.ConvertBandToNewForm);
            ok = root->ConvertBandsOfSubtree() && ok;
            ShowText(progress, evaluating);
            EvaluateSubtreeAlarms(root, progress, 0, 100, false);
            if (began)
                ok = CommitTransaction() && ok;
        }
        Checkpoint(this);
        ShowText(progress, g_strDb.ConvUsrLblToNewForm);
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i]->ConvertMarksToUserLabels();
            ShowValue(progress, double(i) * 100.0 / n);
        }
        Checkpoint(this);
        return ok;
    }
    case 'C':
        ShowText(progress, evaluating);
        // The evaluations answer for the data they found (a cell without any gives false), not
        // for their writes, so their answers do not fail the conversion.
        if (root) {
            EvaluateSubtreeAlarms(root, progress, 0, 50, false);
            ReevaluateSubtree(root, progress, 50, 100);
        }
        Checkpoint(this);
        return ok;
    case 'D':
        if (m_RouteFormat == 1 || !CanConvertToSharedTables())
            return true;
        ConvertToSharedTables(progress);
        // The layout conversion gives no answer: a per-cell table still there is what failed.
        ok = m_RouteFormat == 1;
        for (CDataCell* cell : cells) {
            if (cell->IsStatic())
                ok = !TableExists(GetCellStatTableName(cell)) && ok;
            if (cell->IsDynamic()) {
                ok = !TableExists(GetCellDynTableName(cell)) && ok;
                cell->ResetDataCache(-1);
            }
        }
        return ok;
    case 'E': {
        std::vector<QString> errors;
        ok = ConvertTachoFactors(rootBranch, progress, 0, 100, errors);
        if (progress && !errors.empty())
            WriteConversionLog(errors);
        return ok;
    }
    case 'F':
        return !root || ConvertStaticLimitPacks(root);
    case 'G':
    case 'H': {
        std::vector<CDataCell*> list;
        if (step == 'G' && root)
            CollectDelvanCells(root, &list);
        for (CDataCell* cell : cells)
            if (cell->IsStatic() && cell->HasLimitPackOfType(step == 'G' ? 3 : 4))
                list.push_back(cell);
        if (list.empty())
            return true;
        ShowText(progress, evaluating);
        const double count = double(list.size());
        // As in C, an evaluation's answer is about the data it found.
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->EvaluateAlarms(progress, double(i) * 100.0 / count, double(i + 1) * 100.0 / count);
        return true;
    }
    case 'I':
        ShowText(progress, QString());
        ok = RepairSensorLimits(rootBranch, progress);
        return RepairSensorCatalogueLimits(progress) && ok;
    case 'J':
        ShowText(progress, QString());
        return RepairSensorAngles(rootBranch, progress);
    case 'K':
        return ConvertStaticValueRecords(root, progress);
    case 'L':
        return ConvertStoredSpeeds(progress);
    default:
        return false;
    }
}

bool I_Db::RunConversionSteps(int storedVersion, I_InfoWnd* progress) {
    const QByteArray order = StepOrder(storedVersion);
    // Values converted ahead of the steps that no version tells apart would be converted again
    // by a later open: they are committed only with the first version stored after them.
    m_bConversionCommitsHeld = m_bConversionStepsStored && order.size() > 1 && order[0] == 'K';
    struct ReleaseCommits {
        bool& held;
        bool& tablesMade;
        ~ReleaseCommits() { held = tablesMade = false; }
    } release{m_bConversionCommitsHeld, m_bCellTablesMade};
    m_bCellTablesMade = false;
    // A server commits a table change at once, and with it all the open transaction holds: the
    // cells' tables that B makes or completes are made before K converts the values, so that
    // B finds nothing left to change and no table change commits the values ahead of J.
    if (m_bConversionCommitsHeld && order.contains('B')) {
        std::vector<CDataCell*> cells;
        if (m_pTreeRoot)
            m_pTreeRoot->CollectCells(cells);
        if (!CompleteCellTables(cells, progress)) {
            if (m_pErr)
                m_pErr->ReportFormat(QStringLiteral("Conversion step %s of version %d failed"),
                                     QStringLiteral("B"), storedVersion);
            return false;
        }
        m_bCellTablesMade = true;
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        const char step = order[i];
        // A rollback refused inside the step counts as its failure.
        const bool flagged = m_bConversionFailed;
        const bool ok = RunConversionStep(step, progress) && (flagged || !m_bConversionFailed);
        if (!ok) {
            TellConversionFailure(FormatString(u"Conversion step %s of version %d failed",
                                               QString(QLatin1Char(step)), storedVersion));
            return false;
        }
        // Where the steps done stay done, the version they reached goes with them: a later open
        // goes on from there instead of running them again.
        const int reached =
            m_bConversionStepsStored ? VersionOfRemainingSteps(order.mid(i + 1), storedVersion) : 0;
        if (reached > 0) {
            if (WriteVersion(reached, m_ProgramVersion) != 1) {
                TellConversionFailure(
                    FormatString(u"Conversion of version %d failed: version stamp", storedVersion));
                return false;
            }
            m_bConversionCommitsHeld = false;
            Checkpoint(this);
        }
    }
    return true;
}
