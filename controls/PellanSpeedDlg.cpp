/*
 * Lets the user choose a speed from a list of candidates beside a drawing of the spectrum, or type
 * one of their own. The dialog and the picture share the caller's PellanSpeedRequest by pointer,
 * so it must outlive both, and a typed speed is added to its candidates. Each list row carries a
 * number that tells what it stands for, and OnOK turns the selected row's number into m_dResult.
 * The row for a user value opens an edit box laid over the list; committing it rebuilds the list,
 * and the new speed can then be confirmed like any other.
 */
#include "controls/PellanSpeedDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_SPEED_LIST = 1001;
constexpr int IDC_SPEED_EDIT = 2296;
constexpr int IDC_MACHINE_TEXT = 2009;
constexpr int IDC_POINT_TEXT = 2010;
constexpr int IDC_SPECTRUM = 1512;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The edit box and the Cancel button lack WS_VISIBLE and so start hidden; OpenEditor shows the
// edit box over a row. The IDC_SPECTRUM item reserves the place that CMyPictureCtrl takes in
// OnInitDialog.
constexpr DialogItem kItems827[] = {
    {IDC_SPEED_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 7, 30, 101, 144, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 253, 160, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 199, 160, 50, 14, "Cancel"},
    {IDC_SPEED_EDIT, ControlKind::Edit, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 7, 30, 101, 12, ""},
    {IDC_MACHINE_TEXT, ControlKind::Static, kShown, 7, 7, 296, 8, "Machine"},
    {IDC_POINT_TEXT, ControlKind::Static, kShown, 7, 19, 296, 8, "Point"},
    {IDC_SPECTRUM, ControlKind::Custom, kShown, 114, 30, 189, 125, ""},
};
constexpr DialogTemplate kTemplate827{"Speed", 0, 310, 181, "MS Shell Dlg", 8, kItems827};

// A speed in Hz as the speed display unit shows it.
QString SpeedText(double hz, int digits) {
    double value = hz;
    ConvertUnitValue(value, k220::UnitHz, g_UserGlobalSettings.Speed);
    return FormatValueText(value, digits) + u' ' + UnitToText(g_UserGlobalSettings.Speed);
}

} // namespace

// The picture ---------------------------------------------------------------------------------

void CMyPictureCtrl::SetRequest(const PellanSpeedRequest* request, double maxAmplitude) {
    // Keeps the address, not a copy, and paintEvent reads the spectrum through it at each repaint.
    // Null is allowed and leaves a white area.
    m_pRequest = request;
    m_dMaxAmplitude = maxAmplitude;
    update();
}

void CMyPictureCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, h, Qt::white);
    if (!m_pRequest)
        return;
    const int left = 10, top = 10, right = w - 10, bottom = h - 10;
    painter.setPen(QPen(Qt::black, 1));
    const QPoint bracket[] = {{left, h - 7}, {left, h - 9}, {right, h - 9}, {right, h - 7}};
    painter.drawPolyline(bracket, 4);

    const std::vector<double>& spectrum = m_pRequest->spectrum;
    if (spectrum.empty())
        return;
    const double step = m_pRequest->lineStep;
    const double first = m_pRequest->firstLine;
    const double n = double(spectrum.size());
    // The curve ends at topFrequency or at the last spectrum line, whichever is lower. With 401
    // lines from 0 in steps of 0.5 the last line is at 200, so a topFrequency of 100 ends it at
    // 100.
    const double last = std::min(m_pRequest->topFrequency, (n - 1) * step + first);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(8);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int labelTop = bottom + 2;
    painter.drawText(QRect(left + 2, labelTop, w, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     SpeedText(first, 10));
    painter.drawText(QRect(0, labelTop, w - 2, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                     SpeedText(last, g_UserGlobalSettings.ValPrec));

    // No line for a step that spans nothing or fewer than two points.
    if (!(step > 0))
        return;
    // The number of steps to draw, capped at n - 1 so that spectrum[i] stays in range for i up to
    // and including count. In the example of 0 to 100 in steps of 0.5 it is 200, which gives 201
    // points. The negated comparisons here and above also turn away NaN.
    const double span = std::min((last - first) / step, n - 1);
    if (!(span >= 1))
        return;
    const int count = int(span);
    std::vector<QPoint> points;
    points.reserve(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        // Spreads the points evenly from left to right - 1. In a control 200 wide and 100 high
        // with count 4, x runs over 10, 54, 99, 144 and 189 after truncation, and y goes from 90
        // for zero up to 11 for the greatest amplitude. The division by count needs the check
        // above that there is at least one step.
        const double x = left + double(right - left - 1) * i / count;
        // A spectrum of zeros lies on the bottom.
        const double y = m_dMaxAmplitude > 0
                             ? bottom - double(bottom - top - 1) * spectrum[size_t(i)] / m_dMaxAmplitude
                             : double(bottom);
        points.emplace_back(int(x), int(y));
    }
    painter.setPen(QPen(Qt::red, 1));
    painter.drawPolyline(points.data(), int(points.size()));
}

// The dialog ----------------------------------------------------------------------------------

CPellan_Speed::CPellan_Speed(PellanSpeedRequest* request, QWidget* parent)
    : Dialog(&kTemplate827, parent), m_pRequest(request) {}

bool CPellan_Speed::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_pRequest && m_pRequest->mode == 0)
        SetWindowText(g_strCommon.SpeedDefinition + QStringLiteral(": ") + g_strCommon.Pellan_LastValue);
    else if (m_pRequest && m_pRequest->mode == 1)
        SetWindowText(g_strCommon.SpeedDefinition + QStringLiteral(": ") + g_strCommon.Pellan_RefValue);

    I_TreeItem* machine = m_pRequest ? m_pRequest->machine : nullptr;
    if (QWidget* text = GetDlgItem(IDC_MACHINE_TEXT))
        SetWindowTextOf(text, g_strTreeDlg.MachineName + QStringLiteral(": ") +
                                  (machine ? GetTreeItemPath(machine, false) : QStringLiteral("?")));
    CBranch* point = m_pRequest && m_pRequest->cell ? m_pRequest->cell->GetMeasPoint() : nullptr;
    if (QWidget* text = GetDlgItem(IDC_POINT_TEXT))
        SetWindowTextOf(text, g_strTreeDlg.MeasPoint + QStringLiteral(": ") +
                                  (point ? point->GetRelativePath(machine) : QStringLiteral("?")));

    m_pList = qobject_cast<QListWidget*>(GetDlgItem(IDC_SPEED_LIST));
    m_pEditor = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SPEED_EDIT));
    // Replaces the placeholder before the spectrum is handed over below. The greatest amplitude is
    // found once here, so that the picture need not search for it at each repaint.
    m_pPicture = ReplaceDialogControl(GetDlgItem(IDC_SPECTRUM), new CMyPictureCtrl);
    if (m_pRequest && !m_pRequest->spectrum.empty())
        m_dMaxAmplitude = *std::max_element(m_pRequest->spectrum.begin(), m_pRequest->spectrum.end());
    if (m_pPicture)
        m_pPicture->SetRequest(m_pRequest, m_dMaxAmplitude);
    // Routes the editor's key and focus events through eventFilter, which decides when an entry is
    // committed or dropped.
    if (m_pEditor)
        m_pEditor->installEventFilter(this);

    if (m_pList) {
        connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
        connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnDblClick(); });
        FillList();
        m_pList->setCurrentRow(0);
    }
    // Also run by hand, so that the OK state is right even if no selection signal has come.
    OnSelChange();
    SetOkCancelTexts(*this);
    return true;
}

void CPellan_Speed::FillList() {
    if (!m_pList)
        return;
    m_pList->clear();
    if (m_pRequest) {
        for (size_t i = 0; i < m_pRequest->candidates.size(); ++i) {
            auto* item =
                new QListWidgetItem(SpeedText(m_pRequest->candidates[i], g_UserGlobalSettings.ValPrec));
            // The row's number is the candidate's index. The two rows added last hold DBL_MAX for
            // a user value and -DBL_MAX for an unknown one, which no index can equal.
            item->setData(Qt::UserRole, double(i));
            m_pList->addItem(item);
        }
    }
    auto* user = new QListWidgetItem(g_strCommon.UserValueM);
    user->setData(Qt::UserRole, DBL_MAX);
    m_pList->addItem(user);
    auto* unknown = new QListWidgetItem(g_strCommon.UnknownValueM);
    unknown->setData(Qt::UserRole, -DBL_MAX);
    m_pList->addItem(unknown);
}

bool CPellan_Speed::SelectedMarker(double& marker) const {
    const QListWidgetItem* item = m_pList ? m_pList->currentItem() : nullptr;
    // A current row need not be selected, so both are asked for. On false the marker is left
    // untouched.
    if (!item || !item->isSelected())
        return false;
    marker = item->data(Qt::UserRole).toDouble();
    return true;
}

void CPellan_Speed::OnSelChange() {
    double marker = 0;
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        ok->setEnabled(SelectedMarker(marker));
}

void CPellan_Speed::OnDblClick() {
    double marker = 0;
    // Without a selection, or on the user value row, a double click starts typing; on another row
    // it acts as OK.
    if (!SelectedMarker(marker) || marker == DBL_MAX)
        OpenEditor();
    else
        OnOK();
}

void CPellan_Speed::OnOK() {
    double marker = 0;
    // Accepting with nothing selected ends as a cancel and leaves m_dResult alone.
    if (!SelectedMarker(marker)) {
        EndDialog(IDCANCEL);
        return;
    }
    // The user value row is no result in itself: it opens the editor and the dialog stays open.
    if (marker == DBL_MAX) {
        OpenEditor();
        return;
    }
    // The unknown row is reported to the caller as DBL_MAX, with the sign turned from the row's
    // own number. Other markers are candidate indices, and such rows exist only when there is a
    // request, so the pointer is not null there.
    if (marker == -DBL_MAX)
        m_dResult = DBL_MAX;
    else
        m_dResult = m_pRequest->candidates[size_t(marker)];
    EndDialog(IDOK);
}

void CPellan_Speed::OpenEditor() {
    QListWidgetItem* item = m_pList ? m_pList->currentItem() : nullptr;
    if (m_bEditing || !m_pEditor || !item)
        return;
    m_nEditIndex = m_pList->currentRow();
    // Remembered so that CommitEditor can tell an untouched row text from a typed speed.
    m_CompareText = item->text();
    const QFontMetrics metrics(m_pList->font());
    const QRect rect = m_pList->visualItemRect(item);
    m_pEditor->setFont(m_pList->font());
    // The row's rectangle is in the list viewport's coordinates, while the editor is placed in the
    // dialog's, hence the mapping.
    m_pEditor->setGeometry(QRect(m_pList->viewport()->mapTo(this, rect.topLeft()),
                                 QSize(rect.width(), metrics.height() + metrics.leading() + 6)));
    m_pEditor->setText(m_CompareText);
    m_pEditor->selectAll();
    m_pEditor->show();
    m_pEditor->raise();
    m_pEditor->setFocus();
    m_bEditing = true;
}

void CPellan_Speed::CommitEditor() {
    if (!m_bEditing)
        return;
    const QString text = m_pEditor->text();
    // Cleared before the message box and the hide below, because both can take the focus from the
    // editor, and the resulting FocusOut would otherwise commit a second time.
    m_bEditing = false;
    if (!text.isEmpty() && text != m_CompareText) {
        double hz = 0;
        if (ParseDoubleText(text, hz) && hz > 0)
            m_pRequest->candidates.push_back(hz);
        else
            ShowMessageBox(this, g_strCommon.InvalidValue, g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    // A new speed lands on the row where the user value row was. With 3 candidates that row is 3;
    // after the push the new speed has index 3 and is the one selected, while the user value row
    // moves to 4. After a refused or unchanged text the same row is selected again.
    FillList();
    m_pList->setCurrentRow(m_nEditIndex);
    m_pEditor->hide();
}

void CPellan_Speed::CloseEditor() {
    // Must come before hide, or the FocusOut that hiding brings would commit the text that Escape
    // is meant to drop.
    m_bEditing = false;
    m_pEditor->hide();
}

bool CPellan_Speed::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pEditor && m_bEditing) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter and Escape are consumed while editing, so that they end the edit and do not
            // also reach the dialog as OK or Cancel.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitEditor();
                return true;
            }
            if (key == Qt::Key_Escape) {
                CloseEditor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the editor counts as a commit. The event is then passed on, so the line edit
            // still handles its own loss of focus.
            CommitEditor();
        }
    }
    return Dialog::eventFilter(watched, event);
}
