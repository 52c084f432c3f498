// The bearing library dialog of the database window's Bearings command.
#include "app/dbwindow/BearingUserDlg.h"
#include "core/texts/StrBearings.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

BearingUserDlg_New::BearingUserDlg_New(I_Db* db) {
    setWindowTitle(g_strBearings.BrgsDlgCpt);
    const QStringList columns{QStringLiteral("ID"),   QStringLiteral("Name"), QStringLiteral("NB"),
                              QStringLiteral("BD"),   QStringLiteral("PD"),   QStringLiteral("CA"),
                              QStringLiteral("FTF"),  QStringLiteral("BSF"),  QStringLiteral("BPFO"),
                              QStringLiteral("BPFI"), QStringLiteral("Ver"),  QStringLiteral("Fixed")};
    m_pTable = new QTableWidget(0, int(columns.size()), this);
    m_pTable->setHorizontalHeaderLabels(columns);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->hide();
    if (db && db->ReadBearings()) {
        const std::vector<BearingRec>& bearings = db->GetBearingLibrary();
        m_pTable->setRowCount(int(bearings.size()));
        for (int row = 0; row < int(bearings.size()); ++row) {
            const BearingRec& b = bearings[size_t(row)];
            const QStringList cells{QString::number(b.Id),   b.Name,
                                    QString::number(b.NB),   QString::number(b.BD),
                                    QString::number(b.PD),   QString::number(b.CA),
                                    QString::number(b.FTF),  QString::number(b.BSF),
                                    QString::number(b.BPFO), QString::number(b.BPFI),
                                    QString::number(b.Ver),  QString::number(b.Fixed)};
            for (int column = 0; column < int(cells.size()); ++column)
                m_pTable->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    m_pTable->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(g_strBearings.Close, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    layout->addWidget(buttons);
    resize(720, 420);
}
