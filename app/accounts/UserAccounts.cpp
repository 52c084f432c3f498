#include "app/accounts/UserAccounts.h"

#include "app/accounts/PasswordHash.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/ProgramLog.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "platform/ReplaceFile.h"
#include "platform/Utf16Le.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <utility>

CUserAccounts g_UserAccounts;

namespace {

const std::array<AccessRight, kAccessRightCount> kTemplates = {{
    {QStringLiteral("ACCNT"), 0, kRightAccnt},
    {QStringLiteral("DTBASE"), 0, kRightDtbase},
    {QStringLiteral("DATA"), 0, kRightData},
    {QStringLiteral("TREE"), 0, kRightTree},
    {QStringLiteral("ROUTE"), 0, kRightRoute},
    {QStringLiteral("ONLINE"), 0, kRightOnline},
}};

// The characters the reader cuts at; a name holding one could not be read back.
bool HoldsReservedCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c == u';' || c == u'{' || c == u'}' || c == u'[' || c == u']')
            return true;
    }
    return false;
}

// key=value with the expected key (the value may hold "=").
bool ReadPiece(const QString& piece, const QString& key, QString& value) {
    QString name;
    return SplitAtFirst(piece, QStringLiteral("="), name, value) && name == key;
}

void Scramble(QByteArray& bytes) {
    for (char& c : bytes)
        c = char(uint8_t(c) ^ CUserAccounts::kScrambleByte);
}

// The level test: level 4 grants both, the test's own level (2 read, 3 write) only itself.
bool Grants(const CUserAccounts& accounts, const AccessRight& right, int32_t testLevel) {
    if (!accounts.IsLoaded())
        return false;
    if (!accounts.IsAccountsOn())
        return true;
    const UserAccount* user = accounts.GetLoggedUser();
    if (!user)
        return false;
    if (user->m_IsAdmin)
        return true;
    const AccessRight* own = user->m_Rights.FindById(right.id);
    return own && (own->level == testLevel || own->level == 4);
}

std::function<void()>& LoggedUserChangedHook() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

const AccessRight& GetAccessRightTemplate(AccessRightId id) {
    const int index = int(id) - 1;
    return kTemplates[size_t(index >= 0 && index < kAccessRightCount ? index : 0)];
}

// --- AccessRightSet ---

AccessRightSet::AccessRightSet() : m_Rights(kTemplates) {
    for (AccessRight& right : m_Rights)
        m_List.push_back(&right);
}

AccessRightSet::AccessRightSet(const AccessRightSet& other) : m_Rights(other.m_Rights) {
    // The list refers to this set's own values, in the other list's order and extent.
    for (const AccessRight* right : other.m_List)
        m_List.push_back(right ? &m_Rights[size_t(right - other.m_Rights.data())] : nullptr);
}

AccessRightSet& AccessRightSet::operator=(const AccessRightSet& other) {
    if (this != &other) {
        AccessRightSet copy(other);
        m_Rights = copy.m_Rights;
        m_List.clear();
        for (const AccessRight* right : copy.m_List)
            m_List.push_back(right ? &m_Rights[size_t(right - copy.m_Rights.data())] : nullptr);
    }
    return *this;
}

bool AccessRightSet::ToText(QString& text) const {
    text.clear();
    if (m_List.size() != size_t(kAccessRightCount))
        return false;
    for (const AccessRight* right : m_List) {
        if (!right)
            return false;
        text += right->name + u'#' + FormatIntGrouped(right->level) + u';';
    }
    return true;
}

bool AccessRightSet::FromText(const QString& text) {
    std::vector<QString> fields;
    if (!SplitFields(text, fields, QStringLiteral(";")))
        return false;
    for (const QString& field : fields) {
        QString name, level;
        if (!SplitAtFirst(field, QStringLiteral("#"), name, level))
            return false;
        AccessRight* found = nullptr;
        for (AccessRight& right : m_Rights) {
            if (right.name == name) {
                found = &right;
                break;
            }
        }
        if (!found)
            return false;
        found->level = TextToInt(level);
    }
    return true;
}

const AccessRight* AccessRightSet::FindById(int32_t id) const {
    for (const AccessRight* right : m_List) {
        if (right && right->id == id)
            return right;
    }
    return nullptr;
}

void AccessRightSet::SetLevel(int32_t id, int32_t level) {
    for (AccessRight& right : m_Rights) {
        if (right.id == id)
            right.level = level;
    }
}

int32_t AccessRightSet::GetLevel(int32_t id) const {
    const AccessRight* right = FindById(id);
    return right ? right->level : 0;
}

// --- UserAccount ---

bool UserAccount::FromText(const QString& accountText) {
    // Four "key=value;" pieces, then "[rights]".
    QString pieces[4];
    qsizetype from = 0;
    for (QString& piece : pieces) {
        const qsizetype end = accountText.indexOf(u';', from);
        if (end < 0)
            return false;
        piece = accountText.mid(from, end - from);
        from = end + 1;
    }
    QString password;
    bool clearPassword = false;
    if (!ReadPiece(pieces[0], QStringLiteral("name"), m_UserName))
        return false;
    if (ReadPiece(pieces[1], QStringLiteral("passwordHash"), password))
        m_PasswordHash = password;
    else if (ReadPiece(pieces[1], QStringLiteral("password"), password))
        clearPassword = true; // the earlier form: the password itself
    else
        return false;
    QString isAdmin;
    if (!ReadPiece(pieces[2], QStringLiteral("fullName"), m_FullName) ||
        !ReadPiece(pieces[3], QStringLiteral("isAdmin"), isAdmin))
        return false;
    m_IsAdmin = TextToInt(isAdmin);

    const qsizetype open = accountText.indexOf(u'[', from);
    const qsizetype close = open < 0 ? -1 : accountText.indexOf(u']', open);
    if (close < 0 || close == open + 1)
        return false;
    if (!m_Rights.FromText(accountText.mid(open + 1, close - open - 1)))
        return false;
    return !clearPassword || SetPassword(password);
}

bool UserAccount::ToText(QString& text) const {
    text.clear();
    if (HoldsReservedCharacter(m_UserName) || HoldsReservedCharacter(m_FullName))
        return false;
    QString rights;
    if (!m_Rights.ToText(rights))
        return false;
    text = QStringLiteral("name=") + m_UserName + QStringLiteral(";passwordHash=") + m_PasswordHash +
           QStringLiteral(";fullName=") + m_FullName + QStringLiteral(";isAdmin=") +
           FormatIntGrouped(m_IsAdmin) + QStringLiteral(";[") + rights + u']';
    return true;
}

bool UserAccount::SetPassword(const QString& password) {
    QString hash;
    if (!MakePasswordHash(password, hash))
        return false;
    m_PasswordHash = hash;
    return true;
}

bool UserAccount::MatchesPassword(const QString& password) const {
    return PasswordMatchesHash(password, m_PasswordHash);
}

// --- CUserAccounts ---

CUserAccounts::CUserAccounts() = default;

CUserAccounts::~CUserAccounts() {
    DeleteAccounts();
}

CUserAccounts::CUserAccounts(CUserAccounts&& other) noexcept
    : m_bAccountsOn(other.m_bAccountsOn), m_Accounts(std::move(other.m_Accounts)),
      m_pLoggedUser(std::exchange(other.m_pLoggedUser, nullptr)), m_bLoaded(other.m_bLoaded),
      m_FilePath(std::move(other.m_FilePath)), m_FormatMark(other.m_FormatMark) {}

CUserAccounts& CUserAccounts::operator=(CUserAccounts&& other) noexcept {
    if (this != &other) {
        DeleteAccounts();
        m_bAccountsOn = other.m_bAccountsOn;
        m_Accounts = std::move(other.m_Accounts);
        m_pLoggedUser = std::exchange(other.m_pLoggedUser, nullptr);
        m_bLoaded = other.m_bLoaded;
        m_FilePath = std::move(other.m_FilePath);
        m_FormatMark = other.m_FormatMark;
    }
    return *this;
}

QString CUserAccounts::FileName() {
    return QStringLiteral("uaccap.rem");
}

void CUserAccounts::DeleteAccounts() {
    m_pLoggedUser = nullptr;
    m_Accounts.clear();
}

bool CUserAccounts::ReadFile(QString& text) {
    QFile file(m_FilePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    m_FormatMark = int8_t(bytes[0]);
    if (m_FormatMark > 1)
        return false;
    bytes.remove(0, 1);
    Scramble(bytes);
    text = platform::FromUtf16Le(bytes.constData(), bytes.size()); // an odd last byte is dropped
    return true;
}

bool CUserAccounts::Load(const QString& dataFolder) {
    m_bLoaded = 1;
    m_FilePath = dataFolder.endsWith(u'/') ? dataFolder + FileName() : dataFolder + u'/' + FileName();
    DeleteAccounts();
    const bool fileThere = PathExists(dataFolder) && FileExists(m_FilePath);
    QString text;
    if (fileThere && ReadFile(text) && FromText(text)) {
        // The mark is 1 before the save below, so that it writes the current form.
        m_FormatMark = 1;
        if (RefreshBuiltInNames())
            Save();
        return true;
    }
    if (fileThere) {
        // Keep what could not be read, so that the accounts can be mended by hand.
        const QString kept = m_FilePath + QStringLiteral(".bad");
        const bool moved =
            ::rename(QFile::encodeName(m_FilePath).constData(), QFile::encodeName(kept).constData()) == 0;
        if (moved)
            WriteLog(
                QStringLiteral(
                    "User accounts file %s unreadable: kept as %s, built-in accounts made, accounts off"),
                m_FilePath, kept);
        else
            WriteLog(QStringLiteral(
                         "User accounts file %s unreadable (not kept): built-in accounts made, accounts off"),
                     m_FilePath);
    }
    DeleteAccounts();
    CreateDefaultAccounts();
    m_FormatMark = 1;
    m_bAccountsOn = 0;
    Save();
    return true;
}

bool CUserAccounts::ToText(QString& text) const {
    text.clear();
    if (m_Accounts.empty())
        return true;
    QString result = QStringLiteral("enableAcc=") + FormatIntGrouped(m_bAccountsOn) + u';';
    for (const auto& account : m_Accounts) {
        QString block;
        if (!account->ToText(block))
            return false;
        result += u'{' + block + QStringLiteral("};");
    }
    text = std::move(result);
    return true;
}

bool CUserAccounts::FromText(const QString& text) {
    const qsizetype headEnd = text.indexOf(u';');
    if (headEnd < 0)
        return false;
    QString key, value;
    if (!SplitAtFirst(text.left(headEnd), QStringLiteral("="), key, value) || key != u"enableAcc")
        return false;
    m_bAccountsOn = TextToInt(value);
    qsizetype from = headEnd;
    for (;;) {
        const qsizetype open = text.indexOf(u'{', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0) {
            from = open + 1;
            continue;
        }
        auto account = std::make_unique<UserAccount>();
        if (!account->FromText(text.mid(open + 1, close - open - 1)))
            return false;
        m_Accounts.push_back(std::move(account));
        from = close + 1;
    }
    return true;
}

bool CUserAccounts::Save() {
    if (!m_bLoaded)
        return false;
    QString text;
    if (!ToText(text) || text.isEmpty())
        return false;
    QByteArray body = platform::ToUtf16Le(text);
    Scramble(body);
    const QByteArray bytes = QByteArray(1, char(m_FormatMark)) + body;
    // Every start saves: a file that already holds these bytes, as the save would leave it, is
    // not written and synced again.
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_FilePath);
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600 &&
        st.st_size == bytes.size()) {
        QFile file(m_FilePath);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return true;
    }
    return platform::ReplaceFileContents(m_FilePath, bytes, 0600);
}

bool CUserAccounts::LogIn(const QString& userName, const QString& password) {
    if (!m_bAccountsOn)
        return false;
    UserAccount* account = FindAccount(userName);
    if (!account || !account->MatchesPassword(password))
        return false;
    m_pLoggedUser = account;
    return true;
}

bool CUserAccounts::LogOut() {
    if (!m_bAccountsOn)
        return false;
    m_pLoggedUser = nullptr;
    return true;
}

UserAccount* CUserAccounts::FindAccount(const QString& userName) const {
    for (const auto& account : m_Accounts) {
        if (account->m_UserName == userName)
            return account.get();
    }
    return nullptr;
}

void CUserAccounts::CreateDefaultAccounts() {
    struct BuiltIn {
        const char16_t* name;
        const QString* fullName;
        int32_t admin;
        int32_t levels[kAccessRightCount];
        bool password;
    };
    const BuiltIn builtIns[] = {
        {u"admin", &g_strCommon.UsrGrpAdmin, 1, {4, 4, 4, 4, 4, 4}, true},
        {u"poweruser", &g_strCommon.UsrGrpPwrUsr, 0, {2, 2, 4, 4, 4, 4}, true},
        {u"route", &g_strCommon.UsrGrpRoute, 0, {2, 2, 4, 2, 4, 2}, true},
        {u"view", &g_strCommon.UsrGrpView, 0, {2, 2, 2, 2, 2, 2}, false},
    };
    const QString initial = g_UserGlobalSettings.GetDefaultAccountPassword();
    for (const BuiltIn& b : builtIns) {
        auto account = std::make_unique<UserAccount>();
        account->m_UserName = QString::fromUtf16(b.name);
        account->m_FullName = *b.fullName;
        account->m_IsAdmin = b.admin;
        for (int i = 0; i < kAccessRightCount; ++i)
            account->m_Rights.SetLevel(i + 1, b.levels[i]);
        if (b.password)
            account->SetPassword(initial);
        m_Accounts.push_back(std::move(account));
    }
}

bool CUserAccounts::RefreshBuiltInNames() {
    const std::pair<const char16_t*, const QString*> names[] = {
        {u"admin", &g_strCommon.UsrGrpAdmin},
        {u"poweruser", &g_strCommon.UsrGrpPwrUsr},
        {u"route", &g_strCommon.UsrGrpRoute},
        {u"view", &g_strCommon.UsrGrpView},
    };
    bool any = false;
    for (const auto& account : m_Accounts) {
        for (const auto& [name, fullName] : names) {
            if (account->m_UserName == QStringView(name)) {
                account->m_FullName = *fullName;
                any = true;
            }
        }
    }
    return any;
}

bool CUserAccounts::CanRead(const AccessRight& right) const {
    return Grants(*this, right, 2);
}

bool CUserAccounts::CanWrite(const AccessRight& right) const {
    return Grants(*this, right, 3);
}

bool CUserAccounts::CanReadDatabase() const {
    return CanRead(GetAccessRightTemplate(kRightDtbase));
}

bool CUserAccounts::CanEditDatabase() const {
    return CanWrite(GetAccessRightTemplate(kRightDtbase));
}

bool CUserAccounts::CanEditData() const {
    return CanWrite(GetAccessRightTemplate(kRightData));
}

bool CUserAccounts::CanEditTree() const {
    return CanWrite(GetAccessRightTemplate(kRightTree));
}

bool CUserAccounts::CanEditRoutes() const {
    return CanWrite(GetAccessRightTemplate(kRightRoute));
}

bool CUserAccounts::CanControlOnline() const {
    return CanWrite(GetAccessRightTemplate(kRightOnline));
}

void SetLoggedUserChangedHook(std::function<void()> hook) {
    LoggedUserChangedHook() = std::move(hook);
}

void NotifyLoggedUserChanged() {
    if (const auto& hook = LoggedUserChangedHook())
        hook();
}
