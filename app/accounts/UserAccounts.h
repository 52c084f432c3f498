#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The user accounts of the main program and the access-right checks that guard every change
// a user can make. With accounts off every check grants; with accounts on the logged-in
// user's rights decide. The accounts live in "uaccap.rem" in the data folder. Window-free:
// the guard functions at the end show their message through the toolkit's message box.

// One access right of an account: level 0 no access, 2 read, 3 write, 4 read and write;
// any other level grants nothing. The checks find a right by its id, never by its name.
struct AccessRight {
    QString name;
    int32_t level = 0;
    int32_t id = 0;
};

// The ids of the six rights, in their fixed order.
enum AccessRightId : int32_t {
    kRightAccnt = 1,  // "ACCNT": stored and read; no check tests it
    kRightDtbase = 2, // "DTBASE": read to open a database, write to change it
    kRightData = 3,   // "DATA": write to change measured data
    kRightTree = 4,   // "TREE": write to change the machine tree
    kRightRoute = 5,  // "ROUTE": write to change routes
    kRightOnline = 6, // "ONLINE": write to control online collection
};
constexpr int kAccessRightCount = 6;

// The template of a right (its name, level 0, its id); ids 1 to 6. The checks build their
// questions from these, and every AccessRightSet starts as copies of them.
const AccessRight& GetAccessRightTemplate(AccessRightId id);

// The six rights of one account in the fixed order, and the list that reading and writing
// walk (it refers to the six values in the same order).
class AccessRightSet {
public:
    AccessRightSet();
    AccessRightSet(const AccessRightSet& other);
    AccessRightSet& operator=(const AccessRightSet& other);

    // "NAME#level;" for each right of the list; false when the list lacks a right.
    bool ToText(QString& text) const;
    // Reads "NAME#level;" fields; a right no field names keeps level 0, the last of two
    // fields for one right wins. False for an empty text, a field without "#" or an unknown
    // name.
    bool FromText(const QString& text);

    // The first right with the id, or null.
    const AccessRight* FindById(int32_t id) const;
    // Sets the level of the right with the id (1 to 6).
    void SetLevel(int32_t id, int32_t level);
    int32_t GetLevel(int32_t id) const;

    std::array<AccessRight, kAccessRightCount> m_Rights;
    std::vector<AccessRight*> m_List;
};

// One account. The password is kept only as its hash text (empty: no password).
class UserAccount {
public:
    // Reads "name=..;passwordHash=..;fullName=..;isAdmin=..;[rights]" (the earlier key
    // "password" carries the password itself and is hashed at once).
    bool FromText(const QString& accountText);
    // False when a name holds a character the reader cuts at, or the rights are incomplete.
    bool ToText(QString& text) const;

    // Stores a fresh salted hash of the password (an empty password stays empty).
    bool SetPassword(const QString& password);
    bool HasPassword() const { return !m_PasswordHash.isEmpty(); }
    // True when the entered text gives the stored key; an empty hash matches only "".
    bool MatchesPassword(const QString& password) const;

    QString m_UserName;
    QString m_PasswordHash;
    QString m_FullName;
    int32_t m_IsAdmin = 0;
    AccessRightSet m_Rights;
};

class CUserAccounts {
public:
    CUserAccounts();
    ~CUserAccounts();
    CUserAccounts(const CUserAccounts&) = delete;
    CUserAccounts& operator=(const CUserAccounts&) = delete;
    CUserAccounts(CUserAccounts&&) noexcept;
    CUserAccounts& operator=(CUserAccounts&&) noexcept;

    // Reads dataFolder/uaccap.rem or, when it is missing or unreadable, makes the built-in
    // accounts with accounts off and writes them. Always true.
    bool Load(const QString& dataFolder);
    // Writes the accounts file; false before Load, for an empty list, a name that cannot be
    // written, or a failed write (the old file then stays as it was).
    bool Save();

    bool LogIn(const QString& userName, const QString& password);
    bool LogOut();
    // The first account with exactly this user name, or null.
    UserAccount* FindAccount(const QString& userName) const;
    // Appends "admin", "poweruser", "route" and "view".
    void CreateDefaultAccounts();
    // Renames the built-in accounts in the current language; true when one exists.
    bool RefreshBuiltInNames();

    bool CanRead(const AccessRight& right) const;
    bool CanWrite(const AccessRight& right) const;
    bool CanReadDatabase() const;
    bool CanEditDatabase() const;
    bool CanEditData() const;
    bool CanEditTree() const;
    bool CanEditRoutes() const;
    bool CanControlOnline() const;

    // The accounts text (unscrambled) of the file.
    bool ToText(QString& text) const;
    bool FromText(const QString& text);

    const std::vector<std::unique_ptr<UserAccount>>& GetAccounts() const { return m_Accounts; }
    bool IsAccountsOn() const { return m_bAccountsOn != 0; }
    void SetAccountsOn(bool on) { m_bAccountsOn = on ? 1 : 0; }
    // The logged-in account, or null; set only through LogIn, LogOut and the accounts dialog.
    UserAccount* GetLoggedUser() const { return m_pLoggedUser; }
    void SetLoggedUser(UserAccount* account) { m_pLoggedUser = account; }
    bool IsLoaded() const { return m_bLoaded != 0; }
    const QString& GetFilePath() const { return m_FilePath; }

    // The file's name in the data folder.
    static QString FileName(); // "uaccap.rem"
    // The one byte every byte of the text is combined with, both ways.
    static constexpr uint8_t kScrambleByte = 0x5A;

    int32_t m_bAccountsOn = 0;

private:
    void DeleteAccounts();
    bool ReadFile(QString& text);

    std::vector<std::unique_ptr<UserAccount>> m_Accounts;
    UserAccount* m_pLoggedUser = nullptr;
    int32_t m_bLoaded = 0;
    QString m_FilePath;
    int8_t m_FormatMark = 1;
};

// The accounts of this run of the main program.
extern CUserAccounts g_UserAccounts;

// Called when the logged-in user changes in the accounts dialog, so that the frame's title
// follows; the frame installs it (nothing without one).
void SetLoggedUserChangedHook(std::function<void()> hook);
void NotifyLoggedUserChanged();

// Each runs its check on g_UserAccounts; when it fails it shows "Access denied! Insufficient
// access rights." (caption "Warning", warning icon) over the window and answers false.
bool CheckCanEditData(QWidget* window);
bool CheckCanEditDatabase(QWidget* window);
bool CheckCanEditTree(QWidget* window);
bool CheckCanEditRoutes(QWidget* window);
