/*
 * Lets the user change the keys that run the ribbon's commands, and holds the functions that load,
 * save and apply those keys. The map of bindings links them: it comes from the profile or from the
 * defaults, the dialog edits its own copy, and each change goes to the profile and to the router's
 * accelerators. The command list is collected from the ribbon's element tree whenever a category
 * is shown, and the chosen row's id then selects the entry of the map. Code that changes the map
 * must pass it to the router again, since the router receives a flat list built from it.
 */
#include "app/ribbon/KeyboardCustomizeDlg.h"

#include "app/DbChild.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "platform/ui/App.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;

namespace {

// The style menu's button carries no command.
constexpr uint32_t kNoCommand = uint32_t(-1);
// The rows of the command list that a screen of 1024 x 768 shows at least.
constexpr int kCommandRowsInView = 14;

// A command of the list with the text it is listed by: first its group, the menu it is an entry
// of or else its panel.
struct ListedCommand {
    // Borrowed from the ribbon; CommandsOf builds the list anew for each use, and the dialog's
    // items keep the command id instead of this pointer.
    const RibbonElement* element = nullptr;
    QString text;
};

// Walks the element tree depth first, so a menu button comes before its entries. The set of seen
// ids is shared by the whole category: a command found in two panels is listed once, under the
// group met first.
void CollectCommands(const RibbonElement* element, const QString& group, QList<ListedCommand>& out,
                     QSet<uint32_t>& seen) {
    if (!element)
        return;
    const uint32_t id = element->GetID();
    // An element that fails this test is only left out of the list; its sub-items are still
    // visited below.
    if (id != 0 && id != kNoCommand && !element->GetText().isEmpty() && !seen.contains(id)) {
        seen.insert(id);
        out.append({element, group});
    }
    // Entries of a menu take the menu's text as their group; an element without text hands on the
    // group it was given.
    const QString& menu = element->GetText().isEmpty() ? group : element->GetText();
    for (int i = 0; i < element->GetSubItemCount(); ++i)
        CollectCommands(element->GetSubItem(i), menu, out, seen);
}

// A text that two commands of the category share ("Stop" of several groups) is listed with its
// group's name, so that the user can tell which command a key goes to.
QList<ListedCommand> CommandsOf(const RibbonCategory* category) {
    QList<ListedCommand> commands;
    QSet<uint32_t> seen;
    // A null category ends the loop at once and gives an empty list.
    for (int p = 0; category && p < category->GetPanelCount(); ++p) {
        const platform::ui::RibbonPanel* panel = category->GetPanel(p);
        for (int e = 0; e < panel->GetCount(); ++e)
            CollectCommands(panel->GetElement(e), panel->GetName(), commands, seen);
    }
    // The uses are counted in full before any text is rewritten. With two different commands named
    // "Stop" in groups A and B the count is 2, and they become "A: Stop" and "B: Stop"; a text
    // counted once stays as it is.
    QHash<QString, int> uses;
    for (const ListedCommand& command : commands)
        ++uses[command.element->GetText()];
    for (ListedCommand& command : commands) {
        const QString& text = command.element->GetText();
        command.text = uses.value(text) > 1 && !command.text.isEmpty()
                           ? command.text + QStringLiteral(": ") + text
                           : text;
    }
    return commands;
}

// For display only; the profile uses the portable form, which does not depend on the platform's
// key names.
QString KeyText(const QKeySequence& key) {
    return key.toString(QKeySequence::NativeText);
}

} // namespace

// Both sources append, so a command that occurs in several accelerators keeps all its keys, those
// of the frame first.
KeyBindings DefaultKeyBindings() {
    KeyBindings bindings;
    for (const platform::ui::Accelerator& accelerator : platform::ui::DefaultAccelerators())
        bindings[accelerator.id].append(accelerator.key);
    // The graph keys, which the active database window forwards.
    for (const platform::ui::Accelerator& accelerator : CDBChild::GraphKeyAccelerators())
        bindings[accelerator.id].append(accelerator.key);
    return bindings;
}

KeyBindings LoadKeyBindings(const platform::ui::App& app) {
    const QStringList entries = app.GetProfileEntries(kKeyboardProfileSection);
    // The defaults are used only when the section has no entries. Otherwise the section is the
    // whole truth: a default command that is not in it gets no keys.
    if (entries.isEmpty())
        return DefaultKeyBindings();
    KeyBindings bindings;
    for (const QString& entry : entries) {
        bool ok = false;
        const uint32_t id = entry.toUInt(&ok);
        // An entry whose name is not a positive number is skipped; 0 stands for "no command"
        // throughout.
        if (!ok || id == 0)
            continue;
        const QString text = app.GetProfileString(kKeyboardProfileSection, entry);
        QList<QKeySequence> keys;
        for (const QKeySequence& key : QKeySequence::listFromString(text, QKeySequence::PortableText))
            if (!key.isEmpty())
                keys.append(key);
        // An empty value creates no binding, which is how a default key that the user removed
        // stays removed.
        if (!keys.isEmpty())
            bindings[id] = keys;
    }
    return bindings;
}

// The section is removed first, so that commands without a binding leave no old entry behind. The
// result is true only if the removal and each write succeeded.
bool SaveKeyBindings(platform::ui::App& app, const KeyBindings& bindings) {
    bool ok = app.RemoveProfileSection(kKeyboardProfileSection);
    KeyBindings written = bindings;
    // try_emplace adds an empty list for a default command that is missing and leaves existing
    // keys alone. These empty entries also keep the section from being empty, which
    // LoadKeyBindings would take as a request for the defaults.
    for (const auto& [id, keys] : DefaultKeyBindings())
        written.try_emplace(id);
    // The write stands to the left of &&, so the remaining entries are still written after one has
    // failed.
    for (const auto& [id, keys] : written)
        ok = app.WriteProfileString(kKeyboardProfileSection, QString::number(id),
                                    QKeySequence::listToString(keys, QKeySequence::PortableText)) &&
             ok;
    return ok;
}

void ApplyKeyBindings(platform::ui::CmdRouter& router, const KeyBindings& bindings) {
    std::vector<platform::ui::Accelerator> accelerators;
    // The map is flattened to one accelerator for each key: a command with two keys gives two
    // entries with the same id.
    for (const auto& [id, keys] : bindings)
        for (const QKeySequence& key : keys)
            accelerators.push_back({key, id});
    router.SetAccelerators(accelerators);
}

// Keeps each key with a single command. With F2 on command 10 and F3 on command 20, giving F2 to
// 20 erases the entry of 10, leaves F3 and F2 on 20 and returns 10.
uint32_t AssignKey(KeyBindings& bindings, uint32_t id, const QKeySequence& key) {
    if (key.isEmpty() || id == 0)
        return 0;
    uint32_t previous = 0;
    for (auto it = bindings.begin(); it != bindings.end();) {
        if (it->first != id && it->second.removeAll(key) > 0)
            previous = it->first;
        // Commands left without keys are dropped on the way, except the target, which gets its key
        // below. The iterator moves on through the result of erase, since the erased one is no
        // longer valid.
        it = it->second.isEmpty() && it->first != id ? bindings.erase(it) : std::next(it);
    }
    // Creates the entry if the command had no keys; the check after it prevents a duplicate when
    // the command already has this key.
    QList<QKeySequence>& keys = bindings[id];
    if (!keys.contains(key))
        keys.append(key);
    return previous;
}

// The dialog works on its own copy of the bindings. Without an application object there is no
// profile to read, and it starts from the defaults.
CKeyboardCustomizeDlg::CKeyboardCustomizeDlg(platform::ui::RibbonBar& ribbon, platform::ui::CmdRouter& router,
                                             QWidget* parent)
    : Dialog(nullptr, parent), m_ribbon(ribbon), m_router(router) {
    if (const platform::ui::App* app = platform::ui::App::Instance())
        m_bindings = LoadKeyBindings(*app);
    else
        m_bindings = DefaultKeyBindings();
}

// Creates the controls and layouts, fills the category box, and only then connects the signals, so
// that adding the categories does not fill the command list before everything is ready.
bool CKeyboardCustomizeDlg::OnInitDialog() {
    setWindowTitle(g_strMenu.Shortcut);
    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    m_category = static_cast<QComboBox*>(named(new QComboBox(this), IDC_CATEGORY));
    m_commands = static_cast<QListWidget*>(named(new QListWidget(this), IDC_COMMANDS));
    m_keys = static_cast<QListWidget*>(named(new QListWidget(this), IDC_KEYS));
    m_newKey = static_cast<QKeySequenceEdit*>(named(new QKeySequenceEdit(this), IDC_NEW_KEY));
    m_assign = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Assign"), this), IDC_ASSIGN));
    m_remove = static_cast<QPushButton*>(named(new QPushButton(g_strCommon.Remove, this), IDC_REMOVE));
    auto* resetAll =
        static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Reset All"), this), IDC_RESET_ALL));
    auto* closeButton = static_cast<QPushButton*>(named(new QPushButton(g_strCommon.Close, this), IDC_CLOSE));
    m_description = static_cast<QLabel*>(named(new QLabel(this), IDC_DESCRIPTION));
    m_description->setWordWrap(true);
    // Enter and Esc belong to the key box while it records.
    for (QPushButton* button : {m_assign, m_remove, resetAll, closeButton})
        button->setAutoDefault(false);

    // Each label stays right above its control: the two lists take the height.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Category:"), this));
    left->addWidget(m_category);
    left->addWidget(new QLabel(QStringLiteral("Commands:"), this));
    left->addWidget(m_commands, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Current keys:"), this));
    right->addWidget(m_keys, 1);
    right->addWidget(new QLabel(QStringLiteral("Press new shortcut key:"), this));
    right->addWidget(m_newKey);
    right->addWidget(m_description);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_assign, m_remove, resetAll, closeButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addLayout(buttons);

    int widest = 0;
    for (int i = 0; i < m_ribbon.GetCategoryCount(); ++i) {
        RibbonCategory* category = m_ribbon.GetCategory(i);
        const QList<ListedCommand> commands = CommandsOf(category);
        if (!category || commands.isEmpty())
            continue;
        // The item keeps the ribbon's index as data, because skipped categories shift the rows: if
        // category 1 has no commands, category 2 sits in row 1.
        m_category->addItem(category->GetName(), i);
        // Measured over all categories, so the list's minimum width need not change when the user
        // picks another one.
        for (const ListedCommand& command : commands)
            widest = std::max(widest, m_commands->fontMetrics().horizontalAdvance(command.text));
    }
    // Each command whole and a good many of them in view: the layout alone gives the list the
    // few rows of its size hint, and a narrow one cuts the longer names.
    const int margins =
        2 * m_commands->frameWidth() +
        m_commands->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_commands) +
        2 * (m_commands->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_commands) + 4);
    m_commands->setMinimumWidth(widest + margins);

    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { FillCommands(); });
    connect(m_commands, &QListWidget::currentRowChanged, this, [this] { FillKeys(); });
    connect(m_keys, &QListWidget::currentRowChanged, this,
            [this] { m_remove->setEnabled(m_keys->currentRow() >= 0); });
    // Assign needs both a chosen command and a recorded key; FillKeys applies the same test when
    // the command changes.
    connect(m_newKey, &QKeySequenceEdit::keySequenceChanged, this, [this] {
        m_assign->setEnabled(GetSelectedCommand() != 0 && !m_newKey->keySequence().isEmpty());
    });
    connect(m_assign, &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(resetAll, &QPushButton::clicked, this, [this] { OnResetAll(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { EndDialog(platform::ui::IDOK); });

    FillCommands();
    // Taken after FillCommands, because the row height comes from a real first row; an empty list
    // falls back to the font's height.
    const int row =
        m_commands->count() > 0 ? m_commands->sizeHintForRow(0) : m_commands->fontMetrics().height();
    m_commands->setMinimumHeight(kCommandRowsInView * row + 2 * m_commands->frameWidth());
    return Dialog::OnInitDialog();
}

// Gives 0 also before OnInitDialog has created the list.
uint32_t CKeyboardCustomizeDlg::GetSelectedCommand() const {
    const QListWidgetItem* item = m_commands ? m_commands->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}

// A bound command need not be on the ribbon; it is then shown by its number.
QString CKeyboardCustomizeDlg::CommandText(uint32_t id) const {
    if (const RibbonElement* element = m_ribbon.FindByID(id); element && !element->GetText().isEmpty())
        return element->GetText();
    return QString::number(id);
}

void CKeyboardCustomizeDlg::FillCommands() {
    m_commands->clear();
    const int index = m_category->currentData().toInt();
    // Without a current category the data converts to 0, which would pass for the first category,
    // hence the test of the current index.
    if (m_category->currentIndex() >= 0)
        for (const ListedCommand& command : CommandsOf(m_ribbon.GetCategory(index))) {
            auto* item = new QListWidgetItem(command.text, m_commands);
            item->setData(Qt::UserRole, command.element->GetID());
        }
    if (m_commands->count() > 0)
        m_commands->setCurrentRow(0);
    // Needed for a list without rows, where no row is selected and the keys of the former command
    // would stay on view.
    FillKeys();
}

// The rows follow the order of the command's key list; OnRemove relies on this when it uses the
// row as an index.
void CKeyboardCustomizeDlg::FillKeys() {
    m_keys->clear();
    const uint32_t id = GetSelectedCommand();
    // Looked up with find, since operator[] would add an empty entry for each command the user
    // merely looks at.
    if (const auto it = m_bindings.find(id); it != m_bindings.end())
        for (const QKeySequence& key : it->second)
            m_keys->addItem(KeyText(key));
    // The rows are new, so Remove waits until a key is chosen again.
    m_remove->setEnabled(false);
    m_assign->setEnabled(id != 0 && !m_newKey->keySequence().isEmpty());
}

// The common end of Assign and Remove. Without an application object the profile step is skipped,
// but the router and the key list are still updated.
void CKeyboardCustomizeDlg::Store() {
    if (platform::ui::App* app = platform::ui::App::Instance())
        SaveKeyBindings(*app, m_bindings);
    ApplyKeyBindings(m_router, m_bindings);
    FillKeys();
}

void CKeyboardCustomizeDlg::OnAssign() {
    const uint32_t id = GetSelectedCommand();
    // One chord: the frame's keys are single key presses.
    const QKeySequence recorded = m_newKey->keySequence();
    // The box can record several chords; only the first counts, so "Ctrl+K, Ctrl+C" becomes
    // Ctrl+K. The empty case is tested before the first chord is read.
    const QKeySequence key = recorded.isEmpty() ? QKeySequence() : QKeySequence(recorded[0]);
    if (id == 0 || key.isEmpty())
        return;
    const uint32_t previous = AssignKey(m_bindings, id, key);
    m_newKey->clear();
    // Stored before the message box opens, so the new key already holds while the user reads which
    // command lost it.
    Store();
    if (previous != 0) {
        const QString text = QStringLiteral("The key %1 was assigned to \"%2\". It now runs \"%3\".")
                                 .arg(KeyText(key), CommandText(previous), CommandText(id));
        m_description->setText(text);
        platform::ui::ShowMessageBox(this, text, g_strMenu.Shortcut,
                                     platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
    } else {
        m_description->clear();
    }
}

void CKeyboardCustomizeDlg::OnRemove() {
    const uint32_t id = GetSelectedCommand();
    const int row = m_keys->currentRow();
    const auto it = m_bindings.find(id);
    // Covers no chosen key, a command without bindings and a row beyond the key list.
    if (row < 0 || it == m_bindings.end() || row >= it->second.size())
        return;
    it->second.removeAt(row);
    // An entry without keys is erased here; SaveKeyBindings writes it back as an empty value if
    // the command belongs to the defaults.
    if (it->second.isEmpty())
        m_bindings.erase(it);
    Store();
}

void CKeyboardCustomizeDlg::OnResetAll() {
    m_bindings = DefaultKeyBindings();
    // The section is removed and Store is not called, because Store would write the defaults out
    // as a customised set. With no section, the next load takes the program's defaults.
    if (platform::ui::App* app = platform::ui::App::Instance())
        app->RemoveProfileSection(kKeyboardProfileSection);
    ApplyKeyBindings(m_router, m_bindings);
    m_description->clear();
    FillKeys();
}
