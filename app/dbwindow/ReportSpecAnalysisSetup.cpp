/*
 * Edits named setups in a dialog, the names in a list and the columns of the selected one as text.
 * A list row is also the index into m_Setups, and m_Shown is the row whose text is in the edit.
 * Choosing another row first parses the text into the setup being left; a refusal puts the
 * selection back. FillList and SelectRow raise m_Filling so that their own selection changes are
 * ignored, which is why ShowSelected is called separately after them. The settings are written
 * only in accept(), so Cancel leaves them as they were.
 */
#include "app/dbwindow/ReportSpecAnalysisSetup.h"

#include "controls/EditInput.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

using namespace platform::ui;

namespace {

const QString kSection = QStringLiteral("Other_v2");
const QString kKey = QStringLiteral("SpecAnalysisJ");

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Enter outside the rename never closes the dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

CReportSpecAnalysisSetup::CReportSpecAnalysisSetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(g_strHTML_Protocol.Report_SpecBands);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pColumns = new QPlainTextEdit(this);
    m_pColumns->setObjectName(QString::number(IDC_COLUMNS));
    m_pColumns->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pHint = new QLabel(this);
    m_pHint->setObjectName(QString::number(IDC_HINT));
    m_pHint->setWordWrap(true);
    m_pAdd = MakeButton(g_strCommon.Add, IDC_ADD, this);
    m_pRemove = MakeButton(g_strCommon.Remove, IDC_REMOVE, this);
    m_pOk = MakeButton(g_strCommon.OK, IDOK, this);
    m_pCancel = MakeButton(g_strCommon.Cancel, IDCANCEL, this);
    // A child of the viewport rather than of the list, so the item rectangles in StartRename can
    // be used as they are.
    m_pRename = new QLineEdit(m_pList->viewport());
    m_pRename->setObjectName(QString::number(IDC_RENAME));
    m_pRename->hide();
    m_pRename->installEventFilter(this);

    auto* left = new QVBoxLayout;
    left->addWidget(m_pList, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_pAdd);
    listButtons->addWidget(m_pRemove);
    left->addLayout(listButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pColumns, 1);
    right->addWidget(m_pHint);
    top->addLayout(right, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_pOk);
    bottom->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(560, 320);

    // Connected before the list is filled; m_Filling keeps the handler quiet during the
    // constructor's own FillList and SelectRow.
    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { StartRename(m_pList->row(item)); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });

    QString stored;
    // Blank text, which is also the default passed here, brings up the example setup. Text that
    // can't be read starts an empty list instead.
    g_UserGlobalSettings.ReadBase64Text(kSection, kKey, stored, QStringLiteral(" "));
    if (stored.trimmed().isEmpty())
        m_Setups.push_back(MakeExampleSpecAnalysisSetup());
    else if (!ReadSpecAnalysisSetups(stored, m_Setups))
        m_Setups.clear();
    FillList();
    // The first setup shown at once: its columns to read and OK to press.
    if (!m_Setups.empty())
        SelectRow(0);
    ShowSelected();
}

CReportSpecAnalysisSetup::~CReportSpecAnalysisSetup() = default;

int CReportSpecAnalysisSetup::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The pointer leads into m_Setups, so it lasts only until that vector changes or the dialog is
// destroyed.
const SpecAnalysisSetup* CReportSpecAnalysisSetup::GetShownSetup() const {
    return m_Shown >= 0 && m_Shown < int(m_Setups.size()) ? &m_Setups[size_t(m_Shown)] : nullptr;
}

// All lines good: the columns are taken. Some bad: the user may go on with the good ones, so four
// lines with one bad leave three columns. None good: an error is shown. On false the setup is
// unchanged and the edit has the focus.
bool CReportSpecAnalysisSetup::ApplyEditText(SpecAnalysisSetup& setup) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    std::vector<SpecAnalysisColumn> columns;
    QString errors;
    int number = 0;
    // Empty lines are neither parsed nor counted.
    for (const QString& line : m_pColumns->toPlainText().split(lineEnd, Qt::SkipEmptyParts)) {
        ++number;
        SpecAnalysisColumn column;
        QString message;
        if (column.Parse(line, message)) {
            columns.push_back(column);
            continue;
        }
        if (!errors.isEmpty())
            errors += QStringLiteral("\n");
        errors += QStringLiteral("%1:%2 - %3").arg(t.SB_Line).arg(number).arg(message);
    }
    // An empty edit has no errors either, so it passes and leaves the setup without columns;
    // accept() tests for that itself.
    if (errors.isEmpty()) {
        setup.columns = columns;
        return true;
    }
    if (!columns.empty()) {
        if (ShowMessageBox(this, errors + QStringLiteral("\n") + t.SB_ContinueAnywayQuestion,
                           g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) == IDYES) {
            setup.columns = columns;
            return true;
        }
    } else {
        ShowMessageBox(this, errors + QStringLiteral("\n") + t.SB_NoValidColumnsWereDefined,
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    m_pColumns->setFocus();
    return false;
}

void CReportSpecAnalysisSetup::accept() {
    const int row = m_pList->currentRow();
    // A list can have a current row that isn't selected, so both are asked. With nothing selected
    // there is no text to parse and the setups are stored as they stand.
    if (row >= 0 && m_pList->item(row)->isSelected()) {
        SpecAnalysisSetup& setup = m_Setups[size_t(row)];
        if (!ApplyEditText(setup)) {
            // Restores the row without touching the edit, so the refused lines stay there to be
            // corrected.
            SelectRow(row);
            return;
        }
        if (setup.columns.empty()) {
            ShowMessageBox(this, g_strHTML_Protocol.SB_NoValidColumnsWereDefined, g_strCommon.Warning,
                           MB_OK | MB_ICONWARNING);
            return;
        }
    }
    g_UserGlobalSettings.WriteBase64Text(kSection, kKey, WriteSpecAnalysisSetups(m_Setups));
    QDialog::accept();
}

// QDialog would click a default button on Enter. Swallowing the key here keeps an Enter that a
// child left unhandled from closing the dialog.
void CReportSpecAnalysisSetup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true stops Enter and Escape at the rename edit; passed on, Escape could reach the
// dialog and reject it. The loss of focus is handled but still passed on, because the edit needs
// the event itself.
bool CReportSpecAnalysisSetup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pRename && m_Renaming) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FinishRename();
                return true;
            }
            if (key == Qt::Key_Escape) {
                EndRename();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            FinishRename();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Leaves nothing selected and m_Shown at -1, since after an insertion or removal the old index
// could point at another setup.
void CReportSpecAnalysisSetup::FillList() {
    m_Filling = true;
    m_pList->clear();
    for (const SpecAnalysisSetup& setup : m_Setups)
        m_pList->addItem(setup.name);
    m_pList->setCurrentRow(-1);
    m_pList->clearSelection();
    m_Shown = -1;
    m_Filling = false;
}

void CReportSpecAnalysisSetup::ShowSelected() {
    m_pHint->setText(m_Setups.empty() ? g_strHTML_Protocol.SB_AddSetupHint
                                      : g_strHTML_Protocol.SB_ColumnsHint);
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) {
        m_Shown = -1;
        m_pColumns->clear();
        m_pColumns->setEnabled(false);
        // With nothing selected, OK is available only when no setups are left, so that an emptied
        // list can be stored.
        m_pOk->setEnabled(m_Setups.empty());
        return;
    }
    // Set together with the text below: OnSelectionChanged later parses the edit into the setup at
    // this index.
    m_Shown = m_pList->row(selected.front());
    QString text;
    for (const SpecAnalysisColumn& column : m_Setups[size_t(m_Shown)].columns)
        text += column.ToText() + QStringLiteral("\n");
    m_pColumns->setPlainText(text);
    m_pColumns->setEnabled(true);
    m_pOk->setEnabled(true);
}

void CReportSpecAnalysisSetup::OnSelectionChanged() {
    if (m_Filling)
        return;
    // The edit still holds the text of the row being left, so it is parsed before ShowSelected
    // replaces it. If row 0 is shown, row 2 is clicked and the text is refused, row 0 is selected
    // again with the text as typed.
    if (m_Shown >= 0 && m_Shown < int(m_Setups.size()) && !ApplyEditText(m_Setups[size_t(m_Shown)])) {
        SelectRow(m_Shown);
        return;
    }
    ShowSelected();
}

// A row outside the list, such as -1 from FindPrefix, only clears the selection.
void CReportSpecAnalysisSetup::SelectRow(int row) {
    m_Filling = true;
    m_pList->clearSelection();
    if (row >= 0 && row < m_pList->count()) {
        m_pList->setCurrentRow(row);
        m_pList->item(row)->setSelected(true);
    }
    m_Filling = false;
}

int CReportSpecAnalysisSetup::FindPrefix(const QString& name) const {
    const int count = m_pList->count();
    // With three entries the rows are tried in the order 1, 2, 0. An empty list never enters the
    // loop, so there is no division by zero and the result is -1.
    for (int step = 1; step <= count; ++step) {
        const int row = step % count;
        if (m_pList->item(row)->text().startsWith(name, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

void CReportSpecAnalysisSetup::OnAdd() {
    QString name;
    for (;;) {
        if (!PromptForText(this, g_strCommon.Name, name, 50))
            return;
        // An exact match with an existing name brings the prompt up again; cancelling it leaves
        // the list untouched.
        if (std::none_of(m_Setups.begin(), m_Setups.end(),
                         [&name](const SpecAnalysisSetup& s) { return s.name == name; }))
            break;
    }
    SpecAnalysisSetup setup;
    setup.name = name;
    m_Setups.push_back(setup);
    FillList();
    SelectRow(FindPrefix(name));
    ShowSelected();
}

void CReportSpecAnalysisSetup::OnRemove() {
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    // A copy, because erase_if moves and destroys the elements a reference would point into.
    const QString name = m_Setups[size_t(m_pList->row(selected.front()))].name;
    if (ShowMessageBox(this,
                       g_strHTML_Protocol.SB_DoYouReallyWantToDeleteReport + QStringLiteral("\n") + name,
                       g_strCommon.Confirm, MB_YESNO) != IDYES)
        return;
    // Matching by name suffices because OnAdd and FinishRename both refuse a name that another
    // setup has.
    std::erase_if(m_Setups, [&name](const SpecAnalysisSetup& s) { return s.name == name; });
    FillList();
    ShowSelected();
}

void CReportSpecAnalysisSetup::StartRename(int index) {
    if (m_Renaming || index < 0 || index >= m_pList->count())
        return;
    QListWidgetItem* item = m_pList->item(index);
    const QRect rect = m_pList->visualItemRect(item);
    m_pRename->setFont(m_pList->font());
    m_pRename->setGeometry(rect.x(), rect.y(), rect.width(), m_pList->fontMetrics().lineSpacing() + 6);
    m_OldName = item->text();
    m_RenameIndex = index;
    // Raised before the edit takes the focus, since eventFilter ignores its events until then.
    m_Renaming = true;
    m_pRename->setText(m_OldName);
    m_pRename->show();
    m_pRename->setFocus();
    m_pRename->selectAll();
}

// Reached from Enter and from the loss of focus. An empty or unchanged name ends the rename
// without a change.
void CReportSpecAnalysisSetup::FinishRename() {
    if (!m_Renaming)
        return;
    const QString name = m_pRename->text();
    if (name.isEmpty() || name == m_OldName) {
        EndRename();
        return;
    }
    // The comparison is case-sensitive and leaves out the renamed row itself. A repeated name
    // keeps the edit open and returns the focus to it.
    for (size_t i = 0; i < m_Setups.size(); ++i)
        if (int(i) != m_RenameIndex && m_Setups[i].name == name) {
            m_pRename->setFocus();
            return;
        }
    // Setup and list item change together, as FillList, which would rebuild the list from the
    // setups, isn't called here.
    m_Setups[size_t(m_RenameIndex)].name = name;
    m_pList->item(m_RenameIndex)->setText(name);
    SelectRow(m_RenameIndex);
    EndRename();
}

void CReportSpecAnalysisSetup::EndRename() {
    // Cleared before hiding: a hidden edit loses the focus, and the filter would then call
    // FinishRename and take the name even after Escape.
    m_Renaming = false;
    m_pRename->hide();
    m_pList->setFocus();
}
