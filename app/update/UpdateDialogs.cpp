#include "app/update/UpdateDialogs.h"

#include "app/update/Download.h"
#include "controls/ImageButton.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUpdate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace {

template <class W> W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

NoEditRichTxt::NoEditRichTxt(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setCursorWidth(0);
}

// --- the offer ---

UpdateDlg::UpdateDlg(const UpdateInfo& info, QWidget* parent) : Dialog(nullptr, parent), m_info(info) {}

bool UpdateDlg::OnInitDialog() {
    setWindowTitle(g_strUpdate.OrvexUpdate);
    auto* picture = Named(new CImageButton(this), 1782);
    picture->LoadImage(648, QStringLiteral("PNG"));
    picture->setFixedSize(64, 64);
    picture->setFlat(true);
    picture->setFocusPolicy(Qt::NoFocus);
    auto* headline = Named(new QLabel(g_strUpdate.IsNewVer, this), 1769);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    auto* info =
        Named(new QLabel(FormatString(g_strUpdate.NewVerInfo, m_info.version, GetProgramVersionText()), this),
              1770);
    info->setWordWrap(true);
    m_notes = Named(new NoEditRichTxt(this), 1238);
    if (m_info.notesFormat > 1)
        m_notes->setPlainText(g_strUpdate.Msg_RlsNtsUnAval + QStringLiteral(".."));
    else
        m_notes->setPlainText(m_info.items.join(QStringLiteral("\n\n")));
    m_notes->moveCursor(QTextCursor::End);

    auto* remind = Named(new QPushButton(g_strUpdate.RemMeLater, this), 1771);
    auto* install = Named(new QPushButton(g_strUpdate.InstallUpdt, this), 1772);
    auto* skip = Named(new QPushButton(g_strUpdate.SkipThisVer, this), 1839);
    install->setDefault(true);
    connect(remind, &QPushButton::clicked, this, [this] { Choose(RemindLater); });
    connect(install, &QPushButton::clicked, this, [this] { Choose(Install); });
    connect(skip, &QPushButton::clicked, this, [this] { Choose(SkipVersion); });

    auto* texts = new QVBoxLayout;
    texts->addWidget(headline);
    texts->addWidget(info);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(remind);
    buttons->addWidget(install);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    resize(520, 360);
    return Dialog::OnInitDialog();
}

void UpdateDlg::Choose(int choice) {
    m_result = choice;
    EndDialog(platform::ui::IDOK);
}

// --- the download ---

DownloadProgressDlg::DownloadProgressDlg(const QString& title, const QString& url, const QString& target,
                                         QWidget* parent)
    : Dialog(nullptr, parent), m_url(url), m_target(target) {
    setWindowTitle(title);
}

DownloadProgressDlg::~DownloadProgressDlg() {
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
}

bool DownloadProgressDlg::OnInitDialog() {
    m_label = Named(new QLabel(this), 1785);
    m_progress = Named(new QProgressBar(this), 1401);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_cancel = Named(new QPushButton(g_strCommon.Cancel, this), 1460);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(380, 110);
    const bool result = Dialog::OnInitDialog();
    m_state = DWLD_IN_PROGRESS;
    m_worker = std::thread([this] { RunTransfer(); });
    return result;
}

void DownloadProgressDlg::RunTransfer() {
    // A steady clock: the throttle must not jump with the wall clock, and the callback comes
    // for every piece received.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastShown;
    DownloadRequest request;
    request.url = m_url;
    request.target = m_target;
    request.abort = &m_abort;
    request.progress = [this, &lastShown](int64_t done, int64_t total) {
        const Clock::time_point now = Clock::now();
        if (lastShown && now - *lastShown < std::chrono::milliseconds(kProgressIntervalMs))
            return;
        lastShown = now;
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        QMetaObject::invokeMethod(
            this, [this, percent] { ShowPercent(percent); }, Qt::QueuedConnection);
    };
    m_state = DownloadToFile(request);
    // Delivered only while the dialog exists; the destructor waits for this thread.
    QMetaObject::invokeMethod(
        this, [this] { EndDialog(platform::ui::IDOK); }, Qt::QueuedConnection);
}

void DownloadProgressDlg::ShowPercent(int percent) {
    ++m_progressUpdates;
    m_label->setText(FormatString(g_strUpdate.DownlProg, FormatIntGrouped(percent)));
    m_progress->setValue(percent);
}

void DownloadProgressDlg::OnCancel() {
    m_abort = true;
}
