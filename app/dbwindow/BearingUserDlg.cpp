// The bearing library dialog of the database window's Bearings command and its bearing editor.
#include "app/dbwindow/BearingUserDlg.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

using namespace platform::ui;

namespace {

// The eight numbers of a bearing in the editor's order: NB, BD, PD, CA, FTF, BSF, BPFO, BPFI.
std::array<double*, 8> Numbers(BearingRec& b) {
    // The pointers lead into b itself, so they serve both reading and writing and are good only as
    // long as that record lives. Indexes 0 to 3 are the geometry and 4 to 7 the orders, a split
    // that the editor's loops rely on.
    return {&b.NB, &b.BD, &b.PD, &b.CA, &b.FTF, &b.BSF, &b.BPFO, &b.BPFI};
}

QString NumberText(double value) {
    // Ten significant digits without trailing zeros, so 7.940 shows as "7.94". The decimal sign is
    // a point in every system language, which OnOk can read back.
    return QString::number(value, 'g', 10);
}

QPushButton* AddButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role,
                       int id) {
    // The id becomes the object name, so a control can be looked up among the dialog's children by
    // its number.
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

// The editor works on its own copy of the record; the caller's stays as it was and the result is
// fetched with GetBearing after OK.
BearingEditDlg::BearingEditDlg(const BearingRec& bearing, const QString& caption, QWidget* parent)
    : QDialog(parent), m_Bearing(bearing) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* nameForm = new QFormLayout;
    m_pName = new QLineEdit(bearing.Name, this);
    m_pName->setObjectName(QString::number(IDC_NAME));
    nameForm->addRow(g_strBearings.BrgsDlgName, m_pName);
    layout->addLayout(nameForm);

    const QString labels[8] = {g_strBearings.BrgsDlgNB,   g_strBearings.BrgsDlgBD,  g_strBearings.BrgsDlgPD,
                               g_strBearings.BrgsDlgCA,   g_strBearings.BrgsDlgFTF, g_strBearings.BrgsDlgBSF,
                               g_strBearings.BrgsDlgBPFO, g_strBearings.BrgsDlgBPFI};
    // These point into the member copy, not into the parameter.
    const std::array<double*, 8> values = Numbers(m_Bearing);
    auto* sizes = new QGroupBox(g_strBearings.BrgsDlgSize, this);
    auto* sizesForm = new QFormLayout(sizes);
    m_pCoef = new QCheckBox(g_strBearings.BrgsDlgCoef, this);
    m_pCoef->setObjectName(QString::number(IDC_COEF));
    // The lowest bit of Ver tells that the bearing is given by its orders; the other bits play no
    // part here.
    m_pCoef->setChecked(bearing.Ver & 1);
    auto* orders = new QGroupBox(this);
    auto* ordersForm = new QFormLayout(orders);
    for (int i = 0; i < 8; ++i) {
        m_pValues[i] = new QLineEdit(this);
        // The ids run on within each half: i = 2 gives IDC_NB + 2 = 1004, and i = 5 gives IDC_FTF
        // + 1 = 1008. Field maps them back.
        m_pValues[i]->setObjectName(QString::number(i < 4 ? IDC_NB + i : IDC_FTF + i - 4));
        // Only a record without a name, such as the one OnAdd starts with, gets blank fields for
        // its zeros; a named one shows them as 0.
        if (bearing.Name.isEmpty() && *values[size_t(i)] == 0.0)
            m_pValues[i]->clear();
        else
            m_pValues[i]->setText(NumberText(*values[size_t(i)]));
        (i < 4 ? sizesForm : ordersForm)->addRow(labels[i], m_pValues[i]);
    }
    layout->addWidget(sizes);
    layout->addWidget(m_pCoef);
    layout->addWidget(orders);
    auto* buttons = new QDialogButtonBox(this);
    AddButton(buttons, g_strBearings.Ok, QDialogButtonBox::AcceptRole, IDC_OK)->setDefault(true);
    AddButton(buttons, g_strBearings.Cancel, QDialogButtonBox::RejectRole, IDC_CANCEL);
    // OK leads to OnOk and not straight to accept, so that a failed check can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &BearingEditDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pCoef, &QCheckBox::toggled, this, &BearingEditDlg::UpdateFields);
    layout->addWidget(buttons);
    // The box got its state before its signal was connected, so the fields must be enabled to
    // match it once by hand.
    UpdateFields();
}

// The reverse of the numbering in the constructor: 1009 gives index 4 + 1009 - 1007 = 6, the BPFO
// field. An id that belongs to no edit field, IDC_COEF included, gives null.
QLineEdit* BearingEditDlg::Field(int id) const {
    if (id == IDC_NAME)
        return m_pName;
    if (id >= IDC_NB && id < IDC_NB + 4)
        return m_pValues[id - IDC_NB];
    if (id >= IDC_FTF && id < IDC_FTF + 4)
        return m_pValues[4 + id - IDC_FTF];
    return nullptr;
}

// A bearing is given either by its geometry or by its orders: only the one side is typed in.
void BearingEditDlg::UpdateFields() {
    const bool byOrders = m_pCoef->isChecked();
    for (int i = 0; i < 8; ++i)
        m_pValues[i]->setEnabled((i >= 4) == byOrders);
}

// Every check comes before the first change of m_Bearing, so a refused entry leaves the record
// untouched and the typed texts in place.
void BearingEditDlg::OnOk() {
    const QString name = m_pName->text().trimmed();
    if (name.isEmpty()) {
        ShowMessageBox(this, g_strBearings.Msg_NoName, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    const bool byOrders = m_pCoef->isChecked();
    double numbers[8] = {};
    for (int i = 0; i < 8; ++i) {
        // Fields of the disabled side are not read, whatever they hold; their numbers stay 0 and
        // are written so into the record before the factors are computed.
        if ((i >= 4) != byOrders)
            continue;
        bool ok = false;
        // A comma counts as a decimal sign, so "7,94" and "7.94" both give 7.94. An empty field
        // fails the conversion and is reported as missing.
        numbers[i] = QLocale::c().toDouble(
            m_pValues[i]->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        // The contact angle may be 0; every other number is positive.
        if (!ok || numbers[i] < 0 || (numbers[i] == 0 && i != 3)) {
            ShowMessageBox(this, g_strBearings.Msg_MissParams, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    BearingRec b = m_Bearing;
    b.Name = name;
    const std::array<double*, 8> values = Numbers(b);
    for (int i = 0; i < 8; ++i)
        *values[size_t(i)] = numbers[i];
    // Only the lowest bit changes: a Ver of 6 becomes 7 when given by orders, and 7 becomes 6 when
    // given by geometry.
    b.Ver = byOrders ? (b.Ver | 1) : (b.Ver & ~1);
    // Needs the numbers and Ver in place, hence the last step before the record is taken over.
    ComputeBearingFactors(&b);
    m_Bearing = b;
    accept();
}

BearingUserDlg_New::BearingUserDlg_New(I_Db* db) : m_pDb(db) {
    setWindowTitle(g_strBearings.BrgsDlgCpt);
    // The order here must match the cells that Fill builds; the table takes its column count from
    // this list.
    const QStringList columns{QStringLiteral("ID"),   QStringLiteral("Name"),   QStringLiteral("NB"),
                              QStringLiteral("BD"),   QStringLiteral("PD"),     QStringLiteral("CA"),
                              QStringLiteral("FTF"),  QStringLiteral("BSF"),    QStringLiteral("BPFO"),
                              QStringLiteral("BPFI"), g_strBearingsDlg.GivenBy, g_strBearingsDlg.Fixed};
    m_pTable = new QTableWidget(0, int(columns.size()), this);
    m_pTable->setHorizontalHeaderLabels(columns);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->verticalHeader()->hide();
    // Without a database, or when reading fails, the list stays empty and the dialog still opens.
    if (db && db->ReadBearings())
        m_Bearings = db->GetBearingLibrary();
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = AddButton(buttons, g_strBearings.Add, QDialogButtonBox::ActionRole, IDC_ADD);
    m_pEdit = AddButton(buttons, g_strCommon.Edit, QDialogButtonBox::ActionRole, IDC_EDIT);
    m_pDelete = AddButton(buttons, g_strBearings.Delete, QDialogButtonBox::ActionRole, IDC_DELETE);
    AddButton(buttons, g_strBearings.Close, QDialogButtonBox::RejectRole, IDC_CLOSE);
    add->setEnabled(db != nullptr);
    connect(add, &QPushButton::clicked, this, &BearingUserDlg_New::OnAdd);
    connect(static_cast<QPushButton*>(m_pEdit), &QPushButton::clicked, this, &BearingUserDlg_New::OnEdit);
    connect(static_cast<QPushButton*>(m_pDelete), &QPushButton::clicked, this, &BearingUserDlg_New::OnDelete);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &BearingUserDlg_New::UpdateButtons);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &BearingUserDlg_New::OnEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    layout->addWidget(buttons);
    // Must come after the buttons are created, because Fill ends in UpdateButtons, which uses
    // them.
    Fill();
    resize(720, 420);
}

// Row i of the table shows m_Bearings[i]. CurrentRow and the commands rely on this, so the table
// must not be sorted on its own.
void BearingUserDlg_New::Fill() {
    m_pTable->clearContents();
    m_pTable->setRowCount(int(m_Bearings.size()));
    for (int row = 0; row < int(m_Bearings.size()); ++row) {
        const BearingRec& b = m_Bearings[size_t(row)];
        // The numbers appear with six significant digits here, fewer than in the editor: 12345.678
        // reads 12345.7.
        const QStringList cells{QString::number(b.Id),
                                b.Name,
                                QString::number(b.NB),
                                QString::number(b.BD),
                                QString::number(b.PD),
                                QString::number(b.CA),
                                QString::number(b.FTF),
                                QString::number(b.BSF),
                                QString::number(b.BPFO),
                                QString::number(b.BPFI),
                                (b.Ver & 1) ? g_strBearingsDlg.GivenByCoefficients
                                            : g_strBearingsDlg.GivenBySizes,
                                b.Fixed == 0 ? g_strBearingsDlg.Inner : g_strBearingsDlg.Outer};
        for (int column = 0; column < int(cells.size()); ++column)
            m_pTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_pTable->resizeColumnsToContents();
    UpdateButtons();
}

int BearingUserDlg_New::CurrentRow() const {
    const QList<QTableWidgetItem*> selected = m_pTable->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    return row >= 0 && row < int(m_Bearings.size()) ? row : -1;
}

void BearingUserDlg_New::UpdateButtons() {
    const bool one = m_pDb && CurrentRow() >= 0;
    m_pEdit->setEnabled(one);
    m_pDelete->setEnabled(one);
}

void BearingUserDlg_New::OnAdd() {
    BearingRec fresh;
    // A new bearing opens with the orders side enabled.
    fresh.Ver = 1;
    BearingEditDlg dlg(fresh, g_strBearings.WndCptAddBrngs, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    BearingRec b = dlg.GetBearing();
    b.Id = 0;
    // The list takes the record only after the database did, so a failed save leaves both as they
    // were.
    if (!m_pDb->SaveBearing(b))
        return;
    m_Bearings.push_back(b);
    Fill();
    m_pTable->selectRow(int(m_Bearings.size()) - 1);
}

void BearingUserDlg_New::OnEdit() {
    const int row = CurrentRow();
    if (row < 0 || !m_pDb)
        return;
    BearingEditDlg dlg(m_Bearings[size_t(row)], g_strBearings.BrgsDlgSelIt, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The result began as a copy of the row's record, so it keeps the Id under which it is saved.
    BearingRec b = dlg.GetBearing();
    if (!m_pDb->SaveBearing(b))
        return;
    m_Bearings[size_t(row)] = b;
    Fill();
    m_pTable->selectRow(row);
}

void BearingUserDlg_New::OnDelete() {
    const int row = CurrentRow();
    if (row < 0 || !m_pDb)
        return;
    if (ShowMessageBox(this, g_strBearings.Msg_DeleteBearings, g_strBearings.BearingLib,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int id = m_Bearings[size_t(row)].Id;
    if (!m_pDb->DeleteBearing(&id))
        return;
    // The rows behind move up by one, so the table has to be rebuilt before a row number is used
    // again.
    m_Bearings.erase(m_Bearings.begin() + row);
    Fill();
}
