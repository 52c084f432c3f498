#pragma once

#include "platform/ui/CmdRouter.h"
#include "platform/ui/Dialog.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace platform::ui {
class App;
class RibbonBar;
} // namespace platform::ui

// The frame's keys: command id to the keys that dispatch it. Kept in the framework profile,
// section "Keyboard", entry the command id, value the keys in portable text ("Ctrl+Shift+K";
// several keys separated by "; "). Without that section the defaults hold (F1 is help).
using KeyBindings = std::map<uint32_t, QList<QKeySequence>>;

inline const QString kKeyboardProfileSection = QStringLiteral("Keyboard");

KeyBindings DefaultKeyBindings();
KeyBindings LoadKeyBindings(const platform::ui::App& app);
// Replaces the section; a command of the defaults left without keys is written empty, so that
// its removal holds at the next start.
bool SaveKeyBindings(platform::ui::App& app, const KeyBindings& bindings);
// The router's accelerators become exactly these.
void ApplyKeyBindings(platform::ui::CmdRouter& router, const KeyBindings& bindings);
// Gives the key to the command; a command that had it loses it. The command that lost it,
// or 0 when none had it (or the command itself).
uint32_t AssignKey(KeyBindings& bindings, uint32_t id, const QKeySequence& key);

// The keyboard customisation: a ribbon category, its commands by element text, the keys of the
// chosen command, a key box, and Assign, Remove, Reset All and Close. Each change is stored in
// the profile and bound to the router at once.
class CKeyboardCustomizeDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_CATEGORY = 1001;
    static constexpr int IDC_COMMANDS = 1002;
    static constexpr int IDC_KEYS = 1003;
    static constexpr int IDC_NEW_KEY = 1004;
    static constexpr int IDC_ASSIGN = 1005;
    static constexpr int IDC_REMOVE = 1006;
    static constexpr int IDC_RESET_ALL = 1007;
    static constexpr int IDC_CLOSE = 1008;
    static constexpr int IDC_DESCRIPTION = 1009;

    CKeyboardCustomizeDlg(platform::ui::RibbonBar& ribbon, platform::ui::CmdRouter& router, QWidget* parent);

    const KeyBindings& GetBindings() const { return m_bindings; }
    // The command chosen in the list, 0 when none.
    uint32_t GetSelectedCommand() const;

protected:
    bool OnInitDialog() override;

private:
    void FillCommands();
    void FillKeys();
    void OnAssign();
    void OnRemove();
    void OnResetAll();
    void Store();
    QString CommandText(uint32_t id) const;

    platform::ui::RibbonBar& m_ribbon;
    platform::ui::CmdRouter& m_router;
    KeyBindings m_bindings;

    QComboBox* m_category = nullptr;
    QListWidget* m_commands = nullptr;
    QListWidget* m_keys = nullptr;
    QKeySequenceEdit* m_newKey = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_description = nullptr;
};
