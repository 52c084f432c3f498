// The information parameters of the database (the XML text of its information table), the
// test run kept in them and the cloud settings the client asks for.
#include "core/DateTimeText.h"
#include "core/DbSecrets.h"
#include "core/DurationText.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/StringUtils.h"
#include "database/DbInfoXml.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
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
    params->*field = value;
    return db.SaveInfoParams(params);
}

} // namespace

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
        try {
            m_pInfoParams->FromText(text);
        } catch (const XmlException&) {
            // A damaged item: what was read before it stays; the rest keeps its value.
        }
        m_pInfoParams->savedTime = GetLocalTimeMs();
    } else {
        // No row at all is "nothing stored" too; a failed read or several rows are not.
        int count = -1;
        read = CountRows(Tbl_Info, count) && count == 0;
    }
    m_bInfoParamsRead = read;
    return m_pInfoParams.get();
}

int I_Db::SaveInfoParams(XmlDbInfoParams* params) {
    if (!params || params != m_pInfoParams.get() || !IsInfoParamsRead())
        return 0;
    // A password goes under the database's key: the one the database names when this program
    // holds it, else the one it was stored under, else the key file of the database's name.
    XmlCloud* cloud = params->Cloud;
    QString toName;
    QString storedName;
    const bool chosen = cloud && !cloud->Pwd.isEmpty();
    if (chosen)
        cloud->PwdKeyId = ChooseSecretKey(cloud->Pwd, cloud->PwdKeyId, toName, &storedName);
    // The key named by another workstation since this one read the text stays named. The choice
    // of the key has read the stored text already.
    if (params->DbKeyId.isEmpty()) {
        QString stored;
        if (!chosen && ReadInfoXml(stored))
            storedName = XmlDbInfoParams::KeyIdIn(stored);
        params->DbKeyId = storedName.isEmpty() ? toName : storedName;
    }
    params->savedTime = GetLocalTimeMs();
    return WriteInfoXml(params->ToText());
}

QString I_Db::SecretKeyToWrite(const QString& clear, const QString& keyId) {
    QString toName;
    const QString key = ChooseSecretKey(clear, keyId, toName);
    NameSecretKey(toName);
    return key;
}

QString I_Db::ChooseSecretKey(const QString& clear, const QString& keyId, QString& toName,
                              QString* storedName) {
    toName.clear();
    if (clear.isEmpty())
        return QString();
    DbSecretKeys& keys = ProgramDbSecretKeys();
    QString info;
    const bool infoRead = ReadInfoXml(info);
    QString named = infoRead ? XmlDbInfoParams::KeyIdIn(info) : QString();
    if (storedName)
        *storedName = named;
    if (named.isEmpty() && IsInfoParamsRead())
        named = m_pInfoParams->DbKeyId;
    QStringList stored;
    // The stored passwords are read only where the database names no key, or neither the key
    // it names nor the text's own is held here.
    if (named.isEmpty() || (!keys.Holds(named) && !keys.Holds(keyId))) {
        std::vector<OnlineUnitRec> units;
        if (ReadOnlineUnits(&units))
            for (const OnlineUnitRec& unit : units)
                stored.push_back(unit.Params);
        if (infoRead)
            stored.push_back(info);
    }
    const QString key = keys.KeyToWrite(clear, keyId, named, stored, GetName());
    if (named.isEmpty())
        toName = DbSecretKeys::KeyToName(key, stored);
    return key;
}

void I_Db::NameSecretKey(const QString& keyId) {
    if (keyId.isEmpty())
        return;
    QString info;
    const bool read = ReadInfoXml(info);
    // Another workstation may have named one since.
    if (read && !XmlDbInfoParams::KeyIdIn(info).isEmpty())
        return;
    const QString named = read ? XmlDbInfoParams::WithKeyId(info, keyId) : QString();
    if (!named.isEmpty()) {
        // The rest of the stored text is left as it is, its passwords byte for byte.
        if (WriteInfoXml(named) == 1 && IsInfoParamsRead() && m_pInfoParams->DbKeyId.isEmpty())
            m_pInfoParams->DbKeyId = keyId;
        return;
    }
    // Nothing stored yet (no row, or an empty text): the parameters as read, naming the key. A
    // failed read or a text of another form is not replaced.
    int count = -1;
    if (read ? !info.trimmed().isEmpty() : !CountRows(Tbl_Info, count) || count != 0)
        return;
    XmlDbInfoParams* params = GetInfoParams();
    if (IsInfoParamsRead() && params->DbKeyId.isEmpty()) {
        params->DbKeyId = keyId;
        SaveInfoParams(params);
    }
}

int I_Db::StampUserInfo() {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return 0;
    SYSTEMTIME now{};
    params->UserInfo = FormatString(u"%s; %s; %s", GetWindowsUserName(), GetComputerNameText(),
                                    FormatSystemTimeByPattern(GetLocalSystemTime(now), false));
    return SaveInfoParams(params);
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

void I_Db::SetKxReduction(int enabled, double periodS, double longestS, int shrink,
                          const ReductionRuleSet& rules) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return;
    params->KxRed = enabled;
    params->KxRed_FreqSec = periodS;
    params->KxRed_MaxTimeSec = longestS;
    params->KxRed_Shrink = shrink;
    params->KxRed_Par = ReductionRuleSetToText(rules);
    SaveInfoParams(params);
}

bool I_Db::GetReportDispAlarms(std::vector<int>& kinds) {
    const XML_ItemVect<SDS_INT>& list = GetInfoParams()->ReportDispAlarm;
    QMutexLocker lock(&list.GetLock());
    for (int i = 0; i < list.GetCount(); ++i)
        kinds.push_back(list[i]->iVal);
    return true;
}

void I_Db::SetReportDispAlarms(const std::vector<int>& kinds) {
    XmlDbInfoParams* params = GetInfoParams();
    if (!IsInfoParamsRead())
        return;
    params->ReportDispAlarm.RemoveAll();
    for (int kind : kinds)
        params->ReportDispAlarm.Add(new SDS_INT(kind));
    SaveInfoParams(params);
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
    XmlTestRun* run = params->TestRun;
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
    cells.clear();
    return SaveInfoParams(params);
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
