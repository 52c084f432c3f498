/*
 * Asks in a modal dialog for two counts and keeps them as numbers for the caller. OK runs the
 * overridden accept(), which parses the fields in turn and lets the dialog close only when both
 * pass. The caller runs DoModal() and reads the counts after IDOK.
 */
#include "app/dbwindow/PellanCreateTreeDlg.h"

#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace platform::ui;

namespace {

QLineEdit* MakeNumberField(int id, QWidget* parent) {
    auto* field = new QLineEdit(QStringLiteral("1"), parent);
    field->setObjectName(QString::number(id));
    // The pattern also matches an empty text and 0, so whether the number is usable is decided
    // later by TakeField. The field owns the validator and deletes it.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

CPellanCreateTreeDlg::CPellanCreateTreeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(g_strCommon.Pellan_CreateMachines);
    m_pMachines = MakeNumberField(IDC_MACHINES, this);
    m_pPoints = MakeNumberField(IDC_POINTS, this);
    QPushButton* ok = MakeButton(g_strCommon.OK, IDOK, this);
    QPushButton* cancel = MakeButton(g_strCommon.Cancel, IDCANCEL, this);
    ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(g_strCommon.Pellan_CreateMachines_MachineNo, this));
    layout->addWidget(m_pMachines);
    layout->addWidget(new QLabel(g_strCommon.Pellan_CreateMachines_PointNo, this));
    layout->addWidget(m_pPoints);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(300, sizeHint().height());

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

int CPellanCreateTreeDlg::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Writes out only on success, so a refused text leaves the earlier count in place.
bool CPellanCreateTreeDlg::TakeField(QLineEdit* field, int& out) {
    int32_t value = 0;
    if (ParseIntText(field->text(), value) && value > 0) {
        out = value;
        return true;
    }
    field->selectAll();
    field->setFocus();
    return false;
}

void CPellanCreateTreeDlg::accept() {
    // Stops at the first refused field. With 5 machines and 0 points, m_nMachines is already 5
    // while the dialog stays open with the points selected, so the counts belong together only
    // after IDOK.
    if (!TakeField(m_pMachines, m_nMachines) || !TakeField(m_pPoints, m_nPoints))
        return;
    QDialog::accept();
}
