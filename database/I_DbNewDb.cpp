// The default content of a new database: the root branch, the measurement subtypes, the
// severity levels, the installation's icons, the version and the information defaults.
#include "core/DurationText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "model/cells/CellBinaries.h"
#include "model/tree/Branch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// Fills a new database with its default content and brings new or attached databases into the
// owner list. Subtypes are built as zeroed byte blocks with values put at fixed offsets, then
// saved and added to the catalogue in memory. InitNewDatabase does this for an empty tree,
// together with the root, severities, icons, version and settings. CreateAndRegister makes its own
// database and drops it again on failure, while the other two entry points leave that work to
// InitCheckAndRegister, which deletes just the object. On both ways the db.ini entry is written
// and a test load has succeeded before the database joins the list.
void PutInt(uint8_t* block, int offset, int32_t value) {
    memcpy(block + offset, &value, sizeof value);
}

void PutFloat(uint8_t* block, int offset, float value) {
    memcpy(block + offset, &value, sizeof value);
}

void PutDouble(uint8_t* block, int offset, double value) {
    memcpy(block + offset, &value, sizeof value);
}

// A unit record: its size 36, the unit index and the prefix index.
void PutUnit(uint8_t* block, int offset, int32_t unit, int32_t prefix) {
    // Writes 12 of the record's 36 bytes and leaves the rest as the caller's zeroed block has it.
    // The next field follows 36 bytes on: a unit at 32 ends where BuildWideband continues, at 68.
    PutInt(block, offset, 36);
    PutInt(block, offset + 4, unit);
    PutInt(block, offset + 8, prefix);
}

// The overall value subtypes (k 2 to 9): the 0-P ones differ from the RMS ones by [4].
void BuildWideband(uint8_t* block, int variant, bool peak) {
    // Both tables are indexed by the variant and must keep the order of the names in
    // BuildDefaultSubType: ISO, BEARING, LBEARING, OVERALL.
    static const float kLow[] = {10.0f, 5000.0f, 500.0f, 0.0f};
    static const float kHigh[] = {1000.0f, 25600.0f, 25600.0f, 25600.0f};
    PutInt(block, 0, 1);
    PutInt(block, 4, peak ? 2 : 1);
    PutInt(block, 12, 1);
    PutInt(block, 16, 1);
    PutFloat(block, 20, kLow[variant]);
    PutFloat(block, 24, kHigh[variant]);
    PutFloat(block, 28, 1.0f);
    if (variant == 0)
        PutUnit(block, 32, 5, 5);
    else
        PutUnit(block, 32, 8, 4);
    PutInt(block, 68, 1);
    PutInt(block, 72, 4);
}

// The time signal subtypes (k 10 to 13).
void BuildTime(uint8_t* block, int variant) {
    static const float kLow[] = {10.0f, 5000.0f, 500.0f, 0.0f};
    static const float kHigh[] = {1000.0f, 25600.0f, 25600.0f, 25600.0f};
    static const float kFactor[] = {1.0f, 0.5f, 0.5f, 1.0f};
    // From the lower limit on, the fields are those of BuildWideband moved 8 bytes forward to the
    // front: 20 becomes 12, the unit goes from 32 to 24 and the last int from 72 to 64.
    PutInt(block, 0, 9);
    PutInt(block, 8, 1);
    PutFloat(block, 12, kLow[variant]);
    PutFloat(block, 16, kHigh[variant]);
    PutFloat(block, 20, kFactor[variant]);
    if (variant == 0)
        PutUnit(block, 24, 5, 5);
    else
        PutUnit(block, 24, 8, 4);
    PutInt(block, 60, 1);
    PutInt(block, 64, 4);
}

int ImageSubTypeOf(const QString& name) {
    // The comparison is exact and case-sensitive, and expects the name without its extension.
    // Other names get 0.
    if (name == QLatin1String("Sensor01_32_S"))
        return 2;
    if (name == QLatin1String("Sensor02_32_S"))
        return 3;
    if (name == QLatin1String("Sensor03_32_S"))
        return 4;
    if (name == QLatin1String("Pump_48_S"))
        return 1;
    return 0;
}

} // namespace

bool BuildDefaultSubType(int k, uint8_t* block, QString& name) {
    if (k < 1 || k > 15 || !block)
        return false;
    // The caller's block must have kDataSize bytes. Clearing it matters because the builders skip
    // offsets, such as 8 in BuildWideband, and would otherwise store leftovers.
    memset(block, 0, SubTypeRec::kDataSize);
    switch (k) {
    case 1:
        name = g_strDataType.Speed;
        PutInt(block, 0, 6);
        PutInt(block, 4, 1);
        PutInt(block, 8, 1);
        PutUnit(block, 12, 14, 4);
        PutDouble(block, 52, 1.0);
        block[60] = 1;
        // The float follows the single byte at 60 without padding, so it lies at the unaligned
        // offset 61. PutFloat copies bytes and can write there.
        PutFloat(block, 61, 1.0f);
        return true;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
        // The table holds addresses and not copies, so the name is the text that is current at the
        // time of the call.
        static const QString* const kNames[] = {&g_strDb.Subtype_ISO_RMS,      &g_strDb.Subtype_BEARING_RMS,
                                                &g_strDb.Subtype_LBEARING_RMS, &g_strDb.Subtype_OVERALL_RMS,
                                                &g_strDb.Subtype_ISO_0P,       &g_strDb.Subtype_BEARING_0P,
                                                &g_strDb.Subtype_LBEARING_0P,  &g_strDb.Subtype_OVERALL_0P};
        name = *kNames[k - 2];
        // k 7, for example, gives variant (7 - 2) % 4 = 1, the band from 5000 to 25600, and peak
        // true, so that [4] becomes 2.
        BuildWideband(block, (k - 2) % 4, k >= 6);
        return true;
    }
    case 10:
    case 11:
    case 12:
    case 13: {
        static const QString* const kNames[] = {&g_strDb.Subtype_ISO_TIME, &g_strDb.Subtype_BEARING_TIME,
                                                &g_strDb.Subtype_LBEARING_TIME,
                                                &g_strDb.Subtype_OVERALL_TIME};
        name = *kNames[k - 10];
        BuildTime(block, k - 10);
        return true;
    }
    // Only 14 and 15 get here, since the range check above has refused everything outside 1 to 15.
    default: {
        const bool iso = k == 14;
        name = iso ? g_strDb.Subtype_ISO_SPEC : g_strDb.Subtype_OVERALL_SPEC;
        PutInt(block, 0, 7);
        PutInt(block, 8, iso ? 4 : 16);
        PutInt(block, 12, 1);
        PutInt(block, 20, 1600);
        PutFloat(block, 24, iso ? 10.0f : 0.0f);
        PutFloat(block, 28, iso ? 1600.0f : 25600.0f);
        if (iso)
            PutUnit(block, 32, 5, 5);
        else
            PutUnit(block, 32, 8, 4);
        PutInt(block, 68, 2);
        return true;
    }
    }
}

bool I_Db::InitNewDatabase() {
    // A tree that already has items counts as success and is left alone, so calling this on a
    // filled database adds no second set of defaults.
    if (CountTreeItems())
        return true;
    auto root = std::make_unique<CBranch>(this, nullptr, 1);
    root->SetName(m_Name);
    if (!InsertTreeItem(root.get())) {
        if (m_pErr)
            m_pErr->ReportText(g_strDb.FailToInitilize);
        return false;
    }
    // A stored root is the tree's from now on.
    CBranch* stored = root.get();
    // If the tree root already holds this pointer, root must let go of it, or two owners would
    // delete the same branch.
    if (m_pTreeRoot.get() == stored)
        root.release();
    m_TreeItems[stored->GetId()] = stored;
    // 2 to 15 first, so that the speed subtype gets the highest id.
    for (int k = 2; k <= 16; ++k)
        if (!CreateDefaultSubType(k == 16 ? 1 : k))
            break;
    CreateDefaultSeverities();
    ImportDefaultIcons();
    // The map holds a plain pointer, so the entry has to go before the two resets below delete the
    // branch. The id is also read from the branch, which must still exist here.
    m_TreeItems.erase(stored->GetId());
    root.reset();
    m_pTreeRoot.reset();
    WriteVersion(25, GetProgramVersionNumber());
    ConvertToSharedTables(nullptr);
    SetOnlineDatabase(m_OnlineDbFlag);
    SetUseT516Config(0);
    ReductionRuleSet rules;
    SetDefaultReductionRules(rules);
    SetKxReduction(1, 21600.0, 1800.0, 0, rules);
    return true;
}

bool I_Db::CreateDefaultSubType(int k) {
    uint8_t block[SubTypeRec::kDataSize] = {};
    int id = -1;
    QString name;
    if (!BuildDefaultSubType(k, block, name))
        return false;
    return StoreSubType(id, name, block);
}

bool I_Db::StoreSubType(int& id, const QString& name, const uint8_t* block) {
    // An id of -1 asks for a new subtype. It is saved first and the catalogue entry takes the id
    // as it stands after the save, so a failed save leaves the catalogue unchanged.
    if (id == -1) {
        if (!SaveSubType(id, name, block))
            return false;
        SubTypeRec rec;
        rec.Id = id;
        rec.Name = name;
        memcpy(rec.Data, block, SubTypeRec::kDataSize);
        auto lock = LockCatalogues();
        m_SubTypes.push_back(rec);
        return true;
    }
    if (id <= 0)
        return false;
    // Held from the search to the end of the update: a push_back from elsewhere could move the
    // records while rec still refers to one. An id that is not in the catalogue returns false
    // without a save.
    auto lock = LockCatalogues();
    for (SubTypeRec& rec : m_SubTypes) {
        if (rec.Id != id)
            continue;
        if (!SaveSubType(id, name, block))
            return false;
        rec.Name = name;
        memcpy(rec.Data, block, SubTypeRec::kDataSize);
        return true;
    }
    return false;
}

bool I_Db::CreateDefaultSeverities() {
    struct Level {
        const QString* name;
        int32_t color;
        int32_t severity;
    };
    const Level kLevels[] = {{&g_strDb.Alert_def_Ok, 0x009900, 1},
                             {&g_strDb.Alert_def_Warning, 0x00F0FF, 2},
                             {&g_strDb.Alert_def_Alert, 0x0099FF, 3},
                             {&g_strDb.Alert_def_Danger, 0x0000FF, 4}};
    std::vector<SeverityRec> levels;
    int32_t id = -1;
    for (const Level& level : kLevels) {
        SeverityRec rec;
        rec.Leading = 1;
        // The four levels get the ids -1, -2, -3 and -4.
        rec.Id = id--;
        rec.Name = *level.name;
        rec.Color = level.color;
        rec.Severity = level.severity;
        levels.push_back(rec);
    }
    if (!SaveSeverities(levels))
        return false;
    // Reloads the severities from the database, which is done only once the save has succeeded.
    ReadSeverities();
    return true;
}

bool I_Db::ImportDefaultIcons() {
    // The parts are joined without a separator, so the program folder has to end with one.
    const QString folder = GetProgramFolder() + QStringLiteral("icons/");
    if (!QFileInfo(folder).isDir())
        return false;
    std::vector<QString> files;
    ListFilesInFolder(folder, QStringLiteral("*.png"), files);
    bool ok = true;
    for (size_t index = 0; index < files.size(); ++index) {
        const QString path = folder + files[index];
        QFile file(path);
        // An entry that cannot be opened is passed over and does not turn the result to false.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        tImage image;
        // The id follows the position in the list: 0, -1, -2 and so on. Skipped files use up their
        // number too, so if the second file cannot be opened the ids are 0, -2, -3.
        image.Id = index == 0 ? 0 : -int32_t(index);
        image.Name = files[index];
        image.Name.remove(QStringLiteral(".png"));
        image.Type = 1;
        // Needs the extension removed first: Pump_48_S.png becomes Pump_48_S and gets subtype 1.
        image.SubType = ImageSubTypeOf(image.Name);
        image.ByteSize = -1;
        // A picture that cannot be decoded is reported and still passed to SaveImage. Only a
        // failed save makes the result false, and the loop goes on with the next file even then.
        if (!PictureToPng(file.readAll(), image.Bytes))
            ReportUndecodedPicture(path);
        if (!SaveImage(&image))
            ok = false;
    }
    return ok;
}

void I_Db::ReportUndecodedPicture(const QString& name) {
    const QString format = QStringLiteral("Error image: %s is no picture, stored without bytes");
    if (m_pErr)
        m_pErr->ReportFormat(format, name);
    else
        WriteLog(format, name);
}

// --- Creating, attaching and registering ---

void I_Db::CreateDatabaseWorker(ProgressJob* job) {
    if (!job || !job->userData)
        return;
    // userData must point to a CheckAndLoadStep. The worker has no return value, so done and code
    // in that step are how InitCheckAndRegister learns the outcome.
    auto* step = static_cast<CheckAndLoadStep*>(job->userData);
    I_Db* db = step->db;
    step->done = db && db->Connect(&step->code, nullptr);
    if (!step->done)
        return;
    step->done = db->CreateNewSchema(db->GetProgressWindow());
    db->InitNewDatabase();
}

bool I_Db::InitCheckAndRegister(I_Db*& newDb) {
    // Takes over the object: on failure it is deleted and the caller's pointer set to null, on
    // success the pointer stays valid.
    if (!newDb)
        return false;
    CheckAndLoadStep step;
    step.db = newDb;
    step.code = 1;
    step.done = true;
    // The step lives on this stack and is read straight after the call, so the worker must have
    // finished when Run returns.
    newDb->Run(&I_Db::CreateDatabaseWorker, newDb, QString(), &step, false);
    // A database that no db.ini entry names would be gone from the list at the next start: it is
    // not added (its file or server database is kept).
    if (step.done && !newDb->SaveConfig()) {
        newDb->TellDbIniNotWritten(errno,
                                   FormatString(u"The database '%s' was not added.", newDb->GetName()));
        newDb->CloseDatabase();
        delete newDb;
        newDb = nullptr;
        return false;
    }
    if (step.done) {
        // A second run with a fresh step loads the new database as a trial. It is closed again in
        // either case, so it enters the list closed. If the trial fails, control falls through to
        // the delete at the end.
        CheckAndLoadStep check;
        check.db = newDb;
        check.code = 0;
        check.done = true;
        newDb->Run(&I_Db::CheckAndLoadWorker, newDb, g_strDb.TreeReading, &check, false);
        newDb->CloseDatabase();
        if (check.done) {
            if (m_pOwnerList)
                m_pOwnerList->Add(newDb);
            return true;
        }
    } else {
        QString text;
        // Code 4 gets the text about a higher version, with the program version added when one is
        // known. Code 8 produces no message, and other codes are reported as a failed connection.
        if (step.code == 4) {
            text = g_strDb.CantOpenHighVer;
            if (newDb->GetProgramVersion() > 0)
                text += QLatin1Char(' ') +
                        FormatString(g_strDb.TryOpenInOrvexVer, newDb->GetProgramVersionText());
        } else if (step.code != 8) {
            text = g_strDb.CannotConnect;
        }
        if (!text.isEmpty() && m_pErr)
            m_pErr->ReportText(text);
    }
    delete newDb;
    newDb = nullptr;
    return false;
}

I_Db* I_Db::CreateAndRegister(HostWindow* arg) {
    I_Db* db = CreateDatabase(arg);
    if (!db)
        return nullptr;
    // The file (or server database) is this call's own: a failure removes it with its section.
    bool sectionWritten = false;
    // sectionWritten is captured by reference, so its value at the time of the call counts: the
    // discards before the db.ini entry is written leave the section alone, the one after the trial
    // load removes it. The object is deleted last because both removals still use it.
    auto discard = [db, &sectionWritten]() -> I_Db* {
        db->DropDatabase();
        if (sectionWritten)
            db->DeleteIniSection();
        delete db;
        return nullptr;
    };
    // The same two numbers that InitNewDatabase writes to the database through WriteVersion, set
    // here so that the object agrees with what is stored.
    db->m_Version = 25;
    db->m_ProgramVersion = GetProgramVersionNumber();
    if (!db->CreateNewSchema(nullptr) || !db->InitNewDatabase())
        return discard();
    // The new database holds nothing yet: without its db.ini entry it is not kept.
    if (!db->SaveConfig()) {
        db->TellDbIniNotWritten(errno, FormatString(u"The database '%s' was not created.", db->GetName()));
        return discard();
    }
    sectionWritten = true;
    CheckAndLoadStep check;
    check.db = db;
    check.code = 0;
    check.done = true;
    db->Run(&I_Db::CheckAndLoadWorker, db, g_strDb.TreeReading, &check, false);
    // The section exists by now, so this discard removes the database and its db.ini entry
    // together.
    if (!check.done)
        return discard();
    db->CloseDatabase();
    if (m_pOwnerList)
        m_pOwnerList->Add(db);
    return db;
}

I_Db* I_Db::AttachAndRegister(HostWindow* dialog) {
    if (!dialog)
        return nullptr;
    I_Db* db = AttachWithDialog(dialog);
    // db is passed by reference and is null after a failure inside, so the deleted object cannot
    // reach the caller.
    return db && InitCheckAndRegister(db) ? db : nullptr;
}

I_Db* I_Db::CreateFromFileAndRegister(HostWindow* dialog, const QString& name, const QString& path) {
    if (!dialog)
        return nullptr;
    I_Db* db = CreateFromFile(dialog, name, path);
    // Unlike CreateAndRegister, a failure here deletes the object without calling DropDatabase.
    return db && InitCheckAndRegister(db) ? db : nullptr;
}
