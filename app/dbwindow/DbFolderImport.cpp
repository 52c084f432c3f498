// The database window's import of measurement folders: the machine tree of each export's
// hierarchy file, a trio of cells under every measuring point, then the overall values, time
// waveforms and spectra of its three data files.
#include "app/dbwindow/DbFolderImport.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "controls/SelectFolderDlg.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/CodePage.h"
#include "platform/FileSearch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace platform::ui;

namespace {

// NextByte asks for at most this much at a time, so the memory used follows the longest row and
// not the size of the file.
constexpr qsizetype kReadChunk = 64 * 1024;

// Only names shown in the tree pass through here; the paths that join the files stay raw bytes.
// Latin-1 gives a character for every byte value, so the fallback cannot fail in its turn.
QString FromAnsi(const QByteArray& bytes) {
    QString text;
    if (!platform::DecodeCodePage(CP_ACP, bytes, text))
        text = QString::fromLatin1(bytes);
    return text;
}

// The field comes by value, so the row keeps its own text: "3,5" is read as "3.5" while the stored
// field still has the comma.
QByteArray NumberText(QByteArray field) {
    field.replace(',', '.');
    return field;
}

} // namespace

// --- The reader ---

SKFCsv::SKFCsv() = default;

SKFCsv::~SKFCsv() {
    Close();
}

// m_Header is kept on purpose: ReadRow closes the file when it meets the end, and the last row it
// hands out still needs the column names for GetField.
void SKFCsv::Close() {
    if (m_File)
        m_File->close();
    m_File.reset();
    m_Buffer.clear();
    m_Pos = 0;
}

// One reader can be opened again for another file; the old header is dropped first, so a failed
// open leaves no columns from the file before.
bool SKFCsv::Open(const QString& path) {
    Close();
    m_Header.clear();
    auto file = std::make_unique<QFile>(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return false;
    m_File = std::move(file);
    Row header;
    ReadRow(header);
    for (size_t i = 0; i < header.size(); ++i)
        m_Header[header[i]] = i; // a repeated name keeps its later position
    // The file may already be closed here, when the header row had no line end. That still counts
    // as opened, and the next ReadRow returns false.
    return !m_Header.empty();
}

int SKFCsv::NextByte() {
    // The buffer is refilled only when every byte of it has been handed out. After Close both the
    // buffer and the file are gone, which gives -1 again and again.
    if (m_Pos >= m_Buffer.size()) {
        if (!m_File)
            return -1;
        m_Buffer = m_File->read(kReadChunk);
        m_Pos = 0;
        if (m_Buffer.isEmpty())
            return -1;
    }
    // Without the cast a byte of 0xFF could come out as -1 where char is signed, and would be
    // taken for the end of the file.
    return static_cast<unsigned char>(m_Buffer[m_Pos++]);
}

bool SKFCsv::ReadRow(Row& row) {
    row.clear();
    if (!m_File)
        return false;
    QByteArray field;
    // Finishes the field being gathered, both at a separator and at the end of a row, and leaves
    // it empty for the next one.
    const auto endField = [&] {
        // The length test keeps a lone quote from counting as the opening and the closing one at
        // once.
        if (field.size() >= 2 && field.startsWith('"') && field.endsWith('"'))
            field = field.mid(1, field.size() - 2);
        // An empty line thus leaves the row without any field, and that is what turns the result
        // of ReadRow to false.
        if (!row.empty() || !field.isEmpty())
            row.push_back(field);
        field.clear();
    };
    for (;;) {
        const int c = NextByte();
        // The pending field is finished before the close, so a last line without LF is still
        // returned as a row. The call after it finds no file and returns false.
        if (c < 0) {
            endField();
            Close();
            break;
        }
        if (c == ';') {
            endField();
        } else if (c == '\r') {
            continue;
        } else if (c == '\n') {
            endField();
            break;
        } else {
            field.append(char(c));
        }
    }
    return !row.empty();
}

// Looks the column up by its exact name. Rows may be shorter than the header, so the position is
// tested against this row too; on false the output is left as it was.
bool SKFCsv::GetField(const Row& row, const QByteArray& name, QByteArray& out) const {
    const auto it = m_Header.find(name);
    if (it == m_Header.end() || it->second >= row.size())
        return false;
    out = row[it->second];
    return true;
}

// A number at the start of the text is enough, so "3,5 mm" gives 3.5. An empty field or one that
// starts with other text gives false.
bool SKFCsv::GetFloat(const Row& row, const QByteArray& name, float& out) const {
    QByteArray text;
    return GetField(row, name, text) && std::sscanf(NumberText(text).constData(), "%g", &out) == 1;
}

// Positions count from 0. The data files keep their samples behind the named columns, so those are
// reached by position and not by name.
bool SKFCsv::GetFloatAt(const Row& row, size_t position, float& out) const {
    return position < row.size() && std::sscanf(NumberText(row[position]).constData(), "%g", &out) == 1;
}

bool SKFCsv::GetIntAt(const Row& row, size_t position, int32_t& out) const {
    if (position >= row.size())
        return false;
    // Read in 64 bits first, so that 3000000000 is refused by the range test instead of wrapping
    // to a negative number. "12,7" gives 12, as the reading stops at the point.
    long long value = 0;
    if (std::sscanf(NumberText(row[position]).constData(), "%lld", &value) != 1 || value < INT32_MIN ||
        value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

namespace {

// Day, month, year, hour, minute and, with six fields, second read by the pattern; no range
// tests.
bool ReadDayFirst(const QByteArray& text, const char* pattern, int fields, SYSTEMTIME& out) {
    // All six addresses are passed even with a pattern of five fields; sscanf ignores the surplus
    // one, and the zero set here stays as the seconds.
    int v[6] = {};
    // A text that breaks off early gives a smaller count and is refused whole, before anything is
    // written to the output.
    if (std::sscanf(text.constData(), pattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != fields)
        return false;
    out.wDay = uint16_t(v[0]);
    out.wMonth = uint16_t(v[1]);
    out.wYear = uint16_t(v[2]);
    out.wHour = uint16_t(v[3]);
    out.wMinute = uint16_t(v[4]);
    out.wSecond = uint16_t(v[5]);
    return true;
}

} // namespace

// A blank in the pattern matches any run of white space, even none, so the day and month may stand
// with or without a space after their dots. The output is cleared first and stays zero on failure.
bool SKFCsv::GetDateTimeSec(const Row& row, const QByteArray& name, SYSTEMTIME& out) const {
    out = SYSTEMTIME{};
    QByteArray text;
    return GetField(row, name, text) && ReadDayFirst(text, "%d. %d. %d %d:%d:%d", 6, out);
}

bool SKFCsv::GetDateTimeMin(const Row& row, const QByteArray& name, SYSTEMTIME& out) const {
    out = SYSTEMTIME{};
    QByteArray text;
    return GetField(row, name, text) && ReadDayFirst(text, "%d.%d.%d %d:%d", 5, out);
}

// "A\\B\" split at the backslash gives "A", an empty piece and "B". An empty text gives no pieces
// at all.
std::vector<QByteArray> SplitString(const QByteArray& text, char separator) {
    std::vector<QByteArray> pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0) {
            pieces.push_back(text.mid(start));
            break;
        }
        pieces.push_back(text.mid(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Works down the folders by calling itself, with all levels appending to the same list. A folder
// whose search finds nothing or fails adds nothing and does not stop the others.
void FindHierarchyFiles(const QString& folder, std::vector<QString>& paths) {
    std::vector<platform::SearchEntry> entries;
    if (platform::FindEntries(folder + QStringLiteral("/*"), entries) != platform::SearchStatus::Found)
        return;
    static const QString kSuffix = QStringLiteral("Hierarchy.csv");
    for (const platform::SearchEntry& entry : entries) {
        // Without this test the entry for the folder itself would send the recursion round for
        // ever.
        if (entry.name == QStringLiteral(".") || entry.name == QStringLiteral(".."))
            continue;
        const QString path = folder + QLatin1Char('/') + entry.name;
        if (entry.isFolder) {
            // A linked folder may lead back up: it is not entered.
            if (!QFileInfo(path).isSymLink())
                FindHierarchyFiles(path, paths);
        } else if (entry.name.right(kSuffix.size()).compare(kSuffix, Qt::CaseInsensitive) == 0) {
            paths.push_back(path);
        }
    }
}

// --- The import ---

namespace {

// Finds the cell for a data row. The key is the raw "Path" of the hierarchy row, which has to
// equal the "Point Path" of the data row byte for byte. The maps only point at cells that hang in
// the tree, and serve a single hierarchy file.
struct ImportMaps {
    std::map<QByteArray, CDataCell*> overall, time, spectrum;
};

// The branch under the parent named so, else a new one of the type, stored and shown; null when
// the new one did not store: it is not attached.
I_DB_TreeItem* FindOrAddBranch(I_Db* db, CDBTree* tree, I_DB_TreeItem* parent, const QString& name,
                               int32_t type) {
    // A branch found by name is used whatever its type is; the type passed in counts for a new
    // branch only. This is also what lets many rows share their upper branches.
    if (I_DB_TreeItem* found = parent->FindChildBranchByName(name))
        return found;
    auto branch = std::make_unique<CBranch>(db, parent, 1);
    branch->SetName(name);
    branch->SetType(type);
    // The record is stored before the branch is attached, so on failure the unique_ptr frees the
    // branch and the tree has not been touched.
    if (!branch->InsertIntoDb())
        return nullptr;
    CBranch* stored = branch.release();
    parent->InsertChildSorted(stored);
    // Without a tree window the branch is still stored and attached; only the showing is left out.
    if (tree)
        tree->AddItem(stored);
    return stored;
}

// The point's trio of cells, each stored, shown and mapped; false at the first that did not
// store: it and those after it are left out.
bool AddPointCells(I_Db* db, CDBTree* tree, I_DB_TreeItem* point, const QString& suffix,
                   const QByteArray& path, ImportMaps& maps) {
    std::unique_ptr<CDataCell> overall, time, spectrum;
    QString names[3];
    // The suffix is the point's name after its two-character code: "1H" gives an empty one, "1H
    // Env" gives " Env" and "1H SPEC 100" gives " SPEC 100", each with its leading blank.
    if (suffix.isEmpty()) {
        overall = std::make_unique<CDataCellWideband>(db, point);
        time = std::make_unique<CDataCellTime>(db, point);
        time->SetUnit(k220::UnitMmPerS);
        spectrum = std::make_unique<CDataCellSpec>(db, point);
        names[0] = QStringLiteral("Overall_mm/s");
        names[1] = QStringLiteral("Time_mm/s");
        names[2] = QStringLiteral("Spec_mm/s");
    } else if (suffix == QStringLiteral(" Env")) {
        overall = std::make_unique<CDataCellEnvWideband>(db, point);
        overall->SetEnvDetectType(3);
        time = std::make_unique<CDataCellEnvTime>(db, point);
        time->SetEnvFreqMax(4096.0f);
        time->SetDuration(1.0f);
        spectrum = std::make_unique<CDataCellEnvSpec>(db, point);
        spectrum->SetLines(1600);
        spectrum->SetBandRange(1600.0f);
        names[0] = QStringLiteral("Env_g");
        names[1] = QStringLiteral("EnvTime_g");
        names[2] = QStringLiteral("EnvSpec_g");
    } else if (suffix == QStringLiteral(" SPEC 100")) {
        overall = std::make_unique<CDataCellWideband>(db, point);
        overall->SetDuration(10.0f);
        overall->SetFreqMax(128.0f);
        time = std::make_unique<CDataCellTime>(db, point);
        time->SetFreqMax(128.0f);
        time->SetDuration(10.0f);
        time->SetUnit(k220::UnitMmPerS);
        spectrum = std::make_unique<CDataCellSpec>(db, point);
        spectrum->SetLines(1600);
        spectrum->SetBandRange(128.0f);
        names[0] = QStringLiteral("Overall_100_mm/s");
        names[1] = QStringLiteral("Time_100_mm/s");
        names[2] = QStringLiteral("Spec_100_mm/s");
    } else {
        // Any other suffix is no failure: the point gets no cells, and data rows with its path
        // later find nothing in the maps and are passed over.
        return true;
    }
    // Both arrays and the names share one order, overall, time, spectrum; a change to one needs
    // the same change in the others.
    std::unique_ptr<CDataCell>* cells[3] = {&overall, &time, &spectrum};
    std::map<QByteArray, CDataCell*>* targets[3] = {&maps.overall, &maps.time, &maps.spectrum};
    for (int i = 0; i < 3; ++i) {
        (*cells[i])->SetName(names[i]);
        // Cells stored before the failing one stay in the tree and in the maps, so they can still
        // receive their values. The rest are freed by their unique_ptr on return.
        if (!(*cells[i])->InsertIntoDb())
            return false;
        // Released only once it is stored; from here the tree and the maps use the plain pointer.
        CDataCell* cell = cells[i]->release();
        point->InsertChildSorted(cell);
        if (tree)
            tree->AddItem(cell);
        (*targets[i])[path] = cell;
    }
    return true;
}

// A digit and a capital ASCII letter must come first: "1H Env" passes, "H1" and "1h" do not. The
// size is tested before the two characters are read.
bool IsPointCode(const QByteArray& name) {
    return name.size() >= 2 && name[0] >= '0' && name[0] <= '9' && name[1] >= 'A' && name[1] <= 'Z';
}

// The samples of a row from the position on; a field that is no number gives 0.
std::vector<DynSample> RowSamples(const SKFCsv& csv, const SKFCsv::Row& row, size_t first, int32_t count) {
    // The count must not be negative, as the cast would make it huge; ReadDynamicRow has refused
    // any count below 1 before this is called. With first 10 and count 3 the fields 10, 11 and 12
    // are read.
    std::vector<DynSample> samples(size_t(count), DynSample{0.f, 0});
    for (int32_t i = 0; i < count; ++i) {
        float v = 0.f;
        if (csv.GetFloatAt(row, first + size_t(i), v))
            samples[size_t(i)].value = v;
    }
    return samples;
}

// The common checks of a time or spectrum row: its cell, time, count, step value and speed.
// The field count is compared in 64 bits, so a huge count from the file cannot pass it.
bool ReadDynamicRow(const SKFCsv& csv, const SKFCsv::Row& row, const std::map<QByteArray, CDataCell*>& map,
                    size_t firstSample, CDataCell*& cell, SYSTEMTIME& time, int32_t& count, float& value,
                    float& speed) {
    QByteArray path;
    // Path and time are found by column name, the count and the two numbers by fixed position.
    // These files give the time to the minute, unlike the overall values.
    if (!csv.GetField(row, "Point Path", path) || !csv.GetDateTimeMin(row, "DTS", time) || row.size() <= 5 ||
        !csv.GetIntAt(row, 5, count) || !csv.GetFloatAt(row, 6, value) || !csv.GetFloatAt(row, 7, speed))
        return false;
    const auto it = map.find(path);
    // The row must hold every sample it announces: a count of 1024 with samples from 10 needs at
    // least 1034 fields. This is also what bounds the memory RowSamples takes.
    if (it == map.end() || count < 1 || int64_t(row.size()) < int64_t(count) + int64_t(firstSample))
        return false;
    // Set only after every check, whereas the other outputs may be partly filled when the result
    // is false.
    cell = it->second;
    return true;
}

// False when the record did not store.
using StoreRow = std::function<bool(CDataCell* cell, uint64_t time, int32_t count, float value, float speed,
                                    const std::vector<DynSample>& samples)>;

// One data file of records: each row that passes the checks is stored by `store`, and one that
// did not store is counted; a file that cannot be opened is reported with the pattern.
void ImportDynamicFile(const QString& path, const char16_t* failure,
                       const std::map<QByteArray, CDataCell*>& map, size_t firstSample,
                       const std::function<void(const QString&)>& box, const StoreRow& store,
                       int& notStored) {
    SKFCsv csv;
    // A file that will not open is told to the user at once and does not enter the count of
    // records not stored.
    if (!csv.Open(path)) {
        box(FormatString(failure, path));
        return;
    }
    SKFCsv::Row row;
    while (csv.ReadRow(row)) {
        CDataCell* cell = nullptr;
        SYSTEMTIME time{};
        int32_t count = 0;
        float value = 0, speed = 0;
        // The order matters: the samples are gathered and the cell is used only after the checks
        // have passed. A row that fails them is skipped without being counted.
        if (ReadDynamicRow(csv, row, map, firstSample, cell, time, count, value, speed) &&
            !store(cell, SystemTimeToFileTimeValue(time), count, value, speed,
                   RowSamples(csv, row, firstSample, count)))
            ++notStored;
    }
}

} // namespace

// Gathers all hierarchy files below the chosen folder, imports them one after another into a
// shared tally, and then shows a single summary. A failure in one file does not keep the next from
// being tried.
void CDBChild::ImportMeasurementFolders() {
    SelectFolderDlg dialog(QStringLiteral("Select folder"), QString(), 0, this);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<QString> files;
    FindHierarchyFiles(dialog.m_FolderPath, files);
    FolderImportTally tally;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the whole import.
        const SaveWaitBound lockWait(m_pDb);
        for (const QString& path : files) {
            WaitCursor wait;
            ImportHierarchyFile(path, &tally);
        }
        // Has to be asked inside the block, while lockWait still exists.
        busy = lockWait.RanOut();
    }
    RepaintTree();
    update();
    // Zero counts also cover a folder without hierarchy files. Files that could not be opened have
    // had their own message by now and do not change this one.
    if (tally.items == 0 && tally.measurements == 0) {
        ShowMessageBox(this, QStringLiteral("Done"), QStringLiteral("Info"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    QString text = QStringLiteral("The import is incomplete:");
    if (tally.items > 0)
        text += FormatString(u" %d tree items could not be saved, and what their hierarchy files list after "
                             u"them was not imported.",
                             tally.items);
    if (tally.measurements > 0)
        text += FormatString(u" %d measurements could not be saved.", tally.measurements);
    if (busy)
        text += QStringLiteral("\n\n") + g_strDb.DataBusy;
    ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

// Two passes: the hierarchy file builds branches and cells and fills the maps, then the three data
// files are matched to those cells by path. A caller without a tally may pass null; the failures
// are then counted in a local one and dropped.
void CDBChild::ImportHierarchyFile(const QString& path, FolderImportTally* tally) {
    FolderImportTally own;
    FolderImportTally& failed = tally ? *tally : own;
    I_Db* db = m_pDb;
    I_DB_TreeItem* root = db ? db->GetTreeRoot() : nullptr;
    if (!root)
        return;
    // Lets ImportDynamicFile, which is no member and knows no window, show its messages over this
    // one.
    const std::function<void(const QString&)> box = [this](const QString& text) {
        ShowMessageBox(this, text, QString(), MB_OK);
    };
    SKFCsv hierarchy;
    if (!hierarchy.Open(path)) {
        box(FormatString(u"Error opening file %s", path));
        return;
    }
    // Only "Type" is tested up front; a missing "Path" or "Name" column comes out at the first row
    // below.
    if (!hierarchy.HasColumn("Type")) {
        box(FormatString(u"Type was not found in hierarchy file %s", path));
        return;
    }
    ImportMaps maps;
    SKFCsv::Row row;
    // The number serves the message only. It starts at 2 because the header, read by Open, is row
    // 1.
    for (int number = 2; hierarchy.ReadRow(row); ++number) {
        QByteArray type, itemPath, name;
        // An incomplete row gives up the whole file, data files included. That differs from an
        // item that did not store, which only ends the hierarchy pass.
        if (!hierarchy.GetField(row, "Type", type) || !hierarchy.GetField(row, "Path", itemPath) ||
            !hierarchy.GetField(row, "Name", name)) {
            box(FormatString(u"Item Type, Path or Name was not found on row %d in hierarchy file %s", number,
                             path));
            return;
        }
        const std::vector<QByteArray> components = SplitString(itemPath, '\\');
        if (type == "Hierarchy" || type == "Set" || type == "Machine") {
            I_DB_TreeItem* current = root;
            // Walks down from the root, adding what is missing. After a row for "Plant", a
            // "Machine" row for "Plant\Pump" finds the first branch and adds only "Pump", with
            // type 2.
            for (size_t i = 0; current && i < components.size(); ++i)
                current =
                    FindOrAddBranch(db, m_pTree, current, FromAnsi(components[i]), type == "Machine" ? 2 : 1);
            if (!current) {
                // The pass ends here, but the data files are still read for the cells mapped so
                // far.
                ++failed.items;
                break;
            }
        } else if (type == "POINT") {
            // Goes down as far as branches of these names exist and adds none. For "Plant\Pump\1H
            // Env" with no branch called "1H Env" it stops at "Pump", which becomes the parent.
            I_DB_TreeItem* parent = root;
            for (const QByteArray& component : components) {
                I_DB_TreeItem* next = parent->FindChildBranchByName(FromAnsi(component));
                if (!next)
                    break;
                parent = next;
            }
            if (!IsPointCode(name))
                continue;
            // "1H", "1H Env" and "1H SPEC 100" under one parent share the branch "1H"; the rest of
            // the name selects the trio of cells. The map key is the full path, so the trios stay
            // apart.
            I_DB_TreeItem* point = FindOrAddBranch(db, m_pTree, parent, FromAnsi(name.left(2)), 3);
            if (!point || !AddPointCells(db, m_pTree, point, FromAnsi(name.mid(2)), itemPath, maps)) {
                ++failed.items;
                break;
            }
        }
    }

    // What stands before the ending is shared by the data files: "Mill_Hierarchy.csv" leads to
    // "Mill_Overall.csv", "Mill_Time.csv" and "Mill_Spectra.csv".
    QString prefix = path;
    ReplaceAll(prefix, QStringLiteral("Hierarchy.csv"), QString());
    // Overall values, one append a row.
    SKFCsv overall;
    // A missing file is reported, and the import goes on with the next one.
    if (!overall.Open(prefix + QStringLiteral("Overall.csv"))) {
        box(FormatString(u"Error time file %s", prefix + QStringLiteral("Overall.csv")));
    } else {
        while (overall.ReadRow(row)) {
            QByteArray pointPath;
            SYSTEMTIME time{};
            float value = 0;
            // Rows that cannot be read or belong to no mapped point are skipped silently; the
            // tally counts only values that were refused by the store.
            if (!overall.GetField(row, "Point Path", pointPath) ||
                !overall.GetDateTimeSec(row, "DTS", time) || !overall.GetFloat(row, "Value", value))
                continue;
            const auto it = maps.overall.find(pointPath);
            if (it == maps.overall.end())
                continue;
            std::vector<MeasValue> values(1);
            InitMeasValue(values[0]);
            SetMeasValueType(values[0], 1);
            SetMeasValueMain(values[0], value);
            SetMeasValueTimeFromSystemTime(values[0], time);
            if (!it->second->AppendStaticValues(values))
                ++failed.measurements;
        }
    }
    // Time waveforms: N at 5, length (s) at 6, speed at 7, samples from 10.
    ImportDynamicFile(
        prefix + QStringLiteral("Time.csv"), u"Error time file %s", maps.time, 10, box,
        [](CDataCell* cell, uint64_t time, int32_t count, float length, float speed,
           const std::vector<DynSample>& samples) {
            auto* waveform = dynamic_cast<CDataCellTimeType*>(cell);
            // The store takes the step between samples in milliseconds: 0.5 s with 1000 samples
            // gives 500 / 1000 = 0.5. The count is at least 1 here, so the division holds.
            const float lengthMs = length * 1000.0f;
            int32_t id = 0;
            return !waveform || waveform->StoreTimeRecordValues(id, time, count, double(lengthMs) / count,
                                                                speed, 1, samples.data(), 0, 0, 0, 0, 0);
        },
        failed.measurements);
    // Spectra: N at 5, highest frequency at 6, speed at 7, amplitudes from 12.
    ImportDynamicFile(
        prefix + QStringLiteral("Spectra.csv"), u"Error spec file %s", maps.spectrum, 12, box,
        [](CDataCell* cell, uint64_t time, int32_t count, float top, float speed,
           const std::vector<DynSample>& samples) {
            auto* spectrum = dynamic_cast<CDataCellDynamic*>(cell);
            int32_t id = 0;
            // The step is the top value shared out over the lines: 1000 with 800 lines gives 1.25.
            // A cell of another kind yields true and so is not counted as a failure.
            return !spectrum || spectrum->StoreDynRecordValues(id, time, count, double(top) / count, speed, 2,
                                                               1, samples.data(), 0.f, 0, 0);
        },
        failed.measurements);
}
