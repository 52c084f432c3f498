/*
 * Shows the text of one text cell in an edit control that fills the window inside a border, and
 * writes it back when the window goes. The constructor picks the cell, OnCreate loads its first
 * binary item, and StoreText saves it. CanClose, OnDestroy and the destructor all lead to
 * StoreText, and the m_bStored flag keeps a text that has been saved from being saved again. A
 * null m_pCell means there is nothing to edit, which makes the control read-only and the store a
 * no-op.
 */
#include "graphs/windows/GraphWnd_Txt.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPainter>

CTxtREdit::CTxtREdit(GraphWnd_Txt* owner) : m_pOwner(owner) {}

// Qt asks with ShortcutOverride before it runs a shortcut. Accepting the event makes Qt deliver
// the key to the control as an ordinary key press.
bool CTxtREdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

// The focus lands on the child, not on the window around it, so the window has to be told.
void CTxtREdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (m_pOwner)
        m_pOwner->OnChildFocus();
}

GraphWnd_Txt::GraphWnd_Txt(GraphParams* params, I_Db* db) : GraphWnd_Empty(params, db), m_Edit(this) {
    if (!params || !db)
        return;
    // The cell list is locked while its count and its only entry are read. Any early return leaves
    // m_pCell null.
    QMutexLocker guard(&params->Cells.GetLock());
    if (params->Cells.GetCount() != 1 || !params->Cells[0])
        return;
    CDataCell* cell = db->FindCell(params->Cells[0]->DataCellId);
    if (dynamic_cast<CDataCellTxt*>(cell))
        m_pCell = cell;
}

GraphWnd_Txt::~GraphWnd_Txt() {
    // A window deleted with its parent, without DestroyWindow, stores the text typed and ends
    // its worker before its members go. A destroyed window has had its store, and its cell may
    // be gone since.
    if (GetSafeHwnd())
        StoreText();
    EndWorker();
}

int GraphWnd_Txt::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    if (result != 0)
        return result;
    // The control is a member with the window as its Qt parent. Members are destroyed before the
    // QWidget base, so the control leaves the child list before the base deletes its remaining
    // children.
    m_Edit.setParent(this);
    m_Edit.setObjectName(QStringLiteral("1"));
    m_Edit.setFrameStyle(QFrame::NoFrame);
    m_Edit.setFont(g_GraphStyleSet.fntTxtWnd.GetQFont());
    QString text;
    std::vector<BinaryItemTime> items;
    // Only the first item is read; a cell without items starts with an empty text.
    if (m_pCell && m_pCell->ListBinaryItems(items) && !items.empty())
        m_pCell->ReadTextItem(items.front().itemId, text);
    m_Edit.setPlainText(text);
    // Nothing selected, the caret at the start.
    m_Edit.moveCursor(QTextCursor::Start);
    m_Edit.setReadOnly(!m_pCell);
    m_Edit.show();
    PostRefresh();
    return 0;
}

void GraphWnd_Txt::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    const QRect client(GetClientOrigin(), QSize(cx, cy));
    m_Edit.setGeometry(client.adjusted(kBorder, kBorder, -kBorder, -kBorder));
}

void GraphWnd_Txt::GetCaptionTexts(QString* title, QString*) {
    if (m_pCell && title)
        *title = GetTreeItemPath(m_pCell, true);
}

void GraphWnd_Txt::OnSetFocus() {
    IGraphWnd::OnSetFocus();
    m_Edit.setFocus();
}

// Having no cell or no right to edit counts as success, since a false answer would keep the window
// from closing.
bool GraphWnd_Txt::StoreText() {
    if (m_bStored || !m_pCell || !graph_rights::CanEditData())
        return true;
    const QString text = m_Edit.toPlainText();
    std::vector<BinaryItemTime> items;
    bool stored = false;
    if (m_pCell->ListBinaryItems(items)) {
        // The first item is written again if there is one, otherwise a new one is stamped with the
        // local time. A failed listing skips the save and ends in the same error message.
        const BinaryItemTime item =
            items.empty() ? BinaryItemTime{m_pCell->GetId(), -1, GetLocalTimeMs()} : items.front();
        stored = m_pCell->SaveTextItem(item, text);
    }
    if (!stored) {
        ShowMessageBox(GetTreeItemPath(m_pCell, true), g_strCommon.Error, platform::ui::MB_ICONERROR);
        return false;
    }
    // Set only after a successful save, so a failed one is tried again at the next close.
    m_bStored = true;
    return true;
}

bool GraphWnd_Txt::CanClose() {
    return StoreText();
}

void GraphWnd_Txt::OnDestroy() {
    // The result is ignored because a destroy, unlike CanClose, cannot be refused.
    StoreText();
    m_Edit.hide();
    IGraphWnd::OnDestroy();
}

void GraphWnd_Txt::paintEvent(QPaintEvent*) {
    {
        // The inner block ends this painter before OnNcPaint runs, as Qt allows only one active
        // painter on a widget.
        QPainter painter(this);
        const QRect client(GetClientOrigin(), GetClientRect().ToQRect().size());
        painter.fillRect(client, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's size, hence
        // the -1 to keep the frame inside.
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
    OnNcPaint();
}

bool GraphWnd_Txt::PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT&, QString& caption, int) {
    if (!dc)
        return false;
    // GetCaptionTexts writes the title only when there is a cell; otherwise the window's own title
    // text remains.
    QString title = titleText;
    QString subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = title;
    const QRect area = target.ToQRect();
    QPainter& painter = dc->Painter();
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setFont(m_Edit.font());
    painter.drawText(area.adjusted(kBorder, kBorder, -kBorder, -kBorder),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_Edit.toPlainText());
    painter.restore();
    return true;
}
