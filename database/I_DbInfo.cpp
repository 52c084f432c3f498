// The information parameters of the database (the XML text of its information table), the
// test run kept in them and the cloud settings the client asks for.
#include "core/DateTimeText.h"
#include "core/DbSecrets.h"
#include "core/DurationText.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/StringUtils.h"
#include "core/texts/StrDb.h"
#include "database/DbInfoXml.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/SecretKeyTexts.h"
#include "database/schema/SchemaTables.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <cmath>
#include <exception>

namespace {

// The four rules of a stored text, each marked enabled before the text is applied.
ReductionRuleSet ParseEnabledRules(const QString& text) {
    ReductionRuleSet set;
    for (ReductionRule& rule : set.rules)
        rule.enabled = true;
    std::vector<QString> fields;
    if (SplitFields(text, fields, QStringLiteral("|")) && fields.size() >= set.rules.size()) {
        for (size_t i = 0; i < set.rules.size(); ++i)
            ParseReductionRule(fields[i], set.rules[i]);
    }
    return set;
}

// Sets one integer of the read parameters and saves them; 0 while they are unread.
int SetInfoInt(I_Db& db, int32_t XmlDbInfoParams::*field, int value) {
    XmlDbInfoParams* params = db.GetInfoParams();
    if (!db.IsInfoParamsRead())
        return 0;
    return db.SaveInfoParams(params, [&](XmlDbInfoParams& p) { p.*field = value; });
}

// Takes into the stored parameters what this connection changed in its copy (mine) since it
// read or saved them (base); what another connection stored since is kept.
void TakeChangedInfo(XmlDbInfoParams& stored, const XmlDbInfoParams& mine, const XmlDbInfoParams& base) {
    const auto take = [](auto& to, const auto& from, const auto& was) {
        if (!(from == was))
            to = from;
    };
    take(stored.IsOnlineDb, mine.IsOnlineDb, base.IsOnlineDb);
    take(stored.Translate, mine.Translate, base.Translate);
    take(stored.ReadableStaticsEnabled, mine.ReadableStaticsEnabled, base.ReadableStaticsEnabled);
    take(stored.UserInfo, mine.UserInfo, base.UserInfo);
    take(stored.Partitioned, mine.Partitioned, base.Partitioned);
    take(stored.PartitionMBSize, mine.PartitionMBSize, base.PartitionMBSize);
    take(stored.UseT516Cfg, mine.UseT516Cfg, base.UseT516Cfg);
    take(stored.KxRed, mine.KxRed, base.KxRed);
    take(stored.KxRed_FreqSec, mine.KxRed_FreqSec, base.KxRed_FreqSec);
    take(stored.KxRed_MaxTimeSec, mine.KxRed_MaxTimeSec, base.KxRed_MaxTimeSec);
    take(stored.KxRed_Shrink, mine.KxRed_Shrink, base.KxRed_Shrink);
    take(stored.KxRed_Par, mine.KxRed_Par, base.KxRed_Par);
    take(stored.CanConvertDb, mine.CanConvertDb, base.CanConvertDb);
    take(stored.DbRevisionVer, mine.DbRevisionVer, base.DbRevisionVer);
    // The lists and the test run as a whole.
    const auto kinds = [](const XmlDbInfoParams& p) {
        std::vector<int> list;
        QMutexLocker lock(&p.ReportDispAlarm.GetLock());
        for (int i = 0; i < p.ReportDispAlarm.GetCount(); ++i)
            list.push_back(p.ReportDispAlarm[i]->iVal);
        return list;
    };
    if (const std::vector<int> own = kinds(mine); own != kinds(base)) {
        stored.ReportDispAlarm.RemoveAll();
        for (int kind : own)
            stored.ReportDispAlarm.Add(new SDS_INT(kind));
    }
    if (mine.TestRun->ToText() != base.TestRun->ToText()) {
        // Copied cell by cell: a text copy would give a cell without regulator the default one.
        const XmlTestRun& run = *mine.TestRun;
        XmlTestRun& to = *stored.TestRun;
        to.start = run.start;
        to.lensec = run.lensec;
        to.Finished = run.Finished;
        to.Cells.RemoveAll();
        QMutexLocker lock(&run.Cells.GetLock());
        for (int i = 0; i < run.Cells.GetCount(); ++i) {
            auto cell = std::make_unique<XmlCell>();
            cell->id = run.Cells[i]->id;
            delete cell->par;
            cell->par = nullptr;
            if (const XmlRegulator* par = run.Cells[i]->par) {
                cell->par = new XmlRegulator();
                par->CopyTo(cell->par);
            }
            to.Cells.Add(cell.release());
        }
    }
    const XmlCloud& cloud = *mine.Cloud;
    const XmlCloud& was = *base.Cloud;
    take(stored.Cloud->Enabled, cloud.Enabled, was.Enabled);
    take(stored.Cloud->Srvr, cloud.Srvr, was.Srvr);
    take(stored.Cloud->Usr, cloud.Usr, was.Usr);
    take(stored.Cloud->LogLvl, cloud.LogLvl, was.LogLvl);
    if (cloud.Pwd != was.Pwd || cloud.PwdUnread != was.PwdUnread) {
        stored.Cloud->Pwd = cloud.Pwd;
        stored.Cloud->PwdUnread = cloud.PwdUnread;
        // A password typed here is under no key yet.
        stored.Cloud->PwdKeyId = cloud.Pwd != was.Pwd ? QString() : cloud.PwdKeyId;
    }
}

// Runs write (WriteInfoXml's result) in a write transaction begun here, or in the caller's open
// one; one begun here is committed only after a written row and rolled back otherwise, also
// when write throws. 0 when it cannot begin or commit.
template <class Write> int WriteInOneTransaction(I_Db& db, Write&& write) {
    const bool own = !db.IsInTransaction();
    if (own && !db.BeginWriteTransaction())
        return 0;
    int result = 0;
    try {
        result = write();
    } catch (...) {
        if (own)
            db.RollbackTransaction();
        throw;
    }
    if (own && result == 1 && !db.CommitTransaction())
        result = 0;
    if (own && result != 1)
        db.RollbackTransaction();
    return result;
}

void ReadInfoText(XmlDbInfoParams& params, const QString& text) {
    try {
        params.FromText(text);
    } catch (const XmlException&) {
        // A damaged item: what was read before it stays; the rest keeps its value.
    }
}

} // namespace

InfoSaveBound::InfoSaveBound(I_Db& db) : m_Db(db) {
    if (m_Db.m_InfoWaitBounds.fetch_add(1) == 0)
        m_Db.BoundLockWait(I_Db::kInfoSaveWaitS);
}

InfoSaveBound::~InfoSaveBound() {
    if (m_Db.m_InfoWaitBounds.fetch_sub(1) == 1)
        m_Db.BoundLockWait(0);
}

XmlDbInfoParams* I_Db::GetInfoParams() {
    if (IsInfoParamsRead())
        return m_pInfoParams.get();
    std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
    // Another thread may have read them while this one waited.
    if (IsInfoParamsRead())
        return m_pInfoParams.get();
    QString text;
    bool read = ReadInfoXml(text);
    if (!m_pInfoParams) {
        m_pInfoParams = MakeOwned<XmlDbInfoParams>();
        m_bInfoParamsRead = false;
    }
    if (read) {
        ReadInfoText(*m_pInfoParams, text);
        m_pInfoParams->savedTime = GetLocalTimeMs();
    } else {
        // No row at all is "nothing stored" too; a failed read is not.
        int count = -1;
        read = CountRows(Tbl_Info, count) && count == 0;
    }
    // What this connection read: a save tells its own changes from it.
    if (read) {
        m_pInfoBase = MakeOwned<XmlDbInfoParams>();
        ReadInfoText(*m_pInfoBase, text);
    }
    m_bInfoParamsRead = read;
    return m_pInfoParams.get();
}

int I_Db::SaveInfoParams(XmlDbInfoParams* params, const std::function<void(XmlDbInfoParams&)>& set,
                         const std::function<void(XmlDbInfoParams&)>& edit) {
    m_LastInfoSaveFailure = InfoSaveFailure::Failed;
    m_bInfoNotSavedToTell = true;
    if (!params || params != m_pInfoParams.get() || !IsInfoParamsRead()) {
        NoteInfoSaveFailure();
        LogInfoNotSaved();
        return 0;
    }
    // The changes go to a copy: until the row is written the parameters stay as last read or
    // saved, for the getters and for the next save's comparison.
    XmlDbInfoParams mine;
    params->CopyTo(&mine);
    if (edit)
        edit(mine);
    const InfoSaveBound bound(*this);
    // Another workstation may have saved since this connection read the text: it is read again
    // under the row's write lock, and only what this connection changed goes over it.
    QString written;
    const int result = WriteInOneTransaction(*this, [&] {
        QString stored;
        int count = -1;
        // A wait that ran out is not waited again by counting the rows.
        if (!ReadInfoXmlForUpdate(stored) &&
            (LockWaitRanOut() || !(CountRows(Tbl_Info, count) && count == 0)))
            return 0;
        auto merged = MakeOwned<XmlDbInfoParams>();
        ReadInfoText(*merged, stored);
        TakeChangedInfo(*merged, mine, *m_pInfoBase);
        if (set)
            set(*merged);
        // A password goes under the key of its kind (SecretKeyToWrite); the key named by another
        // workstation since this one read the text stays named.
        XmlCloud* cloud = merged->Cloud;
        QString toName;
        cloud->PwdKeyId = ChooseSecretKey(cloud->Pwd, cloud->PwdKeyId, cloud->PwdUnread, toName, &stored);
        if (merged->DbKeyId.isEmpty())
            merged->DbKeyId = mine.DbKeyId.isEmpty() ? toName : mine.DbKeyId;
        merged->savedTime = GetLocalTimeMs();
        written = merged->ToText();
        return WriteInfoXml(written);
    });
    if (result == 1) {
        // This connection now holds what is stored.
        std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
        ReadInfoText(*params, written);
        ReadInfoText(*m_pInfoBase, written);
        m_LastInfoSaveFailure = InfoSaveFailure::None;
    } else {
        NoteInfoSaveFailure();
        LogInfoNotSaved();
    }
    return result;
}

void I_Db::NoteInfoSaveFailure() {
    if (ConnectionWasLost()) {
        // The loss is told once: by this save's caller unless the user read of it already.
        m_LastInfoSaveFailure = InfoSaveFailure::Lost;
        m_bInfoNotSavedToTell = ClaimLostNotice();
        m_InfoLostClosedText = LostClosedText();
    } else if (LockWaitRanOut()) {
        m_LastInfoSaveFailure = InfoSaveFailure::Busy;
    }
}

void I_Db::LogInfoNotSaved() const {
    if (m_pErr)
        m_pErr->LogText(FormatString(u"%s: %s", m_Name, InfoNotSavedText()));
}

QString I_Db::InfoNotSavedText() const {
    switch (m_LastInfoSaveFailure) {
    case InfoSaveFailure::Busy:
        return g_strDb.InfoNotSavedBusy;
    case InfoSaveFailure::Lost:
        return m_InfoLostClosedText.isEmpty()
                   ? QString(g_strDb.InfoNotSavedLost)
                   : g_strDb.InfoNotSavedLost + QStringLiteral("\n\n") + m_InfoLostClosedText;
    default:
        return g_strDb.InfoNotSaved;
    }
}

namespace {

// The texts in force on this thread, innermost first.
thread_local const SecretKeyTexts* t_secretKeyTextsInForce = nullptr;

// The key the database names: in its stored text, else in the parameters this connection read.
QString DatabaseNamedKeyOf(I_Db& db, bool infoRead, const QString& info) {
    QString named = infoRead ? XmlDbInfoParams::KeyIdIn(info) : QString();
    if (named.isEmpty() && db.IsInfoParamsRead())
        named = db.GetInfoParams()->DbKeyId;
    return named;
}

// The stored definitions of the database's units; false when they could not be read.
bool ReadStoredUnitTexts(I_Db& db, QStringList& texts) {
    std::vector<OnlineUnitRec> units;
    const bool read = db.ReadOnlineUnits(&units);
    for (const OnlineUnitRec& unit : units)
        texts.push_back(unit.Params);
    return read;
}

} // namespace

QString I_Db::SecretKeyToWrite(const QString& clear, const QString& keyId, const QString& unread) {
    QString toName;
    const QString key = ChooseSecretKey(clear, keyId, unread, toName);
    NameSecretKey(toName);
    return key;
}

QString I_Db::ChooseSecretKey(const QString& clear, const QString& keyId, const QString& unread,
                              QString& toName, const QString* storedInfo) {
    toName.clear();
    if (clear.isEmpty())
        return QString();
    DbSecretKeys& keys = ProgramDbSecretKeys();
    // Within a save of several texts, the texts as stored when it began.
    const SecretKeyTexts* atStart = storedInfo ? nullptr : SecretKeyTexts::Of(this);
    QString info;
    bool infoRead = false;
    QString named;
    if (atStart) {
        info = atStart->info;
        infoRead = atStart->infoRead;
        named = atStart->named;
    } else {
        infoRead = storedInfo ? (info = *storedInfo, true) : ReadInfoXml(info);
        named = DatabaseNamedKeyOf(*this, infoRead, info);
    }
    QStringList stored;
    // The stored passwords are read only where the database names no key, or neither the key
    // it names nor the text's own is held here.
    if (named.isEmpty() || (!keys.Holds(named) && !keys.Holds(keyId))) {
        if (atStart && atStart->unitsRead)
            stored = atStart->units;
        else
            ReadStoredUnitTexts(*this, stored);
        if (infoRead)
            stored.push_back(info);
    }
    const QString key = keys.KeyToWrite(clear, keyId, unread, named, stored, GetName());
    if (named.isEmpty())
        toName = DbSecretKeys::KeyToName(key, stored);
    return key;
}

SecretKeyTexts::SecretKeyTexts(I_Db& db) : m_Bound(db), m_pDb(&db), m_pOuter(t_secretKeyTextsInForce) {
    infoRead = db.ReadInfoXml(info);
    named = DatabaseNamedKeyOf(db, infoRead, info);
    unitsRead = ReadStoredUnitTexts(db, units);
    t_secretKeyTextsInForce = this;
}

SecretKeyTexts::~SecretKeyTexts() {
    t_secretKeyTextsInForce = m_pOuter;
}

const SecretKeyTexts* SecretKeyTexts::Of(const I_Db* db) {
    for (const SecretKeyTexts* texts = t_secretKeyTextsInForce; texts; texts = texts->m_pOuter)
        if (texts->m_pDb == db)
            return texts;
    return nullptr;
}

void I_Db::NameSecretKey(const QString& keyId) {
    if (keyId.isEmpty())
        return;
    // Read again under the row's write lock: what another workstation stored since this one
    // chose the key stays.
    bool inText = false;
    const InfoSaveBound bound(*this);
    const int result = WriteInOneTransaction(*this, [&] {
        QString info;
        const bool read = ReadInfoXmlForUpdate(info);
        if (!read && LockWaitRanOut())
            return 0;
        // Another workstation may have named one since.
        if (read && !XmlDbInfoParams::KeyIdIn(info).isEmpty())
            return 0;
        const QString named = read ? XmlDbInfoParams::WithKeyId(info, keyId) : QString();
        if (!named.isEmpty()) {
            // The rest of the stored text is left as it is, its passwords byte for byte.
            inText = true;
            return WriteInfoXml(named);
        }
        // Nothing stored yet (no row, or an empty text): the parameters as read, naming the key,
        // saved in this transaction. A failed read or a text of another form is not replaced.
        int count = -1;
        if (read ? !info.trimmed().isEmpty() : !CountRows(Tbl_Info, count) || count != 0)
            return 0;
        XmlDbInfoParams* params = GetInfoParams();
        if (!IsInfoParamsRead() || !params->DbKeyId.isEmpty())
            return 0;
        return SaveInfoParams(params, {}, [&](XmlDbInfoParams& p) { p.DbKeyId = keyId; });
    });
    if (result == 1 && inText && IsInfoParamsRead() && m_pInfoParams->DbKeyId.isEmpty()) {
        std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
        m_pInfoParams->DbKeyId = keyId;
        m_pInfoBase->DbKeyId = keyId;
    }
}

int I_Db::StampUserInfo() {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return 0;
    SYSTEMTIME now{};
    const QString stamp = FormatString(u"%s; %s; %s", GetWindowsUserName(), GetComputerNameText(),
                                       FormatSystemTimeByPattern(GetLocalSystemTime(now), false));
    return SaveInfoParams(params, [&](XmlDbInfoParams& p) { p.UserInfo = stamp; });
}

int I_Db::IsOnlineDatabase() {
    return GetInfoParams()->IsOnlineDb;
}

int I_Db::SetOnlineDatabase(int value) {
    return SetInfoInt(*this, &XmlDbInfoParams::IsOnlineDb, value);
}

int I_Db::CanConvertDatabase() {
    return GetInfoParams()->CanConvertDb;
}

int I_Db::SetConversionEnabled(int value) {
    return SetInfoInt(*this, &XmlDbInfoParams::CanConvertDb, value);
}

bool I_Db::ConnectAndSetConversionEnabled(int value) {
    try {
        if (!IsConnected()) {
            int code = 0;
            if (!Connect(&code, nullptr))
                return false;
        }
        return SetConversionEnabled(value) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

int I_Db::IsReadableStaticsEnabled() {
    return GetInfoParams()->ReadableStaticsEnabled;
}

int I_Db::SetReadableStaticsEnabled(int value) {
    return SetInfoInt(*this, &XmlDbInfoParams::ReadableStaticsEnabled, value);
}

int I_Db::UsesT516Config() {
    return GetInfoParams()->UseT516Cfg;
}

int I_Db::SetUseT516Config(int value) {
    return SetInfoInt(*this, &XmlDbInfoParams::UseT516Cfg, value);
}

void I_Db::GetKxReduction(int& enabled, double& periodS, double& longestS, int& shrink,
                          ReductionRuleSet& rules) {
    const XmlDbInfoParams* params = GetInfoParams();
    enabled = params->KxRed;
    if (params->KxRed != 0) {
        periodS = params->KxRed_FreqSec;
        longestS = params->KxRed_MaxTimeSec;
        shrink = params->KxRed_Shrink;
        rules = ParseEnabledRules(params->KxRed_Par);
        return;
    }
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    const double hours = std::trunc(settings.Reduce_Frequency_hrs);
    periodS = hours > 0 ? hours * 3600.0 : 21600.0;
    longestS = double(settings.GetReduceMaxTimeMinutes()) * 60.0;
    shrink = settings.IsReduceShrink();
    rules = settings.KxReduceRules;
    if (settings.Reduce_Enabled == 0) {
        for (ReductionRule& rule : rules.rules)
            rule.enabled = false;
    }
}

int I_Db::SetKxReduction(int enabled, double periodS, double longestS, int shrink,
                         const ReductionRuleSet& rules) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return 0;
    const QString ruleText = ReductionRuleSetToText(rules);
    return SaveInfoParams(params, [&](XmlDbInfoParams& p) {
        p.KxRed = enabled;
        p.KxRed_FreqSec = periodS;
        p.KxRed_MaxTimeSec = longestS;
        p.KxRed_Shrink = shrink;
        p.KxRed_Par = ruleText;
    });
}

bool I_Db::GetReportDispAlarms(std::vector<int>& kinds) {
    const XML_ItemVect<SDS_INT>& list = GetInfoParams()->ReportDispAlarm;
    QMutexLocker lock(&list.GetLock());
    for (int i = 0; i < list.GetCount(); ++i)
        kinds.push_back(list[i]->iVal);
    return true;
}

int I_Db::SetReportDispAlarms(const std::vector<int>& kinds) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return 0;
    return SaveInfoParams(params, [&](XmlDbInfoParams& p) {
        p.ReportDispAlarm.RemoveAll();
        for (int kind : kinds)
            p.ReportDispAlarm.Add(new SDS_INT(kind));
    });
}

int I_Db::GetTestRun(std::vector<CDataCell*>& cells, double& start, double& lengthS) {
    const XmlTestRun* run = GetInfoParams()->TestRun;
    {
        QMutexLocker lock(&run->Cells.GetLock());
        for (int i = 0; i < run->Cells.GetCount(); ++i) {
            const auto found = m_Cells.find(run->Cells[i]->id);
            if (found != m_Cells.end())
                cells.push_back(found->second);
        }
    }
    start = run->start;
    lengthS = run->lensec;
    return 1;
}

int I_Db::SaveTestRun(std::vector<CDataCell*>& cells, double start, double lengthS) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead()) {
        cells.clear();
        return 0;
    }
    const int result = SaveInfoParams(params, [&](XmlDbInfoParams& p) {
        XmlTestRun* run = p.TestRun;
        run->Cells.RemoveAll();
        run->start = start;
        run->lensec = lengthS;
        run->Finished = 0;
        for (CDataCell* cell : cells) {
            auto entry = std::make_unique<XmlCell>();
            entry->id = cell->GetId();
            delete entry->par;
            entry->par = cell->CloneRegulatorParams();
            run->Cells.Add(entry.release());
        }
    });
    cells.clear();
    return result;
}

// --- Answers to the cloud client ---

bool I_Db::IsEnabled() {
    std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
    return GetInfoParams()->Cloud->Enabled == 1;
}

// The three never read the table: before the first read they answer empty.
// They run on the cloud threads, under the guard against a close freeing the parameters.
std::string I_Db::GetServer() {
    std::lock_guard infoLock(m_InfoParamsLock);
    return IsInfoParamsRead() ? CStringToUtf8(m_pInfoParams->Cloud->Srvr) : std::string();
}

std::string I_Db::GetUser() {
    std::lock_guard infoLock(m_InfoParamsLock);
    return IsInfoParamsRead() ? CStringToUtf8(m_pInfoParams->Cloud->Usr) : std::string();
}

std::string I_Db::GetCredential() {
    std::lock_guard infoLock(m_InfoParamsLock);
    return IsInfoParamsRead() ? CStringToUtf8(m_pInfoParams->Cloud->Pwd) : std::string();
}
