#include "app/AboutDlg.h"

#include "app/ProgramIcon.h"
#include "core/ProgramVersion.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(nullptr, parent) {
    setWindowTitle(QStringLiteral("About Pallix"));
    setWindowIcon(GetProgramIcon());

    auto* picture = new QLabel(this);
    picture->setPixmap(GetProgramIcon().pixmap(32, 32));
    m_version = new QLabel(VersionLine(), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button ends the dialog through accept(), that is OnOK.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(m_version, 1);
    auto* layout = new QVBoxLayout(this);
    // The version text stands off the picture by the margin the picture keeps from the edge.
    row->setSpacing(layout->contentsMargins().left());
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::VersionLine() {
    return QStringLiteral("Orvex, Version ") + GetProgramVersionText();
}
