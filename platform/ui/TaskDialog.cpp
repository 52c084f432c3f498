#include "platform/ui/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform::ui {
namespace {

QStyle::StandardPixmap PixmapOf(uint32_t icon) {
    switch (icon) {
    case MB_ICONERROR:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONWARNING:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

struct CommonButton {
    uint32_t flag;
    int id;
    const char* text;
};

// In the order the buttons stand, left to right.
constexpr CommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK, "OK"},
    {TDCBF_YES_BUTTON, IDYES, "&Yes"},
    {TDCBF_NO_BUTTON, IDNO, "&No"},
    {TDCBF_RETRY_BUTTON, IDRETRY, "&Retry"},
    {TDCBF_CANCEL_BUTTON, IDCANCEL, "Cancel"},
    {TDCBF_CLOSE_BUTTON, IDCLOSE, "&Close"},
};

} // namespace

TaskDialog::TaskDialog(QWidget* parent) : QDialog(parent ? parent->window() : nullptr) {
    setObjectName(QStringLiteral("TaskDialog"));
}

TaskDialog::~TaskDialog() = default;

void TaskDialog::AddCommandLink(int id, const QString& text, const QString& note) {
    m_Links.push_back({id, text, note});
}

void TaskDialog::Build() {
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    setWindowTitle(m_strTitle.isEmpty() ? QStringLiteral("Orvex") : m_strTitle);
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    if (m_nIcon != MB_ICONNONE) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Icon"));
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(PixmapOf(m_nIcon), nullptr, this).pixmap(extent, extent));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    top->addLayout(texts, 1);
    auto* instruction = new QLabel(m_strMainInstruction, this);
    instruction->setObjectName(QStringLiteral("MainInstruction"));
    QFont bigger = instruction->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.25);
    bigger.setBold(true);
    instruction->setFont(bigger);
    instruction->setWordWrap(true);
    instruction->setVisible(!m_strMainInstruction.isEmpty());
    texts->addWidget(instruction);
    auto* content = new QLabel(m_strContent, this);
    content->setObjectName(QStringLiteral("Content"));
    content->setWordWrap(true);
    content->setVisible(!m_strContent.isEmpty());
    texts->addWidget(content);

    QWidget* first = nullptr;
    QWidget* preferred = nullptr;
    auto note = [&](QWidget* button, int id) {
        if (!first)
            first = button;
        if (id == m_nDefault)
            preferred = button;
    };
    for (const Link& link : m_Links) {
        auto* button = new QCommandLinkButton(link.text, link.note, this);
        button->setObjectName(QString::number(link.id));
        const int id = link.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Answer(id); });
        texts->addWidget(button);
        note(button, id);
    }

    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    if (!m_strVerification.isEmpty()) {
        m_pVerification = new QCheckBox(m_strVerification, this);
        m_pVerification->setObjectName(QStringLiteral("Verification"));
        m_pVerification->setChecked(m_bVerificationChecked);
        bottom->addWidget(m_pVerification);
    }
    bottom->addStretch(1);
    for (const CommonButton& common : kCommonButtons) {
        if (!(m_nCommonButtons & common.flag))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(common.text), this);
        button->setObjectName(QString::number(common.id));
        button->setAutoDefault(false);
        const int id = common.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Answer(id); });
        bottom->addWidget(button);
        note(button, id);
    }
    if (QWidget* focus = preferred ? preferred : first) {
        focus->setFocus(Qt::OtherFocusReason);
        if (auto* push = qobject_cast<QPushButton*>(focus))
            push->setDefault(true);
    }
}

int TaskDialog::DoModal() {
    Build();
    m_nAnswer = IDCANCEL;
    exec();
    return m_nAnswer;
}

void TaskDialog::Answer(int id) {
    m_nAnswer = id;
    if (m_pVerification)
        m_bVerificationChecked = m_pVerification->isChecked();
    done(id == IDCANCEL ? QDialog::Rejected : QDialog::Accepted);
}

// Esc and the close box.
void TaskDialog::reject() {
    if (m_pVerification)
        m_bVerificationChecked = m_pVerification->isChecked();
    m_nAnswer = IDCANCEL;
    QDialog::reject();
}

} // namespace platform::ui
